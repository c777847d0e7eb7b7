// One shelf of the collection showcase: its slots in order, the camera point in front of it,
// the kind of items it takes and how many slots are filled. In the idle layout a shelf stands in
// a room that a build site unlocks; its group number (种类标记) and start mark give the numbers
// of the items that belong in its slots.
#pragma once
#include <vector>

#include "meta/CollectItem.h"
#include "platform/engine.h"

class ItemShelf : public Component {
    COMPONENT(ItemShelf)
public:
    int 种类标记 = 1;                      // the shelf's item group (resource folder "Items/" + group)
    int idle模式起点标记 = 1;              // number offset of the shelf's first item within its group
    std::vector<Ref<Transform>> shelfpos;  // the slots, in order
    Ref<GameObject> 上架Efx;               // effect template played where an item lands
    Ref<Transform> centerPos;              // the camera point in front of the shelf
    int curNums = 0;                       // slots filled
    ItemType itemType = ItemType::鞋子;    // the kind it takes

    bool IsFull() const { return curNums >= static_cast<int>(shelfpos.size()); }
    // An item landed in `slot`: the slot punches, the effect plays there, one more is filled.
    void 上架了(int slot, bool idle);

    static void Reflect(TypeBuilder<ItemShelf>& t);
};
