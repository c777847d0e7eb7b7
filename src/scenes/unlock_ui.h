// The note-value bar of a level scene and its note pictures.
//
// Pictures: "Unlocks/Level_N/u_" + value for every seal value 1 ... 50000 of every level, drawn
// in code: a note in the colour of what the seal prints, with that denomination written on it.
// Each path holds the sprite (the bar's slots show it) and a flying template of the same picture
// (the fly effect's unlock variant), replacing the fly effect's plain pictures.
//
// The bar: "UIRoot/Upgrades/UnlockBar" under the money counter, between the settings button and
// the level-advance panel: five slots (each a holder that grows or shrinks, the note, a check
// mark), the fill bar under them, and the two stars sitting on the slots of 10 and 50.
#pragma once
#include "platform/ui.h"

class UnlockBar;

namespace unlock_ui {

// Registers the pictures of every level. Idempotent.
void RegisterPictures();
// The bar for `level` under the line's interface; `flyParent` is where the flying pictures go.
UnlockBar* Build(RectTransform* lineInterface, Transform* flyParent, int level);

}  // namespace unlock_ui
