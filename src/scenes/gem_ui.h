// The gems' part of a level scene: the gem shop (NoAdFunc) with its panel, the pay-with-gems
// offers (AbGemBuyOrNot) on the cash-upgrade spot and under the income button, the gem counter's
// icon and buttons, the shop's side button, the start-up step of the boost and shop controls
// (ABtestFunc), the cross-promotion widget (CrossProm) and the privacy button (PrivacyBtn). The
// numbers come from the level file's "gems" object.
#pragma once
#include "platform/ui.h"

class DollorSpawnMove;
class SaveManager;

namespace gem_ui {

// After the line's interface (its boost offers and income button) and the panels of the other
// subsystems: the open shop lies over all of them, under the toast and the taps.
void Build(RectTransform* uiRoot, GameObject* managers, SaveManager* wallet, DollorSpawnMove* line,
           int level);

}  // namespace gem_ui
