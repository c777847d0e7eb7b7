// The plane slicer: what goes in comes out (surface area and volume), both pieces are closed,
// caps fill every loop of convex and concave cross-sections with their holes, and a plane that
// misses gives nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "fixture.h"
#include "platform/graphics.h"
#include "platform/mesh_slicer.h"

namespace {

// Half the length of the cross product of two edges. Here t is a position in the index list and
// not a triangle number, so callers step it by 3.
double TriangleArea(const Mesh& m, std::size_t t) {
    const Vector3 &a = m.vertices[m.indices[t]], &b = m.vertices[m.indices[t + 1]],
                  &c = m.vertices[m.indices[t + 2]];
    return 0.5 * Vector3::Cross(b - a, c - a).magnitude();
}

double Area(const Mesh& m, int subMesh) {
    SubMesh r = m.GetSubMesh(subMesh);
    double sum = 0;
    // Widening the start to size_t before adding keeps the end of the range from wrapping in 32
    // bits.
    for (std::size_t t = r.indexStart; t + 2 < std::size_t{r.indexStart} + r.indexCount; t += 3)
        sum += TriangleArea(m, t);
    return sum;
}

// Relies on the slicer putting the cap last. A mesh with a single sub-mesh would give 0 here, so
// the uncut original is measured with Area(mesh, 0) instead.
double SurfaceArea(const Mesh& m) {  // every sub-mesh but a slice's cap
    double sum = 0;
    for (int i = 0; i + 1 < m.subMeshCount(); ++i) sum += Area(m, i);
    return sum;
}

// Signed volume of a closed mesh whose triangles face out.
double Volume(const Mesh& m) {
    // Adds the signed volumes of the tetrahedra between the origin and the triangles. Those facing
    // away from the origin count as positive and those facing it as negative, so what lies outside
    // the mesh cancels out, wherever the origin is.
    double sum = 0;
    for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        const Vector3 &a = m.vertices[m.indices[t]], &b = m.vertices[m.indices[t + 1]],
                      &c = m.vertices[m.indices[t + 2]];
        sum += Vector3::Dot(a, Vector3::Cross(b, c));
    }
    return sum / 6.0;
}

// Closed and consistently wound: with positions welded, every edge a->b is matched by exactly
// one b->a. Returns the first problem, or "" when the mesh is watertight.
std::string WatertightProblem(const Mesh& m) {
    // Maps vertices at the same place to one id, because triangles may carry their own copies of a
    // corner. A squared distance under 1e-9 means closer than about 0.00003. The search compares
    // against all earlier positions, which is fine for small test meshes.
    std::vector<int> id(m.vertices.size());
    std::vector<Vector3> unique;
    for (std::size_t i = 0; i < m.vertices.size(); ++i) {
        int found = -1;
        for (std::size_t u = 0; u < unique.size() && found < 0; ++u)
            if ((unique[u] - m.vertices[i]).sqrMagnitude() < 1e-9f) found = static_cast<int>(u);
        if (found < 0) {
            found = static_cast<int>(unique.size());
            unique.push_back(m.vertices[i]);
        }
        id[i] = found;
    }
    // Counts directed edges. Two neighbouring triangles with the same winding run along their
    // shared edge in opposite directions, so a->b and b->a should both appear once.
    std::map<std::pair<int, int>, int> edges;
    for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3)
        for (int k = 0; k < 3; ++k) {
            int a = id[m.indices[t + static_cast<std::size_t>(k)]],
                b = id[m.indices[t + static_cast<std::size_t>((k + 1) % 3)]];
            // A triangle so thin that two of its corners were welded has an edge of no length,
            // which has no partner and is skipped.
            if (a != b) ++edges[{a, b}];
        }
    for (const auto& [e, count] : edges) {
        auto back = edges.find({e.second, e.first});
        // A missing reverse edge means a hole. A count of 2 means that a triangle is doubled or a
        // neighbour is wound the wrong way.
        int opposite = back == edges.end() ? 0 : back->second;
        if (count != 1 || opposite != 1)
            return "edge " + std::to_string(e.first) + "->" + std::to_string(e.second) + " used " +
                   std::to_string(count) + " times, reversed " + std::to_string(opposite) + " times";
    }
    return "";
}

// A prism of a polygon in the xy plane (counter-clockwise, with its face triangulation given as
// index triples) from z 0 to z `depth`; triangles are wound to face out.
std::shared_ptr<Mesh> Prism(const std::vector<Vector2>& outline, const std::vector<int>& face, float depth) {
    auto mesh = std::make_shared<Mesh>();
    auto add = [&](Vector3 a, Vector3 b, Vector3 c, Vector3 out) {
        // The caller says which way is out, and two corners are swapped if the triangle faces the
        // other way, so the index triples may come in either winding.
        if (Vector3::Dot(Vector3::Cross(b - a, c - a), out) < 0) std::swap(b, c);
        // Triangles share no vertices, so the edges match up only after WatertightProblem has
        // welded them.
        for (const Vector3& p : {a, b, c}) {
            mesh->indices.push_back(static_cast<std::uint32_t>(mesh->vertices.size()));
            mesh->vertices.push_back(p);
        }
    };
    auto at = [&](int i, float z) {
        return Vector3{outline[static_cast<std::size_t>(i)].x, outline[static_cast<std::size_t>(i)].y, z};
    };
    for (std::size_t t = 0; t + 2 < face.size(); t += 3) {
        add(at(face[t], 0), at(face[t + 1], 0), at(face[t + 2], 0), {0, 0, -1});
        add(at(face[t], depth), at(face[t + 1], depth), at(face[t + 2], depth), {0, 0, 1});
    }
    const int n = static_cast<int>(outline.size());
    for (int i = 0; i < n; ++i) {
        int j = (i + 1) % n;
        Vector2 d = outline[static_cast<std::size_t>(j)] - outline[static_cast<std::size_t>(i)];
        // For a counter-clockwise outline the outside is to the right of the edge. The edge (0,0)
        // to (1,0) has d = (1, 0), which gives (0, -1): down, away from the polygon.
        Vector3 out{d.y, -d.x, 0};
        add(at(i, 0), at(j, 0), at(j, depth), out);
        add(at(i, 0), at(j, depth), at(i, depth), out);
    }
    mesh->RecalculateNormals();
    return mesh;
}

// A U: arms x 0..1 and 2..3 up to y 3 on a base y 0..1, one unit deep (volume 7).
std::shared_ptr<Mesh> UShape() {
    // The points (1,0) and (2,0) lie in the middle of a straight side. They are needed because the
    // faces have corners there; without them the walls would have one long edge against three
    // short ones and the mesh wouldn't be closed.
    std::vector<Vector2> outline{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 3},
                                 {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}};
    // Left arm fanned from (0,0), the base between the arms, right arm fanned from (3,0).
    std::vector<int> face{0, 1, 7, 0, 7, 8, 0, 8, 9, 1, 2, 6, 1, 6, 7, 3, 4, 5, 3, 5, 6, 3, 6, 2};
    return Prism(outline, face, 1.0f);
}

// The area of as many equal triangles as there are sides, with their tips at the centre. Four
// sides at radius 1 give 0.5 * 4 * sin(90°) = 2.
double RegularPolygonArea(int sides, double radius) {
    return 0.5 * sides * radius * radius * std::sin(2 * 3.14159265358979 / sides);
}

struct SliceCase {
    const char* name;
    // A function and not a mesh, so the mesh is built when the test runs and not while the table
    // is set up.
    std::function<std::shared_ptr<Mesh>()> mesh;
    // The normal needn't have length 1; several cases pass one such as (1, 1, 1).
    Vector3 point, normal;
    double capArea;  // < 0: not known in closed form
    // In the original's units; below 0 it isn't checked, as with capArea.
    double lowerVolume;
};

void PrintTo(const SliceCase& c, std::ostream* os) { *os << c.name; }

// The expected numbers follow from the shapes. The box is 1 unit wide and centred, so a cut at y
// 0.1 leaves 0.6 below. The U cut at y 2 shows two arm sections of 1 each, over a base of 3 and
// two arm pieces of 1, which makes 5. Cut at y 0.5 it shows 3 * 1 = 3, with 3 * 0.5 = 1.5 below.
const SliceCase kCases[] = {
    {"BoxOffCentre", Mesh::Box, {0, 0.1f, 0}, {0, 1, 0}, 1.0, 0.6},
    {"BoxAcrossACorner", Mesh::Box, {0.2f, 0.2f, 0.2f}, {1, 1, 1}, -1, -1},
    {"SphereObliquely", Mesh::Sphere, {0.05f, 0.1f, 0}, {0.3f, 1, 0.2f}, -1, -1},
    // Through the tube's vertex rings: an annulus between two 32-gons.
    {"RingFlatThroughItsMiddle",
     Mesh::Ring,
     {0, 0, 0},
     {0, 1, 0},
     RegularPolygonArea(32, 0.6) - RegularPolygonArea(32, 0.4),
     -1},
    {"RingFlatOffCentre", Mesh::Ring, {0, 0.04f, 0}, {0, 1, 0}, -1, -1},
    {"RingUpright", Mesh::Ring, {0.01f, 0, 0}, {1, 0, 0}, -1, -1},
    {"UAcrossBothArms", UShape, {0, 2, 0}, {0, 1, 0}, 2.0, 5.0},
    {"UAcrossItsBase", UShape, {0, 0.5f, 0}, {0, 1, 0}, 3.0, 1.5},
    {"UTilted", UShape, {1.5f, 2, 0.5f}, {0.3f, 1, 0.2f}, -1, -1},
};

class SliceConservation : public ::testing::TestWithParam<SliceCase> {};

// Judges a slice by what must hold for any cut and not by exact triangles, so the slicer is free
// to triangulate in its own way.
TEST_P(SliceConservation, PiecesKeepAreaAndVolumeAndAreClosed) {
    const SliceCase& c = GetParam();
    auto mesh = c.mesh();
    // Checked first, because the volume formula and the closedness of the pieces mean nothing if
    // the input is already open.
    ASSERT_EQ(WatertightProblem(*mesh), "") << "the fixture itself must be closed";
    auto hull = MeshSlicer::Slice(*mesh, c.point, c.normal);
    ASSERT_TRUE(hull.has_value());
    const Mesh &lower = *hull->lower, &upper = *hull->upper;
    // The one sub-mesh of the source plus the cap.
    ASSERT_EQ(lower.subMeshCount(), 2);
    ASSERT_EQ(upper.subMeshCount(), 2);

    const double area = Area(*mesh, 0), volume = Volume(*mesh);
    // The caps are left out here: they are new surface, and the original's area has to be shared
    // out between the pieces without them. The tolerances grow with the size of the mesh.
    EXPECT_NEAR(SurfaceArea(lower) + SurfaceArea(upper), area, area * 1e-4);
    EXPECT_NEAR(Volume(lower) + Volume(upper), volume, volume * 1e-4);
    EXPECT_GT(Volume(lower), 0);
    // Both volumes must be positive by themselves, since a piece turned inside out would come out
    // negative.
    EXPECT_GT(Volume(upper), 0);
    if (c.lowerVolume > 0) {
        EXPECT_NEAR(Volume(lower), c.lowerVolume, volume * 1e-4);
    }

    const double capLower = Area(lower, 1), capUpper = Area(upper, 1);
    EXPECT_GT(capLower, 0);
    // Both caps cover the same cross-section from opposite sides, so their areas must match even
    // where the exact value isn't known.
    EXPECT_NEAR(capLower, capUpper, capLower * 1e-5);
    if (c.capArea > 0) {
        EXPECT_NEAR(capLower, c.capArea, c.capArea * 1e-4);
    }

    EXPECT_EQ(WatertightProblem(lower), "");
    EXPECT_EQ(WatertightProblem(upper), "");

    // Everything of the lower piece lies on or under the plane, the upper's on or over it.
    const Vector3 n = c.normal.normalized();
    // With the normal scaled to length 1 the dot product is a distance, so 1e-5 is a tolerance in
    // units.
    for (const Vector3& p : lower.vertices) EXPECT_LE(Vector3::Dot(p - c.point, n), 1e-5f);
    for (const Vector3& p : upper.vertices) EXPECT_GE(Vector3::Dot(p - c.point, n), -1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Meshes, SliceConservation, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<SliceCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(MeshSlicer, PlanesThatMissOrOnlyTouchGiveNothing) {
    auto box = Mesh::Box();
    EXPECT_FALSE(MeshSlicer::Slice(*box, {0, 2, 0}, {0, 1, 0}).has_value()) << "above";
    // The box reaches up to y 0.5, so this plane touches a whole face but has nothing above it to
    // split off.
    EXPECT_FALSE(MeshSlicer::Slice(*box, {0, 0.5f, 0}, {0, 1, 0}).has_value()) << "on the top face";
    EXPECT_FALSE(MeshSlicer::Slice(*box, {0.5f, 0.5f, 0.5f}, {1, 1, 1}).has_value())
        << "through a corner only";
    // A normal of length 0 defines no plane and must give an empty result.
    EXPECT_FALSE(MeshSlicer::Slice(*box, {0, 0, 0}, {0, 0, 0}).has_value()) << "no normal";
    EXPECT_FALSE(MeshSlicer::Slice(Mesh{}, {0, 0, 0}, {0, 1, 0}).has_value()) << "no mesh";
}

TEST(MeshSlicer, CapsAreTheirOwnSubMeshFacingOutWithTheRegionsUv) {
    // A box whose top face is a second sub-mesh: both survive, the cap comes last.
    auto box = Mesh::Box();
    std::vector<std::uint32_t> top, rest;
    for (std::size_t t = 0; t + 2 < box->indices.size(); t += 3) {
        // Sorts triangles by the normal of their first corner. Only the top face of the box points
        // up, so the limit of 0.5 picks it out.
        bool up = box->normals[box->indices[t]].y > 0.5f;
        (up ? top : rest)
            .insert((up ? top : rest).end(), box->indices.begin() + static_cast<long>(t),
                    box->indices.begin() + static_cast<long>(t) + 3);
    }
    // The top face's indices go to the end, so that both groups are unbroken ranges that a
    // sub-mesh can describe by start and count.
    box->indices = rest;
    box->indices.insert(box->indices.end(), top.begin(), top.end());
    box->subMeshes = {{0, static_cast<std::uint32_t>(rest.size())},
                      {static_cast<std::uint32_t>(rest.size()), static_cast<std::uint32_t>(top.size())}};
    const Rect region{0.5f, 0.25f, 0.25f, 0.5f};
    // The plane through the centre tilts by 0.2 per unit of x, so it stays between y -0.1 and 0.1
    // and never reaches the top face at 0.5.
    const Vector3 n = Vector3{0.2f, 1, 0}.normalized();
    auto hull = MeshSlicer::Slice(*box, {0, 0, 0}, n, region);
    ASSERT_TRUE(hull.has_value());
    // The cap of the lower piece looks up along the normal, the cap of the upper piece the other
    // way.
    for (const auto& [piece, outward] : {std::pair{hull->lower, n}, std::pair{hull->upper, -n}}) {
        // The lower piece keeps a slot for the top face although nothing of it is left there.
        // Dropping the empty slot would shift the later sub-meshes against their materials.
        ASSERT_EQ(piece->subMeshCount(), 3);
        EXPECT_NEAR(Area(*piece, 1), piece == hull->upper ? 1.0 : 0.0, 1e-5)
            << "the top face stays in its slot";
        SubMesh cap = piece->GetSubMesh(2);
        ASSERT_GT(cap.indexCount, 0u);
        // Minimum and maximum start at the opposite ends of 0..1, so the first vertex replaces
        // them.
        float minU = 1, maxU = 0, minV = 1, maxV = 0;
        for (std::uint32_t k = cap.indexStart; k < cap.indexStart + cap.indexCount; ++k) {
            std::uint32_t v = piece->indices[k];
            EXPECT_NEAR(Vector3::Distance(piece->normals[v], outward), 0, 1e-5);
            minU = std::min(minU, piece->uv[v].x), maxU = std::max(maxU, piece->uv[v].x);
            minV = std::min(minV, piece->uv[v].y), maxV = std::max(maxV, piece->uv[v].y);
        }
        // The cap has to fill the given region right to its edges: u from 0.5 to 0.75 and v from
        // 0.25 to 0.75.
        EXPECT_NEAR(minU, region.x, 1e-5);
        EXPECT_NEAR(maxU, region.xMax(), 1e-5);
        EXPECT_NEAR(minV, region.y, 1e-5);
        EXPECT_NEAR(maxV, region.yMax(), 1e-5);
        for (std::uint32_t k = cap.indexStart; k + 2 < cap.indexStart + cap.indexCount; k += 3) {
            const Vector3 &a = piece->vertices[piece->indices[k]],
                          &b = piece->vertices[piece->indices[k + 1]],
                          &c = piece->vertices[piece->indices[k + 2]];
            // The winding must agree with the stored normals; otherwise the cap would be lit as if
            // facing out yet culled as a back face.
            EXPECT_GT(Vector3::Dot(Vector3::Cross(b - a, c - a), outward), 0);
        }
    }
}

class SliceObject : public EngineTest {};

// Puts a parent offset, a stretch and a turn on the box, so a plane that was not carried from
// world into mesh space correctly would cut at the wrong place or miss.
TEST_F(SliceObject, WorldPlaneFollowsTheTransformAndHullsStandBesideTheOriginal) {
    GameObject* holder = GameObject::Create("Holder");
    holder->transform()->SetPosition({3, 0, 0});
    GameObject* box = CreatePrimitive("Crate", Mesh::Box(), Color{0.8f, 0.5f, 0.2f}, holder->transform());
    box->SetLayer(5);
    box->transform()->SetLocalScale({2, 1, 1});
    // The box is 2 long after scaling, so turned by 90 degrees it reaches from z -1 to 1 in the
    // world.
    box->transform()->SetLocalRotation(Quaternion::Euler(0, 90, 0));  // its long side along world z
    auto cross = std::make_shared<Material>();
    // World plane z = 0.5 cuts the 2-long side at a quarter from its end.
    auto hull = MeshSlicer::Slice(box, {3, 0, 0.5f}, {0, 0, 1}, {0, 0, 1, 1}, cross);
    ASSERT_TRUE(hull.has_value());
    // Volumes are measured in the mesh's own space, where the box is still 1 * 1 * 1. The cut at z
    // 0.5 leaves 0.5 of the 2 units on the far side, a quarter, hence 0.25 and 0.75.
    EXPECT_NEAR(Volume(*hull->lower), 0.75, 1e-4);
    EXPECT_NEAR(Volume(*hull->upper), 0.25, 1e-4);

    GameObject* upper = hull->CreateUpperHull(box);
    GameObject* lower = hull->CreateLowerHull(box);
    ASSERT_TRUE(upper && lower);
    for (GameObject* piece : {upper, lower}) {
        // The pieces take the box's parent, layer and scale, so they appear exactly where the box
        // stands.
        EXPECT_EQ(piece->transform()->parent(), holder->transform());
        EXPECT_EQ(piece->layer(), 5);
        EXPECT_EQ(piece->transform()->localScale(), box->transform()->localScale());
        auto* r = piece->GetComponent<MeshRenderer>();
        ASSERT_TRUE(r);
        // One material per sub-mesh: the box's own first, then the cross-section's for the cap,
        // which is the last sub-mesh.
        ASSERT_EQ(r->materials.size(), 2u);
        EXPECT_EQ(r->materials[0], box->GetComponent<MeshRenderer>()->material());
        EXPECT_EQ(r->materials[1], cross);
    }
    // The upper piece is the one on the normal's side, in the world.
    const Bounds ub = hull->upper->bounds();
    // The centre of the bounds is in mesh space and must go through the piece's transform before
    // it can be compared with the world plane.
    EXPECT_GT(upper->transform()->TransformPoint(ub.center).z, 0.5f);
    // The box ends at z 1, so a plane at z 2 misses it.
    EXPECT_FALSE(MeshSlicer::Slice(box, {3, 0, 2}, {0, 0, 1}).has_value());
}

}  // namespace
