// The voice table and the mixing loop shared by the device callback and headless frames.
#include "engine/audio/mixer_core.h"

#include <algorithm>
#include <cmath>

namespace engine::audio {

namespace {
// A voice id keeps its slot in the low 8 bits and a generation above them: generation 3 in slot 5
// is 3 * 256 + 5 = 773. Lookup is a direct index, and an old id stops matching once its slot is
// reused.
constexpr std::uint32_t kSlotBits = 8;
constexpr std::uint32_t kSlotMask = (1u << kSlotBits) - 1;
static_assert(Core::kMaxVoices <= (1 << kSlotBits));

// Linear interpolation between neighbouring frames; exact on whole positions.
inline float SampleAt(const float* d, int frames, int channels, int ch, double pos, bool loop) {
    // Position 2.25 between samples 0.4 and 0.8 gives 0.4 + 0.4 * 0.25 = 0.5. A position at the
    // very end, which Start and Seek allow, reads the last frame.
    int i0 = static_cast<int>(pos);
    if (i0 >= frames) i0 = frames - 1;
    float frac = static_cast<float>(pos - i0);
    float a =
        d[static_cast<std::size_t>(i0) * static_cast<std::size_t>(channels) + static_cast<std::size_t>(ch)];
    if (frac == 0.0f) return a;
    int i1 = i0 + 1;
    // A loop blends its last frame into its first so the seam is continuous; a one-shot holds its
    // last frame.
    if (i1 >= frames) i1 = loop ? 0 : frames - 1;
    float b =
        d[static_cast<std::size_t>(i1) * static_cast<std::size_t>(channels) + static_cast<std::size_t>(ch)];
    return a + (b - a) * frac;
}

// Moves a voice's position on; false when a non-looping voice ran out.
inline bool Step(Voice& v, double by) {
    v.position += by;
    if (v.position < v.frames) return true;
    if (v.params.loop) {
        // Keeps the overshoot so the loop stays in time: with 100 frames, 99.5 + 1.5 becomes 1.0.
        // It also covers a headless jump of several loop lengths.
        v.position = std::fmod(v.position, static_cast<double>(v.frames));
        return true;
    }
    v.position = v.frames;
    v.finished = true;
    return false;
}
}  // namespace

// Pan only lowers the far side: gain 1 at pan 0.5 gives left 0.5 and right 1.
void PanGains(float gain, float pan, float& left, float& right) {
    pan = std::clamp(pan, -1.0f, 1.0f);
    left = gain * (pan > 0.0f ? 1.0f - pan : 1.0f);
    right = gain * (pan < 0.0f ? 1.0f + pan : 1.0f);
}

void MixVoices(Voice* voices, int count, float* out, int frames, int outChannels, int outRate,
               bool listenerPaused) {
    if (frames <= 0 || outRate <= 0) return;
    for (int vi = 0; vi < count; ++vi) {
        Voice& v = voices[vi];
        if (v.id == 0 || v.finished || !v.data || v.frames <= 0) continue;
        // A paused voice is skipped before Step, so it keeps its position.
        if (v.params.paused || (listenerPaused && !v.params.ignoreListenerPause)) continue;
        // Clip frames per output frame: a 24000 Hz clip on a 48000 Hz output at pitch 1 moves 0.5
        // each time.
        double step = static_cast<double>(v.frequency) / outRate * std::clamp(v.params.pitch, 0.0f, 3.0f);
        float targetL, targetR;
        PanGains(v.params.gain, v.params.pan, targetL, targetR);
        // A new voice begins at its full gains; ramping up from 0 would soften its attack.
        if (!v.started) {
            v.appliedLeft = targetL;
            v.appliedRight = targetR;
            v.started = true;
        }
        // Without a buffer one jump replaces the per-frame steps, and the gains count as reached.
        if (!out) {
            Step(v, step * frames);
            v.appliedLeft = targetL;
            v.appliedRight = targetR;
            continue;
        }
        const float* d = v.data->data();
        float fromL = v.appliedLeft, fromR = v.appliedRight;
        // Spreads a gain change over the block to avoid clicks. Because of f + 1, a rise from 0 to
        // 1 over 4 frames goes 0.25, 0.5, 0.75, 1 and ends on the target.
        float dl = (targetL - fromL) / static_cast<float>(frames),
              dr = (targetR - fromR) / static_cast<float>(frames);
        bool ramp = dl != 0.0f || dr != 0.0f;
        for (int f = 0; f < frames; ++f) {
            float gl = targetL, gr = targetR;
            if (ramp) {
                gl = fromL + dl * static_cast<float>(f + 1);
                gr = fromR + dr * static_cast<float>(f + 1);
            }
            float l, r;
            if (v.channels == 1) {
                float s = SampleAt(d, v.frames, 1, 0, v.position, v.params.loop);
                l = s * gl;
                r = s * gr;
            } else {
                // Clips with more than two channels are heard through their first two.
                l = SampleAt(d, v.frames, v.channels, 0, v.position, v.params.loop) * gl;
                r = SampleAt(d, v.frames, v.channels, 1, v.position, v.params.loop) * gr;
            }
            // Output channels beyond the second receive nothing; a mono output gets the average of
            // both sides.
            if (outChannels >= 2) {
                out[f * outChannels] += l;
                out[f * outChannels + 1] += r;
            } else {
                out[f] += 0.5f * (l + r);
            }
            if (!Step(v, step)) break;
        }
        v.appliedLeft = targetL;
        v.appliedRight = targetR;
    }
}

Core::Core() : voices_(kMaxVoices) {}

std::uint32_t Core::Start(std::shared_ptr<const std::vector<float>> data, int channels, int frequency,
                          double startFrame, const VoiceParams& params) {
    if (!data || channels <= 0 || frequency <= 0) return 0;
    // Whole frames only; leftover samples at the end are dropped.
    int frames = static_cast<int>(data->size() / static_cast<std::size_t>(channels));
    std::lock_guard<std::mutex> lock(mutex_);
    for (std::uint32_t slot = 0; slot < kMaxVoices; ++slot) {
        Voice& v = voices_[slot];
        if (v.id != 0) continue;
        std::uint32_t generation = nextId_++;
        // The generation has 24 bits and restarts at 1, not 0, so that slot 0 can never produce
        // the id 0, which means no voice.
        if (nextId_ >= (1u << (32 - kSlotBits))) nextId_ = 1;
        v = Voice{};
        v.id = (generation << kSlotBits) | slot;
        v.data = std::move(data);
        v.channels = channels;
        v.frequency = frequency;
        v.frames = frames;
        v.position = std::clamp(startFrame, 0.0, static_cast<double>(std::max(frames, 0)));
        v.params = params;
        // An empty clip, or a one-shot started at its end, still takes a slot and returns an id,
        // but is finished from the outset. The slot stays taken until Stop or StopAll.
        v.finished = frames <= 0 || (!params.loop && v.position >= frames);
        return v.id;
    }
    return 0;
}

// Unknown ids and 0 are ignored. Releasing what may be the last reference after the unlock keeps
// the audio thread from waiting on a large deallocation.
void Core::Stop(std::uint32_t id) {
    std::shared_ptr<const std::vector<float>> release;  // freed outside the lock
    {
        std::lock_guard<std::mutex> lock(mutex_);
        Voice& v = voices_[id & kSlotMask];
        if (id == 0 || v.id != id) return;
        release = std::move(v.data);
        v = Voice{};
    }
}

void Core::SetParams(std::uint32_t id, const VoiceParams& params) {
    std::lock_guard<std::mutex> lock(mutex_);
    Voice& v = voices_[id & kSlotMask];
    if (id != 0 && v.id == id) v.params = params;
}

void Core::Seek(std::uint32_t id, double frame) {
    std::lock_guard<std::mutex> lock(mutex_);
    Voice& v = voices_[id & kSlotMask];
    if (id == 0 || v.id != id) return;
    v.position = std::clamp(frame, 0.0, static_cast<double>(v.frames));
    // Seeking back revives a finished voice, as its slot and data are kept until it is stopped.
    v.finished = !v.params.loop && v.position >= v.frames;
}

bool Core::Query(std::uint32_t id, double& position, bool& finished) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const Voice& v = voices_[id & kSlotMask];
    if (id == 0 || v.id != id) return false;
    position = v.position;
    finished = v.finished;
    return true;
}

// The old table is freed after the unlock. nextId_ carries on, so ids handed out before do not
// soon match new voices.
void Core::StopAll() {
    std::vector<Voice> released;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        released.swap(voices_);
        voices_.assign(kMaxVoices, Voice{});
        peak_ = rms_ = 0.0f;
        peakHoldFrames_ = 0;
    }
}

// Paused voices count as active; finished ones do not, even though they still hold a slot.
int Core::ActiveVoices() const {
    std::lock_guard<std::mutex> lock(mutex_);
    int n = 0;
    for (const Voice& v : voices_)
        if (v.id != 0 && !v.finished) ++n;
    return n;
}

void Core::SetListener(bool paused, float volume) {
    std::lock_guard<std::mutex> lock(mutex_);
    listenerPaused_ = paused;
    listenerVolume_ = std::clamp(volume, 0.0f, 1.0f);
}
bool Core::listenerPaused() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return listenerPaused_;
}
float Core::listenerVolume() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return listenerVolume_;
}

void Core::Render(float* out, int frames, int channels) {
    if (frames <= 0) return;
    std::lock_guard<std::mutex> lock(mutex_);
    // MixVoices adds to the buffer, so it has to start at zero.
    if (out)
        std::fill(out, out + static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels), 0.0f);
    MixVoices(voices_.data(), static_cast<int>(voices_.size()), out, frames, channels, outputRate_,
              listenerPaused_);
    if (!out) return;
    float master = listenerVolume_;
    const std::size_t n = static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels);
    // Listener volume applies to the sum of all voices, and clipping comes last, so loud voices
    // can still be brought back into range by it.
    for (std::size_t i = 0; i < n; ++i) out[i] = std::clamp(out[i] * master, -1.0f, 1.0f);
    Meter(out, n, frames);
}

// Called with mutex_ held, which is not recursive, so nothing in here may call the locking
// getters.
void Core::Meter(const float* out, std::size_t samples, int frames) {
    float peak = 0.0f;
    double sum = 0.0;
    for (std::size_t i = 0; i < samples; ++i) {
        float a = std::fabs(out[i]);
        peak = std::max(peak, a);
        sum += static_cast<double>(out[i]) * out[i];
    }
    rms_ = samples ? static_cast<float>(std::sqrt(sum / static_cast<double>(samples))) : 0.0f;
    peakHoldFrames_ -= frames;
    // A louder or equal block restarts the hold, 24000 frames at 48000 Hz; when it runs out, the
    // peak drops to that of the current block.
    if (peak >= peak_ || peakHoldFrames_ <= 0) {
        peak_ = peak;
        peakHoldFrames_ = outputRate_ / 2;
    }
}

float Core::meterPeak() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return peak_;
}
float Core::meterRms() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return rms_;
}
void Core::SetHeadlessMetering(bool on) {
    std::lock_guard<std::mutex> lock(mutex_);
    headlessMetering_ = on;
}
bool Core::headlessMetering() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return headlessMetering_;
}

void Core::AdvanceSeconds(double seconds) {
    if (seconds <= 0) return;
    double exact;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The fraction goes over to the next call: at 48000 Hz, 0.0101 seconds are 484.8 frames,
        // so 484 are rendered and 0.8 is carried; the next equal call renders 485.
        exact = seconds * outputRate_ + carry_;
    }
    int frames = static_cast<int>(std::floor(exact));
    {
        std::lock_guard<std::mutex> lock(mutex_);
        carry_ = exact - frames;
    }
    // This getter and Render lock the mutex themselves, so neither may be called inside the blocks
    // above.
    if (!headlessMetering()) {
        Render(nullptr, frames, 2);
        return;
    }
    scratch_.resize(static_cast<std::size_t>(std::max(frames, 0)) * 2);  // grows once, then reused
    Render(scratch_.data(), frames, 2);
}

int Core::outputRate() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return outputRate_;
}
void Core::SetOutputRate(int rate) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (rate > 0) outputRate_ = rate;
    // The leftover fraction was counted in frames of the old rate.
    carry_ = 0;
}

Core& GetCore() {
    static Core* core = new Core;  // outlives sources destroyed at exit and the device thread
    return *core;
}

}  // namespace engine::audio
