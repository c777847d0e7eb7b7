// The slice game's scene ("Slice", build index 20): a turntable with the object to cut, the
// knife above it on a rail along z, the camera looking across the rail (dragging right moves
// the knife right), a drifting gradient behind everything, and the interface of the game's
// panels over a screen-wide touchpad. Its levels come from assets/slice/LevelsSettings.json.
// A small button returns to the printing line.
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/audio.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/graphics.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "effects/ui_style.h"
#include "scenes/slice_assets.h"
#include "slice/CameraMain.h"
#include "slice/Cutter.h"
#include "slice/Decoration.h"
#include "slice/GameManager.h"
#include "slice/HPManager.h"
#include "slice/InputManager.h"
#include "slice/LevelsManager.h"
#include "slice/SliceMeshes.h"
#include "slice/SoundManager.h"
#include "slice/UI.h"
#include "wallet/KeyRegistry.h"

namespace {

using namespace Carvelon;
using ::UI::RectOf;

constexpr int kBuildIndex = 20;

// Position and size are both local, so the parent should be unscaled; a scaled one would stretch
// the box and its offset.
GameObject* Box(const std::string& name, Transform* parent, Vector3 position, Vector3 size, Color color) {
    GameObject* go = CreatePrimitive(name, Mesh::Box(), color, parent);
    go->transform()->SetLocalPosition(position);
    go->transform()->SetLocalScale(size);
    return go;
}

// ---- world -------------------------------------------------------------------------------------

struct World {
    Cutter* cutter = nullptr;
};

// Puts the object to cut and the places for its pieces under one table, and the knife under a
// separate rig, so either can move without the other. The object starts with no mesh. The Cutter
// is wired last because it takes pointers to parts of both trees.
World BuildWorld() {
    World w;
    GameObject* table = GameObject::Create("Table");
    GameObject* turntable =
        CreatePrimitive("Turntable", Mesh::Cylinder(), Color{0.72f, 0.76f, 0.86f}, table->transform());
    turntable->transform()->SetLocalPosition({0, -0.09f, 0});
    turntable->transform()->SetLocalScale({2.3f, 0.08f, 2.3f});
    GameObject* rim = CreatePrimitive("Rim", Mesh::Cylinder(), Color{0.55f, 0.6f, 0.75f}, table->transform());
    rim->transform()->SetLocalPosition({0, -0.2f, 0});
    rim->transform()->SetLocalScale({2.42f, 0.06f, 2.42f});

    // The object: its colours are in its vertices, the material stays white.
    GameObject* obj = CreatePrimitive("ObjectToSlice", nullptr, Color::white(), table->transform());
    // The camera looks towards +x, which puts +z on the screen's left. That is why the left
    // piece's place has positive z; swapping the signs would send the pieces across each other.
    GameObject* left = GameObject::Create("SlicedLeftPos", table->transform());
    left->transform()->SetLocalPosition({0, 0, 1.35f});
    GameObject* right = GameObject::Create("SlicedRightPos", table->transform());
    right->transform()->SetLocalPosition({0, 0, -1.35f});

    // The knife rides along z; its blade is the plane z = const, the plane's up facing -z so
    // the lower piece is the one on the screen's left.
    GameObject* rig = GameObject::Create("Cutter");
    // The rig stays at the origin and only this child is handed to the Cutter as the moving part.
    // The blade, handle and cutting plane are its children, so they follow it.
    GameObject* knife = GameObject::Create("Knife", rig->transform());
    knife->transform()->SetLocalPosition({0, 1, 0});
    const Color steel{0.82f, 0.85f, 0.9f}, dark{0.18f, 0.2f, 0.26f};
    // The blade is 0.8 high and centred at 0.4, so its lower edge lies at the knife's own origin.
    // The knife's height is therefore the height of the cutting edge, 1 at the start.
    Box("Blade", knife->transform(), {0, 0.4f, 0}, {1.9f, 0.8f, 0.05f}, steel);
    Box("Spine", knife->transform(), {0, 0.82f, 0}, {1.9f, 0.07f, 0.09f}, Color{0.6f, 0.63f, 0.7f});
    Box("Handle", knife->transform(), {0, 1.02f, 0}, {0.9f, 0.3f, 0.16f}, dark);
    GameObject* plane = GameObject::Create("SlicePoint", knife->transform());
    // Turning -90 degrees about x takes the up vector (0, 1, 0) to (0, 0, -1). A change of sign
    // here would exchange the lower and upper pieces.
    plane->transform()->SetLocalRotation(Quaternion::Euler(-90, 0, 0));

    auto* cutter = rig->AddComponent<Cutter>();
    cutter->cutter = knife->transform();
    cutter->objectToSlice = obj;
    cutter->slicedObjectLeftPos = left->transform();
    cutter->slicedObjectRightPos = right->transform();
    cutter->slicePoint = plane->transform();
    auto flesh = std::make_shared<Material>();
    flesh->name = "CrossSection";
    flesh->color = Color{1.0f, 0.95f, 0.78f};
    cutter->material = flesh;

    auto* points = rig->AddComponent<SlicableObjectMaterial>();
    points->material = obj->GetComponent<MeshRenderer>()->material();
    points->firstPoint = knife->transform();
    points->secondPoint = plane->transform();
    w.cutter = cutter;
    return w;
}

// Describes a camera pose by what it looks at: the position is found by stepping back from the
// target along the view direction. Positive pitch looks down, so it raises the camera. For pitch
// 6, yaw 90, distance 8.5 and target (0, 1.2, 0), forward is about (0.99, -0.10, 0) and the camera
// stands near (-8.45, 2.09, 0).
CameraState State(Vector3 target, float pitch, float yaw, float distance, float fov, float duration,
                  EaseType ease) {
    Vector3 forward = Quaternion::Euler(pitch, yaw, 0) * Vector3::forward();
    return {target - forward * distance, {pitch, yaw, 0}, fov, duration, ease};
}

void BuildCamera() {
    GameObject* camGo = GameObject::Create("Main Camera");
    camGo->tag = "MainCamera";
    auto* camera = camGo->AddComponent<Camera>();
    camera->backgroundColor = Color{0.55f, 0.7f, 0.9f};
    auto* main = camGo->AddComponent<CameraMain>();
    main->camera = camera;
    // The start and game poses share yaw 75, so going between them only lowers and closes in the
    // view. The finish pose turns to 90, square to the knife's rail.
    main->startState = State({0, 1.9f, 0}, 20, 75, 9.0f, 52, 0.6f, EaseType::SineEaseInOut);
    main->gameState = State({0, 1.55f, 0}, 12, 75, 7.6f, 50, 0.6f, EaseType::SineEaseInOut);
    main->finishState = State({0, 1.2f, 0}, 6, 90, 8.5f, 55, 0.8f, EaseType::QuadEaseInOut);

    // The gradient: a large quad far behind everything, in the camera's view.
    GameObject* back = CreatePrimitive("Background", Mesh::Quad(), Color::white(), camGo->transform());
    // Being a child of the camera, the quad keeps its place in every pose. At depth 80 the widest
    // field of view, 55 degrees, spans 2 * 80 * tan(27.5°), about 83 units, which is less than
    // either side of the quad. Check this again before widening a view.
    back->transform()->SetLocalPosition({0, 0, 80});
    back->transform()->SetLocalScale({120, 200, 1});
    auto gradient = back->GetComponent<MeshRenderer>()->material();
    gradient->shader = "Unlit";
    gradient->SetColor("_ColorTop", Color{0.47f, 0.72f, 0.98f});
    gradient->SetColor("_ColorBot", Color{0.93f, 0.78f, 0.95f});
    back->AddComponent<GradientQuad>();
    auto* change = back->AddComponent<GradientColorChange>();
    // The same material the quad draws with, so colour changes show on it. The first pair below
    // repeats the two colours set above; keep them equal so the background opens on a pair from
    // the list.
    change->material = gradient;
    change->colors = {
        {{0.47f, 0.72f, 0.98f}, {0.93f, 0.78f, 0.95f}},
        {{0.98f, 0.66f, 0.52f}, {0.99f, 0.88f, 0.7f}},
        {{0.42f, 0.85f, 0.75f}, {0.8f, 0.96f, 0.82f}},
        {{0.62f, 0.56f, 0.95f}, {0.98f, 0.74f, 0.84f}},
    };
}

// Makes the cutting sound from noise instead of a sound file. The generator's state is captured by
// value and starts from a fixed seed, so the clip comes out the same on each run.
std::shared_ptr<AudioClip> Swish() {
    std::uint32_t state = 12345;
    return AudioClip::Synthesize("slice", 0.2f, [state](double t) mutable {
        state = state * 1664525u + 1013904223u;
        // The shift keeps the upper 24 bits, 0 to 16777215, which a float holds exactly. Dividing
        // by 2^23 and subtracting 1 maps them to -1 up to just under 1; 8388608 gives 0.
        float noise = static_cast<float>(state >> 8) / 8388608.0f - 1.0f;
        // Rises linearly to full over the first 2.5 ms (1 / 400 s), which avoids a click at the
        // start, then decays. At the clip's end, 0.2 s, exp(-4.4) leaves about 1% of the level.
        float env = static_cast<float>(std::exp(-t * 22.0) * std::min(1.0, t * 400.0));
        return 0.35f * noise * env;
    });
}

void BuildManagers() {
    GameObject* go = GameObject::Create("SliceManagers");
    auto* levels = go->AddComponent<LevelsManager>();
    levels->levels = slice_assets::LoadLevels("slice/LevelsSettings");
    // Names that yield no mesh are skipped, so the random pool holds no null entries.
    for (const std::string& name : SliceMeshes::Names())
        if (auto mesh = SliceMeshes::Get(name)) levels->randomMeshes.push_back(mesh);
    go->AddComponent<HPManager>();
    go->AddComponent<InputManager>();
    go->AddComponent<TargetFrameRate>();
    auto* source = go->AddComponent<AudioSource>();
    source->playOnAwake = false;
    auto* sound = go->AddComponent<SoundManager>();
    sound->source = source;
    sound->sliceClip = Swish();
    go->AddComponent<Carvelon::GameManager>();
}

// ---- interface ---------------------------------------------------------------------------------

RectTransform* Full(const std::string& name, Transform* parent) {
    // Created with a RectTransform in place of the plain transform, which is what makes the
    // static_cast below valid.
    GameObject* go = GameObject::CreateWith<RectTransform>(name, parent);
    auto* rt = static_cast<RectTransform*>(go->transform());
    rt->Stretch();
    return rt;
}

Text* Label(const std::string& name, Transform* parent, Vector2 anchor, Vector2 size, Vector2 position,
            const std::string& text, int fontSize, Color color = Color::white()) {
    // The leading :: is needed: with Carvelon's names opened above, a bare UI could also mean
    // Carvelon::UI, which holds the panel components.
    Text* t = ::UI::CreateText(name, parent, size, text, fontSize, TextAnchor::MiddleCenter);
    t->color = color;
    // Text must not take touches, or it would keep them from the touchpad lying underneath.
    t->raycastTarget = false;
    t->horizontalOverflow = HorizontalWrapMode::Overflow;
    RectOf(t)->SetAnchors(anchor, anchor);
    RectOf(t)->SetAnchoredPosition(position);
    auto* shadow = t->gameObject()->AddComponent<Shadow>();
    shadow->effectColor = Color{0.1f, 0.1f, 0.2f, 0.45f};
    shadow->effectDistance = {3, -4};
    return t;
}

// A sliced sprite keeps its corner radius at any size. A radius of half the shorter side gives
// round ends: 35 on the 70-high progress bar, and 22 on the 44 by 44 knob, which becomes a circle.
Image* Panel(const std::string& name, Transform* parent, Vector2 anchor, Vector2 size, Vector2 position,
             Color color, int radius) {
    Image* img = ::UI::CreateImage(name, parent, size, color, ::UI::RoundedSprite(Color::white(), radius));
    img->type = Image::Type::Sliced;
    img->raycastTarget = false;
    RectOf(img)->SetAnchors(anchor, anchor);
    RectOf(img)->SetAnchoredPosition(position);
    return img;
}

// Anchors are fractions of the parent with y = 1 at the top, so offsets from kTop go down when
// negative and offsets from kBottom go up when positive.
const Vector2 kTop{0.5f, 1}, kCentre{0.5f, 0.5f}, kBottom{0.5f, 0};
const Color kGold{1.0f, 0.86f, 0.3f};

void BuildStart(RectTransform* root) {
    RectTransform* panel = Full("StartPanel", root);
    auto* start = panel->gameObject()->AddComponent<Carvelon::UI::Start>();
    // The offset of +500 from the top edge puts the 320-high logo wholly above the screen at
    // first. Title and subtitle are its children, so moving logoHolder brings both along.
    RectTransform* logo = ui_style::Element("Logo", panel, {900, 320}, kTop, {0, 500});
    Label("Title", logo, kCentre, {900, 260}, {0, 40}, "SLICE", 190);
    Label("Subtitle", logo, kCentre, {900, 80}, {0, -105}, "cut it into even halves", 48,
          Color{1, 1, 1, 0.9f});
    Panel("RowBack", panel, kTop, {760, 110}, {0, -640}, Color{0.1f, 0.12f, 0.25f, 0.35f}, 40);
    start->hpText = Label("XpText", panel, kTop, {300, 90}, {-200, -640}, "xp: 0", 58);
    start->levelText = Label("LevelText", panel, kTop, {300, 90}, {200, -640}, "level: 1", 58);
    Image* knob = Panel("Knob", panel, kTop, {44, 44}, {0, -640}, kGold, 22);
    start->knob = RectOf(knob);
    start->knobWidth = 90;
    start->tapToStart = Label("TapToStart", panel, kBottom, {900, 120}, {0, 380}, "TAP TO START", 80);
    start->logoHolder = logo;
}

void BuildGame(RectTransform* root) {
    RectTransform* panel = Full("GamePanel", root);
    auto* game = panel->gameObject()->AddComponent<Carvelon::UI::Game>();
    RectTransform* holder = ui_style::Element("Holder", panel, {1080, 240}, kTop, {0, 0});
    holder->SetPivot({0.5f, 1});
    game->holder = holder;
    game->levelText = Label("LevelText", holder, kTop, {600, 100}, {0, -150}, "Level: 1", 70);
    // A child of the panel and not of the holder, so the bar and the level text can be moved
    // separately.
    RectTransform* bar = ui_style::Element("Progress", panel, {660, 70}, kTop, {0, -400});
    game->progress = bar;
    Panel("Back", bar, kCentre, {660, 70}, {0, 0}, Color{0.1f, 0.12f, 0.25f, 0.45f}, 35);
    Image* fill = ::UI::CreateImage("Fill", bar, {640, 52}, Color{0.35f, 0.9f, 0.45f},
                                    ::UI::SolidSprite(Color::white()));
    // Filled shows only the fillAmount part of the image, so progress can grow without resizing
    // the rectangle. At 640 by 52 it leaves a margin of 10 at the sides and 9 above and below
    // within the 660 by 70 back.
    fill->type = Image::Type::Filled;
    fill->fillMethod = Image::FillMethod::Horizontal;
    fill->fillOrigin = 0;
    fill->fillAmount = 0;
    fill->raycastTarget = false;
    game->progressImage = fill;
    game->progressText = Label("ProgressText", bar, kCentre, {640, 70}, {0, 0}, "0/0", 44);
}

void BuildRating(RectTransform* root) {
    RectTransform* panel = Full("SlicePercantage", root);
    auto* rating = panel->gameObject()->AddComponent<Carvelon::UI::SlicePercantage>();
    Text* text = Label("Text", panel, kCentre, {1000, 260}, {0, 330}, "", 96, kGold);
    // Clears the alpha of this text's own colour, so it starts invisible while kGold stays opaque
    // for other uses.
    text->color.a = 0;
    rating->text = text;
}

void BuildDragHint(RectTransform* root) {
    RectTransform* panel = Full("DragToControl", root);
    auto* hint = panel->gameObject()->AddComponent<Carvelon::UI::DragToControl>();
    RectTransform* holder = ui_style::Element("Holder", panel, {700, 260}, kBottom, {0, 420});
    hint->holder = holder;
    Label("Hint", holder, kCentre, {700, 70}, {30, 80}, "drag to aim, tap to cut", 46);
    Panel("Track", holder, kCentre, {440, 12}, {30, -30}, Color{1, 1, 1, 0.55f}, 6);
    // The track is 440 wide around x = 30, so it runs from -190 to 250, and the finger starts near
    // its left end. The dot is parented to the finger and moves with it.
    Image* finger = Panel("Finger", holder, kCentre, {96, 96}, {-153, -30}, Color{1, 1, 1, 0.92f}, 48);
    Panel("Dot", finger->transform(), kCentre, {40, 40}, {0, 0}, kGold, 20);
    hint->finger = RectOf(finger);
}

void BuildFinish(RectTransform* root) {
    RectTransform* panel = Full("FinishPanel", root);
    auto* finish = panel->gameObject()->AddComponent<Carvelon::UI::Finish>();
    Image* back = ::UI::CreateImage("Background", panel, {}, Color{0.02f, 0.03f, 0.1f, 0});
    RectOf(back)->Stretch();
    // The image covers the whole screen even while transparent, so as a touch target it would
    // block the back button and the touchpad.
    back->raycastTarget = false;
    finish->background = back;
    finish->passedText =
        Label("PassedText", panel, kCentre, {1000, 160}, {0, 230}, "LEVEL PASSED", 110, kGold);
    finish->hpText = Label("XpText", panel, kCentre, {800, 110}, {0, -110}, "XP: 0", 84);
    finish->tapToReplay = Label("TapToReplay", panel, kBottom, {900, 110}, {0, 360}, "TAP TO CONTINUE", 70);
}

void BuildSplash(RectTransform* root) {
    RectTransform* panel = Full("SplashPanel", root);
    auto* splash = panel->gameObject()->AddComponent<Carvelon::UI::Splash>();
    Image* back = ::UI::CreateImage("Background", panel, {}, Color{0.16f, 0.2f, 0.38f, 0});
    RectOf(back)->Stretch();
    back->raycastTarget = false;
    splash->background = back;
}

// Back to the printing line, at the level last played there.
void BuildBackButton(RectTransform* root) {
    Button* button =
        ::UI::CreateButton("BackToLine", root, {170, 84}, "< LINE", Color{0.1f, 0.12f, 0.25f, 0.55f});
    RectOf(button)->SetAnchors({0, 1}, {0, 1});
    RectOf(button)->SetAnchoredPosition({115, -80});
    if (auto* label = button->GetComponentInChildren<Text>()) {
        label->color = Color::white();
        label->fontSize = 40;
    }
    button->onClick.AddListener([] {
        // Read at the click, so it reflects the value stored by then. A missing entry gives 1, and
        // a stored zero or negative number is raised to 1, so the name is never below "Level_1".
        const int level = std::max(Prefs::GetInt(keys::Level_map, 1), 1);
        SceneManager::LoadScene("Level_" + std::to_string(level));
    });
}

void BuildInterface() {
    Canvas* canvas = ::UI::CreateCanvas("SliceUI", {1080, 1920}, 0.5f);
    auto* root = static_cast<RectTransform*>(canvas->transform());
    // Under everything: every touch that no button takes.
    Image* pad = ::UI::CreateImage("Touchpad", root, {}, Color::clear());
    RectOf(pad)->Stretch();
    pad->gameObject()->AddComponent<Touchpad>();
    // Later siblings draw over earlier ones, so this order is the layering. The finish and splash
    // backgrounds lie over the back button, which can still be pressed because they take no
    // touches.
    BuildStart(root);
    BuildGame(root);
    BuildRating(root);
    BuildDragHint(root);
    BuildBackButton(root);
    BuildFinish(root);
    BuildSplash(root);
}

void Build(Scene&) {
    // Comes first because BuildManagers looks meshes up by name, both for the levels and for the
    // random pool.
    SliceMeshes::Register();
    BuildManagers();
    BuildWorld();
    BuildCamera();
    BuildInterface();
}

// The comma expression runs Register during static initialization and keeps only the true.
// Everything else here has internal linkage, so this is the sole way into the scene: if the linker
// drops this object file from a library, "Slice" is never registered.
const bool kRegistered = (SceneManager::Register(kBuildIndex, "Slice", Build), true);

}  // namespace
