// Audio collections: picks and playback through the manager.
#include "framework/audio/audio_collection.h"

#include "framework/audio/audio_manager.h"

namespace Tarnwick::Audio {

// Every play call here ends in PlayAt, which hands the clip, a position and the collection's
// template source to the manager's PlayWorldAudio. A missing clip or manager gives null before
// anything plays. A null transform falls back to the world origin, the position PlayClip and
// PlayRandomClip use.
AudioSource* AudioCollection::PlayAt(AudioClip* clip, const Vector3& position) {
    if (!clip) return nullptr;
    AudioManager* m = AudioManager::Instance();
    if (!m) return nullptr;
    return m->PlayWorldAudio(clip, position, setting.get());
}

AudioSource* AudioCollection::PlayClip(int index) { return PlayAt(Get(index), Vector3::zero()); }

AudioSource* AudioCollection::PlayRandomClip() { return PlayAt(Random(), Vector3::zero()); }

AudioSource* AudioCollection::PlayRandomWorldClip(Transform* transform) {
    return PlayAt(Random(), transform ? transform->position() : Vector3::zero());
}

AudioSource* AudioCollection::PlayRandomLocalClip(Transform* transform) {
    return PlayAt(Random(), transform ? transform->position() : Vector3::zero());
}

}  // namespace Tarnwick::Audio
