// Turns its object to face a target every frame (the guide arrow towards the room's camera).
#pragma once
#include "platform/engine.h"

class TargetCam : public Component {
    COMPONENT(TargetCam)
public:
    Ref<Transform> target;

    void Update() override;
    static void Reflect(TypeBuilder<TargetCam>& t);
};
