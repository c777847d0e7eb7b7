// The stop trigger under the press: the first blank sheet that enters it starts a print.
#pragma once
#include "platform/engine.h"
#include "platform/physics.h"

class PrintStoper : public Component {
    COMPONENT(PrintStoper)
public:
    void OnTriggerEnter(Collider* other) override;
};

// The cash-box trigger: a stack leader that enters it credits its whole stack.
class DeathChecker : public Component {
    COMPONENT(DeathChecker)
public:
    void OnTriggerEnter(Collider* other) override;
};
