// Haptic feedback: the game-wide pulse. Game code calls Haptics::Pulse (the caller decides
// whether vibration is on: MultiHaptic checks the "Haptic" preference first); the facade counts
// every pulse and hands it to the installed backend.
//
// Local stand-in: on Android, the view's standard virtual-key haptic feedback; on the desktop, a
// short rumble of the first connected game controller while a window runs; headless, counting
// only.
#pragma once
#include <cstdint>
#include <memory>

class HapticsBackend {
public:
    virtual ~HapticsBackend() = default;
    virtual void Pulse() = 0;
    virtual void Vibrate(int milliseconds) = 0;
    virtual void Cancel() = 0;
};

class Haptics {
public:
    // One short pulse.
    static void Pulse();
    // A longer vibration, and its cancel (not counted as pulses).
    static void Vibrate(int milliseconds);
    static void Cancel();

    // Pulses since start or ResetCount (the engine's reset clears it too).
    static std::int64_t Pulses();
    static void ResetCount();

    // Replaces the backend (a test fake); null puts the local stand-in back (also on reset).
    static void Install(std::unique_ptr<HapticsBackend> backend);
};
