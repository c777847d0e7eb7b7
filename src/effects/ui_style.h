// The interface's look in one place: palette, type, button and panel sprites (rounded nine-slice
// images with depth), the dimmed backdrop, icons drawn in code, game labels with an outline,
// the press bounce, and the safe area of the screen. Every panel builder takes its colours,
// sprites and labels from here; pictures are made once and shared.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui.h"

namespace ui_style {

// ---- palette (sRGB) ----
inline const Color kInk = Color::FromBytes(28, 30, 46);         // outlines, dark text
inline const Color kCream = Color::FromBytes(255, 248, 230);    // light text
inline const Color kGold = Color::FromBytes(255, 214, 64);      // money, prices, highlights
inline const Color kMint = Color::FromBytes(120, 232, 140);     // earned money
inline const Color kGemBlue = Color::FromBytes(110, 214, 255);  // gems
inline const Color kPanel = Color::FromBytes(38, 46, 84);       // panel body
inline const Color kPanelRow = Color::FromBytes(58, 70, 120);   // rows inside a panel
inline const Color kBar = Color::FromBytes(24, 28, 52, 200);    // the money bar behind the counters
inline const Color kBackdrop{0.04f, 0.05f, 0.10f, 0.62f};       // behind every panel

// What a button offers; one colour per meaning on every button.
enum class Tone {
    affordable,    // can be bought now (every upgrade, merge included)
    unaffordable,  // too dear, or at its limit
    action,        // navigation and settings
    reward,        // free with a video
    confirm,       // on, yes
    cancel,        // close, no
};
Color ToneColor(Tone tone);

// ---- type ----
// The bold rounded game face (a Debian font package), else the toolkit's default font.
std::shared_ptr<Font> GameFont();
// A one-line game label in the game face with a dark outline and drop shadow.
Text* Label(const std::string& name, Transform* parent, Vector2 size, Vector2 position,
            const std::string& text, int fontSize, Color color = kCream);
// Gives an existing text the game face and outline.
void StyleLabel(Text* text, bool outline = true);

// ---- sprites ----
// A rounded button face with a darker lip below it (depth), a light top edge and an outline;
// sliced borders keep the corners at any size.
std::shared_ptr<Sprite> ButtonSprite(Tone tone);
// The rounded panel body with a light rim.
std::shared_ptr<Sprite> PanelSprite();
// A plain rounded rectangle of one colour (rows, bars, switches).
std::shared_ptr<Sprite> RoundSprite(Color color, int radius);

enum class Icon { money, gem, settings, ranking, video, level, lock, arrowDown, arrowRight, close };
// An icon drawn in code with its outline; square, transparent around.
std::shared_ptr<Sprite> IconSprite(Icon icon);

// ---- elements ----
// A button in the given tone: the sprite, a darker pressed tint, a bounce on click, and a label
// when `text` is not empty (its Text is the child "Text").
Button* MakeButton(const std::string& name, Transform* parent, Vector2 size, Tone tone,
                   const std::string& text, int fontSize);
// Re-dresses a button built elsewhere.
void StyleButton(Button* button, Tone tone, bool bounce = true);
// A button face like ButtonSprite, in any colour (for buttons whose colour is their meaning).
std::shared_ptr<Sprite> ButtonSpriteOf(Color color);
// Brings a subtree built with the toolkit's plain look into the game's: every label gets the
// game face (outlined when it is light on a coloured face), every button the face of its own
// colour with depth, a pressed tint and the bounce. What is styled already is left as it is, and
// so is a button tinted white over a picture of its own (its colour is the picture's).
void Restyle(Transform* root);
// A full-screen dim layer behind a panel (its first child, taking the touches around it).
Image* DimBehind(Transform* panel);
// The short squash and spring back of a pressed control.
void Bounce(Transform* t);
// An icon image that takes no touches.
Image* IconImage(const std::string& name, Transform* parent, Icon icon, float size, Vector2 position);
// A full-screen dim layer that takes every touch (put the panel inside it).
Image* Backdrop(const std::string& name, Transform* parent);
// A panel body of the given size.
Image* Panel(const std::string& name, Transform* parent, Vector2 size);
// An empty rect of `size` at `position` from its anchor point, a fraction of the parent's rect.
RectTransform* Element(const std::string& name, Transform* parent, Vector2 size, Vector2 anchor,
                       Vector2 position);
// A sliced rounded rectangle of one colour at `position`; it takes touches only when `blocks`.
Image* Rounded(const std::string& name, Transform* parent, Vector2 size, Vector2 position, Color color,
               int radius, bool blocks = false);

// ---- screen ----
// The part of a screen of w x h pixels that controls must stay inside (origin bottom-left):
// tall phones (taller than 2:1) keep clear of the camera cut-out at the top and the home bar at
// the bottom.
Rect SafeArea(int width, int height);

// ---- drawing in code ----
// Text coverage (0..1 per pixel, rows bottom-up) of a one-line ASCII text in the game face,
// fitted into `boxW` x `boxH` pixels of a w x h raster and centred on (cx, cy).
std::vector<float> TextCoverage(const std::string& text, int w, int h, float cx, float cy, float boxW,
                                float boxH);

// A float RGBA raster painted with signed distances (pixels, negative inside), anti-aliased
// over one pixel; rows bottom-up like textures.
class Raster {
public:
    Raster(int w, int h);
    int width() const { return w_; }
    int height() const { return h_; }
    // Paints `color` where sdf(x, y) < grow, the pixel centre passed in raster pixels.
    void Paint(const std::function<float(float, float)>& sdf, Color color, float grow = 0);
    // Paints `color` by a coverage buffer of the same size.
    void PaintCoverage(const std::vector<float>& cover, Color color);
    // `shade(x, y)` scales the colour where sdf < 0 (gradients, patterns).
    void Shade(const std::function<float(float, float)>& sdf,
               const std::function<Color(float, float)>& color);
    std::shared_ptr<Texture> ToTexture(const std::string& name) const;

private:
    int w_, h_;
    std::vector<Color> px_;
};

// Signed distances of the shapes the pictures are made of.
namespace sdf {
float Circle(float x, float y, float cx, float cy, float r);
float RoundBox(float x, float y, float cx, float cy, float hw, float hh, float r);
float Segment(float x, float y, float ax, float ay, float bx, float by, float r);
// Convex or star polygon (even-odd), points in order.
float Polygon(float x, float y, const std::vector<Vector2>& points);
}  // namespace sdf

}  // namespace ui_style
