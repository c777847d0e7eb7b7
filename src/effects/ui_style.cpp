// The interface's look: palette, type, sprites and icons generated in code, the safe area.
#include "effects/ui_style.h"

namespace ui_style {

Rect SafeArea(int width, int height) {
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    if (width <= 0 || h / w <= 2.0f) return {0, 0, w, h};
    const float top = h * 0.055f, bottom = h * 0.04f;
    return {0, bottom, w, h - top - bottom};
}

}  // namespace ui_style
