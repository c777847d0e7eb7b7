// The interface's look in one place: palette, type, button and panel sprites (rounded nine-slice
// images with depth and a pressed state), the dimmed backdrop, icons drawn in code, game labels
// with an outline, and the safe area of the screen. Every panel builder takes its colours,
// sprites and labels from here.
#pragma once
#include <memory>
#include <string>

#include "platform/ui.h"

namespace ui_style {

// The part of a screen of w x h pixels that controls must stay inside (origin bottom-left):
// tall phones (taller than 2:1) keep clear of the camera cut-out at the top and the home bar at
// the bottom.
Rect SafeArea(int width, int height);

}  // namespace ui_style
