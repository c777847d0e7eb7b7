// Follow camera with a camera offset: keeps its object (a camera or a camera rig) at a target,
// smoothed per frame, optionally looking at it, and shifted by an offset in its own axes that
// other components move (the line per level, the cup game per challenge).
//
// Each LateUpdate:
//   anchor   -> target position + followOffset (rotated by the target when followInTargetSpace),
//               approached by the smoothing; without a target the anchor stays where the
//               object stood when it started
//   rotation -> looking from the anchor at target + lookAtOffset (lookAtTarget), else unchanged
//   position =  anchor + rotation * offset   (offset: x right, y up, z ahead of the camera)
//   offset   -> offsetGoal by clamp(offsetApproachRate x frame time, 0, 1) of the remaining
//               distance, while an approach is set (ApproachOffset)
// Times are unscaled by default, so the view does not speed up or freeze with the time scale.
#pragma once
#include "platform/math.h"
#include "platform/object.h"

class FollowCamera : public Component {
    COMPONENT(FollowCamera)
public:
    enum class Smoothing { None, Lerp, SmoothDamp };

    Ref<Transform> target;             // followed (and looked at); null: stay in place
    Vector3 followOffset{};            // anchor relative to the target
    bool followInTargetSpace = false;  // followOffset turns with the target
    Smoothing smoothing = Smoothing::Lerp;
    float followSpeed = 5.0f;  // Lerp: fraction clamp(followSpeed x dt, 0, 1) per frame
    float smoothTime = 0.3f;   // SmoothDamp: about the time to reach the target
    bool lookAtTarget = false;
    Vector3 lookAtOffset{};  // looked-at point relative to the target (world axes)
    bool useUnscaledTime = true;

    // The camera offset in the object's own axes, applied after following and looking.
    Vector3 offset{};
    // Moving the offset over time: toward offsetGoal while approachingOffset.
    Vector3 offsetGoal{};
    float offsetApproachRate = 3.0f;
    bool approachingOffset = false;

    // Sets the offset at once and ends any approach.
    void SetOffset(const Vector3& o);
    // From now on, each frame moves the offset by clamp(rate x dt, 0, 1) of the way to `goal`.
    void ApproachOffset(const Vector3& goal, float rate);
    void ApproachOffsetZ(float z) { ApproachOffset({0, 0, z}, offsetApproachRate); }
    // Puts the object where the smoothing and the offset approach are heading, at once.
    void SnapToTarget();

    // Where the anchor is heading: target + followOffset (the current anchor without a target).
    Vector3 desiredAnchor() const;
    const Vector3& anchor() const { return anchor_; }

    // One step of the per-frame approach: `from` moved by clamp(rate x dt, 0, 1) of the way to `to`.
    static Vector3 Approach(const Vector3& from, const Vector3& to, float rate, float dt);
    // Critically damped spring toward `to`; `velocity` carries over between calls.
    static Vector3 SmoothDamp(const Vector3& from, const Vector3& to, Vector3& velocity, float smoothTime,
                              float dt);

    void Start() override;
    void LateUpdate() override;

    static void Reflect(TypeBuilder<FollowCamera>& t);

private:
    void Place();
    void InitAnchor();

    Vector3 anchor_{};
    Vector3 velocity_{};
    bool anchored_ = false;
};
