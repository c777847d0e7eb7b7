// Tarnwick::Pooling::Destroy: timed and requested ends of objects, with their effects.
#include "framework/pooling/Destroy.h"

#include "framework/pooling/PoolManager.h"

namespace Tarnwick::Pooling {

// Ends an object after a delay or on request: it kills a pooled one, destroys others, or removes
// just the listed components, then plays the effect and calls onDestroy. The Poolable found in
// Awake decides whether OnEnable or OnSpawn arms the timer.
void Destroy::Awake() {
    poolable = GetComponent<Poolable>();
    if (destroyEffect) effectPoolable = destroyEffect->GetComponent<Poolable>();
}

void Destroy::Arm() {
    // Invoke takes the method by name; Reflect registers the overload without arguments under it.
    if (destroyAfterSeconds) Invoke("TriggerDestroy", seconds);
    // Cleared on each arming, so a respawned object can be ended again.
    isDestroying = false;
}

void Destroy::OnEnable() {
    if (!poolable) Arm();  // pooled objects arm when spawned
}

void Destroy::OnSpawn() { Arm(); }

void Destroy::TriggerDestroy(bool playEffect) {
    if (isDestroying) return;
    // Set before the kill, so a nested call returns at once.
    isDestroying = !destroyComponent;  // component-only destruction may repeat
    // Where the object dies: taken before a kill parks it out of sight.
    Vector3 at = transform()->position() + destroyEffectOffset;
    if (destroyComponent) {
        for (const auto& c : components)
            if (c) ::Destroy(c.get());
    } else if (poolable) {
        poolable->Kill();
    } else {
        ::Destroy(gameObject());
    }
    // Members are still read from here on, so this relies on ::Destroy not freeing the object
    // immediately.
    if (playEffect) {
        if (effectPoolable) {
            // The effect keeps its own rotation, not that of the dying object.
            PoolManager::Spawn(effectPoolable.get(), at, effectPoolable->transform()->rotation());
        } else if (GameObject* effect = destroyEffect.get()) {
            Instantiate(effect, at, effect->transform()->rotation());
        }
    }
    if (onDestroy) onDestroy();
}

void Destroy::TriggerDestroyChildren(bool playEffect) {
    // Works on a copy, so a child leaving its parent does not upset the loop. Only direct children
    // are visited.
    std::vector<Transform*> children = transform()->children();
    for (Transform* child : children) {
        if (auto* d = child->gameObject()->GetComponent<Destroy>())
            d->TriggerDestroy(playEffect);
        else
            ::Destroy(child->gameObject());
    }
}

void Destroy::TriggerDestroyPoolableChildren() {
    std::vector<Poolable*> found;
    gameObject()->GetComponentsInChildren(found);
    for (Poolable* p : found) p->Kill();
}

void Destroy::Reflect(TypeBuilder<Destroy>& t) {
    // The cast picks the TriggerDestroy overload without arguments, as the bare name would be
    // ambiguous.
    t.Field("destroyAfterSeconds", &Destroy::destroyAfterSeconds)
        .Field("seconds", &Destroy::seconds)
        .Field("destroyComponent", &Destroy::destroyComponent)
        .Field("destroyEffectOffset", &Destroy::destroyEffectOffset)
        .Field("isDestroying", &Destroy::isDestroying)
        .Method("TriggerDestroy", static_cast<void (Destroy::*)()>(&Destroy::TriggerDestroy))
        .Method("TriggerDestroyWithoutEffect", &Destroy::TriggerDestroyWithoutEffect)
        .Method("TriggerDestroyChildren", &Destroy::TriggerDestroyChildren)
        .Method("TriggerDestroyPoolableChildren", &Destroy::TriggerDestroyPoolableChildren);
}

REGISTER_TYPE(Destroy);

}  // namespace Tarnwick::Pooling
