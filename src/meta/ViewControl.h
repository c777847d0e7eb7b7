// The playfield's touch surface: an interface element behind every other one, over the line and
// the top room. A tap on it is the director's speed-up tap (GameManager.点击加速); a horizontal
// drag turns the camera's follow point about the vertical axis while the view is unlocked,
// within 50 degrees either way. Touches on buttons and panels never reach it: the event system
// hands them to what lies on top. One per level scene, reached through `instance`.
#pragma once
#include "platform/engine.h"
#include "platform/ui.h"

class ViewControl : public Component,
                    public IPointerClickHandler,
                    public IBeginDragHandler,
                    public IDragHandler {
    COMPONENT(ViewControl)
public:
    static inline ViewControl* instance = nullptr;
    static constexpr float kYawLimit = 50.0f;

    Ref<Transform> 相机跟随点;  // the camera follow point that drags turn
    bool 锁定视角 = true;       // view locked: drags do nothing
    Vector2 currentPos{}, lastPos{};
    float rotateSpeed = 15.0f;

    // Whether a pointer at `screen` is over the interface rather than this surface.
    bool IsPointerOverUI(Vector2 screen) const;
    void Tap(Vector2 screen);
    void DragStart(Vector2 screen);
    void Drag(Vector2 screen);
    // A yaw in degrees brought into -180 ... 180, and that clamped to the limit.
    static float WrapYaw(float degrees);
    static float ClampYaw(float degrees);

    void OnPointerClick(PointerEventData& e) override;
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void Awake() override;
    void OnDestroy() override;
    static void Reflect(TypeBuilder<ViewControl>& t);
};
