// The way from a level scene to the slice game: one small button on the level's interface.
#pragma once

class RectTransform;

namespace slice_entry {

// A small button at the top right, under the money bar, that loads the "Slice" scene.
void AddButton(RectTransform* uiRoot);

}  // namespace slice_entry
