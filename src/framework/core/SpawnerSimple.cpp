// Tarnwick::SpawnerSimple: plain copies at the spawner, by delayed call "Spawn".
#include "framework/core/SpawnerSimple.h"

#include "platform/random.h"

namespace Tarnwick {

// Schedules copies by delayed call: Start queues the first, and Spawn queues the next one while
// loopSpawning is set. The variants that take a template, a count or a chance all end in the Spawn
// without parameters.
void SpawnerSimple::Start() {
    if (spawnOnStart) Invoke("Spawn", startDelay);
}

void SpawnerSimple::Spawn() {
    if (GameObject* tpl = objectToSpawn.get()) {
        GameObject* copy = Instantiate(tpl, transform()->position(), transform()->rotation());
        if (copy && applyScale) copy->transform()->SetLocalScale(transform()->localScale());
        // Called last, so the callback receives a copy that is already placed and scaled.
        if (copy && onSpawn) onSpawn(copy);
    }
    // This stands outside the template check, so a loop keeps running while there is no template
    // and resumes placing copies once one is set.
    if (loopSpawning) Invoke("Spawn", spawnRate);
}

void SpawnerSimple::Spawn(GameObject* tpl) {
    // The template is kept, so later and looped spawns use it too.
    objectToSpawn = tpl;
    Spawn();
}

void SpawnerSimple::Spawn(int amount) {
    for (int i = 0; i < amount; ++i) Spawn();
}

void SpawnerSimple::RandomSpawn(int chance) {
    // A chance of 1 spawns on each call, a chance of 4 about one time in four.
    if (Random::Range(0, chance) == 0) Spawn();
}

void SpawnerSimple::SpawnAfterSeconds(float seconds) { Invoke("Spawn", seconds); }

void SpawnerSimple::ContextChanged(Object* value) {
    // Null or an object of another kind leaves the current template in place.
    if (auto* go = dynamic_cast<GameObject*>(value)) objectToSpawn = go;
}

void SpawnerSimple::Reflect(TypeBuilder<SpawnerSimple>& t) {
    t.Field("spawnOnStart", &SpawnerSimple::spawnOnStart)
        .Field("startDelay", &SpawnerSimple::startDelay)
        .Field("loopSpawning", &SpawnerSimple::loopSpawning)
        .Field("applyScale", &SpawnerSimple::applyScale)
        .Field("spawnRate", &SpawnerSimple::spawnRate)
        .Field("objectToSpawn", &SpawnerSimple::objectToSpawn)
        .Method("Spawn", static_cast<void (SpawnerSimple::*)()>(&SpawnerSimple::Spawn))
        .Method("SpawnAmount", static_cast<void (SpawnerSimple::*)(int)>(&SpawnerSimple::Spawn))
        .Method("RandomSpawn", &SpawnerSimple::RandomSpawn)
        .Method("SpawnAfterSeconds", &SpawnerSimple::SpawnAfterSeconds);
}

REGISTER_TYPE(SpawnerSimple);

}  // namespace Tarnwick
