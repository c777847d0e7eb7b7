/*
 * Lends out copies of a template, tracking each by a flag at the same index. Setup must come
 * first, since without a template Make and Take return null. Take reuses the first idle copy or
 * grows the lists; Give and GiveAll clear flags and park.
 */
#include "sidegames/ReusePool.h"

#include "platform/tween.h"

void ReusePool::Setup(const GameObject* original, Transform* park) {
    original_ = const_cast<GameObject*>(original);
    park_ = park;
}

void ReusePool::Fill(int count) {
    // A failed Make adds nothing to size(), so without this return the loop would never end.
    while (size() < count)
        if (!Make()) return;
}

GameObject* ReusePool::Make() {
    const GameObject* original = original_.get();
    if (!original) return nullptr;
    GameObject* copy = Instantiate(original, park_.get());
    if (!copy) return nullptr;
    copy->SetActive(false);
    copies_.emplace_back(copy);
    out_.push_back(0);
    return copy;
}

GameObject* ReusePool::Take(Transform* parent) {
    const GameObject* original = original_.get();
    if (!original) return nullptr;
    GameObject* copy = nullptr;
    for (std::size_t i = 0; i < copies_.size(); ++i) {
        // An emptied reference is passed over, though its slot still counts in size().
        if (out_[i] || !copies_[i]) continue;
        copy = copies_[i].get();
        out_[i] = 1;
        break;
    }
    if (!copy) {
        copy = Make();
        if (!copy) return nullptr;
        out_.back() = 1;
    }
    Transform* t = copy->transform();
    const Transform* from = original->transform();
    // Ended before placement, so no leftover tween moves the copy off the template's pose.
    Tween::Kill(t);
    t->SetParent(parent, false);
    t->SetLocalPosition(from->localPosition());
    t->SetLocalRotation(from->localRotation());
    t->SetLocalScale(from->localScale());
    return copy;
}

void ReusePool::Park(GameObject* copy) {
    copy->SetActive(false);
    Tween::Kill(copy->transform());
    Tween::Kill(copy);
    copy->transform()->SetParent(park_.get(), false);
}

void ReusePool::Give(GameObject* copy) {
    if (!copy) return;
    for (std::size_t i = 0; i < copies_.size(); ++i) {
        if (copies_[i].get() != copy) continue;
        // Giving a copy back twice parks it once.
        if (out_[i]) Park(copy);
        out_[i] = 0;
        return;
    }
}

void ReusePool::GiveAll() {
    for (std::size_t i = 0; i < copies_.size(); ++i) {
        if (!out_[i]) continue;
        // Cleared even when the copy is gone, so out() drops to 0.
        out_[i] = 0;
        if (GameObject* copy = copies_[i].get()) Park(copy);
    }
}

int ReusePool::out() const {
    int n = 0;
    for (char o : out_) n += o ? 1 : 0;
    return n;
}
