// Overlay rectangles and the built-in quad font of stb_easy_font.
#include "engine/render/overlay_draw.h"

#include <algorithm>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_easy_font.h>
#pragma GCC diagnostic pop

namespace engine::overlay_draw {

// Turns rectangles and ASCII text into coloured triangles appended to the caller's vertex list.
// Text lets stb_easy_font lay out its quads in a scratch buffer, then scales each, flips it to
// bottom-up coordinates and passes it to Rect, so both produce six vertices per quad with one
// fixed texture coordinate.
void Rect(std::vector<UIVertex>& out, float x0, float y0, float x1, float y1, Color32 c) {
    auto V = [&](float x, float y) {
        UIVertex v;
        v.position = {x, y, 0};
        v.color = c;
        v.uv0 = {0.5f, 0.5f};
        out.push_back(v);
    };
    V(x0, y0), V(x0, y1), V(x1, y1), V(x0, y0), V(x1, y1), V(x1, y0);
}

void Text(std::vector<UIVertex>& out, const std::string& text, float x, float top, float scale, Color32 c,
          std::vector<char>& scratch) {
    if (text.empty()) return;
    scratch.resize(text.size() * 300 + 64);
    std::string copy = text;
    unsigned char col[4] = {c.r, c.g, c.b, c.a};
    // The font writes four 16-byte vertices per quad, the layout that V mirrors, and stops when
    // the buffer is full.
    const int quads =
        stb_easy_font_print(0, 0, copy.data(), col, scratch.data(), static_cast<int>(scratch.size()));
    struct V {
        float x, y, z;
        unsigned char c[4];
    };
    const V* v = reinterpret_cast<const V*>(scratch.data());
    for (int q = 0; q < quads; ++q) {
        const V* k = v + q * 4;
        const float x0 = x + k[0].x * scale, x1 = x + k[2].x * scale;
        // The font's y grows downwards, so it is subtracted: top 100, scale 2 and y 3 give 94. The
        // flip swaps which corner is lower, hence the min and max below.
        const float y0 = top - k[0].y * scale, y1 = top - k[2].y * scale;
        Rect(out, x0, std::min(y0, y1), x1, std::max(y0, y1), c);
    }
}

}  // namespace engine::overlay_draw
