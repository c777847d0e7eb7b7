// The ground label of a build site: the missing amount written on the floor (a sprite whose
// picture is painted again when the text changes), a fill bar of the part already paid and the
// cash icon. Each site copies the label template under itself at start.
#pragma once
#include <memory>
#include <string>

#include "platform/engine.h"
#include "platform/graphics.h"

class UnlockUI : public Component {
    COMPONENT(UnlockUI)
public:
    Ref<GameObject> cashObj;
    Ref<SpriteRenderer> textMesh;  // the missing amount
    Ref<Transform> fill;           // scaled along x from its left end: the part paid

    void SetValue(float fillAmount, const std::string& text);
    const std::string& text() const { return text_; }
    float fillAmount() const { return fill_; }

    static void Reflect(TypeBuilder<UnlockUI>& t);

private:
    std::string text_;
    float fill_ = 0.0f;
    std::shared_ptr<Texture> picture_;  // this label's own picture (copies share the template's)
};
