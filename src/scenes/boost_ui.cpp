// The boosts' interface on the line, laid out for a portrait phone (1080 x 1920 reference pixels)
// away from the seal grid in the middle of the screen:
//
//   UIRoot/Upgrades/Boosts/Timers/Skill1 ... Skill3   the running skills' timers ("27s"), a
//                                                     column under the note-value bar
//   UIRoot/Upgrades/Boosts/Timers/Skill1/AutoClick    the auto-click animation (a tapping hand)
//   UIRoot/Upgrades/Boosts/Side/Skill1 ... Skill3     the skills' side buttons on the right, under
//                                                     the level panel and around the room button
//   UIRoot/LinePanels/Offer1 ... Offer3               the offer panels above the line: Box/Watch
//                                                     (the video) and Box/NoThanks
//   <upgrade button holder>/Video                     each upgrade's video alternative, over its
//                                                     button (merge, seal, space, thickness, income)
//
// The timers and side buttons hang under the line's interface, which the director hides during
// the side games; the offer panels under the panel layer, drawn over the seal machine's buttons.
#include "effects/ui_style.h"
#include "ads/UpBtnsAdManager.h"
#include "line/DollorSpawnMove.h"
#include "platform/tween.h"
#include "scenes/line_ui.h"
#include "shell/GameSounds.h"

namespace {

using UI::RectOf;
using ui_style::Element;
using ui_style::Rounded;

const Color kPanel = Color::FromBytes(40, 56, 92);
const Color kGold = Color::FromBytes(255, 226, 90);
const Color kVideo = Color::FromBytes(86, 190, 92);
const Color kGrey = Color::FromBytes(120, 128, 140);

// The three skills: name, colour, what the offer promises.
struct SkillLook {
    const char* title;
    const char* shortName;
    Color color;
    const char* promise;
};
const SkillLook kSkills[] = {
    {"AUTO CLICK", "AUTO", Color::FromBytes(250, 150, 50), "The line runs at double speed\nfor 30 SEC"},
    {"INCOME BOOSTER", "CASH", Color::FromBytes(80, 185, 90),
     ""},  // the booster's text comes from advertising
    {"TURBO MODE", "TURBO", Color::FromBytes(70, 150, 235), "Double speed, and 3.5x with taps\nfor 30 SEC"},
};

Button* TextButton(const std::string& name, Transform* parent, Vector2 size, Vector2 position,
                   const std::string& text, int fontSize, Color color) {
    Button* b = UI::CreateButton(name, parent, size, "", color);
    RectOf(b)->SetAnchoredPosition(position);
    UI::CreateLabel("Text", b->transform(), size, {0, 0}, text, fontSize);
    b->onClick.AddListener([] { GameSounds::Play("click"); });
    return b;
}

// A timer: the skill's short name and its seconds, hidden until the skill runs.
GameObject* BuildTimer(Transform* column, int k, Text*& seconds) {
    const SkillLook& look = kSkills[k];
    Image* pill = Rounded("Skill" + std::to_string(k + 1), column, {300, 84},
                          {0, -static_cast<float>(k) * 96.0f}, Color{0, 0, 0, 0.55f}, 42);
    Image* dot = Rounded("Badge", pill->transform(), {150, 64}, {-66, 0}, look.color, 32);
    UI::CreateLabel("Name", dot->transform(), {150, 64}, {0, 0}, look.shortName, 34);
    seconds = UI::CreateLabel("Time", pill->transform(), {130, 84}, {76, 0}, "30s", 46, kGold);
    pill->gameObject()->SetActive(false);
    return pill->gameObject();
}

// Auto click: a hand tapping beside its timer.
GameObject* BuildAutoClick(Transform* timer) {
    RectTransform* holder = Element("AutoClick", timer, {90, 90}, {0, 0.5f}, {-56, 0});
    Text* hand = UI::CreateLabel("Hand", holder, {90, 90}, {0, 0}, "\u261D", 76, Color::white());
    Tween::Scale(hand->transform(), 0.78f, 0.22f).SetLoops(-1, Tween::LoopType::Yoyo).SetRealtime(true);
    holder->gameObject()->SetActive(false);
    return holder->gameObject();
}

// The side buttons' heights under the column's top: the room button sits between the first and
// the second, and the third stays above the widest grids.
const float kSideY[] = {0, -280, -392};

// A side button: the skill's short name over a play sign; the booster's shows its multiplier.
GameObject* BuildSideButton(Transform* column, int k, Text*& label) {
    const SkillLook& look = kSkills[k];
    Button* b = UI::CreateButton("Skill" + std::to_string(k + 1), column, {190, 100}, "", look.color);
    if (Image* img = b->image()) img->sprite = UI::RoundedSprite(Color::white(), 30);
    RectOf(b)->SetAnchoredPosition({0, kSideY[k]});
    label = UI::CreateLabel("Name", b->transform(), {180, 56}, {0, 18}, look.shortName, 36);
    UI::CreateLabel("Play", b->transform(), {180, 40}, {0, -26}, "FREE \u25B6", 26, Color::white());
    const int index = k + 1;
    b->onClick.AddListener([] { GameSounds::Play("click"); });
    b->onClick.AddListener([index] {
        if (DollorSpawnMove* line = DollorSpawnMove::instance) line->通过弹窗看视频(false);
        if (UpBtnsAdManager* ads = UpBtnsAdManager::instance) ads->OnClickSpecialSkillAccept(index);
    });
    b->gameObject()->SetActive(false);
    return b->gameObject();
}

// An offer panel over the upper half of the screen, clear of the grid: what the skill does, the
// video button and the refusal.
GameObject* BuildOffer(Transform* parent, int k, Text*& promise) {
    const SkillLook& look = kSkills[k];
    RectTransform* panel = Element("Offer" + std::to_string(k + 1), parent, {900, 600}, {0.5f, 1}, {0, -740});
    Image* box = Rounded("Box", panel, {900, 600}, {0, 0}, kPanel, 40, true);
    Image* band = Rounded("Band", box->transform(), {900, 130}, {0, 235}, look.color, 40);
    UI::CreateLabel("Title", band->transform(), {860, 120}, {0, 0}, look.title, 64);
    promise = UI::CreateText("Promise", box->transform(), {820, 200}, look.promise, 46);
    promise->color = Color::white();
    promise->raycastTarget = false;
    RectOf(promise)->SetAnchoredPosition({0, 65});

    const int index = k + 1;
    Button* watch = TextButton("Watch", box->transform(), {500, 140}, {0, -115}, "FREE \u25B6", 60, kVideo);
    watch->onClick.AddListener([index] {
        if (DollorSpawnMove* line = DollorSpawnMove::instance) line->通过弹窗看视频(true);
        if (UpBtnsAdManager* ads = UpBtnsAdManager::instance) ads->OnClickSpecialSkillAccept(index);
    });
    Button* refuse = TextButton("NoThanks", box->transform(), {320, 80}, {0, -240}, "No, thanks", 38, kGrey);
    refuse->onClick.AddListener([index] {
        if (UpBtnsAdManager* ads = UpBtnsAdManager::instance) ads->OnClickPanelnoThanks(index);
    });
    panel->gameObject()->SetActive(false);
    return panel->gameObject();
}

}  // namespace

namespace line_ui {

void BuildBoostControls(RectTransform* lineUi, RectTransform* panels, DollorSpawnMove* line,
                        UpBtnsAdManager* ads) {
    if (!lineUi || !panels || !line) return;
    GameObject* root = GameObject::CreateWith<RectTransform>("Boosts", lineUi);
    auto* rootRect = RectOf(root->transform());
    rootRect->Stretch();

    RectTransform* timers = Element("Timers", rootRect, {300, 84}, {0.5f, 1}, {0, -415});
    RectTransform* side = Element("Side", rootRect, {190, 100}, {1, 1}, {-110, -525});
    line->skillTimePanel.clear();
    line->skillTimeText.clear();
    line->skillRightBtns.clear();
    line->skillPopPanels.clear();
    Text* booster = nullptr;
    Text* boosterSide = nullptr;
    for (int k = 0; k < 3; ++k) {
        Text* seconds = nullptr;
        line->skillTimePanel.emplace_back(BuildTimer(timers, k, seconds));
        line->skillTimeText.emplace_back(seconds);
        Text* label = nullptr;
        line->skillRightBtns.emplace_back(BuildSideButton(side, k, label));
        if (k == 1) boosterSide = label;
    }
    for (int k = 0; k < 3; ++k) {
        Text* promise = nullptr;
        line->skillPopPanels.emplace_back(BuildOffer(panels, k, promise));
        if (k == 1) booster = promise;
    }
    line->自动点击动画 = BuildAutoClick(line->skillTimePanel[0]->transform());
    if (!ads) return;
    ads->skillRightBtns = line->skillRightBtns;
    ads->skillPopPanels = line->skillPopPanels;
    ads->双倍金币Text = booster;
    ads->btntext = boosterSide;
}

void BuildUpgradeVideoButtons(DollorSpawnMove* line, UpBtnsAdManager* ads) {
    if (!line || !ads) return;
    // Video alternative i (1 ... 5) over upgrade button: merge, seal, space, thickness, income.
    const UpgradeButton buttons[] = {UpgradeButton::merge, UpgradeButton::seal, UpgradeButton::space,
                                     UpgradeButton::thickness, UpgradeButton::income};
    ads->adBtns.assign(5, nullptr);
    for (int i = 1; i <= 5; ++i) {
        const auto slot = static_cast<std::size_t>(buttons[i - 1]);
        if (slot >= line->btnImgs.size() || !line->btnImgs[slot]) continue;
        Image* image = line->btnImgs[slot].get();
        Transform* holder = image->transform()->parent();
        if (!holder) continue;
        const Vector2 size = RectOf(image)->sizeDelta();
        Button* video = UI::CreateButton("Video", holder, size, "", kVideo);
        if (Image* img = video->image()) img->sprite = UI::RoundedSprite(Color::white(), 24);
        RectOf(video)->SetAnchoredPosition(RectOf(image)->anchoredPosition());
        const Text* title = image->transform()->Find("Title")
                                ? image->transform()->Find("Title")->GetComponent<Text>()
                                : nullptr;
        UI::CreateLabel("Title", video->transform(), {size.x - 20, size.y * 0.4f}, {0, size.y * 0.2f},
                        title ? title->text() : "", 40);
        UI::CreateLabel("Play", video->transform(), {size.x - 20, size.y * 0.45f}, {0, -size.y * 0.18f},
                        "FREE \u25B6", 50, Color::white());
        video->onClick.AddListener([] { GameSounds::Play("click"); });
        video->onClick.AddListener([i] {
            if (UpBtnsAdManager* a = UpBtnsAdManager::instance) a->OnClickAd(i);
        });
        video->gameObject()->SetActive(false);
        ads->adBtns[static_cast<std::size_t>(i - 1)] = video->gameObject();
    }
}

}  // namespace line_ui
