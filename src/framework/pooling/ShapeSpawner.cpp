// ShapeSpawner: a random point in its cube or sphere for each spawn.
#include "framework/pooling/ShapeSpawner.h"

#include "platform/random.h"

namespace Tarnwick::Pooling {

namespace {
Vector3 InsideUnitSphere() {
    while (true) {
        Vector3 p{Random::Range(-1.0f, 1.0f), Random::Range(-1.0f, 1.0f), Random::Range(-1.0f, 1.0f)};
        if (p.sqrMagnitude() <= 1.0f) return p;
    }
}
}  // namespace

void ShapeSpawner::Spawn() {
    Vector3 center = spawnTarget_.Position();
    Vector3 s = transform()->localScale();
    Vector3 point = center;
    if (spawnShape == SpawnShape::SPHERE) {
        point = center + InsideUnitSphere() * s.x;
    } else {
        point = center + Vector3{Random::Range(-s.x, s.x) * 0.5f, Random::Range(-s.y, s.y) * 0.5f,
                                 Random::Range(-s.z, s.z) * 0.5f};
    }
    SetSpawnPoint(point);
    Spawner::Spawn();
    SetSpawnPoint(center);  // as a fixed point: a followed transform is not restored
}

void ShapeSpawner::Reflect(TypeBuilder<ShapeSpawner>& t) {
    t.Base<Spawner>().Field("spawnShape", &ShapeSpawner::spawnShape);
}

REGISTER_TYPE(ShapeSpawner);

}  // namespace Tarnwick::Pooling
