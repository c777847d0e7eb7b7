// Builds the tap effect container, its sample and its ClickEffect under a UI root.
#include "effects/tap_effects.h"

#include "effects/ClickEffect.h"
#include "platform/camera.h"

namespace tap_effects {

ClickEffect* Install(RectTransform* uiRoot) {
    if (!uiRoot) return nullptr;
    GameObject* box = GameObject::CreateWith<RectTransform>("TapFX", uiRoot);
    auto* container = static_cast<RectTransform*>(box->transform());
    container->Stretch();
    box->SetActive(false);  // wake the effect only once its fields are filled

    Image* sample = ::UI::CreateImage("TapSample", container, {90, 90}, Color{1, 1, 1, 0.6f},
                                      ::UI::RoundedSprite(Color::white(), 45));
    sample->raycastTarget = false;

    auto* fx = box->AddComponent<ClickEffect>();
    fx->fxSample = sample->gameObject();
    fx->fxContainer = container;
    fx->fxRenderCamera = Camera::main();
    box->SetActive(true);
    return fx;
}

}  // namespace tap_effects
