// Tarnwick::FastBehaviour: a base component for work that runs every `updateInterval` seconds
// of game time instead of every frame (IntervalUpdate), with per-frame and enable hooks left to
// derived classes (NewUpdate, NewEnable).
#pragma once
#include "platform/object.h"

namespace Tarnwick {

class FastBehaviour : public Component {
public:
    static constexpr const char* kTypeName = "FastBehaviour";

    float updateInterval = 1.0f;  // seconds between interval updates
    float updateTime = 0.0f;      // game time after which the next one is due
    float updateOffset = 0.0f;    // phase taken when enabled

    virtual void IntervalUpdate() = 0;
    virtual void NewEnable() {}
    virtual void NewUpdate() {}

    float GetUpdateInterval() const { return updateInterval; }
    void SetUpdateInterval(float seconds) { updateInterval = seconds; }

    // Derived classes hook in through NewEnable / NewUpdate.
    void OnEnable() final;
    void Update() final;

    static void Reflect(TypeBuilder<FastBehaviour>& t);
};

}  // namespace Tarnwick
