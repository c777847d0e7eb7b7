// The interface raycast, the event system (pointer down / up / click / drag / enter / exit),
// buttons, the renderer's draw list, and the frame hooks that drive them.
//
// Raycast: root canvases top-down (overlays above camera canvases, higher sorting order above
// lower, newer above older at equal order); inside a canvas the last drawn hit wins.
#include <algorithm>
#include <cmath>

#include "engine/runtime.h"
#include "engine/ui/ui_internal.h"
#include "platform/input.h"

namespace {

// Turns pointer events into handler calls on interface objects, keeps button looks in step, and
// flattens the canvases into batched vertices. Dispatch refreshes the canvases, routes events to
// HandleDown, HandleMove or HandleUp, which raycast, update the Pointer record and call handlers,
// and then reapplies button transitions. Buttons take these calls like other handlers and keep
// pressed and hovered flags, from which ApplyTransition derives a tint that BuildDrawList
// multiplies in. Raycasting and drawing share one canvas sort and one tree walk, so hit order
// follows paint order. Pointers, enabled buttons and scratch lists live in one static EventState.
struct Pointer {
    int id = 0;
    Vector2 pos{};
    bool known = false, down = false, released = false;
    Vector2 pressPos{};
    Ref<GameObject> press, clickTarget, drag, hover;
    bool dragging = false, eligible = false;
};

// The two canvas lists are separate so that a raycast never refills the list BuildDrawList is
// iterating.
struct EventState {
    std::vector<Pointer> pointers;
    std::vector<Button*> buttons;
    std::vector<RaycastResult> hits;   // scratch
    std::vector<Canvas*> canvases;     // scratch of the draw list
    std::vector<Canvas*> rayCanvases;  // scratch of the raycast
};
// Built on the first call, so it is ready even for code that runs during static initialisation.
EventState& ES() {
    static EventState s;
    return s;
}

// Finds the record for an id or adds one. The reference lasts only until another id is added,
// since push_back may move the vector, so Dispatch looks it up again for each event.
Pointer& PointerFor(int id) {
    auto& ps = ES().pointers;
    for (Pointer& p : ps)
        if (p.id == id) return p;
    ps.push_back({});
    ps.back().id = id;
    return ps.back();
}

// The first object from `start` up whose active, enabled component implements T.
template <class T>
GameObject* FindHandler(GameObject* start, T** out = nullptr) {
    // A disabled handler does not stop the climb: the search goes on to the next component and
    // then to the parents. A null start gives null.
    for (Transform* t = start ? start->transform() : nullptr; t; t = t->parent())
        for (const auto& c : t->gameObject()->components())
            if (auto* h = dynamic_cast<T*>(c.get()); h && c->isActiveAndEnabled()) {
                if (out) *out = h;
                return t->gameObject();
            }
    return nullptr;
}

// T on exactly this object.
template <class T>
T* HandlerOn(GameObject* go) {
    // Null is accepted so callers can pass a Ref's get() straight in, whether or not it still
    // refers to something.
    if (!go) return nullptr;
    for (const auto& c : go->components())
        if (auto* h = dynamic_cast<T*>(c.get()); h && c->isActiveAndEnabled()) return h;
    return nullptr;
}

// Takes a snapshot of the pointer, so it matters when it is called: later changes to press, drag
// or dragging do not show in an event already built.
PointerEventData EventFor(const Pointer& p, Vector2 delta, GameObject* hit) {
    PointerEventData e;
    e.pointerId = p.id;
    e.position = p.pos;
    e.delta = delta;
    e.pressPosition = p.pressPos;
    e.pointerCurrentRaycast = hit;
    e.pointerPress = p.press.get();
    e.pointerDrag = p.drag.get();
    e.dragging = p.dragging;
    e.eligibleForClick = p.eligible;
    return e;
}

// Hover belongs to the nearest ancestor with an enter handler, so moving between two children of
// one button sends nothing. An object that handles only exit is never recorded here and gets no
// exit call.
void UpdateHover(Pointer& p, GameObject* hit, Vector2 delta) {
    GameObject* now = FindHandler<IPointerEnterHandler>(hit);
    GameObject* before = p.hover.get();
    if (now == before) return;
    PointerEventData e = EventFor(p, delta, hit);
    if (auto* h = HandlerOn<IPointerExitHandler>(before)) h->OnPointerExit(e);
    p.hover = now;
    if (auto* h = HandlerOn<IPointerEnterHandler>(now)) h->OnPointerEnter(e);
}

void ProcessDrag(Pointer& p, Vector2 delta, GameObject* hit) {
    GameObject* drag = p.drag.get();
    if (!p.down || !drag) return;
    // Distance is measured from the press, not from the last move, so slow drags add up: with a
    // threshold of 5, two moves of 3 pixels in one direction start a drag at 6.
    if (!p.dragging && Vector2::Distance(p.pos, p.pressPos) >= EventSystem::pixelDragThreshold) {
        PointerEventData e = EventFor(p, delta, hit);
        if (auto* h = HandlerOn<IBeginDragHandler>(drag)) h->OnBeginDrag(e);
        p.dragging = true;
        // With a button inside a draggable list, press is the button and drag is the list: the
        // button gets its pointer up here and can no longer be clicked. If both are the same
        // object, the press stays eligible and a click may still follow the drag.
        if (p.press.get() != drag) {  // dragging something else cancels the press
            if (auto* h = HandlerOn<IPointerUpHandler>(p.press.get())) h->OnPointerUp(e);
            p.eligible = false;
            p.press = nullptr;
        }
    }
    // The move that begins a drag also delivers the first OnDrag. The event is built again because
    // dragging, and perhaps press, have just changed.
    if (p.dragging) {
        PointerEventData e = EventFor(p, delta, hit);
        if (auto* h = HandlerOn<IDragHandler>(drag)) h->OnDrag(e);
    }
}

void HandleMove(Pointer& p, Vector2 pos) {
    // The first sighting of a pointer has no earlier position, so its delta is zero rather than a
    // jump from the origin.
    Vector2 delta = p.known ? pos - p.pos : Vector2{};
    p.pos = pos;
    p.known = true;
    GameObject* hit = EventSystem::RaycastTop(pos);
    UpdateHover(p, hit, delta);
    ProcessDrag(p, delta, hit);
}

// canceled: the pointer was dropped (focus loss): released, but no click.
void HandleUp(Pointer& p, Vector2 pos, bool canceled) {
    // A release at a new position is played as a move first, so hover and drag see the final
    // point. A press at (10, 10) released at (200, 10) with no move between can still begin a
    // drag, which then ends below.
    if (!p.known || !(p.pos == pos)) HandleMove(p, pos);
    GameObject* hit = EventSystem::RaycastTop(pos);
    // Built before the fields are cleared, so the up, click and end drag handlers still see what
    // was pressed and dragged.
    PointerEventData e = EventFor(p, {}, hit);
    if (p.down) {
        if (auto* h = HandlerOn<IPointerUpHandler>(p.press.get())) h->OnPointerUp(e);
        GameObject* clickNow = FindHandler<IPointerClickHandler>(hit);
        // A click needs press and release to resolve to the same click handler, though the
        // graphics hit may be different children of it. The lookup runs after OnPointerUp, so a
        // handler disabled there gets no click.
        if (!canceled && p.eligible && clickNow && clickNow == p.clickTarget.get())
            if (auto* h = HandlerOn<IPointerClickHandler>(clickNow)) h->OnPointerClick(e);
        if (p.dragging)
            if (auto* h = HandlerOn<IEndDragHandler>(p.drag.get())) h->OnEndDrag(e);
    }
    p.down = p.dragging = p.eligible = false;
    p.press = p.clickTarget = p.drag = nullptr;
    // Stays set until the next Dispatch, which then drops a touch. Meanwhile
    // IsPointerOverGameObject still answers for the lifted finger.
    p.released = true;
    // A lifted finger leaves whatever it was over; the mouse stays where it is.
    UpdateHover(p, p.id == 0 ? hit : nullptr, {});
}

void HandleDown(Pointer& p, Vector2 pos) {
    // Closes the old press at its last position as canceled, so its object gets pointer up and, if
    // dragging, end drag, but no click.
    if (p.down) HandleUp(p, p.pos, true);  // a release we never heard of
    Vector2 delta = p.known ? pos - p.pos : Vector2{};
    p.pos = pos;
    p.known = true;
    // The forced release above may have set this; left set, the next Dispatch would erase a touch
    // that is still held.
    p.released = false;
    GameObject* hit = EventSystem::RaycastTop(pos);
    // Hover comes before the press is recorded, so a new touch sends enter before down.
    UpdateHover(p, hit, delta);
    p.down = true;
    p.pressPos = pos;
    p.dragging = false;
    p.eligible = true;
    IPointerDownHandler* dh = nullptr;
    GameObject* downObj = FindHandler<IPointerDownHandler>(hit, &dh);
    GameObject* clickObj = FindHandler<IPointerClickHandler>(hit);
    // Without a down handler the click handler stands in as the pressed object, so it still
    // receives pointer up. The two can differ, such as a down handler on a child and a click
    // handler on its parent.
    p.press = downObj ? downObj : clickObj;
    p.clickTarget = clickObj;
    p.drag = FindHandler<IDragHandler>(hit);
    PointerEventData e = EventFor(p, delta, hit);
    if (dh) dh->OnPointerDown(e);
}

// Polls every enabled button, because fields such as interactable and colors can change without
// any call to the button.
void ApplyButtonTransitions() {
    auto& bs = ES().buttons;
    for (std::size_t i = 0; i < bs.size(); ++i) bs[i]->ApplyTransition();
}

Color32 Tinted(Color32 c, const Color& t, float alpha) {
    auto ch = [](std::uint8_t v, float m) {
        return static_cast<std::uint8_t>(std::lround(mathf::Clamp(static_cast<float>(v) * m, 0.0f, 255.0f)));
    };
    return {ch(c.r, t.r), ch(c.g, t.g), ch(c.b, t.b), ch(c.a, t.a * alpha)};
}

}  // namespace

// ---- raycast -----------------------------------------------------------------------------------

void uiinternal::SortedRootCanvases(std::vector<Canvas*>& out) {
    // Sorted back to front, which is paint order; RaycastAll reads it from the end. The canvas
    // kind outranks the number: a camera canvas with order 10 still comes before an overlay with
    // order 0.
    out.clear();
    for (Canvas* c : CanvasList())
        if (c->isRootCanvas() && c->isActiveAndEnabled()) out.push_back(c);
    std::sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
        bool ao = a->renderMode == RenderMode::ScreenSpaceOverlay,
             bo = b->renderMode == RenderMode::ScreenSpaceOverlay;
        if (ao != bo) return !ao;
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        return a->order() < b->order();
    });
}

void EventSystem::RaycastAll(Vector2 screen, std::vector<RaycastResult>& out) {
    out.clear();
    auto& canvases = ES().rayCanvases;
    uiinternal::SortedRootCanvases(canvases);
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        Canvas* canvas = *it;
        std::size_t first = out.size();
        uiinternal::WalkCanvas(canvas, [&](GameObject* go, const uiinternal::NodeState& s) {
            if (!s.blocksRaycasts || (s.clipped && !s.clip.Contains(screen))) return;
            for (const auto& c : go->components()) {
                auto* g = dynamic_cast<Graphic*>(c.get());
                // Alpha is not tested here, so a fully transparent graphic that is a raycast
                // target still takes hits although BuildDrawList skips it.
                if (!g || !g->enabled() || !g->raycastTarget) continue;
                RectTransform* rt = g->rectTransform();
                Vector2 local;
                // The point is taken into the rect's own space, so rotated and scaled elements are
                // tested exactly. If the transform cannot be inverted, the graphic is not hit.
                if (rt && uiinternal::InverseAffine(s.toScreen, screen, local) && rt->rect().Contains(local))
                    out.push_back({go, g, canvas});
            }
        });
        // Only this canvas's share is reversed, so hits from higher canvases stay in front. Hits
        // walked as A then B end up as B, A, with the later drawn one first.
        std::reverse(out.begin() + static_cast<long>(first), out.end());
    }
}

GameObject* EventSystem::RaycastTop(Vector2 screen) {
    auto& hits = ES().hits;
    RaycastAll(screen, hits);
    return hits.empty() ? nullptr : hits.front().gameObject;
}

bool EventSystem::IsPointerOverGameObject(int pointerId) {
    if (pointerId < 0) {
        // The mouse: pointer 0, or a phone's finger that drives it. Input knows where it is.
        bool seen = Input::GetMouseButton(0) || Input::GetMouseButtonUp(0);
        for (const Pointer& p : ES().pointers) seen = seen || (p.id == 0 && p.known);
        return seen && RaycastTop(Input::mousePosition()) != nullptr;
    }
    for (const Pointer& p : ES().pointers) {
        if (p.id != pointerId || !p.known) continue;
        // A touch counts while it is down and through the frame of its release, so code reacting
        // to the lifted finger can still tell it was on the interface.
        if (pointerId != 0 && !p.down && !p.released) return false;
        return RaycastTop(p.pos) != nullptr;
    }
    return false;
}

// ---- dispatch ----------------------------------------------------------------------------------

void EventSystem::Dispatch() {
    EventState& st = ES();
    // Touches released last frame are gone; the mouse keeps its position.
    st.pointers.erase(std::remove_if(st.pointers.begin(), st.pointers.end(),
                                     [](const Pointer& p) { return p.released && p.id != 0; }),
                      st.pointers.end());
    // Must follow the erase above, which relies on last frame's flags.
    for (Pointer& p : st.pointers) p.released = false;
    // The raycasts below depend on the canvas layout, so it is brought up to date before the first
    // event.
    UI::RefreshCanvases();
    const std::vector<PointerEvent>& events = Input::pointerEventsThisFrame();
    for (std::size_t i = 0; i < events.size(); ++i) {  // handlers may inject more for the next frame
        // Copied, so the event does not depend on the list staying in place while handlers run.
        const PointerEvent ev = events[i];
        Pointer& p = PointerFor(ev.id);
        switch (ev.kind) {
            case PointerEvent::Down:
                HandleDown(p, ev.position);
                break;
            case PointerEvent::Move:
                HandleMove(p, ev.position);
                break;
            case PointerEvent::Up:
                HandleUp(p, ev.position, ev.canceled);
                break;
        }
    }
    ApplyButtonTransitions();
}

// Forgets the pointers without sending up or exit. Buttons stay registered, as they add and remove
// themselves in OnEnable and OnDisable.
void EventSystem::Reset() { ES().pointers.clear(); }

namespace {
// Input applies the frame's events on its first read, so the order of Input-phase hooks does not
// matter here.
const bool kHooked [[maybe_unused]] = (engine::AddHook(engine::Phase::Input, [] { EventSystem::Dispatch(); }),
                                       engine::AddHook(engine::Phase::Reset, [] { EventSystem::Reset(); }),
                                       engine::AddHook(engine::Phase::LateAnimate,
                                                       [] {
                                                           // Second pass of the frame, so changes made after
                                                           // the Input phase still reach the button tints.
                                                           UI::RefreshCanvases();
                                                           ApplyButtonTransitions();
                                                       }),
                                       true);
}  // namespace

// ---- buttons -----------------------------------------------------------------------------------

int UIEvent::AddListener(std::function<void()> fn) {
    listeners_.emplace_back(nextId_, std::move(fn));
    // Ids only count up, so removing an id twice has no effect on later listeners.
    return nextId_++;
}

void UIEvent::RemoveListener(int id) {
    listeners_.erase(
        std::remove_if(listeners_.begin(), listeners_.end(), [id](const auto& l) { return l.first == id; }),
        listeners_.end());
}

void UIEvent::Invoke() {
    // A listener removed during the call still runs this time, and one added waits for the next
    // Invoke.
    auto copy = listeners_;  // listeners may add or remove listeners
    for (auto& l : copy)
        if (l.second) l.second();
}

bool Button::IsInteractable() const { return interactable && isActiveAndEnabled() && GroupsInteractable(); }

bool Button::GroupsInteractable() const {
    const Transform* t = transform();
    if (!t) return true;
    // The group lookup is repeated only when the key no longer holds for this transform; otherwise
    // the stored answer is returned.
    if (!groupsKey_.Holds(t)) {
        groupsInteractable_ = CanvasGroup::EffectiveInteractable(gameObject());
        groupsKey_.Store(t);
    }
    return groupsInteractable_;
}

Button::SelectionState Button::currentState() const {
    // The order of these tests is the priority: a button that is held and hovered shows Pressed,
    // and one that is not interactable shows Disabled whatever its flags say.
    if (!IsInteractable()) return SelectionState::Disabled;
    if (pressed_) return SelectionState::Pressed;
    if (hovered_) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

// Clicks from code: runs the listeners at once without touching the pressed look, and returns
// false if the button cannot be used.
bool Button::Press() {
    if (!IsInteractable()) return false;
    onClick.Invoke();
    return true;
}

Image* Button::image() const { return dynamic_cast<Image*>(targetGraphic.get()); }

void Button::Awake() {
    if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
}

void Button::OnEnable() {
    auto& bs = ES().buttons;
    // The list holds plain pointers, one per enabled button. The search prevents duplicates, and
    // OnDisable must take the entry out again.
    if (std::find(bs.begin(), bs.end(), this) == bs.end()) bs.push_back(this);
    ApplyTransition();
}

void Button::OnDisable() {
    auto& bs = ES().buttons;
    bs.erase(std::remove(bs.begin(), bs.end(), this), bs.end());
    // Handlers on a disabled component are skipped, so the matching up or exit may never arrive;
    // without this the button could come back looking pressed.
    pressed_ = hovered_ = false;
}

void Button::OnPointerDown(PointerEventData&) {
    if (!IsInteractable()) return;
    pressed_ = true;
    ApplyTransition();
}

void Button::OnPointerUp(PointerEventData&) {
    // Cleared without asking IsInteractable, so a button switched off while held does not stay
    // pressed. This also runs when a drag of another object cancels the press.
    pressed_ = false;
    ApplyTransition();
}

void Button::OnPointerClick(PointerEventData&) {
    // Dispatch checks only that the component is active and enabled, so a button that is not
    // interactable still receives the click, and keeps it from its parents, but does nothing.
    if (IsInteractable()) onClick.Invoke();
}

void Button::OnPointerEnter(PointerEventData&) {
    // Recorded even while not interactable, so the highlight appears as soon as the button becomes
    // usable under the pointer.
    hovered_ = true;
    ApplyTransition();
}

void Button::OnPointerExit(PointerEventData&) {
    hovered_ = false;
    ApplyTransition();
}

void Button::ApplyTransition() {
    Graphic* g = targetGraphic.get();
    if (!g) return;
    SelectionState s = currentState();
    if (transition == Transition::ColorTint) {
        Color c = s == SelectionState::Disabled      ? colors.disabledColor
                  : s == SelectionState::Pressed     ? colors.pressedColor
                  : s == SelectionState::Highlighted ? colors.highlightedColor
                                                     : colors.normalColor;
        g->tint = c * colors.colorMultiplier;
        return;
    }
    // Clears any tint left from an earlier ColorTint transition.
    g->tint = Color::white();
    if (transition == Transition::SpriteSwap)
        if (auto* im = dynamic_cast<Image*>(g))
            im->overrideSprite = s == SelectionState::Disabled      ? spriteState.disabledSprite
                                 : s == SelectionState::Pressed     ? spriteState.pressedSprite
                                 : s == SelectionState::Highlighted ? spriteState.highlightedSprite
                                                                    : nullptr;
}

void Button::Reflect(TypeBuilder<Button>& t) {
    t.Field("interactable", &Button::interactable)
        .Field("transition", &Button::transition)
        .Property("IsInteractable", &Button::IsInteractable)
        .Method("Press", &Button::Press);
}
REGISTER_TYPE(Button);

// ---- draw list ---------------------------------------------------------------------------------

void UI::BuildDrawList(UIDrawList& out) {
    out.Clear();
    auto& canvases = ES().canvases;
    uiinternal::SortedRootCanvases(canvases);
    for (Canvas* canvas : canvases) {
        uiinternal::WalkCanvas(canvas, [&](GameObject* go, const uiinternal::NodeState& s) {
            // Skips only this node's graphics.
            if (s.alpha <= 0) return;
            for (const auto& c : go->components()) {
                auto* g = dynamic_cast<Graphic*>(c.get());
                if (!g || !g->enabled()) continue;
                const std::vector<UIVertex>& mesh = g->GetMesh();
                if (mesh.empty()) continue;
                std::shared_ptr<Texture> tex = g->mainTexture();
                // Untextured graphics get a white texture, so they take the same path as textured
                // ones and can share batches with each other.
                if (!tex) tex = WhiteTexture();
                std::size_t first = out.vertices.size();
                float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
                bool shows = false;
                for (const UIVertex& v : mesh) {
                    // Vertices are moved to screen space here, so elements with different
                    // transforms can share a batch.
                    Vector3 p = s.toScreen.MultiplyPoint(v.position);
                    const Color32 c = Tinted(v.color, g->tint, s.alpha);
                    shows = shows || c.a > 0;
                    minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
                    minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
                    out.vertices.push_back({{p.x, p.y, 0}, c, v.uv0});
                }
                // Nothing to see: transparent throughout, or wholly outside its clip.
                if (!shows || (s.clipped && (maxX <= s.clip.x || minX >= s.clip.xMax() || maxY <= s.clip.y ||
                                             minY >= s.clip.yMax()))) {
                    // Takes back the vertices just added: with first at 12 and a mesh of 6, the
                    // size returns from 18 to 12. Merging below relies on this, since a batch is
                    // one unbroken run of vertices.
                    out.vertices.resize(first);
                    continue;
                }
                UIDrawBatch* last = out.batches.empty() ? nullptr : &out.batches.back();
                // Only the last batch may grow, which keeps paint order: textures A, B, A make
                // three batches, as joining the two A's would draw one of them on the wrong side
                // of B. The clip rectangle is compared only when clipping is on.
                if (last && last->texture == tex && last->canvas == canvas && last->clipped == s.clipped &&
                    (!s.clipped || last->clip == s.clip)) {
                    last->vertexCount += mesh.size();
                } else {
                    UIDrawBatch b;
                    b.texture = std::move(tex);
                    b.firstVertex = first;
                    b.vertexCount = mesh.size();
                    b.clipped = s.clipped;
                    b.clip = s.clip;
                    b.canvas = canvas;
                    out.batches.push_back(std::move(b));
                }
            }
        });
    }
}
