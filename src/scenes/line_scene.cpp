// The level scenes "Level_1" ... "Level_4": the printing line (conveyor, press, knife, carriages,
// cash box, triggers), the seal machine, the camera and the interface, assembled from templates
// and from the per-level data in assets/levels/.
//
// Geometry: the conveyor runs towards -z. Paper is spawned upstream (+z) under `movetrans`;
// the stop trigger stands at z = kStopZ, the press above it; the knife waits downstream at the
// marker of the platform extension for the row count; the cash-box trigger stands further on.
#include <nlohmann/json.hpp>

#include "framework/pooling/Pool.h"
#include "framework/pooling/Poolable.h"
#include "line/Dollor.h"
#include "line/DollorSpawnMove.h"
#include "line/NotePoolSizer.h"
#include "line/ObjectsLinker.h"
#include "line/PrintMachine.h"
#include "line/PrintStoper.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/follow_camera.h"
#include "platform/graphics.h"
#include "platform/physics.h"
#include "platform/ui.h"
#include "scenes/line_assets.h"
#include "scenes/line_ui.h"
#include "shell/GameManager.h"
#include "wallet/SaveManager.h"

namespace {

constexpr int kLayerLineTrigger = 12;
constexpr int kLayerCashTrigger = 13;
constexpr float kStopZ = -0.6f;
constexpr float kCashZ = -3.4f;
constexpr int kMaxRows = 8;

struct LevelSpec {
    int level;
    float len, wid, hgt;
};

LevelSpec SpecOf(int level) {
    switch (level) {
        case 2: return {2, 0.43f, 0.43f, 0.05f};
        case 4: return {4, 0.43f, 0.3f, 0.02f};
        default: return {level, 1.0f, 0.43f, 0.02f};
    }
}

// Notes collide with the static scene only; triggers see the layers they watch.
void SetUpLayers() {
    const int notes[] = {Dollor::kLayerLeader, Dollor::kLayerLine, Dollor::kLayerFalling};
    for (int a : notes)
        for (int b : notes) Physics::IgnoreLayerCollision(a, b, true);
    for (int trigger : {kLayerLineTrigger, kLayerCashTrigger}) {
        for (int l = 0; l < 32; ++l) Physics::IgnoreLayerCollision(trigger, l, true);
    }
    Physics::IgnoreLayerCollision(kLayerLineTrigger, Dollor::kLayerLine, false);
    Physics::IgnoreLayerCollision(kLayerCashTrigger, Dollor::kLayerLeader, false);
}

GameObject* StaticBox(const std::string& name, Transform* parent, Vector3 position, Vector3 size, Color color,
                      bool visible = true) {
    GameObject* go = visible ? CreatePrimitive(name, Mesh::Box(), color, parent) : GameObject::Create(name, parent);
    go->transform()->SetLocalPosition(position);
    go->transform()->SetLocalScale(size);
    go->AddComponent<BoxCollider>();
    return go;
}

GameObject* Trigger(const std::string& name, Transform* parent, Vector3 position, Vector3 size, int layer) {
    GameObject* go = GameObject::Create(name, parent);
    go->transform()->SetLocalPosition(position);
    auto* box = go->AddComponent<BoxCollider>();
    box->size = size;
    box->isTrigger = true;
    go->SetLayer(layer);
    return go;
}

GameObject* Visual(const std::string& name, Transform* parent, Vector3 position, Vector3 size, Color color) {
    GameObject* go = CreatePrimitive(name, Mesh::Box(), color, parent);
    go->transform()->SetLocalPosition(position);
    go->transform()->SetLocalScale(size);
    return go;
}

void BuildInterface(SaveManager* wallet, GameManager* director, DollorSpawnMove* line, PrintMachine* machine) {
    GameObject* root = GameObject::CreateWith<RectTransform>("UIRoot");
    root->AddComponent<Canvas>();
    auto* scaler = root->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {1080, 1920};
    scaler->matchWidthOrHeight = 0.5f;
    auto* rootRect = static_cast<RectTransform*>(root->transform());

    // The money counter at the top.
    GameObject* top = GameObject::CreateWith<RectTransform>("TopBar", rootRect);
    auto* topRect = static_cast<RectTransform*>(top->transform());
    topRect->SetAnchors({0, 1}, {1, 1});
    topRect->SetPivot({0.5f, 1});
    topRect->SetSizeDelta({0, 160});
    topRect->SetAnchoredPosition({0, -40});
    auto* bar = top->AddComponent<Image>();
    bar->color = Color{0, 0, 0, 0.35f};
    bar->raycastTarget = false;

    GameObject* money = GameObject::CreateWith<RectTransform>("MoneyText", topRect);
    auto* moneyRect = static_cast<RectTransform*>(money->transform());
    moneyRect->SetAnchors({0, 0}, {0.6f, 1});
    moneyRect->SetSizeDelta({0, 0});
    auto* moneyText = money->AddComponent<Text>();
    moneyText->fontSize = 72;
    moneyText->color = Color::FromBytes(255, 226, 90);
    moneyText->alignment = TextAnchor::MiddleCenter;
    moneyText->raycastTarget = false;

    GameObject* gems = GameObject::CreateWith<RectTransform>("GemText", topRect);
    auto* gemRect = static_cast<RectTransform*>(gems->transform());
    gemRect->SetAnchors({0.6f, 0}, {1, 1});
    gemRect->SetSizeDelta({0, 0});
    auto* gemText = gems->AddComponent<Text>();
    gemText->fontSize = 60;
    gemText->color = Color::FromBytes(140, 220, 255);
    gemText->alignment = TextAnchor::MiddleCenter;
    gemText->raycastTarget = false;

    wallet->moneyText = moneyText;
    wallet->gemText = gemText;

    // Floating "$" labels: a pool of texts under their own full-screen layer.
    GameObject* labels = GameObject::CreateWith<RectTransform>("CashLabels", rootRect);
    auto* labelsRect = static_cast<RectTransform*>(labels->transform());
    labelsRect->SetAnchors({0, 0}, {1, 1});
    labelsRect->SetSizeDelta({0, 0});
    director->labelParent = labelsRect;
    director->poolableText = line_assets::CashLabelTemplate();

    line_ui::BuildUpgradeButtons(rootRect, line);
    line_ui::BuildSealControls(rootRect, machine);
}

void BuildLine(int level) {
    LevelSpec spec = SpecOf(level);
    const nlohmann::json* data = Resources::LoadJson("levels/level_" + std::to_string(level));
    SetUpLayers();

    GameObject* lineRoot = GameObject::Create("Line");
    Transform* L = lineRoot->transform();
    auto* director = lineRoot->AddComponent<DollorSpawnMove>();
    auto* linker = lineRoot->AddComponent<ObjectsLinker>();
    auto* machine = lineRoot->AddComponent<PrintMachine>();
    director->objects = linker;
    director->printMachine = machine;
    if (data) director->moveSpeed = data->value("moveSpeed", 1.0f);

    const Color steel{0.55f, 0.58f, 0.63f}, dark{0.22f, 0.24f, 0.28f}, belt{0.16f, 0.17f, 0.2f};

    // Conveyor and its paper.
    GameObject* conveyorBody = Visual("传送带", L, {0, -0.06f, 2.0f}, {4.0f, 0.08f, 8.0f}, belt);
    StaticBox("BeltFloor", L, {0, -0.11f, -1.0f}, {6.0f, 0.1f, 14.0f}, dark, false);
    (void)conveyorBody;
    GameObject* movetrans = GameObject::Create("movetrans", L);
    GameObject* notePool = GameObject::Create("NotePool", movetrans->transform());
    auto* pool = notePool->AddComponent<Tarnwick::Pooling::Pool>();
    pool->poolableTemplate = line_assets::NoteTemplate(level, spec.len, spec.wid, spec.hgt);
    pool->desiredSize = 160;
    pool->maxSize = 6000;  // the largest grid: 16 rows on the belt plus two prints in flight of 7 x 6 x 19
    pool->loadDynamic = false;
    director->poolableTemplate = pool->poolableTemplate;
    auto* sizer = notePool->AddComponent<NotePoolSizer>();
    sizer->pool = pool;
    sizer->updateInterval = 0.5f;
    director->movetrans = movetrans->transform();

    GameObject* printtrans = GameObject::Create("printtrans", L);
    GameObject* cuttrans = GameObject::Create("cuttrans", L);
    GameObject* cuttrans2 = GameObject::Create("cuttrans2", L);
    GameObject* dollorPool = GameObject::Create("dollorPool", L);
    director->printtrans = printtrans->transform();
    director->cuttrans = cuttrans->transform();
    director->cuttrans2 = cuttrans2->transform();
    director->dollorPool = dollorPool->transform();

    // Press: the head and two plates above the stop position.
    GameObject* pressRoot = GameObject::Create("Press", L);
    pressRoot->transform()->SetLocalPosition({0, 0.9f, kStopZ + 0.25f});
    GameObject* head = Visual("下压", pressRoot->transform(), {0, -0.1f, 0}, {1.2f, 0.2f, 1.1f}, steel);
    GameObject* pa2 = Visual("下压pa2", pressRoot->transform(), {-0.75f, 0.8f, 0}, {0.15f, 0.9f, 0.15f}, dark);
    GameObject* pa3 = Visual("下压pa3", pressRoot->transform(), {0.75f, 0.8f, 0}, {0.15f, 0.9f, 0.15f}, dark);
    director->下压 = head->transform();
    director->下压pa2 = pa2->transform();
    director->下压pa3 = pa3->transform();
    Trigger("PrintStoper", L, {0, 0.05f, kStopZ}, {6.0f, 0.3f, 0.04f}, kLayerLineTrigger)->AddComponent<PrintStoper>();

    // Seal grid over the press, one slot per stack of the front block.
    GameObject* sealAnchor = GameObject::Create("印刷框点位", L);
    sealAnchor->transform()->SetLocalPosition({0, 0.55f, kStopZ + 0.2f});
    machine->印刷框 = line_assets::SealSlotTemplate(spec.len, spec.wid);
    machine->印刷框点位 = sealAnchor->transform();
    machine->xrage = spec.len;
    machine->zrage = spec.wid;

    // Platform extensions: entry r-1 marks where the knife stands for r rows.
    GameObject* platforms = GameObject::Create("增加平台组", L);
    for (int r = 1; r <= kMaxRows; ++r) {
        float z = kStopZ - 1.3f - spec.wid * static_cast<float>(r - 1);
        GameObject* ext = Visual("平台_" + std::to_string(r), platforms->transform(), {0, -0.1f, z}, {3.0f, 0.06f, 0.4f}, dark);
        GameObject* marker = GameObject::Create("knife", ext->transform());
        marker->transform()->SetLocalPosition(Vector3::zero());
        linker->增加平台组.emplace_back(ext);
    }

    // The knife: one blade across the belt past the press.
    GameObject* knife = Visual("切割刀", L, {0, 0.4f, kStopZ - 1.5f}, {3.2f, 0.04f, 0.06f}, Color{0.85f, 0.86f, 0.9f});
    linker->切割刀.emplace_back(knife->transform());
    GameObject* tuiq = Visual("tuiq", L, {0, 0.2f, kStopZ - 1.05f}, {3.0f, 0.3f, 0.05f}, steel);
    director->tuiq = tuiq;

    // Cash box with its trigger.
    GameObject* box = GameObject::Create("cashBox", L);
    box->transform()->SetLocalPosition({0, 0, kCashZ - 0.6f});
    const Color wood{0.55f, 0.36f, 0.2f};
    StaticBox("floor", box->transform(), {0, -0.55f, 0}, {3.0f, 0.1f, 1.6f}, wood);
    StaticBox("wallFront", box->transform(), {0, -0.3f, -0.8f}, {3.0f, 0.6f, 0.06f}, wood);
    StaticBox("wallLeft", box->transform(), {-1.5f, -0.3f, 0}, {0.06f, 0.6f, 1.6f}, wood);
    StaticBox("wallRight", box->transform(), {1.5f, -0.3f, 0}, {0.06f, 0.6f, 1.6f}, wood);
    Trigger("DeathChecker", L, {0, 0.05f, kCashZ}, {6.0f, 0.5f, 0.1f}, kLayerCashTrigger)->AddComponent<DeathChecker>();

    // Camera looking down the line from above the paper.
    GameObject* cam = GameObject::Create("Main Camera");
    cam->tag = "MainCamera";
    auto* camera = cam->AddComponent<Camera>();
    camera->fieldOfView = 50.0f;
    camera->backgroundColor = Color{0.33f, 0.62f, 0.78f};
    cam->transform()->SetPosition({1.2f, 6.5f, 3.2f});
    cam->transform()->LookAt({0.0f, 0.0f, -1.4f});

    // Wallet and mode director with the interface.
    GameObject* managers = GameObject::Create("Managers");
    auto* wallet = managers->AddComponent<SaveManager>();
    auto* gm = managers->AddComponent<GameManager>();
    BuildInterface(wallet, gm, director, machine);
}

void BuildLevelScene(Scene&, int level) {
    line_assets::RegisterAll();
    BuildLine(level);
}

const bool kRegistered = [] {
    SceneManager::Register(1, "Level_1", [](Scene& s) { BuildLevelScene(s, 1); });
    return true;
}();

}  // namespace
