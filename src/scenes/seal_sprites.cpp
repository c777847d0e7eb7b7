// Seal faces drawn in code: a disc with a darker rim and an inner ring in the face colour of the
// note the seal prints, and the denomination in white with a dark outline, rendered from the
// game face's glyphs.
#include "scenes/seal_sprites.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "line/LevelRules.h"
#include "platform/resources.h"
#include "platform/ui.h"
#include "effects/ui_style.h"
#include "scenes/line_assets.h"

namespace seal_sprites {

namespace {

constexpr int kFaces[] = {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000, 50000};
constexpr int kRasterSizes[] = {64, 48, 40, 32, 24, 20, 16, 12};
constexpr float kTextWidth = 0.66f * kSize;  // the label fits inside the inner ring

// What a seal of `value` prints on its level.
std::int64_t Printed(int level, int value) {
    return static_cast<std::int64_t>(value) * LevelRules::For(level).printFactor;
}

// The largest raster size at which the label fits inside the inner ring.
int FitSize(Font& font, const std::vector<std::uint32_t>& cps) {
    for (int s : kRasterSizes) {
        float width = 0;
        for (std::size_t i = 0; i < cps.size(); ++i)
            width += font.Advance(cps[i]) + (i + 1 < cps.size() ? font.Kerning(cps[i], cps[i + 1]) : 0.0f);
        if (width * static_cast<float>(s) <= kTextWidth) return s;
    }
    return kRasterSizes[std::size(kRasterSizes) - 1];
}

// A glyph at its pen position, and the ink bounds of a label, in pixels relative to the pen
// start on the baseline.
struct Placed {
    float x;
    Font::Glyph glyph;
};
struct Ink {
    float minX = 0, maxX = 0, minY = 0, maxY = 0;
};

// Glyphs are kept by value and gathered again if making one changed the atlas (a full atlas is
// cleared, which would wipe the ones made before).
Ink PlaceGlyphs(Font& font, const std::vector<std::uint32_t>& cps, float S, std::vector<Placed>& placed) {
    Ink ink;
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::uint32_t generation = font.atlasGeneration();
        placed.clear();
        float pen = 0;
        ink.minX = ink.minY = 1e9f;
        ink.maxX = ink.maxY = -1e9f;
        for (std::size_t i = 0; i < cps.size(); ++i) {
            const Font::Glyph& g = font.GetGlyph(cps[i], S);
            if (!g.empty) {
                placed.push_back({pen, g});
                ink.minX = std::min(ink.minX, pen + g.box.x * S);
                ink.maxX = std::max(ink.maxX, pen + g.box.xMax() * S);
                ink.minY = std::min(ink.minY, g.box.y * S);
                ink.maxY = std::max(ink.maxY, g.box.yMax() * S);
            }
            pen +=
                font.Advance(cps[i]) * S + (i + 1 < cps.size() ? font.Kerning(cps[i], cps[i + 1]) * S : 0.0f);
        }
        if (font.atlasGeneration() == generation) break;
    }
    return ink;
}

// Copies the placed glyphs' coverage from the atlas, centred on the texture.
void Blit(const Font& font, const std::vector<Placed>& placed, const Ink& ink, float S,
          std::vector<float>& cover) {
    const float originX = std::round((kSize - (ink.maxX - ink.minX)) * 0.5f - ink.minX);
    const float originY = std::round((kSize - (ink.maxY - ink.minY)) * 0.5f - ink.minY);
    const Texture& atlas = *font.atlas();
    for (const Placed& p : placed) {
        const Font::Glyph& g = p.glyph;
        int dx0 = static_cast<int>(std::round(originX + p.x + g.box.x * S));
        int dy0 = static_cast<int>(std::round(originY + g.box.y * S));
        int ax = static_cast<int>(g.atlasPx.x), ay = static_cast<int>(g.atlasPx.y);
        int w = static_cast<int>(g.atlasPx.width), h = static_cast<int>(g.atlasPx.height);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                int tx = dx0 + x, ty = dy0 + y;
                if (tx < 0 || ty < 0 || tx >= kSize || ty >= kSize) continue;
                float a = atlas.GetPixel(ax + x, ay + y).a;
                float& c = cover[static_cast<std::size_t>(ty * kSize + tx)];
                c = std::max(c, a);
            }
    }
}

// Text coverage (0..1) per pixel, rows bottom-up, the label centred on the texture.
std::vector<float> LabelCoverage(const std::string& text) {
    std::vector<float> cover(static_cast<std::size_t>(kSize * kSize), 0.0f);
    std::shared_ptr<Font> font = ui_style::GameFont();
    if (!font || !font->valid()) return cover;
    std::vector<std::uint32_t> cps(text.begin(), text.end());  // the labels are ASCII
    const float S = static_cast<float>(FitSize(*font, cps));
    std::vector<Placed> placed;
    const Ink ink = PlaceGlyphs(*font, cps, S, placed);
    if (placed.empty()) return cover;
    Blit(*font, placed, ink, S, cover);
    return cover;
}

Color Over(Color dst, Color src, float alpha) {
    return {dst.r + (src.r - dst.r) * alpha, dst.g + (src.g - dst.g) * alpha, dst.b + (src.b - dst.b) * alpha,
            dst.a};
}

}  // namespace

std::string Label(int level, int value) {
    std::int64_t p = Printed(level, value);
    if (p >= 1000000 && p % 1000000 == 0) return std::to_string(p / 1000000) + "M";
    if (p >= 1000 && p % 1000 == 0) return std::to_string(p / 1000) + "K";
    return std::to_string(p);
}

std::shared_ptr<Texture> SealTexture(int level, int value) {
    auto tex = std::make_shared<Texture>(kSize, kSize);
    tex->name = "h_" + std::to_string(value);
    const Color fill =
        line_assets::FaceColor(static_cast<int>(std::min<std::int64_t>(Printed(level, value), 50000)));
    Color rim = fill * 0.55f;
    rim.a = 1;
    Color ring = fill * 0.8f;
    ring.a = 1;
    const Color ink = Color::white();
    const Color outline{0.12f, 0.12f, 0.14f, 1};

    std::vector<float> cover = LabelCoverage(Label(level, value));
    auto coverAt = [&cover](int x, int y) {
        if (x < 0 || y < 0 || x >= kSize || y >= kSize) return 0.0f;
        return cover[static_cast<std::size_t>(y * kSize + x)];
    };
    const float half = kSize / 2.0f;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            float dx = static_cast<float>(x) + 0.5f - half, dy = static_cast<float>(y) + 0.5f - half;
            float r = std::sqrt(dx * dx + dy * dy) / half;
            if (r > 1.0f) {
                tex->SetPixel(x, y, Color::clear());
                continue;
            }
            Color c = r > 0.86f ? rim : (r > 0.76f && r < 0.80f ? ring : fill);
            // A two-pixel dark outline under the white text.
            float around = 0;
            for (int oy = -2; oy <= 2; ++oy)
                for (int ox = -2; ox <= 2; ++ox)
                    if (ox * ox + oy * oy <= 5) around = std::max(around, coverAt(x + ox, y + oy));
            c = Over(c, outline, around);
            c = Over(c, ink, coverAt(x, y));
            tex->SetPixel(x, y, c);
        }
    tex->Apply();
    return tex;
}

std::shared_ptr<Sprite> SealSprite(int level, int value) {
    auto tex = SealTexture(level, value);
    Rect r{0, 0, static_cast<float>(kSize), static_cast<float>(kSize)};
    return Sprite::Create(std::move(tex), r, {0.5f, 0.5f}, kPixelsPerUnit);
}

void RegisterAll() {
    for (int level = 1; level <= 4; ++level)
        for (int v : kFaces) {
            std::string path =
                "PrintTemps/PrintTempLevel_" + std::to_string(level) + "/h_" + std::to_string(v);
            Resources::Register<Sprite>(path, [level, v] { return SealSprite(level, v); });
        }
}

}  // namespace seal_sprites
