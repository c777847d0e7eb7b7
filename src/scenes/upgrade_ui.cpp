// The line's upgrade interface, laid out for a portrait phone (1080 x 1920 reference pixels,
// scaled by the root canvas's scaler):
//
//   UIRoot/Upgrades/BarAnchor/Bar            the upgrade bar at the bottom (the director lifts it
//                                            on iOS): AddSeal, Space, Thickness, each a holder
//                                            with Button (title, Price) and the tutorial arrows
//   UIRoot/Upgrades/Income                   income upgrade with the multiplier text (side button)
//   UIRoot/Upgrades/NextLevel                the level-advance panel, Holder/Button with its price
//   UIRoot/Upgrades/GoToLevel2, GoToLevel3   the level shortcuts in the panel's place
//   UIRoot/Upgrades/MixArrow                 the tutorial arrow over the seal machine's merge button
//
// Each button sits in a holder of its own: the press animation scales the holder. The merge
// button, its price and image (entry 0 of the line's lists) come from the seal machine's part.
#include <algorithm>

#include "line/DollorSpawnMove.h"
#include "wallet/KeyRegistry.h"
#include "platform/tween.h"
#include "scenes/line_ui.h"
#include "shell/GameSounds.h"

namespace {

const Color kGold = Color::FromBytes(255, 226, 90);
const Color kOrange = Color::FromBytes(250, 160, 40);
const Color kGrey = Color::FromBytes(140, 142, 150);
const Color kBlue = Color::FromBytes(70, 150, 235);

using UI::RectOf;

RectTransform* Element(const std::string& name, Transform* parent, Vector2 size, Vector2 anchor,
                       Vector2 position) {
    GameObject* go = GameObject::CreateWith<RectTransform>(name, parent);
    auto* rt = static_cast<RectTransform*>(go->transform());
    rt->SetAnchors(anchor, anchor);
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(position);
    return rt;
}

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

// A holder with a button in it: the title above the price.
ButtonParts MakeButton(const std::string& name, Transform* parent, Vector2 size, Vector2 anchor,
                       Vector2 position, const std::string& title, const std::shared_ptr<Sprite>& look) {
    RectTransform* holder = Element(name, parent, size, anchor, position);
    Button* button = UI::CreateButton("Button", holder, size, "", Color::white());
    Image* image = button->image();
    image->sprite = look;
    UI::CreateLabel("Title", button->transform(), {size.x - 20, size.y * 0.4f}, {0, size.y * 0.2f}, title,
                    40);
    Text* price = UI::CreateLabel("Price", button->transform(), {size.x - 20, size.y * 0.45f},
                                  {0, -size.y * 0.18f}, "", 54, kGold);
    return {holder, image, price};
}

// A bobbing arrow pointing down at a button.
GameObject* Arrow(const std::string& name, Transform* parent, Vector2 anchor, Vector2 position) {
    RectTransform* rt = Element(name, parent, {140, 140}, anchor, position);
    UI::CreateLabel("Glyph", rt, {140, 140}, {0, 0}, "▼", 110, kGold);
    Tween::LocalMoveY(rt, rt->localPosition().y + 24.0f, 0.45f).SetLoops(-1, Tween::LoopType::Yoyo);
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

// The bar: seal, space and thickness with the tutorial arrows. The director sets the bar's
// local y (-85 here, -17 on iOS above the home bar).
void BuildBar(RectTransform* rootRect, DollorSpawnMove* line, const std::shared_ptr<Sprite>& normal) {
    RectTransform* anchor = Element("BarAnchor", rootRect, {1080, 0}, {0.5f, 0}, {0, 320});
    RectTransform* bar = Element("Bar", anchor, {1080, 260}, {0.5f, 0.5f}, {0, 0});
    bar->SetLocalPosition({0, -85, 0});
    const Vector2 size{320, 230}, mid{0.5f, 0.5f};
    ButtonParts seal = MakeButton("AddSeal", bar, size, mid, {-350, 0}, "ADD SEAL", normal);
    ButtonParts space = MakeButton("Space", bar, size, mid, {0, 0}, "SPACE", normal);
    ButtonParts thick = MakeButton("Thickness", bar, size, mid, {350, 0}, "THICKNESS", normal);
    OnClick(seal.holder->GetComponentInChildren<Button>(), &DollorSpawnMove::增加一个现金);
    OnClick(space.holder->GetComponentInChildren<Button>(), &DollorSpawnMove::增加空间);
    OnClick(thick.holder->GetComponentInChildren<Button>(), &DollorSpawnMove::增加厚度);
    Bind(line, UpgradeButton::seal, seal);
    Bind(line, UpgradeButton::space, space);
    Bind(line, UpgradeButton::thickness, thick);
    line->addArrow = Arrow("AddArrow", bar, mid, {-350, 200});
    line->addMoneyArrow = Arrow("AddMoneyArrow", bar, mid, {350, 200});
    line->mixArrow = Arrow("MixArrow", rootRect, {0.5f, 0}, {0, 640});
}

// Income: a side button with the multiplier the next purchase gives.
void BuildIncome(RectTransform* rootRect, DollorSpawnMove* line, const std::shared_ptr<Sprite>& normal) {
    RectTransform* income = Element("Income", rootRect, {320, 300}, {1, 0}, {-190, 660});
    Text* multiplier = UI::CreateLabel("IncomeText", income, {320, 70}, {0, 110}, "", 44, Color::white());
    ButtonParts cash = MakeButton("Holder", income, {300, 200}, {0.5f, 0.5f}, {0, -40}, "INCOME", normal);
    OnClick(cash.holder->GetComponentInChildren<Button>(), &DollorSpawnMove::增加收入);
    Bind(line, UpgradeButton::income, cash);
    line->addCashShowText = multiplier;
    line->addCashBtn = income->gameObject();
}

// The level-advance panel under the money counter, and the shortcut in its place.
void BuildNextLevel(RectTransform* rootRect, DollorSpawnMove* line, const std::shared_ptr<Sprite>& normal,
                    int level) {
    RectTransform* panel = Element("NextLevel", rootRect, {360, 200}, {1, 1}, {-210, -320});
    line->nextlCanvas = panel->gameObject()->AddComponent<CanvasGroup>();
    ButtonParts next = MakeButton("Holder", panel, {340, 190}, {0.5f, 0.5f}, {0, 0}, "NEXT LEVEL", normal);
    OnClick(next.holder->GetComponentInChildren<Button>(), &DollorSpawnMove::NextLevel);
    Bind(line, UpgradeButton::nextLevel, next);
    line->nextlevelBtn = next.holder->gameObject();
    if (level >= 4) return;
    const std::string name = level == 3 ? "GoToLevel3" : "GoToLevel2";
    Button* shortcut =
        UI::CreateButton(name, rootRect, {340, 150}, "LEVEL " + std::to_string(level + 1) + " ▶", kBlue);
    RectTransform* rt = RectOf(shortcut);
    rt->SetAnchors({1, 1}, {1, 1});
    rt->SetAnchoredPosition({-210, -320});
    OnClick(shortcut, &DollorSpawnMove::GoToReachedLevel);
    shortcut->gameObject()->SetActive(false);
    (level == 3 ? line->goToLevel3Btn : line->goToLevel2Btn) = shortcut->gameObject();
}

}  // namespace

void BuildUpgradeButtons(RectTransform* uiRoot, DollorSpawnMove* line) {
    if (!uiRoot || !line) return;
    const int level = std::clamp(Prefs::GetInt(keys::Level_map, 1), 1, 4);
    auto normal = UI::RoundedSprite(kOrange, 24);
    auto greyed = UI::RoundedSprite(kGrey, 24);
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
