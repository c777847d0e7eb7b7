// Console commands of the interface toolkit: click a button or read a label by object path, and
// ask what the interface raycast hits.
//   click PATH       runs the button's click; ERROR when missing, hidden or not interactable
//   text PATH        the label's text
//   ui over X Y      path of the topmost raycast target at screen pixel (X, Y), or "none"
//   ui rect PATH     the element's screen rectangle "x,y,w,h" in pixels
#include "engine/console/commands.h"
#include "engine/runtime.h"
#include "platform/ui.h"

namespace {

using console::Args;
using console::Result;

Result ClickCommand(const Args& a) {
    if (a.size() != 1) return Result::Error("usage: click PATH");
    GameObject* go = engine::FindByPath(a[0]);
    if (!go) return Result::Error("no object at '" + a[0] + "'");
    Button* b = go->GetComponent<Button>();
    if (!b) return Result::Error("'" + a[0] + "' is not a button");
    if (!go->activeInHierarchy()) return Result::Error("'" + a[0] + "' is hidden (not active)");
    if (CanvasGroup::EffectiveAlpha(go) <= 0.0f)
        return Result::Error("'" + a[0] + "' is hidden (canvas group alpha 0)");
    if (!b->IsInteractable()) return Result::Error("'" + a[0] + "' is not interactable");
    b->Press();
    return Result::Ok();
}

Result TextCommand(const Args& a) {
    if (a.size() != 1) return Result::Error("usage: text PATH");
    GameObject* go = engine::FindByPath(a[0]);
    if (!go) return Result::Error("no object at '" + a[0] + "'");
    Text* t = go->GetComponent<Text>();
    if (!t) return Result::Error("'" + a[0] + "' has no Text");
    return Result::Value(t->text());
}

bool ParsePoint(const std::string& xs, const std::string& ys, Vector2& out) {
    double x, y;
    if (!reflect::ParseDouble(xs, x) || !reflect::ParseDouble(ys, y)) return false;
    out = {static_cast<float>(x), static_cast<float>(y)};
    return true;
}

Result UiCommand(const Args& a) {
    Vector2 p;
    if (a.size() == 3 && a[0] == "over") {
        if (!ParsePoint(a[1], a[2], p)) return Result::Error("usage: ui over X Y (screen pixels)");
        GameObject* hit = EventSystem::RaycastTop(p);
        return Result::Value(hit ? hit->path() : "none");
    }
    if (a.size() == 2 && a[0] == "rect") {
        GameObject* go = engine::FindByPath(a[1]);
        if (!go) return Result::Error("no object at '" + a[1] + "'");
        auto* rt = dynamic_cast<RectTransform*>(go->transform());
        if (!rt) return Result::Error("'" + a[1] + "' has no RectTransform");
        Rect r = rt->screenRect();
        return Result::Value(reflect::FloatText(r.x, true) + "," + reflect::FloatText(r.y, true) + "," +
                             reflect::FloatText(r.width, true) + "," + reflect::FloatText(r.height, true));
    }
    return Result::Error("usage: ui over X Y | ui rect PATH");
}

const bool kRegistered [[maybe_unused]] = (console::AddCommandSet([](console::Interpreter& in) {
                                               in.AddCommand("click", ClickCommand, "click PATH");
                                               in.AddCommand("text", TextCommand, "text PATH");
                                               in.AddCommand("ui", UiCommand, "ui over X Y | ui rect PATH");
                                           }),
                                           true);

}  // namespace
