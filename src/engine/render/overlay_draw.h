// Drawing for the debug overlays (console, frame times): flat rectangles and stb_easy_font text
// as interface vertices in bottom-up screen pixels.
#pragma once
#include <string>
#include <vector>

#include "platform/ui.h"

namespace engine::overlay_draw {

// A filled rectangle, two triangles.
void Rect(std::vector<UIVertex>& out, float x0, float y0, float x1, float y1, Color32 c);
// One line of text with its top-left corner at (x, top); `scratch` holds the font's quads and is
// kept by the caller across frames.
void Text(std::vector<UIVertex>& out, const std::string& text, float x, float top, float scale, Color32 c,
          std::vector<char>& scratch);

}  // namespace engine::overlay_draw
