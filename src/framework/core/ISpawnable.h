// Tarnwick::ISpawnable: a component on a pooled object (or one of its children) that wants to
// hear when its object is handed out by a pool and when it goes back.
#pragma once

namespace Tarnwick {

class ISpawnable {
public:
    virtual ~ISpawnable() = default;
    virtual void OnSpawn() = 0;  // after the copy is placed and shown
    virtual void OnKill() = 0;   // after the copy is hidden again
};

}  // namespace Tarnwick
