// The missions' interface, for a portrait phone (1080 x 1920 reference pixels):
//
//   UIRoot/MissionBtn                     the mission button's place on the right, under the
//                                         boosts' side buttons: the side games and the top room
//                                         put it away
//   UIRoot/MissionBtn/Button              the button with its red dot (RedDot); the line shows
//                                         it by its side-button rule
//   UIRoot/MissionPanel                   a dimmed backdrop and the panel (Box) over it:
//   UIRoot/MissionPanel/Box/Slot1 ... 3     Title, Value (x150) and Icon, Bar/Fill with Bar/Progress,
//                                         Check, Claim and Double, and Rest (the resting cover
//                                         with its Time and the Skip video button)
//   UIRoot/MissionPanel/Box/Big           the big mission: Pips/Pip1 ... 4, Value, Claim, Double
//   UIRoot/MissionPanel/Box/Close
//
// The panel is modal: opened by the button, it covers the line until it is closed.
#include "scenes/mission_ui.h"

#include <string>

#include "effects/fly_assets.h"
#include "effects/ui_style.h"
#include "meta/MissionSystem.h"
#include "shell/GameSounds.h"
#include "wallet/SaveManager.h"

namespace {

using UI::RectOf;

const Color kRow = Color::FromBytes(52, 68, 108);
const Color kBarBack = Color::FromBytes(22, 28, 44);
const Color kBarFill = Color::FromBytes(96, 206, 98);
const Color kGold = Color::FromBytes(255, 226, 90);
const Color kButton = Color::FromBytes(140, 90, 220);

std::shared_ptr<Sprite> Rounded(Color c, int radius) { return UI::RoundedSprite(c, radius); }

Image* Panel(const std::string& name, Transform* parent, Vector2 size, Vector2 position, Color color,
             int radius) {
    Image* img = UI::CreateImage(name, parent, size, color, Rounded(Color::white(), radius));
    img->type = Image::Type::Sliced;
    RectOf(img)->SetAnchoredPosition(position);
    return img;
}

Text* Label(const std::string& name, Transform* parent, Vector2 size, Vector2 position,
            const std::string& text, int fontSize, Color color = Color::white(),
            TextAnchor align = TextAnchor::MiddleCenter) {
    Text* t = UI::CreateLabel(name, parent, size, position, text, fontSize, color);
    t->alignment = align;
    return t;
}

// A button whose image takes the sprites of `sprites` (tinted white so the sprite shows its colour).
Button* SpriteButton(const std::string& name, Transform* parent, Vector2 size, Vector2 position,
                     const std::string& text, int fontSize, const std::shared_ptr<Sprite>& sprite) {
    Button* b = UI::CreateButton(name, parent, size, "", Color::white());
    if (Image* img = b->image()) {
        img->sprite = sprite;
        img->type = Image::Type::Sliced;
    }
    RectOf(b)->SetAnchoredPosition(position);
    Label("Text", b->transform(), size, {0, 0}, text, fontSize);
    b->onClick.AddListener([] { GameSounds::Play("click"); });
    return b;
}

template <class F>
void OnMissions(Button* b, F f) {
    b->onClick.AddListener([f] {
        if (MissionSystem* m = MissionSystem::instance) f(*m);
    });
}

void BuildSlot(Transform* box, int slot, float y, MissionSystem* ms) {
    Image* row = Panel("Slot" + std::to_string(slot), box, {920, 250}, {0, y}, kRow, 30);
    row->raycastTarget = false;
    Transform* r = row->transform();

    Image* icon = UI::CreateImage("Icon", r, {110, 70}, Color::white(), fly_assets::CashSprite());
    icon->raycastTarget = false;
    RectOf(icon)->SetAnchoredPosition({-375, 30});
    Text* value = Label("Value", r, {160, 56}, {-375, -50}, "x0", 42, kGold);

    Text* title = Label("Title", r, {540, 70}, {-45, 70}, "", 44, Color::white(), TextAnchor::MiddleLeft);
    Image* bar = Panel("Bar", r, {540, 50}, {-45, -20}, kBarBack, 25);
    bar->raycastTarget = false;
    Image* fill =
        UI::CreateImage("Fill", bar->transform(), {530, 40}, kBarFill, UI::SolidSprite(Color::white()));
    fill->type = Image::Type::Filled;
    fill->fillMethod = Image::FillMethod::Horizontal;
    fill->fillAmount = 0;
    fill->raycastTarget = false;
    Text* progress = Label("Progress", bar->transform(), {530, 50}, {0, 0}, "0/0", 34);

    Image* check = UI::CreateImage("Check", r, {56, 56}, Color::white(), ms->rightSps[0]);
    check->raycastTarget = false;
    RectOf(check)->SetAnchoredPosition({-45 + 270 + 10, -85});
    Label("Mark", check->transform(), {56, 56}, {0, 0}, "\u2713", 40);

    Button* claim = SpriteButton("Claim", r, {180, 84}, {355, 0}, "CLAIM", 40, ms->clmbSps[0]);
    OnMissions(claim, [slot](MissionSystem& m) { m.当领取时(slot); });
    Button* twice = SpriteButton("Double", r, {180, 72}, {355, -70}, "x2 \u25B6", 38,
                                 ui_style::ButtonSprite(ui_style::Tone::reward));
    OnMissions(twice, [slot](MissionSystem& m) { m.当领取双倍时(slot); });
    twice->gameObject()->SetActive(false);

    // The resting cover over the whole row, with its timer and the video that ends the rest.
    Image* rest = Panel("Rest", r, {920, 250}, {0, 0}, Color{0.06f, 0.08f, 0.14f, 0.92f}, 30);
    Label("Next", rest->transform(), {560, 60}, {-130, 45}, "NEXT MISSION IN", 38,
          Color{0.8f, 0.84f, 0.92f, 1});
    Text* time = Label("Time", rest->transform(), {560, 90}, {-130, -35}, "08:00", 72, kGold);
    Button* skip = SpriteButton("Skip", rest->transform(), {240, 100}, {310, 0}, "SKIP \u25B6", 42,
                                ui_style::ButtonSprite(ui_style::Tone::reward));
    OnMissions(skip, [slot](MissionSystem& m) { m.当点击广告(slot); });
    rest->gameObject()->SetActive(false);
    skip->gameObject()->SetActive(false);

    ms->titleTexts.emplace_back(title);
    ms->valueTexts.emplace_back(value);
    ms->progressTexts.emplace_back(progress);
    ms->restTimeTexts.emplace_back(time);
    ms->fillBars.emplace_back(fill);
    ms->rightImgs.emplace_back(check);
    ms->timeHidePanels.emplace_back(rest->gameObject());
    ms->adrefashBtns.emplace_back(skip->gameObject());
    ms->imgss.emplace_back(icon);
    ms->clmbImgs.emplace_back(claim->image());
    ms->normalgetBtns.emplace_back(claim->gameObject());
    ms->doubleGetBtns.emplace_back(twice->gameObject());
    ms->点击广告成功后需要立即隐藏的按钮.emplace_back(twice->gameObject());
}

void BuildBig(Transform* box, float y, MissionSystem* ms) {
    Image* row = Panel("Big", box, {920, 230}, {0, y}, Color::FromBytes(70, 56, 120), 30);
    row->raycastTarget = false;
    Transform* r = row->transform();
    Label("Title", r, {520, 64}, {-170, 68}, "BIG MISSION: 4 missions", 40, Color::white(),
          TextAnchor::MiddleLeft);
    GameObject* pips = GameObject::CreateWith<RectTransform>("Pips", r);
    RectOf(pips->transform())->SetSizeDelta({400, 80});
    RectOf(pips->transform())->SetAnchoredPosition({-250, -30});
    for (int k = 0; k < 4; ++k) {
        Image* pip = UI::CreateImage("Pip" + std::to_string(k + 1), pips->transform(), {72, 72},
                                     Color::white(), ms->mis4Sps[0]);
        pip->raycastTarget = false;
        RectOf(pip)->SetAnchoredPosition({-135 + 90.0f * static_cast<float>(k), 0});
        ms->bigMission4Imgs.emplace_back(pip);
    }
    Image* gem = UI::CreateImage("Icon", r, {70, 70}, Color::white(), fly_assets::GemSprite());
    gem->raycastTarget = false;
    RectOf(gem)->SetAnchoredPosition({-10, -30});
    ms->bigValueText = Label("Value", r, {130, 60}, {80, -30}, "x0", 44, kGold, TextAnchor::MiddleLeft);

    Button* claim =
        SpriteButton("Claim", r, {170, 84}, {ms->bigClaimIdleX, -30}, "CLAIM", 38, ms->clmbSps[0]);
    OnMissions(claim, [](MissionSystem& m) { m.当领取时(4); });
    Button* twice = SpriteButton("Double", r, {150, 84}, {360, -30}, "x2 \u25B6", 36,
                                 ui_style::ButtonSprite(ui_style::Tone::reward));
    OnMissions(twice, [](MissionSystem& m) { m.当领取双倍时(4); });
    twice->gameObject()->SetActive(false);
    ms->clmbImgs.emplace_back(claim->image());
    ms->normalgetBtns.emplace_back(claim->gameObject());
    ms->doubleGetBtns.emplace_back(twice->gameObject());
    ms->点击广告成功后需要立即隐藏的按钮.emplace_back(twice->gameObject());
}

}  // namespace

namespace mission_ui {

void Build(RectTransform* uiRoot, MissionSystem* ms, SaveManager* wallet) {
    if (!uiRoot || !ms) return;
    // Not ready / ready to claim: the colours of an upgrade that cannot and can be bought.
    ms->clmbSps = {ui_style::ButtonSprite(ui_style::Tone::unaffordable),
                   ui_style::ButtonSprite(ui_style::Tone::affordable)};
    ms->rightSps = {Rounded(Color::FromBytes(90, 98, 116), 28), Rounded(kBarFill, 28)};
    ms->mis4Sps = {Rounded(Color::FromBytes(40, 34, 70), 36), Rounded(kGold, 36)};
    ms->gemorcahsSps = {fly_assets::CashSprite(), fly_assets::GemSprite()};
    // This layout's places of the claim buttons.
    ms->claimDoneY = 42;
    ms->claimDoneScale = 1.0f;
    ms->claimIdleY = 0;
    ms->claimIdleScale = 1.1f;
    ms->bigClaimDoneX = 175;
    ms->bigClaimIdleX = 345;

    // The button: right column, under the boosts' side buttons.
    // Narrow enough to stay right of the widest grid's last seal column.
    RectTransform* place = ui_style::Element("MissionBtn", uiRoot, {140, 140}, {1, 1}, {-90, -1310});
    Button* open = UI::CreateButton("Button", place, {140, 140}, "", kButton);
    if (Image* img = open->image()) {
        img->sprite = Rounded(Color::white(), 32);
        img->type = Image::Type::Sliced;
    }
    Label("Icon", open->transform(), {130, 70}, {0, 22}, "\u2605", 56, kGold);
    Label("Text", open->transform(), {130, 50}, {0, -40}, "MISSIONS", 24);
    open->onClick.AddListener([] { GameSounds::Play("click"); });
    OnMissions(open, [](MissionSystem& m) { m.打开面板(); });
    Image* dot = UI::CreateImage("RedDot", open->transform(), {46, 46}, Color::FromBytes(235, 50, 50),
                                 Rounded(Color::white(), 23));
    dot->raycastTarget = false;
    RectOf(dot)->SetAnchoredPosition({56, 56});
    dot->gameObject()->SetActive(false);
    ms->redDot = dot->gameObject();

    // The panel over a dimmed backdrop that takes the touches meant for the line.
    GameObject* root = GameObject::CreateWith<RectTransform>("MissionPanel", uiRoot);
    RectOf(root->transform())->Stretch();
    Image* dim = UI::CreateImage("Backdrop", root->transform(), {}, ui_style::kBackdrop);
    RectOf(dim)->Stretch();
    Image* box = Panel("Box", root->transform(), {980, 1500}, {0, -40}, Color::white(), 40);
    box->sprite = ui_style::PanelSprite();
    Transform* b = box->transform();
    Label("Title", b, {800, 100}, {0, 660}, "MISSIONS", 70, kGold);
    BuildSlot(b, 1, 450, ms);
    BuildSlot(b, 2, 175, ms);
    BuildSlot(b, 3, -100, ms);
    BuildBig(b, -365, ms);
    Button* close = SpriteButton("Close", b, {360, 110}, {0, -625}, "CLOSE", 46,
                                 ui_style::ButtonSprite(ui_style::Tone::cancel));
    OnMissions(close, [](MissionSystem& m) { m.关闭面板(); });
    root->SetActive(false);
    ms->misPanel = root;

    // Rewards fly from the middle of the panel to the counters of the money bar, over everything.
    GameObject* start = GameObject::CreateWith<RectTransform>("FlyFrom", b);
    ms->startpos = start->transform();
    if (wallet) {
        if (Text* money = wallet->moneyText.get()) ms->endpos = money->transform();
        if (Text* gems = wallet->gemText.get()) ms->endpos2 = gems->transform();
    }
    GameObject* layer = GameObject::CreateWith<RectTransform>("MissionFly", uiRoot);
    RectOf(layer->transform())->Stretch();
    ms->parenttrans = layer->transform();
}

}  // namespace mission_ui
