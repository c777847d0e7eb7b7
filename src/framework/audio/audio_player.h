// Tarnwick::Audio::AudioPlayer: the scene-facing way to play one clip or a random clip of a
// collection, at the audio manager or at the player's own position, with its template source,
// and to fade sources over `fadeTime`.
#pragma once
#include "framework/audio/audio_collection.h"
#include "platform/audio.h"
#include "platform/object.h"

namespace Tarnwick::Audio {

enum class AudioSpace { LOCAL = 0, WORLD = 1 };

class AudioPlayer : public Component {
    COMPONENT(AudioPlayer)
public:
    Ref<AudioSource> setting;  // none: the manager's default
    float fadeTime = 2.0f;

    AudioSource* PlayLocal(AudioClip* clip);
    AudioSource* PlayWorld(AudioClip* clip);
    AudioSource* PlayRandomLocalAudio(const AudioCollection* collection);
    AudioSource* PlayRandomWorldAudio(const AudioCollection* collection);
    // At the player's position, unless the clip already plays; null when it does.
    AudioSource* PlayWorldAudioIfNotPlaying(AudioClip* clip);
    void FadeOutSource(AudioSource* source);
    // Plays the clip (world or local) from silence and fades it to full volume over fadeTime.
    AudioSource* FadeAudio(AudioClip* clip, AudioSpace space);
    // The same at the manager.
    AudioSource* FadeToAudio(AudioClip* clip) { return FadeAudio(clip, AudioSpace::LOCAL); }

    static void Reflect(TypeBuilder<AudioPlayer>& t);
};

}  // namespace Tarnwick::Audio
