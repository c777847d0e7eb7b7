// The mesh slicer: cuts a triangle mesh by a plane into a lower and an upper mesh and closes
// each cut with a cap.
//
//   if (auto hull = MeshSlicer::Slice(apple, knife->position(), knife->up(), {}, flesh)) {
//       GameObject* lower = hull->CreateLowerHull(apple);
//       GameObject* upper = hull->CreateUpperHull(apple);
//   }
//
// Rules:
// - "Lower" is the side the normal points away from, "upper" the side it points to.
// - A plane that does not pass through the mesh (every vertex on one side, or on the plane)
//   gives no result.
// - Every piece keeps the sub-meshes of the original (vertices, normals, uv and colours
//   interpolated along cut edges) and gets one more, last, sub-mesh: the cap. The cap fills every
//   closed loop of the cross-section, holes included (a ring cut flat gives an annulus, a U cut
//   across its arms two separate faces); it faces out of its piece, and its uv maps the
//   cross-section's bounds onto `region` of the cross-section material's texture.
// - Triangles are wound as the built-in meshes: Cross(b - a, c - a) points out of the surface.
// - Pure geometry: the pieces are new meshes, the original is left as it is.
#pragma once
#include <memory>
#include <optional>

#include "platform/graphics.h"
#include "platform/math.h"

class GameObject;

namespace MeshSlicer {

struct SlicedHull {
    std::shared_ptr<Mesh> lower, upper;
    std::shared_ptr<Material> crossSection;  // the material of the caps (may be null)

    // A new object beside `original` (same parent, local placement and layer) showing one piece
    // with the original's materials and then the cross-section material.
    GameObject* CreateLowerHull(const GameObject* original) const;
    GameObject* CreateUpperHull(const GameObject* original) const;
};

// Cuts `mesh` by the plane through `point` with normal `normal`, both in mesh units. `region`
// is the part of the cross-section texture the caps use (x, y, width, height in 0..1).
std::optional<SlicedHull> Slice(const Mesh& mesh, const Vector3& point, const Vector3& normal,
                                Rect region = {0, 0, 1, 1}, std::shared_ptr<Material> crossSection = nullptr);

// The same for an object's mesh, with the plane in world space (its transform applied,
// non-uniform scale included). Nothing without a MeshFilter mesh.
std::optional<SlicedHull> Slice(const GameObject* object, const Vector3& worldPoint,
                                const Vector3& worldNormal, Rect region = {0, 0, 1, 1},
                                std::shared_ptr<Material> crossSection = nullptr);

}  // namespace MeshSlicer
