// The interface's look: palette, type, sprites and icons generated in code, elements, the safe
// area. Pictures are rasterised from signed distances once and kept for the process.
#include "effects/ui_style.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "effects/OutLineQvo.h"
#include "platform/application.h"
#include "platform/log.h"
#include "platform/tween.h"

namespace ui_style {

namespace {

constexpr const char* kGameFontPath = "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf";

// Blends linearly, alpha included. The weight is not clamped here, so callers keep it in 0..1:
// DrawButton clamps, the others pass y over the raster height, which pixel centres keep inside
// that range.
Color Mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
// Scales brightness and leaves alpha alone. With k above 1 a channel stops at 1 while the others
// go on rising: kGold at 1.12 keeps its red at 1 but gains green and blue, so strong factors wash
// a colour out.
Color Shade(Color c, float k) {
    return {std::min(1.0f, c.r * k), std::min(1.0f, c.g * k), std::min(1.0f, c.b * k), c.a};
}

}  // namespace

// ---- signed distances ----

namespace sdf {

float Circle(float x, float y, float cx, float cy, float r) { return std::hypot(x - cx, y - cy) - r; }

// The half sizes hw and hh include the rounding: the box is shrunk by r and the distance then
// reduced by r. At x = cx + hw, y = cy this gives qx = r and r - r = 0, the edge. Keep r no larger
// than the smaller half size; with r equal to it, as in the button highlight, the shape is a
// capsule.
float RoundBox(float x, float y, float cx, float cy, float hw, float hh, float r) {
    const float qx = std::abs(x - cx) - hw + r, qy = std::abs(y - cy) - hh + r;
    return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - r;
}

// A thick line with round ends. h is the position of the nearest point along the segment, held to
// 0..1 so that points past an end measure to that end. The 1e-6 floor keeps the division defined
// when both ends coincide, which gives a disc of radius r.
float Segment(float x, float y, float ax, float ay, float bx, float by, float r) {
    const float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
    const float h = std::clamp((px * dx + py * dy) / std::max(dx * dx + dy * dy, 1e-6f), 0.0f, 1.0f);
    return std::hypot(px - dx * h, py - dy * h) - r;
}

// Keeps the smallest squared distance to an edge in d and takes the root once at the end, while s
// flips at edge crossings to tell inside from outside. j trails i and starts at the last point, so
// the closing edge is included. Without points the loop is skipped and the result is about 31623,
// far outside.
float Polygon(float x, float y, const std::vector<Vector2>& v) {
    float d = 1e9f, s = 1.0f;
    for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
        const float ex = v[j].x - v[i].x, ey = v[j].y - v[i].y;
        const float wx = x - v[i].x, wy = y - v[i].y;
        const float h = std::clamp((wx * ex + wy * ey) / std::max(ex * ex + ey * ey, 1e-6f), 0.0f, 1.0f);
        d = std::min(d, (wx - ex * h) * (wx - ex * h) + (wy - ey * h) * (wy - ey * h));
        const bool c1 = y >= v[i].y, c2 = y<v[j].y, c3 = ex * wy> ey * wx;
        // An edge counts when it spans y and crosses on one side of the point. The span includes y
        // equal to v[i].y but not v[j].y, so a vertex exactly level with the point is not counted
        // twice where two edges pass through it.
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}

}  // namespace sdf

// ---- raster ----

Raster::Raster(int w, int h)
    : w_(w), h_(h), px_(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), Color::clear()) {}

namespace {
// Source-over blending on colours not premultiplied by alpha, hence the division by out. White at
// 0.5 over a clear pixel stays white with alpha 0.5 instead of turning grey; black at 0.5 over
// opaque white gives 0.5 grey with alpha 1. dst.a is written last because the colour lines need
// its old value.
void Over(Color& dst, Color src, float a) {
    a *= src.a;
    if (a <= 0) return;
    const float out = a + dst.a * (1 - a);
    if (out <= 0) return;
    dst.r = (src.r * a + dst.r * dst.a * (1 - a)) / out;
    dst.g = (src.g * a + dst.g * dst.a * (1 - a)) / out;
    dst.b = (src.b * a + dst.b * dst.a * (1 - a)) / out;
    dst.a = out;
}
}  // namespace

// Samples at pixel centres, hence the 0.5 offsets. Coverage is 0.5 - d: a centre on the edge gets
// half, one half a pixel inside gets full colour, one half a pixel outside none. Subtracting grow
// moves the edge outward by that many pixels.
void Raster::Paint(const std::function<float(float, float)>& f, Color color, float grow) {
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x) {
            const float d = f(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f) - grow;
            Over(px_[static_cast<std::size_t>(y * w_ + x)], color, std::clamp(0.5f - d, 0.0f, 1.0f));
        }
}

// Reads the buffer in the raster's own order, y * width + x, so it must come from the same width.
// A shorter buffer leaves the remaining pixels untouched.
void Raster::PaintCoverage(const std::vector<float>& cover, Color color) {
    for (std::size_t i = 0; i < px_.size() && i < cover.size(); ++i) Over(px_[i], color, cover[i]);
}

// Like Paint without grow, but the colour is worked out per pixel. The callback returns the
// finished colour and is called only where the shape has some coverage, with the pixel centre as
// its argument.
void Raster::Shade(const std::function<float(float, float)>& f,
                   const std::function<Color(float, float)>& color) {
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x) {
            const float fx = static_cast<float>(x) + 0.5f, fy = static_cast<float>(y) + 0.5f;
            const float d = f(fx, fy);
            if (d < 0.5f)
                Over(px_[static_cast<std::size_t>(y * w_ + x)], color(fx, fy),
                     std::clamp(0.5f - d, 0.0f, 1.0f));
        }
}

// Copies the pixels row for row without flipping, so y = 0 stays the bottom row. The name matters
// to callers: OurButtonFace recognises button faces by it.
std::shared_ptr<Texture> Raster::ToTexture(const std::string& name) const {
    auto t = std::make_shared<Texture>(w_, h_);
    t->name = name;
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x) t->SetPixel(x, y, px_[static_cast<std::size_t>(y * w_ + x)]);
    t->Apply();
    return t;
}

// ---- type ----

std::shared_ptr<Font> GameFont() {
    // Runs once per process and keeps whatever it got. If the file cannot be read, the warning
    // appears once and the default font stays in use until restart.
    static std::shared_ptr<Font> font = [] {
        std::shared_ptr<Font> f = Font::Load(kGameFontPath);
        if (!f) {
            Log::Warning(std::string("ui_style: cannot read ") + kGameFontPath +
                         "; labels use the default font");
            return Font::Default();
        }
        f->SetFallback(Font::Default());  // arrows, signs and shapes the rounded face lacks
        return f;
    }();
    return font;
}

// The font is replaced even when the outline is not wanted or already there. The outline check
// makes repeated calls harmless, which StyleButton relies on when it meets text made by Label.
void StyleLabel(Text* text, bool outline) {
    if (!text) return;
    text->font = GameFont();
    if (!outline || text->outlineWidth > 0 || text->GetComponent<Qvo::UI::OutLineQvo>())
        return;  // outlined already
    // Drawn from the atlas: two copies of the text instead of five. The disc reaches as far as the
    // four diagonal offsets d it replaces (d * sqrt 2); one layer at 0.99 gives the ink of two of
    // their layers at 0.9 overlapping, as they did over most of the outline.
    const float d = std::clamp(static_cast<float>(text->fontSize) * 0.045f, 1.5f, 4.0f);
    // At font size 40, d is 1.8 and the outline about 2.55 wide. Size 20 would give 0.9 and is
    // raised to 1.5, so about 2.12; size 100 would give 4.5 and is held at 4, so about 5.66.
    text->outlineWidth = d * std::sqrt(2.0f);
    text->outlineColor = Color{kInk.r, kInk.g, kInk.b, 0.99f};
}

Text* Label(const std::string& name, Transform* parent, Vector2 size, Vector2 position,
            const std::string& text, int fontSize, Color color) {
    Text* t = UI::CreateLabel(name, parent, size, position, text, fontSize, color);
    StyleLabel(t, true);
    return t;
}

// Picks a raster size, collects the glyphs and the box around their ink, then copies their alpha
// from the font atlas into a w x h buffer. Without a usable font, or with empty text, the buffer
// comes back all zero and PaintCoverage then draws nothing.
std::vector<float> TextCoverage(const std::string& text, int w, int h, float cx, float cy, float boxW,
                                float boxH) {
    std::vector<float> cover(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0.0f);
    std::shared_ptr<Font> font = GameFont();
    if (!font || !font->valid() || text.empty()) return cover;
    // Takes one code point per byte, which holds for ASCII; a multi-byte UTF-8 character would
    // fall apart into several wrong glyphs.
    std::vector<std::uint32_t> cps(text.begin(), text.end());
    auto width = [&](float s) {
        float pen = 0;
        for (std::size_t i = 0; i < cps.size(); ++i)
            pen +=
                (font->Advance(cps[i]) + (i + 1 < cps.size() ? font->Kerning(cps[i], cps[i + 1]) : 0.0f)) * s;
        return pen;
    };
    // The largest raster size whose ink fits the box (cap height about 0.72 em).
    float size = 12;
    // Sizes are tried from the largest down. For the coin's "$" in a 60 x 62 box, 96 needs 72 of
    // height and fails, while 80 needs 60 and passes if its advance is at most 60. If none fits,
    // size stays 12 and the text may run past the box.
    for (int s : {128, 96, 80, 64, 48, 40, 32, 24, 20, 16, 12})
        if (width(static_cast<float>(s)) <= boxW && static_cast<float>(s) * 0.75f <= boxH) {
            size = static_cast<float>(s);
            break;
        }
    // Holds the glyph by value, so the list does not depend on the reference from GetGlyph staying
    // good through later calls.
    struct Placed {
        float x;
        Font::Glyph g;
    };
    std::vector<Placed> placed;
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (int attempt = 0; attempt < 2; ++attempt) {  // a full atlas is cleared: gather again
        // GetGlyph may have to add a glyph to the atlas, and if that clears it, the positions
        // collected earlier in this pass are stale. A changed generation reveals this, and the
        // second pass starts over with an empty list and fresh bounds.
        const std::uint32_t generation = font->atlasGeneration();
        placed.clear();
        minX = minY = 1e9f;
        maxX = maxY = -1e9f;
        float pen = 0;
        for (std::size_t i = 0; i < cps.size(); ++i) {
            const Font::Glyph& g = font->GetGlyph(cps[i], size);
            // A glyph without ink, such as a space, moves the pen but adds nothing to the bounds,
            // so spaces at the ends do not shift the centring.
            if (!g.empty) {
                placed.push_back({pen, g});
                minX = std::min(minX, pen + g.box.x * size), maxX = std::max(maxX, pen + g.box.xMax() * size);
                minY = std::min(minY, g.box.y * size), maxY = std::max(maxY, g.box.yMax() * size);
            }
            pen += (font->Advance(cps[i]) + (i + 1 < cps.size() ? font->Kerning(cps[i], cps[i + 1]) : 0.0f)) *
                   size;
        }
        if (font->atlasGeneration() == generation) break;
    }
    if (placed.empty()) return cover;
    // Centres the ink and not the advance widths. With ink from 4 to 40 and cx = 64, ox is 64 - 22
    // = 42 and the ink lands on 46..82. Rounding to whole pixels lets atlas pixels be copied one
    // to one without resampling.
    const float ox = std::round(cx - (maxX + minX) * 0.5f), oy = std::round(cy - (maxY + minY) * 0.5f);
    const Texture& atlas = *font->atlas();
    for (const Placed& p : placed) {
        const int dx0 = static_cast<int>(std::round(ox + p.x + p.g.box.x * size));
        const int dy0 = static_cast<int>(std::round(oy + p.g.box.y * size));
        const int ax = static_cast<int>(p.g.atlasPx.x), ay = static_cast<int>(p.g.atlasPx.y);
        const int gw = static_cast<int>(p.g.atlasPx.width), gh = static_cast<int>(p.g.atlasPx.height);
        for (int y = 0; y < gh; ++y)
            for (int x = 0; x < gw; ++x) {
                const int tx = dx0 + x, ty = dy0 + y;
                if (tx < 0 || ty < 0 || tx >= w || ty >= h) continue;
                float& c = cover[static_cast<std::size_t>(ty * w + tx)];
                // The maximum keeps overlapping glyph boxes from erasing each other with their
                // empty pixels, and keeps the sum from passing full coverage.
                c = std::max(c, atlas.GetPixel(ax + x, ay + y).a);
            }
    }
    return cover;
}

// ---- sprites ----

Color ToneColor(Tone tone) {
    switch (tone) {
        case Tone::affordable:
            return Color::FromBytes(255, 150, 36);
        case Tone::unaffordable:
            return Color::FromBytes(120, 126, 146);
        case Tone::action:
            return Color::FromBytes(64, 130, 236);
        case Tone::reward:
            return Color::FromBytes(178, 84, 230);
        case Tone::confirm:
            return Color::FromBytes(46, 184, 92);
        case Tone::cancel:
            return Color::FromBytes(226, 86, 76);
    }
    // Reached only by a value outside the enumerators, since each tone returns above.
    return Color::white();
}

namespace {
std::shared_ptr<Sprite> DrawButton(Color body);
}  // namespace

// The lookup inserts an empty entry for a new tone, which is drawn at once and then kept. Buttons
// of one tone share this sprite object, so changing it would change them all.
std::shared_ptr<Sprite> ButtonSprite(Tone tone) {
    static std::map<Tone, std::shared_ptr<Sprite>> cache;
    auto& s = cache[tone];
    if (!s) s = DrawButton(ToneColor(tone));
    return s;
}

std::shared_ptr<Sprite> ButtonSpriteOf(Color color) {
    static std::map<std::uint32_t, std::shared_ptr<Sprite>> cache;
    const Color32 c = Color32::From(color);
    // The key packs red, green and blue into 24 bits: 64, 130, 236 becomes 0x4082EC. Alpha is left
    // out and the face is drawn opaque, so colours that differ only in alpha share one picture,
    // and the caller must apply the transparency as a tint, as Restyle does.
    auto& s = cache[(static_cast<std::uint32_t>(c.r) << 16) | (static_cast<std::uint32_t>(c.g) << 8) | c.b];
    if (!s) s = DrawButton(Color{color.r, color.g, color.b, 1});
    return s;
}

namespace {
std::shared_ptr<Sprite> DrawButton(Color body) {
    std::shared_ptr<Sprite> s;
    // 72 x 72: radius 22, an 8-pixel lip; the body lit from above.
    const int n = 72;
    const float r = 22, lip = 8, edge = 2.5f;
    Raster img(n, n);
    const float c = n * 0.5f;
    auto outer = [=](float x, float y) { return sdf::RoundBox(x, y, c, c, c - 1, c - 1, r); };
    // The face is raised by half the lip and shortened by as much, which moves its bottom edge and
    // leaves its top in place. It covers y from 11.5 to 68.5, while the lip shape below starts at
    // 3.5, so 8 pixels of lip stay visible.
    auto face = [=](float x, float y) {
        return sdf::RoundBox(x, y + 0.0f, c, c + lip * 0.5f, c - 1 - edge, c - 1 - edge - lip * 0.5f,
                             r - edge);
    };
    img.Paint(outer, kInk);                                                               // outline
    // Adding to a distance shrinks the shape: 2.5 more leaves an ink rim of that width around the
    // lip colour.
    img.Paint([=](float x, float y) { return outer(x, y) + edge; }, Shade(body, 0.62f));  // the lip
    img.Shade(face, [=](float, float y) {
        return Mix(Shade(body, 0.92f), Shade(body, 1.18f), std::clamp((y - lip) / (n - lip), 0.0f, 1.0f));
    });
    // A soft highlight along the top edge.
    img.Paint([=](float x, float y) { return sdf::RoundBox(x, y, c, n - 1 - edge - 7, c - r, 2.5f, 2.5f); },
              Color{1, 1, 1, 0.35f});
    // OurButtonFace compares against this exact texture name. With a different one, Restyle would
    // no longer see that a button already has its face.
    s = Sprite::FromTexture(img.ToTexture("ui button"));
    // The fixed margins must hold the whole rounded corner of 22, and the second value also the
    // lip, giving 30 against 24 for the others. Smaller values would let corners or lip stretch
    // with the button.
    s->border = {r + 2, r + lip, r + 2, r + 2};
    return s;
}
}  // namespace

std::shared_ptr<Sprite> PanelSprite() {
    // Three nested shapes from one distance: ink outside, a rim starting 3 pixels in and the body
    // 7 pixels in, so the rim is 4 wide. The borders of 40 leave 16 of the 96 pixels in the middle
    // to stretch.
    static std::shared_ptr<Sprite> s = [] {
        const int n = 96;
        const float r = 36, c = n * 0.5f;
        Raster img(n, n);
        auto outer = [=](float x, float y) { return sdf::RoundBox(x, y, c, c, c - 1, c - 1, r); };
        img.Paint(outer, kInk);
        img.Paint([=](float x, float y) { return outer(x, y) + 3; }, Color::FromBytes(120, 140, 220));
        img.Shade([=](float x, float y) { return outer(x, y) + 7; },
                  [=](float, float y) { return Mix(Shade(kPanel, 0.85f), Shade(kPanel, 1.15f), y / n); });
        auto sp = Sprite::FromTexture(img.ToTexture("ui panel"));
        sp->border = {r + 4, r + 4, r + 4, r + 4};
        return sp;
    }();
    return s;
}

std::shared_ptr<Sprite> RoundSprite(Color color, int radius) { return UI::RoundedSprite(color, radius); }

namespace {

// Stars and gears as point lists around (cx, cy).
std::vector<Vector2> Star(float cx, float cy, float outer, float inner, int points, float turn = 90) {
    // Alternates outer and inner vertices at equal angles. Five points give ten vertices 36
    // degrees apart, and the default turn of 90 puts the first one straight up, as y grows upward.
    std::vector<Vector2> v;
    for (int i = 0; i < points * 2; ++i) {
        const float a = (turn + 180.0f * static_cast<float>(i) / static_cast<float>(points)) * mathf::Deg2Rad;
        const float rr = i % 2 ? inner : outer;
        v.push_back({cx + std::cos(a) * rr, cy + std::sin(a) * rr});
    }
    return v;
}

using Sdf = std::function<float(float, float)>;

// The shape first in ink grown by the outline, then in its colours.
void Outlined(Raster& img, const Sdf& shape, Color fill, float outline = 6) {
    // The order matters: the fill covers the middle of the wider ink shape and leaves a band of
    // `outline` pixels. A shape needs that much room inside the raster or its outline is cut off;
    // the gear reaches 48 + 9 + 6 = 63 of the 64 pixels from centre to edge.
    img.Paint(shape, kInk, outline);
    img.Shade(shape,
              [&](float, float y) { return Mix(Shade(fill, 0.85f), Shade(fill, 1.12f), y / img.height()); });
}

std::shared_ptr<Sprite> DrawIcon(Icon icon) {
    const int n = 128;
    const float c = 64;
    Raster img(n, n);
    switch (icon) {
        case Icon::money: {
            Sdf coin = [=](float x, float y) { return sdf::Circle(x, y, c, c, 52); };
            Outlined(img, coin, kGold);
            // The absolute value of a circle's distance turns it into a ring: radius 40 less 2.5
            // paints from 37.5 to 42.5.
            img.Paint([=](float x, float y) { return std::abs(sdf::Circle(x, y, c, c, 40)) - 2.5f; },
                      Color::FromBytes(200, 140, 20));
            img.PaintCoverage(TextCoverage("$", n, n, c, c, 60, 62), Color::FromBytes(150, 96, 10));
            break;
        }
        case Icon::gem: {
            std::vector<Vector2> outline{
                {c - 50, c + 18}, {c - 26, c + 46}, {c + 26, c + 46}, {c + 50, c + 18}, {c, c - 50}};
            Sdf g = [outline](float x, float y) { return sdf::Polygon(x, y, outline); };
            Outlined(img, g, kGemBlue);
            std::vector<Vector2> top{{c - 50, c + 18}, {c - 26, c + 46}, {c + 26, c + 46}, {c + 50, c + 18}};
            img.Paint([top](float x, float y) { return sdf::Polygon(x, y, top); }, Color{1, 1, 1, 0.35f});
            std::vector<Vector2> facet{{c - 20, c + 18}, {c + 20, c + 18}, {c, c - 46}};
            img.Paint([facet](float x, float y) { return sdf::Polygon(x, y, facet); }, Color{1, 1, 1, 0.25f});
            break;
        }
        case Icon::settings: {
            // Taking the minimum of distances joins shapes: a disc and eight thick spokes whose
            // ends reach radius 57 as teeth. The maximum with the negated inner circle then cuts
            // the hole of radius 16.
            Sdf gear = [=](float x, float y) {
                float d = sdf::Circle(x, y, c, c, 38);
                for (int i = 0; i < 8; ++i) {
                    const float a = static_cast<float>(i) * 45.0f * mathf::Deg2Rad;
                    d = std::min(d, sdf::Segment(x, y, c, c, c + std::cos(a) * 48, c + std::sin(a) * 48, 9));
                }
                return std::max(d, -sdf::Circle(x, y, c, c, 16));
            };
            Outlined(img, gear, Color::FromBytes(230, 234, 245));
            break;
        }
        case Icon::ranking: {
            Sdf cup = [=](float x, float y) {
                // The maximum with y - (c + 50) cuts off the part of the circle above that height,
                // and the box joined next forms the straight rim. Inner parts of the handle rings
                // vanish into the bowl in the final minimum.
                float bowl = std::max(sdf::Circle(x, y, c, c + 22, 36), y - (c + 50));
                bowl = std::min(bowl, sdf::RoundBox(x, y, c, c + 40, 36, 12, 4));
                float handles = std::min(std::abs(sdf::Circle(x, y, c - 36, c + 30, 14)) - 5,
                                         std::abs(sdf::Circle(x, y, c + 36, c + 30, 14)) - 5);
                float stem = sdf::RoundBox(x, y, c, c - 22, 8, 14, 2);
                float base = sdf::RoundBox(x, y, c, c - 44, 30, 9, 4);
                return std::min({bowl, handles, stem, base});
            };
            Outlined(img, cup, kGold);
            img.Paint([=](float x, float y) { return sdf::Polygon(x, y, Star(c, c + 28, 16, 7, 5)); },
                      Color::FromBytes(255, 250, 200));
            break;
        }
        case Icon::video: {
            Sdf body = [=](float x, float y) { return sdf::RoundBox(x, y, c, c, 54, 40, 16); };
            Outlined(img, body, ToneColor(Tone::reward));
            std::vector<Vector2> play{{c - 14, c - 22}, {c - 14, c + 22}, {c + 24, c}};
            // Growing by 2 also rounds the triangle's sharp corners, since the distance outside a
            // corner is measured to a point.
            img.Paint([play](float x, float y) { return sdf::Polygon(x, y, play); }, Color::white(), 2);
            break;
        }
        case Icon::level: {
            std::vector<Vector2> star = Star(c, c - 2, 56, 24, 5);
            Outlined(
                img, [star](float x, float y) { return sdf::Polygon(x, y, star); }, kGold, 5);
            break;
        }
        case Icon::lock: {
            Sdf lock = [=](float x, float y) {
                float body = sdf::RoundBox(x, y, c, c - 16, 42, 34, 10);
                // A ring 16 pixels thick, kept only above c + 10. The body reaches up to c + 18,
                // so the cut ends are hidden inside it.
                float shackle = std::max(std::abs(sdf::Circle(x, y, c, c + 18, 26)) - 8, (c + 10) - y);
                return std::min(body, shackle);
            };
            Outlined(img, lock, Color::FromBytes(250, 190, 60));
            img.Paint([=](float x, float y) { return sdf::Segment(x, y, c, c - 8, c, c - 26, 7); }, kInk);
            break;
        }
        case Icon::arrowDown: {
            std::vector<Vector2> arrow{{c - 22, c + 56}, {c + 22, c + 56}, {c + 22, c + 8}, {c + 50, c + 8},
                                       {c, c - 52},      {c - 50, c + 8},  {c - 22, c + 8}};
            Outlined(
                img, [arrow](float x, float y) { return sdf::Polygon(x, y, arrow); }, kGold);
            break;
        }
        case Icon::arrowRight: {
            std::vector<Vector2> arrow{{c - 56, c - 20}, {c - 56, c + 20}, {c - 4, c + 20}, {c - 4, c + 48},
                                       {c + 54, c},      {c - 4, c - 48},  {c - 4, c - 20}};
            Outlined(
                img, [arrow](float x, float y) { return sdf::Polygon(x, y, arrow); }, kCream);
            break;
        }
        case Icon::close: {
            Sdf cross = [=](float x, float y) {
                return std::min(sdf::Segment(x, y, c - 34, c - 34, c + 34, c + 34, 11),
                                sdf::Segment(x, y, c - 34, c + 34, c + 34, c - 34, 11));
            };
            Outlined(img, cross, kCream);
            break;
        }
    }
    return Sprite::FromTexture(img.ToTexture("ui icon"));
}

}  // namespace

std::shared_ptr<Sprite> IconSprite(Icon icon) {
    static std::map<Icon, std::shared_ptr<Sprite>> cache;
    auto& s = cache[icon];
    if (!s) s = DrawIcon(icon);
    return s;
}

// ---- elements ----

void Bounce(Transform* t) {
    if (!t) return;
    // Ends a punch still running, and the next line restores full size, so quick taps do not build
    // on a half-squashed scale. The control's resting scale must therefore be 1; another value
    // would be lost here.
    Tween::Kill(t, true);
    t->SetLocalScale({1, 1, 1});
    Tween::PunchScale(t, {-0.12f, -0.12f, 0}, 0.28f, 6, 0.6f);
}

// Sets face, state tints and label style. Each call with `bounce` adds another click listener, so
// pass false when changing the tone of a button that already bounces.
void StyleButton(Button* button, Tone tone, bool bounce) {
    if (!button) return;
    if (Image* img = button->image()) {
        img->sprite = ButtonSprite(tone);
        img->type = Image::Type::Sliced;
        img->color = Color::white();
    }
    button->transition = Button::Transition::ColorTint;
    button->colors.pressedColor = {0.8f, 0.8f, 0.84f, 1};
    button->colors.highlightedColor = {1, 1, 1, 1};
    button->colors.disabledColor = {0.7f, 0.7f, 0.74f, 0.8f};
    std::vector<Text*> labels;
    button->GetComponentsInChildren(labels, true);
    for (Text* t : labels) StyleLabel(t, true);
    if (bounce) {
        Transform* t = button->transform();
        // The listener holds a Ref and tests it at click time, so it does nothing once the
        // transform is gone.
        Ref<Transform> target(t);
        button->onClick.AddListener([target] {
            if (target) Bounce(target.get());
        });
    }
}

Button* MakeButton(const std::string& name, Transform* parent, Vector2 size, Tone tone,
                   const std::string& text, int fontSize) {
    Button* b = UI::CreateButton(name, parent, size, "", Color::white());
    if (!text.empty()) {
        // Centred on the face above the lip.
        Text* label = Label("Text", b->transform(), {size.x - 24, size.y}, {0, 3}, text, fontSize);
        label->alignment = TextAnchor::MiddleCenter;
    }
    // Comes after the label is made so that the style pass finds it; StyleLabel then sees the
    // outline and leaves it as it is.
    StyleButton(b, tone);
    return b;
}

namespace {
// Covers faces from both ButtonSprite and ButtonSpriteOf, since both are drawn by DrawButton.
bool OurButtonFace(const std::shared_ptr<Sprite>& s) {
    return s && s->texture && s->texture->name == "ui button";
}
// Rec. 709 weights, which add up to 1, applied to the stored sRGB values without linearising.
// kCream comes to about 0.97 and kInk to about 0.12, well on either side of the 0.45 limit in
// Restyle.
float Lightness(Color c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }
}  // namespace

// Can be run again on the same subtree: finished buttons are recognised by their face and finished
// labels by having a font, so no second click listener is added to them.
void Restyle(Transform* root) {
    if (!root) return;
    std::vector<Button*> buttons;
    root->gameObject()->GetComponentsInChildren(buttons, true);
    for (Button* b : buttons) {
        Image* img = b->image();
        // Skips buttons without an image, those already wearing the game's face, and nearly
        // invisible ones, which would otherwise gain a visible meaning as tap areas.
        if (!img || OurButtonFace(img->sprite) || img->color.a <= 0.01f) continue;
        if (b->transition == Button::Transition::None) continue;  // switches and tap areas keep their look
        // A white tint over a picture of its own: the colour (or the states' pictures) is the sprite's.
        if (img->sprite && img->color.r > 0.99f && img->color.g > 0.99f && img->color.b > 0.99f) continue;
        // The face must be chosen before the colour is overwritten below. The tint then becomes
        // white so the colour is not applied twice, and keeps the old alpha: a half-transparent
        // blue button gets an opaque blue face tinted at 0.5.
        img->sprite = ButtonSpriteOf(img->color);
        img->type = Image::Type::Sliced;
        img->color = Color{1, 1, 1, img->color.a};
        b->transition = Button::Transition::ColorTint;
        b->colors.pressedColor = {0.8f, 0.8f, 0.84f, 1};
        Ref<Transform> target(b->transform());
        b->onClick.AddListener([target] {
            if (target) Bounce(target.get());
        });
    }
    std::vector<Text*> texts;
    root->gameObject()->GetComponentsInChildren(texts, true);
    for (Text* t : texts)
        if (!t->font) StyleLabel(t, Lightness(t->color) > 0.45f);  // dark text on light cards: no outline
}

Image* DimBehind(Transform* panel) {
    // As a child of the panel it could stretch only to the panel's own rect, so it gets a fixed
    // size meant to reach well past the screen edges.
    Image* dim = UI::CreateImage("Dim", panel, {6000, 8000}, kBackdrop);
    dim->transform()->SetAsFirstSibling();
    return dim;
}

Image* IconImage(const std::string& name, Transform* parent, Icon icon, float size, Vector2 position) {
    Image* img = UI::CreateImage(name, parent, {size, size}, Color::white(), IconSprite(icon));
    img->raycastTarget = false;
    img->preserveAspect = true;
    UI::RectOf(img)->SetAnchoredPosition(position);
    return img;
}

Image* Backdrop(const std::string& name, Transform* parent) {
    // The zero size is a placeholder; Stretch below fits the layer to its parent, so the parent
    // must itself fill the screen.
    Image* dim = UI::CreateImage(name, parent, {0, 0}, kBackdrop);
    UI::RectOf(dim)->Stretch();
    return dim;
}

Image* Panel(const std::string& name, Transform* parent, Vector2 size) {
    Image* box = UI::CreateImage(name, parent, size, Color::white(), PanelSprite());
    // Without slicing, the sprite's borders are ignored and its rounded corners stretch with the
    // panel.
    box->type = Image::Type::Sliced;
    return box;
}

RectTransform* Element(const std::string& name, Transform* parent, Vector2 size, Vector2 anchor,
                       Vector2 position) {
    GameObject* go = GameObject::CreateWith<RectTransform>(name, parent);
    auto* rt = static_cast<RectTransform*>(go->transform());
    // Both anchors are the same point, so the size delta is the element's actual size and does not
    // follow the parent's.
    rt->SetAnchors(anchor, anchor);
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(position);
    return rt;
}

Image* Rounded(const std::string& name, Transform* parent, Vector2 size, Vector2 position, Color color,
               int radius, bool blocks) {
    // The sprite is drawn white and coloured by the image tint, so the colour can be changed later
    // through the image without a new picture.
    Image* img = UI::CreateImage(name, parent, size, color, UI::RoundedSprite(Color::white(), radius));
    img->type = Image::Type::Sliced;
    img->raycastTarget = blocks;
    UI::RectOf(img)->SetAnchoredPosition(position);
    return img;
}

// ---- screen ----

Rect SafeArea(int width, int height) { return Screen::SafeArea(width, height); }

}  // namespace ui_style
