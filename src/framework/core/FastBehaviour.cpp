// Interval updates of Tarnwick::FastBehaviour.
#include "framework/core/FastBehaviour.h"

#include <cmath>

#include "platform/time.h"

namespace Tarnwick {

// Compares game time with a stored due time and runs IntervalUpdate at most once per Update, ahead
// of NewUpdate, so intervals missed during a long frame are not caught up.
void FastBehaviour::OnEnable() {
    // Enabled at 7.25 s with an interval of 2, the offset is 1.25. The guard keeps a zero interval
    // away from fmod, which would return NaN.
    updateOffset = updateInterval > 0.0f
                       ? static_cast<float>(std::fmod(Time::time(), static_cast<double>(updateInterval)))
                       : 0.0f;
    NewEnable();
}

void FastBehaviour::Update() {
    double now = Time::time();
    if (now > static_cast<double>(updateTime)) {
        updateTime = static_cast<float>(now) + updateInterval + updateOffset;
        IntervalUpdate();
    }
    NewUpdate();
}

void FastBehaviour::Reflect(TypeBuilder<FastBehaviour>& t) {
    t.Field("updateInterval", &FastBehaviour::updateInterval)
        .Field("updateTime", &FastBehaviour::updateTime)
        .Field("updateOffset", &FastBehaviour::updateOffset);
}

}  // namespace Tarnwick
