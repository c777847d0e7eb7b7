// Camera components: the registry of enabled cameras (main, by depth), their matrices and the
// world / viewport / screen conversions. Also gives the pooling spawners their screen-to-world
// conversion through the main camera.
#include "platform/camera.h"

#include <algorithm>
#include <cmath>

#include "engine/runtime.h"
#include "platform/application.h"

// Tracks enabled cameras by plain pointer and converts points between world, viewport and screen
// space. Enabling a camera adds it here, and disabling, destroying or deleting it removes it,
// which is harmless when repeated. Conversions go through the viewport, where 0..1 spans the
// camera's rectangle and z carries the depth in front of the camera. World and screen conversions
// chain the viewport ones, so the viewport functions hold the projection arithmetic and pixelRect
// supplies the size and aspect.
struct CameraRegistry {
    std::vector<Camera*> enabled;  // kept sorted by depth on each allCameras()

    static CameraRegistry& Get() {
        static CameraRegistry* r = new CameraRegistry;  // outlives the world's objects at exit
        return *r;
    }
    void Add(Camera* c) {
        if (std::find(enabled.begin(), enabled.end(), c) == enabled.end()) enabled.push_back(c);
    }
    void Remove(Camera* c) { enabled.erase(std::remove(enabled.begin(), enabled.end(), c), enabled.end()); }
};

namespace {

const bool kHooked [[maybe_unused]] = [] {
    engine::AddHook(engine::Phase::Reset, [] { CameraRegistry::Get().enabled.clear(); });
    return true;
}();

// tan(fov / 2) for perspective, the half height at unit distance.
float HalfHeightAtUnit(const Camera& c) { return std::tan(c.fieldOfView * mathf::Deg2Rad * 0.5f); }

}  // namespace

Camera::~Camera() { CameraRegistry::Get().Remove(this); }

void Camera::OnEnable() { CameraRegistry::Get().Add(this); }
void Camera::OnDisable() { CameraRegistry::Get().Remove(this); }
void Camera::OnDestroy() { CameraRegistry::Get().Remove(this); }

int Camera::targetWidth() const { return targetTexture ? targetTexture->width() : Screen::width(); }
int Camera::targetHeight() const { return targetTexture ? targetTexture->height() : Screen::height(); }

// The edges are limited to the target, not the size, so a rectangle hanging over the side is cut
// off: x 0.5 and width 1 on a 1000 pixel target give x 500 and width 500.
Rect Camera::pixelRect() const {
    float x0 = mathf::Clamp01(rect.x), y0 = mathf::Clamp01(rect.y);
    float x1 = mathf::Clamp01(rect.x + rect.width), y1 = mathf::Clamp01(rect.y + rect.height);
    float w = static_cast<float>(targetWidth()), h = static_cast<float>(targetHeight());
    return {x0 * w, y0 * h, std::max(0.0f, x1 - x0) * w, std::max(0.0f, y1 - y0) * h};
}

int Camera::pixelWidth() const { return static_cast<int>(std::lround(pixelRect().width)); }
int Camera::pixelHeight() const { return static_cast<int>(std::lround(pixelRect().height)); }

// An empty rectangle counts as square, which avoids a division by zero here and a zero width in
// the projection.
float Camera::aspect() const {
    Rect r = pixelRect();
    return r.height > 0 && r.width > 0 ? r.width / r.height : 1.0f;
}

// The scale is fixed at one, so a scaled transform does not distort the view or the depths.
Matrix4x4 Camera::cameraToWorldMatrix() const {
    const Transform* t = transform();
    return Matrix4x4::TRS(t->position(), t->rotation(), Vector3::one());
}

// The inverse is cached until the transform's version changes. The transform pointer is compared
// too, since two transforms may carry the same version number.
Matrix4x4 Camera::worldToCameraMatrix() const {
    const Transform* t = transform();
    if (t != viewFor_ || t->version() != viewVersion_) {  // the camera moved since
        view_ = cameraToWorldMatrix().inverse();
        viewFor_ = t;
        viewVersion_ = t->version();
    }
    return view_;
}

Matrix4x4 Camera::projectionMatrix() const {
    float a = aspect();
    if (orthographic) {
        float h = orthographicSize, w = orthographicSize * a;
        return Matrix4x4::Ortho(-w, w, -h, h, nearClipPlane, farClipPlane);
    }
    return Matrix4x4::Perspective(fieldOfView, a, nearClipPlane, farClipPlane);
}

// Divides the view-space offset by the half extents at that depth, then maps -1..1 to 0..1.
// Orthographic size 5 with aspect 2 gives a half width of 10, so a point 5 to the right lands at x
// 0.75. Behind a perspective camera z is negative and x and y come out mirrored, so check z before
// using them.
Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
    Vector3 v = worldToCameraMatrix().MultiplyPoint(world);
    float halfH = orthographic ? orthographicSize : HalfHeightAtUnit(*this) * v.z;
    float halfW = halfH * aspect();
    // A point in the camera's plane (z 0) under perspective has no image; it lands at the centre.
    float nx = halfW != 0.0f ? v.x / halfW : 0.0f;
    float ny = halfH != 0.0f ? v.y / halfH : 0.0f;
    return {nx * 0.5f + 0.5f, ny * 0.5f + 0.5f, v.z};
}

// Here z is a distance in front of the camera, not a world coordinate. Under perspective a z of 0
// gives the camera's own position, whatever x and y are.
Vector3 Camera::ViewportToWorldPoint(const Vector3& vp) const {
    float halfH = orthographic ? orthographicSize : HalfHeightAtUnit(*this) * vp.z;
    float halfW = halfH * aspect();
    Vector3 view{(vp.x * 2.0f - 1.0f) * halfW, (vp.y * 2.0f - 1.0f) * halfH, vp.z};
    return cameraToWorldMatrix().MultiplyPoint(view);
}

Vector3 Camera::ScreenToViewportPoint(const Vector3& s) const {
    Rect r = pixelRect();
    return {r.width > 0 ? (s.x - r.x) / r.width : 0.0f, r.height > 0 ? (s.y - r.y) / r.height : 0.0f, s.z};
}

Vector3 Camera::ViewportToScreenPoint(const Vector3& vp) const {
    Rect r = pixelRect();
    return {r.x + vp.x * r.width, r.y + vp.y * r.height, vp.z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}
Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

// The ray starts on the near plane, not at the camera. Under perspective its direction runs from
// the camera through the point at depth 1; any positive depth would give the same line.
Ray Camera::ViewportPointToRay(const Vector3& vp) const {
    Ray ray;
    ray.origin = ViewportToWorldPoint({vp.x, vp.y, nearClipPlane});
    if (orthographic) {
        ray.direction = transform()->forward();
    } else {
        Vector3 throughUnit = ViewportToWorldPoint({vp.x, vp.y, 1.0f});
        ray.direction = (throughUnit - transform()->position()).normalized();
    }
    return ray;
}

Ray Camera::ScreenPointToRay(const Vector3& screen) const {
    return ViewportPointToRay(ScreenToViewportPoint(screen));
}

// The tagged camera with the lowest serial wins, and without one the lowest serial overall.
// Serials are compared because allCameras() reorders the list, so list position says nothing about
// age.
Camera* Camera::main() {
    Camera* tagged = nullptr;
    Camera* first = nullptr;
    for (Camera* c : CameraRegistry::Get().enabled) {
        if (!c->isActiveAndEnabled()) continue;
        if (!first || c->serial_.value < first->serial_.value) first = c;
        if (c->CompareTag("MainCamera") && (!tagged || c->serial_.value < tagged->serial_.value)) tagged = c;
    }
    return tagged ? tagged : first;
}

// Sorts the registry in place and returns it by reference, so enabling or disabling a camera while
// walking the result changes the list underneath. The serial settles equal depths, which std::sort
// alone would leave in no fixed order.
const std::vector<Camera*>& Camera::allCameras() {
    auto& list = CameraRegistry::Get().enabled;
    std::sort(list.begin(), list.end(), [](const Camera* a, const Camera* b) {
        if (a->depth != b->depth) return a->depth < b->depth;
        return a->serial_.value < b->serial_.value;
    });
    return list;
}

void Camera::Reflect(TypeBuilder<Camera>& t) {
    t.Field("orthographic", &Camera::orthographic)
        .Field("orthographicSize", &Camera::orthographicSize)
        .Field("fieldOfView", &Camera::fieldOfView)
        .Field("nearClipPlane", &Camera::nearClipPlane)
        .Field("farClipPlane", &Camera::farClipPlane)
        .Field("depth", &Camera::depth)
        .Field("cullingMask", &Camera::cullingMask)
        .Field("clearFlags", &Camera::clearFlags)
        .Field("backgroundColor", &Camera::backgroundColor)
        .Property("pixelWidth", &Camera::pixelWidth)
        .Property("pixelHeight", &Camera::pixelHeight);
}

REGISTER_TYPE(Camera);
