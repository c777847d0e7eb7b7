// The audio player's calls into the manager.
#include "framework/audio/audio_player.h"

#include "framework/audio/audio_manager.h"

namespace Tarnwick::Audio {

// Adds the player's own position, template source and fade time to a request and passes it to the
// audio manager. The random variants and FadeAudio go through PlayLocal and PlayWorld. Without a
// manager, clip or collection the play calls return null, so callers must test the result.
AudioSource* AudioPlayer::PlayLocal(AudioClip* clip) {
    AudioManager* m = AudioManager::Instance();
    return m && clip ? m->PlayLocalAudio(clip, transform(), setting.get()) : nullptr;
}

AudioSource* AudioPlayer::PlayWorld(AudioClip* clip) {
    AudioManager* m = AudioManager::Instance();
    return m && clip ? m->PlayWorldAudio(clip, transform()->position(), setting.get()) : nullptr;
}

AudioSource* AudioPlayer::PlayRandomLocalAudio(const AudioCollection* collection) {
    return collection ? PlayLocal(collection->Random()) : nullptr;
}

AudioSource* AudioPlayer::PlayRandomWorldAudio(const AudioCollection* collection) {
    return collection ? PlayWorld(collection->Random()) : nullptr;
}

AudioSource* AudioPlayer::PlayWorldAudioIfNotPlaying(AudioClip* clip) {
    AudioManager* m = AudioManager::Instance();
    if (!m || !clip || m->IsPlaying(clip)) return nullptr;
    return PlayWorld(clip);
}

void AudioPlayer::FadeOutSource(AudioSource* source) {
    if (AudioManager* m = AudioManager::Instance()) m->FadeAudio(source, fadeTime, 0.0f);
}

AudioSource* AudioPlayer::FadeAudio(AudioClip* clip, AudioSpace space) {
    AudioSource* s = space == AudioSpace::WORLD ? PlayWorld(clip) : PlayLocal(clip);
    AudioManager* m = AudioManager::Instance();
    if (!s || !m) return s;
    // PlayAudio may have just copied a template's volume, and a fade starts from the current one,
    // so it is set to 0 first. With the default 2 s the fade then climbs 0.01 per step to 1.
    s->volume = 0.0f;
    m->FadeAudio(s, fadeTime, 1.0f);
    return s;
}

void AudioPlayer::Reflect(TypeBuilder<AudioPlayer>& t) { t.Field("fadeTime", &AudioPlayer::fadeTime); }

REGISTER_TYPE(AudioPlayer);

}  // namespace Tarnwick::Audio
