// Tarnwick::Pooling::PoolableEffects: a pooled one-shot effect. On spawn it plays its particle
// system and one random clip of its collection, and goes back to its pool after `aliveTime`
// (the delayed call "Destroy").
#pragma once
#include <memory>

#include "framework/core/ISpawnable.h"
#include "framework/pooling/Poolable.h"
#include "platform/audio.h"
#include "platform/object.h"
#include "platform/particles.h"

namespace Tarnwick::Pooling {

class PoolableEffects : public Component, public ISpawnable {
    COMPONENT(PoolableEffects)
public:
    // Where the effect draws its clip from. The framework's audio collection plugs in here.
    class ClipSource {
    public:
        virtual ~ClipSource() = default;
        virtual AudioClip* RandomClip() = 0;
    };

    float aliveTime = 2.0f;
    std::shared_ptr<ClipSource> audioCollection;
    // Found on the own object at creation.
    Ref<AudioSource> audioSource;
    Ref<ParticleSystem> particleSystem;
    Ref<Poolable> poolable;

    void Awake() override;
    void OnSpawn() override;
    void OnKill() override {}
    // Ends the effect: back to the pool (or gone, without one).
    void Destroy();

    static void Reflect(TypeBuilder<PoolableEffects>& t);
};

}  // namespace Tarnwick::Pooling
