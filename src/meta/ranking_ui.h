// The ranking board's interface: the ranking button with score and place, and the board panel.
#pragma once
#include "platform/ui.h"

class RankingManager;

namespace ranking_ui {
// Builds "UIRoot/RankBtn" and the hidden "UIRoot/RankPanel" under `uiRoot` and wires their
// labels, row backgrounds, arrow and buttons into `board`.
void Build(RectTransform* uiRoot, RankingManager* board);
}  // namespace ranking_ui
