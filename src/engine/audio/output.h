// The sound device. The window calls StartOutput once it runs; headless runs never do and stay
// silent while keeping the full sound state. Also the bookkeeping the game-side sound objects
// share (engine-private).
#pragma once

class AudioClip;
class AudioMixer;

namespace engine::audio {

// Opens the default SDL audio device (48 kHz float stereo when it allows) and starts mixing
// every playing source into it. False, with the reason logged, when there is no device; the
// game then goes on silently. Calling it again while running does nothing.
bool StartOutput();
void StopOutput();
bool OutputRunning();
int OutputRate();  // of the open device, else of the headless mix

// Renders `frames` of the current mix (stereo, interleaved) into `out` exactly as the device
// callback would, advancing every voice. For tests and offline captures; not while the device
// runs.
void RenderOffline(float* out, int frames);

// A clip or mixer is going away: sources that point at it let go.
void ForgetClip(const AudioClip* clip);
void ForgetMixer(const AudioMixer* mixer);

}  // namespace engine::audio
