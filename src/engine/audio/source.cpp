// AudioSource and AudioListener on top of the voice mixer, and the frame steps that keep them in
// step: at the start of a frame mixer snapshots move on real time, headless voices advance by
// the frame's real time and every playing source reads its position back (a non-looping one
// that ran out stops); at the end of the frame volumes, mutes and group gains go to the voices.
#include <algorithm>

#include "engine/audio/mixer_core.h"
#include "engine/audio/output.h"
#include "engine/console/commands.h"
#include "engine/runtime.h"
#include "platform/audio.h"
#include "platform/log.h"
#include "platform/time.h"

// Lets game code control voices that live in the mixer core; a source itself holds only voice ids,
// where 0 means none, and the last position read back. Play and PlayOneShot start voices and put
// the source on a shared playing list. StepFrame polls that list and drops sources with nothing
// left to play, and PushAll sends the settings of those that remain. A changed volume or pitch
// therefore reaches a running voice at the end of the frame, while Pause and UnPause push at once.
REGISTER_TYPE(AudioSource);
REGISTER_TYPE(AudioListener);

namespace {
using engine::audio::GetCore;
using engine::audio::VoiceParams;

// Both lists hold plain pointers and own nothing, so the AudioSource destructor has to take the
// object out of each. Membership of playing is mirrored in voices_.listed, and the two must change
// together.
struct Sources {
    std::vector<AudioSource*> all;      // every AudioSource object, templates included
    std::vector<AudioSource*> playing;  // sources holding voices
};
Sources& S() {
    static Sources* s = new Sources;  // outlives objects destroyed at exit
    return *s;
}

void List(AudioSource* s) {
    if (s->voices_.listed) return;
    s->voices_.listed = true;
    S().playing.push_back(s);
}
// The erase shifts later entries, so this must not be called from a loop over the playing list;
// StepFrame removes by index instead.
void Unlist(AudioSource* s) {
    if (!s->voices_.listed) return;
    s->voices_.listed = false;
    auto& p = S().playing;
    p.erase(std::remove(p.begin(), p.end(), s), p.end());
}

VoiceParams ParamsOf(const AudioSource* s, float scale, bool loop) {
    VoiceParams p;
    p.gain = s->effectiveGain() * std::max(scale, 0.0f);
    p.pan = s->panStereo;
    p.pitch = s->pitch;
    p.loop = loop;
    p.paused = s->isPaused();
    p.ignoreListenerPause = s->ignoreListenerPause;
    return p;
}

bool CanPlay(const AudioSource* s) {
    if (s->gameObject() && s->isActiveAndEnabled()) return true;
    Log::Warning("Can not play a disabled audio source");
    return false;
}

// Start of frame: mixers, headless advance, read-back.
void StepFrame() {
    float real = Time::unscaledDeltaTime();
    for (AudioMixer* m : AudioMixer::All()) m->Advance(real);
    auto& core = GetCore();
    // Skipped while an output runs, so that voices are not moved forward twice. It has to come
    // before the queries below, which would otherwise report last frame's positions.
    if (!engine::audio::OutputRunning()) core.AdvanceSeconds(real);
    auto& playing = S().playing;
    for (std::size_t i = 0; i < playing.size();) {
        AudioSource* s = playing[i];
        auto& v = s->voices_;
        if (v.main) {
            double pos = 0;
            bool finished = true;
            // An id the core does not know is treated like a finished voice. With main at 0,
            // time() falls back to startAt, which Play left at 0.
            if (!core.Query(v.main, pos, finished) || finished) {
                core.Stop(v.main);
                v.main = 0;
                v.position = 0;
            } else {
                v.position = pos;
            }
        }
        // The erase brings the next shot into slot k, so k moves on only when nothing was removed.
        for (std::size_t k = 0; k < v.shots.size();) {
            double pos = 0;
            bool finished = true;
            if (!core.Query(v.shots[k].id, pos, finished) || finished) {
                core.Stop(v.shots[k].id);
                v.shots.erase(v.shots.begin() + static_cast<std::ptrdiff_t>(k));
            } else {
                ++k;
            }
        }
        // A source stays listed until its main voice and its last shot are both gone. The index
        // stays put after the erase, as the next source now sits there.
        if (!v.main && v.shots.empty()) {
            v.listed = false;
            playing.erase(playing.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
}

// Shots keep their own scale and never loop, but share the rest, so muting or pausing the source
// also affects shots already sounding. Without voices this does nothing.
void PushParams(AudioSource* s) {
    auto& core = GetCore();
    auto& v = s->voices_;
    if (v.main) core.SetParams(v.main, ParamsOf(s, 1.0f, s->loop));
    for (const auto& shot : v.shots) core.SetParams(shot.id, ParamsOf(s, shot.scale, false));
}

// End of frame: what the game changed this frame reaches the voices.
void PushAll() {
    for (AudioSource* s : S().playing) PushParams(s);
}

void Reset() {
    // The ids are dropped because StopAll ends the voices behind them, and a stale id must not be
    // queried or stopped later. Unlist is not used, since it would erase from the list being
    // walked.
    for (AudioSource* s : S().playing) {
        s->voices_.main = 0;
        s->voices_.shots.clear();
        s->voices_.listed = false;
    }
    S().playing.clear();
    GetCore().StopAll();
    GetCore().SetListener(false, 1.0f);
    GetCore().SetHeadlessMetering(false);
}

const bool kHooked =
    (engine::AddHook(engine::Phase::Input, StepFrame), engine::AddHook(engine::Phase::EndOfFrame, PushAll),
     engine::AddHook(engine::Phase::Reset, Reset), true);

const bool kCommands =
    (console::AddCommandSet([](console::Interpreter& in) {
         in.AddCommand(
             "audio",
             [](const console::Args& a) {
                 auto& core = GetCore();
                 if (a.size() == 1 && a[0] == "level")
                     return console::Result::Value(reflect::FloatText(core.meterPeak(), true));
                 if (a.size() == 1 && a[0] == "rms")
                     return console::Result::Value(reflect::FloatText(core.meterRms(), true));
                 if (a.size() == 2 && a[0] == "meter" && (a[1] == "on" || a[1] == "off")) {
                     core.SetHeadlessMetering(a[1] == "on");
                     return console::Result::Ok();
                 }
                 if (!a.empty()) return console::Result::Error("usage: audio [level | rms | meter on|off]");
                 std::string text = std::string("output ") + (engine::audio::OutputRunning() ? "on" : "off") +
                                    " " + std::to_string(core.outputRate()) + " Hz, voices " +
                                    std::to_string(core.ActiveVoices()) + ", sources " +
                                    std::to_string(S().playing.size()) + ", pause " +
                                    (core.listenerPaused() ? "true" : "false") + ", volume " +
                                    reflect::FloatText(core.listenerVolume(), true);
                 return console::Result::Value(text);
             },
             "audio [level | rms | meter on|off]  (output, voices, sources, listener; the output's peak "
             "over the last half second and the last block's rms; headless runs mix to meter only with meter "
             "on)");
     }),
     true);
}  // namespace

// ---- engine bookkeeping ------------------------------------------------------------------------

namespace engine::audio {
// Covers idle sources and templates as well as playing ones, so none keeps a pointer to the clip.
// Only the field is cleared; a running voice is not stopped here.
void ForgetClip(const AudioClip* clip) {
    for (AudioSource* s : S().all)
        if (s->clip == clip) s->clip = nullptr;
}
// Each group is dereferenced to find its mixer, so this must run while the mixer's groups still
// exist.
void ForgetMixer(const AudioMixer* mixer) {
    for (AudioSource* s : S().all)
        if (s->outputAudioMixerGroup && s->outputAudioMixerGroup->audioMixer() == mixer)
            s->outputAudioMixerGroup = nullptr;
}
}  // namespace engine::audio

// ---- AudioSource -------------------------------------------------------------------------------

AudioSource::AudioSource() { S().all.push_back(this); }

// Copies settings only. The voice ids stay behind, because with shared ids stopping or destroying
// one source would silence the other.
AudioSource::AudioSource(const AudioSource& o)
    : Component(o),
      clip(o.clip),
      outputAudioMixerGroup(o.outputAudioMixerGroup),
      volume(o.volume),
      pitch(o.pitch),
      panStereo(o.panStereo),
      loop(o.loop),
      mute(o.mute),
      bypassEffects(o.bypassEffects),
      playOnAwake(o.playOnAwake),
      ignoreListenerPause(o.ignoreListenerPause) {
    S().all.push_back(this);
}

// Does not depend on OnDisable or OnDestroy having run; after a Stop there are no ids left, so
// nothing is stopped twice.
AudioSource::~AudioSource() {
    auto& core = GetCore();
    if (voices_.main) core.Stop(voices_.main);
    for (const auto& shot : voices_.shots) core.Stop(shot.id);
    Unlist(this);
    auto& all = S().all;
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

// Restarts the main voice if one is running, lifts a pause and leaves the shots sounding.
void AudioSource::Play() {
    if (!clip || !CanPlay(this)) return;
    auto& core = GetCore();
    auto& v = voices_;
    if (v.main) core.Stop(v.main);
    paused_ = false;
    v.frequency = clip->frequency();
    // The clip may have changed since the position was set, so it is limited again: a stored 48000
    // with a clip of 30000 frames starts at 30000. The stored value is used once, and the next
    // Play starts at 0.
    v.position = std::min(v.startAt, static_cast<double>(clip->samples()));
    v.startAt = 0;
    v.main = core.Start(clip->shared(), clip->channels(), clip->frequency(), v.position,
                        ParamsOf(this, 1.0f, loop));
    if (!v.main) {
        Log::Warning("AudioSource: every voice is busy; " + clip->name + " does not play");
        v.position = 0;
    }
    // The shots keep their pause state in step with the source.
    for (const auto& shot : v.shots) core.SetParams(shot.id, ParamsOf(this, shot.scale, false));
    if (v.main || !v.shots.empty()) List(this);
}

// Ends the shots too and discards a start position set while idle, so a following Play begins at
// 0.
void AudioSource::Stop() {
    auto& core = GetCore();
    auto& v = voices_;
    if (v.main) core.Stop(v.main);
    for (const auto& shot : v.shots) core.Stop(shot.id);
    v.main = 0;
    v.shots.clear();
    v.position = 0;
    v.startAt = 0;
    paused_ = false;
    Unlist(this);
}

// A paused source keeps its voices and its place on the playing list. The flag also holds without
// voices: a shot fired meanwhile starts paused, until UnPause, Play or Stop clears it.
void AudioSource::Pause() {
    if (paused_) return;
    paused_ = true;
    PushParams(this);
}

void AudioSource::UnPause() {
    if (!paused_) return;
    paused_ = false;
    PushParams(this);
}

// Each call takes a voice of its own, so shots overlap each other and the main voice. The scale is
// stored with the id because every later PushParams needs it again.
void AudioSource::PlayOneShot(AudioClip* shot, float volumeScale) {
    if (!shot || !CanPlay(this)) return;
    std::uint32_t id = GetCore().Start(shot->shared(), shot->channels(), shot->frequency(), 0,
                                       ParamsOf(this, volumeScale, false));
    if (!id) {
        Log::Warning("AudioSource: every voice is busy; " + shot->name + " does not play");
        return;
    }
    voices_.shots.push_back({id, volumeScale});
    List(this);
}

bool AudioSource::isPlaying() const { return !paused_ && (voices_.main != 0 || !voices_.shots.empty()); }

// While the main voice runs, this is the position from the last StepFrame or seek, so it holds
// still within a frame. The divisor is at least 1, which covers a frequency of 0.
float AudioSource::time() const {
    double frames = voices_.main ? voices_.position : voices_.startAt;
    return static_cast<float>(frames / std::max(voices_.frequency, 1));
}

// A running voice is converted at its own rate, since the clip field may have been replaced after
// Play. 1.5 seconds at 44100 Hz become frame 66150; negative times become 0.
void AudioSource::SetTime(float seconds) {
    int rate = voices_.main ? voices_.frequency : (clip ? clip->frequency() : voices_.frequency);
    SetTimeSamples(static_cast<int>(std::max(seconds, 0.0f) * static_cast<float>(rate)));
}

int AudioSource::timeSamples() const {
    return static_cast<int>(voices_.main ? voices_.position : voices_.startAt);
}

// A running voice is moved and then asked where it landed, so timeSamples() is right before the
// next StepFrame. An idle source keeps the frame for the next Play, with the clip's rate so that
// time() converts it correctly.
void AudioSource::SetTimeSamples(int frames) {
    double f = std::max(frames, 0);
    if (voices_.main) {
        GetCore().Seek(voices_.main, f);
        double pos = 0;
        bool finished = false;
        if (GetCore().Query(voices_.main, pos, finished)) voices_.position = pos;
    } else {
        if (clip) f = std::min(f, static_cast<double>(clip->samples()));
        voices_.startAt = f;
        voices_.frequency = clip ? clip->frequency() : voices_.frequency;
    }
}

// The volume is limited to 0..1 before the group's gain is applied: volume 1.5 with a group gain
// of 0.5 gives 0.5, not 0.75.
float AudioSource::effectiveGain() const {
    if (mute) return 0.0f;
    float g = std::clamp(volume, 0.0f, 1.0f);
    if (outputAudioMixerGroup) g *= outputAudioMixerGroup->gain();
    return g;
}

// Runs on every enable, so with playOnAwake set the clip starts over each time the source is
// switched back on.
void AudioSource::OnEnable() {
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() { Stop(); }

void AudioSource::Reflect(TypeBuilder<AudioSource>& t) {
    t.Field("volume", &AudioSource::volume)
        .Field("pitch", &AudioSource::pitch)
        .Field("panStereo", &AudioSource::panStereo)
        .Field("loop", &AudioSource::loop)
        .Field("mute", &AudioSource::mute)
        .Field("bypassEffects", &AudioSource::bypassEffects)
        .Field("playOnAwake", &AudioSource::playOnAwake)
        .Field("ignoreListenerPause", &AudioSource::ignoreListenerPause)
        .Property("isPlaying", &AudioSource::isPlaying)
        .Property("isPaused", &AudioSource::isPaused)
        .Property("time", &AudioSource::time, &AudioSource::SetTime)
        .Property("timeSamples", &AudioSource::timeSamples, &AudioSource::SetTimeSamples)
        .Property("clip", &AudioSource::clipName)
        .Property("effectiveGain", &AudioSource::effectiveGain)
        .Method("Play", &AudioSource::Play)
        .Method("Stop", &AudioSource::Stop)
        .Method("Pause", &AudioSource::Pause)
        .Method("UnPause", &AudioSource::UnPause);
}

// ---- AudioListener -----------------------------------------------------------------------------

bool AudioListener::pause() { return GetCore().listenerPaused(); }
// SetListener takes pause and volume together, so each setter hands the other's current value back
// in to leave it unchanged.
void AudioListener::SetPause(bool paused) { GetCore().SetListener(paused, GetCore().listenerVolume()); }
float AudioListener::volume() { return GetCore().listenerVolume(); }
void AudioListener::SetVolume(float v) { GetCore().SetListener(GetCore().listenerPaused(), v); }

void AudioListener::Reflect(TypeBuilder<AudioListener>& t) {
    t.Static("pause", &AudioListener::pause)
        .Static("SetPause", &AudioListener::SetPause)
        .Static("volume", &AudioListener::volume)
        .Static("SetVolume", &AudioListener::SetVolume);
}
