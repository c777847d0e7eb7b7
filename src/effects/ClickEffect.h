// The tap effect: a copy of fxSample appears under every finger (or mouse press) that touches
// the screen and goes away after fxLifeTime seconds of game time. Copies are recycled through
// `pool` and never destroyed; each active copy's name holds its start time as decimal text. Once
// the copies for the tapping rate are made, a tap allocates nothing.
#pragma once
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

    static constexpr std::size_t kCapacity = 20;  // room kept in both lists from the start
    std::vector<Ref<GameObject>> pool;            // idle copies; the last one expired goes first
    std::vector<Ref<GameObject>> activatedFXList;

    void Awake() override;
    void Update() override;
    void PlayFX(Vector2 screenPoint);

    static void Reflect(TypeBuilder<ClickEffect>& t);
};
