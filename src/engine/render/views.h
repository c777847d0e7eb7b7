// What the renderer needs of a camera, gathered from the Camera components each frame (or the
// built-in fallback view when the world has none). Engine-private.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/graphics.h"
#include "platform/math.h"

namespace engine::render {

struct View {
    Matrix4x4 view;        // world -> eye (the eye looks down +z, like the world)
    Matrix4x4 projection;  // eye -> clip; aspect from the pixel viewport
    Vector3 position{};
    Vector3 forward{0, 0, 1};
    bool clearColor = true, clearDepth = true;
    Color background{0.19f, 0.3f, 0.47f, 1.0f};
    Rect rect{0, 0, 1, 1};  // normalised viewport
    std::uint32_t cullingMask = 0xffffffffu;
    std::shared_ptr<RenderTexture> target;  // null: the screen
    float depth = 0;
};

// Every enabled camera on an active object, render-texture cameras first, each group by depth.
// `screenW` x `screenH` is the pixel size of the screen pass (for the aspect of screen cameras).
// With no camera at all, one fallback view looking at the origin from (0, 3, -10). Projections
// come from the cameras (their aspect follows the screen or the render texture).
void GatherViews(int screenW, int screenH, std::vector<View>& out);

// The fallback view alone (also used by tests that want a known camera).
View FallbackView(float aspect);

}  // namespace engine::render
