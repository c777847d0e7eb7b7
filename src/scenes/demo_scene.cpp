// The demo scene (build index 99, "Demo"): what the renderer can show, in one place. A camera
// over a lit ground with coloured boxes around a red one in the middle, a sprite, and an
// interface with a rich-text label, a fill bar at 0.6 and a raw image showing what a second
// camera renders into a texture: a spinning box on a layer of its own.
#include <memory>

#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/graphics.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace {

// Spins its object about the vertical axis.
class DemoSpinner : public Component {
    COMPONENT(DemoSpinner)
public:
    float degreesPerSecond = 45.0f;
    void Update() override { transform()->Rotate({0, degreesPerSecond * Time::deltaTime(), 0}); }
    static void Reflect(TypeBuilder<DemoSpinner>& t) {
        t.Field("degreesPerSecond", &DemoSpinner::degreesPerSecond);
    }
};

std::shared_ptr<Texture> Checker(int size, Color a, Color b) {
    auto t = std::make_shared<Texture>(size, size);
    t->name = "DemoChecker";
    t->filter = FilterMode::Point;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) t->SetPixel(x, y, ((x / 8 + y / 8) % 2) ? a : b);
    t->Apply();
    return t;
}

constexpr int kStudioLayer = 8;

// The main camera over a lit ground: the red box in the middle, spinning boxes around it and a
// sprite above.
void BuildWorld() {
    GameObject* camGo = GameObject::Create("Main Camera");
    camGo->tag = "MainCamera";
    auto* cam = camGo->AddComponent<Camera>();
    cam->cullingMask = ~(1u << kStudioLayer);
    camGo->transform()->SetPosition({0, 3, -10});
    camGo->transform()->LookAt({0, 0, 0});

    GameObject* ground = CreatePrimitive("Ground", Mesh::Plane(), Color{0.55f, 0.6f, 0.58f});
    ground->transform()->SetLocalScale({2, 1, 2});

    auto box = Mesh::Box();
    GameObject* hero = CreatePrimitive("RedBox", box, Color{0.9f, 0.12f, 0.1f});
    hero->transform()->SetPosition({0, 0.75f, 0});
    hero->transform()->SetLocalScale({1.5f, 1.5f, 1.5f});
    const struct {
        Vector3 at;
        Color c;
    } others[] = {
        {{-2.2f, 0.5f, 1.5f}, {0.15f, 0.55f, 0.95f}},
        {{2.2f, 0.5f, 1.5f}, {0.2f, 0.8f, 0.3f}},
        {{-1.6f, 0.4f, -2.0f}, {0.95f, 0.8f, 0.15f}},
        {{1.6f, 0.4f, -2.0f}, {0.7f, 0.3f, 0.85f}},
    };
    int i = 0;
    for (const auto& o : others) {
        GameObject* b = CreatePrimitive("Box" + std::to_string(++i), box, o.c);
        b->transform()->SetPosition(o.at);
        b->transform()->SetLocalScale({0.8f, 0.8f, 0.8f});
        b->AddComponent<DemoSpinner>()->degreesPerSecond = 20.0f * static_cast<float>(i);
    }

    GameObject* sprite = GameObject::Create("Sprite");
    auto* sr = sprite->AddComponent<SpriteRenderer>();
    sr->sprite = Sprite::FromTexture(Checker(64, Color{1, 1, 1}, Color{0.1f, 0.6f, 0.45f}));
    sr->sprite->pixelsPerUnit = 64;
    sprite->transform()->SetPosition({0, 2.6f, 1.0f});
}

// Interface on a 720 x 1280 reference layout: the rich-text label and the fill bar at 0.6.
Transform* BuildInterface() {
    Canvas* canvas = UI::CreateCanvas("Canvas", {720, 1280}, 0.5f);
    Transform* root = canvas->transform();
    Text* label = UI::CreateText("Label", root, {640, 90},
                                 "<color=#ffd23f>mint</color>line <size=30>renderer demo</size>", 48);
    label->color = Color::white();
    label->rectTransform()->SetAnchoredPosition({0, 540});

    Image* barBack = UI::CreateImage("BarBack", root, {560, 44}, Color{0.1f, 0.12f, 0.16f, 0.85f});
    barBack->rectTransform()->SetAnchoredPosition({0, 440});
    Image* fill = UI::CreateImage("BarFill", barBack->transform(), {560, 44}, Color{0.2f, 0.85f, 0.35f},
                                  UI::SolidSprite(Color::white()));
    fill->type = Image::Type::Filled;
    fill->fillMethod = Image::FillMethod::Horizontal;
    fill->fillOrigin = 0;
    fill->fillAmount = 0.6f;
    return root;
}

// The studio: a second camera draws only its layer into the texture the raw image shows.
void BuildStudio(Transform* root) {
    auto target = std::make_shared<RenderTexture>(256, 256);
    target->name = "DemoTarget";
    GameObject* studioBox = CreatePrimitive("StudioBox", Mesh::Box(), Color{1.0f, 0.55f, 0.1f});
    studioBox->SetLayer(kStudioLayer);
    studioBox->transform()->SetPosition({40, 0, 0});
    studioBox->AddComponent<DemoSpinner>()->degreesPerSecond = 60.0f;
    GameObject* studioCamGo = GameObject::Create("Studio Camera");
    auto* studioCam = studioCamGo->AddComponent<Camera>();
    studioCam->targetTexture = target;
    studioCam->cullingMask = 1u << kStudioLayer;
    studioCam->backgroundColor = Color{0.25f, 0.1f, 0.3f, 1.0f};
    studioCam->depth = -1;
    studioCamGo->transform()->SetPosition({40, 1.2f, -2.2f});
    studioCamGo->transform()->LookAt({40, 0, 0});

    Image* frame = UI::CreateImage("RawFrame", root, {300, 300}, Color{1, 1, 1, 0.9f});
    frame->rectTransform()->SetAnchoredPosition({0, -420});
    GameObject* rawGo = GameObject::CreateWith<RectTransform>("RawImage", root);
    auto* rawImage = rawGo->AddComponent<RawImage>();
    rawImage->texture = target;
    auto* rawRect = static_cast<RectTransform*>(rawGo->transform());
    rawRect->SetSizeDelta({280, 280});
    rawRect->SetAnchoredPosition({0, -420});
}

void Build(Scene&) {
    BuildWorld();
    BuildStudio(BuildInterface());
}

const bool kRegistered = (SceneManager::Register(99, "Demo", Build), true);

}  // namespace

REGISTER_TYPE(DemoSpinner);
