// Tarnwick::Target: a point, or a transform that is followed (its current position while it
// exists). Used as the spawn point of the spawners.
#pragma once
#include <string>

#include "platform/object.h"

namespace Tarnwick {

class Target {
public:
    Vector3 _position{};
    Ref<Transform> _target;
    bool _notEmpty = false;
    bool _isTransform = false;

    Target() = default;
    explicit Target(Transform* transform) { Set(transform); }
    explicit Target(const Vector3& point) { Set(point); }

    void Set(const Vector3& point);
    void Set(Transform* transform);

    Vector3 Position() const;
    Transform* transform() const { return _target.get(); }
    // Empty when nothing was set, or when the followed transform is gone.
    bool IsEmpty() const { return !_notEmpty || (_isTransform && !_target); }
    std::string Name() const;
    // The transform's forward direction; for a point, the point itself.
    Vector3 Forward() const;
    Vector3 DesiredVelocity(const Transform* from) const;

    // Both empty; or, when either follows a transform, the same transform; else points closer
    // than 1e-5.
    bool operator==(const Target& other) const;
};

}  // namespace Tarnwick
