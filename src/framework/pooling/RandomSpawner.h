// Tarnwick::Pooling::RandomSpawner: a spawner whose every attempt succeeds with chance
// `spawnOds`; with `spawnCountDelay` it also skips attempts until `minSpawnDelay` of them were
// counted under its `typeKey`.
#pragma once
#include <map>
#include <memory>

#include "framework/core/key.h"
#include "framework/pooling/Spawner.h"

namespace Tarnwick::Pooling {

class RandomSpawner : public Spawner {
    COMPONENT(RandomSpawner)
public:
    float spawnOds = 0.5f;
    bool spawnCountDelay = false;
    int minSpawnDelay = 10;
    std::shared_ptr<Key> typeKey;
    std::map<const Key*, int> counters;  // by key identity

    using Spawner::Spawn;
    void Spawn() override;

    static void Reflect(TypeBuilder<RandomSpawner>& t);
};

}  // namespace Tarnwick::Pooling
