// The offline panel, for a portrait phone (1080 x 1920 reference pixels):
//
//   UIRoot/OfflinePanel                 a dimmed backdrop and the panel (Box) over it
//   UIRoot/OfflinePanel/Box/Amount      the plain amount (upshowText)
//   UIRoot/OfflinePanel/Box/Triple      the tripled claim by video, its amount in Triple/Amount
//   UIRoot/OfflinePanel/Box/Claim       the plain claim
//
// Either claim closes the panel; the video's claim only once the video was shown (as the boosts'
// offers do: the panel is the video manager's offer panel of the "Offline_Reward" offer).
#include "ads/UpBtnsAdManager.h"
#include "effects/fly_assets.h"
#include "effects/ui_style.h"
#include "line/DollorSpawnMove.h"
#include "scenes/mission_ui.h"
#include "shell/GameSounds.h"
#include "shell/OfflineMgr.h"
#include "wallet/SaveManager.h"

namespace {

using UI::RectOf;

const Color kGold = Color::FromBytes(255, 226, 90);
// The video claim in the reward colour, the plain one in the action colour.
const Color kVideo = ui_style::ToneColor(ui_style::Tone::reward);
const Color kPlain = ui_style::ToneColor(ui_style::Tone::action);

Button* RoundButton(const std::string& name, Transform* parent, Vector2 size, Vector2 position, Color color) {
    Button* b = UI::CreateButton(name, parent, size, "", Color::white());
    if (Image* img = b->image()) {
        img->sprite = ui_style::ButtonSpriteOf(color);
        img->type = Image::Type::Sliced;
    }
    RectOf(b)->SetAnchoredPosition(position);
    b->onClick.AddListener([] { GameSounds::Play("click"); });
    return b;
}

}  // namespace

namespace offline_ui {

void Build(RectTransform* uiRoot, OfflineMgr* offline, UpBtnsAdManager* ads, DollorSpawnMove* line,
           SaveManager* wallet) {
    if (!uiRoot || !offline) return;
    GameObject* root = GameObject::CreateWith<RectTransform>("OfflinePanel", uiRoot);
    RectOf(root->transform())->Stretch();
    Image* dim = UI::CreateImage("Backdrop", root->transform(), {}, ui_style::kBackdrop);
    RectOf(dim)->Stretch();
    Image* box =
        UI::CreateImage("Box", root->transform(), {900, 860}, Color::white(), ui_style::PanelSprite());
    box->type = Image::Type::Sliced;
    Transform* b = box->transform();
    UI::CreateLabel("Title", b, {840, 100}, {0, 345}, "WELCOME BACK!", 66, kGold);
    UI::CreateLabel("Note", b, {840, 60}, {0, 265}, "Your line printed while you were away", 38,
                    Color{0.82f, 0.86f, 0.94f, 1});
    Image* icon = UI::CreateImage("Icon", b, {150, 76}, Color::white(), fly_assets::CashSprite());
    icon->raycastTarget = false;
    RectOf(icon)->SetAnchoredPosition({-230, 140});
    Text* amount = UI::CreateLabel("Amount", b, {460, 120}, {60, 140}, "$0", 96, kGold);

    Button* triple = RoundButton("Triple", b, {640, 170}, {0, -70}, kVideo);
    UI::CreateLabel("Text", triple->transform(), {620, 70}, {0, 38}, "CLAIM x3  \u25B6", 54);
    Text* three =
        UI::CreateLabel("Amount", triple->transform(), {620, 60}, {0, -38}, "$0", 48, Color::white());
    triple->onClick.AddListener([] {
        if (UpBtnsAdManager* a = UpBtnsAdManager::instance) a->OnClickSpecialSkillAccept(4);
    });
    Button* claim = RoundButton("Claim", b, {420, 110}, {0, -280}, kPlain);
    UI::CreateLabel("Text", claim->transform(), {400, 100}, {0, 0}, "CLAIM", 48);
    Ref<GameObject> panel(root);
    claim->onClick.AddListener([panel] {
        if (UpBtnsAdManager* a = UpBtnsAdManager::instance) a->ClimbOffline();
        if (GameObject* p = panel.get()) p->SetActive(false);
    });
    root->SetActive(false);

    offline->offlinePanel = root;
    if (line) line->offlinePanel = root;
    if (!ads) return;
    ads->upshowText = amount;
    ads->threeText = three;
    ads->skillPopPanels.resize(3);
    ads->skillPopPanels.emplace_back(root);
    GameObject* start = GameObject::CreateWith<RectTransform>("FlyFrom", b);
    RectOf(start->transform())->SetAnchoredPosition({0, 140});
    ads->startpos = start->transform();
    if (wallet && wallet->moneyText) ads->endpos = wallet->moneyText->transform();
    GameObject* layer = GameObject::CreateWith<RectTransform>("OfflineFly", uiRoot);
    RectOf(layer->transform())->Stretch();
    ads->parents = layer->transform();
}

}  // namespace offline_ui
