// One collectible item of the showcase (a component on each item template): its kind, the name
// shown when it is won, its price in delivered money, where it sits in a shelf slot of either
// layout, and the dissolve that materialises it. The item's coloured model (the children tagged
// "Item") dissolves with the material value "_DissolveOffest"; the other children are its grey
// silhouette, shown until the model is complete.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/graphics.h"

// The four kinds of items (the same numbers on items and shelves).
enum class ItemType { 鞋子 = 0, 手办 = 1, 字母 = 2, 数码产品 = 3 };

class CollectItem : public Component {
    COMPONENT(CollectItem)
public:
    static constexpr const char* kModelTag = "Item";
    static constexpr const char* kDissolve = "_DissolveOffest";

    ItemType itemType = ItemType::鞋子;
    std::string showName;                         // shown when the item is won
    std::int64_t unlockNeed = 10000;              // price in delivered money (the showcase sets it)
    float 显示进度 = 1.0f;                        // dissolve value at full progress
    float 底部进度 = 0.0f;                        // dissolve value at zero progress
    float 展示scale = 0.5f;                       // scale when presented and on a shelf
    Vector3 pickPOS, pickROT;                     // local place and angles in a slot, normal layout
    Vector3 pickPOS2, pickROT2;                   // the same, idle layout
    std::vector<Ref<MeshRenderer>> meshes;        // the model's renderers (collected on first use)
    std::vector<std::shared_ptr<Material>> mats;  // their materials, this item's own copies
    std::vector<Ref<GameObject>> grays;           // the grey silhouette (collected on first use)

    // Dissolves the model to `v`: -1 shows only the grey silhouette, 1.1 the finished item; from
    // `显示进度` on the silhouette is hidden.
    void 设置当前解锁进度(float v);
    float dissolve() const { return dissolve_; }
    // The angles of the idle layout's slot: shoes stand the other way round on those shelves.
    Vector3 IdleSlotAngles() const;

    static void Reflect(TypeBuilder<CollectItem>& t);

private:
    void Collect();
    bool collected_ = false;
    float dissolve_ = 0.0f;
};
