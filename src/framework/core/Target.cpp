// Tarnwick::Target: positions, names and comparison of spawn targets.
#include "framework/core/Target.h"

namespace Tarnwick {

// Holds either a fixed point or a transform together with the position it had when it was set.
// Position reads the live transform while it exists and falls back to that recorded point
// afterwards.
void Target::Set(const Vector3& point) {
    _target = nullptr;
    _position = point;
    _isTransform = false;
    _notEmpty = true;
}

void Target::Set(Transform* t) {
    _target = t;
    _position = t ? t->position() : Vector3{};
    _isTransform = t != nullptr;
    _notEmpty = t != nullptr;
}

Vector3 Target::Position() const {
    if (Transform* t = _target.get()) return t->position();
    return _position;
}

std::string Target::Name() const {
    if (Transform* t = _target.get()) return t->name();
    return "Point Target";
}

Vector3 Target::Forward() const {
    if (Transform* t = _target.get()) return t->forward();
    return _position;
}

Vector3 Target::DesiredVelocity(const Transform* from) const {
    // Without a starting transform the result is the position itself, as if measured from the
    // origin.
    return from ? Position() - from->position() : Position();
}

bool Target::operator==(const Target& other) const {
    if (IsEmpty() && other.IsEmpty()) return true;
    if (_isTransform || other._isTransform) return _target.get() == other._target.get();
    // Squared lengths avoid a square root: 1e-10 is 1e-5 squared.
    return (Position() - other.Position()).sqrMagnitude() < 1e-10f;
}

}  // namespace Tarnwick
