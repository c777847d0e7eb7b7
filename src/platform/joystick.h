// The on-screen joystick: an interface element (the base) with a knob inside it.
//
// - A press on the base takes that pointer: the knob follows it, at most `radius` local units
//   (reference pixels of the canvas) from the base's centre, and value() is the knob's offset
//   over the radius: x right, y up, length at most 1.
// - While the stick is held, `moved` is raised once a frame with the value (a zero value too);
//   when it lets go (pointer up, a lost pointer, the stick hidden or disabled) `released` is
//   raised once and the knob springs back to the centre.
// - On desktop the keys W A S D and the arrow keys hold it as well (a diagonal has length 1);
//   a pointer on the stick takes precedence over the keys. `keyboard` false ignores the keys.
// Implemented in engine/joystick.cpp.
#pragma once
#include "platform/event.h"
#include "platform/math.h"
#include "platform/ui.h"

class Joystick : public Component, public IPointerDownHandler, public IPointerUpHandler, public IDragHandler {
    COMPONENT(Joystick)
public:
    Ref<RectTransform> knob;  // moved inside the base; may be null
    float radius = 110.0f;    // knob travel, local units of the base
    bool keyboard = true;     // W A S D and the arrows on desktop

    Event<float, float> moved;  // every frame while held: value().x, value().y
    Event<> released;           // once when the stick lets go

    Vector2 value() const { return value_; }
    bool held() const { return pointer_ >= 0 || keysHeld_; }
    // The pointer holding the stick, or -1.
    int pointer() const { return pointer_; }

    // The value for a knob offset (local units): clamped to the radius, over the radius.
    static Vector2 ValueFor(Vector2 offset, float radius);
    // The value of the held direction keys (zero without one).
    static Vector2 KeysValue();

    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void Update() override;
    void OnDisable() override;
    static void Reflect(TypeBuilder<Joystick>& t);

private:
    void Follow(Vector2 screen);
    void Let();
    int pointer_ = -1;
    bool keysHeld_ = false;
    Vector2 value_{};
};
