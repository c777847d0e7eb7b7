// The pool registry: lookup by template, the scene scan for placed pools, pools made on demand.
#include "framework/pooling/PoolManager.h"

namespace Tarnwick::Pooling {

namespace {
// Instance ids are reused after a destroy; the generation tells the reuses apart.
std::uint64_t KeyOf(const Poolable* t) {
    return (static_cast<std::uint64_t>(t->GetInstanceID()) << 32) | t->generation();
}
}  // namespace

std::unordered_map<std::uint64_t, Ref<Pool>>& PoolManager::pools() {
    static std::unordered_map<std::uint64_t, Ref<Pool>> registry;
    return registry;
}

Pool* PoolManager::Registered(Poolable* poolableTemplate) {
    auto& m = pools();
    auto it = m.find(KeyOf(poolableTemplate));
    if (it == m.end()) return nullptr;
    Pool* p = it->second.get();
    if (!p) m.erase(it);  // its object was destroyed (a scene change, a reset)
    return p;
}

Pool* PoolManager::GetPool(Poolable* poolableTemplate) {
    if (!poolableTemplate) return nullptr;
    if (Pool* p = Registered(poolableTemplate)) return p;
    std::vector<Pool*> found;
    FindObjectsOfType(found, true);
    for (Pool* p : found)
        if (Poolable* t = p->poolableTemplate.get(); t && !Registered(t)) p->Initialize();
    if (Pool* p = Registered(poolableTemplate)) return p;
    // A pool no scene provides. Its creation-time initialisation sees no template yet; the next
    // lookup finds it in the scan above and initialises it then.
    GameObject* go = GameObject::Create(poolableTemplate->name() + " Pool");
    Pool* p = go->AddComponent<Pool>();
    p->poolableTemplate = poolableTemplate;
    return p;
}

Poolable* PoolManager::Spawn(Poolable* poolableTemplate, const Vector3& position,
                             const Quaternion& rotation) {
    Pool* p = GetPool(poolableTemplate);
    return p ? p->Spawn(position, rotation, true) : nullptr;
}

Poolable* PoolManager::Spawn(Poolable* poolableTemplate) {
    Pool* p = GetPool(poolableTemplate);
    return p ? p->Spawn(std::nullopt, std::nullopt, true) : nullptr;
}

void PoolManager::InitializePools(const std::vector<Poolable*>& templates) {
    for (Poolable* t : templates)
        if (Pool* p = GetPool(t)) p->Initialize();
}

bool PoolManager::Register(Pool* pool) {
    Poolable* t = pool ? pool->poolableTemplate.get() : nullptr;
    if (!t || Registered(t)) return false;
    pools()[KeyOf(t)] = pool;
    return true;
}

void PoolManager::DeRegister(Pool* pool) {
    // By pool, not by template: a duplicate that is turned away must not drop the original,
    // and the template may already be gone.
    std::erase_if(pools(), [pool](const auto& entry) {
        Pool* p = entry.second.get();
        return p == nullptr || p == pool;
    });
}

}  // namespace Tarnwick::Pooling
