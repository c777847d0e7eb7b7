// The audio manager's pool, playback and stepwise fades.
#include "framework/audio/audio_manager.h"

#include <algorithm>

#include "framework/core/yielder.h"
#include "platform/log.h"

namespace Tarnwick::Audio {

// Plays clips on a pool of child sources built in Awake and fades volumes with coroutines. A play
// call takes the first idle source, ends its fade, copies the template's settings and starts it;
// the world and local variants then place it. fades_ pairs a source with its coroutine so that a
// new play or fade can stop the old one first, which keeps at most one entry per source.
void AudioManager::CopySettings(const AudioSource& from, AudioSource& to) {
    to.outputAudioMixerGroup = from.outputAudioMixerGroup;
    to.volume = from.volume;
    to.loop = from.loop;
    to.mute = from.mute;
    to.bypassEffects = from.bypassEffects;
    to.playOnAwake = from.playOnAwake;
}

void AudioManager::Awake() {
    Singleton<AudioManager>::Awake();
    pool.clear();
    for (int i = 0; i < poolSize; ++i) {
        GameObject* go = GameObject::Create("Audio Source " + std::to_string(i));
        go->transform()->SetParent(transform(), false);
        auto* source = go->AddComponent<AudioSource>();
        source->playOnAwake = false;
        if (const AudioSource* t = defaultSetting.get()) CopySettings(*t, *source);
        pool.emplace_back(source);
    }
}

void AudioManager::OnDestroy() {
    Singleton<AudioManager>::OnDestroy();
    fades_.clear();
}

AudioSource* AudioManager::PlayAudio(AudioClip* clip, const AudioSource* setting) {
    AudioSource* free = nullptr;
    for (const auto& s : pool)
        if (s && !s->isPlaying()) {
            free = s.get();
            break;
        }
    if (!free) {
        Log::Error("Could not play audio as audio manager has reached max size");
        return nullptr;
    }
    // A source can fall idle while its fade still runs. Left alone, that fade would go on changing
    // the new clip's volume and, on reaching 0, stop it.
    StopFade(free);
    const AudioSource* from = setting ? setting : defaultSetting.get();
    if (from) CopySettings(*from, *free);
    free->clip = clip;
    free->Play();
    return free;
}

AudioSource* AudioManager::PlayWorldAudio(AudioClip* clip, const Vector3& position,
                                          const AudioSource* setting) {
    AudioSource* s = PlayAudio(clip, setting);
    if (s) s->transform()->SetPosition(position);
    return s;
}

AudioSource* AudioManager::PlayLocalAudio(AudioClip* clip, Transform* /*transform*/,
                                          const AudioSource* setting) {
    AudioSource* s = PlayAudio(clip, setting);
    // An earlier world play may have left this source elsewhere, so each local play resets its
    // position.
    if (s) s->transform()->SetLocalPosition(Vector3::zero());
    return s;
}

bool AudioManager::IsPlaying(const AudioClip* clip) const {
    return std::any_of(pool.begin(), pool.end(),
                       [clip](const Ref<AudioSource>& s) { return s && s->clip == clip && s->isPlaying(); });
}

int AudioManager::PlayingCount() const {
    return static_cast<int>(std::count_if(pool.begin(), pool.end(),
                                          [](const Ref<AudioSource>& s) { return s && s->isPlaying(); }));
}

void AudioManager::StopFade(const AudioSource* source) {
    for (std::size_t i = 0; i < fades_.size(); ++i)
        if (fades_[i].first == source) {
            StopCoroutine(fades_[i].second);
            // Order does not matter here, so the last entry fills the gap; one match is enough
            // since FadeAudio removes a source's entry before adding another.
            fades_[i] = fades_.back();
            fades_.pop_back();
            return;
        }
}

Coroutine AudioManager::FadeAudio(AudioSource* source, float fadeTime, float toVolume) {
    if (!source) return {};
    StopFade(source);
    Coroutine c = StartCoroutine(Fade(Ref<AudioSource>(source), fadeTime, toVolume));
    if (c) fades_.emplace_back(source, c);
    return c;
}

void AudioManager::CrossFadeAudio(AudioSource* from, AudioSource* to, float fadeTime, float toVolume) {
    FadeAudio(from, fadeTime, 0.0f);
    FadeAudio(to, fadeTime, toVolume);
}

Co AudioManager::Fade(Ref<AudioSource> source, float fadeTime, float toVolume) {
    if (!source) co_return;
    // fadeTime is the time for a change of 1.0, not for the actual distance: with 2 s each step is
    // 0.02 / 2 = 0.01, so 0.5 -> 0 takes 50 steps, about 1 s. Zero or less gives a step of 1.
    const float step = fadeTime > 0.0f ? FADE_DELAY / fadeTime : 1.0f;
    // Float steps rarely land exactly on the target: what is left below a thousandth of a step
    // counts as arrived, so 1 -> 0 over 1 s is 50 steps, not 51.
    const float slack = step * 1e-3f;
    if (source->volume > toVolume) {
        // The source may be destroyed during a wait, so it is tested again before each step.
        while (source && source->volume - toVolume > slack) {
            source->volume -= step;
            co_await Yielder::Wait(FADE_DELAY);
        }
    } else {
        while (source && toVolume - source->volume > slack) {
            source->volume += step;
            co_await Yielder::Wait(FADE_DELAY);
        }
    }
    if (!source) co_return;
    // Removes what the last step left over or overshot: from 1 to 0 in steps of 0.4 the loop ends
    // at -0.2.
    source->volume = toVolume;
    if (toVolume == 0.0f) source->Stop();
}

void AudioManager::Reflect(TypeBuilder<AudioManager>& t) {
    t.Field("poolSize", &AudioManager::poolSize).Property("playing", &AudioManager::PlayingCount);
}

REGISTER_TYPE(AudioManager);

}  // namespace Tarnwick::Audio
