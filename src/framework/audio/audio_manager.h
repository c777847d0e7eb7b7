// Tarnwick::Audio::AudioManager: a fixed pool of sound sources (children of the manager) that
// play clips with the settings of a template source, and volume fades in steps of 0.02 s of
// game time. No source is made while playing; when every pooled source is busy the request is
// refused with an error and nothing plays.
#pragma once
#include <utility>
#include <vector>

#include "framework/core/singleton.h"
#include "platform/audio.h"
#include "platform/coroutine.h"

namespace Tarnwick::Audio {

class AudioManager : public Singleton<AudioManager> {
    COMPONENT(AudioManager)
public:
    static constexpr const char* kFullName = "Tarnwick.Audio.AudioManager";
    static constexpr float FADE_DELAY = 0.02f;

    AudioManager() = default;
    // A copy has its own (new) pool.
    AudioManager(const AudioManager& o)
        : Singleton<AudioManager>(o), defaultSetting(o.defaultSetting), poolSize(o.poolSize) {}

    Ref<AudioSource> defaultSetting;  // template used when no setting is given (none: plain defaults)
    int poolSize = 10;
    std::vector<Ref<AudioSource>> pool;

    // Copies, in order: output group, volume, loop, mute, bypass-effects and play-at-creation.
    static void CopySettings(const AudioSource& from, AudioSource& to);

    // Plays on the first free pooled source and returns it; null (error logged) when all are busy.
    AudioSource* PlayAudio(AudioClip* clip) { return PlayAudio(clip, nullptr); }
    AudioSource* PlayAudio(AudioClip* clip, const AudioSource* setting);
    AudioSource* PlayWorldAudio(AudioClip* clip, const Vector3& position, const AudioSource* setting);
    // At the manager (local position zero); the transform is not used.
    AudioSource* PlayLocalAudio(AudioClip* clip, Transform* transform, const AudioSource* setting);
    // Fades the source's volume from where it is to `toVolume`, stopping it at the end when that
    // is 0. A new fade of a source replaces its running one.
    Coroutine FadeAudio(AudioSource* source, float fadeTime, float toVolume);
    void CrossFadeAudio(AudioSource* from, AudioSource* to, float fadeTime, float toVolume);
    bool IsPlaying(const AudioClip* clip) const;
    // Pooled sources playing now.
    int PlayingCount() const;

    void Awake() override;
    void OnDestroy() override;
    static void Reflect(TypeBuilder<AudioManager>& t);

private:
    static Co Fade(Ref<AudioSource> source, float fadeTime, float toVolume);
    void StopFade(const AudioSource* source);
    // The running fade of each source (a short list: mostly the pool's own sources).
    std::vector<std::pair<const AudioSource*, Coroutine>> fades_;
};

}  // namespace Tarnwick::Audio
