// The slice game's panels: the start screen, the in-game bar, the cut rating, the drag hint,
// the finish screen with its xp pour, and the splash between levels. Each shows and hides on
// the game's events.
#pragma once
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/template_kit.h"
#include "platform/ui.h"

namespace Carvelon::UI {

// "xp: N  [knob]  level: N" in one centred row, the logo dropping in, a blinking tap hint.
class Start : public TemplateKit::Panel {
    COMPONENT(Carvelon::UI::Start)
public:
    Ref<Graphic> tapToStart;
    Ref<RectTransform> logoHolder;
    Ref<RectTransform> knob;
    float knobWidth = 80.0f;
    Ref<Text> levelText, hpText;

    void Awake() override;
    static void Reflect(TypeBuilder<Start>& t);

protected:
    void OnStartShowing() override;
    void OnStartHiding() override;

private:
    Tween::TweenRef blink_;
};

// The level and the progress bar while playing.
class Game : public TemplateKit::Panel {
    COMPONENT(Carvelon::UI::Game)
public:
    Ref<RectTransform> holder;
    Ref<RectTransform> progress;
    Ref<Text> levelText, progressText;
    Ref<Image> progressImage;

    void Awake() override;
    void Refresh();
    static void Reflect(TypeBuilder<Game>& t);

protected:
    void OnStartShowing() override;
};

// The word and the percentages of the last cut, for a moment.
class SlicePercantage : public TemplateKit::Panel {
    COMPONENT(Carvelon::UI::SlicePercantage)
public:
    enum class Rating { Awesome, NotBad, Bad };

    Ref<Text> text;
    std::vector<std::string> awesome{"AWESOME", "BEAUTIFUL", "STUNNING", "CRAZY"};
    std::vector<std::string> notBad{"NOT BAD", "GOOD", "LIKE "};
    std::vector<std::string> bad{"TRY MORE", "NOT GOOD", "UPS.."};

    void Awake() override;
    static Rating RatingOf(int left, int right);
    void ShowRating(int left, int right);
    static void Reflect(TypeBuilder<SlicePercantage>& t);

private:
    Tween::TweenRef flash_;
};

// A finger sliding to and fro until the player first touches the screen.
class DragToControl : public TemplateKit::Panel {
    COMPONENT(Carvelon::UI::DragToControl)
public:
    Ref<RectTransform> holder;
    Ref<RectTransform> finger;

    void Awake() override;

protected:
    void OnStartShowing() override;
};

// The passed level: a dimmed screen, "XP: N" counting up, then a tap to go on.
class Finish : public TemplateKit::Panel {
    COMPONENT(Carvelon::UI::Finish)
public:
    Ref<Image> background;
    Ref<Graphic> passedText;
    Ref<Text> hpText;
    Ref<Graphic> tapToReplay;
    bool isHpFilled = false;

    void Awake() override;
    static void Reflect(TypeBuilder<Finish>& t);

protected:
    void OnStartShowing() override;
    void OnFinishShowing() override;

private:
    void RefreshXp();
};

// Covers the screen while the next level is set up.
class Splash : public TemplateKit::Panel {
    COMPONENT(Carvelon::UI::Splash)
public:
    Ref<Image> background;

    void Awake() override;

protected:
    void OnStartShowing() override;
    void OnFinishShowing() override;
    void OnStartHiding() override;
};

}  // namespace Carvelon::UI
