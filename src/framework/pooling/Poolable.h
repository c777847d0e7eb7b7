// Tarnwick::Pooling::Poolable: sits on a pool template and so on every copy. Tracks whether the
// copy is handed out, tells the copy's ISpawnable components about spawn and kill, and sends the
// copy back to the pool that spawned it (Kill, or KillAfter through the delayed call "Kill").
#pragma once
#include <vector>

#include "framework/core/CacheBehaviour.h"
#include "framework/core/ISpawnable.h"
#include "platform/object.h"

namespace Tarnwick::Pooling {

class Pool;

class Poolable : public CacheBehaviour {
    COMPONENT(Poolable)
public:
    // One ISpawnable of the copy, with the component that implements it (for liveness).
    struct Spawnable {
        Ref<Component> component;
        ISpawnable* spawnable = nullptr;
    };

    Ref<Pool> pool;  // the pool that last spawned this copy

    Poolable() = default;
    // A copy is idle and looks up its own spawnables (with room for a few made already, so its
    // first spawn allocates nothing).
    Poolable(const Poolable& other) : CacheBehaviour(other) { spawnables.reserve(kRoom); }

    bool Alive() const { return alive_; }

    // Called by the pool: set `pool` (and the placement), then OnSpawn.
    void Spawn(Pool* from);
    void Spawn(Pool* from, const Vector3& position, const Quaternion& rotation);
    // Marks the copy alive and tells its spawnables; warns if it already is.
    void OnSpawn();
    // Back to the pool; only the first call after a spawn has an effect.
    void Kill();
    // Kill after `seconds` of game time. Nothing cancels it: a copy killed and spawned again
    // in the meantime is still killed when the delay ends.
    void KillAfter(float seconds);

    // The ISpawnable components of the object and its active children, looked up on first use
    // and kept for the object's life.
    const std::vector<Spawnable>& Spawnables();

    static void Reflect(TypeBuilder<Poolable>& t);

private:
    static constexpr std::size_t kRoom = 4;
    bool alive_ = false;
    bool spawnablesFound_ = false;
    std::vector<Spawnable> spawnables;
};

}  // namespace Tarnwick::Pooling
