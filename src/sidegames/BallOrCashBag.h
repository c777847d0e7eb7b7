// What a cup can hide: a coloured ball or the challenge's cash bag. Knows whether it is the
// target of this challenge and the colour it shows. A ball is reused from challenge to challenge:
// it makes its own material once and recolours it after that.
#pragma once
#include <memory>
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

    BallOrCashBag() = default;
    // A copy makes its own material when it is first coloured.
    BallOrCashBag(const BallOrCashBag& other)
        : Component(other),
          imRightOne(other.imRightOne),
          ren(other.ren),
          colorStr(other.colorStr),
          color(other.color) {}

    // Stores the three values; with a renderer, its material takes the colour.
    void Init(bool rightone, const std::string& name, Color c);

    static void Reflect(TypeBuilder<BallOrCashBag>& t);

private:
    std::shared_ptr<Material> own_;  // the renderer's material once this ball has made it
};
