// Tarnwick::Pooling::Pool: the Object Pool of one template. Holds idle copies on a stack (last
// in, first out), hands them out (Spawn) and takes them back (KillPoolable), hides idle copies
// by deactivating or parking them (HideMode), and moves towards `desiredSize` by one copy per
// interval update. Registers itself with PoolManager when initialised and deregisters when its
// object is destroyed.
#pragma once
#include <optional>
#include <vector>

#include "framework/core/CacheBehaviour.h"
#include "framework/core/FastBehaviour.h"
#include "framework/pooling/HideMode.h"
#include "framework/pooling/Poolable.h"
#include "platform/object.h"

namespace Tarnwick::Pooling {

class Pool : public FastBehaviour {
    COMPONENT(Pool)
public:
    bool debug = false;
    bool loadDynamic = false;        // fill at the first spawn instead of at initialisation
    Ref<Poolable> poolableTemplate;  // the registry key
    int desiredSize = 10;
    int maxSize = 10;  // idle + spawned never grows past this
    HideMode hideMode = HideMode::DISABLE;
    static inline Vector3 hidePostiion{0.0f, 9000.0f, 0.0f};

    std::vector<Ref<Poolable>> pool;  // idle copies; the back is the top
    std::vector<const ComponentType*> cachedTypes;
    bool isUIPool = false;
    bool initialized = false;
    bool populated = false;
    int spawnedCount = 0;
    int maxSpawnedCount = 0;

    Pool() = default;
    // A copied pool takes the settings, not the copies or the registration.
    Pool(const Pool& other);

    int TotalPoolableCount() const { return static_cast<int>(pool.size()) + spawnedCount; }
    // Snapshot of the idle copies, top first.
    std::vector<Poolable*> Poolables() const;
    std::vector<Poolable*> GetPool() const { return Poolables(); }

    // An idle copy, shown per `setActive`; placed first when both position and rotation are
    // given. None when the pool is at maxSize with nothing idle.
    Poolable* Spawn(std::optional<Vector3> position, std::optional<Quaternion> rotation,
                    bool setActive = true);
    template <class T>
    T* Spawn(std::optional<Vector3> position, std::optional<Quaternion> rotation, bool setActive = true) {
        Poolable* p = Spawn(position, rotation, setActive);
        return p ? p->GetComponent<T>() : nullptr;
    }
    // Hides the copy and puts it back on the stack; its parent stays as it is.
    void KillPoolable(Poolable* poolable);

    void Initialize();
    void Populate();
    // A new copy under the pool, on the stack; hidden unless `active`.
    Poolable* NewPoolable(bool active);
    // One step towards desiredSize: destroy one idle copy or add one.
    void CheckPoolSize();
    // Makes every idle copy, and every later one, cache its T.
    template <class T>
    void WarmUpPool() {
        WarmUp(ComponentType::Of<T>());
    }
    void WarmUp(const ComponentType& type);

    void Awake() override;
    void IntervalUpdate() override;
    void OnDestroy() override;

    static void Reflect(TypeBuilder<Pool>& t);

private:
    void Hide(Poolable* p);
};

}  // namespace Tarnwick::Pooling
