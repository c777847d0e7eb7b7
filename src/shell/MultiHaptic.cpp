// The haptic entry point: the vibration switch, then the game view's feedback.
#include "shell/MultiHaptic.h"

#include "platform/engine.h"
#include "platform/haptics.h"
#include "shell/AndroidManager.h"
#include "wallet/KeyRegistry.h"

// Gates the game's pulses on a stored preference: HapTic asks IsOn on each call, so a changed
// switch counts from the next pulse, and then hands over to AndroidManager.
bool MultiHaptic::IsOn() { return Prefs::GetInt(keys::Haptic, 1) != 0; }

void MultiHaptic::HapTic(int /*kind*/) {
    if (!IsOn()) return;
    AndroidManager::HapticFeedback();
}

// Goes straight to the platform without asking IsOn, so a caller that must respect the switch
// checks it first.
void MultiHaptic::Vibrate(int milliseconds) { Haptics::Vibrate(milliseconds); }
void MultiHaptic::Cancel() { Haptics::Cancel(); }

std::int64_t MultiHaptic::Pulses() { return Haptics::Pulses(); }
void MultiHaptic::ResetPulses() { Haptics::ResetCount(); }

void MultiHaptic::Reflect(TypeBuilder<MultiHaptic>& t) {
    t.Static("HapTic", &MultiHaptic::HapTic)
        .Static("Vibrate", &MultiHaptic::Vibrate)
        .Static("Cancel", &MultiHaptic::Cancel)
        .Static("IsAndroid", &MultiHaptic::IsAndroid)
        .Static("IsOn", &MultiHaptic::IsOn)
        .Static("Pulses", &MultiHaptic::Pulses);
}

REGISTER_TYPE(MultiHaptic);
