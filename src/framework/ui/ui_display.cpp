// UI displays: the number formats, the padded buffer and the reveal.
#include "framework/ui/ui_display.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "framework/core/yielder.h"

namespace Tarnwick::UI {

namespace {

// A parsed number format. With shortest set, AppendNumber reads no other field; otherwise
// fixedDecimals are always printed and optionalDecimals only up to their last digit that is not
// zero.
struct Pattern {
    int minInteger = 1;
    int fixedDecimals = 0;
    int optionalDecimals = 0;
    bool group = false;
    bool shortest = false;
};

// Reads the part after the colon. "N2" gives two fixed decimals with grouping, "0.##" gives
// minInteger 1 and two optional decimals, "#,##0" gives minInteger 1 with grouping. An F or N
// followed by anything but digits is read as a picture of 0, # and comma instead.
Pattern ParsePattern(std::string_view spec) {
    Pattern p;
    if (spec.empty()) {
        p.shortest = true;
        return p;
    }
    char kind = spec.front();
    if ((kind == 'F' || kind == 'f' || kind == 'N' || kind == 'n') &&
        spec.substr(1).find_first_not_of("0123456789") == std::string_view::npos) {
        // A bare "F" or "N" keeps these two decimals, and so does a digit count too large for an
        // int, because from_chars leaves its target alone on failure.
        int digits = 2;
        if (spec.size() > 1) std::from_chars(spec.data() + 1, spec.data() + spec.size(), digits);
        p.fixedDecimals = digits;
        p.group = kind == 'N' || kind == 'n';
        return p;
    }
    std::size_t dot = spec.find('.');
    std::string_view whole = spec.substr(0, dot);
    p.minInteger = 0;
    for (char c : whole) {
        if (c == '0') ++p.minInteger;
        if (c == ',') p.group = true;
    }
    if (dot != std::string_view::npos)
        for (char c : spec.substr(dot + 1)) {
            if (c == '0') ++p.fixedDecimals;
            if (c == '#') ++p.optionalDecimals;
        }
    return p;
}

void AppendNumber(std::string& out, double value, const Pattern& p) {
    char buf[96];
    std::to_chars_result r;
    if (!std::isfinite(value)) {
        out += std::isnan(value) ? "NaN" : (value > 0 ? "Infinity" : "-Infinity");
        return;
    }
    if (p.shortest) {
        // The cast to float hides the noise of double arithmetic: 0.1 + 0.2 comes out as "0.3",
        // not "0.30000000000000004".
        r = std::to_chars(buf, buf + sizeof buf, static_cast<float>(value));
        out.append(buf, r.ptr);
        return;
    }
    int decimals = p.fixedDecimals + p.optionalDecimals;
    r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    if (r.ec != std::errc()) return;
    char* end = r.ptr;
    // Optional decimals drop their trailing zeros, and the point with them.
    char* point = std::find(buf, end, '.');
    if (point != end) {
        // Trimming stops at the fixed decimals. With "0.##", 1.5 is first "1.50" and becomes
        // "1.5", while 2 goes from "2.00" to "2." and then loses the point.
        char* keep = point + 1 + p.fixedDecimals;
        while (end > keep && end[-1] == '0') --end;
        if (end == point + 1) end = point;
    }
    char* digits = buf;
    bool negative = *digits == '-';
    if (negative) ++digits;
    char* intEnd = std::find(digits, end, '.');
    int intDigits = static_cast<int>(intEnd - digits);
    // "-0" after rounding shows as "0".
    bool zero = std::all_of(digits, end, [](char c) { return c == '0' || c == '.'; });
    if (negative && !zero) out.push_back('-');
    int total = std::max(intDigits, p.minInteger);
    // A lone zero integer part with a pattern like ".00" is dropped.
    bool skipZeroInteger = p.minInteger == 0 && intDigits == 1 && *digits == '0';
    // from is negative for padding places: 7 with "00" has one digit of a total of two, so i = 0
    // writes a '0' and i = 1 the 7. A comma follows when the digits left are a multiple of three:
    // 1234567 has six left after the 1 and three after the 4.
    for (int i = 0; i < total && !skipZeroInteger; ++i) {
        int from = i - (total - intDigits);
        out.push_back(from < 0 ? '0' : digits[from]);
        int left = total - 1 - i;
        if (p.group && left > 0 && left % 3 == 0) out.push_back(',');
    }
    out.append(intEnd, end);
}

}  // namespace

// Only the first placeholder is filled. A format without a complete one is appended as it stands
// and the value does not appear.
void AppendFormatted(std::string& out, std::string_view format, double value) {
    std::size_t open = format.find("{0");
    if (open == std::string_view::npos) {
        out += format;
        return;
    }
    std::size_t close = format.find('}', open);
    if (close == std::string_view::npos) {
        out += format;
        return;
    }
    out += format.substr(0, open);
    std::string_view inner = format.substr(open + 2, close - open - 2);
    if (!inner.empty() && inner.front() == ':') inner.remove_prefix(1);
    AppendNumber(out, value, ParsePattern(inner));
    out += format.substr(close + 1);
}

void UIDisplay::Awake() {
    if (!display && !tmpDisplay) display = GetComponent<Text>();
    textBuilder.reserve(static_cast<std::size_t>(std::max(capacity, 0)));
    // The buffer starts full of padding, so the first Begin records the capacity as oldLength and
    // a short first text gets padded too.
    textBuilder.assign(static_cast<std::size_t>(std::max(capacity, 0)), NULL_CHAR);
    reveal_.reserve(textBuilder.capacity());
    length = static_cast<int>(textBuilder.size());
}

void UIDisplay::OnDisable() {
    // A deactivated object stops its sequences: the reveal is over.
    animating_ = false;
    textAnimation = {};
}

// Must run before the buffer is refilled, since Finish compares the new size with the oldLength
// kept here.
void UIDisplay::Begin() {
    oldLength = static_cast<int>(textBuilder.size());
    textBuilder.clear();
}

// With capacity 10, "1.50" written over a ten-character buffer is padded back to 10. The test
// against capacity also keeps resize from cutting off a longer text.
void UIDisplay::Finish() {
    if (static_cast<int>(textBuilder.size()) < oldLength && static_cast<int>(textBuilder.size()) < capacity)
        textBuilder.resize(static_cast<std::size_t>(capacity), NULL_CHAR);
    Write(textBuilder);
    length = static_cast<int>(textBuilder.size());
}

void UIDisplay::Write(std::string_view text) {
    std::string value(text);
    if (Text* t = display.get()) t->SetText(value);
    if (Text* t = tmpDisplay.get()) t->SetText(std::move(value));
}

void UIDisplay::SetDisplayText(double value) {
    Begin();
    AppendFormatted(textBuilder, format, value);
    Finish();
}

void UIDisplay::SetDisplayText(std::string_view text) {
    Begin();
    textBuilder += text;
    Finish();
}

std::string_view UIDisplay::Visible() const {
    std::string_view v = textBuilder;
    std::size_t end = v.find(NULL_CHAR);
    return end == std::string_view::npos ? v : v.substr(0, end);
}

void UIDisplay::StopReveal() {
    if (animating_) StopCoroutine(textAnimation);
    animating_ = false;
    textAnimation = {};
}

void UIDisplay::AnimateText(std::string_view text) {
    // Comes first because Finish sets the length that Reveal counts up to.
    SetDisplayText(text);
    StopReveal();
    animating_ = true;
    textAnimation = StartCoroutine(Reveal());
    if (!textAnimation) animating_ = false;
}

void UIDisplay::AnimateJump() {
    StopReveal();
    Write(textBuilder);
}

Co UIDisplay::Reveal() {
    std::size_t shown = 0;
    // The length includes padding: "abc" padded to 10 takes ten frames, the last seven adding only
    // NULs, and Animating() stays true through them.
    const std::size_t total = static_cast<std::size_t>(length);
    while (shown < total) {
        // One character more (UTF-8 continuation bytes come along).
        ++shown;
        while (shown < total && (static_cast<unsigned char>(textBuilder[shown]) & 0xC0) == 0x80) ++shown;
        reveal_.assign(textBuilder, 0, shown);
        Write(reveal_);
        co_await Yielder::NextFrame();
    }
    animating_ = false;
    textAnimation = {};
}

// SetDisplayText is overloaded, so scripts reach its two forms under separate names, through
// ShowText and ShowValue.
void UIDisplay::Reflect(TypeBuilder<UIDisplay>& t) {
    t.Field("format", &UIDisplay::format)
        .Field("capacity", &UIDisplay::capacity)
        .Field("length", &UIDisplay::length)
        .Property("Animating", &UIDisplay::Animating)
        .Property("text", [](UIDisplay* d) { return std::string(d->Visible()); })
        .Method("SetDisplayText", &UIDisplay::ShowText)
        .Method("SetDisplayValue", &UIDisplay::ShowValue)
        .Method("AnimateText", &UIDisplay::AnimateString)
        .Method("AnimateJump", &UIDisplay::AnimateJump);
}

REGISTER_TYPE(UIDisplay);

}  // namespace Tarnwick::UI
