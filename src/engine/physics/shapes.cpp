// Exact shape tests for triggers and queries: placing collider shapes in the world, overlap of
// oriented boxes, spheres and capsules, and ray casts against them.
#include "engine/physics/shapes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/graphics.h"

namespace physics {

namespace {

// Turns collider settings into world-space shapes and answers overlap and ray questions about
// them. Describe copies a component's fields into a LocalShape, Place applies a matrix to get the
// centre, unit axes and half sizes, and Translate cheaply moves a placed shape when only the
// position changed. Overlap and RayCast then need nothing but the WorldShape. The meaning of half
// depends on the kind: half extents for a box, the radius in x for a sphere, and for a capsule the
// radius in x and half the inner segment in y, along axis[0]. ComputeAabb must follow any change
// of axes or sizes, because Overlap decides from the bounds and the aligned flag first.
constexpr float kEps = 1e-6f;

Vector3 Column(const Matrix4x4& m, int c) { return {m.at(0, c), m.at(1, c), m.at(2, c)}; }

float Abs(float v) { return std::fabs(v); }

// Closest point of segment [p, q] to point c, as the parameter in [0, 1].
float SegmentParam(const Vector3& p, const Vector3& q, const Vector3& c) {
    Vector3 d = q - p;
    float dd = Vector3::Dot(d, d);
    // A segment of practically no length counts as its start point, which avoids a division by
    // zero.
    if (dd < kEps * kEps) return 0.0f;
    return mathf::Clamp01(Vector3::Dot(c - p, d) / dd);
}

// Squared distance between segments [p1, q1] and [p2, q2].
float SegmentSegmentSq(const Vector3& p1, const Vector3& q1, const Vector3& p2, const Vector3& q2) {
    Vector3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    float a = Vector3::Dot(d1, d1), e = Vector3::Dot(d2, d2), f = Vector3::Dot(d2, r);
    float s = 0, t = 0;
    // a and e are squared lengths, so a segment shorter than about 0.001 is treated as a point.
    if (a <= kEps && e <= kEps) return r.sqrMagnitude();
    if (a <= kEps) {
        t = mathf::Clamp01(f / e);
    } else {
        float c = Vector3::Dot(d1, r);
        if (e <= kEps) {
            s = mathf::Clamp01(-c / a);
        } else {
            float b = Vector3::Dot(d1, d2);
            float denom = a * e - b * b;
            // For parallel segments denom is about zero and no single s is best; s = 0 will do
            // because t is then solved for it.
            s = denom > kEps ? mathf::Clamp01((b * f - c * e) / denom) : 0.0f;
            t = (b * s + f) / e;
            // Once t is clamped to an end of the second segment, the earlier s no longer belongs
            // to it, so s is solved again for that end point.
            if (t < 0) {
                t = 0;
                s = mathf::Clamp01(-c / a);
            } else if (t > 1) {
                t = 1;
                s = mathf::Clamp01((b - c) / a);
            }
        }
    }
    return ((p1 + d1 * s) - (p2 + d2 * t)).sqrMagnitude();
}

// Gives the centres of the two end spheres, not the tips, which lie one radius further out.
void CapsuleEnds(const WorldShape& s, Vector3& p, Vector3& q) {
    p = s.center - s.axis[0] * s.half.y;
    q = s.center + s.axis[0] * s.half.y;
}

// Point in box-local coordinates.
Vector3 ToLocal(const WorldShape& box, const Vector3& p) {
    Vector3 d = p - box.center;
    return {Vector3::Dot(d, box.axis[0]), Vector3::Dot(d, box.axis[1]), Vector3::Dot(d, box.axis[2])};
}
Vector3 DirToLocal(const WorldShape& box, const Vector3& d) {
    return {Vector3::Dot(d, box.axis[0]), Vector3::Dot(d, box.axis[1]), Vector3::Dot(d, box.axis[2])};
}

// Sums the squared excess beyond each face and is 0 inside the box. For half extents of 1 and the
// point (3, 0, 5) the excesses are 2 and 4, giving 4 + 16 = 20.
float PointBoxSq(const Vector3& local, const Vector3& e) {
    float s = 0;
    for (int i = 0; i < 3; ++i) {
        float v = local[i], ex = e[i];
        if (v < -ex)
            s += (v + ex) * (v + ex);
        else if (v > ex)
            s += (v - ex) * (v - ex);
    }
    return s;
}

// Does segment [p, q] (box-local) pass through the box of half extents e?
bool SegmentHitsBox(const Vector3& p, const Vector3& q, const Vector3& e) {
    // Clips the parameter range 0..1 against each pair of faces in turn; the segment misses as
    // soon as the range is empty.
    Vector3 d = q - p;
    float t0 = 0, t1 = 1;
    for (int i = 0; i < 3; ++i) {
        if (Abs(d[i]) < kEps) {
            if (Abs(p[i]) > e[i]) return false;
            continue;
        }
        float a = (-e[i] - p[i]) / d[i], b = (e[i] - p[i]) / d[i];
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        if (t0 > t1) return false;
    }
    return true;
}

// Separating-axis test over 15 axes: three face normals of each box and the nine cross products of
// their edges. One axis with a gap proves the boxes apart; boxes that only touch count as
// overlapping.
bool BoxBox(const WorldShape& a, const WorldShape& b) {
    float R[3][3], AR[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            R[i][j] = Vector3::Dot(a.axis[i], b.axis[j]);
            // When edges are nearly parallel their cross product is close to zero, and rounding
            // could show a gap that is not there. The added kEps tips such cases towards overlap.
            AR[i][j] = Abs(R[i][j]) + kEps;
        }
    // From here on everything is expressed in a's axes: t is the offset of the centres and R[i][j]
    // the dot product of axis i of a and axis j of b.
    Vector3 d = b.center - a.center;
    float t[3] = {Vector3::Dot(d, a.axis[0]), Vector3::Dot(d, a.axis[1]), Vector3::Dot(d, a.axis[2])};
    const Vector3& ea = a.half;
    const Vector3& eb = b.half;
    for (int i = 0; i < 3; ++i) {
        float ra = ea[i], rb = eb.x * AR[i][0] + eb.y * AR[i][1] + eb.z * AR[i][2];
        if (Abs(t[i]) > ra + rb) return false;
    }
    for (int j = 0; j < 3; ++j) {
        float ra = ea.x * AR[0][j] + ea.y * AR[1][j] + ea.z * AR[2][j], rb = eb[j];
        if (Abs(t[0] * R[0][j] + t[1] * R[1][j] + t[2] * R[2][j]) > ra + rb) return false;
    }
    // Cross product of a's edge i and b's edge j. It is not normalized, which is fine because both
    // sides of the comparison scale alike.
    for (int i = 0; i < 3; ++i) {
        int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            float ra = ea[i1] * AR[i2][j] + ea[i2] * AR[i1][j];
            float rb = eb[j1] * AR[i][j2] + eb[j2] * AR[i][j1];
            if (Abs(t[i2] * R[i1][j] - t[i1] * R[i2][j]) > ra + rb) return false;
        }
    }
    return true;
}

bool SphereBox(const WorldShape& s, const WorldShape& box) {
    return PointBoxSq(ToLocal(box, s.center), box.half) <= s.half.x * s.half.x;
}

bool CapsuleBox(const WorldShape& c, const WorldShape& box) {
    Vector3 p, q;
    CapsuleEnds(c, p, q);
    p = ToLocal(box, p);
    q = ToLocal(box, q);
    // Settles the case where the segment itself enters the box, leaving the search below to look
    // for a near approach.
    if (SegmentHitsBox(p, q, box.half)) return true;
    // The squared distance from the segment to the box is convex along the segment.
    float lo = 0, hi = 1, r2 = c.half.x * c.half.x;
    // Ternary search for the closest point. Each round keeps two thirds of the range, so it drops
    // below 1e-5 after about 29 rounds; the cap of 40 only guarantees an end.
    for (int i = 0; i < 40 && hi - lo > 1e-5f; ++i) {
        float m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
        float f1 = PointBoxSq(Vector3::LerpUnclamped(p, q, m1), box.half);
        float f2 = PointBoxSq(Vector3::LerpUnclamped(p, q, m2), box.half);
        if (f1 <= r2 || f2 <= r2) return true;
        // By convexity the minimum cannot lie beyond m2 when f1 is smaller, nor before m1
        // otherwise, so that third is dropped.
        if (f1 < f2)
            hi = m2;
        else
            lo = m1;
    }
    return PointBoxSq(Vector3::LerpUnclamped(p, q, (lo + hi) * 0.5f), box.half) <= r2;
}

// Returns the distance to the entry face, or -1 when the ray misses, starts inside or points away.
// From (-5, 0, 0) along +x with half extents of 1 the x slab gives 4..6, so the result is 4 with
// axis 0 and sign -1.
float RayBoxLocal(const Vector3& o, const Vector3& d, const Vector3& e, int& axis, float& sign) {
    float tmin = -Physics::kInfinity, tmax = Physics::kInfinity;
    axis = -1;
    sign = 0;
    for (int i = 0; i < 3; ++i) {
        if (Abs(d[i]) < 1e-9f) {
            if (Abs(o[i]) > e[i]) return -1;
            continue;
        }
        float inv = 1.0f / d[i];
        float t1 = (-e[i] - o[i]) * inv, t2 = (e[i] - o[i]) * inv;
        float s = -1;  // entering through the -e face
        if (t1 > t2) {
            std::swap(t1, t2);
            s = 1;
        }
        // The ray is inside the box only after entering all slabs, so the slab entered last names
        // the face that was hit.
        if (t1 > tmin) {
            tmin = t1;
            axis = i;
            sign = s;
        }
        tmax = std::min(tmax, t2);
        if (tmin > tmax) return -1;
    }
    if (axis < 0 || tmin < 0) return -1;  // inside, or behind
    return tmin;
}

// Ray against a sphere; -1 when missed or starting inside.
float RaySphere(const Vector3& o, const Vector3& d, const Vector3& c, float r) {
    // Solves t² + 2bt + cc = 0, which requires d to be of unit length. With the centre 5 ahead and
    // radius 1, b = -5, cc = 24 and disc = 1, so t = 5 - 1 = 4.
    Vector3 m = o - c;
    float b = Vector3::Dot(m, d), cc = Vector3::Dot(m, m) - r * r;
    if (cc <= 0) return -1;
    // Outside the sphere and heading away from its centre, so both roots are behind the origin.
    if (b > 0) return -1;
    float disc = b * b - cc;
    if (disc < 0) return -1;
    return -b - std::sqrt(disc);
}

}  // namespace

LocalShape Describe(const Collider* c, const LocalShape* previous) {
    LocalShape s;
    s.kind = c->kind();
    switch (s.kind) {
        case Collider::Kind::Box: {
            auto* b = static_cast<const BoxCollider*>(c);
            s.center = b->center;
            s.size = b->size;
            break;
        }
        case Collider::Kind::Sphere: {
            auto* b = static_cast<const SphereCollider*>(c);
            s.center = b->center;
            s.radius = b->radius;
            break;
        }
        case Collider::Kind::Capsule: {
            auto* b = static_cast<const CapsuleCollider*>(c);
            s.center = b->center;
            s.radius = b->radius;
            s.height = b->height;
            // Place uses the direction as an index into three columns, so values outside 0..2 must
            // not get through.
            s.direction = std::clamp(b->direction.get(), 0, 2);
            break;
        }
        case Collider::Kind::Mesh: {
            const Mesh* mesh = static_cast<const MeshCollider*>(c)->mesh();
            s.mesh = mesh;
            s.meshVersion = mesh ? mesh->version : 0;
            // A mesh collider is represented by the box of its mesh's bounds. Passing the earlier
            // description saves asking the mesh for them again while both the mesh and its version
            // are unchanged.
            if (previous && previous->kind == s.kind && previous->mesh == mesh &&
                previous->meshVersion == s.meshVersion) {
                s.center = previous->center;
                s.size = previous->size;
            } else if (mesh) {
                Bounds b = mesh->bounds();
                s.center = b.center;
                s.size = b.size();
            }
            break;
        }
    }
    return s;
}

WorldShape Place(const LocalShape& s, const Matrix4x4& m, Vector3* scaleOut) {
    WorldShape w;
    Vector3 cols[3] = {Column(m, 0), Column(m, 1), Column(m, 2)};
    Vector3 scale;
    for (int i = 0; i < 3; ++i) {
        // The length of a matrix column is the scale along that local axis and is never negative;
        // mirroring shows up in the axis direction instead.
        float len = cols[i].magnitude();
        scale[i] = len;
        // A column scaled to zero has no direction, so the matching world axis replaces it and the
        // axes stay at unit length.
        w.axis[i] = len > 1e-12f ? cols[i] / len
                                 : Vector3{i == 0 ? 1.0f : 0.0f, i == 1 ? 1.0f : 0.0f, i == 2 ? 1.0f : 0.0f};
    }
    if (scaleOut) *scaleOut = scale;
    w.center = m.MultiplyPoint(s.center);
    switch (s.kind) {
        case Collider::Kind::Box:
        case Collider::Kind::Mesh:
            w.kind = ShapeKind::Box;
            w.half = {Abs(s.size.x) * 0.5f * scale.x, Abs(s.size.y) * 0.5f * scale.y,
                      Abs(s.size.z) * 0.5f * scale.z};
            break;
        case Collider::Kind::Sphere:
            w.kind = ShapeKind::Sphere;
            // A sphere stays a sphere under uneven scale by taking the largest one: radius 0.5
            // with scale (1, 2, 3) becomes 1.5.
            w.half = {Abs(s.radius) * std::max({scale.x, scale.y, scale.z}), 0, 0};
            break;
        case Collider::Kind::Capsule: {
            w.kind = ShapeKind::Capsule;
            int d = s.direction, o1 = (d + 1) % 3, o2 = (d + 2) % 3;
            // The two scales across the axis set the radius and the scale along it sets the
            // length.
            float r = Abs(s.radius) * std::max(scale[o1], scale[o2]);
            float halfLen = Abs(s.height) * 0.5f * scale[d];
            // Copies are needed because the next lines overwrite the axes they come from. The long
            // axis goes first, and the cyclic order keeps the handedness.
            Vector3 a = w.axis[d], b = w.axis[o1], c = w.axis[o2];
            w.axis[0] = a;
            w.axis[1] = b;
            w.axis[2] = c;
            // The height includes both caps: height 2 and radius 0.5 leave a half segment of 0.5.
            // A capsule shorter than its diameter ends up as a sphere.
            w.half = {r, std::max(0.0f, halfLen - r), 0};
            break;
        }
    }
    ComputeAabb(w);
    return w;
}

// Requires that s was placed from this same local shape with placedWith. If rotation and scale are
// unchanged, the axes, half sizes, extents and aligned flag remain valid and only the centres
// move. On false s is untouched and needs a full Place.
bool Translate(WorldShape& s, const LocalShape& local, const Matrix4x4& placedWith, const Matrix4x4& m) {
    // The first three columns, bit for bit (a zero of the other sign counts as a change).
    if (std::memcmp(m.m, placedWith.m, 12 * sizeof(float)) != 0) return false;
    s.center = m.MultiplyPoint(local.center);
    s.aabb.center = s.center;
    return true;
}

void ComputeAabb(WorldShape& s) {
    Vector3 e;
    s.aligned = false;
    switch (s.kind) {
        case ShapeKind::Box:
            // Exact comparison on purpose: the flag promises that the box fills its bounds, which
            // Overlap relies on. A box turned by 90 degrees is not flagged and simply takes the
            // exact test.
            s.aligned = s.axis[0] == Vector3{1, 0, 0} && s.axis[1] == Vector3{0, 1, 0} &&
                        s.axis[2] == Vector3{0, 0, 1};
            // Sums the reach of each box axis along world axis k. A box with half extents of 1
            // turned 45 degrees about z reaches 0.707 + 0.707 = 1.414 on x and y.
            for (int k = 0; k < 3; ++k)
                e[k] = Abs(s.axis[0][k]) * s.half.x + Abs(s.axis[1][k]) * s.half.y +
                       Abs(s.axis[2][k]) * s.half.z;
            break;
        case ShapeKind::Sphere:
            e = {s.half.x, s.half.x, s.half.x};
            break;
        case ShapeKind::Capsule:
            for (int k = 0; k < 3; ++k) e[k] = Abs(s.axis[0][k]) * s.half.y + s.half.x;
            break;
    }
    s.aabb = {s.center, e};
}

namespace {
bool Inside(const Bounds& inner, const Bounds& outer) {
    // On each axis the centre offset plus the inner extent must fit: offset 2 with extent 1 just
    // fits into an outer extent of 3.
    for (int k = 0; k < 3; ++k)
        if (std::fabs(inner.center[k] - outer.center[k]) + inner.extents[k] > outer.extents[k]) return false;
    return true;
}
}  // namespace

bool Overlap(const WorldShape& a, const WorldShape& b) {
    if (!a.aabb.Intersects(b.aabb)) return false;
    // Shapes are inside their bounds: a shape whose bounds lie inside an aligned box overlaps it.
    if ((a.aligned && (b.aligned || Inside(b.aabb, a.aabb))) || (b.aligned && Inside(a.aabb, b.aabb)))
        return true;
    // Sorting the pair by kind leaves six combinations for the switch instead of nine; it depends
    // on the order of the ShapeKind enumerators.
    if (a.kind > b.kind) return Overlap(b, a);  // Box < Sphere < Capsule
    switch (a.kind) {
        case ShapeKind::Box:
            switch (b.kind) {
                case ShapeKind::Box:
                    return BoxBox(a, b);
                case ShapeKind::Sphere:
                    return SphereBox(b, a);
                case ShapeKind::Capsule:
                    return CapsuleBox(b, a);
            }
            break;
        case ShapeKind::Sphere:
            if (b.kind == ShapeKind::Sphere) {
                float r = a.half.x + b.half.x;
                return (a.center - b.center).sqrMagnitude() <= r * r;
            } else {
                Vector3 p, q;
                CapsuleEnds(b, p, q);
                // A capsule is the set of points within its radius of the segment, so the test
                // reduces to the sphere's centre against the closest segment point.
                Vector3 c = Vector3::LerpUnclamped(p, q, SegmentParam(p, q, a.center));
                float r = a.half.x + b.half.x;
                return (c - a.center).sqrMagnitude() <= r * r;
            }
        case ShapeKind::Capsule: {
            Vector3 p1, q1, p2, q2;
            CapsuleEnds(a, p1, q1);
            CapsuleEnds(b, p2, q2);
            float r = a.half.x + b.half.x;
            return SegmentSegmentSq(p1, q1, p2, q2) <= r * r;
        }
    }
    return false;
}

// Expects a unit direction. A ray that starts inside the shape misses it, for each of the three
// kinds, and distance and normal are written only on a hit.
bool RayCast(const WorldShape& s, const Vector3& origin, const Vector3& dir, float maxDistance,
             float& distance, Vector3& normal) {
    switch (s.kind) {
        case ShapeKind::Box: {
            int axis;
            float sign;
            float t = RayBoxLocal(ToLocal(s, origin), DirToLocal(s, dir), s.half, axis, sign);
            if (t < 0 || t > maxDistance) return false;
            distance = t;
            // The hit face is known in box axes, so its world normal is that axis with the sign of
            // the side entered.
            normal = s.axis[axis] * sign;
            return true;
        }
        case ShapeKind::Sphere: {
            float t = RaySphere(origin, dir, s.center, s.half.x);
            if (t < 0 || t > maxDistance) return false;
            distance = t;
            normal = (origin + dir * t - s.center).normalized();
            return true;
        }
        case ShapeKind::Capsule: {
            Vector3 p, q;
            CapsuleEnds(s, p, q);
            float r = s.half.x;
            // Checked up front because the parts below cannot see it: from the middle of a long
            // capsule, a ray along the axis would strike an end sphere from within and report a
            // false hit.
            if ((Vector3::LerpUnclamped(p, q, SegmentParam(p, q, origin)) - origin).sqrMagnitude() <= r * r)
                return false;
            float best = -1;
            Vector3 bestNormal;
            // Side: the infinite cylinder around the axis, within the segment.
            const Vector3& a = s.axis[0];
            Vector3 m = origin - p;
            // Removing the components along the axis turns the cylinder into a circle in two
            // dimensions, with qa, qb and qc as the quadratic's coefficients.
            Vector3 dp = dir - a * Vector3::Dot(dir, a), mp = m - a * Vector3::Dot(m, a);
            float qa = Vector3::Dot(dp, dp), qb = Vector3::Dot(dp, mp), qc = Vector3::Dot(mp, mp) - r * r;
            // A ray parallel to the axis cannot enter through the side; only the end spheres can
            // be hit.
            if (qa > 1e-12f) {
                float disc = qb * qb - qa * qc;
                if (disc >= 0) {
                    float t = (-qb - std::sqrt(disc)) / qa;
                    float along = Vector3::Dot(m + dir * t, a);
                    // along is measured from p, so the side exists only from 0 to the full segment
                    // length of 2 * half.y; beyond that the end spheres take over.
                    if (t >= 0 && along >= 0 && along <= 2 * s.half.y) {
                        best = t;
                        Vector3 hit = origin + dir * t;
                        bestNormal = (hit - (p + a * along)).normalized();
                    }
                }
            }
            // Whole spheres can be tested instead of half ones: with the origin outside, a ray
            // reaches the capsule's surface before any part of a sphere hidden within it, so the
            // smallest t is right.
            for (const Vector3& end : {p, q}) {
                float t = RaySphere(origin, dir, end, r);
                if (t >= 0 && (best < 0 || t < best)) {
                    best = t;
                    bestNormal = (origin + dir * t - end).normalized();
                }
            }
            if (best < 0 || best > maxDistance) return false;
            distance = best;
            normal = bestNormal;
            return true;
        }
    }
    return false;
}

}  // namespace physics
