// Tweens of interface values: graphic colour and alpha, canvas group alpha, image fill, and
// rect transform placement. Each tween has the component as its target, so it ends with it.
//
//   Tween::FillAmount(bar, 0.75f, 0.3f);
//   Tween::Fade(panelGroup, 0, 0.2f).OnComplete([this] { panel->SetActive(false); });
#pragma once
#include "platform/tween.h"
#include "platform/ui.h"

namespace Tween {

inline Handle Color(Graphic* g, const ::Color& to, float duration) {
    return To(
        g, [g] { return g->color; }, [g](const ::Color& c) { g->color = c; }, to, duration);
}
inline Handle Fade(Graphic* g, float alpha, float duration) {
    return To(
        g, [g] { return g->color.a; }, [g](float a) { g->color.a = a; }, alpha, duration);
}
inline Handle Fade(CanvasGroup* group, float alpha, float duration) {
    return To(
        group, [group] { return group->alpha.get(); }, [group](float a) { group->alpha = a; }, alpha,
        duration);
}
inline Handle FillAmount(Image* image, float to, float duration) {
    return To(
        image, [image] { return image->fillAmount; }, [image](float f) { image->fillAmount = f; }, to,
        duration);
}
inline Handle AnchorPos(RectTransform* rt, const Vector2& to, float duration) {
    return To(
        rt, [rt] { return rt->anchoredPosition(); }, [rt](const Vector2& p) { rt->SetAnchoredPosition(p); },
        to, duration);
}
inline Handle SizeDelta(RectTransform* rt, const Vector2& to, float duration) {
    return To(
        rt, [rt] { return rt->sizeDelta(); }, [rt](const Vector2& s) { rt->SetSizeDelta(s); }, to, duration);
}

}  // namespace Tween
