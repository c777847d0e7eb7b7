// The slice game's decoration: the background gradient that drifts through colour pairs, the
// quad that shows a gradient material, the knife points fed to the object material, and the
// frame rate.
#pragma once
#include <memory>
#include <vector>

#include "platform/engine.h"
#include "platform/graphics.h"

namespace Carvelon {

struct ColorPair {
    Color topColor, botomColor;
};

// Blends "_ColorTop"/"_ColorBot" from pair i to pair i + 1 (wrapping) over changeColorSpeed
// seconds, then moves on, forever; the material's own colours come back when it is destroyed.
class GradientColorChange : public Component {
    COMPONENT(Carvelon::GradientColorChange)
public:
    std::shared_ptr<Material> material;
    float changeColorSpeed = 4.0f;
    std::vector<ColorPair> colors;
    int currentColorIndex = 0;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    static void Reflect(TypeBuilder<GradientColorChange>& t);

private:
    Co Cycle();
    Color startTop_, startBot_;
    bool cached_ = false;
};

// Paints its mesh's vertices from its material's "_ColorTop" (top edge) to "_ColorBot" (bottom
// edge): the gradient shader of this renderer.
class GradientQuad : public Component {
    COMPONENT(Carvelon::GradientQuad)
public:
    void LateUpdate() override;

private:
    Color top_, bot_;
    bool painted_ = false;
};

// Writes the world positions of its two points into "_Point1" and "_Point2" (as x, y, z, 1).
class SlicableObjectMaterial : public Component {
    COMPONENT(Carvelon::SlicableObjectMaterial)
public:
    std::shared_ptr<Material> material;
    Ref<Transform> firstPoint, secondPoint;
    void Update() override;
};

class TargetFrameRate : public Component {
    COMPONENT(Carvelon::TargetFrameRate)
public:
    int targetFrameRate = 60;
    void Awake() override;
};

}  // namespace Carvelon
