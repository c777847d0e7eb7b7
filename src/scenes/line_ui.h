// Interface parts of a level scene, each built by the subsystem that owns it.
#pragma once
#include "platform/ui.h"

class DollorSpawnMove;
class GameManager;
class PrintMachine;
class UpBtnsAdManager;

namespace line_ui {

// The row of upgrade buttons along the bottom edge: slot size, the slots' centre height above
// the edge, and the centre x of slot i (0 merge, 1 add seal, 2 space, 3 thickness, 4 income).
extern const Vector2 kSlot;
extern const float kSlotY;
float SlotX(int i);

// The upgrade buttons, income text, next-level panel and tutorial arrows of the line.
void BuildUpgradeButtons(RectTransform* uiRoot, DollorSpawnMove* line);
// The merge button and the cash-upgrade panel of the seal machine.
void BuildSealControls(RectTransform* uiRoot, PrintMachine* machine);
// The boost skills' timers and side buttons under the line's interface (lineUi), their offer
// panels under `panels` (a layer over the seal machine's controls).
void BuildBoostControls(RectTransform* lineUi, RectTransform* panels, DollorSpawnMove* line,
                        UpBtnsAdManager* ads);
// Each upgrade button's video alternative, over the button in its holder (after the buttons).
void BuildUpgradeVideoButtons(DollorSpawnMove* line, UpBtnsAdManager* ads);
// The cup and count-money buttons under the line's interface, the cup tip panel under `panels`.
void BuildCupEntry(RectTransform* lineUi, RectTransform* panels, DollorSpawnMove* line, GameManager* director,
                   UpBtnsAdManager* ads);

}  // namespace line_ui
