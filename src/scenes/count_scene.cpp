// The count-money game's scene parts: the settings file, the banknote template with a face per
// value, the table with the two hands and their note slots, the two cameras, the offer panel and
// the game's interface.
//
// The hands' rig is turned so that its local z runs to the screen's left (the hands close in
// along it) and scaled ten times (the hands move a few hundredths of a rig unit); a note lies
// flat in its slot with its long side across the screen and its printed face up.
#include "scenes/count_scene.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <string>

#include "ads/UpBtnsAdManager.h"
#include "effects/ui_style.h"
#include "platform/animation.h"
#include "platform/camera.h"
#include "platform/graphics.h"
#include "platform/log.h"
#include "platform/resources.h"
#include "platform/ui.h"
#include "scenes/line_assets.h"
#include "scenes/seal_sprites.h"
#include "shell/GameManager.h"
#include "shell/GameSounds.h"
#include "sidegames/CountMoneyManager.h"
#include "sidegames/HandMoney.h"
#include "sidegames/RawCountImg.h"
#include "wallet/SaveManager.h"

namespace count_scene {

namespace {

using UI::RectOf;
using ui_style::Element;
using ui_style::Rounded;

constexpr Vector3 kWorld{-500, 0, 0};
constexpr float kRigScale = 10.0f;
constexpr int kLeftSlots = 6, kRightSlots = 6;
constexpr float kNoteLength = 0.16f, kNoteWidth = 0.07f, kNoteThickness = 0.003f;
constexpr float kStackStep = 0.0045f;  // rig units between two notes of a stack
constexpr const char* kNotePath = "CountMoney/Note";

const Color kSkin = Color::FromBytes(241, 194, 158);
const Color kSkinShade = Color::FromBytes(222, 166, 128);
const Color kSleeve = Color::FromBytes(58, 84, 140);
const Color kCuff = Color::FromBytes(236, 238, 244);
const Color kCard = Color::FromBytes(34, 40, 60);
const Color kGold = Color::FromBytes(255, 214, 70);
const Color kGreen = Color::FromBytes(64, 178, 88);
const Color kPurple = Color::FromBytes(128, 76, 220);
const Color kGrey = Color::FromBytes(110, 116, 132);

// ---- settings ----

bool WholeIn(const nlohmann::json& v, int lo, int hi) {
    if (!v.is_number()) return false;
    const double d = v.get<double>();
    return std::isfinite(d) && d == std::floor(d) && d >= lo && d <= hi;
}

}  // namespace

bool ApplySettings(const nlohmann::json& data, CountMoneyManager& m, std::string_view file) {
    bool ok = true;
    auto bad = [&](const char* field, const char* why) {
        Log::Error("数钱设置 " + std::string(file) + ": " + field + " " + why);
        ok = false;
    };
    if (!data.is_object()) {
        bad("(file)", "is not an object");
        return false;
    }
    if (auto it = data.find("随机钱"); it == data.end() || !it->is_boolean())
        bad("随机钱", "is not true or false");
    else
        m.随机钱 = it->get<bool>();
    if (auto it = data.find("最大面值ID"); it == data.end() || !WholeIn(*it, 1, HandMoney::kFaces))
        bad("最大面值ID", "is not a whole number from 1 to 15");
    else
        m.最大面值ID = it->get<int>();
    if (auto it = data.find("衰减速度"); it == data.end() || !it->is_number() ||
                                         !std::isfinite(it->get<double>()) || it->get<double>() < 0 ||
                                         it->get<double>() > 1000)
        bad("衰减速度", "is not a number from 0 to 1000");
    else
        m.衰减速度 = it->get<float>();
    auto weights = data.find("faceWeights");
    bool listOk = weights != data.end() && weights->is_array() && weights->size() == HandMoney::kFaces;
    if (listOk)
        for (const auto& w : *weights) listOk = listOk && WholeIn(w, 0, 1000000);
    if (!listOk) {
        bad("faceWeights", "is not a list of 15 whole numbers from 0 to 1000000");
    } else {
        std::vector<int> read;
        for (const auto& w : *weights) read.push_back(w.get<int>());
        if (CountMoneyManager::TotalWeight(m.最大面值ID, read) <= 0)
            bad("faceWeights", "gives no weight to the faces up to 最大面值ID");
        else
            m.faceWeights = std::move(read);
    }
    return ok;
}

namespace {

// ---- the banknote ----

// A note's printed face: the value's colour, a darker frame, a medallion and the value.
std::shared_ptr<Texture> NoteTexture(int value) {
    constexpr int W = 256, H = 112;
    auto tex = std::make_shared<Texture>(W, H);
    tex->name = "count_note_" + std::to_string(value);
    const Color face = line_assets::FaceColor(value);
    const Color paper = Color::Lerp(face, Color::white(), 0.45f);
    Color frame = face * 0.7f;
    frame.a = 1;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const int edge = std::min({x, y, W - 1 - x, H - 1 - y});
            Color c = edge < 7 ? frame : (edge < 10 ? paper : (edge < 12 ? frame : paper));
            // The medallion on the left.
            const float dx = static_cast<float>(x) - 58.0f, dy = static_cast<float>(y) - H * 0.5f;
            const float r = std::sqrt(dx * dx + dy * dy);
            if (r < 34.0f) c = r > 30.0f ? frame : face;
            tex->SetPixel(x, y, c);
        }
    UI::PaintText(*tex, Rect{20, 20, 76, 72}, "$", Color::white(), 56, 3, frame * 0.6f);
    UI::PaintText(*tex, Rect{100, 16, 146, 80}, seal_sprites::Label(1, value), Color::white(), 72, 4,
                  frame * 0.55f);
    tex->Apply();
    return tex;
}

std::shared_ptr<Mesh> ScaledBox(Vector3 size) { return line_assets::BoxMesh(size); }

void RegisterNote() {
    if (Resources::Has(kNotePath)) return;
    Resources::RegisterTemplate(kNotePath, [](GameObject* root) {
        root->AddComponent<MeshFilter>()->mesh = ScaledBox({kNoteLength, kNoteThickness, kNoteWidth});
        auto* note = root->AddComponent<HandMoney>();
        for (int index = 1; index <= HandMoney::kFaces; ++index) {
            auto* face = root->AddComponent<MeshRenderer>();
            auto m = std::make_shared<Material>();
            const int value = HandMoney::通过Index获得面值(index);
            m->name = "count_face_" + std::to_string(value);
            m->mainTexture = NoteTexture(value);
            face->SetMaterial(m);
            face->SetEnabled(false);
            note->meshRenderers.emplace_back(face);
        }
        // The trail: a pale glow under the note while it flies.
        GameObject* trail =
            CreatePrimitive("tril", ScaledBox({kNoteLength * 1.25f, 0.001f, kNoteWidth * 1.5f}),
                            Color{1.0f, 0.95f, 0.6f, 0.45f}, root->transform());
        trail->transform()->SetLocalPosition({0, -0.002f, 0});
        if (auto* r = trail->GetComponent<MeshRenderer>()) {
            r->material()->transparent = true;
            r->material()->renderQueue = 3000;
            r->material()->shader = "Unlit";
        }
        trail->SetActive(false);
        note->tril = trail;
    });
}

// ---- the world ----

// Positions and sizes inside the rig, given with the screen's axes: x to the right, y up, z away.
Vector3 Rig(float x, float y, float z) { return {z, y, -x}; }

GameObject* Part(const std::string& name, Transform* parent, std::shared_ptr<Mesh> mesh, Color color,
                 Vector3 at, Vector3 scale = {1, 1, 1}, Vector3 euler = {}) {
    GameObject* go = CreatePrimitive(name, std::move(mesh), color, parent);
    go->transform()->SetLocalPosition(at);
    go->transform()->SetLocalScale(scale);
    go->transform()->SetLocalEulerAngles(euler);
    return go;
}

// A box given in screen axes (size x across, y up, z away).
GameObject* Block(const std::string& name, Transform* parent, Color color, Vector3 at, Vector3 size) {
    return Part(name, parent, Mesh::Box(), color, Rig(at.x, at.y, at.z), {size.z, size.y, size.x});
}

// A cylinder along `axis` (rig units): its length axis y turned onto it.
Quaternion Along(Vector3 axis) { return Quaternion::LookRotation(axis) * Quaternion::Euler(90, 0, 0); }

// A hand seen from above: the palm under the notes, the fingers round the far edge, the thumb on
// top of the stack at the side facing the other hand, the forearm in its sleeve towards the
// viewer. side -1: the left hand, +1: the right.
void BuildHand(Transform* hand, float side) {
    const float in = -side;  // towards the other hand
    Block("palm", hand, kSkin, {0.012f * side, -0.006f, -0.004f}, {0.085f, 0.016f, 0.078f});
    for (int f = 0; f < 4; ++f) {
        const float x = (-0.02f + 0.02f * static_cast<float>(f)) * side;
        Block("finger" + std::to_string(f + 1), hand, f % 2 ? kSkinShade : kSkin, {x, 0.006f, 0.042f},
              {0.017f, 0.034f, 0.014f});
    }
    Block("thumb", hand, kSkin, {0.045f * in, 0.036f, -0.018f}, {0.03f, 0.016f, 0.022f});
    const Vector3 arm = Rig(0.3f * side, -0.12f, -1.0f);
    const Vector3 wrist = Rig(0.01f * side, -0.008f, -0.045f);
    Part("forearm", hand, Mesh::Cylinder(), kSleeve, wrist + arm.normalized() * 0.075f,
         {0.058f, 0.075f, 0.058f})
        ->transform()
        ->SetLocalRotation(Along(arm));
    Part("cuff", hand, Mesh::Cylinder(), kCuff, wrist, {0.064f, 0.008f, 0.064f})
        ->transform()
        ->SetLocalRotation(Along(arm));
}

// Note slots: the left wad's first slot on top (its last at the back, underneath), the right
// stack's last slot on top. Each turns the note a little, so the stack looks counted by hand.
void BuildSlots(Transform* hand, CountMoneyManager* m, bool left) {
    const int n = left ? kLeftSlots : kRightSlots;
    for (int i = 0; i < n; ++i) {
        GameObject* slot = GameObject::Create((left ? "left_" : "right_") + std::to_string(i + 1), hand);
        const int level = left ? n - 1 - i : i;
        slot->transform()->SetLocalPosition(Rig(0, 0.008f + kStackStep * static_cast<float>(level), 0));
        const float fan = (static_cast<float>(i % 3) - 1.0f) * 2.5f;
        slot->transform()->SetLocalRotation(Quaternion::Euler(0, 90.0f + fan, 0));
        (left ? m->leftHandPos : m->rightHandPos).emplace_back(slot->transform());
    }
}

GameObject* BuildCamera(const std::string& name, Transform* root, Vector3 at, Vector3 lookAt, float fov,
                        float depth, Color background) {
    GameObject* go = GameObject::Create(name, root);
    go->transform()->SetLocalPosition(at);
    go->transform()->SetRotation(Quaternion::LookRotation(lookAt - at));
    auto* cam = go->AddComponent<Camera>();
    cam->fieldOfView = fov;
    cam->nearClipPlane = 0.1f;
    cam->farClipPlane = 60.0f;
    cam->depth = depth;
    cam->clearFlags = CameraClearFlags::SolidColor;
    cam->backgroundColor = background;
    go->SetActive(false);
    return go;
}

CountMoneyManager* BuildWorld(GameObject* root) {
    auto* m = root->AddComponent<CountMoneyManager>();
    m->moneyTemplate = Resources::Load<GameObject>(kNotePath);
    Transform* R = root->transform();

    Part("table", R, Mesh::Box(), Color::FromBytes(120, 78, 48), {0, -0.75f, 1.0f}, {12, 0.5f, 9});
    Part("tableEdge", R, Mesh::Box(), Color::FromBytes(92, 58, 36), {0, -0.8f, -3.45f}, {12, 0.6f, 0.12f});
    Part("felt", R, Mesh::Box(), Color::FromBytes(46, 120, 84), {0, -0.49f, 0.6f}, {7.5f, 0.02f, 5.2f});
    Part("wall", R, Mesh::Box(), Color::FromBytes(70, 58, 96), {0, 3, 6}, {30, 12, 0.2f});

    GameObject* rig = GameObject::Create("Hands", R);
    rig->transform()->SetLocalPosition({0, -0.3f, 0});
    rig->transform()->SetLocalRotation(Quaternion::Euler(0, -90, 0));
    rig->transform()->SetLocalScale({kRigScale, kRigScale, kRigScale});
    GameObject* left = GameObject::Create("LeftHand", rig->transform());
    left->transform()->SetLocalPosition({0, 0, CountMoneyManager::kLeftRest});
    GameObject* right = GameObject::Create("RightHand", rig->transform());
    right->transform()->SetLocalPosition({0, 0, CountMoneyManager::kRightRest});
    BuildHand(left->transform(), -1);
    BuildHand(right->transform(), 1);
    BuildSlots(left->transform(), m, true);
    BuildSlots(right->transform(), m, false);
    m->leftHand = left->transform();
    m->rightHand = right->transform();

    // The game's camera over the player's shoulder for the portrait screen, and the demonstration's
    // closer one for the panel's wide picture.
    const Vector3 target{0, -0.2f, 0.3f};
    GameObject* game =
        BuildCamera("CountCam", R, {0, 7.6f, -7.4f}, target, 50, 2, Color::FromBytes(52, 44, 78));
    GameObject* demo =
        BuildCamera("UICam", R, {0, 3.4f, -3.0f}, target, 50, -1, Color::FromBytes(40, 56, 92));
    m->cinam = game;
    m->UICam = demo;
    return m;
}

// ---- the interface ----

Text* Label(const std::string& name, Transform* parent, Vector2 at, const std::string& text, int size,
            Color color = Color::white(), float width = 900, int lines = 1) {
    const float height = static_cast<float>(size) * (1.25f * static_cast<float>(lines) + 0.35f);
    Text* t = UI::CreateLabel(name, parent, {width, height}, at, text, size, color);
    t->gameObject()->AddComponent<Shadow>()->effectDistance = {2, -3};
    return t;
}

template <class F>
Button* PanelButton(const std::string& name, Transform* parent, Vector2 size, Vector2 at,
                    const std::string& text, Color color, F onClick) {
    Button* b = UI::CreateButton(name, parent, size, "", color);
    if (Image* img = b->image()) img->sprite = UI::RoundedSprite(Color::white(), 36);
    if (Image* img = b->image()) img->type = Image::Type::Sliced;
    RectOf(b)->SetAnchoredPosition(at);
    if (!text.empty())
        Label("Text", b->transform(), {0, 0}, text, static_cast<int>(size.y * 0.36f), Color::white(),
              size.x - 20);
    b->onClick.AddListener([onClick] {
        GameSounds::Play("click");
        onClick();
    });
    return b;
}

// A breathing scale, for the tap prompt.
std::shared_ptr<AnimatorController> Pulse() {
    static auto c = [] {
        auto clip = AnimationClip::Make("pulse", 0.8f, true);
        clip->Procedural([](float t, AnimationPose& p) {
            float s = 1.0f + 0.07f * std::sin(t * 6.2831853f / 0.8f);
            p.Scale({s, s, 1});
        });
        auto ctrl = std::make_shared<AnimatorController>("CountPulse");
        ctrl->AddState("Pulse", clip);
        return ctrl;
    }();
    return c;
}

// The offer: what the game is, the demonstration, play free or (cooling down) by video.
GameObject* BuildPanel(RectTransform* uiRoot, GameManager* director, UpBtnsAdManager* ads,
                       CountMoneyManager* m) {
    Image* dim = UI::CreateImage("CountPanel", uiRoot, {}, Color{0, 0, 0, 0.6f});
    RectOf(dim)->Stretch();
    Image* card = Rounded("Card", dim->transform(), {940, 1300}, {0, 10}, kCard, 48, true);
    Transform* C = card->transform();
    Image* band = Rounded("Band", C, {940, 150}, {0, 575}, Color::FromBytes(40, 170, 160), 48);
    Label("Title", band->transform(), {0, 0}, "COUNT THE MONEY", 68);

    Image* frame = Rounded("Frame", C, {830, 670}, {0, 150}, Color::FromBytes(24, 28, 44), 30);
    RectTransform* demo = Element("Demo", frame->transform(), {800, 640}, {0.5f, 0.5f}, {0, 0});
    auto* raw = demo->gameObject()->AddComponent<RawImage>();
    raw->raycastTarget = false;
    auto* picture = demo->gameObject()->AddComponent<RawCountImg>();
    picture->rawImage = raw;
    if (m && m->UICam) picture->cam = m->UICam->GetComponent<Camera>();

    Label("Info", C, {0, -250}, "Tap as fast as you can: every note\nyou count in 30 seconds is yours!", 40,
          Color::FromBytes(220, 224, 240), 900, 2);
    Button* free = PanelButton("Free", C, {600, 150}, {0, -420}, "PLAY", kGreen, [] {
        if (GameManager::instance) GameManager::instance->GoToCountMoney_Game_Free();
    });
    Button* video = PanelButton("Video", C, {600, 150}, {0, -420}, "", kPurple, [] {
        if (GameManager::instance) GameManager::instance->GoToCountMoney_Game_AD();
    });
    Label("Text", video->transform(), {0, 22}, "\u25B6 PLAY NOW", 54);
    Text* wait = Label("Wait", video->transform(), {0, -36}, "", 36, kGold, 560);
    video->gameObject()->SetActive(false);
    PanelButton("Close", C, {320, 84}, {0, -565}, "Not now", kGrey, [] {
        if (GameManager::instance) GameManager::instance->关闭数钱玩法面板();
    });
    dim->gameObject()->SetActive(false);

    if (director) {
        director->countPanel = dim->gameObject();
        director->countGame_freeBtn = free->gameObject();
        director->countGame_adBtn = video->gameObject();
        director->text3 = wait;
    }
    if (ads) ads->数钱面板 = dim->gameObject();
    return dim->gameObject();
}

// The game's interface: the count and the clock under the money bar, the prompt under the
// hands, and the offer of more time when the clock runs out.
GameObject* BuildGameInterface(RectTransform* uiRoot, CountMoneyManager* m, UpBtnsAdManager* ads) {
    GameObject* ui = GameObject::CreateWith<RectTransform>("CountGameUI", uiRoot);
    RectTransform* U = RectOf(ui->GetComponent<RectTransform>());
    U->Stretch();

    Image* total = Rounded("Total", U, {560, 170}, {0, 0}, Color{0.06f, 0.05f, 0.12f, 0.65f}, 40);
    RectOf(total)->SetAnchors({0.5f, 1}, {0.5f, 1});
    RectOf(total)->SetPivot({0.5f, 1});
    RectOf(total)->SetAnchoredPosition({-120, -230});
    Label("Caption", total->transform(), {0, 48}, "COUNTED", 34, Color::FromBytes(200, 206, 230), 520);
    m->textShow = Label("Text", total->transform(), {0, -20}, "$0", 78, kGold, 520);

    RectTransform* clock = Element("Clock", U, {200, 200}, {0.5f, 0.5f}, {0, 0});
    clock->SetAnchors({0.5f, 1}, {0.5f, 1});
    clock->SetPivot({0.5f, 1});
    clock->SetAnchoredPosition({300, -215});
    Rounded("Back", clock, {200, 200}, {0, 0}, Color{0.06f, 0.05f, 0.12f, 0.65f}, 100);
    Rounded("Track", clock, {176, 176}, {0, 0}, Color::FromBytes(70, 70, 96), 88);
    Image* ring = UI::CreateImage("Ring", clock, {176, 176}, kGreen, UI::RoundedSprite(Color::white(), 88));
    ring->type = Image::Type::Filled;
    ring->fillMethod = Image::FillMethod::Radial360;
    ring->fillOrigin = 2;
    ring->fillClockwise = true;
    ring->raycastTarget = false;
    Rounded("Hole", clock, {132, 132}, {0, 0}, Color::FromBytes(30, 28, 48), 66);
    m->fillImg = ring;
    m->leftText = Label("Seconds", clock, {0, 0}, "30s", 52, Color::white(), 180);

    Text* tap =
        Label("TapToStart", U, {0, -560}, "TAP FAST TO COUNT!", 88, Color::FromBytes(255, 240, 150), 1000);
    tap->gameObject()->AddComponent<Animator>()->controller = Pulse();
    m->taptostart = tap->gameObject();

    // Time is up: more time for a video, or take the money.
    Image* dim = UI::CreateImage("More15s", U, {}, Color{0, 0, 0, 0.45f});
    RectOf(dim)->Stretch();
    Image* card = Rounded("Card", dim->transform(), {860, 620}, {0, -260}, kCard, 48, true);
    Label("Title", card->transform(), {0, 220}, "TIME'S UP!", 80, kGold);
    Label("Message", card->transform(), {0, 120}, "Keep counting for 15 more seconds?", 40);
    Ref<CountMoneyManager> c(m);
    PanelButton("Watch", card->transform(), {620, 150}, {0, -20}, "\u25B6 +15 SECONDS", kPurple, [c] {
        if (c) c->点击额外15秒();
    });
    PanelButton("Collect", card->transform(), {480, 104}, {0, -190}, "No thanks, collect", kGrey, [c] {
        if (c) c->不需要额外时间();
    });
    dim->gameObject()->SetActive(false);
    m->another15s = dim->gameObject();
    if (ads) ads->额外15秒面板 = dim->gameObject();

    m->startpos = RectOf(total);
    ui->SetActive(false);
    return ui;
}

}  // namespace

void Build(GameManager* director, SaveManager* wallet, UpBtnsAdManager* ads) {
    RegisterNote();
    GameObject* root = GameObject::Create("CountMoney");
    root->transform()->SetPosition(kWorld);
    CountMoneyManager* m = BuildWorld(root);
    if (const nlohmann::json* data = Resources::LoadJson(kSettingsPath))
        ApplySettings(*data, *m, kSettingsPath);
    else
        Log::Error("数钱设置缺失: " + std::string(kSettingsPath));
    root->SetActive(false);

    GameObject* uiRootGo = GameObject::Find("UIRoot");
    RectTransform* uiRoot = uiRootGo ? RectOf(uiRootGo->GetComponent<RectTransform>()) : nullptr;
    if (uiRoot) {
        GameObject* panel = BuildPanel(uiRoot, director, ads, m);
        GameObject* ui = BuildGameInterface(uiRoot, m, ads);
        // Over every button of the line; the toast ("Ad is not ready!") and the taps over them.
        panel->transform()->SetAsLastSibling();
        ui->transform()->SetAsLastSibling();
        for (const char* over : {"Toast", "TapFX"})
            if (Transform* t = uiRoot->Find(over)) t->SetAsLastSibling();
        if (director) director->countgameUI = ui;
        m->parents = uiRoot;
        // The line's own interface outside the director's cutUI, put away while counting.
        for (const char* name : {"Playfield", "TapToSpeed", "SealControls", "RankBtn", "SettingBtn",
                                 "SliceGame", "LinePanels", "MissionBtn"})
            if (Transform* t = uiRoot->Find(name)) m->lineInterface.emplace_back(t->gameObject());
    }
    if (wallet && wallet->moneyText) m->endpos = wallet->moneyText->transform();
    if (director) {
        director->countGame = root;
        director->countCam = m->cinam;
    }
}

}  // namespace count_scene
