// The side games' entrances on the line (1080 x 1920 reference pixels), on the left under the
// ranking and cash-up buttons, and the cup tip panel above the line:
//
//   UIRoot/Upgrades/CupEntry/Cup                the cup button's holder (the star animation)
//   UIRoot/Upgrades/CupEntry/Cup/Button         the cup button: NotYet or Price face, the price
//                                               in Price/Text, the cool-down in CoolDown
//   UIRoot/Upgrades/CupEntry/CountMoney         the count-money button
//   UIRoot/LinePanels/CupTip/Box                the tip panel: Stake (price), Win (32 times it),
//                                               Pay and Video (one shows), Close
#include "effects/ui_style.h"
#include "ads/UpBtnsAdManager.h"
#include "line/DollorSpawnMove.h"
#include "scenes/line_ui.h"
#include "shell/GameManager.h"
#include "shell/GameSounds.h"

namespace {

using UI::RectOf;
using ui_style::Element;
using ui_style::Rounded;

const Color kPanel = Color::FromBytes(40, 56, 92);
const Color kGold = Color::FromBytes(255, 226, 90);
const Color kCup = Color::FromBytes(196, 92, 210);
const Color kCupGrey = Color::FromBytes(140, 142, 150);
const Color kVideo = Color::FromBytes(86, 190, 92);
const Color kPay = Color::FromBytes(250, 160, 40);
const Color kGrey = Color::FromBytes(120, 128, 140);

// Passes an empty caption to CreateButton and adds its own centred label named "Text", so the
// caller sets the font size. An empty text leaves the button without that label. The click sound
// is attached here, so callers add just the action.
Button* TextButton(const std::string& name, Transform* parent, Vector2 size, Vector2 position,
                   const std::string& text, int fontSize, Color color) {
    Button* b = UI::CreateButton(name, parent, size, "", color);
    RectOf(b)->SetAnchoredPosition(position);
    if (!text.empty()) UI::CreateLabel("Text", b->transform(), size, {0, 0}, text, fontSize);
    b->onClick.AddListener([] { GameSounds::Play("click"); });
    return b;
}

// Looks the line up through DollorSpawnMove::instance when the button is pressed and keeps no
// pointer from build time. With no line alive the press does nothing except play its sound. The
// call is captured by value because the listener outlives this function.
template <class F>
void OnLine(Button* b, F call) {
    b->onClick.AddListener([call] {
        if (DollorSpawnMove* line = DollorSpawnMove::instance) call(line);
    });
}

// The cup button: its title, the "not yet" face, the price face, and the director's cool-down.
void BuildCupButton(Transform* root, DollorSpawnMove* line, GameManager* director) {
    RectTransform* holder = Element("Cup", root, {220, 200}, {0, 1}, {130, -680});
    Button* button = UI::CreateButton("Button", holder, {220, 200}, "", Color::white());
    Image* image = button->image();
    image->type = Image::Type::Sliced;
    // Index 0 is the grey face and index 1 the coloured one. cupBtnsShow below has the same order
    // (locked label, then price), so one index fits both lists; keep them in step. The button
    // starts on the grey face.
    line->guessSps = {UI::RoundedSprite(kCupGrey, 30), UI::RoundedSprite(kCup, 30)};
    image->sprite = line->guessSps[0];
    UI::CreateLabel("Title", button->transform(), {200, 60}, {0, 40}, "CUPS", 50);

    Text* notYet = UI::CreateLabel("NotYet", button->transform(), {200, 50}, {0, -36}, "LOCKED", 34,
                                   Color::FromBytes(230, 230, 235));
    Text* price = UI::CreateLabel("Price", button->transform(), {200, 50}, {0, -36}, "", 40, kGold);
    line->cupBtnsShow = {notYet->gameObject(), price->gameObject()};
    line->cupNeedText = price;
    // NotYet, Price and CoolDown all sit at {0, -36} and would overprint each other if shown
    // together. The first two start hidden, and CoolDown stays active but has an empty text.
    notYet->gameObject()->SetActive(false);
    price->gameObject()->SetActive(false);
    Text* cooling =
        UI::CreateLabel("CoolDown", button->transform(), {200, 50}, {0, -36}, "", 40, Color::white());
    // The cool-down label belongs to the director, not to the line. Without a director the label
    // is still built, but nothing here keeps a handle to it.
    if (director) director->text2 = cooling;

    button->onClick.AddListener([] { GameSounds::Play("click"); });
    OnLine(button, [](DollorSpawnMove* l) { l->点击显示面板(); });
    line->guessImg = image;
    line->gussBtn = button->gameObject();
    line->btnnnnn = holder;
    // Hides just the button. Its holder, kept in btnnnnn, stays active, so the two can be switched
    // and animated separately.
    button->gameObject()->SetActive(false);
}

void BuildCountMoneyButton(Transform* root, DollorSpawnMove* line, GameManager* director) {
    Button* count = UI::CreateButton("CountMoney", root, {220, 130}, "", Color::FromBytes(40, 170, 160));
    // The sprite is white so that the teal passed to CreateButton tints it.
    if (Image* img = count->image()) img->sprite = UI::RoundedSprite(Color::white(), 30);
    RectTransform* rt = RectOf(count);
    rt->SetAnchors({0, 1}, {0, 1});
    rt->SetAnchoredPosition({130, -880});
    UI::CreateLabel("Title", count->transform(), {200, 50}, {0, 22}, "COUNT", 38);
    UI::CreateLabel("Title2", count->transform(), {200, 50}, {0, -24}, "MONEY", 38);
    // This action goes to the GameManager, so OnLine does not fit; the instance is likewise looked
    // up and tested at the press.
    count->onClick.AddListener([] {
        GameSounds::Play("click");
        if (GameManager::instance) GameManager::instance->打开数钱面板();
    });
    count->gameObject()->SetActive(false);
    // The line and the director hold the same object, so a SetActive through either handle is seen
    // by both.
    line->btn2_countMoney = count->gameObject();
    if (director) director->数钱btn = count->gameObject();
}

// The tip panel: what a round costs and can win, then pay or watch.
GameObject* BuildTipPanel(Transform* root, DollorSpawnMove* line) {
    RectTransform* panel = Element("CupTip", root, {900, 620}, {0.5f, 1}, {0, -740});
    Image* box = Rounded("Box", panel, {900, 620}, {0, 0}, kPanel, 40, true);
    Transform* B = box->transform();
    // The band lies flush with the top of the box: its centre at 245 plus half its height, 65,
    // gives 310, which is half of the box's 620.
    Image* band = Rounded("Band", B, {900, 130}, {0, 245}, kCup, 40);
    UI::CreateLabel("Title", band->transform(), {860, 120}, {0, 0}, "CUP CHALLENGE", 64);
    UI::CreateLabel("Info", B, {840, 60}, {0, 140}, "Follow the ball under the cups!", 40);

    UI::CreateLabel("StakeLabel", B, {400, 60}, {-160, 70}, "One round", 40, Color::FromBytes(200, 206, 220));
    Text* stake = UI::CreateLabel("Stake", B, {400, 70}, {160, 70}, "", 54, kGold);
    UI::CreateLabel("WinLabel", B, {400, 60}, {-160, 5}, "Win up to (x32)", 40,
                    Color::FromBytes(200, 206, 220));
    Text* win = UI::CreateLabel("Win", B, {400, 70}, {160, 5}, "", 54, kGold);
    // Both amounts are created empty. The line writes them through these two handles, so they must
    // be set before the panel is first shown.
    line->needText = stake;
    line->total32GetText = win;

    Button* pay = TextButton("Pay", B, {500, 140}, {0, -115}, "PLAY", 60, kPay);
    OnLine(pay, [](DollorSpawnMove* l) { l->点击开始游戏(); });
    // Pay and Video take the same place and call the same method, so the button pressed does not
    // tell the line which way the round is paid for. Video starts hidden; whoever shows one of
    // them through the handles below must hide the other.
    Button* video = TextButton("Video", B, {500, 140}, {0, -115}, "FREE \u25B6", 60, kVideo);
    OnLine(video, [](DollorSpawnMove* l) { l->点击开始游戏(); });
    video->gameObject()->SetActive(false);
    line->花钱玩 = pay->gameObject();
    line->广告玩 = video->gameObject();

    Button* close = TextButton("Close", B, {320, 80}, {0, -245}, "Not now", 38, kGrey);
    // Two calls in a fixed order: the challenge is closed first, then the line is told that the
    // cup panel was dismissed.
    OnLine(close, [](DollorSpawnMove* l) {
        l->关闭杯子挑战();
        l->点击关闭了cup面板();
    });
    // Hides the outer CupTip element, the same object that 提示面板 refers to, so activating that one
    // handle brings back the box and everything in it.
    panel->gameObject()->SetActive(false);
    line->提示面板 = panel->gameObject();
    return panel->gameObject();
}

}  // namespace

namespace line_ui {

// The two parents and the line are required, and without any one of them nothing is built. The
// director and ads may be null; their hookups are then skipped.
void BuildCupEntry(RectTransform* lineUi, RectTransform* panels, DollorSpawnMove* line, GameManager* director,
                   UpBtnsAdManager* ads) {
    if (!lineUi || !panels || !line) return;
    GameObject* root = GameObject::CreateWith<RectTransform>("CupEntry", lineUi);
    // The root fills its parent, so the buttons' top-left anchors refer to the corner of the whole
    // line interface.
    RectOf(root->transform())->Stretch();
    BuildCupButton(root->transform(), line, director);
    BuildCountMoneyButton(root->transform(), line, director);
    BuildTipPanel(panels, line);
    // Must follow the builders, since gussBtn and 提示面板 are assigned inside them.
    if (ads) {
        ads->lineCupBtn = line->gussBtn;
        ads->lineCupPanel = line->提示面板;
    }
}

}  // namespace line_ui
