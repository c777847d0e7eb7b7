// Sound: clips of float samples, sources that play them, the mixer (groups, exposed decibel
// parameters, snapshots) and the listener's pause-all and global volume.
//
// Rules:
// - Play positions run on real time, unaffected by the game's time scale. Headless runs keep
//   the full state (positions advance every frame, non-looping sources stop at the clip end);
//   once the window starts the output, the engine mixes every playing source on the device.
// - Clips and mixers are not components: whoever makes them owns them (Resources keeps every
//   clip it loads). Destroying a clip or a mixer clears the sources that point at it.
// - Mixer values are decibels: 0 dB is unity gain, -80 dB and below is silence, +20 dB the top.
// - Main thread only; the audio device thread never sees these objects.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/object.h"

// PCM samples as floats in [-1, 1], interleaved by channel.
class AudioClip {
public:
    static constexpr int kDefaultFrequency = 48000;

    AudioClip(std::string name, int channels, int frequency, std::vector<float> interleaved);
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;
    ~AudioClip();

    std::string name;
    int channels() const { return channels_; }
    int frequency() const { return frequency_; }
    int samples() const { return frames_; }  // sample frames per channel
    float length() const {
        return frequency_ > 0 ? static_cast<float>(frames_) / static_cast<float>(frequency_) : 0.0f;
    }
    const std::vector<float>& data() const { return *data_; }
    // Copies samples starting at frame `offsetFrames`; false when it lies outside the clip.
    bool GetData(std::vector<float>& out, int offsetFrames) const;
    // Overwrites samples from `offsetFrames` on (what does not fit is dropped). Playing sources
    // keep the samples they started with.
    bool SetData(const std::vector<float>& in, int offsetFrames);

    // A WAV file converted to 32-bit float at 48 kHz, mono or stereo (more channels are mixed
    // down to stereo). Null, with the reason logged, when the file is missing or unreadable.
    static std::shared_ptr<AudioClip> LoadWAV(const std::string& path);
    // A silent clip of the given size.
    static std::shared_ptr<AudioClip> Create(std::string name, int frames, int channels, int frequency);
    // A mono 48 kHz clip whose sample at time t (seconds) is `wave(t)`.
    static std::shared_ptr<AudioClip> Synthesize(std::string name, float seconds,
                                                 const std::function<float(double t)>& wave);

    // The sample buffer, shared with the mixer so a playing voice outlives edits of the clip.
    std::shared_ptr<const std::vector<float>> shared() const { return data_; }

private:
    int channels_ = 1;
    int frequency_ = kDefaultFrequency;
    int frames_ = 0;
    std::shared_ptr<const std::vector<float>> data_;
};

class AudioMixer;

// A bus of the mixer. Its gain is the product of its own volume and those of its parents.
class AudioMixerGroup {
public:
    const std::string& name() const { return name_; }
    AudioMixer* audioMixer() const { return mixer_; }
    AudioMixerGroup* parent() const { return parent_; }
    std::string path() const;  // "Master/SFX"
    float volume() const;      // current decibels of this group alone
    float gain() const;        // linear, this group and its parents

private:
    friend class AudioMixer;
    friend class AudioMixerSnapshot;
    AudioMixerGroup(AudioMixer* mixer, AudioMixerGroup* parent, std::string name, int slot)
        : mixer_(mixer), parent_(parent), name_(std::move(name)), slot_(slot) {}
    AudioMixer* mixer_;
    AudioMixerGroup* parent_;
    std::string name_;
    int slot_;
};

// A stored set of every value of the mixer (group volumes and free parameters).
class AudioMixerSnapshot {
public:
    const std::string& name() const { return name_; }
    AudioMixer* audioMixer() const { return mixer_; }
    // Moves the mixer to this snapshot over `seconds` of real time (0: at once).
    void TransitionTo(float seconds);
    // Values this snapshot holds, by exposed parameter name or by group.
    bool SetFloat(std::string_view parameter, float value);
    bool GetFloat(std::string_view parameter, float& value) const;
    void SetGroupVolume(const AudioMixerGroup* group, float decibels);
    float GroupVolume(const AudioMixerGroup* group) const;

private:
    friend class AudioMixer;
    AudioMixerSnapshot(AudioMixer* mixer, std::string name, std::vector<float> values)
        : mixer_(mixer), name_(std::move(name)), values_(std::move(values)) {}
    AudioMixer* mixer_;
    std::string name_;
    std::vector<float> values_;  // one per slot of the mixer
};

// Groups and snapshots built in code:
//     auto mixer = std::make_shared<AudioMixer>("Main");
//     AudioMixerGroup* music = mixer->AddGroup("Music");
//     mixer->ExposeParameter("MusicVolume", music);
//     mixer->SetFloat("MusicVolume", -10.0f);
//     mixer->AddSnapshot("Paused")->SetFloat("MusicVolume", -30.0f);
// A new mixer has the group "Master" and the snapshot "Snapshot", which it starts in.
// A parameter written with SetFloat stays at that value (snapshots no longer move it) until
// ClearFloat hands it back to the snapshots.
class AudioMixer {
public:
    static constexpr float kMinDecibels = -80.0f;
    static constexpr float kMaxDecibels = 20.0f;

    explicit AudioMixer(std::string name = "Mixer");
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;
    ~AudioMixer();

    std::string name;

    AudioMixerGroup* master() const { return groups_.front().get(); }
    // A group under `parent` (the master when null), at 0 dB in every snapshot.
    AudioMixerGroup* AddGroup(std::string groupName, AudioMixerGroup* parent = nullptr);
    // By name or path ("SFX", "Master/SFX").
    AudioMixerGroup* FindGroup(std::string_view nameOrPath) const;
    // Every group whose path contains `subPath`.
    std::vector<AudioMixerGroup*> FindMatchingGroups(std::string_view subPath) const;
    const std::vector<std::unique_ptr<AudioMixerGroup>>& groups() const { return groups_; }

    // An exposed parameter driving a group's volume (decibels, clamped to -80..20).
    void ExposeParameter(std::string parameter, AudioMixerGroup* group);
    // A free exposed parameter (for effects the mixer does not model); any value.
    void ExposeParameter(std::string parameter, float initialValue);
    bool HasParameter(std::string_view parameter) const;
    // False for an unknown parameter.
    bool SetFloat(std::string_view parameter, float value);
    bool GetFloat(std::string_view parameter, float& value) const;
    bool ClearFloat(std::string_view parameter);

    // A snapshot holding the mixer's current snapshot values.
    AudioMixerSnapshot* AddSnapshot(std::string snapshotName);
    AudioMixerSnapshot* FindSnapshot(std::string_view snapshotName) const;
    // The snapshot the mixer is in or moving to (the last one transitioned to).
    AudioMixerSnapshot* currentSnapshot() const { return target_; }
    void TransitionToSnapshot(AudioMixerSnapshot* snapshot, float seconds);
    // Moves to the blend of several snapshots; weights need not add up to 1.
    void TransitionToSnapshots(const std::vector<AudioMixerSnapshot*>& snapshots,
                               const std::vector<float>& weights, float seconds);
    bool inTransition() const { return transitionLength_ > 0.0f; }

    // Advances a running snapshot transition; the engine calls it every frame with real time.
    void Advance(float realSeconds);
    // Every live mixer, in creation order.
    static const std::vector<AudioMixer*>& All();

    static float DbToLinear(float decibels);  // 0 at -80 dB and below
    static float LinearToDb(float linear);    // clamped to -80..20

private:
    friend class AudioMixerGroup;
    friend class AudioMixerSnapshot;
    struct Parameter {
        std::string name;
        int slot;
        bool isVolume;
    };
    int AddSlot(float initial);
    const Parameter* FindParameter(std::string_view parameter) const;
    float SlotValue(int slot) const;  // override, else the snapshot-driven value
    void SnapshotChanged(AudioMixerSnapshot* snapshot, int slot);

    std::vector<std::unique_ptr<AudioMixerGroup>> groups_;
    std::vector<std::unique_ptr<AudioMixerSnapshot>> snapshots_;
    std::vector<Parameter> parameters_;
    std::vector<float> current_;    // snapshot-driven values, one per slot
    std::vector<float> start_;      // values when the running transition began
    std::vector<float> goal_;       // values the running transition ends at
    std::vector<char> overridden_;  // set by SetFloat
    std::vector<float> override_;
    AudioMixerSnapshot* target_ = nullptr;
    bool blendTarget_ = false;  // goal_ is a blend, not target_'s own values
    float transitionLength_ = 0.0f, transitionTime_ = 0.0f;
};

// Plays clips on its object. Play restarts from the beginning; Pause keeps the position;
// Stop rewinds. isPlaying is true while the clip or a one-shot sounds, including while the
// listener has paused everything, and false while the source itself is paused.
class AudioSource : public Component {
    COMPONENT(AudioSource)
public:
    AudioSource();
    AudioSource(const AudioSource& other);  // settings only: the copy is silent
    ~AudioSource() override;

    AudioClip* clip = nullptr;
    AudioMixerGroup* outputAudioMixerGroup = nullptr;
    float volume = 1.0f;     // 0..1
    float pitch = 1.0f;      // playback rate, 0..3
    float panStereo = 0.0f;  // -1 left .. 1 right
    bool loop = false;
    bool mute = false;  // keeps playing, silently
    bool bypassEffects = false;
    bool playOnAwake = true;  // play whenever the source is enabled
    bool ignoreListenerPause = false;

    void Play();
    void Stop();
    void Pause();
    void UnPause();
    // Plays `shot` once on top of whatever this source plays, at volume x volumeScale.
    void PlayOneShot(AudioClip* shot, float volumeScale = 1.0f);

    bool isPlaying() const;
    bool isPaused() const { return paused_; }
    float time() const;  // seconds into the clip
    void SetTime(float seconds);
    int timeSamples() const;  // frames into the clip
    void SetTimeSamples(int frames);
    // Volume reaching the output: volume, mute and the group chain (the listener excluded).
    float effectiveGain() const;
    std::string clipName() const { return clip ? clip->name : ""; }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    static void Reflect(TypeBuilder<AudioSource>& t);

    // Engine bookkeeping.
    struct Voices {
        Voices() = default;
        Voices(const Voices&) {}
        Voices& operator=(const Voices&) { return *this; }
        struct Shot {
            std::uint32_t id;
            float scale;
        };
        std::uint32_t main = 0;
        std::vector<Shot> shots;
        double position = 0;  // clip frames of the main voice, as last read back
        double startAt = 0;   // where the next Play starts (set by SetTime while stopped)
        int frequency = AudioClip::kDefaultFrequency;  // of the clip the main voice plays
        bool listed = false;
    };
    Voices voices_;

private:
    bool paused_ = false;
};

// The ear of the scene. Pause and volume act on every source at once.
class AudioListener : public Component {
    COMPONENT(AudioListener)
public:
    static bool pause();
    static void SetPause(bool paused);
    static float volume();  // 0..1, applied after the mixer
    static void SetVolume(float volume);
    static void Reflect(TypeBuilder<AudioListener>& t);
};
