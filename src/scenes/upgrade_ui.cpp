// The line's upgrade interface, laid out for a portrait phone (1080 x 1920 reference pixels at
// least, scaled by the root canvas's scaler). Every upgrade sits in one row along the bottom
// edge, under the line, so none covers a seal: merge (the seal controls), add seal, space,
// thickness, income.
//
//   UIRoot/Upgrades/BarAnchor/Bar            the upgrade bar at the bottom (the director lifts it
//                                            on iOS): AddSeal, Space, Thickness, each a holder
//                                            with Button (title, Price) and the tutorial arrows
//   UIRoot/Upgrades/Income                   income upgrade with the multiplier text (last in the row)
//   UIRoot/Upgrades/NextLevel                the level-advance panel, Holder/Button with its price
//   UIRoot/Upgrades/GoToLevel2, GoToLevel3   the level shortcuts in the panel's place
//   UIRoot/Upgrades/MixArrow                 the tutorial arrow over the seal machine's merge button
//
// Each button sits in a holder of its own: the press animation scales the holder. The merge
// button, its price and image (entry 0 of the line's lists) come from the seal machine's part.
#include <algorithm>

#include "effects/ScreenFit.h"
#include "effects/ui_style.h"
#include "line/DollorSpawnMove.h"
#include "wallet/KeyRegistry.h"
#include "platform/tween.h"
#include "scenes/line_ui.h"
#include "shell/GameSounds.h"

namespace {

using UI::RectOf;
using ui_style::Element;
using ui_style::Tone;

template <class F>
void OnClick(Button* b, F call) {
    b->onClick.AddListener([call] {
        GameSounds::Play("click");
        if (DollorSpawnMove* line = DollorSpawnMove::instance) (line->*call)();
    });
}

struct ButtonParts {
    RectTransform* holder;
    Image* image;
    Text* price;
};

// A holder with a button in it: the title above the price. The line animates the holder on a
// press, so the button itself does not bounce.
ButtonParts MakeButton(const std::string& name, Transform* parent, Vector2 size, Vector2 anchor,
                       Vector2 position, const std::string& title, const std::shared_ptr<Sprite>& look) {
    RectTransform* holder = Element(name, parent, size, anchor, position);
    Button* button = UI::CreateButton("Button", holder, size, "", Color::white());
    Image* image = button->image();
    ui_style::Label("Title", button->transform(), {size.x - 16, size.y * 0.3f}, {0, size.y * 0.22f}, title,
                    30);
    Text* price = ui_style::Label("Price", button->transform(), {size.x - 16, size.y * 0.4f},
                                  {0, -size.y * 0.12f}, "", 44, ui_style::kGold);
    // "  NO SPACE  " and large prices shrink to the button instead of running out of it.
    price->horizontalOverflow = HorizontalWrapMode::Wrap;
    price->resizeTextForBestFit = true;
    price->resizeTextMinSize = 18;
    price->resizeTextMaxSize = 44;
    ui_style::StyleButton(button, Tone::affordable, false);
    image->sprite = look;
    return {holder, image, price};
}

// A bobbing arrow pointing down at a button.
GameObject* Arrow(const std::string& name, Transform* parent, Vector2 anchor, Vector2 position) {
    RectTransform* rt = Element(name, parent, {90, 90}, anchor, position);
    ui_style::IconImage("Glyph", rt, ui_style::Icon::arrowDown, 90, {0, 0});
    Tween::LocalMoveY(rt, rt->localPosition().y + 14.0f, 0.45f).SetLoops(-1, Tween::LoopType::Yoyo);
    rt->gameObject()->SetActive(false);
    return rt->gameObject();
}

}  // namespace

namespace line_ui {

namespace {

// Button image and price text of one upgrade, as the director reads them.
void Bind(DollorSpawnMove* line, UpgradeButton which, const ButtonParts& parts) {
    line->btnImgs[static_cast<std::size_t>(which)] = parts.image;
    const int text = PriceTextIndex(which);
    if (text >= 0)
        line->cashShowText[static_cast<std::size_t>(text)] = parts.price;
    else
        line->nextLevelCash = parts.price;
}

}  // namespace

// The row along the bottom edge: five slots of kSlot.x, centred, kSlotY above the edge, clear of
// most of the advertising banner under it (5 % of the screen's height: 96 of the reference 1920).
const Vector2 kSlot{200, 150};
const float kSlotY = 158;
float SlotX(int i) { return (static_cast<float>(i) - 2.0f) * (kSlot.x + 10.0f); }

namespace {

// The bar: seal, space and thickness with the tutorial arrows. The director sets the bar's
// local y (-85 here, -17 on iOS above the home bar).
void BuildBar(RectTransform* rootRect, DollorSpawnMove* line, const std::shared_ptr<Sprite>& normal) {
    RectTransform* anchor = Element("BarAnchor", rootRect, {1080, 0}, {0.5f, 0}, {0, kSlotY + 85});
    anchor->gameObject()->AddComponent<SafeAreaShift>();
    RectTransform* bar = Element("Bar", anchor, {1080, kSlot.y}, {0.5f, 0.5f}, {0, 0});
    bar->SetLocalPosition({0, -85, 0});
    const Vector2 size = kSlot, mid{0.5f, 0.5f};
    ButtonParts seal = MakeButton("AddSeal", bar, size, mid, {SlotX(1), 0}, "ADD SEAL", normal);
    ButtonParts space = MakeButton("Space", bar, size, mid, {SlotX(2), 0}, "SPACE", normal);
    ButtonParts thick = MakeButton("Thickness", bar, size, mid, {SlotX(3), 0}, "THICKNESS", normal);
    OnClick(seal.holder->GetComponentInChildren<Button>(), &DollorSpawnMove::增加一个现金);
    OnClick(space.holder->GetComponentInChildren<Button>(), &DollorSpawnMove::增加空间);
    OnClick(thick.holder->GetComponentInChildren<Button>(), &DollorSpawnMove::增加厚度);
    Bind(line, UpgradeButton::seal, seal);
    Bind(line, UpgradeButton::space, space);
    Bind(line, UpgradeButton::thickness, thick);
    const float above = kSlot.y * 0.5f + 52;
    line->addArrow = Arrow("AddArrow", bar, mid, {SlotX(1), above});
    line->addMoneyArrow = Arrow("AddMoneyArrow", bar, mid, {SlotX(3), above});
    GameObject* mixArrow = Arrow("MixArrow", rootRect, {0.5f, 0}, {SlotX(0), kSlotY + above});
    mixArrow->AddComponent<SafeAreaShift>();
    line->mixArrow = mixArrow;
}

// Income: the last slot of the row, with the multiplier the next purchase gives under the price.
void BuildIncome(RectTransform* rootRect, DollorSpawnMove* line, const std::shared_ptr<Sprite>& normal) {
    RectTransform* income = Element("Income", rootRect, kSlot, {0.5f, 0}, {SlotX(4), kSlotY});
    income->gameObject()->AddComponent<SafeAreaShift>();
    ButtonParts cash = MakeButton("Holder", income, kSlot, {0.5f, 0.5f}, {0, 0}, "INCOME", normal);
    RectOf(cash.price)->SetAnchoredPosition({0, -2});
    Text* multiplier =
        ui_style::Label("IncomeText", income, {kSlot.x - 16, 40}, {0, -kSlot.y * 0.32f}, "", 26);
    OnClick(cash.holder->GetComponentInChildren<Button>(), &DollorSpawnMove::增加收入);
    Bind(line, UpgradeButton::income, cash);
    line->addCashShowText = multiplier;
    line->addCashBtn = income->gameObject();
}

// The level-advance panel in the right column under the slice button, and the shortcut in its place.
void BuildNextLevel(RectTransform* rootRect, DollorSpawnMove* line, const std::shared_ptr<Sprite>& normal,
                    int level) {
    RectTransform* panel = Element("NextLevel", rootRect, {300, 150}, {1, 1}, {-170, -390});
    panel->gameObject()->AddComponent<SafeAreaShift>()->top = true;
    line->nextlCanvas = panel->gameObject()->AddComponent<CanvasGroup>();
    ButtonParts next = MakeButton("Holder", panel, {300, 150}, {0.5f, 0.5f}, {0, 0}, "NEXT LEVEL", normal);
    OnClick(next.holder->GetComponentInChildren<Button>(), &DollorSpawnMove::NextLevel);
    Bind(line, UpgradeButton::nextLevel, next);
    line->nextlevelBtn = next.holder->gameObject();
    if (level >= 4) return;
    const std::string name = level == 3 ? "GoToLevel3" : "GoToLevel2";
    Button* shortcut = ui_style::MakeButton(name, rootRect, {300, 130}, Tone::action,
                                            "LEVEL " + std::to_string(level + 1), 40);
    RectTransform* rt = RectOf(shortcut);
    rt->SetAnchors({1, 1}, {1, 1});
    rt->SetAnchoredPosition({-170, -390});
    shortcut->gameObject()->AddComponent<SafeAreaShift>()->top = true;
    OnClick(shortcut, &DollorSpawnMove::GoToReachedLevel);
    shortcut->gameObject()->SetActive(false);
    (level == 3 ? line->goToLevel3Btn : line->goToLevel2Btn) = shortcut->gameObject();
}

}  // namespace

void BuildUpgradeButtons(RectTransform* uiRoot, DollorSpawnMove* line) {
    if (!uiRoot || !line) return;
    const int level = std::clamp(Prefs::GetInt(keys::Level_map, 1), 1, 4);
    // One pair of looks for every upgrade, merge included: affordable and greyed.
    auto normal = ui_style::ButtonSprite(Tone::affordable);
    auto greyed = ui_style::ButtonSprite(Tone::unaffordable);
    line->btnSps = {normal, greyed};
    line->btnImgs.assign(6, nullptr);
    line->cashShowText.assign(5, nullptr);

    GameObject* root = GameObject::CreateWith<RectTransform>("Upgrades", uiRoot);
    auto* rootRect = RectOf(root->transform());
    rootRect->Stretch();
    BuildBar(rootRect, line, normal);
    BuildIncome(rootRect, line, normal);
    BuildNextLevel(rootRect, line, normal, level);
}

}  // namespace line_ui
