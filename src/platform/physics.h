// Physics as game code sees it: colliders, rigid bodies, layers and their collision matrix,
// trigger callbacks and scene queries (raycasts, overlaps).
//
// Rules:
// - A collider or rigid body takes part while it is enabled and its object is active in the
//   hierarchy; it leaves the world when disabled, deactivated or destroyed and comes back
//   when enabled or reactivated (a body keeps its velocity meanwhile).
// - Dynamic bodies are simulated in fixed steps; their transforms are written back after each
//   step. Everything else (kinematic bodies, colliders without a body, colliders moved by a
//   parent) follows its transform; moving a dynamic body's transform teleports it.
// - Layers 0..31 (GameObject::layer()). Two colliders interact (contacts, trigger callbacks)
//   only if their layers collide in the matrix of Physics::IgnoreLayerCollision. A layer
//   change takes effect at the next step. The matrix starts with every pair colliding.
// - Triggers: when two enabled colliders on active objects, at least one of them a trigger and
//   their layers colliding, start or stop overlapping, the components of BOTH objects get
//   OnTriggerEnter / OnTriggerExit with the other collider. No rigid body is needed: a collider
//   carried by a moving parent triggers too. Colliders on the same object or on the same body
//   never trigger each other. Overlap is tested on the exact shapes (oriented boxes, spheres,
//   capsules). Detected enters and exits are sent after the physics step of each fixed step,
//   exits first, each group ordered by the order in which the colliders joined the world.
//   When a collider leaves the world while it overlaps, the exit is sent at once (from its
//   OnDisable), to the objects that are still active and not being destroyed.
//   Components get the callbacks while their object is active, even if they are disabled.
// - Dynamic bodies collide with each other and with every other non-trigger collider whose
//   layer they collide with. A body's contacts use the layer of the body's own object.
// - Scale of the transform applies to every shape (skew from non-uniform scale under a rotated
//   parent is ignored). A mesh collider is the box of its mesh's bounds.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <memory>
#include <vector>

#include "platform/math.h"
#include "platform/object.h"

class Rigidbody;
class Mesh;
class MeshFilter;

// Bit masks of layers.
struct LayerMask {
    static constexpr int kNothing = 0;
    static constexpr int kEverything = -1;
    static constexpr int Of(int layer) {
        return layer >= 0 && layer < 32 ? static_cast<int>(1u << layer) : 0;
    }
    static constexpr int Of(std::initializer_list<int> layers) {
        unsigned m = 0;
        for (int l : layers)
            if (l >= 0 && l < 32) m |= 1u << l;
        return static_cast<int>(m);
    }
    static constexpr bool Contains(int mask, int layer) {
        return layer >= 0 && layer < 32 && (static_cast<unsigned>(mask) >> layer & 1u) != 0;
    }
};

// Whether a query reports trigger colliders.
enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

// Axes a dynamic body may not move along or turn about (flags, combine with |).
enum class RigidbodyConstraints : std::uint32_t {
    None = 0,
    FreezePositionX = 1 << 1,
    FreezePositionY = 1 << 2,
    FreezePositionZ = 1 << 3,
    FreezeRotationX = 1 << 4,
    FreezeRotationY = 1 << 5,
    FreezeRotationZ = 1 << 6,
    FreezePosition = (1 << 1) | (1 << 2) | (1 << 3),
    FreezeRotation = (1 << 4) | (1 << 5) | (1 << 6),
    FreezeAll = FreezePosition | FreezeRotation,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<std::uint32_t>(a) & static_cast<std::uint32_t>(b));
}
constexpr bool Any(RigidbodyConstraints c) { return static_cast<std::uint32_t>(c) != 0; }

namespace physics_detail {
// A collider's shape fields or a body's settings changed somewhere (the next step rereads them).
void ShapesChanged();
void BodiesChanged();
}  // namespace physics_detail

// A collider or body field: reads as its value; a change is seen by the next physics step.
template <class V, void (*kChanged)()>
class PhysicsSetting {
public:
    PhysicsSetting(const V& v) : v_(v) {}
    PhysicsSetting(const PhysicsSetting&) = default;
    PhysicsSetting& operator=(const PhysicsSetting& o) { return *this = o.v_; }
    PhysicsSetting& operator=(const V& v) {
        if (!(v == v_)) {
            v_ = v;
            kChanged();
        }
        return *this;
    }
    operator const V&() const { return v_; }
    const V& get() const { return v_; }

private:
    V v_;
};
template <class V>
using ShapeSetting = PhysicsSetting<V, &physics_detail::ShapesChanged>;
template <class V>
using BodySetting = PhysicsSetting<V, &physics_detail::BodiesChanged>;

// Engine bookkeeping carried by colliders and bodies; a copy (Instantiate) starts unregistered.
struct PhysicsHandle {
    int index = -1;
    PhysicsHandle() = default;
    PhysicsHandle(const PhysicsHandle&) {}
    PhysicsHandle& operator=(const PhysicsHandle&) { return *this; }
};

struct RaycastHit;

// Base of every collider. Shape fields may be changed at any time; they apply at the next step
// (a mesh collider's mesh and its edits too).
class Collider : public Component {
public:
    enum class Kind : std::uint8_t { Box, Sphere, Capsule, Mesh };

    ShapeSetting<bool> isTrigger = false;

    virtual Kind kind() const = 0;
    // World-space box around the shape, from the current placement (also while disabled).
    Bounds bounds() const;
    // The rigid body this collider moves with: the nearest enabled Rigidbody on this object or
    // an ancestor that is active in the hierarchy; null if none.
    Rigidbody* attachedRigidbody() const;
    // This collider alone (whether or not it is in the world; triggers included).
    bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const;
    // Joined the world (enabled, on an active object, not being destroyed).
    bool inWorld() const { return handle_.index >= 0; }

    void OnEnable() final;
    void OnDisable() final;
    ~Collider() override;

    PhysicsHandle handle_;  // engine bookkeeping
};

class BoxCollider : public Collider {
    COMPONENT(BoxCollider)
public:
    ShapeSetting<Vector3> center = Vector3{};
    ShapeSetting<Vector3> size = Vector3{1, 1, 1};
    Kind kind() const override { return Kind::Box; }
    static void Reflect(TypeBuilder<BoxCollider>& t);
};

class SphereCollider : public Collider {
    COMPONENT(SphereCollider)
public:
    ShapeSetting<Vector3> center = Vector3{};
    ShapeSetting<float> radius = 0.5f;
    Kind kind() const override { return Kind::Sphere; }
    static void Reflect(TypeBuilder<SphereCollider>& t);
};

// A capsule along local axis `direction` (0 = x, 1 = y, 2 = z); `height` includes both caps.
class CapsuleCollider : public Collider {
    COMPONENT(CapsuleCollider)
public:
    ShapeSetting<Vector3> center = Vector3{};
    ShapeSetting<float> radius = 0.5f;
    ShapeSetting<float> height = 2.0f;
    ShapeSetting<int> direction = 1;
    Kind kind() const override { return Kind::Capsule; }
    static void Reflect(TypeBuilder<CapsuleCollider>& t);
};

// The box of a mesh's bounds: `sharedMesh`, or when null the mesh of this object's MeshFilter.
class MeshCollider : public Collider {
    COMPONENT(MeshCollider)
public:
    std::shared_ptr<Mesh> sharedMesh;
    Kind kind() const override { return Kind::Mesh; }
    // The mesh in use (may be null: then the collider is a point at the object's origin).
    const Mesh* mesh() const;
    static void Reflect(TypeBuilder<MeshCollider>& t);

private:
    mutable Ref<MeshFilter> filter_;
};

// A body simulated by the physics step (dynamic) or moved only by its transform (kinematic).
// Its colliders are those on its object and on descendants without a body of their own.
// The fields apply at the next step.
class Rigidbody : public Component {
    COMPONENT(Rigidbody)
public:
    BodySetting<float> mass = 1.0f;
    BodySetting<float> drag = 0.0f;          // velocity decays as exp(-drag * t)
    BodySetting<float> angularDrag = 0.05f;  // the same for the angular velocity
    BodySetting<bool> useGravity = true;
    BodySetting<bool> isKinematic = false;
    BodySetting<RigidbodyConstraints> constraints = RigidbodyConstraints::None;

    Vector3 velocity() const;
    void SetVelocity(const Vector3& v);
    Vector3 angularVelocity() const;  // radians per second, world axes
    void SetAngularVelocity(const Vector3& w);
    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);

    // A dynamic body at rest for a while sleeps: it costs nothing until something touches it,
    // moves it or wakes it. Kinematic bodies never sleep.
    bool IsSleeping() const;
    void WakeUp();
    void Sleep();

    // Places the body (the transform) at once; a dynamic body keeps its velocity.
    void MovePosition(const Vector3& position);
    void MoveRotation(const Quaternion& rotation);

    // Simulated by the physics step now (dynamic, enabled, active, with its world entry made).
    bool simulated() const;

    void OnEnable() final;
    void OnDisable() final;
    ~Rigidbody() override;
    static void Reflect(TypeBuilder<Rigidbody>& t);

    // Engine bookkeeping: state kept while the body is outside the world.
    PhysicsHandle handle_;
    Vector3 velocity_{}, angularVelocity_{};
    Vector3 pendingForce_{}, pendingTorque_{};
    bool sleepRequested_ = false;
};

struct RaycastHit {
    Vector3 point{};
    Vector3 normal{};
    float distance = 0.0f;
    Collider* collider = nullptr;
    Rigidbody* rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }
    // The body's transform when the collider has a body, else the collider's.
    Transform* transform() const;
};

class Physics {
public:
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();
    static constexpr int kIgnoreRaycastLayer = 2;
    // Every layer but kIgnoreRaycastLayer.
    static constexpr int kDefaultRaycastLayers = ~(1 << kIgnoreRaycastLayer);
    static constexpr int kAllLayers = -1;

    static Vector3 gravity();
    static void SetGravity(const Vector3& g);  // default (0, -9.81, 0)

    // The collision matrix (symmetric). Reset to "all collide" with the world.
    static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layer1, int layer2);
    static int GetLayerCollisionMask(int layer);  // the layers `layer` collides with

    // Whether queries with QueryTriggerInteraction::UseGlobal report triggers (default true).
    static bool queriesHitTriggers();
    static void SetQueriesHitTriggers(bool hit);

    // Sleep: a body slower than these (units per second, radians per second) for `seconds`
    // falls asleep. Defaults 0.1, 0.2 and 0.5 s. A body lying on colliders that do not move
    // (three contact points or more, none with another body, none pressed in) sleeps after at
    // most 0.06 s below the thresholds. Seconds 0: no body falls asleep by itself.
    static void SetSleepThresholds(float linear, float angular, float seconds);
    // Contact solver iterations per step (default 6): more is stiffer and slower.
    static void SetSolverIterations(int iterations);

    // The nearest collider the ray hits within maxDistance (the direction need not be unit).
    // A ray starting inside a shape does not hit that shape. Ties go to the collider that
    // joined the world first.
    static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = kInfinity,
                        int layerMask = kDefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const Ray& ray, float maxDistance = kInfinity, int layerMask = kDefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Every hit, nearest first; returns the count.
    static int RaycastAll(const Ray& ray, std::vector<RaycastHit>& hits, float maxDistance = kInfinity,
                          int layerMask = kDefaultRaycastLayers,
                          QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Colliders overlapping a box / sphere, in the order they joined the world; returns the count.
    static int OverlapBox(const Vector3& center, const Vector3& halfExtents, std::vector<Collider*>& out,
                          const Quaternion& orientation = Quaternion::identity(), int layerMask = kAllLayers,
                          QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static int OverlapSphere(const Vector3& center, float radius, std::vector<Collider*>& out,
                             int layerMask = kAllLayers,
                             QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
};
