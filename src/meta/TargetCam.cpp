// Facing the target.
#include "meta/TargetCam.h"

void TargetCam::Update() {
    if (!target) return;
    const Vector3 to = target->position();
    // At the same spot there is no direction to look in, so the last facing is kept.
    if (Vector3::Distance(to, transform()->position()) > 0.0001f) transform()->LookAt(to);
}

void TargetCam::Reflect(TypeBuilder<TargetCam>& t) { t.Field("target", &TargetCam::target); }

REGISTER_TYPE(TargetCam);
