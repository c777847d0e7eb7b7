// The timed moves of the line's parts (press, knife, carriage, shelf), on scaled game time.
#pragma once
#include "platform/engine.h"

namespace line_motion {

struct Step {
    float value;
    float seconds;
};

// Local y to first.value over first.seconds, then to second.value over second.seconds.
void LocalYSteps(Transform* t, Step first, Step second, bool linear = false);
// World z to `z` over `seconds`.
void WorldZ(Transform* t, float z, float seconds);
// Local rotation to Euler angles over `seconds`.
void LocalRotation(Transform* t, Vector3 euler, float seconds, bool linear);
// Local y to `y` over `seconds`.
void LocalY(Transform* t, float y, float seconds, bool linear = false);

}  // namespace line_motion
