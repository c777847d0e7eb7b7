// Follow camera: the smoothed anchor at the target, the look-at, the camera offset and its
// per-frame approach.
#include "platform/follow_camera.h"

#include <algorithm>
#include <cmath>

#include "platform/time.h"

// Keeps a camera at an offset from a smoothed anchor that trails the target. Each LateUpdate moves
// the offset toward its goal, then the anchor toward desiredAnchor, and Place finally turns both
// into a position and rotation. InitAnchor runs before the anchor is used in every path, so the
// first frame does not glide in from a default position. Approach and SmoothDamp are the two
// smoothing steps; SmoothDamp carries its speed between frames in velocity_.
Vector3 FollowCamera::Approach(const Vector3& from, const Vector3& to, float rate, float dt) {
    return from + (to - from) * mathf::Clamp01(rate * dt);
}

Vector3 FollowCamera::SmoothDamp(const Vector3& from, const Vector3& to, Vector3& velocity, float smoothTime,
                                 float dt) {
    // With no time passed, position and velocity both stay as they are.
    if (dt <= 0.0f) return from;
    // Keeps the division below away from zero.
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * dt;
    // Approximates exp(-x), so the remaining gap shrinks smoothly even when dt is large.
    float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    Vector3 change = from - to;
    Vector3 temp = (velocity + change * omega) * dt;
    velocity = (velocity - temp * omega) * decay;
    Vector3 out = to + (change + temp) * decay;
    // A positive product means the result lies beyond the target, seen from where this step began.
    if (Vector3::Dot(to - from, out - to) > 0.0f) {  // overshot: stop at the target
        out = to;
        velocity = Vector3::zero();
    }
    return out;
}

void FollowCamera::SetOffset(const Vector3& o) {
    offset = o;
    // Otherwise the next LateUpdate would pull the offset back toward the old goal.
    approachingOffset = false;
}

void FollowCamera::ApproachOffset(const Vector3& goal, float rate) {
    offsetGoal = goal;
    offsetApproachRate = rate;
    approachingOffset = true;
}

Vector3 FollowCamera::desiredAnchor() const {
    Transform* t = target.get();
    // Without a target the anchor is its own goal, so the camera holds its place.
    if (!t) return anchor_;
    Vector3 o = followInTargetSpace ? t->rotation() * followOffset : followOffset;
    return t->position() + o;
}

void FollowCamera::InitAnchor() {
    if (anchored_) return;
    anchored_ = true;
    anchor_ = target ? desiredAnchor() : transform()->position();
}

void FollowCamera::Place() {
    Transform* self = transform();
    Quaternion rot = self->rotation();
    if (lookAtTarget && target) {
        Vector3 dir = target->position() + lookAtOffset - anchor_;
        // A direction of almost no length gives no usable rotation, so the current one stays.
        if (dir.sqrMagnitude() > 1e-10f) rot = Quaternion::LookRotation(dir);
    }
    // The offset turns with the camera, so rot must be final before the position is computed.
    self->SetPositionAndRotation(anchor_ + rot * offset, rot);
}

void FollowCamera::SnapToTarget() {
    InitAnchor();
    anchor_ = desiredAnchor();
    // Leftover speed would carry the anchor off the target on the next SmoothDamp step.
    velocity_ = Vector3::zero();
    if (approachingOffset) offset = offsetGoal;
    Place();
}

void FollowCamera::Start() {
    InitAnchor();
    Place();
}

void FollowCamera::LateUpdate() {
    float dt = useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime();
    InitAnchor();
    // The flag stays set after arrival, so later changes to offsetGoal are still followed. A rate
    // of 5 at dt = 0.02 closes a tenth of the gap per frame.
    if (approachingOffset) offset = Approach(offset, offsetGoal, offsetApproachRate, dt);
    if (target) {
        Vector3 goal = desiredAnchor();
        switch (smoothing) {
            case Smoothing::None:
                anchor_ = goal;
                break;
            case Smoothing::Lerp:
                anchor_ = Approach(anchor_, goal, followSpeed, dt);
                break;
            case Smoothing::SmoothDamp:
                anchor_ = SmoothDamp(anchor_, goal, velocity_, smoothTime, dt);
                break;
        }
    }
    Place();
}

void FollowCamera::Reflect(TypeBuilder<FollowCamera>& t) {
    t.Field("target", &FollowCamera::target)
        .Field("followOffset", &FollowCamera::followOffset)
        .Field("followInTargetSpace", &FollowCamera::followInTargetSpace)
        .Field("smoothing", &FollowCamera::smoothing)
        .Field("followSpeed", &FollowCamera::followSpeed)
        .Field("smoothTime", &FollowCamera::smoothTime)
        .Field("lookAtTarget", &FollowCamera::lookAtTarget)
        .Field("lookAtOffset", &FollowCamera::lookAtOffset)
        .Field("useUnscaledTime", &FollowCamera::useUnscaledTime)
        .Field("offset", &FollowCamera::offset)
        .Field("offsetGoal", &FollowCamera::offsetGoal)
        .Field("offsetApproachRate", &FollowCamera::offsetApproachRate)
        .Field("approachingOffset", &FollowCamera::approachingOffset)
        .Method("SetOffset", &FollowCamera::SetOffset)
        .Method("ApproachOffset", &FollowCamera::ApproachOffset)
        .Method("ApproachOffsetZ", &FollowCamera::ApproachOffsetZ)
        .Method("SnapToTarget", &FollowCamera::SnapToTarget);
}

REGISTER_TYPE(FollowCamera);
