// Drawing a chart into an RGB canvas and writing it as a PNG.
#include "bot/Plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

#include "platform/ui.h"

namespace bot::plot {

namespace {

// A chart becomes a PNG in one pass: Write scans the data for its ranges, widens the y range to
// round ticks, paints grid, marks, lines and legend into a float Canvas, then rounds that to bytes
// and hands it to stb. Everything ends in Canvas::Blend, so painting order is stacking order:
// later shapes cover earlier ones. Writer places text by the font's metrics and copies glyphs out
// of its atlas, while Segment draws the data lines and the legend's samples.
const Rgb kInk{34, 38, 46}, kGrid{226, 229, 234}, kAxis{120, 126, 136}, kBack{255, 255, 255};

// Channels stay floats until the file is written, so many partial blends on one pixel do not each
// lose a rounding step.
struct Canvas {
    int w, h;
    std::vector<float> px;  // RGB, 0..255, rows top-down
    Canvas(int width, int height)
        : w(width), h(height), px(static_cast<std::size_t>(width * height * 3), 255.0f) {}
    // Moves the pixel towards c by the share a: black at 0.5 over white leaves 127.5. Pixels
    // outside the canvas are dropped here, which lets Segment and Blit pass coordinates that
    // overhang an edge.
    void Blend(int x, int y, Rgb c, float a) {
        if (x < 0 || y < 0 || x >= w || y >= h || a <= 0) return;
        a = std::min(a, 1.0f);
        float* p = &px[static_cast<std::size_t>((y * w + x) * 3)];
        p[0] += (c.r - p[0]) * a;
        p[1] += (c.g - p[1]) * a;
        p[2] += (c.b - p[2]) * a;
    }
    // The far edges x1 and y1 are exclusive, so a one-pixel rule is written as y to y + 1. The box
    // is cut to the canvas before the loops run.
    void Fill(int x0, int y0, int x1, int y1, Rgb c, float a = 1) {
        for (int y = std::max(0, y0); y < std::min(h, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(w, x1); ++x) Blend(x, y, c, a);
    }
};

// An anti-aliased segment of width `width`: each pixel takes the coverage of its distance.
void Segment(Canvas& c, double x0, double y0, double x1, double y1, Rgb color, float width, int clipX0,
             int clipY0, int clipX1, int clipY1) {
    // Coverage reaches zero half a pixel beyond the half width, so a margin of one whole pixel
    // keeps the soft edge inside the box scanned below.
    const double r = width * 0.5 + 1.0;
    // Unlike Canvas::Fill, the clip bounds are inclusive at both ends, which is why the legend
    // passes width - 1 and height - 1.
    const int bx0 = std::max(clipX0, static_cast<int>(std::floor(std::min(x0, x1) - r)));
    const int bx1 = std::min(clipX1, static_cast<int>(std::ceil(std::max(x0, x1) + r)));
    const int by0 = std::max(clipY0, static_cast<int>(std::floor(std::min(y0, y1) - r)));
    const int by1 = std::min(clipY1, static_cast<int>(std::ceil(std::max(y0, y1) + r)));
    const double dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
    for (int y = by0; y <= by1; ++y)
        for (int x = bx0; x <= bx1; ++x) {
            const double px = x + 0.5, py = y + 0.5;
            // Projects the pixel centre onto the segment, 0 being the start and 1 the end.
            // Clamping t gives round caps, and a zero-length segment keeps t at 0 and comes out as
            // a dot instead of dividing by zero.
            double t = len2 > 0 ? ((px - x0) * dx + (py - y0) * dy) / len2 : 0;
            t = std::clamp(t, 0.0, 1.0);
            const double ex = x0 + t * dx - px, ey = y0 + t * dy - py;
            const double d = std::sqrt(ex * ex + ey * ey);
            // With width 3 the coverage is full up to 1 pixel from the centre line, 0.5 at 1.5
            // pixels and nothing from 2 pixels on.
            const float cover = static_cast<float>(std::clamp(width * 0.5 + 0.5 - d, 0.0, 1.0));
            // Where segments of one line meet, the darker coverage wins instead of adding up.
            if (cover > 0) c.Blend(x, y, color, cover * 0.9f);
        }
}

// UTF-8 to code points (bad bytes read as '?').
std::vector<std::uint32_t> Decode(const std::string& s) {
    std::vector<std::uint32_t> out;
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        // The leading bits of the first byte give the sequence length; 0 marks a byte that cannot
        // start one, such as a stray continuation byte.
        int n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        // Only one byte is consumed on a bad start or a sequence cut off by the end of the string,
        // so decoding picks up again at the next byte.
        if (n == 0 || i + static_cast<std::size_t>(n) > s.size()) {
            out.push_back('?');
            ++i;
            continue;
        }
        // Masks off the length bits, then each further byte adds six bits: C3 A9 gives 3, then 3
        // << 6 | 0x29, which is E9.
        std::uint32_t cp = n == 1 ? b : b & (0xFF >> (n + 1));
        for (int k = 1; k < n; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]) & 0x3F);
        out.push_back(cp);
        i += static_cast<std::size_t>(n);
    }
    return out;
}

// Measures and draws single lines of text. Width and Draw must add up kerning and advance in the
// same way, or centred and right-aligned text would shift.
class Writer {
public:
    explicit Writer(std::shared_ptr<Font> font) : font_(std::move(font)) {}

    float Width(const std::string& text, int size) {
        // Without a font the width is guessed at 0.55 of the size per byte, so the layout still
        // gets a figure although Draw then paints nothing.
        if (!font_) return static_cast<float>(text.size()) * size * 0.55f;
        float w = 0;
        std::uint32_t prev = 0;
        for (std::uint32_t cp : Decode(text)) {
            w += (font_->Kerning(prev, cp) + font_->Advance(cp)) * static_cast<float>(size);
            prev = cp;
        }
        return w;
    }

    // `align`: 0 left, 0.5 centre, 1 right of x; y is the baseline.
    void Draw(Canvas& c, const std::string& text, float x, float y, int size, Rgb color, float align = 0) {
        if (!font_ || !font_->valid()) return;
        // The glyph is fetched at a raster size the font chooses, which may differ from the size
        // wanted; scale converts atlas pixels to canvas pixels.
        const int raster = Font::RasterSizeFor(static_cast<float>(size));
        const float scale = static_cast<float>(size) / static_cast<float>(raster);
        float pen = x - Width(text, size) * align;
        std::uint32_t prev = 0;
        for (std::uint32_t cp : Decode(text)) {
            // Kerning belongs between the previous glyph and this one, so it moves the pen before
            // the glyph is placed, and the advance moves it afterwards.
            pen += font_->Kerning(prev, cp) * static_cast<float>(size);
            const Font::Glyph& g = font_->GetGlyph(cp, static_cast<float>(raster));
            if (!g.empty) Blit(c, g, pen, y, size, scale, color);
            pen += font_->Advance(cp) * static_cast<float>(size);
            prev = cp;
        }
    }

private:
    void Blit(Canvas& c, const Font::Glyph& g, float pen, float baseline, int size, float scale, Rgb color) {
        const Texture& atlas = *font_->atlas();
        const int ax = static_cast<int>(g.atlasPx.x), ay = static_cast<int>(g.atlasPx.y);
        const int gw = static_cast<int>(g.atlasPx.width), gh = static_cast<int>(g.atlasPx.height);
        const float left = pen + g.box.x * static_cast<float>(size);
        // The glyph box is measured upwards from the baseline in units of the font size, while
        // canvas rows run downwards, hence the subtraction of the box's upper edge.
        const float top = baseline - (g.box.y + g.box.height) * static_cast<float>(size);
        const int ow = static_cast<int>(std::ceil(static_cast<float>(gw) * scale));
        const int oh = static_cast<int>(std::ceil(static_cast<float>(gh) * scale));
        for (int oy = 0; oy < oh; ++oy)
            for (int ox = 0; ox < ow; ++ox) {
                // Nearest atlas pixel (the atlas keeps rows bottom-up).
                const int sx = std::min(gw - 1, static_cast<int>(static_cast<float>(ox) / scale));
                const int sy = std::min(gh - 1, static_cast<int>(static_cast<float>(oy) / scale));
                // Row 0 of the output is the glyph's top, which is the last of its rows in the
                // atlas.
                const int row = ay + gh - 1 - sy;
                // Four bytes per atlas pixel, of which the fourth, alpha, serves as the coverage;
                // the colour comes from the caller.
                const std::size_t i =
                    (static_cast<std::size_t>(row) * static_cast<std::size_t>(atlas.width()) +
                     static_cast<std::size_t>(ax + sx)) *
                        4 +
                    3;
                c.Blend(static_cast<int>(std::lround(left)) + ox, static_cast<int>(std::lround(top)) + oy,
                        color, atlas.pixels()[i] / 255.0f);
            }
    }

    std::shared_ptr<Font> font_;
};

// Rounds a positive step up to 1, 2, 5 or 10 times a power of ten: 16.7 has p = 10 and f = 1.67,
// so it becomes 20. Rounding up means no more intervals than were asked for.
double Nice(double raw) {
    const double p = std::pow(10.0, std::floor(std::log10(raw)));
    const double f = raw / p;
    return (f <= 1 ? 1 : f <= 2 ? 2 : f <= 5 ? 5 : 10) * p;
}

}  // namespace

// Gives the round values inside lo to hi, so the ends themselves need not be ticks: 0 to 95 with
// target 6 has step 20 and stops at 80. An empty or reversed range gives lo alone.
std::vector<double> LinearTicks(double lo, double hi, int target) {
    std::vector<double> ticks;
    if (!(hi > lo) || target < 1) return {lo};
    const double step = Nice((hi - lo) / target);
    // The small tolerances keep an end that is itself a tick from being lost to floating-point
    // error, and a value that should be zero is set to exactly 0.
    for (double t = std::ceil(lo / step - 1e-9) * step; t <= hi + step * 1e-9; t += step)
        ticks.push_back(std::abs(t) < step * 1e-9 ? 0.0 : t);
    return ticks;
}

// Powers of ten from the decade at or below lo: 30 to 2000 gives 10, 100, 1000 and 10000. A lower
// bound of zero or less has no logarithm and gives an empty list, so callers that use front() must
// pass a positive one.
std::vector<double> LogTicks(double lo, double hi) {
    std::vector<double> ticks;
    if (!(lo > 0) || !(hi >= lo)) return ticks;
    const int a = static_cast<int>(std::floor(std::log10(lo) + 1e-9));
    const int b = static_cast<int>(std::ceil(std::log10(hi) - 1e-9));
    // Beyond ten decades only every second power is listed, to keep the labels apart.
    const int every = b - a > 10 ? 2 : 1;
    for (int k = a; k <= b; k += every) ticks.push_back(std::pow(10.0, k));
    return ticks;
}

// Scales by thousands and adds the unit: 1500 becomes 1.5K and 12300 becomes 12K. The factor
// 0.9999 moves values just short of a unit up to it, so 999.95 reads 1K and not 1000.
std::string TickLabel(double v) {
    static const char* kUnits[] = {"", "K", "M", "B", "T", "aa", "ab"};
    const double a = std::abs(v);
    int u = 0;
    double s = v;
    while (u + 1 < static_cast<int>(std::size(kUnits)) && a >= std::pow(1000.0, u + 1) * 0.9999) ++u;
    s = v / std::pow(1000.0, u);
    char buf[32];
    if (std::abs(s - std::round(s)) < 1e-6)
        std::snprintf(buf, sizeof buf, "%.0f%s", s, kUnits[u]);
    else if (std::abs(s) >= 10)
        std::snprintf(buf, sizeof buf, "%.0f%s", s, kUnits[u]);
    else {
        std::snprintf(buf, sizeof buf, "%.2g%s", s, kUnits[u]);
    }
    return buf;
}

// Colours repeat after the eighth, so index 8 looks like index 0.
Rgb Palette(int i) {
    static const Rgb kColors[] = {{31, 119, 180}, {255, 127, 14}, {44, 160, 44}, {148, 103, 189},
                                  {214, 39, 40},  {23, 190, 207}, {140, 86, 75}, {188, 189, 34}};
    return kColors[static_cast<std::size_t>(i) % std::size(kColors)];
}

// Returns false and sets why when the size is too small or the file cannot be written; on success
// why is left untouched.
bool Write(const Chart& chart, const std::string& path, int width, int height, std::string& why) {
    if (width < 200 || height < 150) {
        why = "chart too small";
        return false;
    }
    Writer text(Font::Default());
    Canvas c(width, height);

    // Ranges.
    double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
    for (const Line& l : chart.lines)
        for (std::size_t i = 0; i < l.x.size() && i < l.y.size(); ++i) {
            // On a log axis, values of zero or less have no position and must not reach the range.
            if (!std::isfinite(l.x[i]) || !std::isfinite(l.y[i]) || (chart.logY && l.y[i] <= 0)) continue;
            x0 = std::min(x0, l.x[i]);
            x1 = std::max(x1, l.x[i]);
            y0 = std::min(y0, l.y[i]);
            y1 = std::max(y1, l.y[i]);
        }
    // No usable point leaves the start values crossed, and a default range then yields an empty
    // but valid chart.
    if (x0 > x1) x0 = 0, x1 = 1, y0 = chart.logY ? 1 : 0, y1 = chart.logY ? 10 : 1;
    // A single x value would make X divide by zero.
    if (x1 <= x0) x1 = x0 + 1;
    std::vector<double> yTicks;
    if (chart.logY) {
        // At least one full decade is spanned, so the two log ends differ even for constant data:
        // a flat 50 gets an axis from 10 to 1000.
        yTicks = LogTicks(y0, std::max(y1, y0 * 10));
        y0 = yTicks.front();
        y1 = yTicks.back();
    } else {
        if (chart.yFromZero) y0 = std::min(0.0, y0);
        if (y1 <= y0) y1 = y0 + 1;
        yTicks = LinearTicks(y0, y1, 6);
        const double step = yTicks.size() > 1 ? yTicks[1] - yTicks[0] : 1;
        // Adds a tick at either end where the data runs past the last one, so the axis ends on
        // labelled values: 0 to 95 with ticks up to 80 gains 100.
        if (yTicks.back() < y1 - 1e-9) yTicks.push_back(yTicks.back() + step);
        if (yTicks.front() > y0 + 1e-9) yTicks.insert(yTicks.begin(), yTicks.front() - step);
        y0 = yTicks.front();
        y1 = yTicks.back();
    }
    // The x range is not widened to its ticks, so the data fills the frame from side to side.
    const std::vector<double> xTicks = LinearTicks(x0, x1, 8);

    // Frame: room for the widest tick label on the left.
    const int small = 16, big = 24;
    float labelW = 0;
    for (double t : yTicks) labelW = std::max(labelW, text.Width(chart.yPrefix + TickLabel(t), small));
    const int left = static_cast<int>(labelW) + 22, right = width - 24, top = 64, bottom = height - 54;
    auto X = [&](double v) { return left + (v - x0) / (x1 - x0) * (right - left); };
    // Maps a value to a canvas row, larger values higher up. It uses the widened y0 and y1, so it
    // has to come after the tick adjustment.
    auto Y = [&](double v) {
        const double f = chart.logY ? (std::log10(v) - std::log10(y0)) / (std::log10(y1) - std::log10(y0))
                                    : (v - y0) / (y1 - y0);
        return bottom - f * (bottom - top);
    };

    c.Fill(0, 0, width, height, kBack);
    text.Draw(c, chart.title, static_cast<float>(left), 28, big, kInk);
    text.Draw(c, chart.yLabel, static_cast<float>(left), 52, small, kAxis);
    text.Draw(c, chart.xLabel, (left + right) * 0.5f, static_cast<float>(height) - 10, small, kAxis, 0.5f);
    for (double t : yTicks) {
        const int y = static_cast<int>(std::lround(Y(t)));
        c.Fill(left, y, right, y + 1, kGrid);
        text.Draw(c, chart.yPrefix + TickLabel(t), static_cast<float>(left - 8), static_cast<float>(y + 6),
                  small, kInk, 1.0f);
    }
    for (double t : xTicks) {
        const int x = static_cast<int>(std::lround(X(t)));
        c.Fill(x, top, x + 1, bottom, kGrid);
        text.Draw(c, TickLabel(t), static_cast<float>(x), static_cast<float>(bottom + 22), small, kInk, 0.5f);
    }
    for (const Chart::Mark& m : chart.marks) {
        if (m.x < x0 || m.x > x1) continue;
        const int x = static_cast<int>(std::lround(X(m.x)));
        // Dashes of five pixels with gaps of five, the last one cut at the axis.
        for (int y = top; y < bottom; y += 10) c.Fill(x, y, x + 2, std::min(y + 5, bottom), kAxis);
        text.Draw(c, m.label, static_cast<float>(x + 5), static_cast<float>(top + 16), small, kAxis);
    }
    c.Fill(left, bottom, right, bottom + 1, kAxis);
    c.Fill(left, top, left + 1, bottom, kAxis);

    // Lines, thinned to what a pixel can show.
    for (const Line& l : chart.lines) {
        // px and py hold the last point drawn, not the last one read. Small moves therefore add up
        // until they are worth a segment, and a skipped value is bridged by a straight join to the
        // next usable one.
        bool have = false;
        double px = 0, py = 0;
        for (std::size_t i = 0; i < l.x.size() && i < l.y.size(); ++i) {
            if (!std::isfinite(l.y[i]) || (chart.logY && l.y[i] <= 0)) continue;
            const double qx = X(l.x[i]), qy = Y(std::clamp(l.y[i], y0, y1));
            if (!have) {
                px = qx, py = qy, have = true;
                continue;
            }
            const bool last = i + 1 == l.x.size();
            if (!last && std::abs(qx - px) < 1.0 && std::abs(qy - py) < 2.0) continue;
            // A step line holds the old value until the new x, then rises or falls there.
            if (l.steps) {
                Segment(c, px, py, qx, py, l.color, l.width, left, top, right, bottom);
                Segment(c, qx, py, qx, qy, l.color, l.width, left, top, right, bottom);
            } else {
                Segment(c, px, py, qx, qy, l.color, l.width, left, top, right, bottom);
            }
            px = qx, py = qy;
        }
    }

    // Legend in the emptiest corner of the plot.
    if (!chart.lines.empty()) {
        float w = 0;
        for (const Line& l : chart.lines) w = std::max(w, text.Width(l.name, small));
        // Each entry takes 24 pixels of height plus 12 of padding, so three lines make a box 84
        // high; the 52 covers the colour sample and the margins around the name.
        const int bw = static_cast<int>(w) + 52, bh = static_cast<int>(chart.lines.size()) * 24 + 12;
        const int corners[4][2] = {{left + 12, top + 12},
                                   {right - bw - 12, top + 12},
                                   {right - bw - 12, bottom - bh - 12},
                                   {left + 12, bottom - bh - 12}};
        int best = 0;
        double bestInk = 1e300;
        for (int k = 0; k < 4; ++k) {
            // Ink is the summed distance from white (765 is three channels of 255), sampled at
            // every second pixel each way. It reads the canvas, so the data lines must already be
            // painted. On a tie the earlier corner wins, starting with the top left.
            double ink = 0;
            for (int y = corners[k][1]; y < corners[k][1] + bh; y += 2)
                for (int x = corners[k][0]; x < corners[k][0] + bw; x += 2) {
                    const float* p = &c.px[static_cast<std::size_t>((y * width + x) * 3)];
                    ink += 765.0 - (p[0] + p[1] + p[2]);
                }
            if (ink < bestInk) bestInk = ink, best = k;
        }
        const int lx = corners[best][0], ly = corners[best][1];
        // Nearly opaque, so a line beneath the legend shows only faintly behind the names.
        c.Fill(lx, ly, lx + bw, ly + bh, kBack, 0.92f);
        c.Fill(lx, ly, lx + bw, ly + 1, kGrid);
        c.Fill(lx, ly + bh - 1, lx + bw, ly + bh, kGrid);
        c.Fill(lx, ly, lx + 1, ly + bh, kGrid);
        c.Fill(lx + bw - 1, ly, lx + bw, ly + bh, kGrid);
        for (std::size_t i = 0; i < chart.lines.size(); ++i) {
            const int y = ly + 18 + static_cast<int>(i) * 24;
            Segment(c, lx + 10, y - 5, lx + 34, y - 5, chart.lines[i].color, 3.0f, 0, 0, width - 1,
                    height - 1);
            text.Draw(c, chart.lines[i].name, static_cast<float>(lx + 42), static_cast<float>(y), small,
                      kInk);
        }
    }

    std::vector<std::uint8_t> rgb(c.px.size());
    for (std::size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = static_cast<std::uint8_t>(std::clamp(std::lround(c.px[i]), 0L, 255L));
    // The last argument is the row stride in bytes: rows are packed without padding and run
    // top-down, as stb expects.
    if (!stbi_write_png(path.c_str(), width, height, 3, rgb.data(), width * 3)) {
        why = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace bot::plot
