// Painting a world label's picture.
#include "meta/WorldLabel.h"

#include "platform/ui.h"

// Paints a text into the label's own picture, made on first use, and skips the work when the same
// text comes again; `painted_` lets the very first call through.
void WorldLabel::SetText(const std::string& text) {
    if (painted_ && text == text_) return;
    painted_ = true;
    text_ = text;
    if (!sprite) sprite = GetComponent<SpriteRenderer>();
    if (!sprite) return;
    if (!picture_) {
        picture_ = std::make_shared<Texture>(pixelsWide, pixelsHigh);
        picture_->name = "world label";
        // Pixels per unit come from the wanted width, so 512 pixels over 2 units gives 256.
        sprite->sprite = Sprite::Create(
            picture_, Rect{0, 0, static_cast<float>(pixelsWide), static_cast<float>(pixelsHigh)},
            {0.5f, 0.5f}, static_cast<float>(pixelsWide) / unitsWide);
    }
    picture_->Fill(Color::clear());
    picture_->Apply();
    UI::PaintText(*picture_, Rect{0, 0, static_cast<float>(pixelsWide), static_cast<float>(pixelsHigh)},
                  text_, color, static_cast<float>(pixelsHigh) * 0.8f, outlinePixels, outline);
}

void WorldLabel::Reflect(TypeBuilder<WorldLabel>& t) {
    t.Property("text", [](WorldLabel* l) { return l->text(); });
}

REGISTER_TYPE(WorldLabel);
