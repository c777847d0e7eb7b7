// Tarnwick::Pooling::PoolableEffects: particles, one clip, and the timed return.
#include "framework/pooling/PoolableEffects.h"

namespace Tarnwick::Pooling {

// Finds its components once, then on each spawn starts whichever are present and sets the timer
// that ends the effect.
void PoolableEffects::Awake() {
    audioSource = GetComponent<AudioSource>();
    poolable = GetComponent<Poolable>();
    particleSystem = GetComponent<ParticleSystem>();
}

void PoolableEffects::OnSpawn() {
    if (ParticleSystem* ps = particleSystem.get()) ps->Play();
    if (AudioSource* source = audioSource.get(); source && audioCollection)
        if (AudioClip* clip = audioCollection->RandomClip()) source->PlayOneShot(clip);
    // Runs even without particles or sound, so the copy still goes back. The string must match the
    // name registered in Reflect.
    Invoke("Destroy", aliveTime);
}

void PoolableEffects::Destroy() {
    if (poolable)
        poolable->Kill();
    else
        ::Destroy(gameObject());
}

void PoolableEffects::Reflect(TypeBuilder<PoolableEffects>& t) {
    t.Field("aliveTime", &PoolableEffects::aliveTime).Method("Destroy", &PoolableEffects::Destroy);
}

REGISTER_TYPE(PoolableEffects);

}  // namespace Tarnwick::Pooling
