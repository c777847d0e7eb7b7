// Collider shapes placed in the world, and the exact tests on them: overlap of two shapes
// (trigger pairs, overlap queries) and ray casts. Engine-private.
#pragma once
#include <cstdint>

#include "platform/math.h"
#include "platform/physics.h"

namespace physics {

enum class ShapeKind : std::uint8_t { Box, Sphere, Capsule };

// A shape in world space. Boxes: centre, unit axes, half extents. Spheres: centre, radius in
// half.x. Capsules: centre, segment direction axis[0], radius in half.x, half segment in half.y.
struct WorldShape {
    ShapeKind kind = ShapeKind::Box;
    Vector3 center{};
    Vector3 axis[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    Vector3 half{};
    Bounds aabb{};
    bool aligned = false;  // a box with the world's axes: its bounds are its shape
};

// A collider's own description, in its object's local space (mesh colliders: the bounds box).
struct LocalShape {
    Collider::Kind kind = Collider::Kind::Box;
    Vector3 center{};
    Vector3 size{};       // box and mesh: full size
    float radius = 0.0f;  // sphere, capsule
    float height = 0.0f;  // capsule, caps included
    int direction = 1;    // capsule axis
    const Mesh* mesh = nullptr;
    std::uint32_t meshVersion = 0;
    bool operator==(const LocalShape&) const = default;
};

// Reads a collider's fields (mesh bounds are read only when the mesh or its version changed
// since `previous`).
LocalShape Describe(const Collider* c, const LocalShape* previous);

// Places a local shape with an object's local-to-world matrix; `scale` receives the lengths of
// the matrix's axes.
WorldShape Place(const LocalShape& s, const Matrix4x4& m, Vector3* scale = nullptr);

void ComputeAabb(WorldShape& s);

// Moves a placed shape to the centre given by `m` when `m` differs from the matrix it was placed
// with only in translation; false when a full Place is needed.
bool Translate(WorldShape& s, const LocalShape& local, const Matrix4x4& placedWith, const Matrix4x4& m);

bool Overlap(const WorldShape& a, const WorldShape& b);

// Ray against one shape; `dir` is unit length. A ray starting inside the shape misses it.
bool RayCast(const WorldShape& s, const Vector3& origin, const Vector3& dir, float maxDistance,
             float& distance, Vector3& normal);

inline bool AabbOverlap(const Bounds& a, const Bounds& b) { return a.Intersects(b); }

}  // namespace physics
