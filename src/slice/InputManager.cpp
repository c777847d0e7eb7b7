/*
 * Collects drag movement and hands it to the game once per frame.
 */
#include "slice/InputManager.h"

namespace Carvelon {

using TemplateKit::Events;

void InputManager::Reflect(TypeBuilder<InputManager>& t) {
    t.Property("horizontal", [](InputManager*) { return InputManager::horizontal; });
}

// Pointer events arrive in the input phase, before every Update.
void Touchpad::Update() {
    InputManager::horizontal = _pixelDelta;
    // Cleared after the hand-over so a drag moves the knife for one frame.
    _pixelDelta = 0.0f;
}

void Touchpad::OnPointerDown(PointerEventData&) { Events::PointerDown.Invoke(); }
void Touchpad::OnPointerUp(PointerEventData&) { Events::PointerUp.Invoke(); }
// A later drag event in the same frame replaces the earlier one; a delta of 100 at sensitivity 1
// gives 0.1.
void Touchpad::OnDrag(PointerEventData& e) { _pixelDelta = e.delta.x * 0.001f * sensitivity; }

void Touchpad::Reflect(TypeBuilder<Touchpad>& t) {
    t.Field("sensitivity", &Touchpad::sensitivity).Field("_pixelDelta", &Touchpad::_pixelDelta);
}

REGISTER_TYPE(InputManager);
REGISTER_TYPE(Touchpad);

}  // namespace Carvelon
