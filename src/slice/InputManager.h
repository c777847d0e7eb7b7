// Player input of the slice game. The Touchpad is a screen-wide interface element under the
// panels: it raises PointerDown and PointerUp, and turns drags into the knife's movement for
// the frame, InputManager::horizontal (0 in frames without a drag).
#pragma once
#include "platform/engine.h"
#include "platform/template_kit.h"
#include "platform/ui.h"

namespace Carvelon {

class InputManager : public Component {
    COMPONENT(Carvelon::InputManager)
public:
    static inline float horizontal = 0.0f;
    static void Reflect(TypeBuilder<InputManager>& t);
};

class Touchpad : public Component, public IPointerDownHandler, public IPointerUpHandler, public IDragHandler {
    COMPONENT(Carvelon::Touchpad)
public:
    float sensitivity = 1.0f;
    float _pixelDelta = 0.0f;

    void Update() override;
    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    static void Reflect(TypeBuilder<Touchpad>& t);
};

}  // namespace Carvelon
