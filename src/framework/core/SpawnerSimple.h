// Tarnwick::SpawnerSimple: the plain spawner of the core library. Places copies of one template
// at its own position and rotation, after a start delay and in a loop if asked; no pools.
#pragma once
#include <functional>

#include "platform/object.h"

namespace Tarnwick {

class SpawnerSimple : public Component {
    COMPONENT(SpawnerSimple)
public:
    std::function<void(GameObject*)> onSpawn;
    bool spawnOnStart = false;
    float startDelay = 0.0f;
    bool loopSpawning = false;
    bool applyScale = false;  // copy the spawner's local scale onto each copy
    float spawnRate = 1.0f;
    Ref<GameObject> objectToSpawn;

    void Spawn();
    void Spawn(GameObject* tpl);
    void Spawn(int amount);
    void RandomSpawn(int chance);  // when a uniform integer in [0, chance) is 0
    void SpawnAfterSeconds(float seconds);
    void ContextChanged(Object* value);

    void Start() override;
    static void Reflect(TypeBuilder<SpawnerSimple>& t);
};

}  // namespace Tarnwick
