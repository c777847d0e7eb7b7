// Tarnwick::Pooling::Destroy: ends an object on request or some time after it appears: kills its
// Poolable (or destroys the object, or only listed components), places a destroy effect (pooled
// when the effect template has a Poolable) and raises onDestroy.
// Note: inside Tarnwick::Pooling the global engine call is written ::Destroy.
#pragma once
#include <functional>
#include <vector>

#include "framework/core/ISpawnable.h"
#include "framework/pooling/Poolable.h"
#include "platform/object.h"

namespace Tarnwick::Pooling {

class Destroy : public Component, public ISpawnable {
    COMPONENT(Destroy)
public:
    bool destroyAfterSeconds = false;
    float seconds = 2.0f;
    bool destroyComponent = false;  // destroy only `components`, not the object
    std::vector<Ref<Component>> components;
    Ref<GameObject> destroyEffect;  // template placed where the object dies
    Vector3 destroyEffectOffset{};
    std::function<void()> onDestroy;  // raised at every destroy
    Ref<Poolable> poolable;           // the object's own, found at creation
    Ref<Poolable> effectPoolable;     // the effect template's, found at creation
    bool isDestroying = false;

    void TriggerDestroy() { TriggerDestroy(true); }
    void TriggerDestroyWithoutEffect() { TriggerDestroy(false); }
    void TriggerDestroy(bool playEffect);
    // Each direct child: its own Destroy runs, or the child object is destroyed.
    void TriggerDestroyChildren(bool playEffect);
    // Kills every Poolable of the object and its active children.
    void TriggerDestroyPoolableChildren();

    void Awake() override;
    void OnEnable() override;
    void OnSpawn() override;
    void OnKill() override {}

    static void Reflect(TypeBuilder<Destroy>& t);

private:
    void Arm();
};

}  // namespace Tarnwick::Pooling
