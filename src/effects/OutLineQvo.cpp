// The text outline: offset copies made with the shadow step, four per offset plus one drop copy
// for each non-zero offset.
#include "effects/OutLineQvo.h"

#include "effects/QvoPools.h"

namespace Qvo::UI {

// Each shadow step takes the vertices from a start index to the end of the list, and the next step
// starts where the list ended before it, so it works on what that step added. The saved sizes s,
// c, n and m carry this chain through the offsets; a wrong index would outline a copy instead of
// the text.
void OutLineQvo::ModifyMesh(std::vector<UIVertex>& verts) {
    if (!isActiveAndEnabled()) return;
    if (!m_Text) m_Text = GetComponent<Text>();
    const float fontSize = m_Text ? static_cast<float>(m_Text->fontSize) : 0.0f;

    std::vector<UIVertex>* list = ListPool<UIVertex>::Get();
    list->assign(verts.begin(), verts.end());
    // Room for the default two offsets: 4 vertices grow by 16 and then 20, to 40.
    list->reserve(verts.size() * shadowPosList.size() * 5);

    const Color32 colour = Color32::From(effectColor);
    const float dx = effectDistance.x, dy = effectDistance.y;
    std::size_t s = 0;
    for (const Vector2& o : shadowPosList) {
        std::size_t c = list->size();
        // At font size 30 an offset of -6 becomes -3.6 units.
        const float ox = o.x * fontSize * 0.02f, oy = o.y * fontSize * 0.02f;
        if (o.x * o.x + o.y * o.y >= 1e-10f) {
            ApplyShadow(*list, colour, s, list->size(), ox, oy, useGraphicAlpha);
            s = c;
            c = list->size();
        }
        ApplyShadow(*list, colour, s, list->size(), ox + dx, oy + dy, useGraphicAlpha);
        const std::size_t n = list->size();
        ApplyShadow(*list, colour, c, list->size(), ox + dx, oy - dy, useGraphicAlpha);
        const std::size_t m = list->size();
        ApplyShadow(*list, colour, n, list->size(), ox - dx, oy + dy, useGraphicAlpha);
        s = list->size();
        ApplyShadow(*list, colour, m, list->size(), ox - dx, oy - dy, useGraphicAlpha);
    }

    verts.assign(list->begin(), list->end());
    // The borrowed list goes back emptied, so the result must be copied out first.
    ListPool<UIVertex>::Release(list);
}

void OutLineQvo::Reflect(TypeBuilder<OutLineQvo>& t) { t.Base<Shadow>(); }

REGISTER_TYPE(OutLineQvo);

}  // namespace Qvo::UI
