// Safe-area shifts, the camera's width fit and the screen shake.
#include "effects/ScreenFit.h"

#include <algorithm>
#include <cmath>

#include "effects/ui_style.h"
#include "platform/application.h"
#include "platform/time.h"
#include "platform/world_reset.h"

// Four independent components that adjust placement or view as the game runs. The shift and the
// shake remember what they added last, so they can take it back without losing moves made by
// others, while the view fit works from its fixed reference each time. The belt turns the followed
// transform's movement into a texture offset. A request for a shake on arrival waits in a
// file-level flag until the next ScreenShake starts.
void SafeAreaShift::Apply() {
    const int w = Screen::width(), h = Screen::height();
    if (w == width_ && h == height_) return;
    auto* rt = dynamic_cast<RectTransform*>(transform());
    Canvas* canvas = rt ? rt->rootCanvas() : nullptr;
    // Leaves before the size is stored, so an element without a canvas tries again on the next
    // Update.
    if (!canvas) return;
    width_ = w;
    height_ = h;
    canvas->Refresh();
    const Rect safe = ui_style::SafeArea(w, h);
    const float scale = std::max(canvas->scaleFactor(), 1e-3f);
    // Screen pixels to canvas units: with 120 pixels cut off at the top and a scale of 2, the
    // element moves down by 60.
    const float inset = top ? -(static_cast<float>(h) - safe.yMax()) / scale : safe.y / scale;
    // Whatever moved the element since keeps its move; only the inset changes.
    const Vector2 now = rt->anchoredPosition();
    rt->SetAnchoredPosition({now.x, now.y - applied_ + inset});
    applied_ = inset;
}

void SafeAreaShift::Reflect(TypeBuilder<SafeAreaShift>& t) { t.Field("top", &SafeAreaShift::top); }

REGISTER_TYPE(SafeAreaShift);

void ViewFit::LateUpdate() {
    Camera* cam = GetComponent<Camera>();
    if (!cam) return;
    const float aspect = cam->aspect();
    float fov = referenceFov;
    if (aspect > 0 && aspect < referenceAspect) {
        // Keeps the horizontal view: at 9:20 the half-height tangent grows by 1.25, so 50 degrees
        // become about 60.5.
        const float half = std::tan(referenceFov * 0.5f * mathf::Deg2Rad) * referenceAspect / aspect;
        fov = 2.0f * std::atan(half) * mathf::Rad2Deg;
    }
    cam->fieldOfView = fov;
}

void ViewFit::Reflect(TypeBuilder<ViewFit>& t) {
    t.Field("referenceAspect", &ViewFit::referenceAspect).Field("referenceFov", &ViewFit::referenceFov);
}

REGISTER_TYPE(ViewFit);

namespace {
bool gShakeOnArrival = false;
// Exists only to register the reset at startup, so a pending request does not outlive the world it
// was made in.
const bool kForgetArrival = [] {
    WorldReset::Add([] { gShakeOnArrival = false; });
    return true;
}();
}  // namespace

void ScreenShake::ShakeOnArrival() { gShakeOnArrival = true; }

void ScreenShake::Awake() { instance = this; }

void ScreenShake::Start() {
    if (!gShakeOnArrival) return;
    gShakeOnArrival = false;
    Shake(0.12f, 0.45f);
}

void ScreenShake::OnDestroy() {
    // The next scene's camera may already have taken the place in its Awake; only the current
    // owner clears it.
    if (instance == this) instance = nullptr;
}

void ScreenShake::Shake(float strength, float seconds) {
    // What is left of a running shake competes with the new one: 0.12 with a third of its time
    // left counts as 0.04, so a new 0.08 wins.
    strength_ = std::max(strength_ * (duration_ > 0 ? left_ / duration_ : 0.0f), strength);
    duration_ = left_ = std::max(seconds, 0.01f);
}

void ScreenShake::LateUpdate() {
    Transform* t = transform();
    // Take back the last jolt unless something placed the camera since (a follow camera does
    // every frame).
    if (joltApplied_ && t->position() == written_) t->SetPosition(t->position() - jolt_);
    joltApplied_ = false;
    if (left_ <= 0) return;
    left_ = std::max(0.0f, left_ - Time::unscaledDeltaTime());
    const float k = strength_ * (left_ / duration_);
    // Its own numbers: a shake must not move the game's random sequence.
    auto next = [this] {
        seed_ = seed_ * 1664525u + 1013904223u;
        return static_cast<float>(seed_ >> 8) / 8388608.0f - 1.0f;  // -1 .. 1
    };
    // Turned into the camera's own axes, so the picture moves sideways and, half as much, up and
    // down.
    jolt_ = t->rotation() * Vector3{next() * k, next() * k * 0.5f, 0};
    t->SetPosition(t->position() + jolt_);
    written_ = t->position();
    joltApplied_ = true;
}

void ScreenShake::Reflect(TypeBuilder<ScreenShake>& t) { t.Method("Shake", &ScreenShake::Shake); }

REGISTER_TYPE(ScreenShake);

void BeltScroll::Start() {
    if (follow) last_ = follow->position();
    started_ = follow != nullptr;
}

void BeltScroll::LateUpdate() {
    if (!follow) return;
    const Vector3 now = follow->position();
    if (!started_) {
        last_ = now;
        started_ = true;
        return;
    }
    const float moved = Vector3::Dot(now - last_, transform()->forward());
    // Stored before the jump test, so a jump is dropped once and scrolling goes on from the new
    // place.
    last_ = now;
    if (std::abs(moved) > 1.0f || tileLength <= 0) return;
    // 0.05 units on a 0.25 tile shift the offset by -0.2; whole tiles are cut off, so it stays
    // between -1 and 1.
    offset_ = std::fmod(offset_ - moved / tileLength, 1.0f);
    if (auto* mr = GetComponent<MeshRenderer>())
        if (auto m = mr->material()) m->SetFloat("_OffsetY", offset_);
}

void BeltScroll::Reflect(TypeBuilder<BeltScroll>& t) {
    t.Field("follow", &BeltScroll::follow)
        .Field("tileLength", &BeltScroll::tileLength)
        .Property("offset", [](BeltScroll* b) { return b->offset(); });
}

REGISTER_TYPE(BeltScroll);
