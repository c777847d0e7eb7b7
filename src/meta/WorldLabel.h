// A line of text shown in the world: a sprite whose picture is painted again when the text
// changes (the showcase's progress board and the won item's name).
#pragma once
#include <memory>
#include <string>

#include "platform/engine.h"
#include "platform/graphics.h"

class WorldLabel : public Component {
    COMPONENT(WorldLabel)
public:
    Ref<SpriteRenderer> sprite;  // its sprite is replaced by the label's own picture
    int pixelsWide = 512, pixelsHigh = 128;
    float unitsWide = 1.0f;  // width of the picture in the world
    Color color = Color::white();
    Color outline{0.1f, 0.12f, 0.16f, 1};
    int outlinePixels = 5;

    void SetText(const std::string& text);
    const std::string& text() const { return text_; }

    static void Reflect(TypeBuilder<WorldLabel>& t);

private:
    std::string text_;
    bool painted_ = false;
    std::shared_ptr<Texture> picture_;  // this label's own picture (copies share the template's)
};
