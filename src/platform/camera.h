// Cameras: how the world is projected onto the screen or into a render texture, and the
// conversions between world, viewport and screen points that game code uses to place labels,
// cast rays from touches and spawn at screen points.
//
// Spaces:
// - View space (worldToCameraMatrix): left-handed like the world, +x right, +y up, +z ahead of
//   the camera; the camera's position and rotation only (its scale is ignored).
// - Clip space (projectionMatrix): OpenGL's, depth -1 at the near plane and +1 at the far
//   plane; Matrix4x4::Perspective/Ortho take view space with +z ahead, so no axis is flipped.
// - Viewport: 0..1 across the camera's rect, origin bottom-left; z = distance ahead along the
//   camera's forward axis in world units.
// - Screen: pixels of the camera's target (the screen, or targetTexture), origin bottom-left;
//   the camera's rect places it inside the target. z as for the viewport. The render scale
//   (Application::renderScale) does not change these coordinates, only the renderer's
//   resolution.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/graphics.h"
#include "platform/math.h"
#include "platform/object.h"

// What the camera clears before drawing. No sky is drawn: Skybox clears like SolidColor.
enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };

class Camera : public Component {
    COMPONENT(Camera)
public:
    Camera() = default;
    Camera(const Camera&) = default;
    ~Camera() override;

    bool orthographic = false;
    float orthographicSize = 5.0f;  // half the view's height in world units (orthographic)
    float fieldOfView = 60.0f;      // vertical, degrees (perspective)
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
    Color backgroundColor{0.19f, 0.3f, 0.47f, 1.0f};  // alpha is kept (transparent render textures)
    float depth = 0.0f;                               // draw order: lower first
    std::uint32_t cullingMask = 0xffffffffu;          // bit n: objects on layer n are drawn
    Rect rect{0, 0, 1, 1};                            // normalised viewport inside the target
    std::shared_ptr<RenderTexture> targetTexture;     // null: the screen

    bool DrawsLayer(int layer) const { return layer >= 0 && layer < 32 && (cullingMask >> layer) & 1u; }

    // Pixel size of the target (Screen or targetTexture) and the camera's part of it.
    int targetWidth() const;
    int targetHeight() const;
    Rect pixelRect() const;  // rect clamped to 0..1, in target pixels
    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const;  // pixelWidth / pixelHeight

    Matrix4x4 worldToCameraMatrix() const;
    Matrix4x4 cameraToWorldMatrix() const;
    Matrix4x4 projectionMatrix() const;

    Vector3 WorldToViewportPoint(const Vector3& world) const;
    Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
    Vector3 WorldToScreenPoint(const Vector3& world) const;
    Vector3 ScreenToWorldPoint(const Vector3& screen) const;
    Vector3 ScreenToViewportPoint(const Vector3& screen) const;
    Vector3 ViewportToScreenPoint(const Vector3& viewport) const;
    // Rays from the near plane through the point, direction normalised.
    Ray ViewportPointToRay(const Vector3& viewport) const;
    Ray ScreenPointToRay(const Vector3& screen) const;
    Ray ScreenPointToRay(Vector2 screen) const { return ScreenPointToRay(Vector3{screen.x, screen.y, 0}); }

    // The first enabled camera on an active object tagged "MainCamera", else the first enabled
    // camera (in creation order); null when there is none.
    static Camera* main();
    // Every enabled camera on an active object, by depth (ties in creation order). The list is
    // the engine's own and changes as cameras come and go.
    static const std::vector<Camera*>& allCameras();
    static int allCamerasCount() { return static_cast<int>(allCameras().size()); }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    static void Reflect(TypeBuilder<Camera>& t);

private:
    // worldToCameraMatrix as of `viewVersion_` of the transform `viewFor_`.
    mutable Matrix4x4 view_;
    mutable const Transform* viewFor_ = nullptr;
    mutable std::uint32_t viewVersion_ = 0;
    // Creation order; a copy (Instantiate) is a new camera and gets a new number.
    struct Serial {
        std::uint64_t value = next++;
        Serial() = default;
        Serial(const Serial&) {}
        Serial& operator=(const Serial&) { return *this; }
        static inline std::uint64_t next = 1;
    };
    Serial serial_;
};
