// The text outline: a four-way outline around the text and around each drop copy listed in
// shadowPosList, offsets scaled with the font size. Built on the toolkit's shadow step; the text
// is drawn last, over every copy. Vertex lists are borrowed from Qvo::ListPool.
#pragma once
#include <vector>

#include "platform/ui.h"

namespace Qvo::UI {

class OutLineQvo : public Shadow {
    COMPONENT(OutLineQvo)
public:
    static constexpr float DOWNWIDTH = 6;

    // Offsets in units of 2 % of the font size; (0, 0) is the text itself.
    std::vector<Vector2> shadowPosList{{0, 0}, {0, -DOWNWIDTH}};

    void ModifyMesh(std::vector<UIVertex>& verts) override;
    static void Reflect(TypeBuilder<OutLineQvo>& t);

private:
    Ref<Text> m_Text;
};

}  // namespace Qvo::UI
