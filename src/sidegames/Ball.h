// Marks the ball template of the cup challenge; no behaviour.
#pragma once
#include "platform/engine.h"

class Ball : public Component {
    COMPONENT(Ball)
public:
    static void Reflect(TypeBuilder<Ball>&) {}
};
