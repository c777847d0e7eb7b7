// The seal machine's merge button and cash-upgrade panel (built with merging).
#include "line/PrintMachine.h"
#include "scenes/line_ui.h"

namespace line_ui {
void BuildSealControls(RectTransform*, PrintMachine*) {}
}  // namespace line_ui
