// Application manager: pause/resume of game time, focus and quit events, orientation tracking.
#include "framework/core/application_manager.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/application.h"
#include "platform/prefs.h"
#include "platform/time.h"
#include "platform/world_reset.h"

namespace Tarnwick {

namespace singleton_detail {
namespace {
// Pause saves the running time scale and Resume restores it, with a shared static flag making
// repeated calls harmless. Update copies usable device orientations to the preference store, and
// Awake reads the last one back. A world reset runs the registered singleton resets first, then
// clears the manager's static state and event subscribers, and finally the device orientation.
std::vector<void (*)()>& Resets() {
    // Built on first use, so AddReset can be called from static initializers in other files
    // whatever order they run in.
    static std::vector<void (*)()> resets;
    return resets;
}
}  // namespace
void AddReset(void (*reset)()) { Resets().push_back(reset); }
}  // namespace singleton_detail

// A friend of ApplicationManager, which gives ResetSingletons a way to its private statics.
class ApplicationManagerStatics {
public:
    static void Reset() {
        ApplicationManager::paused_ = false;
        ApplicationManager::lastOrientation_ = DeviceOrientation::LandscapeLeft;
        ApplicationManager::onPause.Clear();
        ApplicationManager::onLostFocus.Clear();
        ApplicationManager::onGainedFocus.Clear();
        ApplicationManager::onQuit.Clear();
    }
};

void ResetSingletons() {
    for (auto reset : singleton_detail::Resets()) reset();
    ApplicationManagerStatics::Reset();
    // With Unknown, Update returns early and leaves the stored preference alone until an
    // orientation is set again.
    Device::SetOrientation(DeviceOrientation::Unknown);
}

namespace {
const bool kResetWithTheWorld [[maybe_unused]] = (WorldReset::Add([] { ResetSingletons(); }), true);
}  // namespace

void ApplicationManager::Awake() {
    Singleton<ApplicationManager>::Awake();
    if (debug) Log::Info(std::string("Tarnwick runtime C++ ") + std::to_string(__cplusplus));
    // Keeping the screen awake has no platform switch yet: the headless and desktop runners never dim.
    lastOrientation_ = static_cast<DeviceOrientation>(Prefs::GetInt(LAST_SCREEN_ORIENTATION_KEY, 3));
}

void ApplicationManager::Start() {
    if (applyTargetFramerate) Time::SetTargetFrameRate(targetFrameRate);
}

void ApplicationManager::Update() {
    DeviceOrientation o = Device::orientation();
    // These values do not tell which way the screen is turned, so the last usable orientation
    // stays in force.
    if (o == DeviceOrientation::Unknown || o == DeviceOrientation::FaceUp || o == DeviceOrientation::FaceDown)
        return;
    // The stored value is compared too. On a first run in LandscapeLeft the member already holds 3
    // by default, and only the -1 for a missing preference causes it to be written.
    if (o != lastOrientation_ || Prefs::GetInt(LAST_SCREEN_ORIENTATION_KEY, -1) != static_cast<int>(o)) {
        lastOrientation_ = o;
        Prefs::SetInt(LAST_SCREEN_ORIENTATION_KEY, static_cast<int>(o));
    }
}

void ApplicationManager::OnApplicationFocus(bool focused) {
    if (focused) {
        onGainedFocus.Invoke();
        if (debug) Log::Info("Application has gained focus");
    } else {
        onLostFocus.Invoke();
        if (debug) Log::Info("Application has lost focus");
    }
}

void ApplicationManager::OnApplicationQuit() {
    Singleton<ApplicationManager>::OnApplicationQuit();
    onQuit.Invoke();
}

void ApplicationManager::Pause() {
    // A second Pause would save pausedTimeScale as the scale to return to, and Resume would then
    // leave the game paused.
    if (paused_) return;
    resumeTimeScale = Time::timeScale();
    Time::SetTimeScale(pausedTimeScale);
    onPause.Invoke();
    paused_ = true;
}

void ApplicationManager::Resume() {
    if (!paused_) return;
    paused_ = false;
    Time::SetTimeScale(resumeTimeScale);
}

void ApplicationManager::Quit() { Application::Quit(); }

void ApplicationManager::AddHistory(std::function<void()> action) { history.push(std::move(action)); }

bool ApplicationManager::PopHistory() {
    if (history.empty()) return false;
    // The action leaves the stack before it runs, so it can add or pop history itself.
    auto action = std::move(history.top());
    history.pop();
    // An empty function is skipped, yet the pop still counts and returns true.
    if (action) action();
    return true;
}

int ApplicationManager::ConvertSecondsToFPS(float seconds) {
    const ApplicationManager* m = Existing();
    int fps = m ? m->targetFrameRate : 30;
    // At 30 frames per second, 0.5 s gives 15 frames, 0.05 s gives 1.5 and is cut to 1, and 0.01 s
    // gives 0, which is raised to 1. The sign is dropped, so -0.5 s also gives 15.
    long long frames = std::llabs(static_cast<long long>(std::trunc(static_cast<double>(fps) * seconds)));
    return frames < 1 ? 1 : static_cast<int>(frames);
}

void ApplicationManager::Reflect(TypeBuilder<ApplicationManager>& t) {
    t.Field("pausedTimeScale", &ApplicationManager::pausedTimeScale)
        .Field("applyTargetFramerate", &ApplicationManager::applyTargetFramerate)
        .Field("targetFrameRate", &ApplicationManager::targetFrameRate)
        .Field("debug", &ApplicationManager::debug)
        .Method("Pause", &ApplicationManager::Pause)
        .Method("Resume", &ApplicationManager::Resume)
        .Method("PopHistory", &ApplicationManager::PopHistory)
        .Static("ConvertSecondsToFPS", &ApplicationManager::ConvertSecondsToFPS);
}

REGISTER_TYPE(ApplicationManager);

}  // namespace Tarnwick
