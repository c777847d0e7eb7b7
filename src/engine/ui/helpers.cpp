// Procedural interface sprites (white, solid, rounded) and scene-building shorthands for
// canvases, images, labels and buttons.
#include <algorithm>
#include <cmath>

#include "platform/ui.h"

// Builds interface sprites and scene elements in code. The sprite makers draw into a new texture
// on each call and hand it to a sprite, while the white texture is made once and shared. The scene
// shorthands create an object with a RectTransform, add the component, set its fields and return a
// pointer to that component. Buttons and labels are layered on the image and text shorthands, so a
// change to those reaches them too.
const std::shared_ptr<Texture>& UI::WhiteTexture() {
    static std::shared_ptr<Texture> tex = [] {
        auto t = std::make_shared<Texture>(4, 4);
        t->name = "ui white";
        return t;
    }();
    return tex;
}

std::shared_ptr<Sprite> UI::SolidSprite(Color color) {
    auto t = std::make_shared<Texture>(4, 4);
    t->name = "ui solid";
    t->Fill(color);
    return Sprite::FromTexture(std::move(t));
}

std::shared_ptr<Sprite> UI::RoundedSprite(Color color, int radius) {
    // A radius of zero or less becomes 1, so the smallest texture is 4 by 4.
    radius = std::max(1, radius);
    // Two corners plus a two-pixel middle for slicing to stretch: radius 12 gives 26 pixels.
    int size = radius * 2 + 2;
    auto t = std::make_shared<Texture>(size, size);
    t->name = "ui rounded";
    // Coverage of a rounded rectangle, sampled at pixel centres with a one-pixel soft edge.
    float r = static_cast<float>(radius);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
            // The nearest point of the inner square. Beside a straight edge one axis has no
            // distance, so with radius 12 the outermost pixel has d = 11.5 and full cover; the
            // corner pixel has d of about 16.3 and cover 0.
            float cx = std::clamp(px, r, static_cast<float>(size) - r);
            float cy = std::clamp(py, r, static_cast<float>(size) - r);
            float d = std::sqrt((px - cx) * (px - cx) + (py - cy) * (py - cy));
            float cover = mathf::Clamp01(r - d + 0.5f);
            // Cover scales alpha alone; the colour stays the same in transparent pixels, so
            // filtering across the edge brings in no other hue.
            t->SetPixel(x, y, Color{color.r, color.g, color.b, color.a * cover});
        }
    t->Apply();
    auto s = Sprite::FromTexture(std::move(t));
    // Borders equal to the radius keep the round corners out of the stretched cells when the
    // sprite is drawn sliced.
    s->border = {r, r, r, r};
    return s;
}

Canvas* UI::CreateCanvas(const std::string& name, Vector2 referenceResolution, float match, int sortingOrder,
                         Transform* parent) {
    GameObject* go = GameObject::CreateWith<RectTransform>(name, parent);
    auto* scaler = go->AddComponent<CanvasScaler>();
    // If either side is zero or negative, the scaler keeps its defaults and `match` goes unused.
    if (referenceResolution.x > 0 && referenceResolution.y > 0) {
        scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
        scaler->referenceResolution = referenceResolution;
        scaler->matchWidthOrHeight = match;
    }
    auto* canvas = go->AddComponent<Canvas>();
    canvas->sortingOrder = sortingOrder;
    // Comes last, after the scaler and sorting order are set.
    canvas->Refresh();
    return canvas;
}

namespace {
RectTransform* Element(const std::string& name, Transform* parent, Vector2 size) {
    GameObject* go = GameObject::CreateWith<RectTransform>(name, parent);
    // The cast holds because the object was created with a RectTransform as its transform.
    auto* rt = static_cast<RectTransform*>(go->transform());
    rt->SetSizeDelta(size);
    return rt;
}
}  // namespace

Image* UI::CreateImage(const std::string& name, Transform* parent, Vector2 size, Color color,
                       std::shared_ptr<Sprite> sprite) {
    RectTransform* rt = Element(name, parent, size);
    auto* img = rt->gameObject()->AddComponent<Image>();
    img->color = color;
    img->sprite = std::move(sprite);
    return img;
}

Text* UI::CreateText(const std::string& name, Transform* parent, Vector2 size, const std::string& text,
                     int fontSize, TextAnchor alignment) {
    RectTransform* rt = Element(name, parent, size);
    auto* label = rt->gameObject()->AddComponent<Text>();
    label->SetText(text);
    label->fontSize = fontSize;
    label->alignment = alignment;
    return label;
}

Button* UI::CreateButton(const std::string& name, Transform* parent, Vector2 size, const std::string& label,
                         Color color) {
    // The sprite is white so that the image's colour alone decides the tint.
    Image* img = CreateImage(name, parent, size, color, RoundedSprite(Color::white(), 12));
    img->type = Image::Type::Sliced;
    auto* button = img->gameObject()->AddComponent<Button>();
    button->targetGraphic = img;
    if (!label.empty()) {
        // No size is given because the text is stretched over the button next. The font size is
        // 45% of the height, cut to a whole number: height 50 gives 22.
        Text* t = CreateText("Text", img->transform(), {}, label, static_cast<int>(size.y * 0.45f));
        static_cast<RectTransform*>(t->transform())->Stretch();
        // Keeps the text from taking pointer hits meant for the button's image.
        t->raycastTarget = false;
    }
    return button;
}

Text* UI::CreateLabel(const std::string& name, Transform* parent, Vector2 size, Vector2 position,
                      const std::string& text, int fontSize, Color color) {
    Text* t = CreateText(name, parent, size, text, fontSize);
    t->color = color;
    t->raycastTarget = false;
    // One line: a text such as "  NO SPACE  " keeps its blanks instead of wrapping out of sight.
    t->horizontalOverflow = HorizontalWrapMode::Overflow;
    RectOf(t)->SetAnchoredPosition(position);
    return t;
}
