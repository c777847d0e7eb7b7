// The publisher's cross-promotion widget. It shows when a level scene starts, unless the first
// tutorial (the second seal and the first thickness) is not done yet or level 3 was just reloaded
// in place, and it goes away at the third speed-up tap. A side game on screen puts it away until
// the line is back. One per level scene.
#pragma once
#include "platform/engine.h"

class CrossProm : public Component {
    COMPONENT(CrossProm)
public:
    int tapIndex = 0;  // speed-up taps counted

    void Start() override;

    // A speed-up tap (the director announces each): counts it, hides the widget from the third.
    void Hide();

    static void Reflect(TypeBuilder<CrossProm>& t);

private:
    bool awayForSideGame_ = false;  // shown when a side game came on screen
};
