// The loading scene "Loading" (build index 0): the start-up component, the framework's start-up
// (packaged resources and keys, the asset manager bringing the bundles up to date, the sounds),
// the splash picture that fits the screen, and the loading bar that brings in the saved level.
#include <cmath>

#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/graphics.h"
#include "platform/ui.h"
#include "scenes/framework_start.h"
#include "shell/AutoCanvasScale.h"
#include "shell/AutoSplashScreen.h"
#include "shell/ProgressBar.h"
#include "shell/SdkInit.h"

namespace {

// Splash pictures for portrait screens of about 4:3, 16:9 and 19.5:9 (height / width).
constexpr float kSplashRatios[] = {1.333f, 1.777f, 2.166f};

// A deep green backdrop with a gold coin, drawn for one aspect ratio.
std::shared_ptr<Sprite> SplashPicture(float ratio) {
    // The width is fixed at 270 and the height follows the ratio, rounded to the nearest pixel:
    // 1.333 gives 360 rows, 1.777 gives 480 and 2.166 gives 585.
    const int w = 270, h = static_cast<int>(std::lround(270.0f * ratio));
    auto tex = std::make_shared<Texture>(w, h);
    const Color top = Color::FromBytes(30, 110, 70), bottom = Color::FromBytes(12, 48, 36);
    const Color coin = Color::FromBytes(246, 200, 64), rim = Color::FromBytes(196, 140, 30);
    // The coin's centre sits at 0.62 of the height, the same fraction that anchors the "$" text in
    // BuildLoading; change both together or the sign leaves the coin.
    const float cx = w * 0.5f, cy = h * 0.62f, r = w * 0.26f;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The added half measures from the pixel's centre, which keeps the circle symmetric
            // about cx and cy.
            float dx = static_cast<float>(x) + 0.5f - cx, dy = static_cast<float>(y) + 0.5f - cy;
            float d = std::sqrt(dx * dx + dy * dy);
            Color c = Color::Lerp(bottom, top, static_cast<float>(y) / static_cast<float>(h));
            // The radius is 70.2 pixels, so the outer 18 percent, from about 57.6 outwards, takes
            // the rim colour.
            if (d < r) c = d > r * 0.82f ? rim : coin;
            tex->SetPixel(x, y, c);
        }
    tex->Apply();
    auto sprite = Sprite::FromTexture(tex);
    sprite->name = "splash";
    return sprite;
}

// Registers one drawn picture per entry of kSplashRatios, numbered from 1. A path that already has
// a resource is skipped, so a packaged picture wins and building the scene again does not register
// twice.
void RegisterSplashes() {
    for (int i = 0; i < 3; ++i) {
        std::string path = "SplashScreen/splash_" + std::to_string(i + 1);
        if (Resources::Has(path)) continue;
        float ratio = kSplashRatios[i];
        // The ratio and index are captured by value because the loop's variables are gone if the
        // factory runs later.
        Resources::Register<Sprite>(path, [ratio, i] {
            auto s = SplashPicture(ratio);
            s->name = "splash_" + std::to_string(i + 1);
            return s;
        });
    }
}

using UI::RectOf;

void BuildLoading(Scene&) {
    // The splash paths are registered before any component of the scene exists, so none can look
    // for a picture too early.
    RegisterSplashes();
    // The start-up component comes first: components wake in creation order.
    auto* sdk = GameObject::Create("SdkInit")->AddComponent<SdkInit>();
    framework_start::Ensure();

    GameObject* cam = GameObject::Create("Main Camera");
    cam->tag = "MainCamera";
    auto* camera = cam->AddComponent<Camera>();
    camera->backgroundColor = Color::FromBytes(12, 48, 36);

    Canvas* canvas = UI::CreateCanvas("LoadingUI", {1080, 1920}, 0.5f);
    auto* scale = canvas->gameObject()->AddComponent<AutoCanvasScale>();
    scale->canvasScaler = canvas->GetComponent<CanvasScaler>();
    RectTransform* root = canvas->rectTransform();

    // Created without a sprite and with zero alpha, so no blank white rectangle covers the screen
    // before a picture is set. Its size comes from Stretch.
    Image* splash = UI::CreateImage("Splash", root, {}, Color{1, 1, 1, 0});
    RectOf(splash)->Stretch();
    splash->raycastTarget = false;
    auto* chooser = splash->gameObject()->AddComponent<AutoSplashScreen>();
    chooser->splashImg = splash;
    // The order must match the registered names: entry 0 belongs to splash_1, entry 2 to splash_3.
    chooser->arrayfloats.assign(std::begin(kSplashRatios), std::end(kSplashRatios));

    Text* dollar = UI::CreateText("Coin", splash->transform(), {300, 300}, "$", 220);
    dollar->color = Color::FromBytes(196, 140, 30);
    dollar->raycastTarget = false;
    // Both anchors are the same point, a fraction of the splash's own rectangle, so the sign keeps
    // to the coin's centre at any screen height.
    RectOf(dollar)->SetAnchors({0.5f, 0.62f}, {0.5f, 0.62f});

    Text* title = UI::CreateText("Title", root, {900, 200}, "mintline", 120);
    title->color = Color::FromBytes(255, 240, 190);
    title->raycastTarget = false;
    RectOf(title)->SetAnchoredPosition({0, -180});

    Image* barBack = UI::CreateImage("LoadingBar", root, {760, 56}, Color::FromBytes(0, 0, 0, 140),
                                     UI::RoundedSprite(Color::white(), 28));
    barBack->type = Image::Type::Sliced;
    barBack->raycastTarget = false;
    RectOf(barBack)->SetAnchors({0.5f, 0}, {0.5f, 0});
    RectOf(barBack)->SetAnchoredPosition({0, 320});
    // At 740 by 40 inside the 760 by 56 back, the fill leaves a border of 10 at the sides and 8
    // above and below.
    Image* fill = UI::CreateImage("Fill", barBack->transform(), {740, 40}, Color::FromBytes(120, 220, 110),
                                  UI::SolidSprite(Color::white()));
    // The bar grows through fillAmount, from 0 to 1, while its rectangle keeps its full size.
    fill->type = Image::Type::Filled;
    fill->fillMethod = Image::FillMethod::Horizontal;
    fill->fillOrigin = 0;
    fill->fillAmount = 0.0f;
    fill->raycastTarget = false;
    Text* loading = UI::CreateText("Text", barBack->transform(), {760, 80}, "Loading...", 44);
    loading->color = Color::white();
    loading->raycastTarget = false;
    RectOf(loading)->SetAnchoredPosition({0, 80});

    auto* bar = barBack->gameObject()->AddComponent<ProgressBar>();
    bar->_progress = fill;
    // SdkInit was created before the bar, so this link can be set only now; until here its
    // progressBar is not the scene's bar.
    sdk->progressBar = bar;
}

// The constant exists for its initialiser, which registers the scene during static initialisation,
// with no call from elsewhere.
const bool kRegistered = [] {
    SceneManager::Register(0, "Loading", BuildLoading);
    return true;
}();

}  // namespace
