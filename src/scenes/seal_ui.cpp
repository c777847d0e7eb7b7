// The seal machine's interface and scene wiring: the merge button on the line with its price
// text, the line's cash-upgrade button, the cash-upgrade panel (current and next face, video
// button, gem button with its price, close), the cut frames of levels 2 and 4, the merge and birth
// effects, and the merge point the merged seals fly to. The gem prices are the gem offers'.
//
//   UIRoot/SealControls/MixHolder/MixBtn  merge (PrintMachine.点击合成按钮), price in MixBtn/Price;
//                                         the holder takes the line's press animation
//   UIRoot/SealControls/CashUpBtn         cash upgrade by video (hidden until offered)
//   UIRoot/SealControls/CashUpPanel       the panel: Box/FaceNow, Box/FaceNext, Box/VideoBtn,
//                                         Box/GemBtn (price in Box/GemBtn/Price), Box/CloseBtn
#include "effects/ScreenFit.h"
#include "effects/ui_style.h"
#include "line/DollorSpawnMove.h"
#include "line/LevelRules.h"
#include "wallet/KeyRegistry.h"
#include "line/PrintMachine.h"
#include "platform/particles.h"
#include "platform/physics.h"
#include "scenes/line_ui.h"
#include "shell/GameManager.h"
#include "shell/GameSounds.h"

namespace {

using UI::RectOf;
using ui_style::Tone;

RectTransform* Place(RectTransform* rt, Vector2 anchor, Vector2 position) {
    rt->SetAnchors(anchor, anchor);
    rt->SetAnchoredPosition(position);
    return rt;
}

// A button of the interface's look with its label.
Button* MakeButton(const std::string& name, Transform* parent, Vector2 size, const std::string& text,
                   int fontSize, Tone tone) {
    Button* b = ui_style::MakeButton(name, parent, size, tone, text, fontSize);
    b->onClick.AddListener([] { GameSounds::Play("click"); });
    return b;
}

// A one-shot burst of sparks (the merge and the birth of a seal).
GameObject* BurstTemplate(const std::string& path, Color from, Color to, int count, float speed, float size) {
    if (!Resources::Has(path)) {
        Resources::RegisterTemplate(path, [=](GameObject* root) {
            auto* ps = root->AddComponent<ParticleSystem>();
            ps->main.duration = 1.0f;
            ps->main.looping = false;
            ps->main.startLifetime = {0.45f, 0.8f};
            ps->main.startSpeed = {speed * 0.6f, speed};
            ps->main.startSize = {size * 0.6f, size};
            ps->main.startColor = ParticleColor(from, to);
            ps->main.gravityModifier = 0.25f;
            ps->main.simulationSpace = ParticleSimulationSpace::World;
            ps->emission.rateOverTime = 0;
            ps->emission.bursts = {ParticleBurst{0, count, 1, 0.01f}};
            ps->shape.shapeType = ParticleShapeType::Sphere;
            ps->shape.radius = 0.1f;
            ps->sizeOverLifetime.enabled = true;
            ps->sizeOverLifetime.end = 0.2f;
            ps->colorOverLifetime.enabled = true;
        });
    }
    return Resources::Load<GameObject>(path);
}

// The cut frame of levels 2 and 4: a thin outline around one stack, one piece per edge. The
// pieces are triggers tagged "Outine" that stop short of the corners, so a piece meets only the
// piece of the neighbouring frame on the same edge, and the two remove each other.
GameObject* CutFrameTemplate(float length, float width) {
    const std::string path = "PrintTemps/CutFrame_" + std::to_string(static_cast<int>(length * 1000)) + "x" +
                             std::to_string(static_cast<int>(width * 1000));
    if (!Resources::Has(path)) {
        Resources::RegisterTemplate(path, [length, width](GameObject* root) {
            auto* cutter = root->AddComponent<CoinCutter>();
            const float t = 0.03f;
            struct Piece {
                const char* name;
                Vector3 at, size;
            } pieces[] = {{"left", {-length * 0.5f, 0, 0}, {t, 0.02f, width * 0.8f}},
                          {"right", {length * 0.5f, 0, 0}, {t, 0.02f, width * 0.8f}},
                          {"front", {0, 0, -width * 0.5f}, {length * 0.85f, 0.02f, t}},
                          {"back", {0, 0, width * 0.5f}, {length * 0.85f, 0.02f, t}}};
            for (const Piece& p : pieces) {
                GameObject* piece =
                    CreatePrimitive(p.name, Mesh::Box(), Color::FromBytes(236, 200, 80), root->transform());
                piece->tag = "Outine";
                piece->SetLayer(CoinCutterCheck::kLayer);
                piece->transform()->SetLocalPosition(p.at);
                piece->transform()->SetLocalScale(p.size);
                auto* box = piece->AddComponent<BoxCollider>();
                box->isTrigger = true;
                cutter->checks.emplace_back(piece->AddComponent<CoinCutterCheck>());
            }
        });
    }
    return Resources::Load<GameObject>(path);
}

// The panel's two faces, current and next, with the arrow between them.
void BuildPanelFaces(Transform* box, PrintMachine* machine) {
    Image* now = UI::CreateImage("FaceNow", box, {230, 230}, Color::white());
    RectOf(now)->SetAnchoredPosition({-220, 60});
    now->preserveAspect = true;
    now->raycastTarget = false;
    ui_style::IconImage("Arrow", box, ui_style::Icon::arrowRight, 130, {0, 60});
    Image* next = UI::CreateImage("FaceNext", box, {230, 230}, Color::white());
    RectOf(next)->SetAnchoredPosition({220, 60});
    next->preserveAspect = true;
    next->raycastTarget = false;
    machine->updownImgs = {now, next};
}

// The free (video) and gem buttons in one place, and the close button under them.
void BuildPanelButtons(Transform* box, PrintMachine* machine) {
    Ref<PrintMachine> m = machine;
    Button* video = MakeButton("VideoBtn", box, {440, 140}, "", 60, Tone::reward);
    RectOf(video)->SetAnchoredPosition({0, -150});
    ui_style::Label("Text", video->transform(), {260, 110}, {50, 4}, "FREE", 60);
    ui_style::IconImage("Icon", video->transform(), ui_style::Icon::video, 96, {-130, 4});
    video->onClick.AddListener([m] {
        if (m) m->当点击升级钱按钮();
    });
    video->gameObject()->SetActive(false);

    Button* gem = MakeButton("GemBtn", box, {440, 140}, "", 0, Tone::affordable);
    RectOf(gem)->SetAnchoredPosition({0, -150});
    ui_style::IconImage("Gem", gem->transform(), ui_style::Icon::gem, 90, {-110, 4});
    Text* price = ui_style::Label("Price", gem->transform(), {200, 100}, {40, 4}, "0", 60);
    gem->onClick.AddListener([m] {
        if (m) m->当点击升级钱按钮_ByGem();
    });
    gem->gameObject()->SetActive(false);

    Button* close = MakeButton("CloseBtn", box, {320, 90}, "No, thanks", 38, Tone::unaffordable);
    RectOf(close)->SetAnchoredPosition({0, -320});
    close->onClick.AddListener([m] {
        if (m) m->当点击不需要升级钱();
    });

    machine->panelVideoButton = video->gameObject();
    machine->升级钱按钮_Gem = gem->gameObject();
    machine->面板升级按钮img = gem->image();
    machine->upBtnGemText = price;
    machine->sps = {ui_style::ButtonSprite(Tone::unaffordable), ui_style::ButtonSprite(Tone::affordable)};
}

void BuildPanel(RectTransform* parent, PrintMachine* machine, int level) {
    // A dim full-screen layer that takes every touch while the panel is up.
    GameObject* panel = ui_style::Backdrop("CashUpPanel", parent)->gameObject();

    Image* box = ui_style::Panel("Box", panel->transform(), {860, 820});
    Transform* B = box->transform();
    ui_style::Label("Title", B, {800, 110}, {0, 320}, "UPGRADE CASH", 64, ui_style::kGold);
    ui_style::Label("Info", B, {800, 80}, {0, 235}, "New seals come with a higher value", 34);
    BuildPanelFaces(B, machine);
    BuildPanelButtons(B, machine);
    panel->SetActive(false);
    machine->升级钱面板 = panel;

    machine->所有升级时现实的面值.clear();
    for (int cashLevel = 1; cashLevel <= PrintMachine::kMaxCashLevel; ++cashLevel)
        machine->所有升级时现实的面值.push_back(
            Resources::LoadShared<Sprite>("PrintTemps/PrintTempLevel_" + std::to_string(level) + "/h_" +
                                          std::to_string(PrintMachine::通过面值等级获取面值(cashLevel))));
}

// The merge button over the upgrade bar, with its price, in a holder of its own.
GameObject* BuildMergeButton(RectTransform* rootRect, PrintMachine* machine, Button*& mix, Text*& price) {
    Ref<PrintMachine> m = machine;
    GameObject* holder = GameObject::CreateWith<RectTransform>("MixHolder", rootRect);
    // The first slot of the upgrade row, in the row's look (the line swaps its sprite with the others).
    Place(static_cast<RectTransform*>(holder->transform()), {0.5f, 0}, {line_ui::SlotX(0), line_ui::kSlotY})
        ->SetSizeDelta(line_ui::kSlot);
    holder->AddComponent<SafeAreaShift>();
    const Vector2 size = line_ui::kSlot;
    mix = UI::CreateButton("MixBtn", holder->transform(), size, "", Color::white());
    ui_style::Label("Title", mix->transform(), {size.x - 16, size.y * 0.3f}, {0, size.y * 0.22f}, "MERGE",
                    30);
    price = ui_style::Label("Price", mix->transform(), {size.x - 16, size.y * 0.4f}, {0, -size.y * 0.12f}, "",
                            44, ui_style::kGold);
    ui_style::StyleButton(mix, Tone::affordable, false);
    mix->onClick.AddListener([m] {
        if (m) m->点击合成按钮();
    });
    return holder;
}

// The line's cash-upgrade button (a video), shown while an upgrade is open.
void BuildCashUpButton(RectTransform* rootRect, PrintMachine* machine) {
    Ref<PrintMachine> m = machine;
    Button* cashUp = MakeButton("CashUpBtn", rootRect, {250, 110}, "", 0, Tone::reward);
    ui_style::Label("Text", cashUp->transform(), {170, 90}, {30, 4}, "CASH UP", 34);
    ui_style::IconImage("Icon", cashUp->transform(), ui_style::Icon::video, 70, {-82, 4});
    // Top left, between the ranking and the cup buttons: clear of the line.
    Place(RectOf(cashUp), {0, 1}, {145, -517});
    cashUp->gameObject()->AddComponent<SafeAreaShift>()->top = true;
    cashUp->onClick.AddListener([m] {
        if (m) m->当点击升级钱按钮();
    });
    cashUp->gameObject()->SetActive(false);
    machine->升级钱按钮 = cashUp->gameObject();
}

// The merge point: the line's merge anchor (its layout centres it over the grid), else one made
// here above the grid's first row; and the parent of the merge copies.
void LinkMergePoint(PrintMachine* machine, DollorSpawnMove* line) {
    Transform* point = line && line->mixpos ? line->mixpos.get() : nullptr;
    if (!point) {
        Transform* anchor = machine->印刷框点位 ? machine->印刷框点位.get() : machine->transform();
        point = GameObject::Create("mixpos", machine->transform())->transform();
        point->SetPosition(anchor->position() + Vector3{0, 1.0f, 0});
        if (line) line->mixpos = point;
    }
    GameObject* pool = GameObject::Create("MixAnimPool", machine->transform());
    if (GameManager* director = FindObjectOfType<GameManager>(true)) {
        if (!director->mixAnimPool) director->mixAnimPool = pool->transform();
        if (!director->mixPos) director->mixPos = point;
    }
}

}  // namespace

namespace line_ui {

void BuildSealControls(RectTransform* uiRoot, PrintMachine* machine) {
    if (!uiRoot || !machine) return;
    const int level = Prefs::GetInt(keys::Level_map, 1);
    const LevelRules& rules = LevelRules::For(level);

    GameObject* root = GameObject::CreateWith<RectTransform>("SealControls", uiRoot);
    auto* rootRect = static_cast<RectTransform*>(root->transform());
    rootRect->Stretch();

    Button* mix = nullptr;
    Text* price = nullptr;
    GameObject* holder = BuildMergeButton(rootRect, machine, mix, price);
    BuildCashUpButton(rootRect, machine);
    BuildPanel(rootRect, machine, level);

    // Narrow lines cut their coins with frames.
    if (rules.shape == LevelRules::Shape::narrow && !machine->切割框)
        machine->切割框 = CutFrameTemplate(machine->xrage, machine->zrage);
    machine->mixEfx =
        BurstTemplate("Effects/SealMerge", Color::FromBytes(255, 214, 80), Color::white(), 40, 2.4f, 0.12f);
    machine->bornEfx =
        BurstTemplate("Effects/SealBirth", Color::FromBytes(170, 255, 170), Color::white(), 18, 1.2f, 0.07f);

    DollorSpawnMove* line = machine->GetComponent<DollorSpawnMove>();
    if (!line) line = FindObjectOfType<DollorSpawnMove>(true);
    LinkMergePoint(machine, line);

    // The line refreshes the merge button with the others.
    if (line) {
        line->mixBtnObj = holder;
        if (line->btnImgs.empty()) line->btnImgs.resize(6);
        line->btnImgs[static_cast<std::size_t>(UpgradeButton::merge)] = mix->image();
        if (line->cashShowText.empty()) line->cashShowText.resize(5);
        line->cashShowText[static_cast<std::size_t>(PriceTextIndex(UpgradeButton::merge))] = price;
    }
}

}  // namespace line_ui
