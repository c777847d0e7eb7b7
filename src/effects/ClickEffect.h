// The tap effect: a copy of fxSample appears under every finger (or mouse press) that touches
// the screen and goes away after fxLifeTime seconds of game time. Copies are recycled through
// `pool` and never destroyed; each active copy's name holds its start time as decimal text.
#pragma once
#include <deque>
#include <vector>

#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/ui.h"

class ClickEffect : public Component {
    COMPONENT(ClickEffect)
public:
    Ref<GameObject> fxSample;
    float fxLifeTime = 1.0f;
    Ref<RectTransform> fxContainer;
    Ref<Camera> fxRenderCamera;

    std::deque<Ref<GameObject>> pool;
    std::vector<Ref<GameObject>> activatedFXList;

    void Awake() override;
    void Update() override;
    void PlayFX(Vector2 screenPoint);

    static void Reflect(TypeBuilder<ClickEffect>& t);
};
