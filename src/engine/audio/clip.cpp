// AudioClip: float sample buffers, WAV loading through SDL (converted to float at 48 kHz) and
// clips synthesised from a wave function.
#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/audio/output.h"
#include "platform/audio.h"
#include "platform/log.h"

// Create, Synthesize and LoadWAV each prepare a float buffer and end in this constructor, which
// raises channel count and frequency to at least 1 and cuts off an incomplete last frame: 5 stereo
// samples become 2 frames. Samples are interleaved and sit in a shared buffer that is never
// changed in place. SetData therefore swaps in an altered copy, while GetData hands out a copy
// from an offset to the end. Offsets count frames, not samples.
AudioClip::AudioClip(std::string clipName, int channels, int frequency, std::vector<float> interleaved)
    : name(std::move(clipName)), channels_(std::max(channels, 1)), frequency_(std::max(frequency, 1)) {
    std::size_t ch = static_cast<std::size_t>(channels_);
    interleaved.resize(interleaved.size() / ch * ch);  // whole frames only
    frames_ = static_cast<int>(interleaved.size() / ch);
    data_ = std::make_shared<const std::vector<float>>(std::move(interleaved));
}

// Tells the audio output about the clip before its members are destroyed.
AudioClip::~AudioClip() { engine::audio::ForgetClip(this); }

bool AudioClip::GetData(std::vector<float>& out, int offsetFrames) const {
    if (offsetFrames < 0 || offsetFrames > frames_) return false;
    const auto& d = *data_;
    out.assign(d.begin() + static_cast<std::ptrdiff_t>(offsetFrames) * channels_, d.end());
    return true;
}

bool AudioClip::SetData(const std::vector<float>& in, int offsetFrames) {
    // An offset equal to the frame count is valid and writes nothing.
    if (offsetFrames < 0 || offsetFrames > frames_) return false;
    auto copy = std::make_shared<std::vector<float>>(*data_);
    std::size_t start = static_cast<std::size_t>(offsetFrames) * static_cast<std::size_t>(channels_);
    // Input beyond the end is dropped, so a clip never grows. With 10 stereo frames and offset 8,
    // at most 4 samples are written.
    std::size_t n = std::min(in.size(), copy->size() - start);
    std::copy(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(n),
              copy->begin() + static_cast<std::ptrdiff_t>(start));
    data_ = std::move(copy);
    return true;
}

std::shared_ptr<AudioClip> AudioClip::Create(std::string clipName, int frames, int channels, int frequency) {
    std::vector<float> zeros(
        static_cast<std::size_t>(std::max(frames, 0)) * static_cast<std::size_t>(std::max(channels, 1)),
        0.0f);
    return std::make_shared<AudioClip>(std::move(clipName), channels, frequency, std::move(zeros));
}

std::shared_ptr<AudioClip> AudioClip::Synthesize(std::string clipName, float seconds,
                                                 const std::function<float(double)>& wave) {
    // Negative durations count as zero, and the length is rounded to the nearest frame. `wave`
    // receives seconds and its result is clamped to -1..1.
    int frames = static_cast<int>(std::lround(std::max(seconds, 0.0f) * kDefaultFrequency));
    std::vector<float> s(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i)
        s[static_cast<std::size_t>(i)] =
            std::clamp(wave(static_cast<double>(i) / kDefaultFrequency), -1.0f, 1.0f);
    return std::make_shared<AudioClip>(std::move(clipName), 1, kDefaultFrequency, std::move(s));
}

std::shared_ptr<AudioClip> AudioClip::LoadWAV(const std::string& path) {
    SDL_AudioSpec spec{};
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV(path.c_str(), &spec, &buffer, &length)) {
        Log::Error("AudioClip: cannot load " + path + ": " + SDL_GetError());
        return nullptr;
    }
    // Mono stays mono; anything with more channels is converted to stereo.
    int outChannels = spec.channels >= 2 ? 2 : 1;
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_F32SYS,
                          static_cast<Uint8>(outChannels), kDefaultFrequency) < 0) {
        Log::Error("AudioClip: cannot convert " + path + ": " + SDL_GetError());
        SDL_FreeWAV(buffer);
        return nullptr;
    }
    // SDL converts in place, so the buffer must hold the largest intermediate size, which is the
    // input length times len_mult. The WAV buffer can be freed once its bytes are copied here.
    std::vector<Uint8> work(static_cast<std::size_t>(length) *
                            static_cast<std::size_t>(std::max(cvt.len_mult, 1)));
    std::memcpy(work.data(), buffer, length);
    SDL_FreeWAV(buffer);
    cvt.buf = work.data();
    cvt.len = static_cast<int>(length);
    if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) {
        Log::Error("AudioClip: cannot convert " + path + ": " + SDL_GetError());
        return nullptr;
    }
    // After a conversion the valid size is len_cvt, usually less than the whole buffer. If none
    // was needed, the file already held floats in the target format.
    std::size_t bytes = cvt.needed ? static_cast<std::size_t>(cvt.len_cvt) : static_cast<std::size_t>(length);
    std::vector<float> samples(bytes / sizeof(float));
    std::memcpy(samples.data(), work.data(), samples.size() * sizeof(float));
    std::string base =
        path.substr(path.find_last_of("/\\") == std::string::npos ? 0 : path.find_last_of("/\\") + 1);
    // The clip is named after the file without its folder and extension, so "sfx/click.wav"
    // becomes "click".
    if (base.size() > 4 &&
        (base.compare(base.size() - 4, 4, ".wav") == 0 || base.compare(base.size() - 4, 4, ".WAV") == 0))
        base.resize(base.size() - 4);
    return std::make_shared<AudioClip>(base, outChannels, kDefaultFrequency, std::move(samples));
}
