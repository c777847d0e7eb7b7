// Interface parts of a level scene, each built by the subsystem that owns it.
#pragma once
#include "platform/ui.h"

class DollorSpawnMove;
class PrintMachine;

namespace line_ui {

// The upgrade buttons, income text, next-level panel and tutorial arrows of the line.
void BuildUpgradeButtons(RectTransform* uiRoot, DollorSpawnMove* line);
// The merge button and the cash-upgrade panel of the seal machine.
void BuildSealControls(RectTransform* uiRoot, PrintMachine* machine);

}  // namespace line_ui
