// The game shell's part of a level scene's interface: the playfield tap area that speeds the
// line up, the "tap to speed up" hint, and the settings button with its panel (vibration switch,
// sound, privacy). Adds the settings component to the director's object and tags the root
// "UIRoot" for the fly effects.
#pragma once
#include "platform/ui.h"

class GameManager;

namespace shell_ui {

void Build(RectTransform* uiRoot, GameManager* director);

}  // namespace shell_ui
