// The game-wide haptic pulse: one static entry point, silent while the preference "Haptic" is 0.
// A pulse is the view's standard virtual-key feedback (AndroidManager); the vibrator calls are
// there for completeness and not used by the game.
#pragma once
#include <cstdint>

#include "platform/reflect.h"

class MultiHaptic {
public:
    static constexpr const char* kTypeName = "MultiHaptic";
    // Vibration is on unless "Haptic" is 0; a missing key reads as on, the value it is created
    // with. The switch of the settings panel reads it the same way.
    static bool IsOn();
    // One pulse when vibration is on; the argument has no effect.
    static void HapTic(int kind);
    static void Vibrate(int milliseconds);
    static void Cancel();
    static bool IsAndroid() { return true; }
    // Pulses fired through the platform since start or the last reset (tests, console).
    static std::int64_t Pulses();
    static void ResetPulses();
    static void Reflect(TypeBuilder<MultiHaptic>& t);
};
