/*
 * Drives the slice game's visual extras. GradientColorChange writes two colours into its material
 * frame by frame; GradientQuad compares its renderer's material colours with those it last painted
 * and rewrites the mesh's vertex colours when they differ. The other two components stand alone:
 * one feeds point positions to a material, the other sets the frame rate at Awake.
 */
#include "slice/Decoration.h"

#include <algorithm>

namespace Carvelon {

void GradientColorChange::Awake() {
    if (!material) return;
    startTop_ = material->GetColor("_ColorTop");
    startBot_ = material->GetColor("_ColorBot");
    cached_ = true;
}

void GradientColorChange::Start() {
    if (material && !colors.empty()) StartCoroutine(Cycle());
}

Co GradientColorChange::Cycle() {
    while (true) {
        const int n = static_cast<int>(colors.size());
        // Brings an index from outside the list, even a negative one, into range: with 4 pairs, -1
        // becomes 3. Start has ruled out an empty list, which would make this divide by zero.
        currentColorIndex = ((currentColorIndex % n) + n) % n;
        const ColorPair from = colors[static_cast<std::size_t>(currentColorIndex)];
        const ColorPair to = colors[static_cast<std::size_t>((currentColorIndex + 1) % n)];
        float t = 0.0f;
        while (t < changeColorSpeed) {
            float f = changeColorSpeed > 0 ? std::min(t / changeColorSpeed, 1.0f) : 1.0f;
            material->SetColor("_ColorTop", Color::Lerp(from.topColor, to.topColor, f));
            material->SetColor("_ColorBot", Color::Lerp(from.botomColor, to.botomColor, f));
            co_await NextFrame();
            t += Time::deltaTime();
        }
        // The last blend in the loop falls short of the target, so the exact end colours are set
        // here.
        material->SetColor("_ColorTop", to.topColor);
        material->SetColor("_ColorBot", to.botomColor);
        currentColorIndex = (currentColorIndex + 1) % n;
        // With no duration the inner loop is skipped, and without this wait the coroutine would
        // never yield.
        if (changeColorSpeed <= 0) co_await NextFrame();
    }
}

// Restores colours only if Awake saved them; a material assigned later is left as it is.
void GradientColorChange::OnDestroy() {
    if (!material || !cached_) return;
    material->SetColor("_ColorTop", startTop_);
    material->SetColor("_ColorBot", startBot_);
}

void GradientColorChange::Reflect(TypeBuilder<GradientColorChange>& t) {
    t.Field("changeColorSpeed", &GradientColorChange::changeColorSpeed)
        .Field("currentColorIndex", &GradientColorChange::currentColorIndex)
        .Property(
            "top",
            [](GradientColorChange* g) { return g->material ? g->material->GetColor("_ColorTop") : Color{}; })
        .Property("bottom", [](GradientColorChange* g) {
            return g->material ? g->material->GetColor("_ColorBot") : Color{};
        });
}

void GradientQuad::LateUpdate() {
    auto* filter = GetComponent<MeshFilter>();
    auto* renderer = GetComponent<MeshRenderer>();
    if (!filter || !filter->mesh || !renderer || !renderer->material()) return;
    const Material& m = *renderer->material();
    const Color top = m.GetColor("_ColorTop"), bot = m.GetColor("_ColorBot");
    if (painted_ && top == top_ && bot == bot_) return;
    Mesh& mesh = *filter->mesh;
    const Bounds b = mesh.bounds();
    // The floor on the span avoids dividing by zero for a flat mesh. On a mesh from y -1 to 1, a
    // vertex at 0 gets an even blend.
    const float lo = b.min().y, span = std::max(b.size().y, 1e-6f);
    mesh.colors.resize(mesh.vertices.size());
    for (std::size_t i = 0; i < mesh.vertices.size(); ++i)
        mesh.colors[i] = Color::Lerp(bot, top, (mesh.vertices[i].y - lo) / span);
    ++mesh.version;
    top_ = top;
    bot_ = bot;
    painted_ = true;
}

void SlicableObjectMaterial::Update() {
    if (!material) return;
    auto put = [this](const char* property, const Ref<Transform>& point) {
        // An unset point leaves its property untouched.
        if (!point) return;
        Vector3 p = point->position();
        material->SetColor(property, Color{p.x, p.y, p.z, 1.0f});
    };
    put("_Point1", firstPoint);
    put("_Point2", secondPoint);
}

void TargetFrameRate::Awake() { Time::SetTargetFrameRate(targetFrameRate); }

REGISTER_TYPE(GradientColorChange);
REGISTER_TYPE(GradientQuad);
REGISTER_TYPE(SlicableObjectMaterial);
REGISTER_TYPE(TargetFrameRate);

}  // namespace Carvelon
