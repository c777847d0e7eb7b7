// What a cup can hide: a coloured ball or the challenge's cash bag. Knows whether it is the
// target of this challenge and the colour it shows.
#pragma once
#include <string>

#include "platform/engine.h"
#include "platform/graphics.h"

class BallOrCashBag : public Component {
    COMPONENT(BallOrCashBag)
public:
    bool imRightOne = false;
    Ref<MeshRenderer> ren;  // absent on a cash bag
    std::string colorStr;
    Color color = Color::white();

    // Stores the three values; with a renderer, its material takes the colour.
    void Init(bool rightone, const std::string& name, Color c);

    static void Reflect(TypeBuilder<BallOrCashBag>& t);
};
