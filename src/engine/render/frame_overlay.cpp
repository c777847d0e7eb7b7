// The frame-time overlay: frame times over the last second, the renderer's counters, allocations
// per frame; drawn with the overlays' quad font after the console.
#include "engine/render/frame_overlay.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "engine/render/overlay_draw.h"
#include "engine/render/renderer.h"
#include "platform/ui.h"

namespace engine::frame_overlay {

namespace {

// Records each frame's duration, work time and allocation count in a ring and shows their means as
// a small text panel. Tick writes the ring and moves on; Lines walks it backwards from the newest
// frame and adds the renderer's counters; BuildVertices turns those lines into triangles. The
// first SetVisible registers the drawing callback, which draws only while the panel is visible.
// Tick and Lines do not look at visibility, so the numbers can be read while the panel is hidden.
struct State {
    bool visible = false;
    bool hooked = false;
    std::uint64_t (*allocations)() = nullptr;
    // A ring of the last frames' times and allocation counts (one second's worth at 120 fps).
    std::array<double, 128> times{}, work{};
    std::array<std::uint64_t, 128> allocs{};
    std::size_t next = 0, count = 0;
    std::uint64_t lastAllocations = 0;
    bool haveAllocations = false;
    std::vector<char> glyphs;
};
State& S() {
    static State s;
    return s;
}

void Hook() {
    State& s = S();
    // AddOverlaySource appends, so registering twice would draw the panel twice.
    if (s.hooked) return;
    s.hooked = true;
    render::AddOverlaySource([](int w, int h, std::vector<UIVertex>& out) {
        if (S().visible) BuildVertices(w, h, out);
    });
}

std::string Format(const char* fmt, double a, double b = 0) {
    char buf[96];
    // Every value arrives as a double, so formats may use only floating-point conversions. One
    // with a single conversion ignores b.
    std::snprintf(buf, sizeof buf, fmt, a, b);
    return buf;
}

}  // namespace

bool Visible() { return S().visible; }
void SetVisible(bool visible) {
    Hook();
    S().visible = visible;
}
void Toggle() { SetVisible(!S().visible); }

void SetAllocationCounter(std::uint64_t (*count)()) {
    S().allocations = count;
    // The next Tick then takes its reading as the starting point instead of subtracting one made
    // by another counter.
    S().haveAllocations = false;
}

void Tick(double seconds, double workSeconds) {
    State& s = S();
    std::uint64_t made = 0;
    if (s.allocations) {
        const std::uint64_t now = s.allocations();
        // The first reading has nothing to compare with and counts as 0; otherwise everything
        // allocated since the program started would land on one frame.
        made = s.haveAllocations ? now - s.lastAllocations : 0;
        s.lastAllocations = now;
        s.haveAllocations = true;
    }
    s.times[s.next] = seconds;
    s.work[s.next] = workSeconds;
    s.allocs[s.next] = made;
    s.next = (s.next + 1) % s.times.size();
    // Stops at the ring's 128 entries; from then on each new frame replaces the oldest.
    s.count = std::min(s.count + 1, s.times.size());
}

std::vector<std::string> Lines() {
    const State& s = S();
    // The newest frames adding up to a second (at least one).
    double total = 0, work = 0;
    std::uint64_t allocs = 0;
    std::size_t n = 0;
    for (; n < s.count; ++n) {
        // Steps back from the slot before `next`; adding the size first keeps the unsigned sum
        // from wrapping. With next = 0 and n = 0 this is slot 127.
        const std::size_t i = (s.next + s.times.size() - 1 - n) % s.times.size();
        // Tested before adding, so the frame that reaches the second is included: frames of 0.25 s
        // stop at n = 4 and read 4 fps. At very high rates the ring ends first and the means cover
        // less than a second.
        if (n > 0 && total >= 1.0) break;
        total += s.times[i];
        work += s.work[i];
        allocs += s.allocs[i];
    }
    const double period = n ? total / static_cast<double>(n) : 0.0;
    const double ms = n ? work / static_cast<double>(n) * 1000.0 : 0.0;
    const render::FrameStats& f = render::LastFrameStats();
    std::vector<std::string> lines;
    lines.push_back(Format("%.0f fps  %.2f ms", period > 0 ? 1.0 / period : 0.0, ms));
    lines.push_back(Format("%.0f draws  %.1fk tris", f.drawCalls, static_cast<double>(f.triangles) / 1000.0));
    lines.push_back(Format("%.0f instances  %.0f culled", f.meshInstances, f.culled));
    lines.push_back(s.allocations ? Format("%.1f allocs/frame",
                                           n ? static_cast<double>(allocs) / static_cast<double>(n) : 0.0)
                                  : std::string("allocs: not counted"));
    return lines;
}

void BuildVertices(int width, int height, std::vector<UIVertex>& out) {
    const float scale = std::max(1.0f, std::round(static_cast<float>(std::min(width, height)) / 360.0f));
    const float lineH = 12.0f * scale, margin = 4.0f * scale;
    const std::vector<std::string> lines = Lines();
    // The height follows the number of lines: four at scale 1 give 4 * 12 + 2 * 4 = 56 pixels.
    const float panelW = 150.0f * scale, panelH = lineH * static_cast<float>(lines.size()) + margin * 2;
    overlay_draw::Rect(out, 0, 0, panelW, panelH, Color32{8, 10, 16, 200});
    for (std::size_t i = 0; i < lines.size(); ++i)
        overlay_draw::Text(out, lines[i], margin, panelH - margin - lineH * static_cast<float>(i) + scale * 2,
                           scale, i == 0 ? Color32{150, 255, 170, 255} : Color32{235, 235, 235, 255},
                           S().glyphs);
}

}  // namespace engine::frame_overlay
