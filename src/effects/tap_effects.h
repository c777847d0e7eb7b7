// Puts the tap effect into a level's interface: a full-screen container "TapFX" as the last child
// of the UI root (drawn over everything, never hit by taps) holding a ClickEffect with a round
// white sample.
#pragma once
#include "platform/ui.h"

class ClickEffect;

namespace tap_effects {
// Returns the ClickEffect, or null without a root.
ClickEffect* Install(RectTransform* uiRoot);
}  // namespace tap_effects
