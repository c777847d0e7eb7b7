// Tarnwick::Audio::AudioCollection: a collection of clips with the template source they play
// with, played at the world origin or a transform's position through the audio manager. It is
// also what a pooled effect draws its random clip from.
#pragma once
#include "framework/core/collection.h"
#include "framework/pooling/PoolableEffects.h"
#include "platform/audio.h"

namespace Tarnwick::Audio {

class AudioCollection : public Collections::Collection<AudioClip*>,
                        public Pooling::PoolableEffects::ClipSource {
public:
    Ref<AudioSource> setting;  // none: the manager's default

    // Each returns the source playing, or null (no manager, no clip, or every source busy).
    AudioSource* PlayClip(int index);
    AudioSource* PlayRandomClip();
    AudioSource* PlayRandomWorldClip(Transform* transform);
    AudioSource* PlayRandomLocalClip(Transform* transform);

    AudioClip* RandomClip() override { return Random(); }

private:
    AudioSource* PlayAt(AudioClip* clip, const Vector3& position);
};

}  // namespace Tarnwick::Audio
