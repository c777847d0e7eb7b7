// The line's upgrade buttons (built with the upgrades).
#include "line/DollorSpawnMove.h"
#include "scenes/line_ui.h"

namespace line_ui {
void BuildUpgradeButtons(RectTransform*, DollorSpawnMove*) {}
}  // namespace line_ui
