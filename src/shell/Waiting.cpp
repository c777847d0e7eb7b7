// The floating "$" label the director shows over credited notes (and the count-money game over
// its counted ones).
#include "shell/Waiting.h"

#include "framework/pooling/Poolable.h"
#include "platform/camera.h"

void Waiting::Show(Transform* follow, const std::string& text, Vector3 withOffset, bool withJitter,
                   Camera* view) {
    target = follow;
    offset = withOffset;
    // Drawn once per showing and kept, so the label sits a little off the note without shaking
    // from frame to frame.
    jitter = withJitter ? Vector3{Random::Range(-0.2f, 0.2f), Random::Range(-0.2f, 0.2f), 0} : Vector3{};
    age = 0;
    camera_ = view ? view : Camera::main();
    Canvas* canvas = GetComponentInParent<Canvas>();
    canvas_ = canvas ? canvas->rootCanvas() : nullptr;
    onCanvas_ = dynamic_cast<RectTransform*>(transform()) != nullptr;
    if (label) label->SetText("$" + text);
    // Places the label now instead of at the next LateUpdate; age is 0 here, so it starts with no
    // rise.
    Place();
    if (auto* p = GetComponent<Tarnwick::Pooling::Poolable>()) p->KillAfter(lifetime);
}

void Waiting::Place() {
    if (!camera_) camera_ = Camera::main();
    Camera* cam = camera_.get();
    Canvas* canvas = canvas_.get();
    // Without a target, as after OnKill, the label stays where it was last put, while its age
    // keeps running.
    if (!cam || !onCanvas_ || !target || !canvas) return;
    Vector3 screen = cam->WorldToScreenPoint(target->position() + offset + jitter);
    Vector2 local = canvas->ScreenToCanvas({screen.x, screen.y});
    // The rise is added after projection, in canvas units, so the note's distance does not change
    // it: at age 0.5 of a lifetime of 1, 80 * 0.5 = 40 units.
    transform()->SetLocalPosition({local.x, local.y + rise * (age / lifetime), 0});
}

void Waiting::LateUpdate() {
    age += Time::deltaTime();
    Place();
}

void Waiting::Reflect(TypeBuilder<Waiting>& t) {
    t.Field("age", &Waiting::age).Field("lifetime", &Waiting::lifetime).Field("label", &Waiting::label);
}

REGISTER_TYPE(Waiting);
