// The game-wide haptic pulse: silent while the preference "Haptic" is 0.
#pragma once
#include <cstdint>

#include "platform/reflect.h"

class MultiHaptic {
public:
    static constexpr const char* kTypeName = "MultiHaptic";
    static void HapTic(int kind);
    static std::int64_t Pulses();  // pulses fired since start (tests, console)
    static void ResetPulses();
    static void Reflect(TypeBuilder<MultiHaptic>& t);
};
