// The engine's runtime: start-up, the frame loop, and the hooks through which the engine's
// subsystems (physics, tweens, interface, renderer, sound) join a frame.
// Only src/engine, src/app, tests and benchmarks include this; game code uses platform/.
//
// One frame, in order:
//   time advances -> Input hooks -> fixed steps (FixedUpdate, Physics hooks) -> Start of new
//   components -> Update -> delayed calls and sequences -> Animate hooks (tweens, animators,
//   particles) -> LateUpdate -> Render hooks -> end-of-frame sequences -> destroys and scene
//   loads -> EndOfFrame hooks -> preference commit.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

class GameObject;

namespace engine {

struct Options {
    std::string dataDir;     // empty: no files (prefs in memory, no log file)
    std::string assetDir;    // empty: the source tree's assets/
    std::uint64_t seed = 0;  // 0: from the clock
    bool quiet = false;      // no log lines on stderr
    double headlessStep = 1.0 / 120.0;
};

enum class Phase { Input, Physics, Animate, LateAnimate, Render, EndOfFrame, Pause, Quit, Reset };

// Subsystems join the frame here. Hooks of one phase run in the order they were added.
void AddHook(Phase phase, std::function<void()> hook);

void Init(const Options& options);
// Starts a quiet engine without files (seed 1) unless one runs already: tests and benchmarks.
void EnsureHeadless();
// Quit callbacks, prefs closed. False when the final state could not be written (logged).
bool Shutdown();
bool Initialised();

// One frame lasting `realSeconds` of real time (scaled by the time scale for game time).
void Frame(double realSeconds);
// Headless frames of the fixed real step.
void RunFrames(long long frames);
void RunSeconds(double realSeconds);
double HeadlessStep();
void SetHeadlessStep(double seconds);

// Application events for every live component.
void SendPause(bool paused);
void SendFocus(bool focused);

// Destroys every object (templates too), forgets pending loads and resets time: a clean world
// for the next test. Prefs stay as they are.
void ResetWorld();

// Deferred creation: between Begin and End, new components get Awake/OnEnable only at End, so
// a builder can fill their fields first. Scene loads and Instantiate use it; nesting is allowed.
void BeginBuild();
void EndBuild();

// An object by its path from the scene root (names joined by '/'), active or not. Looks in the
// active scene, then in the persistent one.
GameObject* FindByPath(const std::string& path);

// Time bookkeeping for the scheduler.
long long FrameNumber();

}  // namespace engine
