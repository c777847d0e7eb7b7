// Painting a line of text into a texture with the interface font: the glyph size that fits, the
// glyphs' coverage copied from the atlas, an optional outline, blended over the pixels.
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/ui.h"

namespace {

// The font's raster sizes, largest first (glyphs are copied pixel for pixel, so only these).
constexpr int kSizes[] = {128, 96, 80, 64, 48, 40, 32, 24, 20, 16, 12};

void Codepoints(std::string_view s, std::vector<std::uint32_t>& out) {
    out.clear();
    for (std::size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
        if (extra < 0 || i + static_cast<std::size_t>(extra) >= s.size()) {
            ++i;  // a stray byte: skipped
            continue;
        }
        std::uint32_t cp = extra == 0 ? c : c & (0x3Fu >> extra);
        for (int k = 1; k <= extra; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3Fu);
        out.push_back(cp);
        i += static_cast<std::size_t>(extra) + 1;
    }
}

float LineWidth(Font& font, const std::vector<std::uint32_t>& cps, float size) {
    float width = 0;
    for (std::size_t i = 0; i < cps.size(); ++i)
        width += font.Advance(cps[i]) + (i + 1 < cps.size() ? font.Kerning(cps[i], cps[i + 1]) : 0.0f);
    return width * size;
}

struct Placed {
    float x;
    Font::Glyph glyph;
};

// Glyphs by value, gathered again if making one changed the atlas (a full atlas is cleared).
void Place(Font& font, const std::vector<std::uint32_t>& cps, float size, std::vector<Placed>& out,
           Rect& ink) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        const std::uint32_t generation = font.atlasGeneration();
        out.clear();
        float pen = 0, minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
        for (std::size_t i = 0; i < cps.size(); ++i) {
            const Font::Glyph& g = font.GetGlyph(cps[i], size);
            if (!g.empty) {
                out.push_back({pen, g});
                minX = std::min(minX, pen + g.box.x * size);
                maxX = std::max(maxX, pen + g.box.xMax() * size);
                minY = std::min(minY, g.box.y * size);
                maxY = std::max(maxY, g.box.yMax() * size);
            }
            pen += (font.Advance(cps[i]) + (i + 1 < cps.size() ? font.Kerning(cps[i], cps[i + 1]) : 0.0f)) *
                   size;
        }
        ink = {minX, minY, maxX - minX, maxY - minY};
        if (font.atlasGeneration() == generation) return;
    }
}

Color Over(Color dst, Color src, float alpha) {
    const float a = src.a * alpha;
    const float outA = a + dst.a * (1.0f - a);
    if (outA <= 0.0f) return Color::clear();
    auto mix = [&](float d, float s) { return (s * a + d * dst.a * (1.0f - a)) / outA; };
    return {mix(dst.r, src.r), mix(dst.g, src.g), mix(dst.b, src.b), outA};
}

// Kept across calls: a label painted anew allocates nothing once these have grown.
struct Scratch {
    std::vector<std::uint32_t> cps;
    std::vector<Placed> placed;
    std::vector<float> cover;
    std::vector<float> spans;  // per reach k: the ink's rows, each pixel the most within k columns
};
Scratch& Scratched() {
    thread_local Scratch s;
    return s;
}

}  // namespace

void UI::PaintText(Texture& target, Rect area, std::string_view text, Color color, float maxPixels,
                   int outline, Color outlineColor) {
    std::shared_ptr<Font> font = Font::Default();
    Scratch& scratch = Scratched();
    std::vector<std::uint32_t>& cps = scratch.cps;
    Codepoints(text, cps);
    if (!font || !font->valid() || cps.empty() || area.width <= 0 || area.height <= 0) return;
    float size = static_cast<float>(kSizes[std::size(kSizes) - 1]);
    for (int s : kSizes)
        if (static_cast<float>(s) <= maxPixels &&
            LineWidth(*font, cps, static_cast<float>(s)) + 2.0f * outline <= area.width) {
            size = static_cast<float>(s);
            break;
        }
    std::vector<Placed>& placed = scratch.placed;
    Rect ink{};
    Place(*font, cps, size, placed, ink);
    if (placed.empty()) return;

    // Coverage over the area, the line centred on its ink.
    const int W = static_cast<int>(area.width), H = static_cast<int>(area.height);
    std::vector<float>& cover = scratch.cover;
    cover.assign(static_cast<std::size_t>(W * H), 0.0f);
    const float originX = std::round((area.width - ink.width) * 0.5f - ink.x);
    const float originY = std::round((area.height - ink.height) * 0.5f - ink.y);
    const Texture& atlas = *font->atlas();
    int x0 = W, y0 = H, x1 = -1, y1 = -1;  // the pixels the glyphs cover
    for (const Placed& p : placed) {
        const Font::Glyph& g = p.glyph;
        const int dx0 = static_cast<int>(std::round(originX + p.x + g.box.x * size));
        const int dy0 = static_cast<int>(std::round(originY + g.box.y * size));
        const int ax = static_cast<int>(g.atlasPx.x), ay = static_cast<int>(g.atlasPx.y);
        const int gw = static_cast<int>(g.atlasPx.width), gh = static_cast<int>(g.atlasPx.height);
        for (int y = 0; y < gh; ++y)
            for (int x = 0; x < gw; ++x) {
                const int tx = dx0 + x, ty = dy0 + y;
                if (tx < 0 || ty < 0 || tx >= W || ty >= H) continue;
                float& c = cover[static_cast<std::size_t>(ty * W + tx)];
                c = std::max(c, atlas.GetPixel(ax + x, ay + y).a);
                x0 = std::min(x0, tx), y0 = std::min(y0, ty), x1 = std::max(x1, tx), y1 = std::max(y1, ty);
            }
    }
    if (x1 < 0) return;
    auto coverAt = [&](int x, int y) {
        return x < 0 || y < 0 || x >= W || y >= H ? 0.0f : cover[static_cast<std::size_t>(y * W + x)];
    };

    // The outline: the most coverage within the disc of `outline` pixels (ox² + oy² <= r² + 1),
    // taken row by row from the ink's rows spread sideways by each reach the disc has.
    const int r = std::max(outline, 0);
    const int sx0 = x0 - r, sw = x1 - x0 + 1 + 2 * r, sh = y1 - y0 + 1;  // the spans' columns, rows
    std::vector<float>& spans = scratch.spans;
    auto span = [&](int k, int y, int x) -> float& {  // y, x in the area's pixels
        return spans[static_cast<std::size_t>((k * sh + (y - y0)) * sw + (x - sx0))];
    };
    int reach[2 * 64 + 1];           // by oy + r: the widest ox of the disc on that row
    const bool reachKept = r <= 64;  // wider outlines look pixel by pixel
    if (reachKept) {
        spans.resize(static_cast<std::size_t>((r + 1) * sw * sh));
        for (int y = y0; y <= y1; ++y)
            for (int x = sx0; x < sx0 + sw; ++x) span(0, y, x) = coverAt(x, y);
        for (int k = 1; k <= r; ++k)
            for (int y = y0; y <= y1; ++y)
                for (int x = sx0; x < sx0 + sw; ++x)
                    span(k, y, x) = std::max({span(k - 1, y, x), coverAt(x - k, y), coverAt(x + k, y)});
        for (int oy = -r; oy <= r; ++oy) {
            int k = 0;
            while (k < r && (k + 1) * (k + 1) + oy * oy <= r * r + 1) ++k;
            reach[oy + r] = k;
        }
    }
    auto aroundAt = [&](int x, int y) {
        if (outline < 0) return 0.0f;
        float around = 0;
        for (int oy = -r; oy <= r; ++oy) {
            const int yy = y + oy;
            if (yy < y0 || yy > y1) continue;
            if (reachKept) {
                around = std::max(around, span(reach[oy + r], yy, x));
            } else {
                for (int ox = -r; ox <= r; ++ox)
                    if (ox * ox + oy * oy <= r * r + 1) around = std::max(around, coverAt(x + ox, yy));
            }
        }
        return around;
    };

    // Only around the ink: the outline reaches `outline` pixels past it.
    const int left = static_cast<int>(area.x), bottom = static_cast<int>(area.y);
    for (int y = std::max(0, y0 - outline); y <= std::min(H - 1, y1 + outline); ++y)
        for (int x = std::max(0, x0 - outline); x <= std::min(W - 1, x1 + outline); ++x) {
            const int px = left + x, py = bottom + y;
            if (px < 0 || py < 0 || px >= target.width() || py >= target.height()) continue;
            const float around = aroundAt(x, y);
            const float ink = coverAt(x, y);
            if (around <= 0.0f && ink <= 0.0f) continue;
            Color c = target.GetPixel(px, py);
            if (outline > 0) c = Over(c, outlineColor, around);
            c = Over(c, color, ink);
            target.SetPixel(px, py, c);
        }
    target.Apply();
}
