// The SDL audio device: opened on request, fed by the voice mixer from SDL's audio thread.
// The callback only touches the mixer core (under its mutex); game objects stay on the main
// thread.
#include <SDL2/SDL.h>

#include <string>

#include "engine/audio/mixer_core.h"
#include "engine/audio/output.h"
#include "engine/runtime.h"
#include "platform/log.h"

namespace engine::audio {

namespace {
// An id of 0 means closed. The subsystem flag is separate so that each successful init is matched
// by one quit, even when opening the device fails.
struct Device {
    SDL_AudioDeviceID id = 0;
    int channels = 2;
    bool subsystemStarted = false;
};
Device& D() {
    static Device d;
    return d;
}

// SDL gives the length in bytes: 8192 bytes of stereo float are 8192 / 4 / 2 = 1024 frames. Render
// overwrites the whole buffer, with silence when no voice plays.
void SDLCALL Callback(void* /*user*/, Uint8* stream, int len) {
    int channels = D().channels;
    int frames = len / static_cast<int>(sizeof(float)) / channels;
    GetCore().Render(reinterpret_cast<float*>(stream), frames, channels);
}

// Initialising this constant registers the quit hook at program start; the value itself carries no
// information.
const bool kHooked = (AddHook(Phase::Quit, [] { StopOutput(); }), true);
}  // namespace

bool StartOutput() {
    Device& d = D();
    if (d.id != 0) return true;
    if (!d.subsystemStarted) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            Log::Warning(std::string("Sound: no audio device (") + SDL_GetError() + "); playing silently");
            return false;
        }
        d.subsystemStarted = true;
    }
    SDL_AudioSpec want{};
    want.freq = 48000;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = Callback;
    SDL_AudioSpec have{};
    // Only the rate and buffer size may differ from the request. SDL converts the rest, so the
    // callback can rely on float samples.
    SDL_AudioDeviceID id = SDL_OpenAudioDevice(
        nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (id == 0) {
        Log::Warning(std::string("Sound: cannot open the audio device (") + SDL_GetError() +
                     "); playing silently");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        d.subsystemStarted = false;
        return false;
    }
    d.id = id;
    // The device opens paused, so the channel count and rate are in place before the callback
    // first runs.
    d.channels = have.channels;
    GetCore().SetOutputRate(have.freq);
    Log::Info("Sound: output " + std::to_string(have.freq) + " Hz, " + std::to_string(have.channels) +
              " channels, " + std::to_string(have.samples) + " frames per buffer (" +
              SDL_GetCurrentAudioDriver() + ")");
    SDL_PauseAudioDevice(id, 0);
    return true;
}

void StopOutput() {
    Device& d = D();
    if (d.id != 0) {
        SDL_CloseAudioDevice(d.id);  // waits for a running callback
        d.id = 0;
    }
    if (d.subsystemStarted) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        d.subsystemStarted = false;
    }
}

bool OutputRunning() { return D().id != 0; }

int OutputRate() { return GetCore().outputRate(); }

// The buffer needs room for frames * 2 floats.
void RenderOffline(float* out, int frames) { GetCore().Render(out, frames, 2); }

}  // namespace engine::audio
