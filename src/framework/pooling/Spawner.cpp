// The spawner family's base: template choice, placement (spawn point, template offsets, scale,
// screen points of interface spawners), pooled or plain copies, loops and clean-up.
#include "framework/pooling/Spawner.h"

#include <algorithm>

#include "framework/pooling/PoolManager.h"
#include "platform/camera.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/ui.h"

namespace Tarnwick::Pooling {

// Turns a template and a spawn point into placed copies, pooled or plain. Validate settles the
// point and template first, since a spawn on creation needs both. The other entry points adjust
// the point, template or timing and then go through the virtual Spawn(), so subclasses can change
// each attempt. Created copies are remembered in cleanupObjects, which CleanUp later empties.
void Spawner::Awake() {
    Validate();
    if (spawnOnCreate) Spawn();
}

void Spawner::Validate() {
    if (!spawnPoint) spawnPoint = transform();
    spawnTarget_.Set(spawnPoint.get());
    GameObject* tpl = objectToSpawn.get();
    // This draw only primes the template fields; Spawn draws again each time.
    if (spawnableType == SpawnableType::COLLECTION && templateCollection) tpl = templateCollection->Random();
    SetSpawnObject(tpl);
}

// With pooling on, a template without a Poolable leaves objectToSpawn unchanged and
// poolableTemplate null, so Spawn makes plain copies of the former object.
void Spawner::SetSpawnObject(GameObject* tpl) {
    if (shouldPool) {
        poolableTemplate = tpl ? tpl->GetComponent<Poolable>() : nullptr;
        if (!poolableTemplate) {
            Log::Warning("Should Pool is set to true on " + name() +
                         " but the prefab does not contain a poolable component");
            return;
        }
    }
    objectToSpawn = tpl;
}

Vector3 Spawner::MainCameraScreenToWorld(const Vector3& p) {
    Camera* cam = Camera::main();
    if (!cam) return p;
    // The z passed on is a distance from the camera: a point at z 0 with the camera at z -10 gives
    // depth 10.
    return cam->ScreenToWorldPoint({p.x, p.y, p.z - cam->transform()->position().z});
}

// True only for an interface spawner with a non-interface template. A ScreenSpaceCamera canvas is
// excluded because its elements already have world positions.
bool Spawner::ScreenSpaceSpawn(const GameObject* tpl) const {
    if (!useSpawnPointPosition || !dynamic_cast<RectTransform*>(transform())) return false;
    if (dynamic_cast<RectTransform*>(tpl->transform())) return false;
    Canvas* canvas = GetComponentInParent<Canvas>();
    return !canvas || canvas->renderMode != RenderMode::ScreenSpaceCamera;
}

// Each transform part comes from the spawn point or the template, according to its own switch. A
// missing template returns early and so also ends a spawn loop.
void Spawner::Spawn() {
    if (spawnableType == SpawnableType::COLLECTION && templateCollection) {
        objectToSpawn = templateCollection->Random();
        poolableTemplate = objectToSpawn ? objectToSpawn->GetComponent<Poolable>() : nullptr;
    }
    GameObject* tpl = objectToSpawn.get();
    if (!tpl) return;
    Transform* tplTransform = tpl->transform();
    Transform* pointTransform = spawnTarget_.transform();

    Quaternion rotation = tplTransform->rotation();
    if (useSpawnPointRotation) {
        Quaternion base = pointTransform ? pointTransform->rotation()
                                         : (spawnPoint ? spawnPoint->rotation() : Quaternion::identity());
        // The template's rotation is applied within the base rotation, so the order of the product
        // matters.
        rotation = base * (useTemplateOffsets ? tplTransform->rotation() : Quaternion::identity());
    }
    Vector3 position = tplTransform->position();
    // The offset is added along world axes and is not turned by the point: a point at (5,0,0) and
    // a template at (0,1,0) give (5,1,0) however the point is rotated.
    if (useSpawnPointPosition)
        position =
            spawnTarget_.Position() + (useTemplateOffsets ? tplTransform->position() : Vector3::zero());
    Vector3 scale =
        useSpawnPointScale && pointTransform ? pointTransform->localScale() : tplTransform->localScale();
    // Converted last, so template offsets have been added in screen units by then.
    if (screenToWorldPoint && ScreenSpaceSpawn(tpl)) position = screenToWorldPoint(position);

    if (shouldPool && poolableTemplate) {
        // A full pool returns null and nothing is spawned; there is no fallback to a plain copy.
        // OnSpawn has already run here, before the parent and scale are set.
        if (Poolable* p = PoolManager::Spawn(poolableTemplate.get(), position, rotation)) {
            p->transform()->SetParent(spawnParent.get(), true);
            // Set after the parent, so that reparenting cannot alter the final local scale.
            p->transform()->SetLocalScale(scale);
            Remember(p);
            if (onSpawn) onSpawn(p->gameObject());
        }
    } else if (GameObject* copy = Instantiate(tpl, position, rotation, spawnParent.get())) {
        copy->transform()->SetLocalScale(scale);
        Remember(copy->transform());
        if (onSpawn) onSpawn(copy);
    }
    // Each spawn schedules the next one, and this is reached even when the pool had no copy to
    // give.
    if (loopSpawning) Invoke("Spawn", spawnRate);
}

void Spawner::Remember(Component* spawned) {
    // A pooled copy comes back again and again; it is listed once. Entries whose objects are
    // gone are dropped before the list grows.
    for (const auto& c : cleanupObjects)
        if (c.get() == spawned) return;
    if (cleanupObjects.size() == cleanupObjects.capacity())
        std::erase_if(cleanupObjects, [](const Ref<Component>& c) { return !c; });
    cleanupObjects.emplace_back(spawned);
}

// The given template stays in place for later spawns, unless a collection draws another.
void Spawner::Spawn(GameObject* tpl) {
    SetSpawnObject(tpl);
    Spawn();
}

void Spawner::Spawn(int amount) {
    for (int i = 0; i < amount; ++i) Spawn();
}

void Spawner::RandomSpawn(int chance) {
    if (Random::Range(0, chance) == 0) Spawn();
}

void Spawner::SpawnAfterSeconds(float seconds) { Invoke("Spawn", seconds); }

// The new point also stays in force for later spawns.
void Spawner::SpawnAtPoint(Transform* t) {
    SetSpawnPoint(t);
    Spawn();
}

void Spawner::SpawnAtPoint(const Vector3& point) {
    SetSpawnPoint(point);
    Spawn();
}

void Spawner::SpawnAtPositions(const std::vector<Vector3>& positions, float delay) {
    if (delay == 0.0f) {
        for (const Vector3& p : positions) SpawnAtPoint(p);
        return;
    }
    StartCoroutine(SpawnOneByOne(positions, delay));
}

// Takes the list by value: the coroutine outlives the call, and a reference could dangle after the
// first wait. With three positions and a delay of 0.5, spawns fall at 0, 0.5 and 1 second from its
// start.
Co Spawner::SpawnOneByOne(std::vector<Vector3> positions, float delay) {
    for (const Vector3& p : positions) {
        SpawnAtPoint(p);
        co_await WaitForSeconds(delay);
    }
}

void Spawner::ContextChanged(Object* value) {
    if (auto* go = dynamic_cast<GameObject*>(value)) objectToSpawn = go;
}

void Spawner::CleanUp() {
    for (const auto& entry : cleanupObjects) {
        Component* c = entry.get();
        if (!c) continue;
        // Pooled copies were remembered as their Poolable and plain ones as their Transform, so
        // this cast tells them apart. Killing a copy that is already idle does nothing.
        if (auto* p = dynamic_cast<Poolable*>(c))
            p->Kill();
        else
            ::Destroy(c->gameObject());
    }
    cleanupObjects.clear();
}

void Spawner::OnDisable() {
    if (selfCleanup && !quitting) CleanUp();
}

// The casts pick one overload per name. "Spawn" must stay the version without arguments, because
// the delayed calls use that string; being virtual, it still reaches a subclass's override.
void Spawner::Reflect(TypeBuilder<Spawner>& t) {
    t.Field("spawnOnCreate", &Spawner::spawnOnCreate)
        .Field("loopSpawning", &Spawner::loopSpawning)
        .Field("spawnRate", &Spawner::spawnRate)
        .Field("spawnableType", &Spawner::spawnableType)
        .Field("objectToSpawn", &Spawner::objectToSpawn)
        .Field("selfCleanup", &Spawner::selfCleanup)
        .Field("shouldPool", &Spawner::shouldPool)
        .Field("useTemplateOffsets", &Spawner::useTemplateOffsets)
        .Field("useSpawnPointRotation", &Spawner::useSpawnPointRotation)
        .Field("useSpawnPointPosition", &Spawner::useSpawnPointPosition)
        .Field("useSpawnPointScale", &Spawner::useSpawnPointScale)
        .Field("quitting", &Spawner::quitting)
        .Field("cleanupObjects", &Spawner::cleanupObjects)
        .Method("Spawn", static_cast<void (Spawner::*)()>(&Spawner::Spawn))
        .Method("SpawnAmount", static_cast<void (Spawner::*)(int)>(&Spawner::Spawn))
        .Method("RandomSpawn", static_cast<void (Spawner::*)(int)>(&Spawner::RandomSpawn))
        .Method("SpawnAfterSeconds", &Spawner::SpawnAfterSeconds)
        .Method("SpawnAtPoint", static_cast<void (Spawner::*)(const Vector3&)>(&Spawner::SpawnAtPoint))
        .Method("SetSpawnPoint", static_cast<void (Spawner::*)(const Vector3&)>(&Spawner::SetSpawnPoint))
        .Method("CleanUp", &Spawner::CleanUp);
}

REGISTER_TYPE(Spawner);

}  // namespace Tarnwick::Pooling
