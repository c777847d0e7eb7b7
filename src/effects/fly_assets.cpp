// The fly icons and unlock pictures, painted in code and registered as templates.
#include "effects/fly_assets.h"

#include <cmath>
#include <memory>
#include <string>

#include "platform/animation.h"
#include "platform/engine.h"
#include "platform/graphics.h"
#include "platform/ui.h"

namespace fly_assets {

namespace {

// RegisterAll ties each resource path to a builder that fills a given root with a picture child,
// an animator and, for unlock notes, a caption. The pictures come from small shade functions that
// Paint samples once for every pixel, and each finished sprite is kept in a function-local static
// and shared by its templates and the public getters. The values here are both the captions and
// the endings of the unlock paths, and their position in the list picks the tint.
constexpr int kFaces[] = {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000, 50000};

using Shade = Color (*)(float x, float y);  // x, y in -1..1; alpha 0 outside the shape

std::shared_ptr<Sprite> Paint(const std::string& name, int w, int h, Shade shade) {
    auto tex = std::make_shared<Texture>(w, h);
    tex->name = name;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Sampled at the pixel's centre, which keeps the shape symmetric: on a width of 96 the
            // first column is at -0.99 and the last at 0.99.
            float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(w) * 2.0f - 1.0f;
            float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(h) * 2.0f - 1.0f;
            tex->SetPixel(x, y, shade(u, v));
        }
    tex->Apply();
    auto sprite = Sprite::FromTexture(tex);
    sprite->name = name;
    return sprite;
}

// A green note with a darker frame and a light medallion in the middle.
Color Banknote(float x, float y) {
    float edge = std::max(std::fabs(x), std::fabs(y));
    if (edge > 0.97f) return Color::clear();
    if (edge > 0.82f) return Color::FromBytes(38, 120, 52);
    // x counts double because the note is painted twice as wide as high, so the medallion comes
    // out round, about 13 pixels in radius.
    float r = std::sqrt(x * x * 4.0f + y * y);
    if (r < 0.55f) return r > 0.45f ? Color::FromBytes(38, 120, 52) : Color::FromBytes(190, 235, 170);
    return Color::FromBytes(92, 180, 88);
}

// A cut gem: a diamond with a lighter upper facet.
Color Gem(float x, float y) {
    // The sum of both distances is constant along a diamond's sides, so one number decides
    // outside, rim and face.
    float d = std::fabs(x) + std::fabs(y);
    if (d > 0.95f) return Color::clear();
    if (d > 0.8f) return Color::FromBytes(30, 90, 170);
    return y > 0.15f ? Color::FromBytes(150, 215, 255) : Color::FromBytes(70, 150, 235);
}

// A five-pointed star.
Color Star(float x, float y) {
    float r = std::sqrt(x * x + y * y);
    float a = std::atan2(x, y);  // 0 at the top
    constexpr float kSector = 2.0f * 3.14159265f / 5.0f;
    // The absolute angle mirrors the right half onto the left. Each point covers 72 degrees, so 36
    // degrees gives 0.5, the notch between two points.
    float k = std::fmod(std::fabs(a), kSector) / kSector;  // 0 at a point, 0.5 between
    // The outline's distance from the centre: 0.95 at a point, 0.4 in a notch and 0.675 halfway
    // between.
    float reach = 0.95f - 0.55f * (1.0f - std::fabs(1.0f - 2.0f * k));
    if (r > reach) return Color::clear();
    return r > reach - 0.1f ? Color::FromBytes(214, 150, 20) : Color::FromBytes(255, 214, 60);
}

// An unlock picture: a note tinted by its value's place on the ladder.
Color UnlockNote(float x, float y) {
    float edge = std::max(std::fabs(x), std::fabs(y));
    if (edge > 0.97f) return Color::clear();
    if (edge > 0.85f) return Color::FromBytes(60, 60, 70);
    // White, so the tint set on the image gives the face its colour and one picture serves all
    // values.
    return Color::white();
}

Color LadderTint(int index) {
    // Runs from 0 to 14/15, so the last value comes close to the end colour without reaching it.
    float h = static_cast<float>(index) / 15.0f;
    return Color::Lerp(Color::FromBytes(120, 210, 110), Color::FromBytes(250, 200, 60), h);
}

// Root element with a child "icon" carrying the picture and the "jump" animator.
void Register(const std::string& path, Vector2 size, float scale, std::shared_ptr<Sprite> (*picture)(),
              Color tint = Color::white(), const std::string& caption = {}) {
    // The first registration of a path stays; a later one is ignored.
    if (Resources::Has(path)) return;
    Resources::RegisterTemplate(
        path,
        [size, scale, picture, tint, caption](GameObject* root) {
            // Valid only because the last argument of RegisterTemplate makes the root's transform
            // a RectTransform; the two must change together.
            auto* rect = static_cast<RectTransform*>(root->transform());
            rect->SetSizeDelta(size);
            rect->SetLocalScale({scale, scale, scale});
            GameObject* icon = GameObject::CreateWith<RectTransform>("icon", rect);
            static_cast<RectTransform*>(icon->transform())->Stretch();
            auto* image = icon->AddComponent<Image>();
            // The picture is passed as a function and called here, so it is painted when a builder
            // first needs it, not at registration.
            image->sprite = picture();
            image->color = tint;
            image->raycastTarget = false;
            icon->AddComponent<Animator>()->controller = AnimatorController::FlyIcon();
            if (!caption.empty()) {
                // The type size follows the element's height: 88 gives 39.
                Text* text = UI::CreateText("value", icon->transform(), size, caption,
                                            static_cast<int>(size.y * 0.45f));
                static_cast<RectTransform*>(text->transform())->Stretch();
                text->color = Color::FromBytes(40, 40, 48);
                text->raycastTarget = false;
            }
        },
        [] { return std::make_unique<RectTransform>(); });
}

// Painted on the first call; later calls return the same sprite, so callers share it and a change
// to it shows everywhere.
std::shared_ptr<Sprite> CashPicture() {
    static auto s = Paint("FlyCash", 96, 48, Banknote);
    return s;
}
std::shared_ptr<Sprite> GemPicture() {
    static auto s = Paint("FlyGem", 64, 64, Gem);
    return s;
}
std::shared_ptr<Sprite> StarPicture() {
    static auto s = Paint("FlyStar", 64, 64, Star);
    return s;
}
std::shared_ptr<Sprite> UnlockPicture() {
    static auto s = Paint("u_note", 96, 56, UnlockNote);
    return s;
}

}  // namespace

std::shared_ptr<Sprite> CashSprite() { return CashPicture(); }
std::shared_ptr<Sprite> GemSprite() { return GemPicture(); }

void RegisterAll() {
    static bool done = false;
    if (done) return;
    done = true;
    Register("Others/FlyCash", {110, 56}, 0.5f, CashPicture);
    Register("Others/FlyGem", {70, 70}, 0.5f, GemPicture);
    Register("Others/FlyStar", {90, 90}, 1.0f, StarPicture);
    // Sixty templates, such as "Unlocks/Level_2/u_500". The levels differ only in their path; the
    // inner count must match the length of kFaces.
    for (int level = 1; level <= 4; ++level)
        for (int i = 0; i < 15; ++i) {
            std::string value = std::to_string(kFaces[i]);
            Register("Unlocks/Level_" + std::to_string(level) + "/u_" + value, {150, 88}, 1.0f, UnlockPicture,
                     LadderTint(i), value);
        }
}

}  // namespace fly_assets
