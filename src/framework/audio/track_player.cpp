// Track switching with its cross-fade.
#include "framework/audio/track_player.h"

#include "framework/audio/audio_manager.h"
#include "platform/world_reset.h"

namespace Tarnwick::Audio {

namespace {
// PlayClip starts the new clip through the audio manager, then fades the previous source to 0 and
// the new one to 1 over the same fadeTime. The current source and its fade-in routine are static,
// so a switch on one player takes over from whatever another one started. The hook registered here
// clears both on a world reset.
const bool kResetWithTheWorld [[maybe_unused]] = (WorldReset::Add([] { TrackPlayer::ResetStatics(); }), true);
}

void TrackPlayer::ResetStatics() {
    trackSource_ = nullptr;
    fadeInRoutine_ = {};
}

void TrackPlayer::OnEnable() {
    if (playWhenEnabled) PlayClip(clip);
}

void TrackPlayer::PlayClip(AudioClip* newClip) {
    clip = newClip;
    AudioManager* m = AudioManager::Instance();
    if (!m || !newClip) return;
    AudioSource* source = m->PlayAudio(newClip, setting.get());
    if (!source) return;
    // A fade-in still raising the old source is stopped first, or it would work against the fade
    // to 0 that follows.
    if (fadeInRoutine_) m->StopCoroutine(fadeInRoutine_);
    // If PlayAudio returns the source that is already current, it must not be faded out, since the
    // next line fades it in.
    if (AudioSource* old = trackSource_.get(); old && old != source) m->FadeAudio(old, fadeTime, 0.0f);
    fadeInRoutine_ = m->FadeAudio(source, fadeTime, 1.0f);
    trackSource_ = source;
    source->SetTime(clipIn);
}

void TrackPlayer::Reflect(TypeBuilder<TrackPlayer>& t) {
    t.Field("playWhenEnabled", &TrackPlayer::playWhenEnabled)
        .Field("fadeTime", &TrackPlayer::fadeTime)
        .Field("clipIn", &TrackPlayer::clipIn)
        .Method("Play", &TrackPlayer::Play)
        .Static(
            "trackPlaying", +[] { return trackSource_ && trackSource_->isPlaying(); })
        .Static(
            "trackClip", +[] { return trackSource_ ? trackSource_->clipName() : std::string(); })
        .Static(
            "trackTime", +[] { return trackSource_ ? trackSource_->time() : 0.0f; })
        .Static(
            "trackVolume", +[] { return trackSource_ ? trackSource_->volume : 0.0f; });
}

REGISTER_TYPE(TrackPlayer);

}  // namespace Tarnwick::Audio
