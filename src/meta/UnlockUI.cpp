// The ground label: the fill bar and the painted text.
#include "meta/UnlockUI.h"

#include <algorithm>

#include "platform/ui.h"

namespace {
// Draws a build site's label: SetValue scales the bar on each call, but repaints the amount only
// when the text changes.
constexpr int kTextWidth = 256, kTextHeight = 96;
}  // namespace

void UnlockUI::SetValue(float fillAmount, const std::string& text) {
    fill_ = std::clamp(fillAmount, 0.0f, 1.0f);
    if (fill) {
        const Vector3 s = fill->localScale();
        // Only x changes, so the bar keeps its height and depth.
        fill->SetLocalScale({fill_, s.y, s.z});
    }
    if (!textMesh || text == text_) return;
    text_ = text;
    if (!picture_) {
        // The old sprite's world width is kept: 140 pixels at 100 per unit is 1.4 units, so the
        // new picture gets 256 / 1.4, about 183 pixels per unit.
        const float unitsWide =
            textMesh->sprite ? textMesh->sprite->rect.width / textMesh->sprite->pixelsPerUnit : 1.4f;
        picture_ = std::make_shared<Texture>(kTextWidth, kTextHeight);
        picture_->name = "build site label";
        textMesh->sprite = Sprite::Create(picture_, Rect{0, 0, kTextWidth, kTextHeight}, {0.5f, 0.5f},
                                          static_cast<float>(kTextWidth) / unitsWide);
    }
    // Cleared first, or the previous digits would show through.
    picture_->Fill(Color::clear());
    picture_->Apply();
    UI::PaintText(*picture_, Rect{0, 0, kTextWidth, kTextHeight}, text_, Color::white(), 80, 4,
                  Color{0.1f, 0.12f, 0.16f, 1});
}

void UnlockUI::Reflect(TypeBuilder<UnlockUI>& t) {
    t.Property("text", [](UnlockUI* u) { return u->text(); }).Property("fill", [](UnlockUI* u) {
        return u->fillAmount();
    });
}

REGISTER_TYPE(UnlockUI);
