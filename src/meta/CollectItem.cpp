// An item's dissolve: its own copies of the model's materials, the silhouette hidden once done.
#include "meta/CollectItem.h"

// Sorts the direct children by tag: those tagged as the model give their renderers and materials,
// the rest become the silhouette. The lists are emptied first, and collected_ keeps later progress
// calls from copying the materials again.
void CollectItem::Collect() {
    collected_ = true;
    meshes.clear();
    mats.clear();
    grays.clear();
    for (Transform* child : transform()->children()) {
        GameObject* go = child->gameObject();
        if (!go->CompareTag(kModelTag)) {
            grays.emplace_back(go);
            continue;
        }
        std::vector<MeshRenderer*> renderers;
        go->GetComponentsInChildren(renderers, true);
        for (MeshRenderer* r : renderers) {
            // Copies share their template's materials: each item dissolves on its own.
            for (std::shared_ptr<Material>& m : r->materials) {
                // Empty slots stay out of mats, whose entries are used below without a null check.
                if (!m) continue;
                // The renderer's slot and mats share the same copy, so a value set through mats
                // shows on the model.
                m = std::make_shared<Material>(*m);
                mats.push_back(m);
            }
            meshes.emplace_back(r);
        }
    }
}

// Hiding the silhouette goes one way: a later, smaller v dissolves the model again but does not
// bring the silhouette back.
void CollectItem::设置当前解锁进度(float v) {
    if (!collected_) Collect();
    dissolve_ = v;
    for (const std::shared_ptr<Material>& m : mats) m->SetFloat(kDissolve, v);
    if (v >= 显示进度)
        for (const Ref<GameObject>& g : grays)
            if (g) g->SetActive(false);
}

Vector3 CollectItem::IdleSlotAngles() const {
    // Adds half a turn about y, so angles of {0, 90, 0} become {0, 270, 0} for this kind.
    return itemType == ItemType::鞋子 ? pickROT2 + Vector3{0, 180, 0} : pickROT2;
}

void CollectItem::Reflect(TypeBuilder<CollectItem>& t) {
    t.Field("itemType", &CollectItem::itemType)
        .Field("showName", &CollectItem::showName)
        .Field("unlockNeed", &CollectItem::unlockNeed)
        .Field("显示进度", &CollectItem::显示进度)
        .Field("底部进度", &CollectItem::底部进度)
        .Field("展示scale", &CollectItem::展示scale)
        .Field("pickPOS", &CollectItem::pickPOS)
        .Field("pickROT", &CollectItem::pickROT)
        .Field("pickPOS2", &CollectItem::pickPOS2)
        .Field("pickROT2", &CollectItem::pickROT2)
        .Property("dissolve", [](CollectItem* c) { return c->dissolve(); })
        .Method("设置当前解锁进度", &CollectItem::设置当前解锁进度);
}

REGISTER_TYPE(CollectItem);
