// Scene queries over the colliders in the world: raycasts and box / sphere overlaps, on the
// exact shapes at their current placement.
#include <algorithm>

#include "engine/physics/world.h"

namespace physics {
namespace {

// Answers raycasts and overlap queries by walking the collider records of the world: a cheap
// bounds test, then the layer and trigger filter, then the exact shape test. The public functions
// build a ray or a WorldShape and pass it to Cast or Overlaps, which call SyncPlacements before
// reading any placement. Results are sorted with the record's seq as tie-breaker, so their order
// does not depend on where records sit in the list. Ray hits are gathered in a per-thread buffer
// that the next ray query on that thread clears, so they are copied out before returning.
bool WantTriggers(QueryTriggerInteraction q) {
    return q == QueryTriggerInteraction::Collide ||
           (q == QueryTriggerInteraction::UseGlobal && S().queriesHitTriggers);
}

// Slab test of a ray against a box; true when it enters before maxDistance.
bool RayHitsAabb(const Bounds& b, const Vector3& o, const Vector3& d, float maxDistance) {
    // The interval starts at 0, so a box around the origin passes too. For a box spanning 4..6 on
    // x and a ray from 0 along +x, the slab gives 4..6; with maxDistance 3 the interval is empty
    // and the box is missed.
    float tmin = 0, tmax = maxDistance;
    for (int i = 0; i < 3; ++i) {
        float lo = b.center[i] - b.extents[i], hi = b.center[i] + b.extents[i];
        // A ray parallel to this slab would divide by almost zero; it can only hit if its origin
        // already lies between the two faces.
        if (std::fabs(d[i]) < 1e-9f) {
            if (o[i] < lo || o[i] > hi) return false;
            continue;
        }
        float inv = 1.0f / d[i];
        float t1 = (lo - o[i]) * inv, t2 = (hi - o[i]) * inv;
        if (t1 > t2) std::swap(t1, t2);
        tmin = std::max(tmin, t1);
        tmax = std::min(tmax, t2);
        if (tmin > tmax) return false;
    }
    return true;
}

// A hit with the seq of its collider record, which settles the order of hits at equal distance.
struct Hit {
    RaycastHit hit;
    std::uint32_t seq;
};

// Every hit (or only the nearest when `nearestOnly`).
void Cast(const Ray& ray, float maxDistance, int layerMask, QueryTriggerInteraction q, bool nearestOnly,
          std::vector<Hit>& out) {
    Vector3 dir = ray.direction.normalized();
    // Written as a negated comparison so that a NaN distance is refused along with negative ones.
    if (dir.sqrMagnitude() == 0.0f || !(maxDistance >= 0)) return;
    SyncPlacements();
    bool triggers = WantTriggers(q);
    float limit = maxDistance;
    for (const ColliderRec& r : Wd().colliders) {
        // A null collider marks a record to skip. In a nearest-only cast limit shrinks with each
        // better hit, so farther colliders already fail here.
        if (!r.c || !RayHitsAabb(r.ws.aabb, ray.origin, dir, limit)) continue;
        // Layer and trigger flag as they are now.
        if (!LayerMask::Contains(layerMask, r.go->layer()) || (r.c->isTrigger && !triggers)) continue;
        float t;
        Vector3 n;
        if (!RayCast(r.ws, ray.origin, dir, limit, t, n)) continue;
        Hit h;
        h.hit.point = ray.origin + dir * t;
        h.hit.normal = n;
        h.hit.distance = t;
        h.hit.collider = r.c;
        h.seq = r.seq;
        if (nearestOnly) {
            // RayCast accepts t equal to limit, so ties do get here, and the lower seq wins
            // whichever record came first.
            if (!out.empty() && (t > out[0].hit.distance || (t == out[0].hit.distance && r.seq > out[0].seq)))
                continue;
            out.assign(1, h);
            limit = t;
        } else {
            out.push_back(h);
        }
    }
    std::sort(out.begin(), out.end(), [](const Hit& a, const Hit& b) {
        return a.hit.distance < b.hit.distance || (a.hit.distance == b.hit.distance && a.seq < b.seq);
    });
}

// Kept across queries (no user code runs inside one): a query allocates nothing once grown.
std::vector<Hit>& HitScratch() {
    thread_local std::vector<Hit> hits;
    hits.clear();
    return hits;
}

int Overlaps(const WorldShape& query, std::vector<Collider*>& out, int layerMask, QueryTriggerInteraction q) {
    SyncPlacements();
    bool triggers = WantTriggers(q);
    thread_local std::vector<std::pair<std::uint32_t, Collider*>> found;
    found.clear();
    for (const ColliderRec& r : Wd().colliders) {
        if (!r.c || !query.aabb.Intersects(r.ws.aabb)) continue;
        if (!LayerMask::Contains(layerMask, r.go->layer()) || (r.c->isTrigger && !triggers)) continue;
        if (Overlap(query, r.ws)) found.emplace_back(r.seq, r.c);
    }
    // Pairs compare by seq first, so pointer values do not influence the order unless two seqs are
    // equal.
    std::sort(found.begin(), found.end());
    for (const auto& f : found) out.push_back(f.second);
    return static_cast<int>(found.size());
}

}  // namespace
}  // namespace physics

using physics::Hit;

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask,
                      QueryTriggerInteraction q) {
    std::vector<Hit>& hits = physics::HitScratch();
    physics::Cast(ray, maxDistance, layerMask, q, true, hits);
    if (hits.empty()) return false;
    // Reached only on success; on a miss the caller's hit keeps its old contents.
    hit = hits[0].hit;
    return true;
}

bool Physics::Raycast(const Ray& ray, float maxDistance, int layerMask, QueryTriggerInteraction q) {
    RaycastHit hit;
    return Raycast(ray, hit, maxDistance, layerMask, q);
}

int Physics::RaycastAll(const Ray& ray, std::vector<RaycastHit>& out, float maxDistance, int layerMask,
                        QueryTriggerInteraction q) {
    std::vector<Hit>& hits = physics::HitScratch();
    physics::Cast(ray, maxDistance, layerMask, q, false, hits);
    out.clear();
    for (const Hit& h : hits) out.push_back(h.hit);
    return static_cast<int>(out.size());
}

int Physics::OverlapBox(const Vector3& center, const Vector3& halfExtents, std::vector<Collider*>& out,
                        const Quaternion& orientation, int layerMask, QueryTriggerInteraction q) {
    physics::WorldShape s;
    s.kind = physics::ShapeKind::Box;
    s.center = center;
    // The shape tests project onto these axes and need them at unit length, so an unnormalized
    // orientation must not scale the box.
    Quaternion r = orientation.normalized();
    s.axis[0] = r * Vector3::right();
    s.axis[1] = r * Vector3::up();
    s.axis[2] = r * Vector3::forward();
    s.half = {std::fabs(halfExtents.x), std::fabs(halfExtents.y), std::fabs(halfExtents.z)};
    physics::ComputeAabb(s);
    return physics::Overlaps(s, out, layerMask, q);
}

int Physics::OverlapSphere(const Vector3& center, float radius, std::vector<Collider*>& out, int layerMask,
                           QueryTriggerInteraction q) {
    physics::WorldShape s;
    s.kind = physics::ShapeKind::Sphere;
    s.center = center;
    // A sphere keeps its radius in half.x; a negative radius counts as its absolute value.
    s.half = {std::fabs(radius), 0, 0};
    physics::ComputeAabb(s);
    return physics::Overlaps(s, out, layerMask, q);
}
