/*
 * Drives the slice game's panels from events: each one subscribes in Awake, and none calls another
 * directly. GameStart hides Start and shows the bar, the rating and the drag hint; GameFinish
 * shows Finish, which requests the xp pour once it is fully shown. HpFilled then arms a tap that
 * requests the splash, and the covered screen requests the reset. PreReset brings Start back and
 * hides the play and finish panels, and PostReset lifts the splash. The numbers shown come from
 * HPManager, LevelsManager and the stored preferences.
 */
#include "slice/UI.h"

#include <cstdlib>

#include "slice/HPManager.h"
#include "slice/LevelsManager.h"

namespace Carvelon::UI {

using TemplateKit::Ease;
using TemplateKit::Events;

namespace {
void SetAlpha(Graphic* g, float a) {
    if (g) g->color.a = a;
}
}  // namespace

// ---- start -----------------------------------------------------------------------------------

void Start::Awake() {
    // These match the logo's moves, 0.5 s in and 0.3 s out; change them together.
    showDuration = 0.5f;
    hideDuration = 0.3f;
    Panel::Awake();
    Subscribe(Events::PreReset, [this] { Show(); });
    Subscribe(Events::GameStart, [this] { Hide(); });
}

void Start::OnStartShowing() {
    if (hpText) hpText->SetText("xp: " + std::to_string(Prefs::GetInt(HPManager::XpKey, 0)));
    // The level index counts from 0, so index 0 reads "level: 1".
    if (levelText) levelText->SetText("level: " + std::to_string(LevelsManager::currentLevelIndex + 1));
    if (hpText && levelText && knob) {
        // [xp][knob][level], centred as a whole.
        const float wx = hpText->preferredWidth(), wl = levelText->preferredWidth();
        // x0 is the row's left edge. With wx 100, knobWidth 80 and wl 140 the row is 320 wide and
        // x0 is -160; the centres land at -110, -20 and 90, and the row ends at 160. This takes
        // centred pivots and anchors for granted.
        const float x0 = -(wx + knobWidth + wl) * 0.5f;
        RectTransform* hp = hpText->rectTransform();
        RectTransform* lv = levelText->rectTransform();
        hp->SetSizeDelta({wx, hp->sizeDelta().y});
        lv->SetSizeDelta({wl, lv->sizeDelta().y});
        hp->SetAnchoredPosition({x0 + wx * 0.5f, hp->anchoredPosition().y});
        knob->SetAnchoredPosition({x0 + wx + knobWidth * 0.5f, knob->anchoredPosition().y});
        lv->SetAnchoredPosition({x0 + wx + knobWidth + wl * 0.5f, lv->anchoredPosition().y});
    }
    // Ends the loop of an earlier showing, so that two sequences never drive the same alpha.
    blink_.Kill();
    if (tapToStart) {
        SetAlpha(tapToStart, 1.0f);
        blink_ = Sequence().Fade(tapToStart, 0.0f, 1.0f).Fade(tapToStart, 1.0f, 0.2f).Loop(-1).sequence();
    }
    if (logoHolder) {
        logoHolder->SetAnchoredPosition({logoHolder->anchoredPosition().x, 500.0f});
        MoveY(logoHolder, -354.0f, 0.5f, Ease::BackEaseOut);
    }
}

void Start::OnStartHiding() {
    // The endless blink has to stop first, or it would work against the fade to 0.
    blink_.Kill();
    Fade(tapToStart, 0.0f, 0.2f);
    MoveY(logoHolder, 500.0f, 0.3f, Ease::BackEaseOut);
}

void Start::Reflect(TypeBuilder<Start>& t) {
    t.Field("levelText", &Start::levelText)
        .Field("hpText", &Start::hpText)
        .Property("visible", &Start::isVisible)
        .Property("logoY",
                  [](Start* s) { return s->logoHolder ? s->logoHolder->anchoredPosition().y : 0.0f; });
}

// ---- game ------------------------------------------------------------------------------------

void Game::Awake() {
    Panel::Awake();
    Subscribe(Events::GameStart, [this] { Show(); });
    Subscribe(Events::PreReset, [this] { Hide(); });
    Subscribe(Events::ProgressChanged, [this] { Refresh(); });
    // Only the progress bar slides away at the finish; the panel itself stays until PreReset.
    Subscribe(Events::GameFinish, [this] { MoveY(progress, -900.0f, 0.4f, Ease::SineEaseInOut); });
}

// A maximum of 0 gives an empty bar instead of a division by zero. Progress 3 of 12 fills 0.25 and
// reads "3/12".
void Game::Refresh() {
    const int cur = HPManager::currentProgress, max = HPManager::maxProgress;
    if (progressImage)
        progressImage->fillAmount = max > 0 ? static_cast<float>(cur) / static_cast<float>(max) : 0.0f;
    if (progressText) progressText->SetText(std::to_string(cur) + "/" + std::to_string(max));
}

void Game::OnStartShowing() {
    // Fills in the current values at once, without waiting for the next ProgressChanged.
    Refresh();
    if (levelText) levelText->SetText("Level: " + std::to_string(LevelsManager::currentLevelIndex + 1));
    if (holder) {
        holder->SetAnchoredPosition({holder->anchoredPosition().x, 500.0f});
        MoveY(holder, 0.0f, 0.4f, Ease::BackEaseOut);
    }
    // Puts the bar back after the slide to -900 that ended the previous level.
    if (progress) progress->SetAnchoredPosition({progress->anchoredPosition().x, -400.0f});
}

void Game::Reflect(TypeBuilder<Game>& t) {
    t.Field("levelText", &Game::levelText)
        .Field("progressText", &Game::progressText)
        .Property("visible", &Game::isVisible)
        .Property("fill", [](Game* g) { return g->progressImage ? g->progressImage->fillAmount : 0.0f; })
        .Property("progressY",
                  [](Game* g) { return g->progress ? g->progress->anchoredPosition().y : 0.0f; });
}

// ---- rating ----------------------------------------------------------------------------------

void SlicePercantage::Awake() {
    Panel::Awake();
    // The panel stays up throughout play with its text transparent; ShowRating makes the text
    // visible for each cut.
    Subscribe(Events::GameStart, [this] {
        Show();
        SetAlpha(text, 0.0f);
    });
    Subscribe(Events::GameFinish, [this] { Hide(); });
    Subscribe(Events::PreReset, [this] { Hide(); });
    Subscribe(Events::SuccessfulSlice, [this](int left, int right) { ShowRating(left, right); });
}

// The rating depends only on the gap between the two shares: up to 4 is Awesome, 5 to 14 NotBad,
// 15 and more Bad. So 52/48 is Awesome, 57/43 still NotBad and 60/40 Bad.
SlicePercantage::Rating SlicePercantage::RatingOf(int left, int right) {
    const int d = std::abs(left - right);
    if (d <= 4) return Rating::Awesome;
    if (d > 14) return Rating::Bad;
    return Rating::NotBad;
}

void SlicePercantage::ShowRating(int left, int right) {
    const auto& words = RatingOf(left, right) == Rating::Awesome ? awesome
                        : RatingOf(left, right) == Rating::Bad   ? bad
                                                                 : notBad;
    // An empty list yields an empty word, leaving just the numbers. The index relies on Range
    // excluding its upper bound.
    const std::string word =
        words.empty() ? ""
                      : words[static_cast<std::size_t>(Random::Range(0, static_cast<int>(words.size())))];
    if (!text) return;
    text->SetText(word + "\n" + std::to_string(left) + "/" + std::to_string(right));
    // A cut made while the last rating is still up restarts the flash; otherwise the old
    // sequence's fade-out would dim the new text. One flash lasts 1.5 s: 0.2 in, 1.0 held, 0.3
    // out.
    flash_.Kill();
    SetAlpha(text, 0.0f);
    flash_ = Sequence().Fade(text, 1.0f, 0.2f).Delay(1.0f).Fade(text, 0.0f, 0.3f).sequence();
}

// Without a text, alpha reads 0, the same as an invisible rating.
void SlicePercantage::Reflect(TypeBuilder<SlicePercantage>& t) {
    t.Field("text", &SlicePercantage::text)
        .Field("awesome", &SlicePercantage::awesome)
        .Field("notBad", &SlicePercantage::notBad)
        .Field("bad", &SlicePercantage::bad)
        .Property("visible", &SlicePercantage::isVisible)
        .Property("alpha", [](SlicePercantage* s) { return s->text ? s->text->color.a : 0.0f; });
}

// ---- drag hint -------------------------------------------------------------------------------

void DragToControl::Awake() {
    Panel::Awake();
    Subscribe(Events::GameStart, [this] { Show(); });
    Subscribe(Events::PointerDown, [this] { Hide(); });
    Subscribe(Events::GameFinish, [this] { Hide(); });
    Subscribe(Events::PreReset, [this] { Hide(); });
}

void DragToControl::OnStartShowing() {
    if (!finger) return;
    // Starts at the left end, where each round of 2.4 s also finishes, so the loop repeats without
    // a jump. The height is kept.
    finger->SetAnchoredPosition({-153.0f, finger->anchoredPosition().y});
    const float y = finger->anchoredPosition().y;
    Sequence()
        .Move(finger, {213.0f, y, 0}, 1.2f, Ease::QuartEaseInOut)
        .Move(finger, {-153.0f, y, 0}, 1.2f, Ease::QuartEaseInOut)
        .Loop(-1);
}

// ---- finish ----------------------------------------------------------------------------------

void Finish::Awake() {
    // As long as the fades in OnStartShowing, so the xp pour starts on a dimmed screen.
    showDuration = 0.2f;
    Panel::Awake();
    Subscribe(Events::GameFinish, [this] { Show(); });
    Subscribe(Events::PreReset, [this] { Hide(); });
    Subscribe(Events::HpChanged, [this] { RefreshXp(); });
    Subscribe(Events::HpFilled, [this] {
        if (!isVisible()) return;
        isHpFilled = true;
        if (tapToReplay) Sequence().Fade(tapToReplay, 1.0f, 0.2f).Fade(tapToReplay, 0.0f, 1.0f).Loop(-1);
    });
    Subscribe(Events::PointerUp, [this] {
        // Taps count only after HpFilled has arrived on the visible panel. Clearing the flag
        // before the request lets a single tap through, so a second one cannot ask for another
        // splash.
        if (!isHpFilled || !isVisible()) return;
        isHpFilled = false;
        Events::RequestSplash.Invoke();
    });
}

void Finish::RefreshXp() {
    if (hpText) hpText->SetText("XP: " + std::to_string(Prefs::GetInt(HPManager::XpKey, 0)));
}

void Finish::OnStartShowing() {
    // Disarms the tap for the new showing; the replay hint stays transparent until HpFilled.
    isHpFilled = false;
    RefreshXp();
    SetAlpha(background, 0.0f);
    SetAlpha(passedText, 0.0f);
    SetAlpha(hpText, 0.0f);
    SetAlpha(tapToReplay, 0.0f);
    Fade(background, 0.4f, 0.2f);
    Fade(passedText, 1.0f, 0.2f);
    Fade(hpText, 1.0f, 0.2f);
}

// The screen is dimmed: pour the progress into xp.
void Finish::OnFinishShowing() { Events::RequestHpFill.Invoke(); }

void Finish::Reflect(TypeBuilder<Finish>& t) {
    t.Field("isHpFilled", &Finish::isHpFilled)
        .Field("hpText", &Finish::hpText)
        .Property("visible", &Finish::isVisible);
}

// ---- splash ----------------------------------------------------------------------------------

void Splash::Awake() {
    // Equal to the background's fade times, 0.5 s in and 0.4 s out.
    showDuration = 0.5f;
    hideDuration = 0.4f;
    Panel::Awake();
    Subscribe(Events::RequestSplash, [this] { Show(); });
    Subscribe(Events::PostReset, [this] { Hide(); });
}

void Splash::OnStartShowing() {
    SetAlpha(background, 0.0f);
    Fade(background, 1.0f, 0.5f);
}

// The reset waits until the cover is fully shown, so the level changes out of sight; PostReset
// then hides the panel.
void Splash::OnFinishShowing() { Events::RequestReset.Invoke(); }

void Splash::OnStartHiding() { Fade(background, 0.0f, 0.4f); }

REGISTER_TYPE(Start);
REGISTER_TYPE(Game);
REGISTER_TYPE(SlicePercantage);
REGISTER_TYPE(DragToControl);
REGISTER_TYPE(Finish);
REGISTER_TYPE(Splash);

}  // namespace Carvelon::UI
