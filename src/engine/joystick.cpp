// The on-screen joystick: the pointer that holds it, the knob, the direction keys on desktop and
// the per-frame report while held.
#include "platform/joystick.h"

#include <cmath>

#include "platform/application.h"
#include "platform/input.h"

// Clamps the offset to the radius, then scales it to length 0 to 1. With radius 50, (30, 40) gives
// (0.6, 0.8) and (100, 0) gives (1, 0). The negated test also rejects a NaN radius.
Vector2 Joystick::ValueFor(Vector2 offset, float radius) {
    if (!(radius > 0.0f)) return {};
    float length = offset.magnitude();
    if (length > radius) offset = offset * (radius / length);
    return offset * (1.0f / radius);
}

Vector2 Joystick::KeysValue() {
    Vector2 v{};
    if (Input::GetKey(KeyCode::D) || Input::GetKey(KeyCode::Right)) v.x += 1.0f;
    if (Input::GetKey(KeyCode::A) || Input::GetKey(KeyCode::Left)) v.x -= 1.0f;
    if (Input::GetKey(KeyCode::W) || Input::GetKey(KeyCode::Up)) v.y += 1.0f;
    if (Input::GetKey(KeyCode::S) || Input::GetKey(KeyCode::Down)) v.y -= 1.0f;
    float length = v.magnitude();
    // Keeps diagonals no faster than straight moves: D and W give (1, 1), shortened to about
    // (0.71, 0.71). Opposite keys cancel out.
    return length > 1.0f ? v * (1.0f / length) : v;
}

void Joystick::Follow(Vector2 screen) {
    auto* base = static_cast<RectTransform*>(transform());
    Vector2 local;
    // If the point can't be converted, the last value and knob position stay.
    if (!base->ScreenToLocal(screen, local)) return;
    const Rect r = base->rect();
    Vector2 centre{r.x + r.width * 0.5f, r.y + r.height * 0.5f};
    value_ = ValueFor(local - centre, radius);
    if (knob) knob->SetAnchoredPosition(value_ * radius);
}

void Joystick::Let() {
    // Read before the reset so that released fires only if the stick was held, and listeners run
    // after the value is back at zero.
    const bool was = held();
    pointer_ = -1;
    keysHeld_ = false;
    value_ = {};
    if (knob) knob->SetAnchoredPosition({});
    if (was) released.Invoke();
}

void Joystick::OnPointerDown(PointerEventData& e) {
    if (pointer_ >= 0) return;  // one finger at a time
    pointer_ = e.pointerId;
    keysHeld_ = false;
    Follow(e.position);
}

void Joystick::OnPointerUp(PointerEventData& e) {
    if (e.pointerId == pointer_) Let();
}

void Joystick::OnDrag(PointerEventData& e) {
    if (e.pointerId == pointer_) Follow(e.position);
}

void Joystick::Update() {
    if (pointer_ >= 0) {
        Vector2 at;
        // Input::GetPointer fails once the pointer ended or Input::Clear dropped it, so the stick
        // lets go even if OnPointerUp never arrives.
        if (!Input::GetPointer(pointer_, at)) {
            Let();
            return;
        }
        Follow(at);
    } else {
        Vector2 keys =
            keyboard && Application::platform() == RuntimePlatform::Desktop ? KeysValue() : Vector2{};
        if (keys.x == 0.0f && keys.y == 0.0f) {
            // keysHeld_ makes the release fire once, not on every idle frame.
            if (keysHeld_) Let();
            return;
        }
        keysHeld_ = true;
        value_ = keys;
        if (knob) knob->SetAnchoredPosition(value_ * radius);
    }
    moved.Invoke(value_.x, value_.y);
}

void Joystick::OnDisable() { Let(); }

void Joystick::Reflect(TypeBuilder<Joystick>& t) {
    t.Field("radius", &Joystick::radius)
        .Field("keyboard", &Joystick::keyboard)
        .Property("value", [](Joystick* j) { return j->value(); })
        .Property("held", [](Joystick* j) { return j->held(); });
}

REGISTER_TYPE(Joystick);
