// The level scenes "Level_1" ... "Level_4" (build indices 1 ... 4): the printing line (conveyor,
// press or rotating shelf, knife beds and cutters, carriages, cash box, triggers), the seal
// machine, the follow camera, the interface with the note-value bar, and the top room with its
// avatar and build sites, assembled from templates and from the level's rules
// (assets/levels/level_N.json: note sizes, shape, press, widest grid, speeds, prices, sites).
//
// Geometry: the conveyor runs towards -z. Paper is spawned upstream (+z) under `movetrans`; the
// stop trigger stands at z = kStopZ, the press (level 3: the drum) over the first row there.
// The carriage takes a block of R rows to the knife beds: entry r - 1 of the platform
// extensions marks its stop, so the block's last row always ends at kBlockRearZ and its front
// reaches further down the line as rows are added. The cash box follows the front on levels 1
// and 3 (the layout moves it) and stands past the largest block on levels 2 and 4.
#include <algorithm>

#include "framework/pooling/Pool.h"
#include "framework/pooling/Poolable.h"
#include "line/Dollor.h"
#include "line/DollorSpawnMove.h"
#include "line/LevelRules.h"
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
#include "scenes/ads_ui.h"
#include "scenes/avatar_scene.h"
#include "scenes/count_scene.h"
#include "scenes/cup_scene.h"
#include "scenes/gem_ui.h"
#include "scenes/line_assets.h"
#include "scenes/line_ui.h"
#include "scenes/shell_ui.h"
#include "scenes/showcase_scene.h"
#include "scenes/slice_entry.h"
#include "scenes/unlock_ui.h"
#include "effects/MoneyCounter.h"
#include "effects/ScreenFit.h"
#include "effects/tap_effects.h"
#include "meta/MissionSystem.h"
#include "effects/ui_style.h"
#include "meta/RankingManager.h"
#include "meta/UnlockBar.h"
#include "meta/ranking_ui.h"
#include "scenes/mission_assets.h"
#include "scenes/mission_ui.h"
#include "shell/OfflineMgr.h"
#include "shell/GameManager.h"
#include "wallet/SaveManager.h"

namespace {

constexpr int kLayerLineTrigger = 12;
constexpr int kLayerCashTrigger = 13;
constexpr float kStopZ = -0.6f;
constexpr float kRowAtStop = kStopZ + 0.21f;          // centre of the first row when it stops the line
constexpr float kMarkerZ = kStopZ - 1.3f;             // knife stop of a one-row block
constexpr float kBlockRearZ = kRowAtStop + kMarkerZ;  // the last row of a carried block

// The scene's view of a level: its rules and the widest grid it is built for.
struct LevelSpec {
    const LevelRules& rules;
    float len, wid, hgt;
    int maxColumns;
    int maxRows;  // platform extensions and cutter entries
    bool rotary;  // prints with the rotating drum
    bool wide;    // wide notes, cutter sets, a cash box per column count that follows the rows
};

LevelSpec SpecOf(const LevelRules& r) {
    return {r,
            r.钱长度,
            r.钱宽度,
            r.钱高度,
            r.maxColumns,
            r.maxRows,
            r.press == LevelRules::Press::drum,
            r.shape == LevelRules::Shape::wide};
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
    // The cut frames' pieces look for each other only.
    for (int l = 0; l < 32; ++l)
        if (l != CoinCutterCheck::kLayer) Physics::IgnoreLayerCollision(CoinCutterCheck::kLayer, l, true);
}

GameObject* Empty(const std::string& name, Transform* parent, Vector3 position = {}) {
    GameObject* go = GameObject::Create(name, parent);
    go->transform()->SetLocalPosition(position);
    return go;
}

// Machine parts are chamfered boxes of their own size: edges catch the light.
std::shared_ptr<Mesh> PartMesh(Vector3 size) {
    const float smallest = std::min({size.x, size.y, size.z});
    return line_assets::BevelBoxMesh(size, std::min(0.03f, smallest * 0.3f));
}

GameObject* StaticBox(const std::string& name, Transform* parent, Vector3 position, Vector3 size, Color color,
                      bool visible = true) {
    GameObject* go =
        visible ? CreatePrimitive(name, PartMesh(size), color, parent) : GameObject::Create(name, parent);
    go->transform()->SetLocalPosition(position);
    go->AddComponent<BoxCollider>()->size = size;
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

GameObject* Visual(const std::string& name, Transform* parent, Vector3 position, Vector3 size, Color color,
                   float gloss = 0.35f) {
    GameObject* go = CreatePrimitive(name, PartMesh(size), color, parent);
    go->transform()->SetLocalPosition(position);
    go->GetComponent<MeshRenderer>()->material()->SetFloat("_Glossiness", gloss);
    return go;
}

// A part with a mesh of its own size, so the layout may set its scale.
GameObject* Shaped(const std::string& name, Transform* parent, Vector3 position, std::shared_ptr<Mesh> mesh,
                   Color color) {
    GameObject* go = CreatePrimitive(name, std::move(mesh), color, parent);
    go->transform()->SetLocalPosition(position);
    return go;
}

// Level 3: where the print carriage waits for a block of r rows (entry r - 1). The belt keeps
// running while the shelf prints r rows (0.45 s each up to three rows, else 0.53 s); the stop
// lies that far behind, so the carried block ends where a stamped one would.
std::vector<float> ShelfStops(float moveSpeed, int maxRows) {
    std::vector<float> stops;
    for (int r = 1; r <= maxRows; ++r) {
        float wait = r <= 3 ? 0.45f : 0.53f;
        stops.push_back(-static_cast<float>(r) * wait * moveSpeed - 0.1f);
    }
    return stops;
}

// ---- the line ---------------------------------------------------------------------------------

const Color kSteel{0.55f, 0.58f, 0.63f}, kDark{0.22f, 0.24f, 0.28f}, kBelt{0.16f, 0.17f, 0.2f};
const Color kWood{0.55f, 0.36f, 0.2f}, kBlade{0.85f, 0.86f, 0.9f}, kLaser{1.0f, 0.2f, 0.25f};

struct Built {
    DollorSpawnMove* director = nullptr;
    PrintMachine* machine = nullptr;
};

void BuildBelt(const LevelSpec& s, Transform* L, DollorSpawnMove* d, float gridW, float gridX) {
    // The belt sits at z 2 with two rows; the layout moves it by -0.02 per row.
    GameObject* beltAnchor = Empty("传送带Anchor", L, {gridX, 0, 2.347f});
    GameObject* belt = Empty("传送带", beltAnchor->transform(), {0, 0, -0.347f});
    // Ribbed rubber that travels with the paper.
    const float tile = 0.25f;
    GameObject* rubber = Shaped("belt", belt->transform(), {0, -0.06f, 0},
                                line_assets::BeltMesh({gridW + 0.6f, 0.08f, 8.0f}, tile), Color::white());
    rubber->GetComponent<MeshRenderer>()->material()->mainTexture = line_assets::BeltTexture();
    auto* scroll = rubber->AddComponent<BeltScroll>();
    scroll->tileLength = tile;
    d->传送带 = belt->transform();
    // The floor under belt, press and carriage; past it the cash box's lip takes over.
    float floorEnd = s.rules.cashNearZ;
    StaticBox("BeltFloor", L, {gridX, -0.11f, (6.1f + floorEnd) * 0.5f},
              {gridW + 3.0f, 0.1f, 6.1f - floorEnd}, kDark, false);

    // Side rails: the left one with the belt, the right one follows the last column.
    GameObject* sideAnchor = Empty("传送带侧边Anchor", L, {0, 0, 0.661f});
    GameObject* side = Empty("传送带侧边", sideAnchor->transform(), {0, 0, 1.339f});
    Visual("railLeft", side->transform(), {-s.len * 0.5f - 0.1f, 0.03f, 0}, {0.08f, 0.12f, 8.0f}, kSteel);
    GameObject* right = Empty("侧边右", side->transform());
    float rightOffset = s.len * 0.5f + 0.1f + (s.wide ? 0.0f : 0.174f);
    Visual("railRight", right->transform(), {rightOffset, 0.03f, 0}, {0.08f, 0.12f, 8.0f}, kSteel);
    d->传送带侧边 = side->transform();
    d->侧边右 = right->transform();
}

void BuildPlatforms(const LevelSpec& s, Transform* L, DollorSpawnMove* d) {
    const bool wide = s.wide;
    // Base widths so the layout's scale covers the grid: 1 + 0.7 per extra column (levels 1, 3),
    // 0.5 + 0.27 per extra column (levels 2, 4).
    const float base = wide ? s.len + 0.3f : (s.len + 0.3f) / 0.5f;
    GameObject* front = Empty("前边平台", L, {0, 0, 0});
    Visual("slab", front->transform(), {0, -0.12f, kStopZ - 0.6f}, {base, 0.06f, 2.6f}, kSteel);
    d->前边平台 = front->transform();

    // Behind the front of a carried block; with two rows the layout puts it at z -0.83 (-0.86).
    GameObject* back = Empty("后边平台", L, {0, 0, 0});
    const float twoRows = wide ? -0.83f : -0.86f;
    Visual("slab", back->transform(), {0, -0.13f, kBlockRearZ - 0.65f - twoRows}, {base, 0.06f, 0.6f},
           kSteel);
    d->后边平台 = back->transform();
}

void BuildCashBox(const LevelSpec& s, Transform* L, DollorSpawnMove* d, float gridW, float gridX) {
    // Wide lines move it with the rows (local z = R x -0.415); narrow lines leave it.
    const bool follows = s.wide;
    const float near = s.rules.cashNearZ;
    GameObject* box =
        follows ? Empty("后边平台cashBox", L, {0, 0, 0}) : Empty("后边平台cashBox", L, {0, 0, near + 2.37f});
    d->后边平台cashBox = box->transform();
    Transform* B = box->transform();
    // Local frame: two rows (or the fixed place) put the near edge at -2.37 + 0.83.
    const float nearLocal = follows ? near + 0.83f : -2.37f;
    // The lip before the box, with the platform's floor.
    StaticBox("lip", B, {gridX, -0.11f, nearLocal + 1.25f}, {gridW + 3.0f, 0.1f, 2.5f}, kDark, false);
    Visual("lipTop", B, {gridX, -0.13f, nearLocal + 0.3f}, {gridW + 0.6f, 0.06f, 0.6f}, kSteel);
    // Levels 1 and 3: one box per column count, the layout shows the one that fits; levels 2
    // and 4: one box for the widest grid.
    const int first = follows ? 1 : s.maxColumns;
    for (int c = first; c <= s.maxColumns; ++c) {
        float w = static_cast<float>(c) * s.len + 0.8f;
        float x = static_cast<float>(c - 1) * s.len * 0.5f;
        GameObject* entry = Empty("cashBox_" + std::to_string(c), B, {x, 0, nearLocal - 0.8f});
        StaticBox("floor", entry->transform(), {0, -0.55f, 0}, {w, 0.1f, 1.6f}, kWood);
        StaticBox("wallFar", entry->transform(), {0, -0.3f, -0.8f}, {w, 0.6f, 0.06f}, kWood);
        StaticBox("wallLeft", entry->transform(), {-w * 0.5f, -0.3f, 0}, {0.06f, 0.6f, 1.6f}, kWood);
        StaticBox("wallRight", entry->transform(), {w * 0.5f, -0.3f, 0}, {0.06f, 0.6f, 1.6f}, kWood);
        GameObject* sign = Visual("cashBoxBuy_" + std::to_string(c), B, {x, 0.35f, nearLocal - 1.65f},
                                  {w * 0.6f, 0.25f, 0.04f}, Color{0.3f, 0.7f, 0.35f});
        if (follows) {
            d->cashBox.emplace_back(entry);
            d->cashBoxBuy.emplace_back(sign);
        }
    }
    Trigger("DeathChecker", B, {gridX, 0.05f, nearLocal - 0.2f}, {12.0f, 0.5f, 0.1f}, kLayerCashTrigger)
        ->AddComponent<DeathChecker>();
}

// The stamping press (levels 1, 2, 4) or the rotating shelf (level 3), and the seal anchor.
void BuildPress(const LevelSpec& s, Transform* L, DollorSpawnMove* d, PrintMachine* m, float gridW,
                float gridX) {
    GameObject* pressRoot = Empty("Press", L, {0, 0.42f, kRowAtStop + s.wid * 0.5f});
    Transform* P = pressRoot->transform();
    GameObject* rod = Empty("下压gan", P);
    d->下压gan = rod->transform();
    GameObject* plate = Empty("下压pa", P);
    d->下压pa = plate->transform();
    if (!s.rotary) {
        // The head hangs from the gantry posts at the sides, nothing stands over the seals.
        GameObject* head =
            Visual("下压", rod->transform(), {gridX, -0.1f, 0}, {gridW + 0.3f, 0.12f, 1.1f}, kSteel);
        d->下压 = head->transform();
        GameObject* pa2 = Visual("下压pa2", plate->transform(), {-s.len * 0.5f - 0.3f, 0.8f, 0},
                                 {0.12f, 0.9f, 0.12f}, kDark);
        GameObject* pa3 = Visual("下压pa3", plate->transform(), {gridW - s.len * 0.5f + 0.3f, 0.8f, 0},
                                 {0.12f, 0.9f, 0.12f}, kDark);
        d->下压pa2 = pa2->transform();
        d->下压pa3 = pa3->transform();
        // Seals ride on the press plate, one slot over each stack of the stopped block.
        GameObject* seals =
            Empty("印刷框点位", plate->transform(), {0, 0.02f, kRowAtStop - P->localPosition().z});
        m->印刷框 = line_assets::SealSlotTemplate(s.len, s.wid);
        m->印刷框点位 = seals->transform();
        m->xrage = s.len;
        m->zrage = s.wid;
        if (!s.wide) m->lev2pos = Empty("lev2pos", L, {0, 0.3f, kMarkerZ})->transform();
        return;
    }
    // Level 3: the drum turns over the first row; a rod beside it rises with the stack.
    Visual("rod", rod->transform(), {gridW - s.len * 0.5f + 0.35f, 0.3f, 0}, {0.1f, 0.6f, 0.1f}, kDark);
    GameObject* axle = Empty("RotShelfAxle", L, {0, 0.7f + line_assets::kShelfRadius, kRowAtStop});
    GameObject* rot = Empty("level3RotShelf", axle->transform());
    GameObject* shelfPos = Empty("level3ShelfPos", rot->transform());
    d->level3RotShelf = rot->transform();
    m->level3ShelfPos = shelfPos->transform();
    m->xrage = s.len;
    m->zrage = s.wid;
}

void BuildKnife(const LevelSpec& s, Transform* L, DollorSpawnMove* d, ObjectsLinker* linker, float gridW,
                float gridX) {
    const bool stamped = !s.wide;
    // Platform extension r - 1: the knife bed of the r-th row from the block's rear; its first
    // child marks the carriage stop for r rows.
    GameObject* beds = Empty("增加平台组", L);
    for (int i = 0; i < s.maxRows; ++i) {
        float z = kBlockRearZ - s.wid * static_cast<float>(i);
        GameObject* bed = Empty("平台_" + std::to_string(i + 1), beds->transform(), {0, 0, z});
        Empty("knife", bed->transform(), {0, 0, (kMarkerZ - s.wid * static_cast<float>(i)) - z});
        Visual("bed", bed->transform(), {gridX, -0.08f, 0}, {gridW + 0.4f, 0.04f, s.wid}, kDark);
        // The knife over this row: a slicer (levels 1, 3) or a cut frame pressing down (2, 4).
        Transform* mount =
            stamped ? Empty("mount", bed->transform(), {0, 0.3f, 0})->transform() : bed->transform();
        GameObject* blade = Visual("切割刀", mount, {gridX, stamped ? -0.2f : 0.4f, -s.wid * 0.45f},
                                   {gridW + 0.3f, 0.03f, 0.05f}, kBlade);
        linker->增加平台组.emplace_back(bed);
        linker->切割刀.emplace_back(blade->transform());
    }
    if (!stamped) {
        // Cutter sets, one entry per gap between rows: lasers and knife blades.
        GameObject* lasers = Empty("切割刀组", L);
        GameObject* knives = Empty("切割刀组2", L);
        const float width = s.len + 0.2f;
        for (int i = 0; i < s.maxRows - 1; ++i) {
            float z = kBlockRearZ - s.wid * (static_cast<float>(i) + 0.5f);
            GameObject* laserEntry = Empty("laser_" + std::to_string(i + 1), lasers->transform(), {0, 0, z});
            GameObject* beam = Shaped("激光镭射线", laserEntry->transform(), {0, 0.15f, 0},
                                      line_assets::CylinderMesh(0.5f, width), kLaser);
            beam->transform()->SetLocalRotation(Quaternion::Euler(0, 0, 90));
            linker->切割刀组.emplace_back(laserEntry);
            linker->激光镭射线.emplace_back(beam->transform());

            GameObject* knifeEntry = Empty("knife_" + std::to_string(i + 1), knives->transform(), {0, 0, z});
            GameObject* body =
                Shaped("刀刃", knifeEntry->transform(), {0, 0.2f, 0},
                       line_assets::BoxMesh({1.0f / 104.4f, 0.35f / 142.0f, 0.03f / 104.4f}), kBlade);
            GameObject* top =
                Shaped("刀刃上", knifeEntry->transform(), {0, 0.4f, 0},
                       line_assets::BoxMesh({1.05f / 100.0f, 0.06f / 100.0f, 0.06f / 100.0f}), kDark);
            GameObject* handle = Empty("切割刀右侧刀柄", knifeEntry->transform(), {0, 0.4f, 0});
            Visual("grip", handle->transform(), {s.len * 0.5f + 0.3f, 0, 0}, {0.5f, 0.08f, 0.08f}, kWood);
            GameObject* post = Empty("切割刀右侧立柱", knifeEntry->transform(), {0, 0, 0});
            Visual("post", post->transform(), {s.len * 0.5f + 0.5f, 0.25f, 0}, {0.08f, 0.5f, 0.08f}, kDark);
            linker->切割刀组2.emplace_back(knifeEntry);
            linker->刀刃.emplace_back(body->transform());
            linker->刀刃上.emplace_back(top->transform());
            linker->切割刀右侧刀柄.emplace_back(handle->transform());
            linker->切割刀右侧立柱.emplace_back(post->transform());
        }
    }
    GameObject* tuiq = Visual("tuiq", L, {gridX, 0.2f, kStopZ - 1.05f}, {gridW + 0.4f, 0.3f, 0.05f}, kSteel);
    d->tuiq = tuiq;
}

void BuildFittings(const LevelSpec& s, Transform* L, DollorSpawnMove* d, float gridW, float gridX) {
    GameObject* exit = Empty("出口", L, {gridX, 0, kStopZ - 0.55f});
    Visual("arch", exit->transform(), {0, 0.3f, 0}, {gridW + 0.5f, 0.05f, 0.08f}, kSteel);
    Visual("postLeft", exit->transform(), {-(gridW + 0.5f) * 0.5f, 0.15f, 0}, {0.06f, 0.3f, 0.06f}, kSteel);
    Visual("postRight", exit->transform(), {(gridW + 0.5f) * 0.5f, 0.15f, 0}, {0.06f, 0.3f, 0.06f}, kSteel);
    d->出口 = exit->transform();

    GameObject* arm = Empty("you印刷杆", L, {0, 0, kRowAtStop + s.wid * 0.5f});
    Visual("post", arm->transform(), {0, 0.6f, 0}, {0.12f, 1.2f, 0.12f}, kDark);
    Visual("bar", arm->transform(), {-0.5f, 1.15f, 0}, {1.0f, 0.08f, 0.08f}, kDark);
    d->you印刷杆 = arm->transform();

    GameObject* wallAnchor = Empty("隐藏墙体Anchor", L, {0, 0, kStopZ + 0.8f});
    d->隐藏墙体 = Empty("隐藏墙体", wallAnchor->transform())->transform();
    d->mixpos = Empty("mixpos", L, {0, 1.3f, kRowAtStop + 0.3f})->transform();
    d->脚本组件 = Empty("脚本组件", L, {0, 0, -0.45f})->transform();
}

void BuildCamera(DollorSpawnMove* d) {
    GameObject* cam = GameObject::Create("Main Camera");
    cam->tag = "MainCamera";
    auto* camera = cam->AddComponent<Camera>();
    camera->fieldOfView = 50.0f;
    camera->backgroundColor = Color{0.33f, 0.62f, 0.78f};
    // High over the paper, looking down the line at the knife so the line runs up the portrait
    // screen (belt at the bottom under the buttons, cash box at the top); the offset brings it
    // closer by the level's distance.
    auto* follow = cam->AddComponent<FollowCamera>();
    follow->target = d->脚本组件;
    follow->followOffset = {0, 11.59f, 5.47f};
    follow->lookAtTarget = true;
    follow->lookAtOffset = {0, 0, -1.35f};
    follow->SetOffset({0, 0, 3.0f});
    cam->transform()->SetPosition(Vector3{0, 0, -0.45f} + follow->followOffset);
    // Narrower screens than 9:16 see the line as wide as 9:16 does, with room above and below.
    cam->AddComponent<ViewFit>()->referenceFov = camera->fieldOfView;
    cam->AddComponent<ScreenShake>();
    d->followCamera = follow;
}

Built BuildLine(int level) {
    const LevelRules& rules = LevelRules::For(level);
    LevelSpec spec = SpecOf(rules);
    SetUpLayers();

    GameObject* lineRoot = GameObject::Create("Line");
    Transform* L = lineRoot->transform();
    auto* director = lineRoot->AddComponent<DollorSpawnMove>();
    auto* linker = lineRoot->AddComponent<ObjectsLinker>();
    auto* machine = lineRoot->AddComponent<PrintMachine>();
    director->objects = linker;
    director->printMachine = machine;
    director->moveSpeed = rules.moveSpeed;
    director->cuttype = rules.cuttype;
    director->长度方面 = rules.长度方面;
    director->升级厚度花钱2 = rules.升级厚度花钱2;
    director->升级cash2 = rules.升级cash2;
    if (spec.rotary) director->第三关传送点 = ShelfStops(rules.moveSpeed, spec.maxRows);

    const float gridW = static_cast<float>(spec.maxColumns) * spec.len;
    const float gridX = static_cast<float>(spec.maxColumns - 1) * spec.len * 0.5f;

    BuildBelt(spec, L, director, gridW, gridX);

    GameObject* movetrans = GameObject::Create("movetrans", L);
    if (Transform* rubber = L->Find("传送带Anchor/传送带/belt"))
        rubber->gameObject()->GetComponent<BeltScroll>()->follow = movetrans->transform();
    // Beside the belt, not on it: the idle copies stay where the belt's motion does not reach.
    GameObject* notePool = GameObject::Create("NotePool", L);
    auto* pool = notePool->AddComponent<Tarnwick::Pooling::Pool>();
    pool->poolableTemplate = line_assets::NoteTemplate(rules);
    pool->desiredSize = 160;
    pool->maxSize = 6000;  // the largest grid: 16 rows on the belt plus two prints in flight of 7 x 6 x 19
    pool->loadDynamic = false;
    director->poolableTemplate = pool->poolableTemplate;
    auto* sizer = notePool->AddComponent<NotePoolSizer>();
    sizer->pool = pool;
    sizer->updateInterval = 0.5f;
    director->movetrans = movetrans->transform();

    director->printtrans = GameObject::Create("printtrans", L)->transform();
    director->cuttrans = GameObject::Create("cuttrans", L)->transform();
    director->cuttrans2 = GameObject::Create("cuttrans2", L)->transform();
    director->dollorPool = GameObject::Create("dollorPool", L)->transform();

    BuildPlatforms(spec, L, director);
    BuildPress(spec, L, director, machine, gridW, gridX);
    Trigger("PrintStoper", L, {gridX, 0.05f, kStopZ}, {gridW + 3.0f, 0.3f, 0.04f}, kLayerLineTrigger)
        ->AddComponent<PrintStoper>();
    BuildKnife(spec, L, director, linker, gridW, gridX);
    BuildCashBox(spec, L, director, gridW, gridX);
    BuildFittings(spec, L, director, gridW, gridX);
    BuildCamera(director);
    return {director, machine};
}

// A counter of the money bar: its icon on a rounded pill, the text beside it.
Text* BarText(const std::string& name, RectTransform* bar, float fromX, float toX, int size, Color color,
              ui_style::Icon icon) {
    GameObject* pillGo = GameObject::CreateWith<RectTransform>(name + "Pill", bar);
    auto* pill = static_cast<RectTransform*>(pillGo->transform());
    pill->SetAnchors({fromX, 0.5f}, {toX, 0.5f});
    pill->SetSizeDelta({-30, 104});
    auto* back = pillGo->AddComponent<Image>();
    back->sprite = UI::RoundedSprite(Color::white(), 40);
    back->type = Image::Type::Sliced;
    back->color = ui_style::kBar;
    back->raycastTarget = false;
    ui_style::IconImage(name + "Icon", pill, icon, 120, {0, 0})
        ->rectTransform()
        ->SetAnchors({0, 0.5f}, {0, 0.5f});
    UI::RectOf(pill->Find(name + "Icon")->gameObject()->GetComponent<Image>())->SetAnchoredPosition({40, 0});
    GameObject* go = GameObject::CreateWith<RectTransform>(name, bar);
    auto* rect = static_cast<RectTransform*>(go->transform());
    rect->SetAnchors({fromX, 0}, {toX, 1});
    rect->SetSizeDelta({-130, 0});
    rect->SetAnchoredPosition({50, 0});
    auto* text = go->AddComponent<Text>();
    text->fontSize = size;
    text->color = color;
    text->alignment = TextAnchor::MiddleCenter;
    text->raycastTarget = false;
    ui_style::StyleLabel(text);
    return text;
}

RectTransform* BuildCanvas() {
    GameObject* root = GameObject::CreateWith<RectTransform>("UIRoot");
    root->AddComponent<Canvas>();
    auto* scaler = root->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {1080, 1920};
    // The reference rectangle always fits: taller phones and tablets get more room, never less.
    scaler->screenMatchMode = CanvasScaler::ScreenMatchMode::Expand;
    return static_cast<RectTransform*>(root->transform());
}

// Whatever a builder put at the top or bottom edge of `container` gives way to the safe area of
// tall phones, as the money bar and the upgrade row do.
void ShiftEdgesIntoSafeArea(Transform* container) {
    if (!container) return;
    for (int i = 0; i < container->childCount(); ++i) {
        auto* rt = dynamic_cast<RectTransform*>(container->GetChild(i));
        if (!rt || rt->GetComponent<SafeAreaShift>()) continue;
        const Vector2 lo = rt->anchorMin(), hi = rt->anchorMax();
        if (lo.y != hi.y || (lo.y != 0.0f && lo.y != 1.0f)) continue;
        rt->gameObject()->AddComponent<SafeAreaShift>()->top = lo.y == 1.0f;
    }
}

// The money counter at the top: the money on the left, the gems on the right, the middle left free
// for the publisher's cross-promotion card.
void BuildMoneyBar(RectTransform* rootRect, SaveManager* wallet) {
    GameObject* top = GameObject::CreateWith<RectTransform>("TopBar", rootRect);
    auto* topRect = static_cast<RectTransform*>(top->transform());
    topRect->SetAnchors({0, 1}, {1, 1});
    topRect->SetPivot({0.5f, 1});
    topRect->SetSizeDelta({0, 150});
    topRect->SetAnchoredPosition({0, -24});
    top->AddComponent<SafeAreaShift>()->top = true;
    wallet->moneyText =
        BarText("MoneyText", topRect, 0.02f, 0.4f, 64, ui_style::kGold, ui_style::Icon::money);
    wallet->gemText = BarText("GemText", topRect, 0.64f, 0.98f, 56, ui_style::kGemBlue, ui_style::Icon::gem);
}

// Floating "$" labels: a pool of texts under their own full-screen layer, sized to the grid as
// the note pool is (one label per note of a print, up to the level's largest grid).
void BuildCashLabels(RectTransform* rootRect, GameManager* director, const LevelRules& rules) {
    GameObject* labels = GameObject::CreateWith<RectTransform>("CashLabels", rootRect);
    auto* labelsRect = static_cast<RectTransform*>(labels->transform());
    labelsRect->SetAnchors({0, 0}, {1, 1});
    labelsRect->SetSizeDelta({0, 0});
    director->labelParent = labelsRect;
    director->poolableText = line_assets::CashLabelTemplate();

    GameObject* poolObject = GameObject::CreateWith<RectTransform>("CashLabel Pool", labelsRect);
    auto* pool = poolObject->AddComponent<Tarnwick::Pooling::Pool>();
    pool->poolableTemplate = director->poolableText;
    pool->desiredSize = 10;
    pool->maxSize =
        std::max(10, NotePoolSizer::LabelsNeeded(rules.maxColumns, rules.maxRows, rules.maxThickness));
    pool->loadDynamic = false;
    auto* sizer = poolObject->AddComponent<NotePoolSizer>();
    sizer->pool = pool;
    sizer->holds = NotePoolSizer::Holds::labels;
    sizer->updateInterval = 0.5f;
}

// The director hides the line's interface during the side games and lifts the bar on iOS.
void LinkDirector(RectTransform* rootRect, GameManager* director, DollorSpawnMove* line) {
    if (Transform* upgrades = rootRect->Find("Upgrades")) director->cutUI = upgrades->gameObject();
    if (Transform* barT = rootRect->Find("Upgrades/BarAnchor/Bar"))
        director->upgradebtns = barT->gameObject();
    director->dollorSpawnMove = line;
}

// The missions and the offline earnings: their panels draw over the line's interface, under the
// toast and the taps.
struct MetaParts {
    RankingManager* ranking = nullptr;
    MissionSystem* missions = nullptr;
    OfflineMgr* offline = nullptr;
};

void BuildInterface(GameObject* managers, SaveManager* wallet, GameManager* director, UpBtnsAdManager* ads,
                    DollorSpawnMove* line, PrintMachine* machine, const LevelRules& rules,
                    const MetaParts& meta) {
    RectTransform* rootRect = BuildCanvas();
    BuildMoneyBar(rootRect, wallet);
    BuildCashLabels(rootRect, director, rules);
    // Merged seals fly to the line's merge anchor, which the layout keeps over the grid.
    if (!director->mixPos && line->mixpos) director->mixPos = line->mixpos;
    line_ui::BuildUpgradeButtons(rootRect, line);
    line_ui::BuildSealControls(rootRect, machine);
    line_ui::BuildUpgradeVideoButtons(line, ads);
    // The line's pop-up panels (boost offers, the cup tip) draw over the seal machine's buttons.
    GameObject* panels = GameObject::CreateWith<RectTransform>("LinePanels", rootRect);
    UI::RectOf(panels->transform())->Stretch();
    if (Transform* lineUi = rootRect->Find("Upgrades")) {
        line_ui::BuildCupEntry(UI::RectOf(lineUi), UI::RectOf(panels->transform()), line, director, ads);
        line_ui::BuildBoostControls(UI::RectOf(lineUi), UI::RectOf(panels->transform()), line, ads);
    }
    avatar_scene::BuildPlayfield(rootRect);
    Transform* lineInterface = rootRect->Find("Upgrades");
    // The bar's stars fly to the cup button and the count-money button, which take them over.
    if (UnlockBar* bar =
            unlock_ui::Build(lineInterface ? UI::RectOf(lineInterface) : nullptr, rootRect, rules.level)) {
        bar->endpos = line->btnnnnn.get();
        if (line->btn2_countMoney) bar->endpos2 = line->btn2_countMoney->transform();
    }
    const avatar_scene::RoomParts room =
        avatar_scene::BuildTopRoom(rules, rootRect, lineInterface ? lineInterface->gameObject() : nullptr);
    // Every pop-up panel of the line dims the game behind it.
    for (int i = 0; i < panels->transform()->childCount(); ++i)
        ui_style::DimBehind(panels->transform()->GetChild(i));
    slice_entry::AddButton(rootRect);
    shell_ui::Build(rootRect, director);  // the settings panel draws over the line's interface
    ranking_ui::Build(rootRect, meta.ranking);
    // The line shows the ranking button by its side-button rule inside the place the side games
    // and the top room put away.
    if (Transform* rank = rootRect->Find("RankBtn/Button")) line->rankBtn = rank->gameObject();
    mission_ui::Build(rootRect, meta.missions, wallet);
    // The top rooms cover the line: its labels, panels and buttons outside the director's cutUI go
    // with it (the playfield stays: drags on it turn the idle room's camera).
    std::vector<GameObject*> lineParts;
    for (const char* path :
         {"CashLabels", "TapToSpeed", "SealControls", "LinePanels", "MissionBtn", "RankBtn", "SliceGame"})
        if (Transform* t = rootRect->Find(path)) lineParts.push_back(t->gameObject());
    showcase_scene::Build(rules, rootRect, line, room, lineParts);
    offline_ui::Build(rootRect, meta.offline, ads, line, wallet);
    gem_ui::Build(rootRect, managers, wallet, line, rules.level);  // the open shop over every control
    ads_ui::BuildToast(rootRect);
    tap_effects::Install(rootRect);  // taps show over everything
    LinkDirector(rootRect, director, line);
}

void BuildLevelScene(Scene&, int level) {
    line_assets::RegisterAll();
    Built built = BuildLine(level);
    GameObject* managers = GameObject::Create("Managers");
    auto* wallet = managers->AddComponent<SaveManager>();
    auto* gm = managers->AddComponent<GameManager>();
    MetaParts meta;
    meta.offline = managers->AddComponent<OfflineMgr>();  // before the board, which hears its measurement
    meta.ranking = managers->AddComponent<RankingManager>();
    UpBtnsAdManager* ads = ads_ui::AddManager(managers);
    meta.missions = managers->AddComponent<MissionSystem>();
    meta.missions->missionData = mission_assets::Load("missionData/missionData");
    meta.missions->levelScale = LevelRules::For(level).FaceScale();
    BuildInterface(managers, wallet, gm, ads, built.director, built.machine, LevelRules::For(level), meta);
    if (GameObject* ui = GameObject::Find("UIRoot")) {
        // The side buttons and the tap hint sit with the line's buttons, under the pop-up
        // panels, the boards and their dim.
        Transform* root = ui->transform();
        if (Transform* panels = root->Find("LinePanels"))
            for (const char* name : {"RankBtn", "MissionBtn", "SettingBtn", "SliceGame", "TapToSpeed"})
                if (Transform* button = root->Find(name)) button->SetSiblingIndex(panels->GetSiblingIndex());
    }
    cup_scene::Build(gm, wallet, ads);
    count_scene::Build(gm, wallet, ads);
    if (GameObject* ui = GameObject::Find("UIRoot")) {
        ShiftEdgesIntoSafeArea(ui->transform());
        for (const char* container : {"Upgrades", "Upgrades/CupEntry", "Upgrades/Boosts"})
            ShiftEdgesIntoSafeArea(ui->transform()->Find(container));
        // Whatever a builder made in the toolkit's plain look takes the game's.
        ui_style::Restyle(ui->transform());
    }
}

const bool kRegistered = [] {
    for (int level = 1; level <= 4; ++level)
        SceneManager::Register(level, "Level_" + std::to_string(level),
                               [level](Scene& s) { BuildLevelScene(s, level); });
    return true;
}();

}  // namespace
