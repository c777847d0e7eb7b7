// The gems' interface, laid out for a portrait phone (1080 x 1920 reference pixels) away from the
// seal grid in the middle of the screen:
//
//   UIRoot/TopBar/GemCounter             the gem icon and balance (the wallet's GemText) on
//                                        GemBtn (opens the shop once the publisher is ready),
//                                        and the small AddGem button (after the first progress)
//   UIRoot/TopBar/Shop                   the shop's button left of the money (after progress)
//   UIRoot/Upgrades/GemCashUp            the cash upgrade for gems, in the line's cash-up spot
//   UIRoot/Upgrades/Income/GemIncome     the income upgrade for gems, over the income button
//   UIRoot/GemShop/Panel                 the shop over a dim backdrop: Box/Offer1 ... Offer3 (the
//                                        gems, the cash in Cash), Box/Close
//   UIRoot/GemShop/Fly                   the exchanged banknotes fly over the shop
//
// The offers hang under the line's interface, which the director hides during the side games.
// Every label of these panels carries the text outline.
#include "scenes/gem_ui.h"

#include <cmath>

#include "ads/ABtestFunc.h"
#include "ads/AbGemBuyOrNot.h"
#include "ads/CrossProm.h"
#include "ads/NoAdFunc.h"
#include "ads/PrivacyBtn.h"
#include "effects/fly_assets.h"
#include "effects/ui_style.h"
#include "line/DollorSpawnMove.h"
#include "scenes/level_files.h"
#include "shell/GameSounds.h"
#include "wallet/SaveManager.h"

namespace {

using UI::RectOf;
using ui_style::Element;
using ui_style::Rounded;

const Color kPanel = Color::FromBytes(40, 56, 92);
const Color kRow = Color::FromBytes(58, 74, 116);
const Color kGold = Color::FromBytes(255, 226, 90);
const Color kGem = Color::FromBytes(140, 220, 255);
const Color kGemButton = Color::FromBytes(52, 132, 214);
const Color kAffordable = Color::FromBytes(86, 190, 92);
const Color kShort = Color::FromBytes(128, 134, 148);
const Color kGrey = Color::FromBytes(120, 128, 140);
const Color kInk{0.06f, 0.07f, 0.12f, 0.9f};

// The ink outline drawn from the glyph atlas (reaching as far as four diagonal copies 2.5 off)
// and a drop copy of the outlined text 0.12 of the font size below: four copies of the text.
void Outline(Text* text) {
    text->outlineWidth = 2.5f * std::sqrt(2.0f);
    text->outlineColor = Color{kInk.r, kInk.g, kInk.b, 0.99f};
    auto* drop = text->gameObject()->AddComponent<Shadow>();
    drop->effectColor = kInk;
    drop->effectDistance = {0, -0.12f * static_cast<float>(text->fontSize)};
}

// A one-line label with the outline.
Text* Label(const std::string& name, Transform* parent, Vector2 size, Vector2 position,
            const std::string& text, int fontSize, Color color = Color::white()) {
    Text* t = UI::CreateLabel(name, parent, size, position, text, fontSize, color);
    Outline(t);
    return t;
}

Image* Picture(const std::string& name, Transform* parent, const std::shared_ptr<Sprite>& sprite,
               Vector2 size, Vector2 position) {
    Image* img = UI::CreateImage(name, parent, size, Color::white(), sprite);
    img->preserveAspect = true;
    img->raycastTarget = false;
    RectOf(img)->SetAnchoredPosition(position);
    return img;
}

// A rounded button with a click sound; `sprite` is its face (white tint).
Button* MakeButton(const std::string& name, Transform* parent, Vector2 size, Vector2 position,
                   std::shared_ptr<Sprite> sprite) {
    Button* b = UI::CreateButton(name, parent, size, "", Color::white());
    if (Image* img = b->image()) {
        img->sprite = std::move(sprite);
        img->type = Image::Type::Sliced;
    }
    RectOf(b)->SetAnchoredPosition(position);
    b->onClick.AddListener([] { GameSounds::Play("click"); });
    return b;
}

// Hidden and not clickable until its step shows it (ABtestFunc).
CanvasGroup* Waiting(GameObject* go) {
    auto* group = go->AddComponent<CanvasGroup>();
    group->alpha = 0.0f;
    group->interactable = false;
    group->blocksRaycasts = false;
    return group;
}

void OpenShop() {
    if (NoAdFunc* shop = NoAdFunc::instance) shop->当点击购买钻石();
}

// The gem counter in the money bar: the wallet's label beside a gem, on a button.
void BuildCounter(SaveManager* wallet, ABtestFunc* startUp) {
    Text* gems = wallet ? wallet->gemText.get() : nullptr;
    Transform* bar = gems ? gems->transform()->parent() : nullptr;
    if (!bar) return;
    RectTransform* counter = Element("GemCounter", bar, {380, 116}, {0.81f, 0.5f}, {0, 0});
    Button* button = MakeButton("GemBtn", counter, {380, 116}, {0, 0}, UI::RoundedSprite(Color::white(), 58));
    button->image()->color = Color{0.55f, 0.75f, 1.0f, 0.28f};
    button->onClick.AddListener(OpenShop);
    startUp->gemBtn = Waiting(button->gameObject());

    Picture("GemIcon", counter, fly_assets::GemSprite(), {84, 84}, {-130, 0});
    gems->transform()->SetParent(counter, false);
    RectTransform* text = RectOf(gems);
    text->SetAnchors({0, 0}, {1, 1});
    text->SetOffsetMin({104, 0});
    text->SetOffsetMax({-76, 0});
    gems->alignment = TextAnchor::MiddleLeft;

    Button* add = MakeButton("AddGem", counter, {72, 72}, {140, 0}, UI::RoundedSprite(kAffordable, 36));
    Label("Plus", add->transform(), {72, 72}, {0, 2}, "+", 58);
    add->onClick.AddListener(OpenShop);
    add->gameObject()->SetActive(false);
    startUp->addGemBtn_small = add->gameObject();
}

// The shop's button at the money bar's left end, a gem over its name: the right column belongs to
// the boost side buttons and the missions. The money's pill starts right of it (its coin reaches
// 20 reference pixels out of the pill).
void BuildShopButton(Transform* bar, ABtestFunc* startUp) {
    Button* shop = MakeButton("Shop", bar, {124, 128}, {0, 0}, UI::RoundedSprite(kGemButton, 28));
    RectOf(shop)->SetAnchors({0, 0.5f}, {0, 0.5f});
    RectOf(shop)->SetAnchoredPosition({76, 0});
    Picture("Icon", shop->transform(), fly_assets::GemSprite(), {60, 60}, {0, 18});
    Label("Text", shop->transform(), {120, 44}, {0, -38}, "SHOP", 30);
    shop->onClick.AddListener(OpenShop);
    startUp->shopBtn = Waiting(shop->gameObject());
    if (Transform* pill = bar->Find("MoneyTextPill")) {
        RectTransform* rect = RectOf(pill);
        rect->SetAnchors({0, 0.5f}, {0.4f, 0.5f});
        rect->SetOffsetMin({164, -52});
        rect->SetOffsetMax({-15, 52});
    }
}

// The money label on its pill, between the shop button and the publisher's cross-promotion card
// (in the bar's middle): long amounts shrink to fit.
void FitMoney(SaveManager* wallet) {
    Text* money = wallet ? wallet->moneyText.get() : nullptr;
    if (!money) return;
    RectTransform* rect = RectOf(money);
    rect->SetAnchors({0, 0}, {0.4f, 1});
    rect->SetOffsetMin({264, 0});
    rect->SetOffsetMax({-30, 0});
    money->horizontalOverflow = HorizontalWrapMode::Overflow;  // one line, shrunk rather than wrapped
    money->resizeTextForBestFit = true;
    money->resizeTextMinSize = 30;
    money->resizeTextMaxSize = money->fontSize;
}

// One exchange row: the gems it takes, the cash it pays (the stored value).
Image* BuildOffer(Transform* box, NoAdFunc* shop, std::size_t i, float y, Text*& cash) {
    const NoAdFunc::Exchange& e = NoAdFunc::kExchanges[i];
    const int index = static_cast<int>(i) + 1;
    Button* row = MakeButton("Offer" + std::to_string(index), box, {760, 200}, {0, y}, shop->sps[0]);
    row->onClick.AddListener([index] {
        if (NoAdFunc* s = NoAdFunc::instance) s->当点用钻石兑换现金(index);
    });
    Transform* r = row->transform();
    Picture("GemIcon", r, fly_assets::GemSprite(), {96, 96}, {-290, 0});
    Text* gems = Label("Gems", r, {160, 100}, {-130, 0}, std::to_string(e.gems), 64, kGem);
    gems->alignment = TextAnchor::MiddleLeft;
    Label("Arrow", r, {90, 100}, {-10, 0}, "\u2192", 64);
    Picture("CashIcon", r, fly_assets::CashSprite(), {110, 56}, {100, 0});
    cash = Label("Cash", r, {200, 100}, {260, 0}, "", 60, kGold);
    return row->image();
}

void BuildShop(RectTransform* uiRoot, NoAdFunc* shop, SaveManager* wallet) {
    GameObject* layer = GameObject::CreateWith<RectTransform>("GemShop", uiRoot);
    RectOf(layer->transform())->Stretch();

    // A dim full-screen layer takes every touch while the shop is open.
    Image* dim = UI::CreateImage("Panel", layer->transform(), {0, 0}, Color{0, 0, 0, 0.6f});
    RectOf(dim)->Stretch();
    Image* box = Rounded("Box", dim->transform(), {860, 1000}, {0, 0}, kPanel, 40, true);
    Transform* B = box->transform();
    Label("Title", B, {800, 110}, {0, 410}, "GEM SHOP", 70, kGem);
    Label("Info", B, {800, 70}, {0, 335}, "Trade gems for cash", 40);

    shop->sps = {UI::RoundedSprite(kShort, 30), UI::RoundedSprite(kAffordable, 30)};
    Text* cash[3] = {};
    shop->shopImgs.clear();
    const float rows[] = {170, -60, -290};
    for (std::size_t i = 0; i < 3; ++i) shop->shopImgs.emplace_back(BuildOffer(B, shop, i, rows[i], cash[i]));
    shop->gemtocash_1Text = cash[0];
    shop->gemtocash_2Text = cash[1];
    shop->gemtocash_3Text = cash[2];

    Button* close = MakeButton("Close", B, {320, 96}, {0, -435}, UI::RoundedSprite(kGrey, 30));
    Label("Text", close->transform(), {320, 96}, {0, 0}, "Close", 44);
    close->onClick.AddListener([] {
        if (NoAdFunc* s = NoAdFunc::instance) s->CloseShop();
    });
    dim->gameObject()->SetActive(false);
    shop->shopPanel = dim->gameObject();

    GameObject* fly = GameObject::CreateWith<RectTransform>("Fly", layer->transform());
    RectOf(fly->transform())->Stretch();
    shop->parents = fly->transform();
    shop->startpos = B;
    if (wallet && wallet->moneyText) shop->endposCash = wallet->moneyText->transform();
}

// A pay-with-gems offer (about 110 high): its title over the gem price.
Image* BuildGemOffer(const std::string& name, Transform* parent, Vector2 size, const std::string& title,
                     Text*& price, GameObject*& object) {
    Button* b = MakeButton(name, parent, size, {0, 0}, nullptr);
    Transform* t = b->transform();
    Label("Title", t, {size.x - 16, 54}, {0, 24}, title, 36);
    Picture("Gem", t, fly_assets::GemSprite(), {44, 44}, {-40, -24});
    price = Label("Price", t, {130, 60}, {55, -24}, "", 42, Color::white());
    price->alignment = TextAnchor::MiddleLeft;
    b->gameObject()->SetActive(false);
    object = b->gameObject();
    return b->image();
}

void BuildGemOffers(Transform* lineUi, AbGemBuyOrNot* offers) {
    offers->sps = {UI::RoundedSprite(kShort, 24), UI::RoundedSprite(kGemButton, 24)};
    offers->sps2 = offers->sps;

    Text* price = nullptr;
    GameObject* object = nullptr;
    Image* up = BuildGemOffer("GemCashUp", lineUi, {260, 120}, "CASH UP", price, object);
    RectOf(up)->SetAnchors({0, 1}, {0, 1});
    RectOf(up)->SetAnchoredPosition({150, -517});
    up->sprite = offers->sps[0];
    up->GetComponent<Button>()->onClick.AddListener([] {
        if (AbGemBuyOrNot* o = AbGemBuyOrNot::instance) o->当点击UPADD();
    });
    offers->upAddImg = up;
    offers->upAddObj = object;
    offers->upaddNeedText = price;

    // Over the income button at the end of the upgrade row, inside its element (hidden with it).
    Transform* income = lineUi->Find("Income");
    if (!income) return;
    // Over the income button, clear of the thickness button's tutorial arrow.
    Image* cash = BuildGemOffer("GemIncome", income, {260, 110}, "INCOME", price, object);
    RectOf(cash)->SetAnchoredPosition({-20, 150});
    cash->sprite = offers->sps2[0];
    cash->GetComponent<Button>()->onClick.AddListener([] {
        if (AbGemBuyOrNot* o = AbGemBuyOrNot::instance) o->当点击UPCASH();
    });
    offers->upCashImg = cash;
    offers->upCashObj = object;
    offers->upcahNeedText = price;
}

Text* TextAt(const Ref<GameObject>& panel, const char* path) {
    Transform* t = panel ? panel->transform()->Find(path) : nullptr;
    return t ? t->GetComponent<Text>() : nullptr;
}

// The boost offers' names and the auto-click and turbo descriptions the start-up step writes, and
// the missions' button it opens (built before this), which the line then shows by its side-button
// rule inside the place the side games put away.
void LinkStartUp(ABtestFunc* startUp, Transform* uiRoot, DollorSpawnMove* line) {
    if (Transform* missions = uiRoot->Find("MissionBtn"))
        startUp->missionBtn = Waiting(missions->gameObject());
    if (!line) return;
    if (Transform* button = uiRoot->Find("MissionBtn/Button")) line->missionBtn = button->gameObject();
    startUp->skillBtnsText.clear();
    for (const auto& panel : line->skillPopPanels)
        startUp->skillBtnsText.emplace_back(TextAt(panel, "Box/Band/Title"));
    if (line->skillPopPanels.size() >= 3)
        startUp->desText = {TextAt(line->skillPopPanels[0], "Box/Promise"),
                            TextAt(line->skillPopPanels[2], "Box/Promise")};
}

}  // namespace

namespace gem_ui {

void Build(RectTransform* uiRoot, GameObject* managers, SaveManager* wallet, DollorSpawnMove* line,
           int level) {
    if (!uiRoot || !managers) return;
    const level_files::GemRules rules = level_files::LoadGems(level);
    auto* shop = managers->AddComponent<NoAdFunc>();
    auto* offers = managers->AddComponent<AbGemBuyOrNot>();
    auto* startUp = managers->AddComponent<ABtestFunc>();
    managers->AddComponent<CrossProm>();
    managers->AddComponent<PrivacyBtn>();
    shop->incomeFactor = rules.incomeFactor;
    offers->升级加等级按钮 = rules.upAdd;
    offers->升级加cash级按钮 = rules.upCash;
    offers->noAdFunc = shop;

    BuildCounter(wallet, startUp);
    if (Transform* bar = uiRoot->Find("TopBar")) BuildShopButton(bar, startUp);
    FitMoney(wallet);
    if (Transform* lineUi = uiRoot->Find("Upgrades")) BuildGemOffers(lineUi, offers);
    BuildShop(uiRoot, shop, wallet);
    LinkStartUp(startUp, uiRoot, line);
}

}  // namespace gem_ui
