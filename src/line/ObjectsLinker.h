// Lists of line parts the layout and the knife move together (set by the scene).
#pragma once
#include <vector>

#include "platform/engine.h"

class ObjectsLinker : public Component {
    COMPONENT(ObjectsLinker)
public:
    std::vector<Ref<GameObject>> 增加平台组;  // platform extensions, one per row count
    std::vector<Ref<GameObject>> 切割刀组;    // laser cutter set, one per row gap
    std::vector<Ref<GameObject>> 切割刀组2;   // knife cutter set, one per row gap
    std::vector<Ref<Transform>> 切割刀;       // knife blades
    std::vector<Ref<Transform>> 切割刀右侧刀柄;
    std::vector<Ref<Transform>> 切割刀右侧立柱;
    std::vector<Ref<Transform>> 激光镭射线;
    std::vector<Ref<Transform>> 刀刃;
    std::vector<Ref<Transform>> 刀刃上;
};
