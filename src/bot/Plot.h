// A small line-chart maker for the simulator: lines over a shared x axis, a linear or log y axis
// with round ticks, a legend, a title, written as a PNG (stb_image_write). Text is drawn with the
// interface's TrueType font (platform Font); anti-aliased lines by their distance to each pixel.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace bot::plot {

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
};

struct Line {
    std::string name;
    Rgb color;
    std::vector<double> x, y;
    bool steps = false;  // holds each value until the next x (a level over time)
    float width = 2.5f;  // pixels
};

struct Chart {
    std::string title;
    std::string xLabel, yLabel;
    bool logY = false;      // values at or below 0 are left out
    bool yFromZero = true;  // linear axes start at 0 unless the data goes below
    std::string yPrefix;    // before tick labels ("$")
    std::vector<Line> lines;
    // Dashed vertical marks with a label at the top (targets, phases).
    struct Mark {
        double x;
        std::string label;
    };
    std::vector<Mark> marks;
};

// Draws the chart and writes it; false with the reason.
bool Write(const Chart& chart, const std::string& path, int width, int height, std::string& why);

// Ticks for an axis from lo to hi: round steps (1, 2, 5 x 10^k), about `target` of them; on a log
// axis one per decade (every other decade when there are many).
std::vector<double> LinearTicks(double lo, double hi, int target);
std::vector<double> LogTicks(double lo, double hi);
// A tick label: 0, 2.5, 40, 1.5K, 20M ... (at most three significant digits).
std::string TickLabel(double v);
// A colour per line, told apart on white.
Rgb Palette(int i);

}  // namespace bot::plot
