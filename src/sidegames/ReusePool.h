// Copies of one template that the side games hand out and take back instead of making and
// destroying them each round. A copy taken back is hidden, its tweens end and it waits under the
// pool's park; a copy is made only when every one is out, so a pool reaches the size its game
// needs and stays there.
#pragma once
#include <vector>

#include "platform/engine.h"

class ReusePool {
public:
    // The template to copy and where idle copies wait (a hidden holder or any transform).
    void Setup(const GameObject* original, Transform* park);
    const GameObject* original() const { return original_.get(); }
    // Makes copies up to `count` in all.
    void Fill(int count);

    // A copy under `parent` with the template's local placement, its tweens ended, still hidden:
    // the caller places it and shows it. None without a template.
    GameObject* Take(Transform* parent);
    // Takes the copy back (hidden, parked); copies that are not this pool's are left alone.
    void Give(GameObject* copy);
    // Takes back every copy that is out.
    void GiveAll();

    int size() const { return static_cast<int>(copies_.size()); }
    int out() const;

private:
    GameObject* Make();
    void Park(GameObject* copy);

    Ref<GameObject> original_;
    Ref<Transform> park_;
    std::vector<Ref<GameObject>> copies_;
    std::vector<char> out_;  // parallel to copies_
};
