// Text labels: rich-text tag parsing, line breaking, alignment, best fit and the glyph quads the
// renderer draws (with an outline, the outline quads first). Layout is cached and redone only
// when an input (text, settings, rect size, canvas scale, font atlas generation) changes.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/ui/ui_internal.h"

// ---- rich text ---------------------------------------------------------------------------------

namespace {

// Turns a label's string into positioned glyph quads. RichText::Parse splits the string into
// styled runs, DecodeUtf8 flattens them into one array of code points with size and colour,
// BreakLines cuts that array into index ranges, and PlaceGlyphs walks the visible ranges to emit
// quads. Text::EnsureLayout runs these steps in that order and stores the result with the key it
// was built from. The getters and OnPopulateMesh call it first, so a label is laid out on demand,
// when its result is read.
struct NamedColor {
    const char* name;
    std::uint32_t rgb;
};
constexpr NamedColor kNamedColors[] = {
    {"aqua", 0x00ffff},    {"black", 0x000000},    {"blue", 0x0000ff},      {"brown", 0xa52a2a},
    {"cyan", 0x00ffff},    {"darkblue", 0x0000a0}, {"fuchsia", 0xff00ff},   {"green", 0x008000},
    {"grey", 0x808080},    {"gray", 0x808080},     {"lightblue", 0xadd8e6}, {"lime", 0x00ff00},
    {"magenta", 0xff00ff}, {"maroon", 0x800000},   {"navy", 0x000080},      {"olive", 0x808000},
    {"orange", 0xffa500},  {"purple", 0x800080},   {"red", 0xff0000},       {"silver", 0xc0c0c0},
    {"teal", 0x008080},    {"white", 0xffffff},    {"yellow", 0xffff00},
};

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Strips one pair of double quotes. An opening quote without a closing one, or a lone quote
// character, clears `ok`; a value that does not start with a quote passes through unchanged.
std::string_view Unquote(std::string_view v, bool& ok) {
    ok = true;
    if (!v.empty() && v.front() == '"') {
        if (v.size() < 2 || v.back() != '"') {
            ok = false;
            return v;
        }
        return v.substr(1, v.size() - 2);
    }
    return v;
}

// Accepts #rrggbb, #rrggbbaa or a name from the table, matched exactly in lower case. `out` is
// written only on success, so a rejected value leaves the caller's colour alone.
bool ParseColorValue(std::string_view v, Color& out) {
    bool ok;
    v = Unquote(v, ok);
    if (!ok || v.empty()) return false;
    if (v.front() == '#') {
        std::string_view hex = v.substr(1);
        if (hex.size() != 6 && hex.size() != 8) return false;
        // Alpha starts at 255 for the six-digit form. "#ff8000" fills the first three bytes with
        // 255, 128 and 0 and leaves the fourth as it is.
        std::uint8_t b[4] = {0, 0, 0, 255};
        for (std::size_t i = 0; i < hex.size(); i += 2) {
            int hi = HexDigit(hex[i]), lo = HexDigit(hex[i + 1]);
            if (hi < 0 || lo < 0) return false;
            b[i / 2] = static_cast<std::uint8_t>(hi * 16 + lo);
        }
        out = Color::FromBytes(b[0], b[1], b[2], b[3]);
        return true;
    }
    for (const NamedColor& n : kNamedColors)
        if (v == n.name) {
            // The casts keep the low byte of each shift: for 0xffa500 the shift by 8 gives 0xffa5,
            // which is cut to 0xa5.
            out = Color::FromBytes(static_cast<std::uint8_t>(n.rgb >> 16),
                                   static_cast<std::uint8_t>(n.rgb >> 8), static_cast<std::uint8_t>(n.rgb));
            return true;
        }
    return false;
}

bool ParseSizeValue(std::string_view v, float& out) {
    bool ok;
    v = Unquote(v, ok);
    if (!ok || v.empty() || v.size() > 16) return false;
    // strtod needs a terminated string and a view has no terminator, hence the copy; the length
    // limit above keeps it short.
    std::string s(v);
    char* end = nullptr;
    double d = std::strtod(s.c_str(), &end);
    // The whole value must be consumed, so "14px" fails because parsing stops at the 'p'. Writing
    // !(d > 0) instead of d <= 0 also rejects NaN, and the upper bound rejects infinity.
    if (end != s.c_str() + s.size() || !(d > 0) || d > 10000) return false;
    out = static_cast<float>(d);
    return true;
}

}  // namespace

// Scans once, collecting plain characters in `buffer` and cutting a run whenever a tag changes the
// style. Colour and size have separate stacks, so their tags may overlap without nesting properly.
// A tag that is unknown, malformed or closes nothing stays in the text as typed, and a style left
// open lasts to the end.
void RichText::Parse(std::string_view text, std::vector<TextRun>& out) {
    out.clear();
    std::vector<Color> colors;
    std::vector<float> sizes;
    std::string buffer;
    auto flush = [&] {
        if (buffer.empty()) return;
        TextRun run;
        run.hasColor = !colors.empty();
        if (run.hasColor) run.color = colors.back();
        // Size 0 means no size tag is open; Decode then substitutes the label's own size.
        run.size = sizes.empty() ? 0.0f : sizes.back();
        // Text of equal style joins the previous run, so "a<color=red></color>b" yields the single
        // run "ab".
        if (!out.empty() && out.back().hasColor == run.hasColor &&
            (!run.hasColor || out.back().color == run.color) && out.back().size == run.size) {
            out.back().text += buffer;
        } else {
            run.text = std::move(buffer);
            out.push_back(std::move(run));
        }
        // After the move above the string's content is unspecified, so it must be cleared before
        // reuse.
        buffer.clear();
    };
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '<') {
            std::size_t close = text.find('>', i + 1);
            if (close != std::string_view::npos) {
                std::string_view tag = text.substr(i + 1, close - i - 1);
                bool taken = false;
                Color c;
                float sz;
                // In "a < b <color=red>" the first '<' pairs with the '>' of the real tag.
                // Rejecting a tag with another '<' inside keeps the first one as text, and the
                // scan reaches the real tag later.
                if (tag.find('<') != std::string_view::npos) {
                    taken = false;
                } else if (tag.rfind("color=", 0) == 0 && ParseColorValue(tag.substr(6), c)) {
                    // The collected text belongs to the old style, so it must be flushed before
                    // the stack changes. The other three tag branches keep the same order.
                    flush();
                    colors.push_back(c);
                    taken = true;
                } else if (tag == "/color" && !colors.empty()) {
                    flush();
                    colors.pop_back();
                    taken = true;
                } else if (tag.rfind("size=", 0) == 0 && ParseSizeValue(tag.substr(5), sz)) {
                    flush();
                    sizes.push_back(sz);
                    taken = true;
                } else if (tag == "/size" && !sizes.empty()) {
                    flush();
                    sizes.pop_back();
                    taken = true;
                }
                if (taken) {
                    i = close + 1;
                    continue;
                }
            }
        }
        buffer += text[i++];
    }
    flush();
}

// Joins the runs from Parse, so what counts as a tag here is exactly what the layout leaves out.
std::string RichText::Strip(std::string_view text) {
    std::vector<TextRun> runs;
    Parse(text, runs);
    std::string s;
    for (const TextRun& r : runs) s += r.text;
    return s;
}

// ---- layout ------------------------------------------------------------------------------------

namespace {

struct Ch {
    std::uint32_t cp;
    float size;  // before best-fit scaling
    Color32 color;
};

// Appends to `out`, so several runs can build one array. Malformed input becomes U+FFFD rather
// than an error.
void DecodeUtf8(std::string_view s, float size, Color32 color, std::vector<Ch>& out) {
    std::size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        std::uint32_t cp = 0xFFFD;
        int extra = 0;
        if (c < 0x80)
            cp = c;
        else if ((c & 0xE0) == 0xC0) {
            // The lead byte gives its low bits and each continuation byte adds six: 0xC3 0xA9
            // starts as 3 and becomes 3 * 64 + 0x29 = 0xE9.
            cp = c & 0x1F;
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            extra = 3;
        } else {
            out.push_back({0xFFFD, size, color});
            ++i;
            continue;
        }
        // The sequence would run past the end of the string, so one U+FFFD stands for what is left
        // and decoding stops.
        if (extra && i + static_cast<std::size_t>(extra) >= s.size()) {
            out.push_back({0xFFFD, size, color});
            break;
        }
        bool bad = false;
        for (int k = 1; k <= extra; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            if ((cc & 0xC0) != 0x80) {
                bad = true;
                break;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (bad) {
            out.push_back({0xFFFD, size, color});
            // Only the lead byte is skipped, so the byte that broke the sequence is decoded again
            // as a possible start of its own.
            ++i;
            continue;
        }
        // Carriage returns are dropped, which makes "\r\n" break a line just as "\n" does.
        if (cp != '\r') out.push_back({cp, size, color});
        i += static_cast<std::size_t>(extra) + 1;
    }
}

// A half-open range [begin, end) of indices into the Ch array, valid only with the array it was
// built from. `size` is the largest scaled character size on the line, and `height` includes the
// line spacing.
struct Line {
    std::size_t begin = 0, end = 0;
    float width = 0, size = 0, height = 0;
};

bool IsSpace(std::uint32_t cp) { return cp == ' ' || cp == '\t'; }

// Advance for a font size of 1; callers multiply by the character size. A tab counts as four
// spaces. Breaking and placing both use this, so measured and drawn widths agree.
float AdvanceOf(Font& f, std::uint32_t cp) { return cp == '\t' ? f.Advance(' ') * 4 : f.Advance(cp); }

// Breaks `chars` into lines (hard breaks at '\n'; with `wrap`, at the last space before the
// width runs out, or inside a word that is wider than the line).
void BreakLines(const std::vector<Ch>& chars, Font& font, float scaleMul, bool wrap, float width,
                float lineSpacing, float baseSize, std::vector<Line>& lines) {
    lines.clear();
    const std::size_t npos = static_cast<std::size_t>(-1);
    std::size_t begin = 0, i = 0, lastSpace = npos;
    float x = 0;
    // Measures the range afresh instead of using the running `x`, because a break at an earlier
    // space drops characters that `x` already counted.
    auto push = [&](std::size_t b, std::size_t e) {
        Line l;
        l.begin = b;
        l.end = e;
        float w = 0, size = 0;
        for (std::size_t k = b; k < e; ++k) {
            float s = chars[k].size * scaleMul;
            if (k > b) w += font.Kerning(chars[k - 1].cp, chars[k].cp) * s;
            w += AdvanceOf(font, chars[k].cp) * s;
            size = std::max(size, s);
        }
        l.width = w;
        // An empty line has no characters to take a size from, so the base size gives blank lines
        // their height.
        l.size = size > 0 ? size : baseSize * scaleMul;
        l.height = font.lineHeight() * l.size * lineSpacing;
        lines.push_back(l);
    };
    while (i < chars.size()) {
        const Ch& c = chars[i];
        if (c.cp == '\n') {
            push(begin, i);
            // The newline belongs to neither line, so a text that ends in one gets an empty last
            // line.
            begin = ++i;
            x = 0;
            lastSpace = npos;
            continue;
        }
        float s = c.size * scaleMul;
        float adv = AdvanceOf(font, c.cp) * s + (i > begin ? font.Kerning(chars[i - 1].cp, c.cp) * s : 0.0f);
        // The `i > begin` test puts at least one character on each wrapped line; without it a rect
        // narrower than a glyph would loop forever. The small tolerance keeps rounding from
        // wrapping text that fits exactly.
        if (wrap && i > begin && x + adv > width + 1e-3f) {
            if (IsSpace(c.cp)) {  // the break eats the space
                push(begin, i);
                begin = ++i;
            } else if (lastSpace != npos && lastSpace > begin) {
                push(begin, lastSpace);
                begin = i = lastSpace + 1;
            } else {
                push(begin, i);
                begin = i;
            }
            x = 0;
            lastSpace = npos;
            continue;
        }
        if (IsSpace(c.cp)) lastSpace = i;
        x += adv;
        ++i;
    }
    // Runs even when nothing is left, so empty text still yields one line with a height.
    push(begin, chars.size());
}

void Measure(const std::vector<Line>& lines, float& maxWidth, float& height) {
    maxWidth = 0;
    height = 0;
    for (const Line& l : lines) {
        maxWidth = std::max(maxWidth, l.width);
        height += l.height;
    }
}

}  // namespace

namespace {

// The steps of Text::EnsureLayout.

void Decode(const std::string& text, bool rich, float base, const Color& color, std::vector<Ch>& chars) {
    Color32 c32 = Color32::From(color);
    // Each decoded character uses up at least one byte, so the byte count is an upper bound.
    chars.reserve(text.size());
    if (rich) {
        thread_local std::vector<TextRun> runs;
        runs.clear();
        RichText::Parse(text, runs);
        // A colour tag replaces the label's colour but is multiplied by the label's alpha, so
        // tagged words fade together with the rest.
        for (const TextRun& run : runs)
            DecodeUtf8(run.text, run.size > 0 ? run.size : base,
                       run.hasColor ? Color32::From(run.color * Color(1, 1, 1, color.a)) : c32, chars);
    } else {
        DecodeUtf8(text, base, c32, chars);
    }
}

// Best fit: the largest size in [min, max] whose layout fits the rect.
int BestFitSize(const std::vector<Ch>& chars, Font& f, bool wrap, const Rect& r, float lineSpacing,
                float base, int minSize, int maxSize, std::vector<Line>& lines) {
    // The limits may come in either order. When no size fits, the smaller one is returned.
    int lo = std::min(minSize, maxSize), hi = std::max(minSize, maxSize);
    int best = lo;
    float w = 0, h = 0;
    // Binary search, which relies on smaller sizes fitting whenever a larger one does. With 10 to
    // 40 it tries 25; if that fits it goes on with 26 to 40, otherwise with 10 to 24.
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        // A factor instead of a size keeps rich-text proportions: with base 20 and mid 10, a run
        // of size 30 is tried at 15. The caller must ensure `base` is not zero.
        float m = static_cast<float>(mid) / base;
        BreakLines(chars, f, m, wrap, r.width, lineSpacing, base, lines);
        Measure(lines, w, h);
        if (w <= r.width + 1e-3f && h <= r.height + 1e-3f) {
            best = mid;
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    // `lines` now holds the last size tried, which need not be the best one, so the caller has to
    // break the lines again.
    return best;
}

// Vertical truncation keeps the lines that fit entirely; `totalH` is their height.
std::size_t VisibleLines(const std::vector<Line>& lines, bool truncate, float height, float& totalH) {
    totalH = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Stops at the first line that does not fit: in a height of 50, three lines of 20 give two
        // visible lines and a total of 40.
        if (truncate && totalH + lines[i].height > height + 1e-3f) return i;
        totalH += lines[i].height;
    }
    return lines.size();
}

struct OutlineStyle {
    float width = 0;  // local units
    Color32 color;
};

// Glyph quads of the visible lines, aligned in the rect, and with an outline their outline quads;
// uv in atlas pixels.
void PlaceGlyphs(const std::vector<Ch>& chars, const std::vector<Line>& lines, std::size_t visible, Font& f,
                 float scaleMul, float scale, const Rect& r, TextAnchor alignment, float totalH,
                 const OutlineStyle& outline, std::vector<GlyphQuad>& glyphs,
                 std::vector<GlyphQuad>& outlines) {
    int a = static_cast<int>(alignment);
    // Relies on the enum running left, centre, right within each row and rows going from top to
    // bottom. Value 5 gives column 2 and row 1: right, middle.
    int col = a % 3, row = a / 3;
    // Y grows upwards, so lines are placed from the top edge down. For a middle row in a rect from
    // 0 to 100 with 40 of text, the top is 100 - 30 = 70 and the block ends at 30.
    float top = row == 0 ? r.yMax() : row == 1 ? r.yMax() - (r.height - totalH) * 0.5f : r.y + totalH;
    float lineTop = top;
    for (std::size_t li = 0; li < visible; ++li) {
        const Line& l = lines[li];
        float plain = f.lineHeight() * l.size;
        // The room added by line spacing is split evenly above and below the line. With a plain
        // height of 24 and spacing 1.5 the line is 36 high, so the text starts 6 lower.
        float baseline = lineTop - (l.height - plain) * 0.5f - f.ascent() * l.size;
        float x = col == 0 ? r.x : col == 1 ? r.x + (r.width - l.width) * 0.5f : r.xMax() - l.width;
        for (std::size_t i = l.begin; i < l.end; ++i) {
            const Ch& ch = chars[i];
            float s = ch.size * scaleMul;
            if (i > l.begin) x += f.Kerning(chars[i - 1].cp, ch.cp) * s;
            // The glyph is requested at its size in screen pixels to stay sharp on a scaled
            // canvas, while the quad uses `s` and so remains in local units.
            Font::Glyph g = f.GetGlyph(ch.cp, s * scale);
            if (!g.empty && outline.width > 0 && s > 0) {
                // The outline image is drawn at s / raster size local units per atlas pixel.
                const float raster = static_cast<float>(Font::RasterSizeFor(s * scale));
                // Converts the outline width to atlas pixels: a width of 2 with s = 20 and a
                // raster size of 40 asks for 4.
                Font::Glyph o = f.GetOutlineGlyph(ch.cp, s * scale, outline.width * raster / s);
                if (!o.empty) {
                    Color32 c = outline.color;
                    // Multiplying by the glyph's alpha makes the outline fade with its letter.
                    c.a = static_cast<std::uint8_t>(outline.color.a * ch.color.a / 255);
                    outlines.push_back(
                        {{x + o.box.x * s, baseline + o.box.y * s, o.box.width * s, o.box.height * s},
                         o.atlasPx,
                         c,
                         ch.cp});
                }
            }
            // Blank glyphs such as spaces get no quad, but the pen still moves on below.
            if (!g.empty)
                glyphs.push_back(
                    {{x + g.box.x * s, baseline + g.box.y * s, g.box.width * s, g.box.height * s},
                     g.atlasPx,
                     ch.color,
                     ch.cp});
            x += AdvanceOf(f, ch.cp) * s;
        }
        lineTop -= l.height;
    }
}

}  // namespace

Font* Text::activeFont() const { return font ? font.get() : Font::Default().get(); }

// Must come from the same font the layout used, because the quads' uv refer to that atlas.
std::shared_ptr<Texture> Text::mainTexture() const { return activeFont()->atlas(); }

// Collects the settings that decide whether a cached layout still holds. The string is not part of
// it; EnsureLayout compares that separately.
Text::Key Text::LayoutKey(const Font& f, const Rect& r, float scale) const {
    Key k;
    k.font = &f;
    k.generation = f.atlasGeneration();
    k.fontSize = fontSize;
    k.minSize = resizeTextMinSize;
    k.maxSize = resizeTextMaxSize;
    // Rounding to thousandths keeps float noise in the canvas scale from forcing a new layout:
    // 1.0004 and 1.0 both give 1000.
    k.scaleMilli = static_cast<int>(std::lround(scale * 1000.0f));
    k.lineSpacing = lineSpacing;
    k.width = r.width;
    k.height = r.height;
    k.rich = supportRichText;
    k.bestFit = resizeTextForBestFit;
    k.alignment = alignment;
    k.hwrap = horizontalOverflow;
    k.vwrap = verticalOverflow;
    k.color = color;
    k.outlineColor = outlineColor;
    k.outlineWidth = outlineWidth;
    return k;
}

// Rebuilds the cached layout unless key and text both match the last one. Without a RectTransform
// the rect is empty, and without a canvas the scale is 1.
void Text::EnsureLayout() {
    Font& f = *activeFont();
    RectTransform* rt = rectTransform();
    Rect r = rt ? rt->rect() : Rect{};
    Canvas* cv = canvas();
    float scale = cv ? cv->scaleFactor() : 1.0f;
    Key k = LayoutKey(f, r, scale);
    if (laidOut_ && k == key_ && keyText_ == text_) return;

    for (int attempt = 0; attempt < 2; ++attempt) {
        std::uint32_t generation = f.atlasGeneration();
        float base = static_cast<float>(std::max(fontSize, 0));
        // Scratch kept across layouts: a label whose text changes every frame allocates nothing.
        thread_local std::vector<Ch> chars;
        thread_local std::vector<Line> lines;
        chars.clear();
        Decode(text_, supportRichText, base, color, chars);
        bool wrap = horizontalOverflow == HorizontalWrapMode::Wrap;

        // Preferred sizes at the label's own font size.
        float w = 0, h = 0;
        // Preferred width is measured without wrapping, so it does not depend on the rect.
        // Preferred height is measured below at the rect's current width, since wrapping decides
        // the number of lines.
        BreakLines(chars, f, 1.0f, false, 0, lineSpacing, base, lines);
        Measure(lines, preferredWidth_, h);
        BreakLines(chars, f, 1.0f, wrap, r.width, lineSpacing, base, lines);
        Measure(lines, w, preferredHeight_);

        float scaleMul = 1.0f;
        usedSize_ = fontSize;
        // A positive font size is required because the factor below divides by it.
        if (resizeTextForBestFit && fontSize > 0) {
            usedSize_ = BestFitSize(chars, f, wrap, r, lineSpacing, base, resizeTextMinSize,
                                    resizeTextMaxSize, lines);
            scaleMul = static_cast<float>(usedSize_) / base;
        }
        BreakLines(chars, f, scaleMul, wrap, r.width, lineSpacing, base, lines);

        float totalH = 0;
        std::size_t visible =
            VisibleLines(lines, verticalOverflow == VerticalWrapMode::Truncate, r.height, totalH);
        lines_ = static_cast<int>(visible);
        glyphs_.clear();
        outlines_.clear();
        const OutlineStyle outline{std::max(outlineWidth, 0.0f), Color32::From(outlineColor)};
        PlaceGlyphs(chars, lines, visible, f, scaleMul, scale, r, alignment, totalH, outline, glyphs_,
                    outlines_);
        if (generation != f.atlasGeneration() && attempt == 0) {
            // The atlas grew or was cleared meanwhile; lay out again against its final state.
            continue;
        }
        // Glyph requests can resize the atlas, so pixel uv are normalised only after placement, by
        // the size the atlas has then.
        float W = static_cast<float>(f.atlas()->width()), H = static_cast<float>(f.atlas()->height());
        for (auto* quads : {&glyphs_, &outlines_})
            for (GlyphQuad& q : *quads) q.uv = {q.uv.x / W, q.uv.y / H, q.uv.width / W, q.uv.height / H};
        break;
    }
    // Placing glyphs may itself have advanced the generation. Keeping the value from before would
    // make the next call lay out again for nothing.
    k.generation = f.atlasGeneration();
    key_ = k;
    keyText_ = text_;
    laidOut_ = true;
}

// Measured at `fontSize`, even when best fit draws the text at another size.
float Text::preferredWidth() {
    EnsureLayout();
    return preferredWidth_;
}
float Text::preferredHeight() {
    EnsureLayout();
    return preferredHeight_;
}
// The reference points at the cached vector, whose contents the next layout replaces.
const std::vector<GlyphQuad>& Text::glyphs() {
    EnsureLayout();
    return glyphs_;
}
const std::vector<GlyphQuad>& Text::outlineGlyphs() {
    EnsureLayout();
    return outlines_;
}
// Counts the lines left after vertical truncation, not those the text would need.
int Text::lineCount() {
    EnsureLayout();
    return lines_;
}
int Text::fontSizeUsed() {
    EnsureLayout();
    return usedSize_;
}

// Appends to whatever `out` already holds, reserving six vertices per quad. Outline quads go first
// so that the letters are drawn over the outlines of their neighbours.
void Text::OnPopulateMesh(std::vector<UIVertex>& out) {
    EnsureLayout();
    out.reserve(out.size() + (outlines_.size() + glyphs_.size()) * 6);
    for (auto* quads : {&outlines_, &glyphs_})
        for (const GlyphQuad& q : *quads)
            AddQuad(out, {q.rect.x, q.rect.y}, {q.rect.xMax(), q.rect.yMax()}, {q.uv.x, q.uv.y},
                    {q.uv.xMax(), q.uv.yMax()}, q.color);
}

// Text is written through SetText rather than to the field. The preferred sizes have only a
// getter, and reading one can trigger a layout.
void Text::Reflect(TypeBuilder<Text>& t) {
    t.Base<Graphic>()
        .Property("text", &Text::text, &Text::SetText)
        .Field("fontSize", &Text::fontSize)
        .Field("lineSpacing", &Text::lineSpacing)
        .Field("supportRichText", &Text::supportRichText)
        .Field("alignment", &Text::alignment)
        .Field("horizontalOverflow", &Text::horizontalOverflow)
        .Field("verticalOverflow", &Text::verticalOverflow)
        .Field("resizeTextForBestFit", &Text::resizeTextForBestFit)
        .Field("resizeTextMinSize", &Text::resizeTextMinSize)
        .Field("resizeTextMaxSize", &Text::resizeTextMaxSize)
        .Field("outlineWidth", &Text::outlineWidth)
        .Field("outlineColor", &Text::outlineColor)
        .Property("preferredWidth", &Text::preferredWidth)
        .Property("preferredHeight", &Text::preferredHeight);
}
REGISTER_TYPE(Text);
