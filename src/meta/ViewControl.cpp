// The playfield surface: what counts as over the interface, the speed-up tap and the drag that
// turns the follow point.
#include "meta/ViewControl.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/application.h"
#include "platform/input.h"
#include "shell/GameManager.h"

// Turns pointer events on the playfield into speed-up taps and camera turns. Clicks that are not
// drags go to Tap; a drag goes through DragStart, which sets the reference point, then Drag, which
// turns the follow point by the movement since the last position. Each path first asks
// IsPointerOverUI, and drags also need the view unlocked.
void ViewControl::Awake() { instance = this; }

void ViewControl::OnDestroy() {
    if (instance == this) instance = nullptr;
}

bool ViewControl::IsPointerOverUI(Vector2 screen) const {
    std::vector<RaycastResult> hits;
    EventSystem::RaycastAll(screen, hits);
    // A hit on this surface anywhere in the list counts as playfield, not only a topmost one.
    for (const RaycastResult& hit : hits)
        if (hit.gameObject == gameObject()) return false;
    if (Application::isMobilePlatform()) {
        if (Input::touchCount() == 0) return false;
        return EventSystem::IsPointerOverGameObject(Input::GetTouch(0).fingerId);
    }
    return EventSystem::IsPointerOverGameObject();
}

void ViewControl::Tap(Vector2 screen) {
    if (IsPointerOverUI(screen)) return;
    if (GameManager::instance) GameManager::instance->点击加速();
}

void ViewControl::DragStart(Vector2 screen) {
    if (锁定视角 || IsPointerOverUI(screen)) return;
    // Without this, the first step would be measured from where the previous drag ended.
    lastPos = screen;
}

void ViewControl::Drag(Vector2 screen) {
    if (锁定视角 || IsPointerOverUI(screen)) return;
    currentPos = screen;
    if (Transform* point = 相机跟随点.get()) {
        // Moving 20 pixels right in a 0.02 s frame at speed 15 turns the point by +6 degrees.
        const float degrees = -(lastPos.x - currentPos.x) * Time::deltaTime() * rotateSpeed;
        point->SetRotation(Quaternion::AngleAxis(degrees, Vector3::up()) * point->rotation());
        const Vector3 e = point->eulerAngles();
        point->SetEulerAngles({e.x, ClampYaw(e.y), e.z});
    }
    lastPos = currentPos;
}

float ViewControl::WrapYaw(float degrees) {
    float d = std::fmod(degrees + 180.0f, 360.0f);
    // fmod keeps the sign, so negative remainders are lifted by a full turn: -200 gives -20, then
    // 340, then 160. An input of 180 comes out as -180.
    if (d < 0.0f) d += 360.0f;
    return d - 180.0f;
}

// Wrapping must come first: 340 means -20 and stays within the limit, while clamping 340 directly
// would give 50.
float ViewControl::ClampYaw(float degrees) { return std::clamp(WrapYaw(degrees), -kYawLimit, kYawLimit); }

// A drag ends on the surface too; it is no tap.
void ViewControl::OnPointerClick(PointerEventData& e) {
    if (!e.dragging) Tap(e.position);
}

void ViewControl::OnBeginDrag(PointerEventData& e) { DragStart(e.position); }

void ViewControl::OnDrag(PointerEventData& e) { Drag(e.position); }

void ViewControl::Reflect(TypeBuilder<ViewControl>& t) {
    t.Field("锁定视角", &ViewControl::锁定视角)
        .Field("rotateSpeed", &ViewControl::rotateSpeed)
        .Field("相机跟随点", &ViewControl::相机跟随点)
        .Property(
            "yaw",
            [](ViewControl* v) { return v->相机跟随点 ? WrapYaw(v->相机跟随点->eulerAngles().y) : 0.0f; })
        .Method("Tap", &ViewControl::Tap)
        .Static("ClampYaw", &ViewControl::ClampYaw);
}

REGISTER_TYPE(ViewControl);
