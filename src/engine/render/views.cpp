// Camera components -> views for the renderer; the fallback view when there is no camera.
#include "engine/render/views.h"

#include <algorithm>

#include "platform/camera.h"

namespace engine::render {

namespace {
Matrix4x4 EyeFrom(const Vector3& position, const Quaternion& rotation) {
    // Eye space keeps the world's hand: +z ahead (the projections map it into the depth range).
    return Matrix4x4::TRS(position, rotation, Vector3::one()).inverse();
}
}  // namespace

View FallbackView(float aspect) {
    View v;
    v.position = {0, 3, -10};
    Quaternion rot = Quaternion::LookRotation(Vector3{0, 0, 0} - v.position);
    v.forward = rot * Vector3::forward();
    v.view = EyeFrom(v.position, rot);
    v.projection = Matrix4x4::Perspective(60.0f, aspect, 0.3f, 1000.0f);
    return v;
}

void GatherViews(int screenW, int screenH, std::vector<View>& out) {
    out.clear();
    for (Camera* c : Camera::allCameras()) {
        if (!c || !c->isActiveAndEnabled()) continue;
        View v;
        v.view = c->worldToCameraMatrix();
        v.projection = c->projectionMatrix();
        v.position = c->transform()->position();
        v.forward = c->transform()->forward();
        v.clearColor =
            c->clearFlags == CameraClearFlags::SolidColor || c->clearFlags == CameraClearFlags::Skybox;
        v.clearDepth = c->clearFlags != CameraClearFlags::Nothing;
        v.background = c->backgroundColor;
        v.rect = c->rect;
        v.cullingMask = c->cullingMask;
        v.target = c->targetTexture;
        v.depth = c->depth;
        out.push_back(std::move(v));
    }
    float aspect = screenH > 0 ? static_cast<float>(screenW) / static_cast<float>(screenH) : 1.0f;
    if (out.empty()) out.push_back(FallbackView(aspect));
    // Texture targets first, then by depth; ties keep the cameras' order. An insertion sort: a
    // few views, and no temporary buffer each frame as a library stable sort takes.
    const auto before = [](const View& a, const View& b) {
        if ((a.target != nullptr) != (b.target != nullptr)) return a.target != nullptr;
        return a.depth < b.depth;
    };
    for (std::size_t i = 1; i < out.size(); ++i)
        for (std::size_t j = i; j > 0 && before(out[j], out[j - 1]); --j) std::swap(out[j], out[j - 1]);
}

}  // namespace engine::render
