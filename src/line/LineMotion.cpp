/*
 * Turns each requested move into a tween that is started and left to run, or does nothing when the
 * transform is null. Callers get no handle back, so they must time their own waits to the seconds
 * they pass.
 */
#include "line/LineMotion.h"
#include "framework/core/ease.h"

#include "platform/tween.h"

namespace line_motion {

namespace {
Tarnwick::EaseType EaseOf(bool linear) {
    return linear ? Tarnwick::EaseType::Linear : Tarnwick::EaseType::QuadEaseOut;
}
}  // namespace

void LocalYSteps(Transform* t, Step first, Step second, bool linear) {
    if (!t) return;
    Tween::NewSequence()
        .Append(Tween::LocalMoveY(t, first.value, first.seconds).SetEase(EaseOf(linear)))
        .Append(Tween::LocalMoveY(t, second.value, second.seconds).SetEase(EaseOf(linear)))
        .SetTarget(t);
}

// No ease is set here, so this move runs on the tween library's default curve, unlike the other
// moves.
void WorldZ(Transform* t, float z, float seconds) {
    if (t) Tween::MoveZ(t, z, seconds);
}

void LocalRotation(Transform* t, Vector3 euler, float seconds, bool linear) {
    if (t) Tween::LocalRotate(t, euler, seconds).SetEase(EaseOf(linear));
}

void LocalY(Transform* t, float y, float seconds, bool linear) {
    if (t) Tween::LocalMoveY(t, y, seconds).SetEase(EaseOf(linear));
}

}  // namespace line_motion
