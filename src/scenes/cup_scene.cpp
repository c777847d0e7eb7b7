// The cup challenge in a level scene: the controller's object, the side-game root the director
// shows and hides (a table with the opponent behind it, and far below it the piggy bank that its
// own camera renders into a texture), the side game's camera `cupCam` and its interface
// `cupgameUI` (progress bar, prompt, tap to start, the rewarded offers, the next-level and
// result panels). The side game stands 500 units beside the line, out of the line camera's view.
#include "scenes/cup_scene.h"

#include <optional>

#include "ads/UpBtnsAdManager.h"
#include "effects/ui_style.h"
#include "platform/animation.h"
#include "platform/camera.h"
#include "platform/follow_camera.h"
#include "platform/graphics.h"
#include "platform/physics.h"
#include "platform/ui.h"
#include "scenes/cup_assets.h"
#include "shell/GameManager.h"
#include "shell/GameSounds.h"
#include "sidegames/CupChallenge.h"
#include "wallet/SaveManager.h"

namespace cup_scene {

namespace {

using UI::RectOf;
using ui_style::Element;
using ui_style::Rounded;

constexpr Vector3 kWorld{500, 0, 0};
constexpr Vector3 kPigRig{0, -50, 0};  // under the table, out of the table camera's view

const Color kGoldText = Color::FromBytes(255, 214, 70);
const Color kGreen = Color::FromBytes(64, 178, 88);
const Color kOrange = Color::FromBytes(236, 132, 40);
const Color kPurple = Color::FromBytes(128, 76, 220);
const Color kGrey = Color::FromBytes(110, 116, 132);

// ---- the world ----

GameObject* Prop(const std::string& name, Transform* parent, std::shared_ptr<Mesh> mesh, Color color,
                 Vector3 at, Vector3 scale = {1, 1, 1}, Vector3 euler = {}) {
    // Position, scale and angles are all local to the parent, so a whole group moves with its
    // root. The mesh pointer is taken by value and moved on; shared meshes may be passed freely.
    GameObject* go = CreatePrimitive(name, std::move(mesh), color, parent);
    go->transform()->SetLocalPosition(at);
    go->transform()->SetLocalScale(scale);
    go->transform()->SetLocalEulerAngles(euler);
    return go;
}

void BuildRoom(Transform* world) {
    Prop("floor", world, Mesh::Box(), Color::FromBytes(70, 48, 60), {0, -1.3f, 3}, {30, 0.2f, 30});
    Prop("wall", world, Mesh::Box(), Color::FromBytes(92, 56, 96), {0, 3, 7}, {30, 10, 0.2f});
    Prop("curtainL", world, Mesh::Box(), Color::FromBytes(170, 40, 60), {-4.2f, 2.2f, 6.5f}, {2.4f, 7, 0.3f});
    Prop("curtainR", world, Mesh::Box(), Color::FromBytes(170, 40, 60), {4.2f, 2.2f, 6.5f}, {2.4f, 7, 0.3f});
    GameObject* table = Prop("table", world, cup_assets::TableMesh(), Color::FromBytes(40, 130, 84),
                             {0, 0, 0.4f}, {1.0f, 1, 0.62f});
    (void)table;
    // The profile gives a radius in x and a height in y, turned round the vertical axis in 48
    // segments. The mesh is white so that the prop's own colour decides the look.
    Prop("tableEdge", world, cup_assets::Lathe({{3.32f, -0.3f, 0}, {3.32f, -0.08f, 0}}, 48, Color::white()),
         Color::FromBytes(120, 72, 40), {0, 0, 0.4f}, {1.0f, 1, 0.62f});
    Prop("leg", world, Mesh::Cylinder(), Color::FromBytes(100, 60, 34), {0, -0.8f, 0.4f}, {0.5f, 0.5f, 0.5f});
}

// The opponent behind the table: a showman with a top hat.
Animator* BuildOpponent(Transform* world) {
    GameObject* boss = GameObject::Create("Boss", world);
    boss->transform()->SetLocalPosition({0, -0.15f, 2.7f});
    boss->transform()->SetLocalScale({0.9f, 0.9f, 0.9f});
    // The face parts below are placed on local +z. Half a turn points them towards -z, where the
    // table camera stands.
    boss->transform()->SetLocalEulerAngles({0, 180, 0});
    auto* anim = boss->AddComponent<Animator>();
    anim->controller = AnimatorController::Opponent();
    Transform* b = boss->transform();
    const Color suit = Color::FromBytes(60, 60, 150), skin = Color::FromBytes(250, 205, 170);
    Prop("body", b,
         cup_assets::Lathe({{0.2f, 0, 0}, {0.62f, 0.2f, 0}, {0.55f, 0.9f, 0}, {0.3f, 1.2f, 0}}, 24,
                           Color::white()),
         suit, {0, 0, 0});
    Prop("bow", b, Mesh::Box(), Color::FromBytes(230, 50, 60), {0, 1.18f, 0.26f}, {0.26f, 0.1f, 0.06f});
    Prop("head", b, Mesh::Sphere(), skin, {0, 1.55f, 0}, {0.72f, 0.7f, 0.68f});
    Prop("eyeL", b, Mesh::Sphere(), Color::FromBytes(30, 30, 40), {-0.14f, 1.62f, 0.31f},
         {0.09f, 0.12f, 0.05f});
    Prop("eyeR", b, Mesh::Sphere(), Color::FromBytes(30, 30, 40), {0.14f, 1.62f, 0.31f},
         {0.09f, 0.12f, 0.05f});
    Prop("nose", b, Mesh::Sphere(), Color::FromBytes(240, 150, 130), {0, 1.52f, 0.35f}, {0.1f, 0.09f, 0.08f});
    Prop("mouth", b, Mesh::Box(), Color::FromBytes(150, 40, 50), {0, 1.4f, 0.32f}, {0.18f, 0.035f, 0.03f});
    Prop("moustache", b, Mesh::Box(), Color::FromBytes(70, 40, 30), {0, 1.46f, 0.34f}, {0.3f, 0.05f, 0.04f});
    Prop("brim", b, Mesh::Cylinder(), Color::FromBytes(30, 30, 36), {0, 1.86f, 0}, {0.62f, 0.02f, 0.62f});
    Prop("hat", b, Mesh::Cylinder(), Color::FromBytes(30, 30, 36), {0, 2.06f, 0}, {0.4f, 0.2f, 0.4f});
    Prop("hatBand", b, Mesh::Cylinder(), Color::FromBytes(230, 50, 60), {0, 1.92f, 0}, {0.41f, 0.04f, 0.41f});
    Prop("handL", b, Mesh::Sphere(), skin, {-0.66f, 0.62f, 0.25f}, {0.2f, 0.2f, 0.2f});
    Prop("handR", b, Mesh::Sphere(), skin, {0.66f, 0.62f, 0.25f}, {0.2f, 0.2f, 0.2f});
    return anim;
}

// The piggy bank: a glassy pink pig with an open box inside that the coins fall into, and the
// camera that renders it into a 1024 x 1024 texture with a transparent background.
std::shared_ptr<RenderTexture> BuildPiggyBank(Transform* world, CupChallenge* cc) {
    // Everything in the bank hangs under this rig, including its camera, so changing kPigRig moves
    // the whole set without altering the picture.
    GameObject* rig = GameObject::Create("PigRig", world);
    rig->transform()->SetLocalPosition(kPigRig);
    Transform* r = rig->transform();
    const Color pink = Color::FromBytes(255, 150, 185), deep = Color::FromBytes(230, 110, 150);

    // The bank the coins land in: floor and walls, open at the top.
    struct Wall {
        // Sizes are full extents round the centre. The floor's top is at 0.4 + 0.05 = 0.45, and
        // the walls reach 0.95 + 0.6 = 1.55. Between the inner faces the box is 1.3 wide and 0.8
        // deep, which limits how large a coin can be.
        Vector3 at, size;
    } walls[] = {{{0, 0.4f, 0}, {1.4f, 0.1f, 0.9f}},
                 {{-0.7f, 0.95f, 0}, {0.1f, 1.2f, 0.9f}},
                 {{0.7f, 0.95f, 0}, {0.1f, 1.2f, 0.9f}},
                 {{0, 0.95f, -0.45f}, {1.4f, 1.2f, 0.1f}},
                 {{0, 0.95f, 0.45f}, {1.4f, 1.2f, 0.1f}}};
    for (const Wall& w : walls) {
        // These objects get a collider and no mesh: coins rest on them, but the pig camera sees
        // nothing of them.
        GameObject* go = GameObject::Create("wall", r);
        go->transform()->SetLocalPosition(w.at);
        go->AddComponent<BoxCollider>()->size = w.size;
    }

    // The pig's body: an opaque back half seen from inside, and a see-through front half over
    // the coins (drawn over the opaque half, so the texture stays opaque where the pig is).
    const Vector3 bodyAt{0, 0.95f, 0}, bodyScale{1.15f, 0.75f, 0.75f};
    // Turning by 90 degrees about x points the shell's pole to +z, away from the pig camera; the
    // front half uses -90 and bulges towards it. Both share position and scale so that their open
    // rims meet. The back half alone gets an inside colour, because its inner side is what shows
    // through the front.
    Prop("back", r, cup_assets::Shell(pink, Color::FromBytes(200, 96, 136)), Color::white(), bodyAt,
         bodyScale, {90, 0, 0});
    GameObject* front = Prop("front", r, cup_assets::Shell(Color::white(), std::nullopt),
                             Color{1.0f, 0.62f, 0.76f, 0.45f}, bodyAt, bodyScale, {-90, 0, 0});
    // Transparency needs both settings: blending for the alpha of 0.45, and a late render queue so
    // that the coins and the back half are already drawn. Drawn earlier, the front could hide the
    // coins behind it.
    front->GetComponent<MeshRenderer>()->material()->transparent = true;
    front->GetComponent<MeshRenderer>()->material()->renderQueue = 3000;
    Prop("snout", r, Mesh::Cylinder(), deep, {0, 0.9f, -0.78f}, {0.42f, 0.08f, 0.34f}, {90, 0, 0});
    Prop("nostrilL", r, Mesh::Sphere(), Color::FromBytes(150, 60, 90), {-0.08f, 0.9f, -0.87f},
         {0.07f, 0.1f, 0.03f});
    Prop("nostrilR", r, Mesh::Sphere(), Color::FromBytes(150, 60, 90), {0.08f, 0.9f, -0.87f},
         {0.07f, 0.1f, 0.03f});
    Prop("eyeL", r, Mesh::Sphere(), Color::FromBytes(40, 30, 40), {-0.3f, 1.22f, -0.66f},
         {0.1f, 0.12f, 0.06f});
    Prop("eyeR", r, Mesh::Sphere(), Color::FromBytes(40, 30, 40), {0.3f, 1.22f, -0.66f},
         {0.1f, 0.12f, 0.06f});
    Prop("earL", r, Mesh::Cone(), pink, {-0.55f, 1.68f, -0.2f}, {0.34f, 0.3f, 0.2f}, {0, 0, 25});
    Prop("earR", r, Mesh::Cone(), pink, {0.55f, 1.68f, -0.2f}, {0.34f, 0.3f, 0.2f}, {0, 0, -25});
    // Four legs, one for each pairing of the x and z values.
    for (float x : {-0.6f, 0.6f})
        for (float z : {-0.35f, 0.35f})
            Prop("leg", r, Mesh::Cylinder(), deep, {x, 0.12f, z}, {0.3f, 0.14f, 0.3f});
    Prop("slot", r, Mesh::Box(), Color::FromBytes(90, 30, 60), {0, 1.71f, 0}, {0.5f, 0.03f, 0.1f});

    // Coins is the parent for the dropped coins and SpawnPos the place they start from. At y = 2.3
    // that is 0.75 above the walls' upper edge and centred over the opening, so a coin falls into
    // the box.
    GameObject* coins = GameObject::Create("Coins", r);
    GameObject* spawn = GameObject::Create("SpawnPos", r);
    spawn->transform()->SetLocalPosition({0, 2.3f, 0});
    cc->pigCashParent = coins->transform();
    cc->pigSpawnPos = spawn->transform();

    // Shared ownership: the camera keeps the texture as its target, and the caller passes the same
    // one to the panels that display it.
    auto texture = std::make_shared<RenderTexture>(1024, 1024, 32);
    texture->name = "RawPigCash";
    GameObject* camGo = GameObject::Create("PigCam", r);
    camGo->transform()->SetLocalPosition({0, 1.9f, -3.6f});
    // The direction runs from the camera at {0, 1.9, -3.6} to {0, 1.15, 0}, a little above the
    // body's centre at 0.95. If the camera is moved, the direction must be worked out again.
    camGo->transform()->SetRotation(Quaternion::LookRotation(Vector3{0, -0.75f, 3.6f}));
    auto* cam = camGo->AddComponent<Camera>();
    cam->fieldOfView = 42.0f;
    cam->clearFlags = CameraClearFlags::SolidColor;
    // Clearing to a transparent colour leaves the card visible around the pig. An opaque
    // background would show as a square on the panel.
    cam->backgroundColor = Color::clear();
    cam->targetTexture = texture;
    return texture;
}

// The camera has no parent, so its position is in world space and needs kWorld added by hand. It
// looks from {0, 3.2, -5.6} along {0, -2.5, 6.2}, that is through {0, 0.7, 0.6} above the table.
// It starts inactive and is returned so that Build can hand it to the director.
GameObject* BuildCamera(CupChallenge* cc) {
    GameObject* camGo = GameObject::Create("CupCam");
    camGo->transform()->SetPosition(kWorld + Vector3{0, 3.2f, -5.6f});
    camGo->transform()->SetRotation(Quaternion::LookRotation(Vector3{0, -2.5f, 6.2f}));
    auto* cam = camGo->AddComponent<Camera>();
    cam->fieldOfView = 50.0f;
    cam->depth = 1.0f;
    cam->backgroundColor = Color::FromBytes(60, 36, 66);
    auto* follow = camGo->AddComponent<FollowCamera>();
    // No smoothing, so a change the controller makes through cc->offset is not eased by the follow
    // component.
    follow->smoothing = FollowCamera::Smoothing::None;
    cc->offset = follow;
    cc->cupCamera = cam;
    camGo->SetActive(false);
    return camGo;
}

// ---- the interface ----

Text* Label(const std::string& name, Transform* parent, Vector2 at, const std::string& text, int size,
            Color color = Color::white(), float width = 900) {
    // The box is 1.6 times the font size high, so size 54 gets about 86 units. The outline choice
    // below weighs the colour's brightness: the dark step numbers (40, 36, 50) come to about 0.15
    // and stay plain, while the red "Wrong cup!" title comes to about 0.58 and is outlined.
    Text* t = UI::CreateLabel(name, parent, {width, static_cast<float>(size) * 1.6f}, at, text, size, color);
    // The game face; light labels outlined, dark ones (numbers on the gold steps) plain.
    ui_style::StyleLabel(t, 0.2126f * color.r + 0.7152f * color.g + 0.0722f * color.b > 0.45f);
    return t;
}

// The caption's size follows the button's height: 146 high gives 52, with the fraction dropped. An
// empty text adds no label, which lets the caller place its own, as the double claim button does.
// The click sound plays before onClick runs.
template <class F>
Button* PanelButton(const std::string& name, Transform* parent, Vector2 size, Vector2 at,
                    const std::string& text, Color color, F onClick) {
    Button* b = UI::CreateButton(name, parent, size, "", color);
    if (Image* img = b->image()) img->sprite = UI::RoundedSprite(Color::white(), 36);
    RectOf(b)->SetAnchoredPosition(at);
    if (!text.empty()) Label("Text", b->transform(), {0, 0}, text, static_cast<int>(size.y * 0.36f));
    b->onClick.AddListener([onClick] {
        GameSounds::Play("click");
        onClick();
    });
    return b;
}

// A full-screen dimmer that takes the touches, with a card in the middle (or at the bottom).
RectTransform* Panel(const std::string& name, Transform* parent, Vector2 card, float y, bool bottom = false,
                     float dimming = 0.55f) {
    // Returns the card, not the dimmer that holds it. The dimmer is the object to show and hide,
    // so callers reach it with card->parent(). It starts inactive; hiding just the card would
    // leave the dimmer in the way of touches.
    Image* dim =
        UI::CreateImage(name, parent, {},
                        Color{ui_style::kBackdrop.r, ui_style::kBackdrop.g, ui_style::kBackdrop.b, dimming});
    RectOf(dim)->Stretch();
    Image* body = Rounded("Card", dim->transform(), card, {0, y}, Color::white(), 48, true);
    body->sprite = ui_style::PanelSprite();
    // With anchor and pivot both at the bottom centre, y becomes the gap between the card's lower
    // edge and the screen's. Otherwise it is the offset from the middle. Setting the position last
    // makes it count from the new anchor.
    if (bottom) {
        RectOf(body)->SetAnchors({0.5f, 0}, {0.5f, 0});
        RectOf(body)->SetPivot({0.5f, 0});
        RectOf(body)->SetAnchoredPosition({0, y});
    }
    dim->gameObject()->SetActive(false);
    return RectOf(body);
}

// The piggy bank's texture on a panel.
void BankView(Transform* parent, const std::shared_ptr<RenderTexture>& bank, Vector2 size, Vector2 at) {
    // Each view shows the same live texture, so the panels need no pig or camera of their own. It
    // ignores touches so that it cannot block the controls.
    RectTransform* rt = Element("RawPigCash", parent, size, {0.5f, 0.5f}, at);
    auto* raw = rt->gameObject()->AddComponent<RawImage>();
    raw->texture = bank;
    raw->raycastTarget = false;
}

// Five steps on a bar: the fill, the dots (scaled by the display), the step pictures and the
// double-prize markers over them.
struct Steps {
    // Handles to one progress display, copied into the controller's fields by the panel builders.
    // Entry k of each filled list belongs to challenge k + 1. The images list stays empty when the
    // steps are built without pictures.
    Image* fill = nullptr;
    std::vector<Ref<Transform>> dots;
    std::vector<Ref<Image>> images;
    std::vector<Ref<GameObject>> markers;
};

// With `pictures` the steps start as "not reached" and their images are returned, so they can be
// changed later. Without it they get the "current" picture and no image handles are returned.
Steps BuildSteps(Transform* parent, float y, float width, bool pictures) {
    Steps s;
    const auto step = cup_assets::StepPictures();
    Rounded("Track", parent, {width, 26}, {0, y}, Color::FromBytes(20, 22, 34), 13);
    s.fill = Rounded("Fill", parent, {width, 26}, {0, y}, kGoldText, 13);
    // The rounded sprite is replaced by a plain one and the image is filled horizontally from the
    // left, so progress is set by fillAmount without resizing: 0.5 on a 760 wide bar shows 380
    // units.
    s.fill->sprite = UI::SolidSprite(Color::white());
    s.fill->type = Image::Type::Filled;
    s.fill->fillMethod = Image::FillMethod::Horizontal;
    s.fill->fillOrigin = 0;
    s.fill->fillAmount = 0;
    for (int k = 0; k < CupChallenge::kChallenges; ++k) {
        // Five dots have four gaps, hence a quarter of the width for each step. At width 760 they
        // stand at -380, -190, 0, 190 and 380. The 0.25 is tied to five challenges and has to
        // change with kChallenges.
        const float x = -width * 0.5f + width * 0.25f * static_cast<float>(k);
        RectTransform* dot =
            Element("Dot_" + std::to_string(k + 1), parent, {120, 120}, {0.5f, 0.5f}, {x, y});
        // The resting scale draws the 120 unit dot at about 80. The number is a child of the dot
        // and scales with it.
        dot->SetLocalScale({0.667f, 0.667f, 0.667f});
        Image* picture =
            UI::CreateImage("Step", dot, {120, 120}, Color::white(), pictures ? step[2] : step[0]);
        picture->raycastTarget = false;
        Label("Number", dot, {0, 0}, std::to_string(k + 1), 54, Color::FromBytes(40, 36, 50), 120);
        // The marker is a child of the bar's parent rather than of the dot, so it keeps its size
        // when the dot is scaled.
        Image* badge = Rounded("X2", parent, {96, 56}, {x, y + 78}, kOrange, 22);
        Label("Text", badge->transform(), {0, 0}, "x2", 38);
        badge->gameObject()->SetActive(false);
        s.dots.emplace_back(dot);
        if (pictures) s.images.emplace_back(picture);
        s.markers.emplace_back(badge->gameObject());
    }
    return s;
}

// Scale that breathes, for the tap prompt.
std::shared_ptr<AnimatorController> Pulse() {
    // Built once on the first call and shared afterwards. The clip lasts one second and the sine
    // completes one full turn in that time, so the loop joins without a jump. The scale runs from
    // 0.92 to 1.08, with the peak at a quarter of a second.
    static auto c = [] {
        auto clip = AnimationClip::Make("pulse", 1.0f, true);
        clip->Procedural([](float t, AnimationPose& p) {
            float s = 1.0f + 0.08f * std::sin(t * 6.2831853f);
            p.Scale({s, s, 1});
        });
        auto m = std::make_shared<AnimatorController>("Pulse");
        m->AddState("Pulse", clip);
        return m;
    }();
    return c;
}

// Anchor and pivot are both at the top centre, so the bar's upper edge stays 215 units below the
// screen's top whatever its height. The controller gets the bar to show and hide, and the step
// handles to update.
void BuildTopBar(RectTransform* ui, CupChallenge* cc) {
    Image* bar = Rounded("TopBar", ui, {960, 230}, {0, 0}, Color{0.08f, 0.06f, 0.14f, 0.6f}, 40);
    RectTransform* rt = RectOf(bar);
    rt->SetAnchors({0.5f, 1}, {0.5f, 1});
    rt->SetPivot({0.5f, 1});
    rt->SetAnchoredPosition({0, -215});
    Label("Title", rt, {0, 80}, "Win all five and double it each time!", 36, Color::FromBytes(230, 220, 255));
    Steps s = BuildSteps(rt, -45, 760, true);
    cc->topBar = bar->gameObject();
    cc->fillTopBar = s.fill;
    cc->小圆点1 = s.dots;
    cc->topX2ShowImg = s.images;
    cc->topX2Showicon = s.markers;
    bar->gameObject()->SetActive(false);
}

// Builds three separate prompts that start hidden, each with its own handle in the controller, so
// they can be shown independently.
void BuildPrompts(RectTransform* ui, CupChallenge* cc) {
    Image* tip = Rounded("TipToFind", ui, {1000, 150}, {0, 0}, Color{0.08f, 0.06f, 0.14f, 0.6f}, 40);
    RectOf(tip)->SetAnchors({0.5f, 1}, {0.5f, 1});
    RectOf(tip)->SetAnchoredPosition({0, -560});
    // Two handles for one prompt: `text` changes the wording, while tipToFindText switches the
    // whole strip with its background.
    cc->text = Label("Text", tip->transform(), {0, 0}, "Find the ball!", 64, Color::white(), 980);
    cc->tipToFindText = tip->gameObject();
    tip->gameObject()->SetActive(false);

    Text* tap = Label("TapToStart", ui, {0, -640}, "Tap to start!", 96, Color::FromBytes(255, 240, 150));
    tap->gameObject()->AddComponent<Animator>()->controller = Pulse();
    cc->taptostart = tap->gameObject();
    tap->gameObject()->SetActive(false);

    // The handler keeps a Ref rather than the raw pointer and tests it at the press, so a button
    // that is still there after the controller has gone does nothing. The panels below follow the
    // same pattern.
    Ref<CupChallenge> c(cc);
    Button* remove =
        PanelButton("RemoveWrong", ui, {720, 150}, {0, 0}, "\u25B6 Remove a wrong cup", kPurple, [c] {
            if (c) c->点击移除一个错误();
        });
    RectOf(remove)->SetAnchors({0.5f, 0}, {0.5f, 0});
    RectOf(remove)->SetAnchoredPosition({0, 300});
    cc->移除一个错误 = remove->gameObject();
    remove->gameObject()->SetActive(false);
}

void BuildChooseAgain(RectTransform* ui, CupChallenge* cc) {
    // The card sits 40 units above the bottom edge and the dimming is weaker than Panel's default
    // (0.3, not 0.55), which leaves the table easier to see while the player decides.
    RectTransform* card = Panel("ChooseAgain", ui, {860, 520}, 40, true, 0.3f);
    Label("Title", card, {0, 190}, "Wrong cup!", 68, Color::FromBytes(255, 120, 110));
    Label("Message", card, {0, 95}, "Watch a video and pick again?", 42);
    Ref<CupChallenge> c(cc);
    // Neither button hides the panel itself, unlike those of the next-level panel. The controller
    // is given the panel as 再选一次 and has to put it away.
    PanelButton("PickAgain", card, {600, 124}, {0, -40}, "\u25B6 Pick again", kGreen, [c] {
        if (c) c->当点击再选一次杯子();
    });
    PanelButton("NoThanks", card, {400, 96}, {0, -180}, "No thanks", kGrey, [c] {
        if (c) c->点击不需要再选一次了();
    });
    cc->再选一次 = card->parent()->gameObject();
}

void BuildNextPanel(RectTransform* ui, CupChallenge* cc, const std::shared_ptr<RenderTexture>& bank) {
    RectTransform* card = Panel("NextPanel", ui, {940, 1400}, -40);
    // This is the dimmer, the object the buttons hide and the controller receives as 下一关面板. Using
    // the card here would leave the dimmer on the screen.
    GameObject* panel = card->parent()->gameObject();
    Label("Title", card, {0, 610}, "Challenge passed!", 70, kGoldText);
    Steps s = BuildSteps(card, 480, 700, true);
    cc->panrlBar = s.fill;
    cc->小圆点2 = s.dots;
    cc->panelX2ShowImg = s.images;
    cc->panelX2Showicon = s.markers;
    BankView(card, bank, {470, 470}, {0, 170});
    Label("YouWon", card, {0, -120}, "You have won", 44, Color::FromBytes(220, 220, 240));
    cc->显示获得钱text_chengg = Label("Prize", card, {0, -210}, "$0", 116, kGoldText);
    Ref<CupChallenge> c(cc);
    Ref<GameObject> p(panel);
    // The panel is hidden before the controller is called. In the reverse order, a panel that the
    // call brought up again would be hidden straight away. "Stop" keeps the same order.
    PanelButton("Continue", card, {640, 146}, {0, -390}, "Continue  x2", kGreen, [c, p] {
        if (p) p->SetActive(false);
        if (c) c->当然继续了();
    });
    // The texts given to Cost and Prize are just starting values; the controller holds both labels
    // so that it can write the real amounts.
    cc->cost = Label("Cost", card, {0, -490}, "cost:0", 40, Color::FromBytes(255, 150, 140));
    PanelButton("Stop", card, {520, 116}, {0, -598}, "Take the money", kOrange, [c, p] {
        if (p) p->SetActive(false);
        if (c) c->不继续了();
    });
    cc->下一关面板 = panel;
}

void BuildResultPanel(RectTransform* ui, CupChallenge* cc, const std::shared_ptr<RenderTexture>& bank) {
    RectTransform* card = Panel("ResultPanel", ui, {940, 1520}, -40);
    GameObject* panel = card->parent()->gameObject();
    // The cash and cry icons share one place and are both active as built. One has to be switched
    // off through its handle before the panel is shown, or they overlap.
    Image* cash = UI::CreateImage("CashIcon", card, {230, 230}, Color::white(), cup_assets::CashIcon());
    cash->raycastTarget = false;
    RectOf(cash)->SetAnchoredPosition({0, 610});
    Image* cry = UI::CreateImage("CryIcon", card, {210, 210}, Color::white(), cup_assets::CryIcon());
    cry->raycastTarget = false;
    RectOf(cry)->SetAnchoredPosition({0, 610});
    cc->cashIcon = cash->gameObject();
    cc->cryIcon = cry->gameObject();
    cc->gameoverOrWinText = Label("Headline", card, {0, 450}, "You Win!", 96, kGoldText);
    cc->显示输赢的text = Label("Line", card, {0, 360}, "You passed all", 48);
    cc->显示过关数量text =
        Label("Challenges", card, {0, 295}, "5 challenges !", 56, Color::FromBytes(255, 236, 170));
    // Built without changeable pictures, so s.images is empty and, unlike on the other two
    // displays, no image list is passed to the controller.
    Steps s = BuildSteps(card, 180, 700, false);
    cc->panrlBar2 = s.fill;
    cc->小圆点3 = s.dots;
    cc->panelX2Showicon2 = s.markers;
    BankView(card, bank, {430, 430}, {0, -50});
    cc->显示获得钱text = Label("Prize", card, {0, -340}, "$0", 116, kGoldText);

    Ref<CupChallenge> c(cc);
    Ref<GameObject> p(panel);
    // One handler serves both OK buttons, each of which gets its own copy. It hides the panel
    // first and then tells the controller, as on the next-level panel.
    auto ok = [c, p] {
        if (p) p->SetActive(false);
        if (c) c->好的();
    };
    RectTransform* have = Element("HaveMoney", card, {900, 170}, {0.5f, 0.5f}, {0, -560});
    // Created without a caption because it needs two lines, the offer above and the amount below.
    // The press does not hide the panel; that is left to what the controller does with the claim.
    Button* twice = PanelButton("DoubleClaim", have, {470, 160}, {-215, 0}, "", kPurple, [c] {
        if (c) c->当双倍领取杯子挑战();
    });
    Label("Text", twice->transform(), {0, 30}, "\u25B6 Claim x2", 48);
    cc->显示双倍领取的钱text = Label("Amount", twice->transform(), {0, -36}, "0", 44, kGoldText);
    PanelButton("OK", have, {330, 160}, {250, 0}, "OK", kGreen, ok);
    // Takes the same place as HaveMoney. Both groups are active as built, so the controller must
    // leave just one of them showing: claim and OK after a win, or a single OK.
    RectTransform* none = Element("NoMoney", card, {900, 170}, {0.5f, 0.5f}, {0, -560});
    PanelButton("OK", none, {420, 160}, {0, 0}, "OK", kGreen, ok);
    cc->haveMoneyShow = have->gameObject();
    cc->noMoneyShow = none->gameObject();
    cc->胜利失败面板 = panel;
}

}  // namespace

// The order matters: resources are registered before they are loaded, the bank's texture exists
// before the panels that show it, and the panels exist before their handles go to ads and the
// director. A null director, wallet or ads skips just its own hookup.
void Build(GameManager* director, SaveManager* wallet, UpBtnsAdManager* ads) {
    // The three loads below find their objects by paths that this call registers, so it has to
    // come first.
    cup_assets::RegisterAll();
    GameObject* root = GameObject::Create("CupChallenge");
    auto* cc = root->AddComponent<CupChallenge>();
    cc->cupTemplate = Resources::Load<GameObject>("CupChallenge/Cup");
    cc->ballTemplate = Resources::Load<GameObject>("CupChallenge/Ball");
    cc->pigcash = Resources::Load<GameObject>("CupChallenge/PigCash");
    cc->oneBallWhiteColor = true;
    cc->colors = cup_assets::BallColors();
    cc->colorStr = cup_assets::BallColorNames();
    cc->randomIndex = cup_assets::ColorOrder();
    cc->camRnage = cup_assets::CameraDepths();
    // The same three pictures, in the same order, that BuildSteps draws from: 0 current, 1
    // reached, 2 not reached. The controller can therefore swap a step's image by index.
    cc->threeTypeImgs = cup_assets::StepPictures();

    GameObject* world = GameObject::Create("CupGame", root->transform());
    world->transform()->SetPosition(kWorld);
    BuildRoom(world->transform());
    cc->bossAnim = BuildOpponent(world->transform());
    GameObject* pool = GameObject::Create("杯子池", world->transform());
    cc->杯子池 = pool->transform();
    std::shared_ptr<RenderTexture> bank = BuildPiggyBank(world->transform(), cc);
    // The bank's camera is inside this object, so its texture is rendered just while the side game
    // is active. The controller sits on the root above, which stays active.
    world->SetActive(false);
    GameObject* camera = BuildCamera(cc);

    // Under the line's canvas: its money bar, toast and flying cash draw over the cup's panels.
    Canvas* canvas = UI::CreateCanvas("CupUI", {1080, 1920}, 0.5f, -1);
    RectTransform* ui = canvas->rectTransform();
    // Created before the bars and panels, so these later siblings draw over the cash labels. It
    // fills the canvas, which lets a label be placed anywhere on it.
    GameObject* labels = GameObject::CreateWith<RectTransform>("CashLabels", ui);
    RectOf(labels->GetComponent<RectTransform>())->Stretch();
    cc->cashLabels = static_cast<RectTransform*>(labels->transform());
    BuildTopBar(ui, cc);
    BuildPrompts(ui, cc);
    BuildChooseAgain(ui, cc);
    BuildNextPanel(ui, cc, bank);
    BuildResultPanel(ui, cc, bank);
    // An empty element that marks a place: the start of the cash's flight, with the wallet's money
    // text as its end when there is one.
    RectTransform* flyFrom = Element("FlyFrom", ui, {10, 10}, {0.5f, 0.5f}, {0, -380});
    cc->startpos = flyFrom;
    // Runs after the builders so that their buttons exist by now. A button added to the canvas
    // below this call would miss the styling.
    ui_style::Restyle(ui);  // the buttons' faces with depth and their bounce
    // Each bar, prompt and panel is already inactive on its own, so activating the canvas later
    // brings none of them up; the controller shows them one by one.
    canvas->gameObject()->SetActive(false);

    // The line's own interface outside the director's cutUI, put away while the cup is up.
    if (GameObject* uiRoot = GameObject::Find("UIRoot")) {
        // Without a UIRoot in the scene, `parents` is not set here and the list stays empty. A
        // name that is not found is skipped, so a level may lack some of these elements. Since the
        // lookup is by name, renaming one of them elsewhere means it is no longer put away.
        cc->parents = uiRoot->transform();
        for (const char* name : {"Playfield", "CashLabels", "TapToSpeed", "SealControls", "RankBtn",
                                 "SettingBtn", "SliceGame", "LinePanels", "MissionBtn"})
            if (Transform* t = uiRoot->transform()->Find(name))
                cc->lineInterface.emplace_back(t->gameObject());
    }
    if (wallet && wallet->moneyText) cc->endpos = wallet->moneyText->transform();

    if (ads) ads->胜利失败面板 = cc->胜利失败面板;
    // The director gets three separate switches: the world, its camera and its interface. All
    // three are inactive at this point and have different parents, so showing or hiding the side
    // game means setting each of them.
    if (director) {
        director->cupGame = world;
        director->cupCam = camera;
        director->cupgameUI = canvas->gameObject();
    }
}

}  // namespace cup_scene
