// The game shell's part of a level scene's interface: the "tap to speed up" hint, the settings
// button with its panel (vibration switch, sound switch, privacy) and the notice popup over
// everything. Adds the settings component and the new-level notice to the director's object,
// starts the framework if no scene did yet, and tags the root "UIRoot" for the fly effects. The
// playfield that takes the speed-up taps is built with the avatar (scenes/avatar_scene.h).
#pragma once
#include "platform/ui.h"

class GameManager;

namespace shell_ui {

void Build(RectTransform* uiRoot, GameManager* director);

}  // namespace shell_ui
