/*
 * Keeps a price text over a bag by projecting the bag's point to the screen and back onto the
 * label's canvas. Show records the current parent as home, and LateUpdate compares against it each
 * frame, so Show must run again after the bag is moved to a new parent.
 */
#include "sidegames/CashShow.h"

#include "platform/application.h"

void CashShow::Show(const std::string& text) {
    value_ = text;
    home_ = transform()->parent();
    if (!label && labelParent) {
        label = UI::CreateLabel("CashShow", labelParent.get(), {420, 110}, {0, 0}, text, fontSize, color);
        label->gameObject()->AddComponent<Shadow>()->effectDistance = {3, -3};
    }
    if (label) label->SetText(text);
    LateUpdate();
}

void CashShow::LateUpdate() {
    if (!label) return;
    bool shown = view && transform()->parent() == home_.get();
    if (shown) {
        Vector3 screen = view->WorldToScreenPoint(transform()->position() + offset);
        Canvas* canvas = label->canvas();
        // A point behind the camera has a negative depth but still yields x and y, which would put
        // the price at a false spot.
        shown = screen.z > 0 && canvas;
        if (shown) {
            Vector2 local = canvas->ScreenToCanvas({screen.x, screen.y});
            Vector3 world = canvas->transform()->TransformPoint({local.x, local.y, 0});
            label->transform()->SetPosition(world);
        }
    }
    if (label->gameObject()->activeSelf() != shown) label->gameObject()->SetActive(shown);
}

void CashShow::OnDisable() {
    // A label made here hangs under labelParent, so hiding the bag would not hide it.
    if (label) label->gameObject()->SetActive(false);
}

void CashShow::OnDestroy() {
    if (label) Destroy(label->gameObject());
}

void CashShow::Reflect(TypeBuilder<CashShow>& t) {
    t.Property("value", [](CashShow* c) { return c->value(); }).Field("label", &CashShow::label);
}

REGISTER_TYPE(CashShow);
