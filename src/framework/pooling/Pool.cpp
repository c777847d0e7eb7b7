// One template's pool: initialisation and registration, filling, spawn and kill, the interval
// size keeping and the teardown report.
#include "framework/pooling/Pool.h"

#include <algorithm>
#include <string>

#include "framework/pooling/DuplicatePoolException.h"
#include "framework/pooling/PoolManager.h"
#include "platform/log.h"
#include "platform/ui.h"

namespace Tarnwick::Pooling {

// Keeps copies of one template on an idle stack and lends them out. Initialize claims the template
// in PoolManager and then fills the stack, or leaves filling to the first Spawn when loadDynamic
// is set. Spawn pops a copy and raises spawnedCount; KillPoolable pushes it back and lowers the
// count, so idle plus spawned is the total that the maxSize and desiredSize checks use. This copy
// constructor leaves the stack, counters and flags at their defaults, so a copied pool starts
// uninitialised.
Pool::Pool(const Pool& other)
    : FastBehaviour(other),
      debug(other.debug),
      loadDynamic(other.loadDynamic),
      poolableTemplate(other.poolableTemplate),
      desiredSize(other.desiredSize),
      maxSize(other.maxSize),
      hideMode(other.hideMode),
      cachedTypes(other.cachedTypes) {}

std::vector<Poolable*> Pool::Poolables() const {
    std::vector<Poolable*> out;
    out.reserve(pool.size());
    for (auto it = pool.rbegin(); it != pool.rend(); ++it) out.push_back(it->get());
    return out;
}

void Pool::Awake() { Initialize(); }

// Without a template it returns before setting the flag, so a pool made in code can be initialised
// later, once its template is assigned.
void Pool::Initialize() {
    if (initialized || !poolableTemplate) return;
    // Set before registering: a rejected duplicate lives until the end of the frame, and a second
    // call must not throw again.
    initialized = true;
    isUIPool = dynamic_cast<RectTransform*>(transform()) != nullptr;
    if (!PoolManager::Register(this)) throw DuplicatePoolException(this);
    if (debug) Log::Info("Registered pool " + name());
    if (!loadDynamic) Populate();
}

void Pool::Populate() {
    populated = true;
    while (static_cast<int>(pool.size()) < desiredSize)
        if (!NewPoolable(false)) break;  // the template is gone
}

Poolable* Pool::NewPoolable(bool active) {
    Poolable* tpl = poolableTemplate.get();
    if (!tpl) return nullptr;
    // The copy becomes a child of the pool and goes on the stack even when active, so Spawn must
    // still pop it.
    Poolable* copy = Instantiate(tpl, transform(), true);
    if (!copy) return nullptr;
    pool.emplace_back(copy);
    if (!active) Hide(copy);
    if (isUIPool) copy->transform()->SetLocalScale(tpl->transform()->localScale());
    for (const ComponentType* type : cachedTypes) copy->Cache(*type);
    return copy;
}

void Pool::Hide(Poolable* p) {
    if (hideMode == HideMode::POSITION)
        p->CachedTransform()->SetPosition(hidePostiion);
    else
        p->gameObject()->SetActive(false);
}

// Each pass either pops a copy or makes one and loops to pop it. With maxSize 10, nothing idle and
// 9 spawned, the total is 9, so a tenth copy is made; the next call finds 10 and returns null.
Poolable* Pool::Spawn(std::optional<Vector3> position, std::optional<Quaternion> rotation, bool setActive) {
    while (true) {
        if (loadDynamic && !populated) Populate();
        if (pool.empty()) {
            if (TotalPoolableCount() >= maxSize) {
                Log::Error("Pool attached to " + name() +
                           " has reached its max size and is still trying to spawn");
                return nullptr;
            }
            if (debug)
                Log::Warning("Had to create poolable object in pool " + name() +
                             " as there was not enough in the pool to take");
            if (!NewPoolable(true)) return nullptr;
            setActive = true;
            continue;
        }
        Poolable* p = pool.back().get();
        pool.pop_back();
        if (!p) {  // destroyed while idle
            setActive = true;
            continue;
        }
        // The active state is set before placement and OnSpawn, so spawnables already see the
        // object as requested.
        p->gameObject()->SetActive(setActive);
        if (position && rotation)
            p->Spawn(this, *position, *rotation);
        else
            p->Spawn(this);
        ++spawnedCount;
        maxSpawnedCount = std::max(maxSpawnedCount, spawnedCount);
        return p;
    }
}

// Meant to be reached through Poolable::Kill, whose alive check keeps one copy from being stacked
// and counted twice.
void Pool::KillPoolable(Poolable* poolable) {
    if (!poolable) {
        Log::Warning("Tried to destroy null poolable object in pool " + name());
        return;
    }
    if (debug) Log::Info("Killing poolable " + poolable->name());
    Hide(poolable);
    pool.emplace_back(poolable);
    --spawnedCount;
}

// With desiredSize 10 and a total of 12, two calls remove two idle copies. Copies that are out are
// never taken, so an empty stack postpones shrinking.
void Pool::CheckPoolSize() {
    if (TotalPoolableCount() > desiredSize && !pool.empty()) {
        if (debug) Log::Info("Shrinking pool " + name() + " as its size is over the desired size");
        Poolable* p = pool.back().get();
        // Popped at once because the destroy takes effect only at the end of the frame; until then
        // Spawn could hand it out.
        pool.pop_back();
        if (p) ::Destroy(p->gameObject());
        return;
    }
    if (TotalPoolableCount() < desiredSize) NewPoolable(false);
}

void Pool::IntervalUpdate() {
    // A loadDynamic pool must stay empty until its first spawn, so sizing waits for Populate.
    if (populated) CheckPoolSize();
}

// Types are compared by descriptor address. Copies that are out at the time are not reached.
void Pool::WarmUp(const ComponentType& type) {
    if (std::find(cachedTypes.begin(), cachedTypes.end(), &type) != cachedTypes.end()) return;
    for (Poolable* p : Poolables())
        if (p) p->Cache(type);
    cachedTypes.push_back(&type);
}

void Pool::OnDestroy() {
    if (debug) {
        Log::Info("Deregistering pool " + name());
        std::string report = name() + " reached a max size of " + std::to_string(maxSpawnedCount) +
                             " and had a desired size of " + std::to_string(desiredSize);
        if (desiredSize < maxSpawnedCount)
            Log::Warning(report);
        else
            Log::Info(report);
    }
    PoolManager::DeRegister(this);
}

void Pool::Reflect(TypeBuilder<Pool>& t) {
    t.Base<FastBehaviour>()
        .Field("debug", &Pool::debug)
        .Field("loadDynamic", &Pool::loadDynamic)
        .Field("poolableTemplate", &Pool::poolableTemplate)
        .Field("desiredSize", &Pool::desiredSize)
        .Field("maxSize", &Pool::maxSize)
        .Field("hideMode", &Pool::hideMode)
        .Field("pool", &Pool::pool)
        .Field("isUIPool", &Pool::isUIPool)
        .Field("initialized", &Pool::initialized)
        .Field("populated", &Pool::populated)
        .Field("spawnedCount", &Pool::spawnedCount)
        .Field("maxSpawnedCount", &Pool::maxSpawnedCount)
        .Property("TotalPoolableCount", &Pool::TotalPoolableCount)
        .Method("Initialize", &Pool::Initialize)
        .Method("Populate", &Pool::Populate)
        .Method("CheckPoolSize", &Pool::CheckPoolSize);
}

REGISTER_TYPE(Pool);

}  // namespace Tarnwick::Pooling
