// Tarnwick::Pooling::ShapeSpawner: a spawner that picks a random point in a cube (edges from its
// own local scale) or a sphere (radius from its local scale x) around its spawn point.
#pragma once
#include "framework/pooling/Spawner.h"

namespace Tarnwick::Pooling {

enum class SpawnShape { CUBE = 0, SPHERE = 1 };

class ShapeSpawner : public Spawner {
    COMPONENT(ShapeSpawner)
public:
    SpawnShape spawnShape = SpawnShape::CUBE;

    using Spawner::Spawn;
    void Spawn() override;

    static void Reflect(TypeBuilder<ShapeSpawner>& t);
};

}  // namespace Tarnwick::Pooling
