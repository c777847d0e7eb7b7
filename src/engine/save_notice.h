// The save notice: a strip across the top of the screen, over everything, that tells the player
// PrefsStore::Notice() (for instance that progress will not be kept). Engine-private; the
// executable shows it after start-up.
#pragma once

namespace engine {

// Shows the notice when the store has one; nothing otherwise. Survives scene loads.
void ShowSaveNotice();

}  // namespace engine
