// The playfield surface and the top room: floor and walls, the avatar with its walk animator and
// pointing arrow, the camera rig, the build sites with their ground labels and rooms, the room's
// interface with the joystick, and the line's way in.
#include "scenes/avatar_scene.h"

#include <string>

#include "meta/CamFellowManager.h"
#include "meta/PlayerController.h"
#include "meta/TargetCam.h"
#include "meta/UnlockIt.h"
#include "meta/UnlockUI.h"
#include "meta/ViewControl.h"
#include "platform/animation.h"
#include "platform/engine.h"
#include "platform/graphics.h"
#include "platform/joystick.h"
#include "platform/particles.h"
#include "platform/physics.h"

namespace {

using UI::RectOf;

const Color kFloor = Color::FromBytes(186, 140, 96), kBoards = Color::FromBytes(160, 118, 80);
const Color kWall = Color::FromBytes(238, 229, 211), kTrim = Color::FromBytes(150, 108, 76);
const Color kSite = Color::FromBytes(120, 200, 120), kSiteEdge = Color::FromBytes(250, 240, 170);
const Color kSkin = Color::FromBytes(246, 204, 170), kShirt = Color::FromBytes(235, 92, 70);
const Color kJeans = Color::FromBytes(60, 84, 150), kHair = Color::FromBytes(70, 46, 32);
const Color kArrow = Color::FromBytes(255, 206, 60);

// The way back out of the room: on the right under the level-advance panel.
constexpr Vector2 kRoomButtonAt{-150, -500};
// The way in, on the line: on the right between the boosts' side button and the missions, so
// that the showcase's stand beside the cash box stays in sight; clear of the line on every level.
constexpr Vector2 kRoomEntryAt{-150, -680};

// The size is used as the object's scale and is applied before the turn, so it is given in the
// mesh's own axes. Whatever is parented under a part inherits that scale, which is why groups such
// as the halo, the fill or the pointer hang on unscaled empty objects instead.
GameObject* Part(const std::string& name, Transform* parent, std::shared_ptr<Mesh> mesh, Color color,
                 Vector3 at, Vector3 size, Vector3 euler = {}) {
    GameObject* go = CreatePrimitive(name, std::move(mesh), color, parent);
    go->transform()->SetLocalPosition(at);
    go->transform()->SetLocalScale(size);
    // A zero euler means no turn was asked for, and the rotation is left as the primitive came.
    if (euler.x != 0 || euler.y != 0 || euler.z != 0)
        go->transform()->SetLocalRotation(Quaternion::Euler(euler));
    return go;
}

GameObject* Box(const std::string& name, Transform* parent, Color color, Vector3 at, Vector3 size) {
    return Part(name, parent, Mesh::Box(), color, at, size);
}

// A box the avatar walks into.
GameObject* Solid(const std::string& name, Transform* parent, Color color, Vector3 at, Vector3 size,
                  bool visible = true) {
    // An invisible solid is an empty object with the same placement and no mesh, so its colour
    // goes unused.
    GameObject* go = visible ? Box(name, parent, color, at, size) : GameObject::Create(name, parent);
    if (!visible) {
        go->transform()->SetLocalPosition(at);
        go->transform()->SetLocalScale(size);
    }
    // The collider's own size is not touched: the object's scale is what makes it cover the given
    // size, so both variants must set the scale.
    go->AddComponent<BoxCollider>();
    return go;
}

// ---- templates -----------------------------------------------------------------------------------

// A down-pointing arrow bobbing over its spot, with a ring that faces the room's camera.
void BuildGuideArrow(GameObject* root) {
    // The clip moves this inner object and not the root, so the root can be placed over any target
    // without the animation overwriting its position.
    GameObject* bob = GameObject::Create("Bob", root->transform());
    auto clip = AnimationClip::Make("Bob", 0.9f, true);
    // The first and last keys are equal, so the loop comes back to where it began; the rise
    // between them is 0.35.
    clip->Position(Curve<Vector3>{{0, {0, 0, 0}}, {0.5f, {0, 0.35f, 0}}, {1, {0, 0, 0}}});
    auto controller = std::make_shared<AnimatorController>("GuideArrow");
    controller->AddState("Bob", clip);
    bob->AddComponent<Animator>()->controller = controller;
    Part("Tip", bob->transform(), Mesh::Cone(), kArrow, {0, 1.55f, 0}, {0.55f, 0.6f, 0.55f}, {180, 0, 0});
    Part("Shaft", bob->transform(), Mesh::Cylinder(), kArrow, {0, 2.25f, 0}, {0.24f, 0.42f, 0.24f});
    GameObject* halo = GameObject::Create("Halo", bob->transform());
    halo->transform()->SetLocalPosition({0, 1.9f, 0});
    // Only the ring hangs under this object, so turning it towards the camera leaves the tip and
    // the shaft pointing straight down. The ring has its own quarter turn on the child, where a
    // new rotation of the halo does not erase it.
    halo->AddComponent<TargetCam>();
    Part("Ring", halo->transform(), Mesh::Ring(), Color::FromBytes(255, 236, 150), {}, {1.05f, 1.05f, 1.05f},
         {90, 0, 0});
}

// The ground label: the missing amount with the fill bar in front of it and the cash icon behind
// it, lying on the floor so that it reads from the room's camera.
void BuildSiteLabel(GameObject* root) {
    auto* label = root->AddComponent<UnlockUI>();
    // Just over the ground marks of a site, whose patch tops out at 0.011 and whose edges at
    // 0.019; at the same height the surfaces would flicker through each other.
    root->transform()->SetLocalPosition({0, 0.03f, 0});

    // The text and the bar in front of the avatar standing in the middle, the cash icon behind.
    GameObject* text = GameObject::Create("Text", root->transform());
    text->transform()->SetLocalPosition({0, 0, 0.3f});
    // Flat on the floor, upright for the camera that looks towards -z.
    text->transform()->SetLocalRotation(Quaternion::Euler(90, 180, 0));
    auto* sprite = text->AddComponent<SpriteRenderer>();
    // The sprite starts as a fully transparent picture, so the label shows no text until something
    // is drawn into it.
    auto blank = std::make_shared<Texture>(256, 96);
    blank->Fill(Color::clear());
    // The last argument is pixels per unit: 256 / 1.4 is about 183, which makes the 256 pixel
    // width 1.4 units and the 96 pixel height about 0.53. A texture of another width needs the
    // same ratio to keep its size on the floor.
    sprite->sprite = Sprite::Create(blank, Rect{0, 0, 256, 96}, {0.5f, 0.5f}, 256.0f / 1.4f);
    sprite->sortingOrder = 2;
    label->textMesh = sprite;

    Box("FillBack", root->transform(), Color::FromBytes(40, 70, 50), {0, 0.0f, 0.66f}, {1.3f, 0.02f, 0.16f});
    // The fill object is a pivot at the bar's end. The bar inside is 1.24 wide and centred 0.62
    // from the pivot, so scaling the pivot in x stretches it from that end only: scale 0 is empty,
    // 0.5 covers -0.62 to 0, and 1 covers -0.62 to 0.62, leaving a 0.03 rim of the 1.3 wide back
    // on either side.
    GameObject* fill = GameObject::Create("Fill", root->transform());
    // Raised by 0.012 so that the bar's top, at 0.022, lies over the top of the back, at 0.01.
    fill->transform()->SetLocalPosition({-0.62f, 0.012f, 0.66f});
    fill->transform()->SetLocalScale({0, 1, 1});
    Box("Bar", fill->transform(), Color::FromBytes(255, 214, 70), {0.62f, 0, 0}, {1.24f, 0.02f, 0.11f});
    label->fill = fill->transform();

    // Both pieces of the icon share one parent, so the label can handle them through a single
    // reference.
    GameObject* cash = GameObject::Create("Cash", root->transform());
    cash->transform()->SetLocalPosition({0, 0.0f, -0.5f});
    Box("Note", cash->transform(), Color::FromBytes(70, 160, 80), {}, {0.5f, 0.03f, 0.26f});
    Box("Mark", cash->transform(), Color::FromBytes(190, 235, 170), {0, 0.01f, 0}, {0.16f, 0.03f, 0.16f});
    label->cashObj = cash;
}

// A one-shot puff: nothing is emitted over time, and all 60 particles come from the single burst
// at time zero. Lifetimes reach 1.1 seconds against a duration of 1.0, so the last particles can
// outlive the emission by a tenth of a second.
void BuildBurst(GameObject* root) {
    auto* ps = root->AddComponent<ParticleSystem>();
    ps->main.duration = 1.0f;
    ps->main.looping = false;
    ps->main.startLifetime = {0.6f, 1.1f};
    ps->main.startSpeed = {2.5f, 5.0f};
    ps->main.startSize = {0.12f, 0.28f};
    ps->main.startColor = ParticleColor(Color::FromBytes(255, 220, 80), Color::FromBytes(140, 240, 140));
    ps->main.gravityModifier = 0.6f;
    // In world space, particles already in flight stay on their course if the object that emitted
    // them moves.
    ps->main.simulationSpace = ParticleSimulationSpace::World;
    ps->emission.rateOverTime = 0;
    ps->emission.bursts = {ParticleBurst{0, 60, 1, 0.01f}};
    ps->shape.shapeType = ParticleShapeType::Hemisphere;
    ps->shape.radius = 0.4f;
    ps->sizeOverLifetime.enabled = true;
    ps->sizeOverLifetime.end = 0.2f;
    ps->colorOverLifetime.enabled = true;
}

// ---- rooms of the sites ----------------------------------------------------------------------

}  // namespace

namespace avatar_scene {

// A booth with a shelf of three boards, three slots each.
void BuildShelfBooth(Transform* room) {
    Box("Carpet", room, Color::FromBytes(120, 150, 200), {0, 0.02f, -0.1f}, {2.5f, 0.04f, 2.1f});
    Box("Back", room, Color::FromBytes(96, 126, 180), {0, 1.05f, -1.05f}, {2.5f, 2.1f, 0.1f});
    GameObject* shelf = GameObject::Create("ItemShelf", room);
    shelf->transform()->SetLocalPosition({0, 0, -0.75f});
    Transform* s = shelf->transform();
    // One unseen collider stands for the whole shelf; the sides and the boards are added as plain
    // boxes.
    Solid("Body", s, kTrim, {0, 0.95f, -0.05f}, {2.3f, 1.9f, 0.05f}, false);
    Box("Left", s, kTrim, {-1.12f, 0.95f, 0}, {0.08f, 1.9f, 0.5f});
    Box("Right", s, kTrim, {1.12f, 0.95f, 0}, {0.08f, 1.9f, 0.5f});
    // The camera point of the shelf: before its middle board, where a won item is shown first.
    GameObject* centre = GameObject::Create("CenterPos", s);
    centre->transform()->SetLocalPosition({0, 0.95f, 1.2f});
    // Numbering runs on from board to board, from the bottom up: slots 1 to 3 on the first, 4 to 6
    // on the second, 7 to 9 on the third.
    int slot = 1;
    for (int b = 0; b < 4; ++b) {
        // Board heights come to 0.06, 0.66, 1.26 and 1.86.
        const float y = 0.06f + 0.6f * static_cast<float>(b);
        Box("Board_" + std::to_string(b + 1), s, kTrim, {0, y, 0}, {2.3f, 0.06f, 0.5f});
        // The fourth board only closes the shelf at the top, so the loop ends before giving it
        // slots.
        if (b == 3) break;
        for (int k = 0; k < 3; ++k) {
            GameObject* at = GameObject::Create("slot_" + std::to_string(slot++), s);
            // Left to right as seen from the front (the shelf's -x is its viewer's right).
            at->transform()->SetLocalPosition({0.72f - 0.72f * static_cast<float>(k), y + 0.05f, 0.02f});
        }
    }
}

}  // namespace avatar_scene

namespace {

// Only the pot blocks the avatar. The leaves are wider than the pot and have no collider of their
// own here, so the avatar can pass under their rim.
void BuildPlant(Transform* room) {
    Solid("Pot", room, Color::FromBytes(180, 96, 60), {0, 0.3f, 0}, {0.6f, 0.6f, 0.6f});
    Part("Soil", room, Mesh::Cylinder(), Color::FromBytes(90, 60, 40), {0, 0.6f, 0}, {0.5f, 0.02f, 0.5f});
    const Color leaf = Color::FromBytes(80, 170, 90);
    Part("Leaves", room, Mesh::Sphere(), leaf, {0, 1.15f, 0}, {0.9f, 0.9f, 0.9f});
    Part("LeafL", room, Mesh::Sphere(), leaf * 0.9f, {-0.35f, 0.95f, 0.1f}, {0.55f, 0.55f, 0.55f});
    Part("LeafR", room, Mesh::Sphere(), leaf * 1.1f, {0.33f, 1.0f, -0.1f}, {0.6f, 0.6f, 0.6f});
}

void BuildSofa(Transform* room) {
    const Color cloth = Color::FromBytes(70, 160, 160);
    // This turns the whole room object, so the parts below are laid out as if the sofa faced +z.
    // The angle is fixed and not worked out from the site's position: a sofa moved to another side
    // of the room keeps this facing.
    room->SetLocalRotation(Quaternion::Euler(0, -90, 0));  // faces the room's middle
    Solid("Seat", room, cloth, {0, 0.25f, 0}, {1.9f, 0.4f, 0.8f});
    Box("Backrest", room, cloth * 0.85f, {0, 0.65f, -0.32f}, {1.9f, 0.5f, 0.18f});
    Box("ArmL", room, cloth * 0.9f, {-0.9f, 0.45f, 0}, {0.18f, 0.45f, 0.8f});
    Box("ArmR", room, cloth * 0.9f, {0.9f, 0.45f, 0}, {0.18f, 0.45f, 0.8f});
    Box("Cushion", room, Color::FromBytes(250, 200, 90), {0.45f, 0.55f, -0.12f}, {0.42f, 0.34f, 0.12f});
}

void BuildLamp(Transform* room) {
    Part("Base", room, Mesh::Cylinder(), kTrim, {0, 0.03f, 0}, {0.5f, 0.03f, 0.5f});
    Part("Pole", room, Mesh::Cylinder(), Color::FromBytes(60, 60, 70), {0, 0.8f, 0}, {0.07f, 0.78f, 0.07f});
    Part("Shade", room, Mesh::Cone(), Color::FromBytes(255, 236, 170), {0, 1.7f, 0}, {0.75f, 0.5f, 0.75f});
    Part("Bulb", room, Mesh::Sphere(), Color::FromBytes(255, 250, 220), {0, 1.5f, 0}, {0.18f, 0.18f, 0.18f});
    // The pole is only 0.07 wide, so an unseen box of 0.3 by 0.3 is what the avatar bumps into.
    Solid("Stand", room, kTrim, {0, 0.5f, 0}, {0.3f, 1.0f, 0.3f}, false);
}

// Builds what a site turns into, as a child of the site and in its local space, where y = 0 is the
// floor. A room kind without a case would give an empty object.
GameObject* BuildRoomOf(const LevelRules::BuildSite& site, Transform* parent) {
    GameObject* room = GameObject::Create("Room_" + site.id, parent);
    switch (site.room) {
        case LevelRules::Room::shelf:
            avatar_scene::BuildShelfBooth(room->transform());
            break;
        case LevelRules::Room::plant:
            BuildPlant(room->transform());
            break;
        case LevelRules::Room::sofa:
            BuildSofa(room->transform());
            break;
        case LevelRules::Room::lamp:
            BuildLamp(room->transform());
            break;
    }
    // Switched off once complete, so the site shows only its ground marks until the room is
    // activated.
    room->SetActive(false);
    return room;
}

// ---- the room --------------------------------------------------------------------------------

void BuildShell(Transform* room) {
    // The floor's top is at -0.3 + 0.1 = -0.2. The avatar and the sites are placed at that same
    // height, so a change here has to be carried over to them.
    Box("Floor", room, kFloor, {0, -0.3f, 0.1f}, {11.2f, 0.2f, 11.8f});
    // Eight thin dark seams, 1.4 apart, from x = -4.9 to 4.9, resting on the floor's top.
    for (int i = 0; i < 8; ++i)
        Box("Board_" + std::to_string(i + 1), room, kBoards,
            {-4.9f + 1.4f * static_cast<float>(i), -0.195f, 0.1f}, {0.04f, 0.01f, 11.8f});
    Solid("BackWall", room, kWall, {0, 1.3f, -5.75f}, {11.6f, 3.2f, 0.3f});
    Box("Skirting", room, kTrim, {0, -0.05f, -5.58f}, {11.2f, 0.3f, 0.06f});
    Box("Window", room, Color::FromBytes(150, 205, 240), {-2.6f, 1.6f, -5.58f}, {2.0f, 1.2f, 0.05f});
    Box("Window2", room, Color::FromBytes(150, 205, 240), {2.6f, 1.6f, -5.58f}, {2.0f, 1.2f, 0.05f});
    Solid("WallLeft", room, kWall * 0.93f, {-5.75f, 0.5f, 0.1f}, {0.3f, 1.4f, 11.8f});
    Solid("WallRight", room, kWall * 0.93f, {5.75f, 0.5f, 0.1f}, {0.3f, 1.4f, 11.8f});
    // Closes the room on the camera's side. It is unseen so that it does not stand in the view,
    // yet it keeps the avatar from walking out.
    Solid("Front", room, kWall, {0, 0.5f, 6.15f}, {11.6f, 1.4f, 0.3f}, false);
    Part("Rug", room, Mesh::Cylinder(), Color::FromBytes(176, 96, 92), {0, -0.19f, 0.4f},
         {3.0f, 0.01f, 2.2f});
}

// Hands the rig builder what it needs: the controller to follow and wire up, and the arrow to
// steer. The objects themselves belong to the room's hierarchy.
struct Avatar {
    PlayerController* controller;
    GameObject* pointer;
};

Avatar BuildAvatar(Transform* room) {
    GameObject* root = GameObject::Create("Avatar", room);
    root->tag = PlayerController::kTag;
    root->transform()->SetLocalPosition({0, -0.2f, 3.4f});  // facing +z: the camera
    auto* body = root->AddComponent<Rigidbody>();
    // The floor is built without a collider, so nothing would hold the avatar up. Gravity is off
    // and the height is frozen, which keeps it at the y it is placed at; frozen rotation keeps
    // collisions from tipping it over.
    body->useGravity = false;
    body->constraints = RigidbodyConstraints::FreezeRotation | RigidbodyConstraints::FreezePositionY;
    auto* capsule = root->AddComponent<CapsuleCollider>();
    capsule->radius = 0.3f;
    capsule->height = 1.3f;
    // Half the height, which puts the capsule's bottom at the root's origin, at the soles.
    capsule->center = {0, 0.65f, 0};
    Part("Shadow", root->transform(), Mesh::Cylinder(), Color::FromBytes(150, 118, 86), {0, 0.012f, 0},
         {0.7f, 0.004f, 0.7f});

    // The figure and its animator sit on a child, apart from the root that carries the rigid body,
    // the collider and the controller.
    GameObject* model = GameObject::Create("Model", root->transform());
    auto* animator = model->AddComponent<Animator>();
    animator->controller = AnimatorController::Avatar();
    Transform* m = model->transform();
    Box("LegL", m, kJeans, {-0.11f, 0.23f, 0}, {0.16f, 0.46f, 0.18f});
    Box("LegR", m, kJeans, {0.11f, 0.23f, 0}, {0.16f, 0.46f, 0.18f});
    Box("ShoeL", m, Color::FromBytes(40, 40, 46), {-0.11f, 0.03f, 0.04f}, {0.17f, 0.07f, 0.26f});
    Box("ShoeR", m, Color::FromBytes(40, 40, 46), {0.11f, 0.03f, 0.04f}, {0.17f, 0.07f, 0.26f});
    Box("Body", m, kShirt, {0, 0.72f, 0}, {0.5f, 0.52f, 0.3f});
    Box("ArmL", m, kShirt, {-0.33f, 0.72f, 0}, {0.13f, 0.46f, 0.15f});
    Box("ArmR", m, kShirt, {0.33f, 0.72f, 0}, {0.13f, 0.46f, 0.15f});
    Part("HandL", m, Mesh::Sphere(), kSkin, {-0.33f, 0.46f, 0}, {0.13f, 0.13f, 0.13f});
    Part("HandR", m, Mesh::Sphere(), kSkin, {0.33f, 0.46f, 0}, {0.13f, 0.13f, 0.13f});
    Part("Head", m, Mesh::Sphere(), kSkin, {0, 1.2f, 0}, {0.44f, 0.44f, 0.44f});
    Part("Hair", m, Mesh::Sphere(), kHair, {0, 1.3f, -0.03f}, {0.47f, 0.3f, 0.46f});
    Part("EyeL", m, Mesh::Sphere(), Color::FromBytes(30, 30, 36), {-0.08f, 1.22f, 0.2f},
         {0.06f, 0.07f, 0.04f});
    Part("EyeR", m, Mesh::Sphere(), Color::FromBytes(30, 30, 36), {0.08f, 1.22f, 0.2f},
         {0.06f, 0.07f, 0.04f});
    GameObject* hold = GameObject::Create("holdPos", m);
    hold->transform()->SetLocalPosition({0, 0.8f, 0.35f});

    // The pointing arrow: lies on the floor around the avatar, its tip towards the target.
    GameObject* pointer = GameObject::Create("LookArrow", root->transform());
    pointer->transform()->SetLocalPosition({0, 0.03f, 0});
    Box("Shaft", pointer->transform(), kArrow, {0, 0, 0.72f}, {0.14f, 0.02f, 0.36f});
    Part("Tip", pointer->transform(), Mesh::Cone(), kArrow, {0, 0, 1.02f}, {0.38f, 0.3f, 0.06f}, {90, 0, 0});
    pointer->SetActive(false);

    // The controller's camera is not set here, as it does not exist yet; BuildRig fills it in.
    auto* controller = root->AddComponent<PlayerController>();
    controller->rigbody = body;
    controller->anim = animator;
    controller->holdPos = hold->transform();
    controller->speed = 3.2f;
    return {controller, pointer};
}

struct Rig {
    CamFellowManager* manager;
    Transform* followPoint;
    Camera* camera;
};

// Needs the finished avatar, whose position, pointer and controller it uses. The camera hangs
// under the follow point and that under the rig, so moving either one carries the camera along
// with its offset unchanged.
Rig BuildRig(Transform* room, const Avatar& avatar) {
    GameObject* rig = GameObject::Create("CamRig", room);
    // The 0.2 takes back the floor's depth: the avatar at (0, -0.2, 3.4) puts the rig at (0, 0,
    // 3.4).
    rig->transform()->SetLocalPosition(avatar.controller->transform()->localPosition() + Vector3{0, 0.2f, 0});
    GameObject* point = GameObject::Create("FollowPoint", rig->transform());
    GameObject* camGo = GameObject::Create("RoomCamera", point->transform());
    // Both points are relative to the follow point. Their difference, (0, -7.1, -7.6), looks
    // towards -z and about 43 degrees down.
    const Vector3 eye{0, 7.6f, 6.8f}, look{0, 0.5f, -0.8f};
    camGo->transform()->SetLocalPosition(eye);
    camGo->transform()->SetLocalRotation(Quaternion::LookRotation(look - eye));
    auto* camera = camGo->AddComponent<Camera>();
    camera->fieldOfView = 58.0f;
    // A higher depth draws later, so this camera's picture comes over that of cameras with a lower
    // one.
    camera->depth = 1.0f;
    camera->backgroundColor = Color::FromBytes(112, 92, 80);
    auto* manager = rig->AddComponent<CamFellowManager>();
    manager->lookatt = avatar.pointer;
    avatar.controller->cam = camera;
    return {manager, point->transform(), camera};
}

void BuildSites(const LevelRules& rules, Transform* room, CamFellowManager* rig,
                avatar_scene::RoomParts& parts) {
    // Both templates must be registered before this, which is why BuildTopRoom starts with
    // RegisterAll.
    GameObject* label = Resources::Load<GameObject>(avatar_scene::kSiteLabel);
    GameObject* burst = Resources::Load<GameObject>(avatar_scene::kSiteBurst);
    for (const LevelRules::SiteGroup& group : rules.siteGroups) {
        GameObject* groupGo = GameObject::Create("Group_" + group.key, room);
        auto* sort = groupGo->AddComponent<UnlockBySort>();
        sort->haveone = group.haveone;
        sort->savename = group.key;
        // The handler keeps this reference and tests it on every call, since a site can be
        // revealed long after the building is done.
        Ref<CamFellowManager> camera(rig);
        sort->siteRevealed.Add(rig, [camera](GameObject* site) {
            if (camera && site) camera->设置临时跟随视角(site->transform(), true, true, 1.6f);
        });
        for (const LevelRules::BuildSite& s : group.sites) {
            GameObject* siteGo = GameObject::Create("Site_" + s.id, groupGo->transform());
            siteGo->transform()->SetLocalPosition({s.x, -0.2f, s.z});
            Box("Patch", siteGo->transform(), kSite, {0, 0.006f, 0}, {1.7f, 0.01f, 1.7f});
            // Edges 0 and 1 run along x at z = -0.85 and 0.85; edges 2 and 3 run along z at x =
            // -0.85 and 0.85. At 1.8 long they overlap at the corners and leave no gap.
            for (int e = 0; e < 4; ++e) {
                const bool alongX = e < 2;
                const float off = (e % 2 == 0 ? -1.0f : 1.0f) * 0.85f;
                Box("Edge", siteGo->transform(), kSiteEdge,
                    alongX ? Vector3{0, 0.012f, off} : Vector3{off, 0.012f, 0},
                    alongX ? Vector3{1.8f, 0.014f, 0.08f} : Vector3{0.08f, 0.014f, 1.8f});
            }
            // The trigger sits on the site and not on its room, which starts inactive. It reaches
            // from the floor to 1.0, within the height of the avatar's capsule, and ends slightly
            // inside the patch.
            auto* trigger = siteGo->AddComponent<BoxCollider>();
            trigger->isTrigger = true;
            trigger->size = {1.6f, 1.0f, 1.6f};
            trigger->center = {0, 0.5f, 0};
            auto* it = siteGo->AddComponent<UnlockIt>();
            it->savestr = s.id;
            it->needValeM = s.price;
            it->解锁次数 = s.slices;
            // Every room other than a shelf counts here, whatever its decoration flag says: a
            // plant with the flag off still gives true, while a shelf gives true only with the
            // flag on.
            it->zhuangshi = s.decoration || s.room != LevelRules::Room::shelf;
            it->unlockuiTemplate = label;
            it->unlockEfx = burst;
            it->unlockBySort = sort;
            it->petroom = BuildRoomOf(s, siteGo->transform());
            // The address is that of the site inside the caller's rules, not of a copy. The rules
            // must outlive the returned parts, and their site lists must not be resized meanwhile.
            // The loop variable has to stay a reference for the same reason.
            if (s.room == LevelRules::Room::shelf) parts.shelves.emplace_back(&s, it->petroom.get());
            // Sites join their group in the order the rules list them.
            sort->groupObjects.emplace_back(siteGo);
        }
    }
}

// ---- interface -------------------------------------------------------------------------------

Button* RoundButton(const std::string& name, Transform* parent, Vector2 size, const std::string& text,
                    Color color) {
    // The button gets an empty caption of its own; the visible text is the label added below,
    // which fixes the font size at 40.
    Button* b = UI::CreateButton(name, parent, size, "", color);
    if (Image* image = b->image()) {
        // Sliced drawing keeps the rounded corners undistorted when the sprite is stretched to the
        // button's size.
        image->sprite = UI::RoundedSprite(Color::white(), 30);
        image->type = Image::Type::Sliced;
    }
    UI::CreateLabel("Text", b->transform(), size, {0, 0}, text, 40);
    return b;
}

struct RoomInterface {
    GameObject* root;
    GameObject* stick;
    Button* back;
};

// The back button is only placed here, without a click handler, and goes back to the caller. The
// rig serves as the owner of the joystick's listeners.
RoomInterface BuildRoomInterface(RectTransform* uiRoot, CamFellowManager* rig) {
    GameObject* rootGo = GameObject::CreateWith<RectTransform>("TopRoomUI", uiRoot);
    auto* root = RectOf(rootGo->transform());
    root->Stretch();

    Button* back = RoundButton("Back", root, {260, 120}, "◀ LINE", Color::FromBytes(70, 150, 235));
    RectOf(back)->SetAnchors({1, 1}, {1, 1});
    RectOf(back)->SetAnchoredPosition(kRoomButtonAt);

    Image* base = UI::CreateImage("Joystick", root, {300, 300}, Color{1, 1, 1, 0.28f},
                                  UI::RoundedSprite(Color::white(), 64));
    RectOf(base)->SetAnchors({0.5f, 0}, {0.5f, 0});
    RectOf(base)->SetAnchoredPosition({0, 330});
    Image* knob = UI::CreateImage("Knob", base->transform(), {130, 130}, Color{1, 1, 1, 0.85f},
                                  UI::RoundedSprite(Color::white(), 64));
    // The knob lies over the base, which carries the Joystick; without this it would catch the
    // touches meant for the base.
    knob->raycastTarget = false;
    auto* stick = base->gameObject()->AddComponent<Joystick>();
    stick->knob = RectOf(knob);
    stick->radius = 110.0f;
    // The manager is looked up at each event, so a movement that arrives when there is none is
    // dropped.
    stick->moved.Add(rig, [](float x, float y) {
        if (CamFellowManager::instance) CamFellowManager::instance->Move(x, y);
    });
    stick->released.Add(rig, [] {
        if (CamFellowManager::instance) CamFellowManager::instance->StopMove();
    });
    return {rootGo, base->gameObject(), back};
}

}  // namespace

namespace avatar_scene {

// Can be called again for each scene: a key that already has a template keeps the one it has.
void RegisterAll() {
    if (!Resources::Has(CamFellowManager::kGuideArrow))
        Resources::RegisterTemplate(CamFellowManager::kGuideArrow, BuildGuideArrow);
    if (!Resources::Has(kSiteLabel)) Resources::RegisterTemplate(kSiteLabel, BuildSiteLabel);
    if (!Resources::Has(kSiteBurst)) Resources::RegisterTemplate(kSiteBurst, BuildBurst);
}

// Makes a fully transparent image over the whole interface, there to receive touches rather than
// to be seen. Without an interface root there is no playfield and the result is null.
ViewControl* BuildPlayfield(RectTransform* uiRoot) {
    if (!uiRoot) return nullptr;
    Image* area = UI::CreateImage("Playfield", uiRoot, {}, Color::clear());
    RectOf(area)->Stretch();
    // First among its siblings means drawn first and hit last, so the controls above it get their
    // touches before the playfield does.
    area->transform()->SetAsFirstSibling();
    return area->gameObject()->AddComponent<ViewControl>();
}

// The order matters: templates first, then the avatar, the rig that follows it, and the sites and
// joystick that report to the rig. The room's interface is created under uiRoot, not under the
// holder, so removing the holder does not remove it. The room, its camera and its interface are
// not switched off here.
RoomParts BuildTopRoom(const LevelRules& rules, RectTransform* uiRoot, GameObject* lineInterface) {
    RegisterAll();
    RoomParts parts;
    parts.holder = GameObject::Create("TopRoom");
    GameObject* roomGo = GameObject::Create("IdleRoom", parts.holder->transform());
    // Everything in the room is placed in local coordinates, so this one line moves all of it.
    roomGo->transform()->SetPosition(kRoomOrigin);
    Transform* room = roomGo->transform();
    BuildShell(room);
    Avatar avatar = BuildAvatar(room);
    Rig rig = BuildRig(room, avatar);
    BuildSites(rules, room, rig.manager, parts);
    RoomInterface ui = BuildRoomInterface(uiRoot, rig.manager);
    parts.room = roomGo;
    parts.avatar = avatar.controller->gameObject();
    parts.camera = rig.camera->gameObject();
    parts.followPoint = rig.followPoint;
    parts.interface = ui.root;
    parts.joystick = ui.stick;
    parts.back = ui.back;

    // The way in belongs to the line's interface and is shown or hidden with it. Without that
    // interface no entry button is made.
    if (lineInterface) {
        Button* entry = RoundButton("TopRoomBtn", lineInterface->transform(), {260, 120}, "⌂ ROOM",
                                    Color::FromBytes(120, 90, 200));
        RectOf(entry)->SetAnchors({1, 1}, {1, 1});
        RectOf(entry)->SetAnchoredPosition(kRoomEntryAt);
        entry->gameObject()->tag = "gotop";
        parts.entry = entry;
    }
    return parts;
}

}  // namespace avatar_scene
