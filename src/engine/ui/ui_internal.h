// Shared helpers of the interface toolkit's translation units. Engine-private.
#pragma once
#include <vector>

#include "platform/ui.h"

namespace uiinternal {

std::vector<Canvas*>& CanvasList();
Canvas* RootCanvasOf(const Transform* t);
// Root canvas local units -> screen pixels.
Matrix4x4 CanvasScreenMatrix(const Canvas* c);
Rect Bounds2D(const Vector2 corners[4]);
// Solves the 2D affine part of `m` for the local point that lands on `p`.
bool InverseAffine(const Matrix4x4& m, Vector2 p, Vector2& out);
Rect Intersect(const Rect& a, const Rect& b);

// Root canvases in draw order (camera canvases, then overlays; each by sorting order, then age).
void SortedRootCanvases(std::vector<Canvas*>& out);

// Depth-first walk of a root canvas's active subtree in draw order, with each node's local ->
// screen matrix, the canvas groups' alpha and raycast blocking, and the rect masks' clip.
struct NodeState {
    Matrix4x4 toScreen;
    float alpha = 1.0f;
    bool blocksRaycasts = true;
    bool clipped = false;
    Rect clip;
};
template <class F>
void WalkCanvas(Canvas* canvas, F&& visit);

}  // namespace uiinternal

// ---- inline templates -------------------------------------------------------------------------

namespace uiinternal {

template <class F>
void WalkNode(Transform* t, const NodeState& parentState, bool isRoot, F& visit) {
    GameObject* go = t->gameObject();
    if (!go->activeSelf()) return;
    NodeState s = parentState;
    if (!isRoot) {
        if (auto* nested = go->GetComponent<Canvas>(); nested && !nested->enabled()) return;
        s.toScreen =
            parentState.toScreen * Matrix4x4::TRS(t->localPosition(), t->localRotation(), t->localScale());
    }
    for (const auto& c : go->components()) {
        if (auto* g = dynamic_cast<CanvasGroup*>(c.get()); g && g->enabled()) {
            if (g->ignoreParentGroups) {
                s.alpha = g->alpha;
                s.blocksRaycasts = g->blocksRaycasts;
            } else {
                s.alpha *= g->alpha;
                s.blocksRaycasts = s.blocksRaycasts && g->blocksRaycasts;
            }
        }
    }
    if (auto* mask = go->GetComponent<RectMask2D>(); mask && mask->enabled()) {
        if (auto* rt = dynamic_cast<RectTransform*>(t)) {
            Vector3 lc[4];
            rt->GetLocalCorners(lc);
            Vector2 sc[4];
            for (int i = 0; i < 4; ++i) {
                Vector3 p = s.toScreen.MultiplyPoint(lc[i]);
                sc[i] = {p.x, p.y};
            }
            Rect r = Bounds2D(sc);
            s.clip = s.clipped ? Intersect(s.clip, r) : r;
            s.clipped = true;
        }
    }
    visit(go, s);
    for (Transform* child : t->children()) WalkNode(child, s, false, visit);
}

template <class F>
void WalkCanvas(Canvas* canvas, F&& visit) {
    Transform* root = canvas->transform();
    if (!canvas->enabled() || !canvas->gameObject()->activeInHierarchy()) return;
    canvas->Refresh();
    NodeState s;
    s.toScreen = CanvasScreenMatrix(canvas);
    if (Transform* above = root->parent()) {
        s.alpha = CanvasGroup::EffectiveAlpha(above->gameObject());
        s.blocksRaycasts = CanvasGroup::EffectiveBlocksRaycasts(above->gameObject());
    }
    WalkNode(root, s, true, visit);
}

}  // namespace uiinternal
