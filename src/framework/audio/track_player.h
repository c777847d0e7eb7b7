// Tarnwick::Audio::TrackPlayer: plays music tracks with a cross-fade. One track is current across
// all track players: switching fades the old one out (it stops at the end) and the new one in.
#pragma once
#include "platform/audio.h"
#include "platform/object.h"

namespace Tarnwick::Audio {

class TrackPlayer : public Component {
    COMPONENT(TrackPlayer)
public:
    bool playWhenEnabled = true;
    float fadeTime = 3.0f;
    float clipIn = 0.0f;  // seconds into the clip where a track starts
    AudioClip* clip = nullptr;
    Ref<AudioSource> setting;  // a looping template for music (none: the manager's default)

    // Shared by every track player.
    static AudioSource* trackSource() { return trackSource_.get(); }
    static Coroutine fadeInRoutine() { return fadeInRoutine_; }

    void Play() { PlayClip(clip); }
    void PlayClip(AudioClip* newClip);

    void OnEnable() override;
    static void Reflect(TypeBuilder<TrackPlayer>& t);
    // Forgets the current track (a fresh world).
    static void ResetStatics();

private:
    static inline Ref<AudioSource> trackSource_;
    static inline Coroutine fadeInRoutine_;
};

}  // namespace Tarnwick::Audio
