// Spawn and kill of one pooled copy, and the delayed kill by name.
#include "framework/pooling/Poolable.h"

#include "framework/pooling/Pool.h"
#include "platform/log.h"

namespace Tarnwick::Pooling {

namespace {
// Turns a copy's spawn and kill into calls on its ISpawnable components, gathered here depth
// first. The root counts even when inactive, but an inactive child is skipped with its whole
// subtree. Spawn sets the pool before OnSpawn, because Kill needs it to find the way back.
void Collect(GameObject* go, std::vector<Poolable::Spawnable>& out, bool root) {
    if (!root && !go->activeSelf()) return;
    for (const auto& c : go->components())
        if (auto* s = dynamic_cast<ISpawnable*>(c.get())) out.push_back({c.get(), s});
    for (Transform* child : go->transform()->children()) Collect(child->gameObject(), out, false);
}
}  // namespace

const std::vector<Poolable::Spawnable>& Poolable::Spawnables() {
    // A flag rather than an emptiness test, so a copy without spawnables is not searched again.
    if (!spawnablesFound_) {
        spawnablesFound_ = true;
        Collect(gameObject(), spawnables, true);
    }
    return spawnables;
}

void Poolable::Spawn(Pool* from) {
    pool = from;
    OnSpawn();
}

void Poolable::Spawn(Pool* from, const Vector3& position, const Quaternion& rotation) {
    CachedTransform()->SetPositionAndRotation(position, rotation);
    pool = from;
    OnSpawn();
}

void Poolable::OnSpawn() {
    if (alive_) {
        Log::Warning("Trying to spawn Poolable that is already alive");
        return;
    }
    alive_ = true;
    const auto& list = Spawnables();
    // The Ref is tested first, since the raw interface pointer dangles once its component is
    // destroyed.
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].component) list[i].spawnable->OnSpawn();
}

void Poolable::Kill() {
    if (!alive_) return;
    // Cleared first, so a nested Kill returns at once. The copy is already hidden and stacked, or
    // marked for destruction, when OnKill runs.
    alive_ = false;
    if (Pool* p = pool.get()) {
        p->KillPoolable(this);
    } else {
        // The pool went away while this copy was out (it had been moved under another parent):
        // there is nothing to return to.
        ::Destroy(gameObject());
    }
    const auto& list = Spawnables();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].component) list[i].spawnable->OnKill();
}

void Poolable::KillAfter(float seconds) { Invoke("Kill", seconds); }

void Poolable::Reflect(TypeBuilder<Poolable>& t) {
    t.Base<CacheBehaviour>()
        .Property("Alive", &Poolable::Alive)
        .Field("pool", &Poolable::pool)
        .Method("Kill", &Poolable::Kill)
        .Method("KillAfter", &Poolable::KillAfter);
}

REGISTER_TYPE(Poolable);

}  // namespace Tarnwick::Pooling
