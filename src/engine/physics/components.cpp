// The physics components and settings: colliders and rigid bodies joining and leaving the
// world, body velocities and forces, the layer matrix, and their registry entries.
#include <algorithm>

#include "engine/physics/world.h"
#include "platform/graphics.h"
#include "platform/log.h"
#include "platform/time.h"

namespace {

// Connects collider and body components, and the global physics settings, to the Bullet
// simulation. Enabling or disabling a component adds it to or removes it from the physics world,
// while the other calls act on whatever Bullet body exists at that moment. A body's motion
// therefore has two homes: the btRigidBody when physics::BulletBody returns one, and otherwise
// velocity_, angularVelocity_, the pending force and torque, and sleepRequested_ in the component.
// Gravity, the layer matrix and the sleep values live in the shared state behind physics::S(),
// where gravity and the matrix each carry a version counter that is raised when they are written.
btVector3 Bt(const Vector3& v) { return {v.x, v.y, v.z}; }
Vector3 V(const btVector3& v) { return {v.x(), v.y(), v.z()}; }

// A layer serves both as a row index and as a shift count in a 32-bit mask, so callers must stop
// when this returns false; a shift by 32 or more is undefined.
bool ValidLayer(int layer, const char* what) {
    if (layer >= 0 && layer < 32) return true;
    Log::Error(std::string(what) + ": layer " + std::to_string(layer) + " is outside 0..31");
    return false;
}

// A tracked field as a read-write property of the registry.
template <class T, class B, class V, void (*C)()>
TypeBuilder<T>& Setting(TypeBuilder<T>& t, const std::string& name, PhysicsSetting<V, C> B::*member) {
    // Writes go through the field's own assignment operator, so a change made by the registry
    // takes the same path as one made in code.
    return t.Property(
        name, [member](T* self) { return (self->*member).get(); },
        [member](T* self, const V& v) { self->*member = v; });
}

}  // namespace

// ---- Collider ----------------------------------------------------------------------------------

void Collider::OnEnable() { physics::AddCollider(this); }
void Collider::OnDisable() { physics::RemoveCollider(this); }
Collider::~Collider() {
    // A negative index marks a collider that is not in the world; this covers one destroyed while
    // still registered.
    if (handle_.index >= 0) physics::RemoveCollider(this, false);
}

// Worked out afresh from the current fields and transform rather than read from the world's
// record, so it does not depend on the collider being registered.
Bounds Collider::bounds() const {
    if (!transform()) return {};
    return physics::Place(physics::Describe(this, nullptr), transform()->localToWorldMatrix()).aabb;
}

// Walks from the collider's own object up to the root, and the nearest body wins. Bodies with a
// negative handle are passed over, so a parent's registered body is found behind a child's
// unregistered one.
Rigidbody* Collider::attachedRigidbody() const {
    for (const Transform* t = transform(); t; t = t->parent())
        for (const auto& comp : t->gameObject()->components())
            if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()))
                if (rb->handle_.index >= 0) return rb;
    return nullptr;
}

// Tests this collider alone, with no layer or trigger filter. The direction is normalized first so
// that distances are in world units, and hit is written only on success.
bool Collider::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const {
    Vector3 dir = ray.direction.normalized();
    if (!transform() || dir.sqrMagnitude() == 0.0f) return false;
    physics::WorldShape s =
        physics::Place(physics::Describe(this, nullptr), transform()->localToWorldMatrix());
    float t;
    Vector3 n;
    if (!physics::RayCast(s, ray.origin, dir, maxDistance, t, n)) return false;
    hit.point = ray.origin + dir * t;
    hit.normal = n;
    hit.distance = t;
    hit.collider = const_cast<Collider*>(this);
    return true;
}

// An assigned sharedMesh takes precedence over the MeshFilter on the same object. The filter is
// looked up again on each call until one is found, then kept; the result is null when neither
// source has a mesh.
const Mesh* MeshCollider::mesh() const {
    if (sharedMesh) return sharedMesh.get();
    if (!filter_) filter_ = GetComponent<MeshFilter>();
    return filter_ && filter_->mesh ? filter_->mesh.get() : nullptr;
}

void BoxCollider::Reflect(TypeBuilder<BoxCollider>& t) {
    Setting(t, "isTrigger", &BoxCollider::isTrigger);
    Setting(t, "center", &BoxCollider::center);
    Setting(t, "size", &BoxCollider::size);
}
void SphereCollider::Reflect(TypeBuilder<SphereCollider>& t) {
    Setting(t, "isTrigger", &SphereCollider::isTrigger);
    Setting(t, "center", &SphereCollider::center);
    Setting(t, "radius", &SphereCollider::radius);
}
void CapsuleCollider::Reflect(TypeBuilder<CapsuleCollider>& t) {
    Setting(t, "isTrigger", &CapsuleCollider::isTrigger);
    Setting(t, "center", &CapsuleCollider::center);
    Setting(t, "radius", &CapsuleCollider::radius);
    Setting(t, "height", &CapsuleCollider::height);
    Setting(t, "direction", &CapsuleCollider::direction);
}
void MeshCollider::Reflect(TypeBuilder<MeshCollider>& t) {
    Setting(t, "isTrigger", &MeshCollider::isTrigger);
}

// A hit on a child collider reports the body's transform: for a wheel collider under a car's body
// this is the car, while hit.collider still names the wheel.
Transform* RaycastHit::transform() const {
    if (!collider) return nullptr;
    if (Rigidbody* rb = collider->attachedRigidbody()) return rb->transform();
    return collider->transform();
}

// ---- Rigidbody ---------------------------------------------------------------------------------

void Rigidbody::OnEnable() { physics::AddBody(this); }
void Rigidbody::OnDisable() { physics::RemoveBody(this); }
Rigidbody::~Rigidbody() {
    if (handle_.index >= 0) physics::RemoveBody(this);
}

bool Rigidbody::simulated() const { return physics::Simulated(this); }

Vector3 Rigidbody::velocity() const {
    btRigidBody* b = physics::BulletBody(this);
    return b ? V(b->getLinearVelocity()) : velocity_;
}

// velocity_ keeps the vector as given, while Bullet gets it with locked axes removed: a linear
// factor of (1, 0, 1) turns (3, 4, 5) into (3, 0, 5).
void Rigidbody::SetVelocity(const Vector3& v) {
    velocity_ = v;
    if (physics::Flying(this)) sleepRequested_ = false;  // wakes, as in Bullet
    if (btRigidBody* b = physics::BulletBody(this)) {
        b->setLinearVelocity(Bt(v) * b->getLinearFactor());
        b->activate(true);
    }
}

Vector3 Rigidbody::angularVelocity() const {
    btRigidBody* b = physics::BulletBody(this);
    return b ? V(b->getAngularVelocity()) : angularVelocity_;
}

void Rigidbody::SetAngularVelocity(const Vector3& w) {
    angularVelocity_ = w;
    if (physics::Flying(this)) sleepRequested_ = false;
    if (btRigidBody* b = physics::BulletBody(this)) {
        b->setAngularVelocity(Bt(w) * b->getAngularFactor());
        b->activate(true);
    }
}

void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
    if (isKinematic) return;
    // The floor keeps force / m finite when the mass is zero or negative.
    float m = std::max(mass.get(), 1e-6f);
    btRigidBody* b = physics::BulletBody(this);
    if (physics::Flying(this)) sleepRequested_ = false;
    switch (mode) {
        case ForceMode::Force:
        case ForceMode::Acceleration: {
            // Both modes end up as a force, which accumulates until it is used: an acceleration of
            // 3 on a mass of 2 becomes a force of 6.
            Vector3 f = mode == ForceMode::Force ? force : force * m;
            if (b)
                b->applyCentralForce(Bt(f));
            else
                pendingForce_ += f;
            break;
        }
        case ForceMode::Impulse:
        case ForceMode::VelocityChange: {
            // These modes change the velocity at once: an impulse of 10 on a mass of 2 adds 5. The
            // linear factor is applied by hand because setLinearVelocity does not apply it, unlike
            // applyCentralForce.
            Vector3 dv = mode == ForceMode::Impulse ? force / m : force;
            if (b)
                b->setLinearVelocity(b->getLinearVelocity() + Bt(dv) * b->getLinearFactor());
            else
                velocity_ += dv;
            break;
        }
    }
    // Bullet does not integrate a sleeping body, so without waking it the change would have no
    // effect yet.
    if (b) b->activate(true);
}

void Rigidbody::AddTorque(const Vector3& torque, ForceMode mode) {
    if (isKinematic) return;
    if (physics::Flying(this)) sleepRequested_ = false;
    // A turn needs the body's inertia: one in flight goes into Bullet for it.
    btRigidBody* b = mode == ForceMode::Impulse ? physics::BulletBodyNow(this) : physics::BulletBody(this);
    switch (mode) {
        case ForceMode::Force:
            if (b)
                b->applyTorque(Bt(torque));
            else
                pendingTorque_ += torque;
            break;
        case ForceMode::Impulse:
            if (b) b->applyTorqueImpulse(Bt(torque));
            break;
        case ForceMode::Acceleration:
        case ForceMode::VelocityChange: {
            // An acceleration is applied as one fixed step's worth of turn: 10 with a step of 0.02
            // s adds 0.2. Neither mode involves the inertia, so both also work on angularVelocity_
            // without a Bullet body.
            Vector3 dw = mode == ForceMode::VelocityChange ? torque : torque * Time::fixedDeltaTime();
            if (b)
                b->setAngularVelocity(b->getAngularVelocity() + Bt(dw) * b->getAngularFactor());
            else
                angularVelocity_ += dw;
            break;
        }
    }
    if (b) b->activate(true);
}

// The Bullet body's activation state decides when there is one; sleepRequested_ stands in for it
// otherwise, and then a kinematic body never counts as sleeping.
bool Rigidbody::IsSleeping() const {
    if (btRigidBody* b = physics::BulletBody(this)) return !b->isActive();
    return !isKinematic && sleepRequested_;
}

void Rigidbody::WakeUp() {
    sleepRequested_ = false;
    if (btRigidBody* b = physics::BulletBody(this)) b->activate(true);
}

// Velocities are cleared along with the state, so a body woken later starts from rest instead of
// resuming its old motion.
void Rigidbody::Sleep() {
    if (isKinematic) return;
    if (btRigidBody* b = physics::BulletBody(this)) {
        b->setLinearVelocity(btVector3(0, 0, 0));
        b->setAngularVelocity(btVector3(0, 0, 0));
        b->setActivationState(ISLAND_SLEEPING);
    } else {
        velocity_ = angularVelocity_ = Vector3{};
        sleepRequested_ = true;
    }
}

// Writes the transform directly and leaves the stored and Bullet velocities alone.
void Rigidbody::MovePosition(const Vector3& position) {
    if (transform()) transform()->SetPosition(position);
}

void Rigidbody::MoveRotation(const Quaternion& rotation) {
    if (transform()) transform()->SetRotation(rotation);
}

void Rigidbody::Reflect(TypeBuilder<Rigidbody>& t) {
    Setting(t, "mass", &Rigidbody::mass);
    Setting(t, "drag", &Rigidbody::drag);
    Setting(t, "angularDrag", &Rigidbody::angularDrag);
    Setting(t, "useGravity", &Rigidbody::useGravity);
    Setting(t, "isKinematic", &Rigidbody::isKinematic);
    Setting(t, "constraints", &Rigidbody::constraints);
    // Velocities go through the accessors rather than the fields, so the registry sees the live
    // Bullet values and its writes wake the body.
    t.Property("velocity", &Rigidbody::velocity, &Rigidbody::SetVelocity)
        .Property("angularVelocity", &Rigidbody::angularVelocity, &Rigidbody::SetAngularVelocity)
        .Method("IsSleeping", &Rigidbody::IsSleeping)
        .Method("WakeUp", &Rigidbody::WakeUp)
        .Method("Sleep", &Rigidbody::Sleep);
}

REGISTER_TYPE(BoxCollider);
REGISTER_TYPE(SphereCollider);
REGISTER_TYPE(CapsuleCollider);
REGISTER_TYPE(MeshCollider);
REGISTER_TYPE(Rigidbody);

// ---- Physics settings --------------------------------------------------------------------------

Vector3 Physics::gravity() { return physics::S().gravity; }

void Physics::SetGravity(const Vector3& g) {
    physics::S().gravity = g;
    // Raised even when the new value equals the old one; a reader that remembers the last version
    // can notice a change without comparing vectors.
    ++physics::S().gravityVersion;
}

void Physics::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (!ValidLayer(a, "Physics.IgnoreLayerCollision") || !ValidLayer(b, "Physics.IgnoreLayerCollision"))
        return;
    auto& m = physics::S().collide;
    bool collided = physics::S().Collide(a, b);
    // Returning before the version is raised spares readers of the matrix a refresh when nothing
    // changed.
    if (collided == !ignore) return;
    if (ignore) {
        // Both rows are edited to keep the matrix symmetric: ignoring layers 3 and 5 clears bit 5
        // of row 3 and bit 3 of row 5. With a == b both lines touch the same bit.
        m[a] &= ~(1u << b);
        m[b] &= ~(1u << a);
    } else {
        m[a] |= 1u << b;
        m[b] |= 1u << a;
    }
    ++physics::S().matrixVersion;
}

bool Physics::GetIgnoreLayerCollision(int a, int b) {
    if (!ValidLayer(a, "Physics.GetIgnoreLayerCollision") ||
        !ValidLayer(b, "Physics.GetIgnoreLayerCollision"))
        return false;
    return !physics::S().Collide(a, b);
}

// Bit 31 lands in the sign, so a layer that collides with all 32 layers gives -1. Test bits
// instead of comparing with zero.
int Physics::GetLayerCollisionMask(int layer) {
    if (!ValidLayer(layer, "Physics.GetLayerCollisionMask")) return 0;
    return static_cast<int>(physics::S().collide[layer]);
}

bool Physics::queriesHitTriggers() { return physics::S().queriesHitTriggers; }
void Physics::SetQueriesHitTriggers(bool hit) { physics::S().queriesHitTriggers = hit; }

void Physics::SetSleepThresholds(float linear, float angular, float seconds) {
    auto& s = physics::S();
    s.sleepLinear = std::max(linear, 0.0f);
    s.sleepAngular = std::max(angular, 0.0f);
    s.sleepSeconds = std::max(seconds, 0.0f);
    // Takes no arguments, so the three values must already be in the shared state.
    physics::ApplySleepSettings();
}

void Physics::SetSolverIterations(int iterations) {
    // At least one iteration stays in force and the cost is bounded: 0 becomes 1 and 500 becomes
    // 100.
    physics::S().solverIterations = std::clamp(iterations, 1, 100);
}
