// Graphics without text: the Graphic base (mesh building and mesh effects), the Shadow effect,
// images (simple, sliced and filled) and raw images. Meshes are triangle lists in the element's
// local units.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "engine/ui/ui_internal.h"

// Turns an element's rect, colour and sprite into a list of coloured, textured triangles. GetMesh
// empties the graphic's own buffer, lets the subclass fill it, then passes it through the enabled
// mesh effects. An image picks between nine slices, one plain quad and a partial fill; a raw image
// emits a single quad. The fill code works in a unit square and maps its points to the rect and
// the sprite's uv together, so position and picture stay in step. Colours are clamped and rounded
// to bytes here before they enter a vertex.
Color32 Color32::From(const Color& c) {
    auto ch = [](float v) { return static_cast<std::uint8_t>(std::nearbyint(mathf::Clamp01(v) * 255.0f)); };
    return {ch(c.r), ch(c.g), ch(c.b), ch(c.a)};
}

// ---- graphic base ------------------------------------------------------------------------------

RectTransform* Graphic::rectTransform() const { return dynamic_cast<RectTransform*>(transform()); }

Canvas* Graphic::canvas() const { return uiinternal::RootCanvasOf(transform()); }

// The mesh is rebuilt on each call and returned by reference to the member, so the next call
// overwrites what an earlier caller still holds.
const std::vector<UIVertex>& Graphic::GetMesh() {
    mesh_.clear();
    OnPopulateMesh(mesh_);
    // Effects run in component order, each on the output of the one before: two shadows turn 6
    // vertices into 12, then 24.
    for (const auto& c : gameObject()->components())
        if (auto* e = dynamic_cast<BaseMeshEffect*>(c.get()); e && e->isActiveAndEnabled())
            e->ModifyMesh(mesh_);
    return mesh_;
}

// Six vertices without an index list: two triangles sharing the diagonal from bottom left to top
// right, both clockwise with y pointing up.
void Graphic::AddQuad(std::vector<UIVertex>& out, Vector2 mn, Vector2 mx, Vector2 uvMin, Vector2 uvMax,
                      Color32 c) {
    UIVertex bl{{mn.x, mn.y, 0}, c, {uvMin.x, uvMin.y}};
    UIVertex tl{{mn.x, mx.y, 0}, c, {uvMin.x, uvMax.y}};
    UIVertex tr{{mx.x, mx.y, 0}, c, {uvMax.x, uvMax.y}};
    UIVertex br{{mx.x, mn.y, 0}, c, {uvMax.x, uvMin.y}};
    out.push_back(bl);
    out.push_back(tl);
    out.push_back(tr);
    out.push_back(tr);
    out.push_back(br);
    out.push_back(bl);
}

void Graphic::Reflect(TypeBuilder<Graphic>& t) {
    t.Field("color", &Graphic::color).Field("raycastTarget", &Graphic::raycastTarget);
}

// ---- shadow ------------------------------------------------------------------------------------

void Shadow::ApplyShadow(std::vector<UIVertex>& verts, Color32 color, std::size_t start, std::size_t end,
                         float x, float y, bool useGraphicAlpha) {
    // An `end` past the list is cut to its size, and an empty range changes nothing.
    end = std::min(end, verts.size());
    if (start >= end) return;
    verts.reserve(verts.size() + (end - start));
    for (std::size_t i = start; i < end; ++i) {
        // The untouched vertex goes to the end and its old slot becomes the shadow, so the shadow
        // comes first in the list and is drawn beneath. For one quad, 0 to 5 become the shadow and
        // 6 to 11 the original.
        UIVertex copy = verts[i];
        verts.push_back(copy);
        // Taken after the push, since growing the vector could invalidate an earlier reference.
        UIVertex& v = verts[i];
        v.position.x += x;
        v.position.y += y;
        Color32 c = color;
        // Multiplies the two alphas as bytes: 128 and 128 give 64, so a fading graphic fades its
        // shadow too.
        if (useGraphicAlpha) c.a = static_cast<std::uint8_t>(color.a * v.color.a / 255);
        v.color = c;
    }
}

void Shadow::ModifyMesh(std::vector<UIVertex>& verts) {
    ApplyShadow(verts, Color32::From(effectColor), 0, verts.size(), effectDistance.x, effectDistance.y,
                useGraphicAlpha);
}

void Shadow::Reflect(TypeBuilder<Shadow>& t) {
    t.Field("effectColor", &Shadow::effectColor)
        .Field("effectDistance", &Shadow::effectDistance)
        .Field("useGraphicAlpha", &Shadow::useGraphicAlpha);
}
REGISTER_TYPE(Shadow);

// ---- images ------------------------------------------------------------------------------------

namespace {

struct UVRect {
    Vector2 min{0, 0}, max{1, 1};
};

UVRect OuterUV(const Sprite* s) {
    // Without a usable texture the default 0 to 1 range is returned, which also avoids dividing by
    // zero.
    if (!s || !s->texture || s->texture->width() <= 0 || s->texture->height() <= 0) return {};
    float w = static_cast<float>(s->texture->width()), h = static_cast<float>(s->texture->height());
    // Pixels to texture fractions: x 32 and width 64 in a 256-wide texture give 0.125 to 0.375.
    return {{s->rect.x / w, s->rect.y / h}, {s->rect.xMax() / w, s->rect.yMax() / h}};
}

Vector2 Lerp2(Vector2 a, Vector2 b, Vector2 t) { return {a.x + (b.x - a.x) * t.x, a.y + (b.y - a.y) * t.y}; }

// A point of the normalised square mapped to the drawing rect and the sprite's uv.
UIVertex At(Vector2 n, const Rect& r, const UVRect& uv, Color32 c) {
    return {{r.x + n.x * r.width, r.y + n.y * r.height, 0}, c, Lerp2(uv.min, uv.max, n)};
}

// Where a ray from `c` at `deg` degrees leaves the unit square.
Vector2 LeaveSquare(Vector2 c, float deg) {
    float a = deg * mathf::Deg2Rad;
    float dx = std::cos(a), dy = std::sin(a);
    float t = FLT_MAX;
    // Skips an axis the ray barely moves along. From corner (0, 0) at 90 degrees, rounding can
    // leave a tiny negative dx; without this margin its distance would be 0 and the ray would end
    // where it began.
    const float eps = 1e-6f;
    // Each side the ray heads for gives a distance, and the smallest is the first one hit. From
    // the middle at 0 degrees that is 0.5, giving (1, 0.5).
    if (dx > eps) t = std::min(t, (1 - c.x) / dx);
    if (dx < -eps) t = std::min(t, -c.x / dx);
    if (dy > eps) t = std::min(t, (1 - c.y) / dy);
    if (dy < -eps) t = std::min(t, -c.y / dy);
    if (t == FLT_MAX) t = 0;
    return {mathf::Clamp01(c.x + dx * t), mathf::Clamp01(c.y + dy * t)};
}

// The part of the unit square swept from `startDeg` by `sweepDeg` (negative: clockwise) around
// `c`, as a fan of triangles.
void RadialFan(std::vector<UIVertex>& out, Vector2 c, float startDeg, float sweepDeg, const Rect& r,
               const UVRect& uv, Color32 col) {
    float span = std::fabs(sweepDeg);
    if (span < 1e-4f) return;
    float dir = sweepDeg < 0 ? -1.0f : 1.0f;
    // `rel` is the angle in degrees from the start, measured along the sweep, so sorting works
    // alike in both directions.
    struct Pt {
        float rel;
        Vector2 p;
    };
    // Room for the start, four corners and the end; a full turn around the middle uses all six.
    Pt pts[6];
    int n = 0;
    pts[n++] = {0, LeaveSquare(c, startDeg)};
    const Vector2 corners[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (const Vector2& k : corners) {
        Vector2 v = k - c;
        // A corner that is the fan's own centre has no direction.
        if (v.magnitude() < 1e-6f) continue;
        float ang = std::atan2(v.y, v.x) * mathf::Rad2Deg;
        // Start 90, clockwise, corner at 45 degrees: (45 - 90) * -1 = 45. fmod keeps the sign,
        // hence the added turn for negative results.
        float rel = std::fmod((ang - startDeg) * dir, 360.0f);
        if (rel < 0) rel += 360.0f;
        // Corners on the start or end ray are left out, as those points are added on their own and
        // would make empty triangles.
        if (rel > 1e-3f && rel < span - 1e-3f) pts[n++] = {rel, k};
    }
    for (int i = 2; i < n; ++i)  // at most four corners: insertion sort by sweep position
        for (int j = i; j > 1 && pts[j].rel < pts[j - 1].rel; --j) std::swap(pts[j], pts[j - 1]);
    // Appended after the sort, which also leaves the start at index 0, so the outline runs from
    // start to end.
    pts[n++] = {span, LeaveSquare(c, startDeg + sweepDeg)};
    UIVertex centre = At(c, r, uv, col);
    // A full quarter fill from corner (0, 0) has the points (0, 1), (1, 1) and (1, 0), hence two
    // triangles.
    for (int i = 0; i + 1 < n; ++i) {
        out.push_back(centre);
        out.push_back(At(pts[i].p, r, uv, col));
        out.push_back(At(pts[i + 1].p, r, uv, col));
    }
}

}  // namespace

std::shared_ptr<Texture> Image::mainTexture() const {
    const auto& s = activeSprite();
    return s ? s->texture : nullptr;
}

void Image::SetNativeSize() {
    const auto& s = activeSprite();
    RectTransform* rt = rectTransform();
    if (!s || !rt) return;
    // 100 pixels per unit means one local unit per pixel; at 200 a sprite 64 pixels wide becomes
    // 32 units.
    float k = s->pixelsPerUnit > 0 ? 100.0f / s->pixelsPerUnit : 1.0f;
    // The anchors are brought together first so that the size delta stands for the whole size, not
    // an addition to a stretched span.
    rt->SetAnchorMax(rt->anchorMin());
    rt->SetSizeDelta({s->rect.width * k, s->rect.height * k});
}

namespace {

// The steps of Image::OnPopulateMesh.

bool HasBorder(const Sprite* s) {
    return s && (s->border.x > 0 || s->border.y > 0 || s->border.z > 0 || s->border.w > 0);
}

}  // namespace

// Nine quads: fixed corners, stretched edges and centre (borders shrink to fit a small rect).
void Image::AddSliced(std::vector<UIVertex>& out, const Rect& r, const Sprite& s, Vector2 uvMin,
                      Vector2 uvMax, Color32 col, bool fillCenter) {
    const UVRect uv{uvMin, uvMax};
    float k = s.pixelsPerUnit > 0 ? 100.0f / s.pixelsPerUnit : 1.0f;
    // Border order is left, bottom, right, top, scaled from sprite pixels to local units.
    float l = s.border.x * k, b = s.border.y * k, rr = s.border.z * k, t = s.border.w * k;
    if (l + rr > r.width) {
        // Opposite borders shrink by one factor and keep their ratio: 20 and 40 in a width of 30
        // become 10 and 20, leaving no middle.
        float f = r.width / (l + rr);
        l *= f;
        rr *= f;
    }
    if (b + t > r.height) {
        float f = r.height / (b + t);
        b *= f;
        t *= f;
    }
    float W = s.texture ? static_cast<float>(s.texture->width()) : 1.0f;
    float H = s.texture ? static_cast<float>(s.texture->height()) : 1.0f;
    const float xs[4] = {r.x, r.x + l, r.xMax() - rr, r.xMax()};
    const float ys[4] = {r.y, r.y + b, r.yMax() - t, r.yMax()};
    // The uv cuts use the unscaled borders, so a shrunken corner still shows its whole artwork. A
    // 26-pixel texture with borders of 12 is cut at 12/26 and 14/26.
    const float us[4] = {uv.min.x, (s.rect.x + s.border.x) / W, (s.rect.xMax() - s.border.z) / W, uv.max.x};
    const float vs[4] = {uv.min.y, (s.rect.y + s.border.y) / H, (s.rect.yMax() - s.border.w) / H, uv.max.y};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            if (i == 1 && j == 1 && !fillCenter) continue;
            // Drops cells without extent, such as those of a zero border or a squeezed-out middle.
            if (xs[i + 1] - xs[i] <= 0 || ys[j + 1] - ys[j] <= 0) continue;
            AddQuad(out, {xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}, {us[i], vs[j]}, {us[i + 1], vs[j + 1]}, col);
        }
}

namespace {

// The sprite's aspect inside the rect, placed by the pivot.
void FitAspect(Rect& r, const Sprite& s, Vector2 pivot) {
    // Both heights and the sprite's width must be positive; the caller checks this.
    float sa = s.rect.width / s.rect.height, ra = r.width / r.height;
    if (ra > sa) {
        // A square sprite in a 200 by 100 rect becomes 100 wide. Pivot 0.5 moves it right by 50,
        // pivot 0 leaves it at the left edge.
        float w = r.height * sa;
        r.x += (r.width - w) * pivot.x;
        r.width = w;
    } else {
        float h = r.width / sa;
        r.y += (r.height - h) * pivot.y;
        r.height = h;
    }
}

}  // namespace

// Fraction f (0..1] of the sprite by the fill method from its origin.
void Image::AddFilled(std::vector<UIVertex>& out, const Rect& r, Vector2 uvMin, Vector2 uvMax, Color32 col,
                      FillMethod method, int origin, bool clockwise, float f) {
    const UVRect uv{uvMin, uvMax};
    switch (method) {
        case FillMethod::Horizontal: {
            // Origin 1 fills from the right, other values from the left: a quarter covers 0.75 to
            // 1 or 0 to 0.25. The uv is cut by the same fraction, so the picture is uncovered, not
            // squeezed.
            Vector2 n0{origin == 1 ? 1 - f : 0, 0}, n1{origin == 1 ? 1 : f, 1};
            UIVertex a = At(n0, r, uv, col), b = At(n1, r, uv, col);
            AddQuad(out, {a.position.x, a.position.y}, {b.position.x, b.position.y}, a.uv0, b.uv0, col);
            return;
        }
        case FillMethod::Vertical: {
            // As above, with origin 1 filling down from the top.
            Vector2 n0{0, origin == 1 ? 1 - f : 0}, n1{1, origin == 1 ? 1 : f};
            UIVertex a = At(n0, r, uv, col), b = At(n1, r, uv, col);
            AddQuad(out, {a.position.x, a.position.y}, {b.position.x, b.position.y}, a.uv0, b.uv0, col);
            return;
        }
        case FillMethod::Radial90: {
            // Corners by origin: bottom left, top left, top right, bottom right.
            const Vector2 centres[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
            // The diagonal from the corner into the rect: 45, -45, -135 or -225 degrees. The sweep
            // starts 45 degrees to one side of it, so origin 0 clockwise runs from 90 down to 0.
            float inner = 45.0f - 90.0f * static_cast<float>(origin);
            float start = clockwise ? inner + 45.0f : inner - 45.0f;
            RadialFan(out, centres[origin], start, (clockwise ? -90.0f : 90.0f) * f, r, uv, col);
            return;
        }
        case FillMethod::Radial180: {
            // Edge middles by origin: bottom, left, top, right. `inner` points from there straight
            // across the rect, and the half turn starts 90 degrees to one side of it.
            const Vector2 centres[4] = {{0.5f, 0}, {0, 0.5f}, {0.5f, 1}, {1, 0.5f}};
            float inner = 90.0f - 90.0f * static_cast<float>(origin);
            float start = clockwise ? inner + 90.0f : inner - 90.0f;
            RadialFan(out, centres[origin], start, (clockwise ? -180.0f : 180.0f) * f, r, uv, col);
            return;
        }
        case FillMethod::Radial360: {
            // Origins 0 to 3 start at the bottom, right, top and left. Half a clockwise fill from
            // the bottom covers the left half.
            float start = -90.0f + 90.0f * static_cast<float>(origin);
            RadialFan(out, {0.5f, 0.5f}, start, (clockwise ? -360.0f : 360.0f) * f, r, uv, col);
            return;
        }
    }
}

void Image::OnPopulateMesh(std::vector<UIVertex>& out) {
    RectTransform* rt = rectTransform();
    if (!rt) return;
    Rect r = rt->rect();
    if (r.width <= 0 || r.height <= 0) return;
    const Sprite* s = activeSprite().get();
    UVRect uv = OuterUV(s);
    Color32 col = Color32::From(color);
    // Slicing returns before the aspect step, so preserveAspect has no effect on it. A sliced
    // sprite without borders falls through to the plain quad.
    if (type == Type::Sliced && HasBorder(s)) {
        AddSliced(out, r, *s, uv.min, uv.max, col, fillCenter);
        return;
    }
    // The size checks guard the divisions in FitAspect.
    if (preserveAspect && s && s->rect.width > 0 && s->rect.height > 0) FitAspect(r, *s, rt->pivot());
    if (type != Type::Filled) {
        AddQuad(out, {r.x, r.y}, {r.xMax(), r.yMax()}, uv.min, uv.max, col);
        return;
    }
    float f = mathf::Clamp01(fillAmount);
    if (f <= 0) return;
    // The origin indexes tables of four, so it is wrapped into 0 to 3. The second modulo is for
    // negatives, whose remainder keeps its sign: -1 becomes 3, and 5 becomes 1.
    AddFilled(out, r, uv.min, uv.max, col, fillMethod, ((fillOrigin % 4) + 4) % 4, fillClockwise, f);
}

void Image::Reflect(TypeBuilder<Image>& t) {
    t.Base<Graphic>()
        .Field("type", &Image::type)
        .Field("fillMethod", &Image::fillMethod)
        .Field("fillOrigin", &Image::fillOrigin)
        .Field("fillAmount", &Image::fillAmount)
        .Field("fillClockwise", &Image::fillClockwise)
        .Field("fillCenter", &Image::fillCenter)
        .Field("preserveAspect", &Image::preserveAspect)
        .Method("SetNativeSize", &Image::SetNativeSize);
}
REGISTER_TYPE(Image);

void RawImage::OnPopulateMesh(std::vector<UIVertex>& out) {
    RectTransform* rt = rectTransform();
    if (!rt) return;
    Rect r = rt->rect();
    if (r.width <= 0 || r.height <= 0) return;
    // uvRect is passed on unclamped, so it can select a part of the texture or reach past its
    // edges.
    AddQuad(out, {r.x, r.y}, {r.xMax(), r.yMax()}, {uvRect.x, uvRect.y}, {uvRect.xMax(), uvRect.yMax()},
            Color32::From(color));
}

void RawImage::Reflect(TypeBuilder<RawImage>& t) { t.Base<Graphic>(); }
REGISTER_TYPE(RawImage);
