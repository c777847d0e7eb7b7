#include "shell/MultiHaptic.h"

#include "platform/engine.h"

namespace {
std::int64_t g_pulses = 0;
}

void MultiHaptic::HapTic(int /*kind*/) {
    if (Prefs::GetInt("Haptic", 1) == 0) return;
    ++g_pulses;
}

std::int64_t MultiHaptic::Pulses() { return g_pulses; }
void MultiHaptic::ResetPulses() { g_pulses = 0; }

void MultiHaptic::Reflect(TypeBuilder<MultiHaptic>& t) {
    t.Static("HapTic", &MultiHaptic::HapTic).Static("Pulses", &MultiHaptic::Pulses);
}

REGISTER_TYPE(MultiHaptic);
