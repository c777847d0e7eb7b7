// Tarnwick::ApplicationManager: pausing game time, focus and quit notifications, the target frame
// rate, the last meaningful device orientation (persisted) and the stack of "back" actions.
#pragma once
#include <functional>
#include <stack>
#include <string>

#include "framework/core/event.h"
#include "framework/core/singleton.h"

namespace Tarnwick {

// Device orientation codes, as the preference store keeps them.
enum class DeviceOrientation : int {
    Unknown = 0,
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeLeft = 3,
    LandscapeRight = 4,
    FaceUp = 5,
    FaceDown = 6,
};

// The orientation the device reports. The platform layer has no sensor yet, so whoever knows
// (window, test, console) sets it here; it starts undetermined.
class Device {
public:
    static DeviceOrientation orientation() { return orientation_; }
    static void SetOrientation(DeviceOrientation o) { orientation_ = o; }

private:
    static inline DeviceOrientation orientation_ = DeviceOrientation::Unknown;
};

class ApplicationManager : public Singleton<ApplicationManager> {
    COMPONENT(ApplicationManager)
public:
    static constexpr const char* kFullName = "Tarnwick.ApplicationManager";
    static constexpr const char* LAST_SCREEN_ORIENTATION_KEY = "LastScreenOrientation";

    float pausedTimeScale = 0.0f;
    bool applyTargetFramerate = true;
    int targetFrameRate = 30;
    bool debug = false;
    float resumeTimeScale = 1.0f;
    std::stack<std::function<void()>> history;

    static inline Event<> onPause, onLostFocus, onGainedFocus, onQuit;

    static bool paused() { return paused_; }
    static DeviceOrientation LastScreenOrientation() { return lastOrientation_; }

    void Pause();
    void Resume();
    void Quit();
    void AddHistory(std::function<void()> action);
    // Pops the newest action and runs it; false (nothing run) when the stack is empty.
    bool PopHistory();
    // Frames lasting `seconds` at the target frame rate of the live manager (30 without one); at least 1.
    static int ConvertSecondsToFPS(float seconds);

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnApplicationFocus(bool focused) override;
    void OnApplicationQuit() override;

    static void Reflect(TypeBuilder<ApplicationManager>& t);

private:
    friend class ApplicationManagerStatics;
    static inline bool paused_ = false;
    static inline DeviceOrientation lastOrientation_ = DeviceOrientation::LandscapeLeft;
};

}  // namespace Tarnwick
