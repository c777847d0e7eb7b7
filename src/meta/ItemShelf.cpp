// A shelf's landing: the slot's punch and effect, and the count of filled slots.
#include "meta/ItemShelf.h"

#include "platform/tween.h"

// Plays the landing of an item on one shelf slot, counts it, and exposes the shelf's fields and
// methods by name through Reflect.
void ItemShelf::上架了(int slot, bool /*idle*/) {
    if (slot >= 0 && slot < static_cast<int>(shelfpos.size()))
        if (Transform* at = shelfpos[static_cast<std::size_t>(slot)].get()) {
            // A punch still running from an earlier landing is killed and the scale set back to
            // one, so the new punch starts at full size and not wherever the old one stopped.
            Tween::Kill(at);
            at->SetLocalScale(Vector3::one());
            Tween::NewSequence()
                .Append(Tween::Scale(at, 1.15f, 0.12f))
                .Append(Tween::Scale(at, 1.0f, 0.1f))
                .SetTarget(at);
            if (上架Efx) {
                GameObject* efx =
                    Instantiate(上架Efx.get(), at->position(), Quaternion::identity(), transform());
                if (efx) Destroy(efx, 3.0f);
            }
        }
    ++curNums;
}

void ItemShelf::Reflect(TypeBuilder<ItemShelf>& t) {
    t.Field("种类标记", &ItemShelf::种类标记)
        .Field("idle模式起点标记", &ItemShelf::idle模式起点标记)
        .Field("curNums", &ItemShelf::curNums)
        .Field("itemType", &ItemShelf::itemType)
        .Property("slots", [](ItemShelf* s) { return static_cast<int>(s->shelfpos.size()); })
        .Method("IsFull", &ItemShelf::IsFull)
        .Method("上架了", &ItemShelf::上架了);
}

REGISTER_TYPE(ItemShelf);
