// Tarnwick::Pooling::PoolManager: the process-wide registry of pools, one per template. Finds
// the pool of a template (scanning the loaded scenes for placed pools, else making one) and
// spawns copies through it. Entries whose pool object was destroyed are dropped.
#pragma once
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "framework/pooling/Pool.h"
#include "framework/pooling/Poolable.h"
#include "platform/object.h"

namespace Tarnwick::Pooling {

class PoolManager {
public:
    // A copy that is active, at that world position and rotation, alive, its spawnables told.
    static Poolable* Spawn(Poolable* poolableTemplate, const Vector3& position, const Quaternion& rotation);
    // A copy left where its pool parked it.
    static Poolable* Spawn(Poolable* poolableTemplate);
    template <class T>
    static T* Spawn(Poolable* poolableTemplate) {
        return ComponentOf<T>(Spawn(poolableTemplate));
    }
    template <class T>
    static T* Spawn(Poolable* poolableTemplate, const Vector3& position, const Quaternion& rotation) {
        return ComponentOf<T>(Spawn(poolableTemplate, position, rotation));
    }

    // The template's pool, found or made.
    static Pool* GetPool(Poolable* poolableTemplate);
    static void InitializePools(const std::vector<Poolable*>& templates);
    // False when the template already has a live pool.
    static bool Register(Pool* pool);
    // Removes the pool's entry if it is this pool's.
    static void DeRegister(Pool* pool);

    // Template (by instance id and generation) to pool.
    static std::unordered_map<std::uint64_t, Ref<Pool>>& pools();

private:
    template <class T>
    static T* ComponentOf(Poolable* p) {
        return p ? p->GetComponent<T>() : nullptr;
    }
    static Pool* Registered(Poolable* poolableTemplate);
};

}  // namespace Tarnwick::Pooling
