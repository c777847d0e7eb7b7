#include "sidegames/BallOrCashBag.h"

#include "sidegames/Ball.h"

void BallOrCashBag::Init(bool rightone, const std::string& name, Color c) {
    imRightOne = rightone;
    colorStr = name;
    color = c;
    if (!ren) return;
    // The template's material is shared by every copy: each ball gets its own.
    auto material =
        ren->material() ? std::make_shared<Material>(*ren->material()) : std::make_shared<Material>();
    material->color = c;
    ren->SetMaterial(std::move(material));
}

void BallOrCashBag::Reflect(TypeBuilder<BallOrCashBag>& t) {
    t.Field("imRightOne", &BallOrCashBag::imRightOne)
        .Field("colorStr", &BallOrCashBag::colorStr)
        .Field("color", &BallOrCashBag::color);
}

REGISTER_TYPE(BallOrCashBag);
REGISTER_TYPE(Ball);
