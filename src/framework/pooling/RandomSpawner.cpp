// RandomSpawner: the chance per attempt and the per-key attempt counter.
#include "framework/pooling/RandomSpawner.h"

#include "platform/random.h"

namespace Tarnwick::Pooling {

// Gates the base Spawn behind an optional attempt count and then a random draw.
void RandomSpawner::Spawn() {
    if (spawnCountDelay) {
        int& count = counters[typeKey.get()];
        ++count;
        // With minSpawnDelay 10, attempts 1 to 9 stop here and the tenth draws. A failed draw
        // keeps the count, so the eleventh draws too.
        if (count < minSpawnDelay) return;
    }
    if (Random::value() < spawnOds) {
        Spawner::Spawn();
        if (spawnCountDelay) counters[typeKey.get()] = 0;
    }
}

void RandomSpawner::Reflect(TypeBuilder<RandomSpawner>& t) {
    t.Base<Spawner>()
        .Field("spawnOds", &RandomSpawner::spawnOds)
        .Field("spawnCountDelay", &RandomSpawner::spawnCountDelay)
        .Field("minSpawnDelay", &RandomSpawner::minSpawnDelay);
}

REGISTER_TYPE(RandomSpawner);

}  // namespace Tarnwick::Pooling
