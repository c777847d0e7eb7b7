// The interface toolkit: canvases and their scalers, rect transforms, graphics (texts with rich
// text, images with fills, raw images), mesh effects, buttons, canvas groups, rect masks, the
// interface raycast and pointer events.
//
// Everything here is headless; the renderer only reads it:
// - UI::BuildDrawList gives every visible graphic of every canvas as triangles in screen pixels
//   (origin bottom-left), already tinted and faded by buttons and canvas groups, grouped into
//   batches of one texture and one clip rectangle, in draw order (first drawn first).
// - Per graphic: Graphic::GetMesh (triangles in the element's local units) with
//   RectTransform::localToScreenMatrix; Text::glyphs (quads with atlas uv) and Font::atlas().
//
// Units: a canvas's local unit is one reference pixel; one unit is scaleFactor() screen pixels.
// Sibling order is draw order: a later sibling draws over an earlier one and is hit first.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/graphics.h"
#include "platform/math.h"
#include "platform/object.h"

class Camera;
class Canvas;
class CanvasScaler;
class Font;
class Graphic;

// ---- vertices ----------------------------------------------------------------------------------

struct Color32 {
    std::uint8_t r = 255, g = 255, b = 255, a = 255;
    constexpr bool operator==(const Color32&) const = default;
    // Each channel clamped to 0..1, times 255, rounded to nearest with ties to even.
    static Color32 From(const Color& c);
    Color ToColor() const { return Color::FromBytes(r, g, b, a); }
};

// One vertex of an interface mesh. Meshes are triangle lists (three vertices per triangle,
// six per quad); a graphic's texture is sampled at uv0 and multiplied by the colour.
struct UIVertex {
    Vector3 position{};
    Color32 color{};
    Vector2 uv0{};
};

// ---- rect transforms ---------------------------------------------------------------------------

// A transform with a rectangle laid out inside the parent's rectangle. The anchors are fractions
// of the parent rect; the pivot is a fraction of this rect. Size = parent size x (anchorMax -
// anchorMin) + sizeDelta; the pivot sits at the anchor reference point + anchoredPosition.
// Setting localPosition (or moving the object) moves anchoredPosition with it; a parent that
// changes size moves and stretches its children as their anchors say.
class RectTransform : public Transform {
    COMPONENT(RectTransform)
public:
    enum class Axis { Horizontal, Vertical };

    RectTransform() { notifyPlacement_ = true; }
    RectTransform(const RectTransform& other);

    Vector2 anchorMin() const { return anchorMin_; }
    Vector2 anchorMax() const { return anchorMax_; }
    Vector2 pivot() const { return pivot_; }
    Vector2 anchoredPosition() const { return anchoredPosition_; }
    Vector2 sizeDelta() const { return sizeDelta_; }
    void SetAnchorMin(Vector2 v);
    void SetAnchorMax(Vector2 v);
    void SetAnchors(Vector2 min, Vector2 max);
    void SetPivot(Vector2 v);
    void SetAnchoredPosition(Vector2 v);
    void SetSizeDelta(Vector2 v);
    // Distances of the lower-left and upper-right corners from their anchors.
    Vector2 offsetMin() const;
    Vector2 offsetMax() const;
    void SetOffsetMin(Vector2 v);
    void SetOffsetMax(Vector2 v);
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    // Fills the parent: anchors 0..1, no offsets.
    void Stretch();

    // This rectangle in local units, relative to the pivot (x, y is the lower-left corner).
    Rect rect() const { return {-pivot_.x * size_.x, -pivot_.y * size_.y, size_.x, size_.y}; }
    Vector2 size() const { return size_; }
    // Corners in the order lower-left, upper-left, upper-right, lower-right.
    void GetLocalCorners(Vector3 out[4]) const;
    void GetWorldCorners(Vector3 out[4]) const;
    // Screen pixels (origin bottom-left) of the corners, through the root canvas.
    void GetScreenCorners(Vector2 out[4]) const;
    // Axis-aligned screen bounds of the corners, in pixels.
    Rect screenRect() const;
    // Local units -> root canvas local units / screen pixels. Without a canvas the world is
    // taken as screen pixels.
    Matrix4x4 localToCanvasMatrix() const;
    Matrix4x4 localToScreenMatrix() const;
    // Screen pixel -> local point; false when the element is edge-on or has no area on screen.
    bool ScreenToLocal(Vector2 screen, Vector2& local) const;
    bool ContainsScreenPoint(Vector2 screen) const;

    // The topmost canvas above (or on) this object; null outside any canvas.
    Canvas* rootCanvas() const;

    static void Reflect(TypeBuilder<RectTransform>& t);

protected:
    void OnPlacementChanged() override;

private:
    friend class Canvas;
    Vector2 ParentSize() const;
    Vector2 AnchorReference() const;  // pivot position in the parent's local space, before anchoredPosition
    void Realign();                   // position and size from the anchors; children follow
    void ApplyLocal();

    Vector2 anchorMin_{0.5f, 0.5f}, anchorMax_{0.5f, 0.5f}, pivot_{0.5f, 0.5f};
    Vector2 anchoredPosition_{}, sizeDelta_{100, 100};
    Vector2 size_{100, 100};  // follows sizeDelta, anchors and the parent
    Vector3 appliedLocal_{};  // the local position last written by the layout
    const Transform* appliedParent_ = nullptr;
    bool applying_ = false;
};

// Conversions between screen pixels and rect transforms.
struct RectTransformUtility {
    // The camera is accepted for call-site symmetry; screen-space canvases cover the screen
    // either way, so it does not change the result.
    static bool ScreenPointToLocalPointInRectangle(const RectTransform* rect, Vector2 screen,
                                                   const Camera* cam, Vector2& local);
    static bool RectangleContainsScreenPoint(const RectTransform* rect, Vector2 screen,
                                             const Camera* cam = nullptr);
    // Screen pixel of a world point of an interface element (its canvas's mapping).
    static Vector2 WorldToScreenPoint(const RectTransform* anyUnderCanvas, const Vector3& world);
};

// ---- canvases ----------------------------------------------------------------------------------

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera };

namespace ui_detail {
// Invalidates what the interface keeps about its hierarchy (canvas groups' and buttons' state,
// root canvases, scalers): a group, canvas or scaler came, went or changed.
void StructureChanged();

// A member that tells the interface its owner came or went (made, copied, destroyed).
struct StructureMark {
    StructureMark() { StructureChanged(); }
    StructureMark(const StructureMark&) { StructureChanged(); }
    StructureMark& operator=(const StructureMark&) { return *this; }
    ~StructureMark() { StructureChanged(); }
};

// What a cache of hierarchy-dependent state was computed for: the interface structure's version,
// the transform, its placement version and its chain of ancestors. A copy starts empty.
class HierarchyKey {
public:
    HierarchyKey() = default;
    HierarchyKey(const HierarchyKey&) {}
    HierarchyKey& operator=(const HierarchyKey&) {
        valid_ = false;
        return *this;
    }
    // Whether the state cached for `t` still holds (cheap when nothing above `t` moved).
    bool Holds(const Transform* t);
    void Store(const Transform* t);

private:
    const Transform* transform_ = nullptr;
    std::uint32_t groups_ = 0, placement_ = 0;
    std::uint64_t chain_ = 0;
    bool valid_ = false;
};
}  // namespace ui_detail

// The root of an interface tree (on an object with a RectTransform). A root canvas covers the
// screen (a camera canvas: its camera's pixel rect): its rect is that size divided by the scale
// factor, its local unit maps to scaleFactor() screen pixels. A camera canvas also stands in the
// world planeDistance in front of its camera, filling the view; its screen mapping is the flat
// one (elements moved off the canvas plane are not put in perspective). Overlay canvases draw
// over camera canvases; among each kind a higher sortingOrder draws later (on top), equal orders
// keep creation order. A canvas inside another canvas is an ordinary element of the outer one
// (disabling it hides its subtree).
class Canvas : public Component {
    COMPONENT(Canvas)
public:
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    Ref<Camera> worldCamera;       // ScreenSpaceCamera: the camera it is drawn by
    float planeDistance = 100.0f;  // ScreenSpaceCamera: distance from the camera
    int sortingOrder = 0;

    // Scale factor in use (from the CanvasScaler on this object, 1 without one).
    float scaleFactor() const { return scaleFactor_; }
    // Screen pixels the canvas covers: the screen, or its camera's pixel rect.
    Rect pixelRect() const { return pixelRect_; }
    bool isRootCanvas() const;
    Canvas* rootCanvas() const;
    RectTransform* rectTransform() const;
    // Applies the screen size and the scaler now (done each frame and on every screen query).
    void Refresh();
    // Root canvas local point <-> screen pixel.
    Vector2 CanvasToScreen(Vector2 canvasLocal) const;
    Vector2 ScreenToCanvas(Vector2 screen) const;
    std::uint32_t order() const { return order_; }  // creation order among canvases

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    static void Reflect(TypeBuilder<Canvas>& t);

    // Every enabled canvas on an active object, in no particular order.
    static const std::vector<Canvas*>& All();

private:
    ui_detail::StructureMark mark_;
    float scaleFactor_ = 1.0f;
    Rect pixelRect_{};
    std::uint32_t order_ = 0;
    bool listed_ = false;
    // Whether it is a root canvas, and its scaler, as of rootKey_.
    mutable ui_detail::HierarchyKey rootKey_;
    mutable bool root_ = false;
    mutable const CanvasScaler* scaler_ = nullptr;
    mutable const Transform* rectFor_ = nullptr;
    mutable RectTransform* rect_ = nullptr;
};

// Sets its canvas's scale factor: a constant one, or one that follows the screen size against a
// reference resolution. MatchWidthOrHeight blends the width and height ratios on a log scale:
// factor = 2 ^ lerp(log2(screenW / refW), log2(screenH / refH), matchWidthOrHeight).
// Fields may change at any time; the canvas follows on its next refresh (next frame or query).
class CanvasScaler : public Component {
    COMPONENT(CanvasScaler)
public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
    enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };

    ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
    float scaleFactor = 1.0f;  // ConstantPixelSize
    Vector2 referenceResolution{800, 600};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float matchWidthOrHeight = 0.0f;  // 0 = width, 1 = height
    float referencePixelsPerUnit = 100.0f;

    float ComputeScaleFactor(Vector2 screenSize) const;
    static float ScaleWithScreenSize(Vector2 screen, Vector2 reference, ScreenMatchMode mode, float match);
    static void Reflect(TypeBuilder<CanvasScaler>& t);

private:
    ui_detail::StructureMark mark_;
};

// A canvas group setting: reads as its value; a change invalidates the cached group state.
template <class V>
class GroupSetting {
public:
    GroupSetting(V v) : v_(v) {}
    GroupSetting(const GroupSetting&) = default;
    GroupSetting& operator=(const GroupSetting& o) { return *this = o.v_; }
    GroupSetting& operator=(V v) {
        if (!(v == v_)) {
            v_ = v;
            ui_detail::StructureChanged();
        }
        return *this;
    }
    operator V() const { return v_; }
    V get() const { return v_; }

private:
    V v_;
};

// Fades and gates a subtree: effective alpha is the product of the enabled groups above (up to
// and including one with ignoreParentGroups); interactable and blocksRaycasts are and-ed the same
// way. blocksRaycasts false lets rays through; alpha does not affect raycasts.
// The combined state is cached per group and per button; changing a setting, enabling, adding or
// removing a group, or moving an object in the hierarchy is seen by the next query.
class CanvasGroup : public Component {
    COMPONENT(CanvasGroup)
public:
    GroupSetting<float> alpha = 1.0f;
    GroupSetting<bool> interactable = true;
    GroupSetting<bool> blocksRaycasts = true;
    GroupSetting<bool> ignoreParentGroups = false;

    CanvasGroup();
    CanvasGroup(const CanvasGroup& other);
    ~CanvasGroup() override;
    void OnEnable() override;
    void OnDisable() override;

    // What the groups on an object and above it give the object's subtree.
    struct State {
        float alpha = 1.0f;
        bool interactable = true, blocksRaycasts = true;
    };
    // The state of this group's object: the enabled groups on it and above it.
    const State& effective() const;
    // The first enabled group on `go` or above it; null when there is none.
    static const CanvasGroup* Nearest(const GameObject* go);

    static float EffectiveAlpha(const GameObject* go);
    static bool EffectiveInteractable(const GameObject* go);
    static bool EffectiveBlocksRaycasts(const GameObject* go);
    static void Reflect(TypeBuilder<CanvasGroup>& t);

private:
    mutable State state_;
    mutable ui_detail::HierarchyKey key_;
};

// Clips the graphics below it (drawing and raycasts) to its screen rectangle.
class RectMask2D : public Component {
    COMPONENT(RectMask2D)
public:
    Rect clipRect() const;  // screen pixels
};

// ---- graphics ----------------------------------------------------------------------------------

// Base of everything drawn. GetMesh builds the local mesh (OnPopulateMesh) and lets the enabled
// mesh effects on the same object edit it, in component order.
class Graphic : public Component {
public:
    static constexpr const char* kTypeName = "Graphic";

    Color color = Color::white();
    bool raycastTarget = true;
    // Multiplied in at draw time (button colour transitions); not part of the mesh.
    Color tint = Color::white();

    RectTransform* rectTransform() const;
    Canvas* canvas() const;  // root canvas
    // Texture sampled by the mesh; null means plain white (UI::WhiteTexture()).
    virtual std::shared_ptr<Texture> mainTexture() const { return nullptr; }
    // Triangle list in local units (rect coordinates), after mesh effects. Valid until the next call.
    const std::vector<UIVertex>& GetMesh();
    // Product of the canvas groups above.
    float inheritedAlpha() const { return CanvasGroup::EffectiveAlpha(gameObject()); }

    static void Reflect(TypeBuilder<Graphic>& t);

protected:
    virtual void OnPopulateMesh(std::vector<UIVertex>& out) = 0;
    static void AddQuad(std::vector<UIVertex>& out, Vector2 min, Vector2 max, Vector2 uvMin, Vector2 uvMax,
                        Color32 c);

private:
    std::vector<UIVertex> mesh_;
};

// A component that edits the mesh of the graphic on its object (outlines, shadows).
class BaseMeshEffect : public Component {
public:
    static constexpr const char* kTypeName = "BaseMeshEffect";
    // `verts` is the graphic's triangle list in local units; add, move or recolour freely.
    virtual void ModifyMesh(std::vector<UIVertex>& verts) = 0;
    Graphic* graphic() const { return GetComponent<Graphic>(); }
};

// A drop shadow: one copy of the mesh under it, moved by effectDistance, in effectColor.
class Shadow : public BaseMeshEffect {
    COMPONENT(Shadow)
public:
    Color effectColor{0, 0, 0, 0.5f};
    Vector2 effectDistance{1, -1};
    bool useGraphicAlpha = true;

    void ModifyMesh(std::vector<UIVertex>& verts) override;
    // The shadow step: for each vertex i in [start, end) appends an unchanged copy of it and turns
    // vertex i into a shadow moved by (x, y) in `color` (alpha times the vertex alpha when
    // useGraphicAlpha). The untouched copies end up last, so they draw over the shadow.
    static void ApplyShadow(std::vector<UIVertex>& verts, Color32 color, std::size_t start, std::size_t end,
                            float x, float y, bool useGraphicAlpha);
    static void Reflect(TypeBuilder<Shadow>& t);
};

// ---- fonts and text ----------------------------------------------------------------------------

// A TrueType font with a glyph atlas. Metrics are in em units (multiply by the font size); glyphs
// are rasterised on demand into one RGBA atlas (white, alpha = coverage) at a few pixel sizes.
class Font {
public:
    struct Glyph {
        Rect box;      // quad relative to the pen on the baseline, in em units (y up)
        Rect atlasPx;  // the glyph's pixels in the atlas (x, y from the bottom-left)
        bool empty = true;
    };

    // DejaVu Sans from the system fonts; falls back to fixed metrics without glyphs (logged once).
    static std::shared_ptr<Font> Default();
    static std::shared_ptr<Font> Load(const std::string& path);  // null if unreadable
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;
    ~Font();

    std::string name;
    bool valid() const;                         // false for the metrics-only fallback
    float ascent() const { return ascent_; }    // above the baseline, em
    float descent() const { return descent_; }  // below the baseline (negative), em
    float lineHeight() const { return ascent_ - descent_ + lineGap_; }
    float Advance(std::uint32_t codepoint);
    float Kerning(std::uint32_t left, std::uint32_t right);
    bool HasGlyph(std::uint32_t codepoint) const;
    // Characters this font lacks, and symbols from U+2000 up, are taken from `fallback` when it
    // has them (metrics and glyphs, rasterised into this font's atlas), so one text can mix both.
    // Set before the font is used.
    void SetFallback(std::shared_ptr<Font> fallback) { fallback_ = std::move(fallback); }
    // The glyph rasterised at an em size near `pixelSize` (one of a few fixed sizes).
    const Glyph& GetGlyph(std::uint32_t codepoint, float pixelSize);
    // The glyph at the same raster size grown by a disc of `radius` raster pixels (antialiased),
    // for outlines drawn under it; empty where the glyph is or without a radius. Radii are taken
    // in quarter pixels (OutlineRadius) up to kMaxOutlineRadius; each glyph, size and radius is
    // rasterised once.
    const Glyph& GetOutlineGlyph(std::uint32_t codepoint, float pixelSize, float radius);
    static constexpr float kMaxOutlineRadius = 32.0f;
    static float OutlineRadius(float radius);  // the radius GetOutlineGlyph uses
    static int RasterSizeFor(float pixelSize);

    const std::shared_ptr<Texture>& atlas() const { return atlas_; }
    // Bumped when the atlas is resized or cleared (atlas uv computed before are stale).
    std::uint32_t atlasGeneration() const { return generation_; }

private:
    struct Impl;
    Font();
    bool Pack(int w, int h, int& x, int& y);
    // Packs a glyph's coverage (w x h, top row first; box x0, y0 from the pen, y down) with its
    // padding and bumps the atlas's version; false when it cannot fit.
    bool Store(const std::uint8_t* coverage, int x0, int y0, int w, int h, int rasterSize, Glyph& out);
    // The font that draws `codepoint`: this one, else the fallback when it has the glyph.
    const Impl* ImplFor(std::uint32_t codepoint) const;
    Impl* impl_ = nullptr;
    std::shared_ptr<Font> fallback_;
    float ascent_ = 0.8f, descent_ = -0.2f, lineGap_ = 0.0f;
    std::shared_ptr<Texture> atlas_;
    std::uint32_t generation_ = 0;
    std::unordered_map<std::uint32_t, float> advances_;
    std::unordered_map<std::uint64_t, float> kerning_;
    std::unordered_map<std::uint64_t, Glyph> glyphs_;    // (raster size << 32) | codepoint
    std::unordered_map<std::uint64_t, Glyph> outlines_;  // (quarter pixels << 40) | the same
    int shelfX_ = 0, shelfY_ = 0, shelfH_ = 0;
};

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};
enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };

// Rich-text tags: <color=#RRGGBB>, <color=#RRGGBBAA>, <color="#RRGGBB">, a few colour names
// (<color=red>), <size=N>, and </color>, </size> closing the innermost open one. Anything else
// that looks like a tag, or a closing tag with nothing open, is plain text. Tags left open run
// to the end.
struct TextRun {
    std::string text;  // UTF-8
    bool hasColor = false;
    Color color{};
    float size = 0;  // 0: the label's font size
    bool operator==(const TextRun&) const = default;
};
struct RichText {
    static void Parse(std::string_view text, std::vector<TextRun>& out);
    static std::string Strip(std::string_view text);  // the visible characters
};

// One laid-out glyph: its quad in the element's local units and its atlas uv (0..1).
struct GlyphQuad {
    Rect rect;
    Rect uv;
    Color32 color;
    std::uint32_t codepoint = 0;
};

// A text label. Layout (line breaks, alignment, best fit) is redone when the text, the rect or
// a setting changes. preferredWidth is the widest line without wrapping; preferredHeight the
// height with wrapping at the current width. The NUL character is invisible and takes no room.
class Text : public Graphic {
    COMPONENT(Text)
public:
    Text() { color = Color{0.196f, 0.196f, 0.196f, 1}; }
    const std::string& text() const { return text_; }
    // Keeps the storage (and the layout) when the text is the same.
    void SetText(std::string_view value) {
        if (text_ != value) text_.assign(value.data(), value.size());
    }

    std::shared_ptr<Font> font;  // null: Font::Default()
    int fontSize = 14;
    float lineSpacing = 1.0f;
    bool supportRichText = true;
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    bool resizeTextForBestFit = false;
    int resizeTextMinSize = 10, resizeTextMaxSize = 40;
    // An outline under the glyphs, drawn from the atlas (Font::GetOutlineGlyph): outlineWidth
    // local units around each glyph (0: none; the same at whatever size best fit picks, as an
    // outline on the mesh), in outlineColor, whose alpha is multiplied by each glyph's. It never
    // changes layout.
    float outlineWidth = 0;
    Color outlineColor = Color::black();

    float preferredWidth();
    float preferredHeight();
    const std::vector<GlyphQuad>& glyphs();  // laid out for the current rect
    // With an outline: one quad per glyph quad, in the same order, drawn before all of them.
    const std::vector<GlyphQuad>& outlineGlyphs();
    int lineCount();
    int fontSizeUsed();  // the best-fit size, else fontSize
    std::shared_ptr<Texture> mainTexture() const override;
    Font* activeFont() const;

    static void Reflect(TypeBuilder<Text>& t);

protected:
    void OnPopulateMesh(std::vector<UIVertex>& out) override;

private:
    struct Key {  // layout inputs besides the text
        const Font* font = nullptr;
        std::uint32_t generation = 0;
        int fontSize = 0, minSize = 0, maxSize = 0, scaleMilli = 0;
        float lineSpacing = 0, width = 0, height = 0;
        bool rich = false, bestFit = false;
        TextAnchor alignment{};
        HorizontalWrapMode hwrap{};
        VerticalWrapMode vwrap{};
        Color color{}, outlineColor{};
        float outlineWidth = 0;
        bool operator==(const Key&) const = default;
    };
    Key LayoutKey(const Font& f, const Rect& r, float scale) const;
    void EnsureLayout();
    std::string text_;
    std::string keyText_;
    Key key_;
    bool laidOut_ = false;
    std::vector<GlyphQuad> glyphs_, outlines_;
    int lines_ = 0, usedSize_ = 0;
    float preferredWidth_ = 0, preferredHeight_ = 0;
};

// ---- images ------------------------------------------------------------------------------------

// A sprite in the rect. Filled images show fillAmount (0..1) of the sprite:
// - Horizontal: origin 0 left, 1 right. Vertical: origin 0 bottom, 1 top.
// - Radial90 around a corner (origin 0 lower-left, 1 upper-left, 2 upper-right, 3 lower-right);
//   Radial180 around an edge's middle (0 bottom, 1 left, 2 top, 3 right); Radial360 around the
//   centre starting at an edge (0 bottom, 1 right, 2 top, 3 left). Angles are measured in the
//   rect's normalised square, so 1/8 of a radial360 reaches a corner exactly. fillClockwise picks
//   the direction as seen on screen.
// Sliced images keep the sprite's borders (pixels x 100 / pixelsPerUnit) and stretch the middle.
class Image : public Graphic {
    COMPONENT(Image)
public:
    enum class Type { Simple, Sliced, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

    std::shared_ptr<Sprite> sprite;
    std::shared_ptr<Sprite> overrideSprite;  // shown instead of sprite when set (button sprite swap)
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    int fillOrigin = 0;
    float fillAmount = 1.0f;
    bool fillClockwise = true;
    bool fillCenter = true;  // sliced: draw the middle
    bool preserveAspect = false;

    const std::shared_ptr<Sprite>& activeSprite() const { return overrideSprite ? overrideSprite : sprite; }
    void SetNativeSize();  // size = the sprite's pixel size
    std::shared_ptr<Texture> mainTexture() const override;
    static void Reflect(TypeBuilder<Image>& t);

protected:
    void OnPopulateMesh(std::vector<UIVertex>& out) override;

private:
    // The sliced and filled meshes of OnPopulateMesh; uvMin/uvMax: the sprite's outer uv.
    static void AddSliced(std::vector<UIVertex>& out, const Rect& r, const Sprite& s, Vector2 uvMin,
                          Vector2 uvMax, Color32 col, bool fillCenter);
    static void AddFilled(std::vector<UIVertex>& out, const Rect& r, Vector2 uvMin, Vector2 uvMax,
                          Color32 col, FillMethod method, int origin, bool clockwise, float f);
};

// Any texture (render textures included) in the rect, sampling uvRect.
class RawImage : public Graphic {
    COMPONENT(RawImage)
public:
    std::shared_ptr<Texture> texture;
    Rect uvRect{0, 0, 1, 1};
    std::shared_ptr<Texture> mainTexture() const override { return texture; }
    static void Reflect(TypeBuilder<RawImage>& t);

protected:
    void OnPopulateMesh(std::vector<UIVertex>& out) override;
};

// ---- pointer events ----------------------------------------------------------------------------

struct PointerEventData {
    int pointerId = 0;   // 0 the mouse / first touch, others touches
    Vector2 position{};  // screen pixels
    Vector2 delta{};     // since the last event of this pointer
    Vector2 pressPosition{};
    GameObject* pointerCurrentRaycast = nullptr;  // topmost target under the pointer now
    GameObject* pointerPress = nullptr;           // object that took the press
    GameObject* pointerDrag = nullptr;            // object that takes the drag
    bool dragging = false;
    bool eligibleForClick = false;
};

// Components implement these to receive pointer events. An event goes to the first object, from
// the hit object up through its parents, with an active and enabled component that implements it.
struct IPointerEnterHandler {
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEventData& e) = 0;
};
struct IPointerExitHandler {
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData& e) = 0;
};
struct IPointerDownHandler {
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& e) = 0;
};
struct IPointerUpHandler {
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& e) = 0;
};
struct IPointerClickHandler {
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& e) = 0;
};
struct IBeginDragHandler {
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& e) = 0;
};
struct IDragHandler {
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& e) = 0;
};
struct IEndDragHandler {
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& e) = 0;
};

struct RaycastResult {
    GameObject* gameObject = nullptr;
    Graphic* graphic = nullptr;
    Canvas* canvas = nullptr;
};

// The interface's event system (one per game). Each frame, in the input phase, it takes the
// frame's pointer events from Input (pointerEventsThisFrame) and sends down / up / click / drag /
// enter / exit to the handlers. A press followed by a release over the same click handler is a
// click (a canceled release is not). A drag starts once the pointer has moved
// pixelDragThreshold pixels from where it was pressed; dragging an object other than the one
// pressed sends that one its up and cancels the click.
class EventSystem {
public:
    static inline float pixelDragThreshold = 10.0f;

    // Whether the pointer (-1: the mouse, which is pointer 0 or the finger driving it; else a
    // touch id) is over a raycast target now. A touch counts from its press through the frame of
    // its release.
    static bool IsPointerOverGameObject(int pointerId = -1);
    // Topmost raycast target under a screen pixel, or null.
    static GameObject* RaycastTop(Vector2 screen);
    // Every raycast target under the point, topmost first.
    static void RaycastAll(Vector2 screen, std::vector<RaycastResult>& out);

    // Runs this frame's pointer events (the engine calls it each frame in the input phase).
    static void Dispatch();
    // Forgets every pointer.
    static void Reset();
};

// ---- buttons -----------------------------------------------------------------------------------

// A list of listeners without arguments. Listeners added in code are not copied by Instantiate.
class UIEvent {
public:
    UIEvent() = default;
    UIEvent(const UIEvent&) {}
    UIEvent& operator=(const UIEvent&) { return *this; }
    int AddListener(std::function<void()> fn);  // returns an id for RemoveListener
    void RemoveListener(int id);
    void RemoveAllListeners() { listeners_.clear(); }
    int listenerCount() const { return static_cast<int>(listeners_.size()); }
    void Invoke();  // listeners added meanwhile wait for the next call

private:
    std::vector<std::pair<int, std::function<void()>>> listeners_;
    int nextId_ = 1;
};

struct ColorBlock {
    Color normalColor{1, 1, 1, 1};
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
    Color pressedColor{0.784f, 0.784f, 0.784f, 1};
    Color disabledColor{0.784f, 0.784f, 0.784f, 0.5f};
    float colorMultiplier = 1.0f;
};
struct SpriteState {
    std::shared_ptr<Sprite> highlightedSprite, pressedSprite, disabledSprite;
};

// A clickable element: a press and release over it runs onClick while it is interactable (its own
// flag, enabled, on an active object, every canvas group above interactable). The target graphic
// (its own Graphic by default) shows the state by colour tint or sprite swap.
class Button : public Component,
               public IPointerDownHandler,
               public IPointerUpHandler,
               public IPointerClickHandler,
               public IPointerEnterHandler,
               public IPointerExitHandler {
    COMPONENT(Button)
public:
    enum class Transition { None, ColorTint, SpriteSwap };
    enum class SelectionState { Normal, Highlighted, Pressed, Disabled };

    UIEvent onClick;
    bool interactable = true;
    Transition transition = Transition::ColorTint;
    Ref<Graphic> targetGraphic;
    ColorBlock colors;
    SpriteState spriteState;

    bool IsInteractable() const;
    SelectionState currentState() const;
    // Runs the click (as a tap would) when interactable; false otherwise.
    bool Press();
    Image* image() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnPointerClick(PointerEventData& e) override;
    void OnPointerEnter(PointerEventData& e) override;
    void OnPointerExit(PointerEventData& e) override;
    // Shows the current state on the target graphic (the event system calls it every frame).
    void ApplyTransition();
    static void Reflect(TypeBuilder<Button>& t);

private:
    bool GroupsInteractable() const;
    bool pressed_ = false, hovered_ = false;
    mutable bool groupsInteractable_ = true;
    mutable ui_detail::HierarchyKey groupsKey_;
};

// ---- drawing and helpers -----------------------------------------------------------------------

// What the renderer draws: triangles in screen pixels (z = 0), colours already multiplied by the
// button tint and the canvas groups' alpha. Batches are in draw order.
struct UIDrawBatch {
    std::shared_ptr<Texture> texture;  // never null (UI::WhiteTexture() for untextured graphics)
    std::size_t firstVertex = 0, vertexCount = 0;
    bool clipped = false;
    Rect clip;                       // screen pixels, when clipped
    const Canvas* canvas = nullptr;  // root canvas (render mode, camera, sorting order)
};
struct UIDrawList {
    std::vector<UIVertex> vertices;
    std::vector<UIDrawBatch> batches;
    void Clear() {
        vertices.clear();
        batches.clear();
    }
};

namespace UI {
// Builds the frame's draw list of every root canvas: camera canvases first, then overlays, each
// kind by sortingOrder.
void BuildDrawList(UIDrawList& out);
// Brings every root canvas in line with the screen size and its scaler now.
void RefreshCanvases();

// Plain white 4x4 texture, shared.
const std::shared_ptr<Texture>& WhiteTexture();
// A small sprite of one colour (for panels and bars).
std::shared_ptr<Sprite> SolidSprite(Color color);
// A rounded rectangle sprite with borders set for sliced images.
std::shared_ptr<Sprite> RoundedSprite(Color color, int radius);

// Scene-building shorthands. The canvas gets a scaler (ScaleWithScreenSize when referenceResolution
// is non-zero); elements are centred in their parent with the given size.
Canvas* CreateCanvas(const std::string& name, Vector2 referenceResolution = {}, float match = 0.0f,
                     int sortingOrder = 0, Transform* parent = nullptr);
Image* CreateImage(const std::string& name, Transform* parent, Vector2 size, Color color = Color::white(),
                   std::shared_ptr<Sprite> sprite = nullptr);
Text* CreateText(const std::string& name, Transform* parent, Vector2 size, const std::string& text,
                 int fontSize = 32, TextAnchor alignment = TextAnchor::MiddleCenter);
Button* CreateButton(const std::string& name, Transform* parent, Vector2 size, const std::string& label,
                     Color color = Color::white());
// Paints one line of `text` (UTF-8) into `target`'s pixels, centred in `area` (texture pixels,
// origin bottom-left), at the largest glyph size up to `maxPixels` whose line fits the area's
// width, blended over what is there in `color`; with `outline` > 0 an outline that many pixels
// wide in `outlineColor` goes under it. Bumps the texture's version. For labels drawn in the
// world (sprites, materials) whose text changes while playing.
void PaintText(Texture& target, Rect area, std::string_view text, Color color, float maxPixels,
               int outline = 0, Color outlineColor = Color::black());
// A one-line label that takes no touches, centred at `position` in its parent.
Text* CreateLabel(const std::string& name, Transform* parent, Vector2 size, Vector2 position,
                  const std::string& text, int fontSize, Color color = Color::white());
// The rect transform of an interface component.
inline RectTransform* RectOf(const Component* c) { return static_cast<RectTransform*>(c->transform()); }
}  // namespace UI
