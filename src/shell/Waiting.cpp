// The floating "$" label the director shows over credited notes (and the count-money game over
// its counted ones).
#include "shell/Waiting.h"

#include "framework/pooling/Poolable.h"
#include "platform/camera.h"

void Waiting::Show(Transform* follow, const std::string& text, Vector3 withOffset, bool withJitter) {
    target = follow;
    offset = withOffset;
    jitter = withJitter ? Vector3{Random::Range(-0.2f, 0.2f), Random::Range(-0.2f, 0.2f), 0} : Vector3{};
    age = 0;
    if (label) label->SetText("$" + text);
    Place();
    if (auto* p = GetComponent<Tarnwick::Pooling::Poolable>()) p->KillAfter(lifetime);
}

void Waiting::Place() {
    Camera* cam = Camera::main();
    auto* rect = dynamic_cast<RectTransform*>(transform());
    Canvas* canvas = GetComponentInParent<Canvas>();
    if (!cam || !rect || !target || !canvas) return;
    Vector3 screen = cam->WorldToScreenPoint(target->position() + offset + jitter);
    Vector2 local = canvas->rootCanvas()->ScreenToCanvas({screen.x, screen.y});
    rect->SetLocalPosition({local.x, local.y + rise * (age / lifetime), 0});
}

void Waiting::LateUpdate() {
    age += Time::deltaTime();
    Place();
}

void Waiting::Reflect(TypeBuilder<Waiting>& t) {
    t.Field("age", &Waiting::age).Field("lifetime", &Waiting::lifetime).Field("label", &Waiting::label);
}

REGISTER_TYPE(Waiting);
