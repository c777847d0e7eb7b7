// The collection showcase of a level scene: the stand with its pipes, board and burst beside the
// cash box, the presentation point with its sparkle and name, the normal top room with its
// shelves and sliding camera, the idle room's shelves and presentation camera, both rooms'
// interface and the scene light.
#include "scenes/showcase_scene.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "line/DollorSpawnMove.h"
#include "meta/GreenPipeManager.h"
#include "meta/ItemShelf.h"
#include "meta/WorldLabel.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/follow_camera.h"
#include "platform/graphics.h"
#include "platform/particles.h"
#include "platform/resources.h"
#include "shell/SdkInit.h"

namespace showcase_scene {

namespace {

using UI::RectOf;

const Color kPipe{0.3f, 0.9f, 0.4f, 0.42f}, kCash = Color::FromBytes(90, 180, 90);
const Color kStand = Color::FromBytes(240, 240, 246), kStandTrim = Color::FromBytes(70, 170, 110);
const Color kRoomFloor = Color::FromBytes(196, 160, 120), kRoomWall = Color::FromBytes(236, 226, 210);
constexpr float kShelfStep = 2.2f;  // the normal room's shelves, as far apart as its camera slides
constexpr Vector3 kNormalRoomAt{0.0f, 200.0f, 60.0f};  // away from the line and the idle room
constexpr Vector2 kBackAt{-150, -500};                 // where the line's way in is

GameObject* Part(const std::string& name, Transform* parent, std::shared_ptr<Mesh> mesh, Color color,
                 Vector3 at, Vector3 size, Vector3 euler = {}) {
    GameObject* go = CreatePrimitive(name, std::move(mesh), color, parent);
    go->transform()->SetLocalPosition(at);
    go->transform()->SetLocalScale(size);
    if (euler.x != 0 || euler.y != 0 || euler.z != 0)
        go->transform()->SetLocalRotation(Quaternion::Euler(euler));
    return go;
}

GameObject* Empty(const std::string& name, Transform* parent, Vector3 at = {}) {
    GameObject* go = GameObject::Create(name, parent);
    go->transform()->SetLocalPosition(at);
    return go;
}

Quaternion FromUp(Vector3 direction) {
    const Vector3 d = direction.normalized();
    const Vector3 axis = Vector3::Cross(Vector3::up(), d);
    const float dot = std::clamp(Vector3::Dot(Vector3::up(), d), -1.0f, 1.0f);
    if (axis.magnitude() < 1e-5f) return dot > 0 ? Quaternion::identity() : Quaternion::Euler(180, 0, 0);
    return Quaternion::AngleAxis(std::acos(dot) * 57.29578f, axis.normalized());
}

void Burst(GameObject* go, int count, Color a, Color b, float speed) {
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->main.duration = 1.0f;
    ps->main.looping = false;
    ps->main.playOnAwake = false;
    ps->main.startLifetime = {0.5f, 1.0f};
    ps->main.startSpeed = {speed * 0.5f, speed};
    ps->main.startSize = {0.06f, 0.16f};
    ps->main.startColor = ParticleColor(a, b);
    ps->main.gravityModifier = 0.4f;
    ps->main.simulationSpace = ParticleSimulationSpace::World;
    ps->emission.rateOverTime = 0;
    ps->emission.bursts = {ParticleBurst{0, count, 1, 0.01f}};
    ps->shape.shapeType = ParticleShapeType::Hemisphere;
    ps->shape.radius = 0.3f;
    ps->sizeOverLifetime.enabled = true;
    ps->sizeOverLifetime.end = 0.2f;
    ps->colorOverLifetime.enabled = true;
}

WorldLabel* Label(const std::string& name, Transform* parent, Vector3 at, float unitsWide, Color color) {
    GameObject* go = Empty(name, parent, at);
    auto* sprite = go->AddComponent<SpriteRenderer>();
    sprite->sortingOrder = 5;
    auto* label = go->AddComponent<WorldLabel>();
    label->sprite = sprite;
    label->unitsWide = unitsWide;
    label->color = color;
    return label;
}

// ---- the stand beside the line -------------------------------------------------------------------

struct Stand {
    GameObject* root;
    Transform* pipes;
    Transform* stand;
    Transform* itemAt;
    GameObject* board;
    WorldLabel* progress;
    GameObject* burst;
};

// Pipes from the cash box's wall on the screen's right (world -x, where the box's wall stays
// whatever the columns) to the exhibit spot beside it, under the line's root so that they move
// with it. The showcase stretches the pipes with the rows, and the stand follows the spot.
Stand BuildStand(const LevelRules& rules, Transform* line) {
    const float len = rules.钱长度;
    const bool wide = rules.shape == LevelRules::Shape::wide;
    const float boxZ = rules.cashNearZ - 0.8f;
    // The spot's distance from the pipes' origin along z: stretched 0.2 of it per row, it keeps
    // beside the box, which moves back 0.415 a row on the wide levels, and comes a little nearer
    // the camera, which moves back as the grid grows.
    const float reach = (wide ? -0.415f + 0.2f : 0.05f) / 0.2f;
    const float aside = wide ? 1.05f : 0.85f;  // from the box's wall to the stand's middle
    Stand s{};
    s.root = Empty("Showcase", line);
    GameObject* anchor =
        Empty("PipesAnchor", s.root->transform(), {-(len * 0.5f + 0.42f), 0, boxZ + 0.6f - reach});
    GameObject* pipes = Empty("Pipes", anchor->transform());
    s.pipes = pipes->transform();
    const Vector3 spot{-aside, 0, reach};
    GameObject* base = Part("ExhibitBase", s.pipes, Mesh::Cylinder(), kStandTrim, spot + Vector3{0, 0.01f, 0},
                            {0.9f, 0.01f, 0.9f});
    if (MeshRenderer* r = base->GetComponent<MeshRenderer>()) r->SetEnabled(false);
    GameObject* exhibit = Empty("展品位置", base->transform());
    exhibit->tag = GreenPipeManager::kStandTag;

    for (int i = 0; i < 4; ++i) {
        const float fi = static_cast<float>(i);
        GameObject* holder = Empty("Pipe_" + std::to_string(i + 1), s.pipes);
        const Vector3 from{-0.02f, 0.12f + 0.08f * fi, reach - 1.0f + 0.25f * fi};
        const Vector3 to = spot + Vector3{0.28f, 0.3f + 0.04f * fi, -0.15f + 0.1f * fi};
        const Vector3 d = to - from;
        GameObject* tube = Part("Tube", holder->transform(), Mesh::Cylinder(), kPipe, (from + to) * 0.5f,
                                {0.09f, d.magnitude() * 0.5f, 0.09f});
        tube->transform()->SetLocalRotation(FromUp(d));
        if (MeshRenderer* r = tube->GetComponent<MeshRenderer>())
            if (r->material()) {
                r->material()->transparent = true;
                r->material()->renderQueue = 3000;
            }
        // A short train of banded notes, the first one at the flow's place.
        GameObject* flow = Empty("Flow", holder->transform(), from);
        const Vector3 back = d.normalized() * -0.13f;
        for (int k = 0; k < 3; ++k) {
            GameObject* note = Empty("Note", flow->transform(), back * static_cast<float>(k));
            note->transform()->SetLocalRotation(FromUp(d) * Quaternion::Euler(90, 0, 0));
            Part("Paper", note->transform(), Mesh::Box(), kCash, {}, {0.075f, 0.11f, 0.035f});
            Part("Band", note->transform(), Mesh::Box(), Color::FromBytes(250, 230, 120), {},
                 {0.08f, 0.03f, 0.04f});
        }
        flow->SetActive(false);
        auto* pipe = holder->AddComponent<GreenPipe>();
        pipe->rend = tube->GetComponent<MeshRenderer>();
        pipe->flow = flow->transform();
        pipe->flowAtLine = from;
        pipe->flowAtStand = to;
    }

    // The stand: a white column with a green top, the item on it and the board in front.
    GameObject* stand = Empty("台子", s.root->transform());
    s.stand = stand->transform();
    Part("Column", s.stand, Mesh::Cylinder(), kStand, {0, 0.16f, 0}, {0.62f, 0.16f, 0.62f});
    Part("Top", s.stand, Mesh::Cylinder(), kStandTrim, {0, 0.34f, 0}, {0.72f, 0.03f, 0.72f});
    // The item leans back a little towards the line's camera, which looks down steeply.
    s.itemAt = Empty("物品位置", s.stand, {0, 0.37f, 0})->transform();
    s.itemAt->SetLocalRotation(Quaternion::Euler(-30, 0, 0));
    s.itemAt->SetLocalScale({1.2f, 1.2f, 1.2f});
    s.board = Empty("progreeeBoard", s.stand, {0, 0, 0.5f});
    Part("Plate", s.board->transform(), Mesh::Box(), Color::FromBytes(40, 60, 50), {0, 0, 0},
         {0.8f, 0.02f, 0.26f});
    s.progress =
        Label("progressText", s.board->transform(), {0, 0.02f, 0}, 0.76f, Color::FromBytes(140, 255, 150));
    // Painted anew at every delivery: a small picture (the board is small on screen).
    s.progress->pixelsWide = 256;
    s.progress->pixelsHigh = 64;
    s.progress->outlinePixels = 3;
    // Flat on the plate, upright for the line's camera, which looks towards -z.
    s.progress->transform()->SetLocalRotation(Quaternion::Euler(90, 180, 0));
    // Behind the stand and with it (0.9 behind on the first level, 0.54 on the others), low, so
    // that it hides nothing of the line.
    GameObject* wallAnchor = Empty("WallAnchor", s.stand, {0, 0, -4.1f});
    GameObject* wall = Part("背景墙", wallAnchor->transform(), Mesh::Box(), Color::FromBytes(90, 200, 130),
                            {0, 0, 3.2f}, {1.1f, 0.5f, 0.05f});
    wall->tag = GreenPipeManager::kWallTag;

    s.burst = Empty("unlockEfx", s.root->transform());
    Burst(s.burst, 50, Color::FromBytes(255, 230, 90), Color::FromBytes(140, 255, 160), 3.5f);
    return s;
}

// ---- the presentation ------------------------------------------------------------------------------

struct Presentation {
    GameObject* fly;
    Transform* sparkle;
    WorldLabel* name;
};

// Before the line's camera: the sparkle (its first child; full size at scale 0.1) behind the
// item, the name above it.
Presentation BuildPresentation() {
    Presentation p{};
    p.fly = GameObject::Create("flyposObj");
    GameObject* sparkle = Empty("bulingEfx", p.fly->transform());
    p.sparkle = sparkle->transform();
    GameObject* rays = Empty("Rays", p.sparkle, {0, 2.0f, 4.0f});
    for (int i = 0; i < 12; ++i) {
        GameObject* ray = Part("Ray", rays->transform(), Mesh::Quad(), Color{1.0f, 0.9f, 0.4f, 0.55f},
                               {0, 0, 0}, {0.9f, 14.0f, 1}, {0, 0, 15.0f * static_cast<float>(i)});
        if (MeshRenderer* r = ray->GetComponent<MeshRenderer>())
            if (r->material()) {
                r->material()->shader = "Unlit";
                r->material()->transparent = true;
                r->material()->renderQueue = 3000;
            }
    }
    GameObject* glitter = Empty("Glitter", p.sparkle, {0, 0, 2.0f});
    Burst(glitter, 40, Color::FromBytes(255, 250, 200), Color::FromBytes(255, 210, 90), 20.0f);
    sparkle->SetActive(false);
    p.name =
        Label("showNameText", p.fly->transform(), {0, 0.45f, 0.1f}, 0.95f, Color::FromBytes(255, 236, 120));
    p.name->pixelsWide = 1024;
    p.name->gameObject()->SetActive(false);
    return p;
}

// ---- the rooms ---------------------------------------------------------------------------------

ItemShelf* AddShelf(Transform* booth, GameObject* landing) {
    Transform* at = booth->Find("ItemShelf");
    if (!at) return nullptr;
    auto* shelf = at->gameObject()->AddComponent<ItemShelf>();
    for (int k = 1; k <= 9; ++k)
        if (Transform* slot = at->Find("slot_" + std::to_string(k))) shelf->shelfpos.emplace_back(slot);
    shelf->centerPos = at->Find("CenterPos");
    shelf->上架Efx = landing;
    return shelf;
}

GameObject* LandingTemplate() {
    static const char* kPath = "Items/ShelfLanding";
    if (!Resources::Has(kPath))
        Resources::RegisterTemplate(kPath, [](GameObject* root) {
            Burst(root, 24, Color::FromBytes(255, 240, 150), Color::FromBytes(255, 255, 255), 1.6f);
            if (ParticleSystem* ps = root->GetComponent<ParticleSystem>()) ps->main.playOnAwake = true;
        });
    return Resources::Load<GameObject>(kPath);
}

struct NormalRoom {
    GameObject* root;
    GameObject* camera;
    Transform* noposCenter;
    Transform* nopos;
    std::vector<ItemShelf*> shelves;
};

// A row of shelves kShelfStep apart, the next one to the right of its camera, which slides along
// its rig's x (turned round, so that its x runs to the camera's right).
NormalRoom BuildNormalRoom(int shelves, GameObject* landing) {
    NormalRoom r{};
    r.root = GameObject::Create("NormalRoom");
    r.root->transform()->SetPosition(kNormalRoomAt);
    Transform* room = r.root->transform();
    const float width = kShelfStep * static_cast<float>(shelves) + 4.0f;
    const float middle = -kShelfStep * static_cast<float>(shelves - 1) * 0.5f;
    Part("Floor", room, Mesh::Box(), kRoomFloor, {middle, -0.1f, 0.8f}, {width, 0.2f, 4.0f});
    Part("Wall", room, Mesh::Box(), kRoomWall, {middle, 1.5f, -1.2f}, {width, 3.2f, 0.2f});
    for (int i = 0; i < shelves; ++i) {
        GameObject* booth =
            Empty("Shelf_" + std::to_string(i + 1), room, {-kShelfStep * static_cast<float>(i), 0, 0});
        booth->transform()->SetLocalScale({0.86f, 0.86f, 0.86f});
        avatar_scene::BuildShelfBooth(booth->transform());
        if (ItemShelf* shelf = AddShelf(booth->transform(), landing)) {
            shelf->种类标记 = i + 1;
            shelf->itemType = static_cast<ItemType>(KindOfGroup(i + 1));
            r.shelves.push_back(shelf);
        }
    }
    // Left of the first shelf: where an item without a shelf goes.
    r.noposCenter = Empty("noposCenter", room, {2.0f, 0.9f, 0.9f})->transform();
    GameObject* spare = Empty("nopos", room, {2.0f, 0.35f, 0.3f});
    Part("Pedestal", spare->transform(), Mesh::Cylinder(), kStand, {0, -0.18f, 0}, {0.5f, 0.18f, 0.5f});
    r.nopos = spare->transform();

    GameObject* rig = Empty("TopCamRig", room);
    rig->transform()->SetLocalRotation(Quaternion::Euler(0, 180, 0));
    r.camera = Empty("topCam", rig->transform(), {0, 1.05f, -3.6f});
    r.camera->transform()->SetLocalRotation(Quaternion::LookRotation({0, -0.25f, 3.6f}));
    auto* cam = r.camera->AddComponent<Camera>();
    cam->fieldOfView = 52.0f;
    cam->depth = 2.0f;
    cam->backgroundColor = Color::FromBytes(110, 90, 80);
    r.camera->SetActive(false);
    return r;
}

// The camera that looks at a shelf's camera point (its parent while it does): back and a little up.
GameObject* BuildShelfCamera(Transform* room) {
    GameObject* rig = Empty("topCam2", room);
    GameObject* camGo = Empty("Camera", rig->transform(), {0, 0.35f, 3.0f});
    camGo->transform()->SetLocalRotation(Quaternion::LookRotation({0, -0.4f, -3.0f}));
    auto* cam = camGo->AddComponent<Camera>();
    cam->fieldOfView = 55.0f;
    cam->depth = 2.0f;
    cam->backgroundColor = Color::FromBytes(112, 92, 80);
    rig->SetActive(false);
    return rig;
}

// ---- interface ---------------------------------------------------------------------------------

Button* RoomButton(const std::string& name, Transform* parent, Vector2 size, const std::string& text,
                   Color color) {
    Button* b = UI::CreateButton(name, parent, size, "", color);
    if (Image* image = b->image()) {
        image->sprite = UI::RoundedSprite(Color::white(), 30);
        image->type = Image::Type::Sliced;
    }
    UI::CreateLabel("Text", b->transform(), size, {0, 0}, text, 44);
    return b;
}

struct NormalInterface {
    GameObject* root;
    GameObject* left;
    GameObject* right;
};

// The normal room's back button where the line's way in is, and the arrows at the screen's
// sides, under the shelves' tops.
NormalInterface BuildNormalInterface(RectTransform* uiRoot, GreenPipeManager* showcase) {
    GameObject* rootGo = GameObject::CreateWith<RectTransform>("ShowcaseUI", uiRoot);
    RectOf(rootGo->transform())->Stretch();
    Transform* root = rootGo->transform();
    Button* back = RoomButton("Back", root, {260, 120}, "◀ LINE", Color::FromBytes(70, 150, 235));
    RectOf(back)->SetAnchors({1, 1}, {1, 1});
    RectOf(back)->SetAnchoredPosition(kBackAt);
    Ref<GreenPipeManager> owner(showcase);
    back->onClick.AddListener([owner] {
        if (owner) owner->BackToGame();
    });
    Button* left = RoomButton("Left", root, {130, 170}, "◀", Color::FromBytes(250, 180, 60));
    RectOf(left)->SetAnchors({0, 0.5f}, {0, 0.5f});
    RectOf(left)->SetAnchoredPosition({100, -520});
    left->onClick.AddListener([owner] {
        if (owner) owner->OnLeft();
    });
    Button* right = RoomButton("Right", root, {130, 170}, "▶", Color::FromBytes(250, 180, 60));
    RectOf(right)->SetAnchors({1, 0.5f}, {1, 0.5f});
    RectOf(right)->SetAnchoredPosition({-100, -520});
    right->onClick.AddListener([owner] {
        if (owner) owner->OnRight();
    });
    rootGo->SetActive(false);
    return {rootGo, left->gameObject(), right->gameObject()};
}

}  // namespace

GreenPipeManager* Build(const LevelRules& rules, RectTransform* uiRoot, DollorSpawnMove* line,
                        const avatar_scene::RoomParts& room, const std::vector<GameObject*>& lineParts) {
    RegisterItems();
    const bool idle = SdkInit::instance && SdkInit::instance->GameOpt5 == 1;
    GameObject* holder = GameObject::Create("GreenPipeManager");
    auto* g = holder->AddComponent<GreenPipeManager>();

    GameObject* light = GameObject::Create("Lightt");
    light->tag = GreenPipeManager::kLightTag;
    light->transform()->SetLocalRotation(Quaternion::Euler(48, 32, 45));

    if (line) {
        Stand s = BuildStand(rules, line->transform());
        g->showcase = s.root;
        g->pipes = s.pipes;
        g->台子 = s.stand;
        g->物品位置 = s.itemAt;
        g->progreeeBoard = s.board;
        g->progressText = s.progress;
        g->unlockEfx = s.burst;
        g->向右移动 = 0.0f;  // the box's wall on this side stays where it is
        if (line->followCamera) g->lineCamera = line->followCamera->GetComponent<Camera>();
    }
    Presentation p = BuildPresentation();
    g->flyposObj = p.fly->transform();
    g->showNameText = p.name;

    for (const ItemInfo& item : Items()) g->价值.push_back(item.price);
    g->每个架子的个数 = 9;
    g->架子总数 = static_cast<int>(Items().size() + 8) / 9;

    GameObject* landing = LandingTemplate();
    NormalRoom normal = BuildNormalRoom(std::max(1, g->架子总数), landing);
    g->normalScene = normal.root;
    g->topCam = normal.camera;
    for (ItemShelf* shelf : normal.shelves) g->itemShelves.emplace_back(shelf);
    NormalInterface ui = BuildNormalInterface(uiRoot, g);
    g->allUI = ui.root;
    g->leftArrow = ui.left;
    g->rightArrow = ui.right;

    // The idle room: its shelf rooms take items of their group, its cameras and interface.
    if (room.room) {
        for (const auto& [site, shelfRoom] : room.shelves) {
            if (!shelfRoom) continue;
            ItemShelf* shelf = AddShelf(shelfRoom->transform(), landing);
            if (!shelf) continue;
            shelf->种类标记 = site && site->shelf > 0 ? site->shelf : 1;
            shelf->idle模式起点标记 = 1;
            shelf->itemType = static_cast<ItemType>(KindOfGroup(shelf->种类标记));
        }
        g->idelScene = room.room;
        g->playerControl = room.avatar;
        g->idleCam = room.camera;
        g->idleUI = room.interface;
        g->idleJoyStick = room.joystick;
        g->idleFollowPoint = room.followPoint;
        g->topCam2 = BuildShelfCamera(room.room->transform());
        Ref<GreenPipeManager> owner(g);
        if (room.back)
            room.back->onClick.AddListener([owner] {
                if (owner) owner->BackToGame();
            });
        if (room.entry)
            room.entry->onClick.AddListener([owner] {
                if (owner) owner->去顶层();
            });
        if (idle) {
            GameObject* spare = Empty("nopos", room.room->transform(), {-4.2f, 0.2f, -4.6f});
            Part("Pedestal", spare->transform(), Mesh::Cylinder(), kStand, {0, -0.2f, 0}, {0.5f, 0.2f, 0.5f});
            g->nopos = spare->transform();
            g->noposCenter = Empty("noposCenter", room.room->transform(), {-4.2f, 0.8f, -4.0f})->transform();
        }
    }
    if (!idle) {
        g->noposCenter = normal.noposCenter;
        g->nopos = normal.nopos;
    }
    for (GameObject* part : lineParts)
        if (part) g->hideWhileOpen.emplace_back(part);
    return g;
}

}  // namespace showcase_scene
