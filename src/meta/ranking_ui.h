// The ranking board's interface: the ranking button with score and place, and the board panel.
#pragma once
#include "platform/ui.h"

class RankingManager;

namespace ranking_ui {
// Builds the ranking button "UIRoot/RankBtn/Button" inside its place "UIRoot/RankBtn" (the side
// games and the top room put the place away, the line shows the button by its side-button rule)
// and the hidden "UIRoot/RankPanel" under `uiRoot`, and wires their labels, row backgrounds,
// arrow and buttons into `board`.
void Build(RectTransform* uiRoot, RankingManager* board);
}  // namespace ranking_ui
