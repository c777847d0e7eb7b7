// The voice mixer behind AudioSource: a fixed table of voices shared by the game thread and the
// audio device thread under one mutex. The game thread starts, steers and reads back voices;
// whoever renders (the device callback, or the headless frame step) advances them. Nothing
// here touches game objects, and rendering never allocates.
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace engine::audio {

struct VoiceParams {
    float gain = 1.0f;   // volume x mute x mixer groups (the listener's volume comes later)
    float pan = 0.0f;    // -1 .. 1
    float pitch = 1.0f;  // rate factor on top of the clip/output rate ratio
    bool loop = false;
    bool paused = false;
    bool ignoreListenerPause = false;
};

struct Voice {
    std::uint32_t id = 0;  // 0: free slot
    std::shared_ptr<const std::vector<float>> data;
    int channels = 1;
    int frequency = 48000;
    int frames = 0;
    double position = 0;  // clip frames
    VoiceParams params;
    float appliedLeft = 0, appliedRight = 0;  // gains reached by the last render (ramped)
    bool started = false;
    bool finished = false;
};

// Channel gains of a voice for its gain and pan (balance: the far side fades out).
void PanGains(float gain, float pan, float& left, float& right);

// Adds every audible voice into `out` (frames x outChannels, interleaved; 1 or 2 channels)
// and advances the voices, including paused-by-nothing silent ones. `out` may be null to
// advance positions only. Gains ramp from the last render's to the current over the block.
// Non-looping voices that run past their end are marked finished.
void MixVoices(Voice* voices, int count, float* out, int frames, int outChannels, int outRate,
               bool listenerPaused);

class Core {
public:
    static constexpr int kMaxVoices = 128;

    Core();

    // A new voice at `startFrame`, or 0 when every slot is busy.
    std::uint32_t Start(std::shared_ptr<const std::vector<float>> data, int channels, int frequency,
                        double startFrame, const VoiceParams& params);
    void Stop(std::uint32_t id);
    void SetParams(std::uint32_t id, const VoiceParams& params);
    void Seek(std::uint32_t id, double frame);
    // Position and whether it ended; false for an unknown voice.
    bool Query(std::uint32_t id, double& position, bool& finished) const;
    void StopAll();
    int ActiveVoices() const;

    void SetListener(bool paused, float volume);
    bool listenerPaused() const;
    float listenerVolume() const;

    // Renders `frames` into `out` (overwritten; null to advance only) at the output rate.
    void Render(float* out, int frames, int channels);
    // Advances by real seconds when no device renders (keeps fractional frames).
    void AdvanceSeconds(double seconds);

    int outputRate() const;
    void SetOutputRate(int rate);

    // The level meter: the highest sample of the output, held for half a second, and the RMS of
    // the last block rendered. Headless runs only mix (and meter) when asked to.
    float meterPeak() const;
    float meterRms() const;
    void SetHeadlessMetering(bool on);
    bool headlessMetering() const;

private:
    void Meter(const float* out, std::size_t samples, int frames);
    mutable std::mutex mutex_;
    std::vector<Voice> voices_;  // kMaxVoices slots, never resized
    std::uint32_t nextId_ = 1;
    bool listenerPaused_ = false;
    float listenerVolume_ = 1.0f;
    int outputRate_ = 48000;
    double carry_ = 0;
    bool headlessMetering_ = false;
    float peak_ = 0.0f, rms_ = 0.0f;
    int peakHoldFrames_ = 0;
    std::vector<float> scratch_;  // the headless metering mix (game thread only)
};

Core& GetCore();

}  // namespace engine::audio
