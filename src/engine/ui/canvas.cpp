// Interface layout: rect transforms (anchors, pivot, size), root canvases that cover the screen,
// canvas scalers, canvas groups and rect masks.
//
// The layout is eager: a setter moves this transform's local position at once and realigns the
// children whose anchor reference depends on this rect. Local positions written through the
// Transform API are read back into anchoredPosition (OnPlacementChanged).
#include <algorithm>
#include <cmath>

#include "engine/ui/ui_internal.h"
#include "platform/application.h"
#include "platform/camera.h"
#include "platform/log.h"

// ---- rect transforms ---------------------------------------------------------------------------

RectTransform::RectTransform(const RectTransform& o)
    : Transform(o),
      anchorMin_(o.anchorMin_),
      anchorMax_(o.anchorMax_),
      pivot_(o.pivot_),
      anchoredPosition_(o.anchoredPosition_),
      sizeDelta_(o.sizeDelta_),
      size_(o.size_),
      appliedLocal_(o.localPosition()) {
    notifyPlacement_ = true;
}

// Zero when the parent has no rect, so anchor spans then contribute nothing and Realign makes
// size_ equal sizeDelta_.
Vector2 RectTransform::ParentSize() const {
    auto* p = dynamic_cast<const RectTransform*>(parent());
    return p ? p->size_ : Vector2{};
}

// Finds the point, in the parent's local space, that anchoredPosition_ is measured from. The pivot
// picks a spot between the two anchors: with anchors 0.25 and 0.75, pivot 0, and a parent rect at
// x = -100 of width 200, a.x is 0.25 and the reference is -100 + 50 = -50.
Vector2 RectTransform::AnchorReference() const {
    auto* p = dynamic_cast<const RectTransform*>(parent());
    if (!p) return {};
    Rect pr = p->rect();
    Vector2 a{anchorMin_.x + (anchorMax_.x - anchorMin_.x) * pivot_.x,
              anchorMin_.y + (anchorMax_.y - anchorMin_.y) * pivot_.y};
    return {pr.x + pr.width * a.x, pr.y + pr.height * a.y};
}

// Pushes the anchored position into the base transform. z is taken from the current local position
// because the layout works in x and y alone.
void RectTransform::ApplyLocal() {
    Vector3 lp = localPosition();
    Vector2 ref = AnchorReference();
    Vector3 want{ref.x + anchoredPosition_.x, ref.y + anchoredPosition_.y, lp.z};
    // Recorded before the write, so that OnPlacementChanged can later tell a position set by the
    // layout from one set through the Transform API.
    appliedParent_ = parent();
    appliedLocal_ = want;
    if (!(want == lp)) {
        // SetLocalPosition can call back into OnPlacementChanged; the flag stops it from treating
        // the layout's own write as an outside move.
        applying_ = true;
        SetLocalPosition(want);
        applying_ = false;
    }
}

// Recomputes size, then position, then the subtree. The order matters: children read this size_
// and rect() for their own size and anchor reference. Example: parent width 800, anchors 0.25 to
// 0.75 and sizeDelta -20 give 800 * 0.5 - 20 = 380. A child that is not a RectTransform ends the
// recursion on its branch.
void RectTransform::Realign() {
    Vector2 ps = ParentSize();
    size_ = {ps.x * (anchorMax_.x - anchorMin_.x) + sizeDelta_.x,
             ps.y * (anchorMax_.y - anchorMin_.y) + sizeDelta_.y};
    ApplyLocal();
    for (Transform* c : children())
        if (auto* rc = dynamic_cast<RectTransform*>(c)) rc->Realign();
}

// Sorts an outside change into three cases: a new parent, a move in x or y, or a change that
// leaves both as they were. The first two may rewrite anchoredPosition_ so that the next
// ApplyLocal reproduces the placement instead of undoing it.
void RectTransform::OnPlacementChanged() {
    if (applying_) return;
    Vector3 lp = localPosition();
    if (parent() != appliedParent_) {
        appliedParent_ = parent();
        if (lp == appliedLocal_) {
            Realign();  // re-parented keeping the local placement: the anchors decide
            return;
        }
        // Inverts ApplyLocal: local x 30 against a reference of -50 gives an anchored x of 80.
        // Realign must still follow, since the size depends on the new parent.
        anchoredPosition_ = Vector2{lp.x, lp.y} - AnchorReference();  // kept its world placement
        appliedLocal_ = lp;
        Realign();
        return;
    }
    // A plain move changes neither the size nor the rect the children are anchored to, so no
    // Realign is needed here.
    if (lp.x != appliedLocal_.x || lp.y != appliedLocal_.y) {
        anchoredPosition_ = Vector2{lp.x, lp.y} - AnchorReference();
        appliedLocal_ = lp;
    } else {
        // z has no anchored counterpart, but it must stay in step because the re-parenting test
        // above compares all three components.
        appliedLocal_.z = lp.z;
    }
}

void RectTransform::SetAnchorMin(Vector2 v) {
    anchorMin_ = v;
    Realign();
}
void RectTransform::SetAnchorMax(Vector2 v) {
    anchorMax_ = v;
    Realign();
}
// Both anchors are stored before the single Realign, so the subtree never gets laid out with one
// new and one old anchor.
void RectTransform::SetAnchors(Vector2 min, Vector2 max) {
    anchorMin_ = min;
    anchorMax_ = max;
    Realign();
}
// The pivot weights the anchor reference, so the position is recomputed even though
// anchoredPosition_ keeps its value.
void RectTransform::SetPivot(Vector2 v) {
    pivot_ = v;
    Realign();
}
// ApplyLocal is enough: neither this size nor the children's references depend on the anchored
// position, so the subtree is left alone.
void RectTransform::SetAnchoredPosition(Vector2 v) {
    anchoredPosition_ = v;
    ApplyLocal();
}
void RectTransform::SetSizeDelta(Vector2 v) {
    sizeDelta_ = v;
    Realign();
}

// offsetMin = anchoredPosition - sizeDelta * pivot; offsetMax = anchoredPosition + sizeDelta * (1 - pivot).
Vector2 RectTransform::offsetMin() const {
    return {anchoredPosition_.x - sizeDelta_.x * pivot_.x, anchoredPosition_.y - sizeDelta_.y * pivot_.y};
}
Vector2 RectTransform::offsetMax() const {
    return {anchoredPosition_.x + sizeDelta_.x * (1 - pivot_.x),
            anchoredPosition_.y + sizeDelta_.y * (1 - pivot_.y)};
}
// Moves the lower corner and keeps offsetMax fixed. With sizeDelta 100, pivot 0.5 and anchored 0,
// the offsets are -50 and 50; setting the minimum to -30 gives d = 20, sizeDelta 80 and anchored
// 10, hence offsets -30 and 50.
void RectTransform::SetOffsetMin(Vector2 v) {
    Vector2 d = v - offsetMin();
    sizeDelta_ = sizeDelta_ - d;
    anchoredPosition_ = anchoredPosition_ + Vector2{d.x * (1 - pivot_.x), d.y * (1 - pivot_.y)};
    Realign();
}
// Mirror of SetOffsetMin with the lower corner fixed. From offsets -50 and 50 at pivot 0.5,
// setting the maximum to 70 gives sizeDelta 120 and anchored 10, hence -50 and 70.
void RectTransform::SetOffsetMax(Vector2 v) {
    Vector2 d = v - offsetMax();
    sizeDelta_ = sizeDelta_ + d;
    anchoredPosition_ = anchoredPosition_ + Vector2{d.x * pivot_.x, d.y * pivot_.y};
    Realign();
}

// Solves Realign's size formula for sizeDelta_ on one axis. For a size of 300 under a parent 800
// wide with anchors 0.25 to 0.75, sizeDelta is 300 - 400 = -100. The size is not pinned: with
// anchors apart, a later parent resize changes it again.
void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    Vector2 ps = ParentSize();
    if (axis == Axis::Horizontal)
        sizeDelta_.x = size - ps.x * (anchorMax_.x - anchorMin_.x);
    else
        sizeDelta_.y = size - ps.y * (anchorMax_.y - anchorMin_.y);
    Realign();
}

// Makes the rect match the parent's. The pivot can stay as it is, because with anchors 0 and 1 the
// reference lies at that same fraction of the parent.
void RectTransform::Stretch() {
    anchorMin_ = {0, 0};
    anchorMax_ = {1, 1};
    anchoredPosition_ = {};
    sizeDelta_ = {};
    Realign();
}

// Corner order is (min, min), (min, max), (max, max), (max, min), going round the edge, so
// neighbours in the array share a side.
void RectTransform::GetLocalCorners(Vector3 out[4]) const {
    Rect r = rect();
    out[0] = {r.x, r.y, 0};
    out[1] = {r.x, r.yMax(), 0};
    out[2] = {r.xMax(), r.yMax(), 0};
    out[3] = {r.xMax(), r.y, 0};
}

void RectTransform::GetWorldCorners(Vector3 out[4]) const {
    GetLocalCorners(out);
    const Matrix4x4& m = localToWorldMatrix();
    for (int i = 0; i < 4; ++i) out[i] = m.MultiplyPoint(out[i]);
}

Canvas* RectTransform::rootCanvas() const { return uiinternal::RootCanvasOf(this); }

// Composes local transforms from this object upwards, each parent multiplied on the left. The root
// canvas's own transform is left out, so its world placement does not enter the result. Without a
// canvas the world matrix stands in.
Matrix4x4 RectTransform::localToCanvasMatrix() const {
    Canvas* c = rootCanvas();
    if (!c) return localToWorldMatrix();
    const Transform* root = c->transform();
    Matrix4x4 m;
    for (const Transform* t = this; t && t != root; t = t->parent())
        m = Matrix4x4::TRS(t->localPosition(), t->localRotation(), t->localScale()) * m;
    return m;
}

Matrix4x4 RectTransform::localToScreenMatrix() const {
    Canvas* c = rootCanvas();
    if (!c) return localToWorldMatrix();
    // Must come before the matrices are built: Refresh may change the scale factor and realign the
    // whole tree, including this transform. It also means that a const query can move things.
    c->Refresh();
    return uiinternal::CanvasScreenMatrix(c) * localToCanvasMatrix();
}

void RectTransform::GetScreenCorners(Vector2 out[4]) const {
    Vector3 local[4];
    GetLocalCorners(local);
    Matrix4x4 m = localToScreenMatrix();
    for (int i = 0; i < 4; ++i) {
        Vector3 p = m.MultiplyPoint(local[i]);
        out[i] = {p.x, p.y};
    }
}

// Axis-aligned bounds of the four corners, so for a rotated element this is larger than the
// element itself. ContainsScreenPoint tests in local space instead and follows the rotation.
Rect RectTransform::screenRect() const {
    Vector2 c[4];
    GetScreenCorners(c);
    return uiinternal::Bounds2D(c);
}

// Returns false and leaves local unwritten when the matrix cannot be inverted, for example when an
// axis is scaled to zero.
bool RectTransform::ScreenToLocal(Vector2 screen, Vector2& local) const {
    return uiinternal::InverseAffine(localToScreenMatrix(), screen, local);
}

bool RectTransform::ContainsScreenPoint(Vector2 screen) const {
    Vector2 local;
    return ScreenToLocal(screen, local) && rect().Contains(local);
}

void RectTransform::Reflect(TypeBuilder<RectTransform>& t) {
    // Writes go through the setters so that each one updates the layout; size is derived, and
    // therefore has no setter.
    t.Property("anchoredPosition", &RectTransform::anchoredPosition, &RectTransform::SetAnchoredPosition)
        .Property("sizeDelta", &RectTransform::sizeDelta, &RectTransform::SetSizeDelta)
        .Property("anchorMin", &RectTransform::anchorMin, &RectTransform::SetAnchorMin)
        .Property("anchorMax", &RectTransform::anchorMax, &RectTransform::SetAnchorMax)
        .Property("pivot", &RectTransform::pivot, &RectTransform::SetPivot)
        .Property("size", &RectTransform::size);
}
REGISTER_TYPE(RectTransform);

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(const RectTransform* rect, Vector2 screen,
                                                              const Camera*, Vector2& local) {
    // The camera argument is ignored: the root canvas already supplies the screen mapping in every
    // render mode. A null rect gives false.
    return rect && rect->ScreenToLocal(screen, local);
}

bool RectTransformUtility::RectangleContainsScreenPoint(const RectTransform* rect, Vector2 screen,
                                                        const Camera*) {
    return rect && rect->ContainsScreenPoint(screen);
}

// Goes through the canvas plane: world to canvas-local, drop z, then to pixels. Without a canvas,
// world x and y are taken as pixels.
Vector2 RectTransformUtility::WorldToScreenPoint(const RectTransform* any, const Vector3& world) {
    Canvas* c = any ? any->rootCanvas() : nullptr;
    if (!c) return {world.x, world.y};
    c->Refresh();
    Vector3 local = c->transform()->InverseTransformPoint(world);
    return c->CanvasToScreen({local.x, local.y});
}

// ---- canvases ----------------------------------------------------------------------------------

namespace uiinternal {

// A function-local static is built on first use, so registration does not depend on the
// initialisation order of other translation units. The pointers are non-owning; OnEnable adds them
// and OnDisable removes them.
std::vector<Canvas*>& CanvasList() {
    static std::vector<Canvas*> list;
    return list;
}

// Each canvas found on the way up replaces the last, so the topmost one wins. The enabled state is
// not considered here.
Canvas* RootCanvasOf(const Transform* t) {
    Canvas* found = nullptr;
    for (; t; t = t->parent())
        if (Canvas* c = t->gameObject()->GetComponent<Canvas>()) found = c;
    return found;
}

// Matrix form of CanvasToScreen: screen = px + (p - r) * sf. With r.x = -480, sf = 2 and px.x = 0
// the translation is 960, so canvas x 0 lands at pixel 960. The canvas's world placement plays no
// part.
Matrix4x4 CanvasScreenMatrix(const Canvas* c) {
    float sf = c->scaleFactor();
    RectTransform* rt = c->rectTransform();
    Rect r = rt ? rt->rect() : Rect{};
    Matrix4x4 m;
    m.at(0, 0) = sf;
    m.at(1, 1) = sf;
    m.at(2, 2) = sf;
    Rect px = c->pixelRect();
    m.at(0, 3) = px.x - r.x * sf;
    m.at(1, 3) = px.y - r.y * sf;
    return m;
}

Rect Bounds2D(const Vector2 c[4]) {
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (int i = 1; i < 4; ++i) {
        x0 = std::min(x0, c[i].x);
        x1 = std::max(x1, c[i].x);
        y0 = std::min(y0, c[i].y);
        y1 = std::max(y1, c[i].y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

// Solves the 2x2 system for x and y, taking the source z as 0. With scale 2 and translation 960 on
// x, p.x = 1000 gives 40 / 2 = 20. A near-zero determinant means the plane is seen as a line or
// point; out is then untouched.
bool InverseAffine(const Matrix4x4& m, Vector2 p, Vector2& out) {
    float a = m.at(0, 0), b = m.at(0, 1), c = m.at(1, 0), d = m.at(1, 1);
    float det = a * d - b * c;
    if (std::fabs(det) < 1e-12f) return false;
    float x = p.x - m.at(0, 3), y = p.y - m.at(1, 3);
    out = {(d * x - b * y) / det, (-c * x + a * y) / det};
    return true;
}

Rect Intersect(const Rect& a, const Rect& b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    // Disjoint inputs give a zero size instead of a negative one: spans 0 to 10 and 20 to 30 yield
    // x 20, width 0.
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

}  // namespace uiinternal

// Besides answering, this looks up the scaler and caches both results under rootKey_. Refresh
// relies on that side effect, so it has to call this before reading scaler_.
bool Canvas::isRootCanvas() const {
    const Transform* t = transform();
    if (!t) return false;
    if (!rootKey_.Holds(t)) {
        root_ = uiinternal::RootCanvasOf(t) == this;
        scaler_ = GetComponent<CanvasScaler>();
        rootKey_.Store(t);
    }
    return root_;
}

Canvas* Canvas::rootCanvas() const { return uiinternal::RootCanvasOf(transform()); }

// A failed cast is cached as well, as null, so callers must check the result.
RectTransform* Canvas::rectTransform() const {
    const Transform* t = transform();
    if (t != rectFor_) {  // an object keeps its transform: once per canvas (and per copy)
        rect_ = dynamic_cast<RectTransform*>(transform());
        rectFor_ = t;
    }
    return rect_;
}

void Canvas::Awake() {
    static std::uint32_t counter = 0;
    // Pre-increment makes the first canvas 1; later ones get rising numbers in the order they
    // wake.
    order_ = ++counter;
    if (!rectTransform())
        Log::Error("Canvas on '" + name() +
                   "' needs a RectTransform (GameObject::CreateWith<RectTransform>)");
    Refresh();
}

void Canvas::OnEnable() {
    auto& list = uiinternal::CanvasList();
    // listed_ prevents a second entry when OnEnable runs again without an OnDisable between.
    if (!listed_) {
        list.push_back(this);
        listed_ = true;
    }
    Refresh();
}

void Canvas::OnDisable() {
    auto& list = uiinternal::CanvasList();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    listed_ = false;
}

// Repeats the removal so that no raw pointer stays in the list; removing an absent entry changes
// nothing.
void Canvas::OnDestroy() { OnDisable(); }

const std::vector<Canvas*>& Canvas::All() { return uiinternal::CanvasList(); }

// Fits a root canvas to its screen area: pixel rect, scale factor, size, then world placement.
// Nested canvases return early. Values are written only where they differ, so repeated calls with
// nothing changed do not disturb the layout.
void Canvas::Refresh() {
    RectTransform* rt = rectTransform();
    if (!rt || !isRootCanvas()) return;
    Camera* cam = renderMode == RenderMode::ScreenSpaceCamera ? worldCamera.get() : nullptr;
    pixelRect_ = cam ? cam->pixelRect()
                     : Rect{0, 0, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
    Vector2 screen{pixelRect_.width, pixelRect_.height};
    float sf = 1.0f;
    if (const CanvasScaler* s = scaler_; s && s->enabled())
        sf = s->ComputeScaleFactor(screen);  // found above
    // Written as a negated comparison so that NaN fails it too; zero, negative and infinite
    // factors also fall back to 1.
    if (!(sf > 1e-4f) || !std::isfinite(sf)) sf = 1.0f;
    scaleFactor_ = sf;
    // Canvas units, not pixels: 1920 x 1080 at a factor of 2 gives 960 x 540.
    Vector2 size = screen / sf;
    // Equal anchors make the size equal sizeDelta whatever the parent, and the centred pivot
    // matches the centre position computed below. The fields are set directly so that one Realign
    // covers all three.
    if (!(rt->anchorMin_ == Vector2{}) || !(rt->anchorMax_ == Vector2{}) ||
        !(rt->pivot_ == Vector2{0.5f, 0.5f})) {
        rt->anchorMin_ = rt->anchorMax_ = {};
        rt->pivot_ = {0.5f, 0.5f};
        rt->Realign();
    }
    if (!(rt->sizeDelta_ == size) || !(rt->size_ == size)) rt->SetSizeDelta(size);

    // World placement. Overlay: world units are screen pixels. Camera: the canvas stands
    // planeDistance in front of the camera, facing it, scaled to fill its view exactly, so both
    // modes share one screen mapping.
    Vector3 pos{pixelRect_.x + screen.x * 0.5f, pixelRect_.y + screen.y * 0.5f, 0};
    Quaternion rot = Quaternion::identity();
    float unit = sf;
    // Zero height would divide by zero below; such a canvas keeps the overlay placement.
    if (cam && screen.y > 0) {
        Transform* ct = cam->transform();
        rot = ct->rotation();
        pos = ct->position() + ct->forward() * planeDistance;
        float viewHeight = cam->orthographic
                               ? 2.0f * cam->orthographicSize
                               : 2.0f * planeDistance * std::tan(cam->fieldOfView * 0.5f * mathf::Deg2Rad);
        // The canvas is screen.y / sf units high, so this scale makes it exactly viewHeight tall.
        // With sf 2, height 1080 and viewHeight 10: 540 * (2 * 10 / 1080) = 10.
        unit = sf * viewHeight / screen.y;
    }
    Vector3 scale{unit, unit, unit};
    // pos and rot are world values. Under a parent they need the world setters; at the top of the
    // hierarchy local and world coincide.
    if (rt->parent()) {
        if (!(rt->position() == pos)) rt->SetPosition(pos);
        if (!(rt->rotation() == rot)) rt->SetRotation(rot);
    } else {
        if (!(rt->localPosition() == pos)) rt->SetLocalPosition(pos);
        if (!(rt->localRotation() == rot)) rt->SetLocalRotation(rot);
    }
    if (!(rt->localScale() == scale)) rt->SetLocalScale(scale);
}

// Uses the values stored by the last Refresh, so refresh the root canvas first if the screen or
// scaler may have changed.
Vector2 Canvas::CanvasToScreen(Vector2 p) const {
    RectTransform* rt = rectTransform();
    Rect r = rt ? rt->rect() : Rect{};
    return {pixelRect_.x + (p.x - r.x) * scaleFactor_, pixelRect_.y + (p.y - r.y) * scaleFactor_};
}

// Inverse of CanvasToScreen. Refresh stores no factor of 1e-4 or below, which keeps the division
// defined.
Vector2 Canvas::ScreenToCanvas(Vector2 s) const {
    RectTransform* rt = rectTransform();
    Rect r = rt ? rt->rect() : Rect{};
    return {(s.x - pixelRect_.x) / scaleFactor_ + r.x, (s.y - pixelRect_.y) / scaleFactor_ + r.y};
}

void Canvas::Reflect(TypeBuilder<Canvas>& t) {
    t.Field("renderMode", &Canvas::renderMode)
        .Field("planeDistance", &Canvas::planeDistance)
        .Field("sortingOrder", &Canvas::sortingOrder)
        .Property("scaleFactor", &Canvas::scaleFactor);
}
REGISTER_TYPE(Canvas);

void UI::RefreshCanvases() {
    // The loop holds iterators into the list, so nothing reached from Refresh may enable or
    // disable a canvas.
    for (Canvas* c : uiinternal::CanvasList()) c->Refresh();
}

// ---- scaler ------------------------------------------------------------------------------------

float CanvasScaler::ScaleWithScreenSize(Vector2 screen, Vector2 ref, ScreenMatchMode mode, float match) {
    // Also keeps the logarithms below defined, as both ratios are positive from here on.
    if (ref.x <= 0 || ref.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1.0f;
    float rw = screen.x / ref.x, rh = screen.y / ref.y;
    switch (mode) {
        // The smaller ratio leaves a canvas at least as large as the reference on both axes, the
        // larger one at most as large. Screen 1600 x 300 against 800 x 600 has ratios 2 and 0.5:
        // Expand gives a 3200 x 600 canvas, Shrink 800 x 150.
        case ScreenMatchMode::Expand:
            return std::min(rw, rh);
        case ScreenMatchMode::Shrink:
            return std::max(rw, rh);
        case ScreenMatchMode::MatchWidthOrHeight:
            break;
    }
    float t = mathf::Clamp01(match);
    // Blending logarithms treats doubling and halving as opposites: ratios 2 and 0.5 at match 0.5
    // give 2^0 = 1, where a linear average would give 1.25.
    float logAvg = std::log2(rw) * (1 - t) + std::log2(rh) * t;
    return std::exp2(logAvg);
}

float CanvasScaler::ComputeScaleFactor(Vector2 screen) const {
    // Returned unchecked; Refresh replaces an unusable value.
    if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor;
    return ScaleWithScreenSize(screen, referenceResolution, screenMatchMode, matchWidthOrHeight);
}

void CanvasScaler::Reflect(TypeBuilder<CanvasScaler>& t) {
    t.Field("uiScaleMode", &CanvasScaler::uiScaleMode)
        .Field("scaleFactor", &CanvasScaler::scaleFactor)
        .Field("referenceResolution", &CanvasScaler::referenceResolution)
        .Field("screenMatchMode", &CanvasScaler::screenMatchMode)
        .Field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight);
}
REGISTER_TYPE(CanvasScaler);

// ---- canvas groups and masks -------------------------------------------------------------------

namespace {
// One generation number shared by all hierarchy keys. Raising it invalidates every cached group
// state, and the canvases' cached root status with them.
std::uint32_t g_groupsVersion = 1;

// Hashes the addresses from t up to the top. Multiplying after each xor makes the order of
// ancestors count, not just the set.
std::uint64_t ChainOf(const Transform* t) {
    std::uint64_t h = 1469598103934665603ull;
    for (; t; t = t->parent()) {
        h ^= static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(t));
        h *= 1099511628211ull;
    }
    return h;
}

// Disabled groups are passed over, so a later enabled group on the same object can still be found.
const CanvasGroup* GroupOn(const GameObject* go) {
    for (const auto& c : go->components())
        if (auto* g = dynamic_cast<const CanvasGroup*>(c.get()); g && g->enabled()) return g;
    return nullptr;
}
}  // namespace

void ui_detail::StructureChanged() { ++g_groupsVersion; }

// Tests run from cheap to costly: stored fields, then the transform's version, then the walk up
// the ancestors. If the walk finds the same chain, the new version is remembered so that the next
// call can skip it.
bool ui_detail::HierarchyKey::Holds(const Transform* t) {
    if (!valid_ || t != transform_ || groups_ != g_groupsVersion) return false;
    if (placement_ == t->version()) return true;
    // Moved: still valid while its ancestors are the same objects.
    if (ChainOf(t) != chain_) return false;
    placement_ = t->version();
    return true;
}

// Call once the cached value is complete; the key then vouches for it under the present hierarchy.
void ui_detail::HierarchyKey::Store(const Transform* t) {
    transform_ = t;
    groups_ = g_groupsVersion;
    placement_ = t->version();
    chain_ = ChainOf(t);
    valid_ = true;
}

CanvasGroup::CanvasGroup() { ui_detail::StructureChanged(); }
// key_ and state_ are not copied, so the copy works out its own state for wherever it is placed.
CanvasGroup::CanvasGroup(const CanvasGroup& other)
    : Component(other),
      alpha(other.alpha),
      interactable(other.interactable),
      blocksRaycasts(other.blocksRaycasts),
      ignoreParentGroups(other.ignoreParentGroups) {
    ui_detail::StructureChanged();
}
// Group states further down may include this group's values, so they must be recomputed once it is
// gone.
CanvasGroup::~CanvasGroup() { ui_detail::StructureChanged(); }
void CanvasGroup::OnEnable() { ui_detail::StructureChanged(); }
void CanvasGroup::OnDisable() { ui_detail::StructureChanged(); }

// The search starts at go itself, so a group on the object counts; null input gives null.
const CanvasGroup* CanvasGroup::Nearest(const GameObject* go) {
    for (const Transform* t = go ? go->transform() : nullptr; t; t = t->parent())
        if (const CanvasGroup* g = GroupOn(t->gameObject())) return g;
    return nullptr;
}

// Combines the enabled groups on this object with the nearest group above, whose own effective()
// already covers everything further up. Alphas multiply (0.5 under 0.4 gives 0.2) and flags must
// hold at every level. The reference is to the cached member, so a later recomputation changes
// what it shows.
const CanvasGroup::State& CanvasGroup::effective() const {
    const Transform* t = transform();
    if (!t || key_.Holds(t)) return state_;
    State s;
    bool stop = false;
    for (const auto& c : gameObject()->components()) {
        auto* g = dynamic_cast<const CanvasGroup*>(c.get());
        if (!g || !g->enabled()) continue;
        s.alpha *= g->alpha;
        s.interactable = s.interactable && g->interactable;
        s.blocksRaycasts = s.blocksRaycasts && g->blocksRaycasts;
        // One enabled group with ignoreParentGroups cuts off the ancestors for the whole object,
        // whatever its sibling groups say.
        stop = stop || g->ignoreParentGroups;
    }
    if (!stop && t->parent())
        if (const CanvasGroup* up = Nearest(t->parent()->gameObject())) {
            const State& above = up->effective();
            s.alpha *= above.alpha;
            s.interactable = s.interactable && above.interactable;
            s.blocksRaycasts = s.blocksRaycasts && above.blocksRaycasts;
        }
    state_ = s;
    key_.Store(t);
    return state_;
}

// Without a group the neutral value applies: alpha 1 here, true in the two queries below.
float CanvasGroup::EffectiveAlpha(const GameObject* go) {
    const CanvasGroup* g = Nearest(go);
    return g ? g->effective().alpha : 1.0f;
}

bool CanvasGroup::EffectiveInteractable(const GameObject* go) {
    const CanvasGroup* g = Nearest(go);
    return !g || g->effective().interactable;
}

bool CanvasGroup::EffectiveBlocksRaycasts(const GameObject* go) {
    const CanvasGroup* g = Nearest(go);
    return !g || g->effective().blocksRaycasts;
}

void CanvasGroup::Reflect(TypeBuilder<CanvasGroup>& t) {
    t.Property(
         "alpha", [](CanvasGroup* g) { return g->alpha.get(); },
         [](CanvasGroup* g, float v) { g->alpha = v; })
        .Property(
            "interactable", [](CanvasGroup* g) { return g->interactable.get(); },
            [](CanvasGroup* g, bool v) { g->interactable = v; })
        .Property(
            "blocksRaycasts", [](CanvasGroup* g) { return g->blocksRaycasts.get(); },
            [](CanvasGroup* g, bool v) { g->blocksRaycasts = v; })
        .Property(
            "ignoreParentGroups", [](CanvasGroup* g) { return g->ignoreParentGroups.get(); },
            [](CanvasGroup* g, bool v) { g->ignoreParentGroups = v; });
}
REGISTER_TYPE(CanvasGroup);

// Built on screenRect, so a rotated mask clips to its axis-aligned bounds. Without a RectTransform
// the result is a default Rect.
Rect RectMask2D::clipRect() const {
    auto* rt = dynamic_cast<RectTransform*>(transform());
    return rt ? rt->screenRect() : Rect{};
}
REGISTER_TYPE(RectMask2D);
