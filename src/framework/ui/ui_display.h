// Tarnwick::UI::UIDisplay: writes formatted numbers or text into a label through one reused
// buffer padded with NUL characters (which draw as nothing), so the label's text keeps its
// length and steady updates allocate nothing; with an optional typewriter reveal.
// Formats: "{0}" (shortest form), "{0:0.00}" (two decimals), "{0:0.##}" (up to two),
// "{0:#,##0}" (thousands grouped), "{0:00}" (at least two digits), "{0:F1}", "{0:N2}", with any
// text around the braces.
#pragma once
#include <string>
#include <string_view>

#include "platform/coroutine.h"
#include "platform/object.h"
#include "platform/ui.h"

namespace Tarnwick::UI {

// Appends `value` written through `format` to `out` (no allocation once `out` has the room).
void AppendFormatted(std::string& out, std::string_view format, double value);

class UIDisplay : public Component {
    COMPONENT(UIDisplay)
public:
    static constexpr char NULL_CHAR = '\0';

    std::string format = "{0:0.00}";
    int capacity = 10;
    Ref<Text> display;     // a plain label (found on the object when not set)
    Ref<Text> tmpDisplay;  // a rich-text label
    std::string textBuilder;
    int oldLength = 0;
    int length = 0;
    Coroutine textAnimation;

    UIDisplay() = default;
    UIDisplay(const UIDisplay& o)
        : Component(o),
          format(o.format),
          capacity(o.capacity),
          display(o.display),
          tmpDisplay(o.tmpDisplay) {}

    void SetDisplayText(double value);
    void SetDisplayText(std::string_view text);
    void AnimateText(std::string_view text);
    void AnimateJump();
    bool Animating() const { return animating_; }
    // The same for scripts.
    void ShowText(std::string text) { SetDisplayText(std::string_view(text)); }
    void ShowValue(double value) { SetDisplayText(value); }
    void AnimateString(std::string text) { AnimateText(text); }
    // The buffer without its NUL padding: what the label shows.
    std::string_view Visible() const;

    void Awake() override;
    void OnDisable() override;
    static void Reflect(TypeBuilder<UIDisplay>& t);

private:
    void Begin();
    void Finish();
    void Write(std::string_view text);
    void StopReveal();
    Co Reveal();
    bool animating_ = false;
    std::string reveal_;  // the part of the buffer shown during a reveal
};

}  // namespace Tarnwick::UI
