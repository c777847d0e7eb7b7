// Frame time. Game time is scaled by the global time scale; unscaled and real time are not.
// Headless frames advance by a fixed real step; windowed frames by the measured one.
#pragma once
#include <cstdint>

class Time {
public:
    static float deltaTime() { return deltaTime_; }  // scaled seconds of this frame
    static float unscaledDeltaTime() { return unscaledDeltaTime_; }
    static float timeScale() { return timeScale_; }
    static void SetTimeScale(float scale);  // clamped to >= 0
    static double time() { return time_; }  // scaled seconds since start
    static double unscaledTime() { return unscaledTime_; }
    static double realtimeSinceStartup() { return realtime_; }
    static std::int64_t frameCount() { return frameCount_; }
    static float fixedDeltaTime() { return fixedDeltaTime_; }  // game seconds per physics step
    static void SetFixedDeltaTime(float seconds);
    static double fixedTime() { return fixedTime_; }
    static bool inFixedTimeStep() { return inFixed_; }
    static int targetFrameRate() { return targetFrameRate_; }
    static void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }

private:
    friend struct TimeAccess;
    static inline float deltaTime_ = 0, unscaledDeltaTime_ = 0, timeScale_ = 1, fixedDeltaTime_ = 0.02f;
    static inline double time_ = 0, unscaledTime_ = 0, realtime_ = 0, fixedTime_ = 0;
    static inline std::int64_t frameCount_ = 0;
    static inline bool inFixed_ = false;
    static inline int targetFrameRate_ = -1;
};
