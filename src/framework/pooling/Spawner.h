// Tarnwick::Pooling::Spawner: places copies of a template (one fixed template, or a random one
// of a collection) at its spawn point, as plain copies or through the pools, once at creation,
// on request, after a delay or in a loop, and can clean up everything it made when disabled.
// RandomSpawner and ShapeSpawner override Spawn().
#pragma once
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "framework/core/Target.h"
#include "framework/pooling/Poolable.h"
#include "framework/pooling/TemplateCollection.h"
#include "platform/coroutine.h"
#include "platform/object.h"

namespace Tarnwick::Pooling {

enum class SpawnableType {
    SINGLE_OBJECT = 0,  // always objectToSpawn
    COLLECTION = 1,     // a random template of templateCollection at each spawn
};

class Spawner : public Component {
    COMPONENT(Spawner)
public:
    std::function<void(GameObject*)> onSpawn;
    bool spawnOnCreate = false;
    bool loopSpawning = false;
    float spawnRate = 1.0f;
    SpawnableType spawnableType = SpawnableType::SINGLE_OBJECT;
    Ref<GameObject> objectToSpawn;
    std::shared_ptr<TemplateCollection> templateCollection;
    Ref<Transform> spawnPoint;  // seeds SpawnPoint; the own transform when unset
    bool selfCleanup = false;
    bool shouldPool = false;
    Ref<Transform> spawnParent;
    bool useTemplateOffsets = false;
    bool useSpawnPointRotation = false;
    bool useSpawnPointPosition = true;
    bool useSpawnPointScale = false;
    bool quitting = false;
    Ref<Poolable> poolableTemplate;
    std::vector<Ref<Component>> cleanupObjects;

    // Spawners on interface elements spawn at a screen point; this turns it into a world point.
    // By default the main camera does (depth = point z minus the camera's z); without a camera,
    // or while unset, the point is used as it is.
    static Vector3 MainCameraScreenToWorld(const Vector3& screenPoint);
    static inline std::function<Vector3(const Vector3& screenPoint)> screenToWorldPoint =
        MainCameraScreenToWorld;

    const Target& SpawnPoint() const { return spawnTarget_; }
    void SetSpawnPoint(Transform* t) { spawnTarget_.Set(t); }
    void SetSpawnPoint(const Vector3& point) { spawnTarget_.Set(point); }

    // Spawn point from `spawnPoint`, template from the settings.
    void Validate();
    void SetSpawnObject(GameObject* tpl);

    virtual void Spawn();
    void Spawn(GameObject* tpl);
    void Spawn(int amount);
    // Spawns when a uniform integer in [0, chance) is 0.
    void RandomSpawn(int chance);
    template <class URBG>
    void RandomSpawn(int chance, URBG& random) {
        if (chance <= 1 || std::uniform_int_distribution<int>(0, chance - 1)(random) == 0) Spawn();
    }
    void SpawnAfterSeconds(float seconds);
    void SpawnAtPoint(Transform* t);
    void SpawnAtPoint(const Vector3& point);
    // One spawn per position, in order: all at once when delay is 0, else waiting `delay`
    // seconds after each.
    void SpawnAtPositions(const std::vector<Vector3>& positions, float delay);
    // Takes the value as objectToSpawn when it is a scene object.
    void ContextChanged(Object* value);
    // Kills or destroys everything spawned that still exists.
    void CleanUp();

    void Awake() override;
    void OnDisable() override;
    void OnApplicationQuit() override { quitting = true; }

    static void Reflect(TypeBuilder<Spawner>& t);

protected:
    Target spawnTarget_;

private:
    Co SpawnOneByOne(std::vector<Vector3> positions, float delay);
    void Remember(Component* spawned);
    bool ScreenSpaceSpawn(const GameObject* tpl) const;
};

}  // namespace Tarnwick::Pooling
