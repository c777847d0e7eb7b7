// Trigger pairs: a sort-and-sweep over every collider's world bounds after each step finds the
// overlaps that involve a trigger, the exact shapes confirm them, and the difference with the
// previous step's pairs becomes OnTriggerExit / OnTriggerEnter callbacks.
#include <algorithm>
#include <cmath>

#include "engine/physics/world.h"
#include "engine/world_internal.h"

namespace physics {

namespace {

struct SweepItem {
    float min, max;
    std::uint32_t seq;
    int rec;
    std::uint8_t layer;
    bool trigger;
};

struct Found {
    std::uint64_t key;
    int a, b;
};

bool Before(const SweepItem& x, const SweepItem& y) {
    return x.min < y.min || (x.min == y.min && x.seq < y.seq);
}

// Insertion sort for the nearly sorted order of last step; a full sort when it is not.
void SortItems(std::vector<SweepItem>& items) {
    std::size_t budget = items.size() * 8 + 64, moves = 0;
    for (std::size_t i = 1; i < items.size(); ++i) {
        SweepItem x = items[i];
        std::size_t j = i;
        while (j > 0 && Before(x, items[j - 1])) {
            items[j] = items[j - 1];
            --j;
            if (++moves > budget) {
                items[j] = x;
                std::sort(items.begin(), items.end(), Before);
                return;
            }
        }
        items[j] = x;
    }
}

// A pair if records ia and ib may trigger each other and the shapes (their own, or the same
// two in another space) overlap.
void Test(const World& w, int ia, int ib, const WorldShape& sa, const WorldShape& sb,
          std::vector<Found>& out) {
    const ColliderRec& a = w.colliders[static_cast<std::size_t>(ia)];
    const ColliderRec& b = w.colliders[static_cast<std::size_t>(ib)];
    if (a.go == b.go || (a.body >= 0 && a.body == b.body)) return;
    if (!S().Collide(a.layer, b.layer)) return;
    if (!Overlap(sa, sb)) return;
    if (a.seq < b.seq)
        out.push_back({static_cast<std::uint64_t>(a.seq) << 32 | b.seq, ia, ib});
    else
        out.push_back({static_cast<std::uint64_t>(b.seq) << 32 | a.seq, ib, ia});
}

void Test(const World& w, int ia, int ib, std::vector<Found>& out) {
    Test(w, ia, ib, w.colliders[static_cast<std::size_t>(ia)].ws,
         w.colliders[static_cast<std::size_t>(ib)].ws, out);
}

// The scale of `m` when it turns, moves and scales alike on every axis (no shear); else 0.
float UniformScale(const Matrix4x4& m) {
    Vector3 c[3] = {{m.at(0, 0), m.at(1, 0), m.at(2, 0)},
                    {m.at(0, 1), m.at(1, 1), m.at(2, 1)},
                    {m.at(0, 2), m.at(1, 2), m.at(2, 2)}};
    float s = c[0].magnitude();
    if (s <= 1e-12f) return 0;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(c[i].magnitude() - s) > 1e-5f * s) return 0;
        if (std::fabs(Vector3::Dot(c[i], c[(i + 1) % 3])) > 1e-5f * s * s) return 0;
    }
    return s;
}

// A world shape in the space `inv` maps to, `inv` scaling by `s` on every axis.
WorldShape InSpace(const WorldShape& w, const Matrix4x4& inv, float s) {
    WorldShape out = w;
    out.center = inv.MultiplyPoint(w.center);
    for (Vector3& a : out.axis) a = (inv.MultiplyVector(a) / s).normalized();
    out.half = w.half * s;
    ComputeAabb(out);
    return out;
}

bool ReceiverOk(const GameObject* go) {
    return go && !EngineAccess::State(go).destroying && go->activeInHierarchy();
}

// Sends one side of a pair event: the components of `self`'s object hear about `other`.
void Send(bool enter, Collider* self, Collider* other) {
    GameObject* go = self->gameObject();
    if (!ReceiverOk(go)) return;
    for (std::size_t i = 0; i < go->components().size(); ++i) {
        Component* c = go->components()[i].get();
        if (EngineAccess::State(c).destroying || !EngineAccess::State(c).awoken) continue;
        if (enter)
            c->OnTriggerEnter(other);
        else
            c->OnTriggerExit(other);
        if (!ReceiverOk(go)) return;
    }
}

}  // namespace

void DropPairsOf(World& w, int rec, std::vector<Pair>& exits) {
    ColliderRec& r = w.colliders[static_cast<std::size_t>(rec)];
    if (r.pairs == 0) return;
    for (Pair& p : w.pairs) {
        if (p.dead || (p.a != rec && p.b != rec)) continue;
        p.dead = true;
        --w.colliders[static_cast<std::size_t>(p.a)].pairs;
        --w.colliders[static_cast<std::size_t>(p.b)].pairs;
        if (p.entered) exits.push_back(p);
    }
}

void SendExits(const std::vector<Pair>& exits) {
    for (const Pair& p : exits) {
        if (p.entered & 1) Send(false, p.ca, p.cb);
        if (p.entered & 2) Send(false, p.cb, p.ca);
    }
}

void DetectTriggers(World& w) {
    static std::vector<SweepItem> items;
    static std::vector<int> triggers;  // positions in items
    static std::vector<Found> found;
    static std::vector<Pair> next, exits;
    static std::vector<std::size_t> enters;
    w.stats.sweptThisStep = 0;
    UpdateGroups(w);
    if (!w.triggersDirty) return;  // nothing that takes part moved, joined, left or changed
    items.clear();
    triggers.clear();
    found.clear();

    // Last step's order, without the colliders that left; every 16th sweep, the spread of the
    // centres per axis (which axis sorts best changes slowly).
    double sum[3] = {0, 0, 0}, sq[3] = {0, 0, 0};
    std::size_t n = 0, keep = 0;
    const bool spread = w.sweeps++ % 16 == 0;
    for (int ci : w.order) {
        ColliderRec& r = w.colliders[static_cast<std::size_t>(ci)];
        if (!r.c || !r.participant || r.group >= 0) {  // carried ones: by their group below
            r.inOrder = false;
            continue;
        }
        w.order[keep++] = ci;
        if (spread)
            for (int k = 0; k < 3; ++k) {
                double c = r.ws.aabb.center[k];
                sum[k] += c;
                sq[k] += c * c;
            }
        ++n;
    }
    w.order.resize(keep);
    if (spread && n > 1) {
        double var[3];
        for (int k = 0; k < 3; ++k)
            var[k] = sq[k] / static_cast<double>(n) -
                     (sum[k] / static_cast<double>(n)) * (sum[k] / static_cast<double>(n));
        int best = 0;
        for (int k = 1; k < 3; ++k)
            if (var[k] > var[best]) best = k;
        if (var[best] > 1.5 * var[w.axis]) w.axis = best;
    }
    const int axis = w.axis;
    for (int ci : w.order) {
        const ColliderRec& r = w.colliders[static_cast<std::size_t>(ci)];
        float c = r.ws.aabb.center[axis], e = r.ws.aabb.extents[axis];
        items.push_back({c - e, c + e, r.seq, ci, static_cast<std::uint8_t>(r.layer), r.trigger});
    }
    SortItems(items);
    w.stats.sweptThisStep = static_cast<int>(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        w.order[i] = items[i].rec;
        if (items[i].trigger) triggers.push_back(static_cast<int>(i));
    }

    // Every pair with a trigger whose intervals overlap on the axis, each once: a trigger with
    // everything after it, and everything else with the triggers after it.
    for (int p : triggers) {
        const SweepItem& t = items[static_cast<std::size_t>(p)];
        const std::uint32_t sees = S().collide[t.layer];
        for (std::size_t j = static_cast<std::size_t>(p) + 1; j < items.size() && items[j].min <= t.max; ++j)
            if (sees >> items[j].layer & 1u) Test(w, t.rec, items[j].rec, found);
    }
    if (!triggers.empty()) {
        std::size_t k = 0;
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (items[i].trigger) continue;
            while (k < triggers.size() && static_cast<std::size_t>(triggers[k]) <= i) ++k;
            const std::uint32_t sees = S().collide[items[i].layer];
            for (std::size_t m = k;
                 m < triggers.size() && items[static_cast<std::size_t>(triggers[m])].min <= items[i].max; ++m)
                if (sees >> items[static_cast<std::size_t>(triggers[m])].layer & 1u)
                    Test(w, items[static_cast<std::size_t>(triggers[m])].rec, items[i].rec, found);
        }
    }
    // Carried colliders: each trigger against the groups its box meets, in the group parent's
    // space, then the exact shapes of the members whose boxes meet the trigger's there.
    for (const CarryGroup& g : w.groups) {
        if (!g.parent || g.members.empty() || !(g.layers & w.watchedLayers)) continue;
        const Matrix4x4* toLocal = nullptr;
        float scale = 0;  // of toLocal, when uniform: the tests run in the parent's space
        for (int ti : w.triggerList) {
            const ColliderRec& t = w.colliders[static_cast<std::size_t>(ti)];
            if (!(S().collide[t.layer] & g.layers) || !g.world.Intersects(t.ws.aabb)) continue;
            if (!toLocal) {
                toLocal = &g.parent->worldToLocalMatrix();
                scale = UniformScale(*toLocal);
            }
            const WorldShape local = scale > 0 ? InSpace(t.ws, *toLocal, scale) : WorldShape{};
            const Bounds box = scale > 0 ? local.aabb : Transformed(*toLocal, t.ws.aabb);
            const Vector3 lo = box.min(), hi = box.max();
            for (const CarryGroup::Member& m : g.members) {
                if (m.lo[0] > hi.x || m.hi[0] < lo.x || m.lo[1] > hi.y || m.hi[1] < lo.y || m.lo[2] > hi.z ||
                    m.hi[2] < lo.z)
                    continue;
                if (scale > 0) {
                    Test(w, ti, m.rec, local, m.shape, found);
                } else {  // sheared: in the world
                    EnsurePlaced(w, m.rec);
                    Test(w, ti, m.rec, found);
                }
            }
        }
    }
    w.stats.sweepCandidates = static_cast<int>(found.size());
    std::sort(found.begin(), found.end(), [](const Found& x, const Found& y) { return x.key < y.key; });

    // Difference with last step's pairs.
    next.clear();
    exits.clear();
    enters.clear();
    std::size_t i = 0, j = 0;
    auto& old = w.pairs;
    while (i < old.size() || j < found.size()) {
        if (i < old.size() && old[i].dead) {
            ++i;
            continue;
        }
        if (j >= found.size() || (i < old.size() && old[i].key < found[j].key)) {
            Pair& p = old[i++];
            --w.colliders[static_cast<std::size_t>(p.a)].pairs;
            --w.colliders[static_cast<std::size_t>(p.b)].pairs;
            if (p.entered) exits.push_back(p);
        } else if (i >= old.size() || found[j].key < old[i].key) {
            const Found& f = found[j++];
            Pair p;
            p.key = f.key;
            p.a = f.a;
            p.b = f.b;
            p.ca = w.colliders[static_cast<std::size_t>(f.a)].c;
            p.cb = w.colliders[static_cast<std::size_t>(f.b)].c;
            ++w.colliders[static_cast<std::size_t>(f.a)].pairs;
            ++w.colliders[static_cast<std::size_t>(f.b)].pairs;
            enters.push_back(next.size());
            next.push_back(p);
        } else {
            next.push_back(old[i++]);
            ++j;
        }
    }
    w.pairs.swap(next);
    w.stats.triggerPairs = static_cast<int>(w.pairs.size());
    w.triggersDirty = false;  // placements made for the tests above changed nothing

    // Callbacks. They may disable, deactivate or add colliders: a pair that dies meanwhile
    // sends no enter (and its exit only to the side that had the enter).
    SendExits(exits);
    for (std::size_t e : enters) {
        if (w.pairs[e].dead) continue;
        w.pairs[e].entered |= 1;
        Send(true, w.pairs[e].ca, w.pairs[e].cb);
        if (w.pairs[e].dead) continue;
        w.pairs[e].entered |= 2;
        Send(true, w.pairs[e].cb, w.pairs[e].ca);
    }
}

}  // namespace physics
