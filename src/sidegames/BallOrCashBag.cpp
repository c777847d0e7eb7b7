/*
 * Sets up what a cup hides by storing its role, colour name and colour, then tinting the renderer
 * if there is one.
 */
#include "sidegames/BallOrCashBag.h"

#include "sidegames/Ball.h"

void BallOrCashBag::Init(bool rightone, const std::string& name, Color c) {
    imRightOne = rightone;
    colorStr = name;
    color = c;
    if (!ren) return;
    // The template's material is shared by every copy: each ball gets its own, once.
    if (!own_ || ren->material() != own_) {
        // With no material to copy, a blank one is made, so own_ is set by the time the colour is
        // written.
        own_ = ren->material() ? std::make_shared<Material>(*ren->material()) : std::make_shared<Material>();
        ren->SetMaterial(own_);
    }
    own_->color = c;
}

void BallOrCashBag::Reflect(TypeBuilder<BallOrCashBag>& t) {
    t.Field("imRightOne", &BallOrCashBag::imRightOne)
        .Field("colorStr", &BallOrCashBag::colorStr)
        .Field("color", &BallOrCashBag::color);
}

REGISTER_TYPE(BallOrCashBag);
REGISTER_TYPE(Ball);
