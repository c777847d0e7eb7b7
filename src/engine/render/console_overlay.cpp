// Console overlay state (input line, history, scrollback) and its drawing with the built-in
// quad font of stb_easy_font.
#include "engine/render/console_overlay.h"

#include <algorithm>
#include <cstring>

#include "engine/console/commands.h"
#include "engine/render/overlay_draw.h"
#include "engine/render/renderer.h"
#include "platform/ui.h"

namespace engine::overlay {

namespace {
// Keeps the console's whole state in one function-local object and turns it into triangles when
// the renderer asks. Typed text collects in the input line; Return passes it to Submit, which
// echoes it, records it in the history, runs it through an interpreter made on first use and
// pushes the result into the scrollback. The first SetVisible registers the drawing callback with
// the renderer, so the panel cannot show before that call. OnKey and OnText ignore input while the
// panel is hidden.
constexpr std::size_t kMaxScrollback = 500;

struct State {
    bool visible = false;
    std::string input;
    std::vector<std::string> scrollback{"mintline console: type 'help'; F1 closes"};
    std::vector<std::string> history;
    int historyPos = 0;  // == history.size(): editing a new line
    int scroll = 0;      // lines scrolled back from the newest
    int lineNumber = 0;
    console::Interpreter* interpreter = nullptr;
    bool hooked = false;
    std::vector<char> glyphs;  // stb_easy_font's output for one line
};
State& S() {
    static State s;
    return s;
}

console::Interpreter& Interp() {
    State& s = S();
    // Made on the first command and kept for the rest of the run, so what one line sets in the
    // interpreter is there for the next.
    if (!s.interpreter) s.interpreter = new console::Interpreter(console::MakeInterpreter());
    return *s.interpreter;
}

void Hook() {
    State& s = S();
    // SetVisible calls this every time; the flag makes sure that the callback is handed over once.
    // The callback tests visibility itself, so hiding the panel needs no unregistering.
    if (s.hooked) return;
    s.hooked = true;
    render::SetOverlaySource([](int w, int h, std::vector<UIVertex>& out) {
        if (S().visible) BuildVertices(w, h, out);
    });
}

void Push(std::string line) {
    State& s = S();
    // Long results split on their newlines.
    std::size_t start = 0;
    // A line without a newline gives one entry, even when it is empty; "a\nb" gives two, and a
    // trailing newline adds an empty one.
    while (true) {
        std::size_t nl = line.find('\n', start);
        s.scrollback.push_back(line.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    // Trimmed after all pieces are in, from the oldest end: 503 entries lose their first 3.
    if (s.scrollback.size() > kMaxScrollback)
        s.scrollback.erase(s.scrollback.begin(),
                           s.scrollback.begin() + static_cast<long>(s.scrollback.size() - kMaxScrollback));
}

void EraseLastCodepoint(std::string& s) {
    if (s.empty()) return;
    // UTF-8 continuation bytes have the form 10xxxxxx, so the loop steps back to the lead byte and
    // the whole character goes. For C3 A9 it moves from A9 to C3 and erases both.
    std::size_t i = s.size() - 1;
    while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;
    s.erase(i);
}

// stb_easy_font draws ASCII only; anything else shows as '?'.
std::string Printable(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // Only a lead byte (11xxxxxx) yields a '?'; its continuation bytes yield nothing, so C3 A9
        // shows as one '?' and not two. Other control bytes vanish.
        if (c >= 0x20 && c < 0x7F)
            out += static_cast<char>(c);
        else if (c == '\t')
            out += "    ";
        else if ((c & 0xC0) == 0xC0)
            out += '?';
    }
    return out;
}

using overlay_draw::Rect;

// One line of text with its top-left corner at (x, top) in bottom-up screen pixels.
void Text(std::vector<UIVertex>& out, const std::string& text, float x, float top, float scale, Color32 c) {
    overlay_draw::Text(out, text, x, top, scale, c, S().glyphs);
}

float Scale(int width, int height) {
    // The shorter side decides: 1920 by 1080 gives 1080 / 360 = 3, and small windows stay at 1.
    return std::max(1.0f, std::round(static_cast<float>(std::min(width, height)) / 360.0f));
}

}  // namespace

bool Visible() { return S().visible; }
void SetVisible(bool visible) {
    Hook();
    S().visible = visible;
}
void Toggle() { SetVisible(!S().visible); }
const std::string& InputLine() { return S().input; }
const std::vector<std::string>& Scrollback() { return S().scrollback; }

void Submit(const std::string& line) {
    State& s = S();
    Push("> " + line);
    // A line equal to the newest history entry is not stored again, and neither is an empty one.
    // The position then moves past the end, which means a new line is being edited.
    if (!line.empty() && (s.history.empty() || s.history.back() != line)) s.history.push_back(line);
    s.historyPos = static_cast<int>(s.history.size());
    s.scroll = 0;
    std::string result = Interp().Execute(line, ++s.lineNumber);
    Interp().ResetStatus();
    if (!result.empty()) Push(result);
}

bool OnKey(KeyCode key) {
    State& s = S();
    if (!s.visible) return false;
    switch (key) {
        case KeyCode::Return: {
            std::string line = s.input;
            // Cleared before Submit, which works on the copy, so the input line is already empty
            // while the command runs.
            s.input.clear();
            Submit(line);
            break;
        }
        case KeyCode::Backspace:
            EraseLastCodepoint(s.input);
            break;
        case KeyCode::Up:
            // The position drops before the read, so from "new line" (equal to the size) the first
            // Up gives the newest entry. At 0 nothing changes.
            if (s.historyPos > 0) s.input = s.history[static_cast<std::size_t>(--s.historyPos)];
            break;
        case KeyCode::Down:
            if (s.historyPos < static_cast<int>(s.history.size())) ++s.historyPos;
            // Stepping past the newest entry gives an empty line; the text typed before walking
            // the history is not kept.
            s.input = s.historyPos < static_cast<int>(s.history.size())
                          ? s.history[static_cast<std::size_t>(s.historyPos)]
                          : std::string();
            break;
        case KeyCode::PageUp:
            // The limit keeps at least the oldest line in view: BuildVertices starts at size - 1 -
            // scroll, which may not go below 0.
            s.scroll = std::min(s.scroll + 10, static_cast<int>(s.scrollback.size()) - 1);
            break;
        case KeyCode::PageDown:
            s.scroll = std::max(s.scroll - 10, 0);
            break;
        case KeyCode::Escape:
            s.visible = false;
            break;
        default:
            break;
    }
    // Keys without a case are reported as taken too, so that they do not reach the game while the
    // panel is open.
    return true;
}

void OnText(const std::string& utf8) {
    State& s = S();
    if (!s.visible) return;
    for (char c : utf8)
        if (c != '\n' && c != '\r' && s.input.size() < console::Interpreter::kMaxLineBytes) s.input += c;
}

void BuildVertices(int width, int height, std::vector<UIVertex>& out) {
    State& s = S();
    float scale = Scale(width, height);
    float lineH = 12.0f * scale;
    float panelH = std::floor(static_cast<float>(height) * 0.45f);
    float top = static_cast<float>(height);
    float bottom = top - panelH;
    Rect(out, 0, bottom, static_cast<float>(width), top, Color32{8, 10, 16, 215});
    Rect(out, 0, bottom, static_cast<float>(width), bottom + 2 * scale, Color32{90, 200, 120, 255});
    float margin = 4 * scale;
    // Input line at the bottom of the panel, scrollback above it, newest lowest.
    float inputTop = bottom + margin + lineH;
    Text(out, "> " + Printable(s.input) + "_", margin, inputTop, scale, Color32{150, 255, 170, 255});
    // Whole rows that fit above the input line. At 1920 by 1080 the scale is 3, a row 36 and the
    // panel 486 pixels high: (486 - 24 - 36) / 36 = 11.8, so 11 rows.
    int rows = static_cast<int>((panelH - 2 * margin - lineH) / lineH);
    int last = static_cast<int>(s.scrollback.size()) - 1 - s.scroll;
    for (int r = 0; r < rows && last - r >= 0; ++r) {
        const std::string& line = s.scrollback[static_cast<std::size_t>(last - r)];
        Color32 c = line.rfind("ERROR", 0) == 0 || line.rfind("FAIL", 0) == 0 ? Color32{255, 120, 110, 255}
                    : line.rfind("> ", 0) == 0                                ? Color32{170, 190, 220, 255}
                                                                              : Color32{235, 235, 235, 255};
        Text(out, Printable(line), margin, inputTop + lineH * static_cast<float>(r + 1), scale, c);
    }
}

}  // namespace engine::overlay
