// The physics world: registration of colliders and bodies, their sync with the transforms,
// which of them Bullet sees, the fixed step with write-back, and the Physics/Reset hooks.
#include "engine/physics/world.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/physics/watch.h"
#include "engine/runtime.h"
#include "engine/world_internal.h"
#include "platform/log.h"
#include "platform/time.h"

namespace physics {

// The two version counters are raised, not zeroed. Step compares them with the versions it saw
// last, so a reset in the middle of a run is noticed as a change and the new matrix and gravity
// reach the bodies.
void Settings::Reset() {
    // One 32-bit mask per layer, with bit m of collide[l] meaning that l and m collide. All bits
    // set lets every layer meet every layer, itself included.
    for (auto& m : collide) m = ~0u;
    ++matrixVersion;
    gravity = {0, -9.81f, 0};
    ++gravityVersion;
    queriesHitTriggers = true;
    sleepLinear = 0.1f;
    sleepAngular = 0.2f;
    sleepSeconds = 0.5f;
    solverIterations = 6;
}

Settings* const g_settings = new Settings;  // outlives every component

namespace {
std::uint32_t g_parkedLayers = 0;
}  // namespace

// Bit l parks the dynamic bodies on layer l. Nothing moves at once: the next Step sees the raised
// body version, queues all bodies, and SyncBodies takes the parked ones out of Bullet and out of
// flight. A body whose bit is cleared again starts as a flyer on that same path.
void SetParkedLayers(std::uint32_t layers) {
    g_parkedLayers = layers;
    physics_detail::BodiesChanged();  // every body looks at its layer again
}
std::uint32_t ParkedLayers() { return g_parkedLayers; }

// Built by the first call and never deleted, so code that runs while static objects are being
// destroyed still finds a world.
World& Wd() {
    static World* w = new World;
    return *w;
}

// Bullet keeps the collision object in the proxy's m_clientObject, which is what makes these casts
// valid. The pair cache asks only when a pair is about to be made, so a later change of layer or
// matrix needs the object removed and added again.
bool LayerFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    return MayPair(static_cast<const btCollisionObject*>(p0->m_clientObject),
                   static_cast<const btCollisionObject*>(p1->m_clientObject));
}

// Bullet damps and predicts every body each step, asleep or not. A body asleep and still would
// be predicted where it lies: it is placed there without the work.
void DynamicsWorld::predictUnconstraintMotion(btScalar timeStep) {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* b = m_nonStaticRigidBodies[i];
        if (b->isStaticOrKinematicObject()) continue;
        // All three conditions count: a sleeping body that still has some velocity goes the long
        // way, so that the velocity is damped and the prediction matches it. The interpolation
        // transform is written even on the short way, because it may still hold an older
        // prediction.
        if (!b->isActive() && b->getLinearVelocity().isZero() && b->getAngularVelocity().isZero()) {
            b->setInterpolationWorldTransform(b->getWorldTransform());
            continue;
        }
        b->applyDamping(timeStep);
        b->predictIntegratedTransform(timeStep, b->getInterpolationWorldTransform());
    }
}

namespace {

// Calls `step(first, count)` over the bodies: those that sweep (continuous collision) one at a
// time with the broadphase told whose sweep it is, the others in runs.
template <typename Step>
void InRuns(btAlignedObjectArray<btRigidBody*>& bodies, LayeredBroadphase& broadphase, Step step) {
    // `run` is the first body not handed out yet. With five bodies of which only index 2 sweeps:
    // at i = 2 the run 0-1 goes out, then body 2 alone, and run becomes 3; at i = 5 the null body
    // flushes 3-4 and ends the loop. Without the extra turn at i == n the last run would be lost.
    int n = bodies.size(), run = 0;
    for (int i = 0; i <= n; ++i) {
        btRigidBody* b = i < n ? bodies[i] : nullptr;
        // A threshold of zero is how ApplyContinuous switches the sweep off, so the usual body
        // just lengthens the current run.
        if (b && b->getCcdSquareMotionThreshold() == 0) continue;
        if (i > run) step(&bodies[run], i - run);
        run = i + 1;
        if (!b) break;
        broadphase.SetCaster(b);
        step(&bodies[i], 1);
        broadphase.SetCaster(nullptr);
    }
}

}  // namespace

void DynamicsWorld::integrateTransforms(btScalar timeStep) {
    InRuns(m_nonStaticRigidBodies, *layered_, [this, timeStep](btRigidBody** first, int count) {
        integrateTransformsInternal(first, count, timeStep);
    });
}

void DynamicsWorld::createPredictiveContacts(btScalar timeStep) {
    // The internal call below only adds manifolds, once for each run, so those of the previous
    // step have to be released first, and once for all runs.
    releasePredictiveContacts();
    InRuns(m_nonStaticRigidBodies, *layered_, [this, timeStep](btRigidBody** first, int count) {
        createPredictiveContactsInternal(first, count, timeStep);
    });
}

namespace {

// Early rest (RestEarly): seconds at rest, contact points, and how near a point counts as touching.
constexpr float kRestSeconds = 0.06f;
// kRestPoints is both the number asked for and the cap of the count, which is why RestEarly can
// compare with equality. 255 lies outside the capped range and marks a body that must not rest
// early; once set it stays for the step.
constexpr std::uint8_t kRestPoints = 3, kTouchesMoving = 255;
constexpr float kTouching = 0.005f;

// Steps a body stays in Bullet with nothing near before it flies.
constexpr std::int64_t kFlyAfter = 5;
// Bodies kept for reuse once out of the world.
constexpr std::size_t kSpareBodies = 4096;

// Steps a collider stays in Bullet after the last dynamic body left its neighbourhood.
constexpr std::int64_t kLinger = 25;
// Room around a dynamic body within which colliders join Bullet (plus the body's motion).
constexpr float kNearMargin = 0.05f;

btVector3 Bt(const Vector3& v) { return {v.x, v.y, v.z}; }
Vector3 V(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btQuaternion Bt(const Quaternion& q) { return {q.x, q.y, q.z, q.w}; }
Quaternion Q(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
btTransform Pose(const Vector3& p, const Quaternion& q) { return btTransform(Bt(q.normalized()), Bt(p)); }

double Ms(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// Nearest body in the world on the object of `t` or above it.
// (Its transform's entry names it: no search through the components.)
int FindBody(const Transform* t) {
    const World& w = Wd();
    // The climb starts at the object itself, so a body there wins over one further up. A watch
    // entry without a body does not stop it, since objects with only colliders have entries too.
    // The result is -1 when no object on the way has a body, and a kinematic body counts like a
    // dynamic one.
    for (; t; t = t->parent()) {
        int wi = EngineAccess::PhysicsWatch(t);
        if (wi >= 0 && w.watches[static_cast<std::size_t>(wi)].body >= 0)
            return w.watches[static_cast<std::size_t>(wi)].body;
    }
    return -1;
}

void EnsureBullet(World& w);

// A kinematic body has no Bullet object of its own here. Its solid colliders therefore play the
// same role as those without any body and enter Bullet one by one as standalone objects. Triggers
// never have this role.
bool StaticRole(const World& w, const ColliderRec& r) {
    return !r.trigger && (r.body < 0 || !w.bodies[static_cast<std::size_t>(r.body)].dynamic);
}

void QueueBody(World& w, int bi) {
    BodyRec& b = w.bodies[static_cast<std::size_t>(bi)];
    // Repeat calls are cheap, as a waiting body is not listed again. SyncBodies clears the flag
    // when it takes the entry, so a change made after that queues the body anew.
    if (b.queued) return;
    b.queued = true;
    w.bodyQueue.push_back(bi);
}

// Puts a record in the lists its role and layer call for: the solid colliders without a dynamic
// body by layer (proximity), the trigger counts, the trigger sweep. A left record (no collider)
// leaves them all.
void Classify(World& w, int ci) {
    ColliderRec& r = w.colliders[static_cast<std::size_t>(ci)];
    // `near` is the layer whose list the record belongs in, or -1 for none. Comparing it with the
    // layer of the list it is in covers joining, leaving and changing layer with the same few
    // lines.
    int near = r.c && StaticRole(w, r) ? r.layer : -1;
    if (near != r.nearLayer) {
        if (r.nearLayer >= 0) {
            // Removal by swapping with the last entry: from [4, 7, 9], taking out 7 at slot 1
            // leaves [4, 9], and record 9 must learn that it now sits in slot 1. When the leaving
            // record is itself the last, it writes its own slot, which is cleared just below.
            std::vector<int>& list = w.nearLists[r.nearLayer];
            int last = list.back();
            list[static_cast<std::size_t>(r.nearSlot)] = last;
            w.colliders[static_cast<std::size_t>(last)].nearSlot = r.nearSlot;
            list.pop_back();
        }
        r.nearLayer = near;
        r.nearSlot = -1;
        if (near >= 0) {
            r.nearSlot = static_cast<int>(w.nearLists[near].size());
            w.nearLists[near].push_back(ci);
        }
    }
    int trigger = r.c && r.trigger ? r.layer : -1;
    if (trigger != r.triggerLayer) {
        if (r.triggerLayer >= 0) --w.triggersPerLayer[r.triggerLayer];
        if (trigger >= 0) ++w.triggersPerLayer[trigger];
        // A trigger that only changes layer keeps its place in triggerList; just the counts per
        // layer move. The list is touched when the record becomes a trigger or stops being one.
        if (r.triggerLayer >= 0 && trigger < 0) {
            int last = w.triggerList.back();
            w.triggerList[static_cast<std::size_t>(r.triggerSlot)] = last;
            w.colliders[static_cast<std::size_t>(last)].triggerSlot = r.triggerSlot;
            w.triggerList.pop_back();
            r.triggerSlot = -1;
        } else if (r.triggerLayer < 0 && trigger >= 0) {
            r.triggerSlot = static_cast<int>(w.triggerList.size());
            w.triggerList.push_back(ci);
        }
        r.triggerLayer = trigger;
        // The layers that triggers can see depend on these counts. UpdateParticipants works them
        // out again when this flag is set and then classifies the records anew if the set differs.
        w.watchedDirty = true;
    }
    // Triggers take part in every sweep, solid colliders only on a layer that some trigger
    // collides with. The sweep is marked dirty on leaving as well, because the pairs the record
    // was in have to end.
    bool part = r.c && (r.trigger || LayerMask::Contains(static_cast<int>(w.watchedLayers), r.layer));
    if (part != r.participant) {
        r.participant = part;
        w.triggersDirty = true;
        // A record that stops taking part is not erased from w.order here; DetectTriggers drops it
        // on its next sweep. If it joins again before that, it is still listed, and a second entry
        // would put it into the sweep twice. New entries go to the end and the sort moves them
        // into place.
        if (part && !r.inOrder) {
            w.order.push_back(ci);
            r.inOrder = true;
        }
    }
}

// ---- watches: the transforms that tell us of their changes -------------------------------------

int WatchOf(World& w, Transform* t) {
    // `id` refers to the number stored with the transform, so assigning it further down is what
    // ties the transform to its entry. The entry itself is looked up only after emplace_back,
    // which may move the whole array.
    std::int32_t& id = EngineAccess::PhysicsWatch(t);
    if (id >= 0) return id;
    int wi;
    if (!w.freeWatches.empty()) {
        wi = w.freeWatches.back();
        w.freeWatches.pop_back();
    } else {
        wi = static_cast<int>(w.watches.size());
        w.watches.emplace_back();
    }
    Watch& x = w.watches[static_cast<std::size_t>(wi)];
    x = Watch{};
    x.tr = t;
    x.slot = t->GetInstanceID();
    x.gen = t->generation();
    id = wi;
    EngineAccess::ObservePlacement(t);
    return wi;
}

// Frees an entry nothing is on any more (not while its transform is being deleted).
void ReleaseWatch(World& w, int wi, bool alive) {
    Watch& x = w.watches[static_cast<std::size_t>(wi)];
    if (x.firstCollider >= 0 || x.body >= 0 || !alive) return;
    EngineAccess::PhysicsWatch(x.tr) = -1;
    EngineAccess::PhysicsCarried(x.tr) = false;
    // The index may still wait in w.changed. SyncChanged takes a null transform as a sign that the
    // entry was released and skips it.
    x.tr = nullptr;
    w.freeWatches.push_back(wi);
}

void LinkCollider(World& w, int ci) {
    // Colliders of one object form a linked list through nextOnWatch, with the newest in front.
    // The entry is fetched after WatchOf because that call may grow the array it lies in.
    ColliderRec& r = w.colliders[static_cast<std::size_t>(ci)];
    r.watch = WatchOf(w, r.tr);
    Watch& x = w.watches[static_cast<std::size_t>(r.watch)];
    r.nextOnWatch = x.firstCollider;
    x.firstCollider = ci;
}

void UnlinkCollider(World& w, int ci, bool alive) {
    ColliderRec& r = w.colliders[static_cast<std::size_t>(ci)];
    if (r.watch < 0) return;
    Watch& x = w.watches[static_cast<std::size_t>(r.watch)];
    // `link` points at the index that leads to the current record, be it the head in the watch or
    // a neighbour's nextOnWatch. One assignment therefore unlinks a record at either place. The
    // entry is released only when no collider and no body is left on it.
    for (int* link = &x.firstCollider; *link >= 0;
         link = &w.colliders[static_cast<std::size_t>(*link)].nextOnWatch)
        if (*link == ci) {
            *link = r.nextOnWatch;
            break;
        }
    int wi = r.watch;
    r.watch = r.nextOnWatch = -1;
    ReleaseWatch(w, wi, alive);
}

void Place(ColliderRec& r, bool shapeChanged) {
    // Translate handles the common case of an object that only changed position. A new shape, a
    // record not placed yet, or a matrix that differs in rotation or scale takes the full Place,
    // which also refreshes r.scale for BuildShape.
    const Matrix4x4& m = r.tr->localToWorldMatrix();
    if (shapeChanged || !r.placed || !physics::Translate(r.ws, r.local, r.placedWith, m)) {
        r.ws = physics::Place(r.local, m, &r.scale);
        r.placedWith = m;
    } else {
        // Translate succeeds only when the rest of the matrix is equal, so copying the translation
        // column makes placedWith match `m` again.
        for (int k = 0; k < 3; ++k) r.placedWith.at(k, 3) = m.at(k, 3);
    }
    r.placedVersion = r.tr->version();
    r.placed = true;
    World& w = Wd();
    ++w.stats.placedThisStep;
    // A moved collider can change trigger pairs only when it takes part in the sweep. Others leave
    // the flag alone, and DetectTriggers can return early when nothing else happened.
    if (r.participant) w.triggersDirty = true;
}

// ---- carry groups --------------------------------------------------------------------------------

bool Carriable(const ColliderRec& r) {
    // What is left out needs a current world shape of its own: triggers are tested from theirs,
    // colliders of a body follow the body, mesh colliders are described again each step, and one
    // with a Bullet object must be followed by it. Without a parent there is no space to be
    // carried in.
    return r.c && !r.trigger && r.body < 0 && !r.mesh && !r.object && r.tr->parent();
}

void MakeGroupBox(CarryGroup& g) {
    // Rebuilds box and layer mask from the present members and starts the count of leavers over.
    // Clearing `placed` makes UpdateGroups compute the world box again even if the parent has not
    // moved.
    g.hasLocal = false;
    g.left = 0;
    g.layers = 0;
    for (const CarryGroup::Member& m : g.members) {
        const Bounds& box = m.shape.aabb;
        if (!g.hasLocal)
            g.local = box;
        else {
            g.local.Encapsulate(box.min());
            g.local.Encapsulate(box.max());
        }
        g.hasLocal = true;
        g.layers |= 1u << Wd().colliders[static_cast<std::size_t>(m.rec)].layer;
    }
    g.placed = false;
}

// Its transform's parent moved it: from now on it moves with the parent's group.
void JoinGroup(World& w, int ci) {
    ColliderRec& r = w.colliders[static_cast<std::size_t>(ci)];
    Transform* parent = r.tr->parent();
    int gi = -1, free = -1;
    for (std::size_t i = 0; i < w.groups.size(); ++i) {
        CarryGroup& g = w.groups[i];
        // A parent destroyed since the last step may share its address with a new transform (a
        // scene loaded again within one frame): its group is free once empty, and a group is
        // matched by its parent's identity, not by the address alone.
        if (g.parent && g.members.empty() && !Object::IsAlive(g.slot, g.gen)) g.parent = nullptr;
        if (g.parent == parent && g.slot == parent->GetInstanceID() && g.gen == parent->generation()) {
            gi = static_cast<int>(i);
            break;
        }
        // Only the first free slot is remembered and the search goes on, since the parent's own
        // group may lie further along.
        if (!g.parent && free < 0) free = static_cast<int>(i);
    }
    if (gi < 0) {
        if (free < 0) {
            free = static_cast<int>(w.groups.size());
            w.groups.emplace_back();
        }
        gi = free;
        CarryGroup& g = w.groups[static_cast<std::size_t>(gi)];
        g.parent = parent;
        g.slot = parent->GetInstanceID();
        g.gen = parent->generation();
        g.members.clear();
        g.hasLocal = false;
        g.left = 0;
        g.layers = 0;
        g.placed = false;
    }
    CarryGroup& g = w.groups[static_cast<std::size_t>(gi)];
    // The shape is placed with the local matrix alone, so it lies in the parent's space. A move of
    // the parent then changes nothing in the member; only the group's world box has to follow. A
    // change of the object's own placement makes the shape stale, which is why the collider leaves
    // the group in that case.
    Matrix4x4 local = Matrix4x4::TRS(r.tr->localPosition(), r.tr->localRotation(), r.tr->localScale());
    CarryGroup::Member m;
    m.rec = ci;
    m.shape = physics::Place(r.local, local);
    const Bounds& box = m.shape.aabb;
    for (int k = 0; k < 3; ++k) {
        m.lo[k] = box.center[k] - box.extents[k];
        m.hi[k] = box.center[k] + box.extents[k];
    }
    r.group = gi;
    r.groupSlot = static_cast<int>(g.members.size());
    g.members.push_back(m);
    if (!g.hasLocal)
        g.local = box;
    else {
        g.local.Encapsulate(box.min());
        g.local.Encapsulate(box.max());
    }
    g.hasLocal = true;
    g.layers |= 1u << r.layer;
    g.placed = false;
    w.triggersDirty = true;
}

// It changed by itself (or leaves the world): placed on its own again.
void LeaveGroup(World& w, int ci, bool alive = true) {
    ColliderRec& r = w.colliders[static_cast<std::size_t>(ci)];
    if (r.group < 0) return;
    CarryGroup& g = w.groups[static_cast<std::size_t>(r.group)];
    CarryGroup::Member last = g.members.back();
    g.members[static_cast<std::size_t>(r.groupSlot)] = last;
    w.colliders[static_cast<std::size_t>(last.rec)].groupSlot = r.groupSlot;
    g.members.pop_back();
    // The box and the layer mask only grow while members come and go, and they are rebuilt once
    // more have left than remain. With ten members the first five leavers cost nothing more (5 > 5
    // is false); the sixth rebuilds for the four that are left. Until then the box is too large,
    // which costs extra tests but hides no member.
    if (++g.left > static_cast<int>(g.members.size())) MakeGroupBox(g);  // the box shrinks again
    r.group = r.groupSlot = -1;
    // With `alive` false the transform is being deleted and must not be touched.
    if (alive) {
        EngineAccess::PhysicsCarried(r.tr) = false;
        EngineAccess::ObservePlacement(r.tr);
    }
    // DetectTriggers takes carried colliders out of w.order. One that stands on its own again must
    // be listed, or the sweep would miss it.
    if (r.participant && !r.inOrder) {
        w.order.push_back(ci);
        r.inOrder = true;
    }
    w.triggersDirty = true;
}

}  // namespace

Bounds Transformed(const Matrix4x4& m, const Bounds& b) {
    // The axis-aligned box around the transformed box: the centre is mapped as a point, and each
    // new half extent sums the old ones weighted by the absolute matrix entries of its row. Half
    // extents (1, 1, 1) turned by 45 degrees about z become about (1.414, 1.414, 1).
    Vector3 c = m.MultiplyPoint(b.center), e;
    for (int k = 0; k < 3; ++k)
        e[k] = std::fabs(m.at(k, 0)) * b.extents.x + std::fabs(m.at(k, 1)) * b.extents.y +
               std::fabs(m.at(k, 2)) * b.extents.z;
    return {c, e};
}

void UpdateGroups(World& w) {
    for (CarryGroup& g : w.groups) {
        if (!g.parent) continue;
        // Identity is checked before the parent pointer is followed below. A dead parent whose
        // group still has members is left as it is; once the members are gone, the null parent
        // offers the slot to JoinGroup.
        if (!Object::IsAlive(g.slot, g.gen) || g.members.empty()) {  // its colliders left with it
            if (g.members.empty()) g.parent = nullptr;
            continue;
        }
        std::uint32_t v = g.parent->version();
        // The version comparison makes a second call in the same step cheap. MarkNear and
        // DetectTriggers both call this, and Step moves bodies in between, so each needs its own
        // refresh.
        if (g.placed && v == g.placedVersion) continue;
        g.world = Transformed(g.parent->localToWorldMatrix(), g.local);
        g.placedVersion = v;
        g.placed = true;
        if (g.layers & w.watchedLayers) w.triggersDirty = true;
    }
}

// A carried collider's world shape goes stale while its parent moves. Whoever reads `ws` of a
// record that may be carried has to call this first; when the version still matches, it costs one
// comparison.
void EnsurePlaced(World& w, int ci) {
    ColliderRec& r = w.colliders[static_cast<std::size_t>(ci)];
    if (r.tr->version() != r.placedVersion) Place(r, false);
}

namespace {

void Attach(World& w, int ci, int bi) {
    ColliderRec& r = w.colliders[static_cast<std::size_t>(ci)];
    if (r.body == bi) return;
    // Carried colliders have no body, so the record leaves its group before it gets one.
    if (bi >= 0) LeaveGroup(w, ci);
    if (r.body >= 0) {
        BodyRec& old = w.bodies[static_cast<std::size_t>(r.body)];
        old.colliders.erase(std::remove(old.colliders.begin(), old.colliders.end(), ci), old.colliders.end());
        old.shapeDirty = true;
        QueueBody(w, r.body);
    }
    r.body = bi;
    if (bi >= 0) {
        BodyRec& b = w.bodies[static_cast<std::size_t>(bi)];
        // Members stay sorted by seq, the order in which they joined the world. ShapeStale
        // compares them position by position with what BuildShape recorded, so a shifting order
        // would look like a new shape.
        auto pos = std::lower_bound(
            b.colliders.begin(), b.colliders.end(), r.seq,
            [&w](int i, std::uint32_t seq) { return w.colliders[static_cast<std::size_t>(i)].seq < seq; });
        b.colliders.insert(pos, ci);
        b.shapeDirty = true;
        QueueBody(w, bi);
    }
    w.triggersDirty = w.triggersDirty || r.participant;  // pairs on one body do not count
    // The role of a solid collider depends on its body, so the lists are checked again after each
    // change of body.
    Classify(w, ci);
}

// Refreshes a record from its transform and object (layer), from its collider's fields when
// `describe`, and its body when `reparented`.
void SyncCollider(World& w, int ci, bool describe, bool reparented) {
    ColliderRec& r = w.colliders[static_cast<std::size_t>(ci)];
    bool changed = false, classify = false;
    if (describe) {
        LocalShape ls = Describe(r.c, &r.local);
        // The stored description is replaced only when some field differs, and `changed` then
        // forces a full Place below. Without `describe` the collider's own fields are not read at
        // all.
        changed = !(ls == r.local);
        if (changed) r.local = ls;
        bool trig = r.c->isTrigger;
        if (trig != r.trigger) {
            r.trigger = trig;
            classify = true;
            w.triggersDirty = true;
            // Triggers are not part of a body's shape, so switching the flag adds or removes a
            // member and the shape must be built again.
            if (r.body >= 0) w.bodies[static_cast<std::size_t>(r.body)].shapeDirty = true;
        }
    }
    int layer = r.go->layer();
    if (layer != r.layer) {
        r.layer = layer;
        classify = true;
        w.triggersDirty = w.triggersDirty || r.participant;
    }
    if (r.group >= 0) {
        // A carried collider that did not change stays with its group, and its world shape may
        // remain old until EnsurePlaced. Any change of shape, trigger flag, layer or parent ends
        // that, because the group holds a copy made from the old state.
        if (!changed && !classify && !reparented) return;  // still carried: placed when needed
        LeaveGroup(w, ci);
    }
    // Attach classifies only when the body really changes. The call after it covers a new layer or
    // trigger flag on an unchanged body.
    if (reparented) Attach(w, ci, FindBody(r.tr));
    if (classify) Classify(w, ci);
    if (changed || !r.placed || r.tr->version() != r.placedVersion) Place(r, changed);
    if (r.body >= 0) QueueBody(w, r.body);  // the body checks its shape
}

// The records whose transforms reported a change since the last call.
void SyncChanged(World& w) {
    // The loop reads the size anew each time, and the flags are taken and cleared before the work.
    // An entry reported again meanwhile is appended and handled in this pass, not lost with the
    // clear at the end.
    for (std::size_t i = 0; i < w.changed.size(); ++i) {
        Watch& x = w.watches[static_cast<std::size_t>(w.changed[i])];
        x.queued = false;
        const bool reparented = x.reparented, own = x.own;
        x.reparented = x.own = false;
        if (!x.tr) continue;  // released since it was queued
        // Starts true only for an object with colliders and no body, and stays true only if each
        // of its colliders ends up in a group. One collider that is not carried is enough to keep
        // the transform reporting its parent's moves.
        bool carried = x.body < 0 && x.firstCollider >= 0;
        for (int ci = x.firstCollider; ci >= 0;) {
            ColliderRec& r = w.colliders[static_cast<std::size_t>(ci)];
            int next = r.nextOnWatch;
            // The group's copy was placed with the old local matrix or under the old parent, so
            // both kinds of change take the collider out before it is synced.
            if (r.group >= 0 && (own || reparented)) LeaveGroup(w, ci);
            if (r.group < 0) {
                SyncCollider(w, ci, r.mesh, reparented);
                if (!own && !reparented && Carriable(r)) JoinGroup(w, ci);  // its parent moved it
            }
            carried = carried && r.group >= 0;
            ci = next;
        }
        // Its parent's moves need not be told any more while every collider on it is carried.
        EngineAccess::PhysicsCarried(x.tr) = carried;
        if (!carried) EngineAccess::ObservePlacement(x.tr);
        if (x.body >= 0) QueueBody(w, x.body);
    }
    w.changed.clear();
}

// Gives a collider a Bullet shape of its current world size; true when it was (re)made.
bool EnsureShape(World& w, ColliderRec& r) {
    Vector3 dims = r.ws.half;
    int direction = r.ws.kind == ShapeKind::Capsule ? r.local.direction : -1;
    if (r.shape && r.shapeKind == r.ws.kind && r.shapeDirection == direction) {
        // A relative tolerance above size 1 and an absolute one below it: 5e-5 at 50, 1e-6 at 0.1.
        // Small rounding differences in the world scale therefore do not rebuild the shape again
        // and again.
        bool same = true;
        for (int i = 0; i < 3; ++i)
            if (std::fabs(dims[i] - r.shapeDims[i]) > 1e-6f * std::max(1.0f, std::fabs(dims[i])))
                same = false;
        if (same) return false;
    }
    // A Bullet object or a compound may still point at the old shape. It waits in the graveyard
    // until Step has synced bodies and standalone objects and clears the list just before the
    // simulation.
    if (r.shape) w.graveyard.push_back(std::move(r.shape));
    switch (r.ws.kind) {
        case ShapeKind::Box: {
            // A collider scaled flat on one axis still gets a box with some thickness. The
            // unclamped size is what shapeDims stores, so the comparison at the top holds on the
            // next call.
            Vector3 h{std::max(dims.x, 1e-4f), std::max(dims.y, 1e-4f), std::max(dims.z, 1e-4f)};
            auto box = std::make_unique<btBoxShape>(Bt(h));
            // The margin lies inside the box; thin sheets need a thin one.
            box->setMargin(std::min(0.04f, 0.25f * std::min({h.x, h.y, h.z})));
            r.shape = std::move(box);
            break;
        }
        case ShapeKind::Sphere:
            r.shape = std::make_unique<btSphereShape>(std::max(dims.x, 1e-4f));
            break;
        case ShapeKind::Capsule: {
            // Bullet's capsule height is the length of the segment without the caps, which is
            // twice the half segment in dims.y.
            float radius = std::max(dims.x, 1e-4f), height = 2 * dims.y;
            if (direction == 0)
                r.shape = std::make_unique<btCapsuleShapeX>(radius, height);
            else if (direction == 2)
                r.shape = std::make_unique<btCapsuleShapeZ>(radius, height);
            else
                r.shape = std::make_unique<btCapsuleShape>(radius, height);
            break;
        }
    }
    r.shapeKind = r.ws.kind;
    r.shapeDims = dims;
    r.shapeDirection = direction;
    return true;
}

// Wakes the sleeping bodies that may have rested on something leaving at [mn, mx] on `layer`.
void WakeAround(World& w, const btVector3& mn, const btVector3& mx, int layer) {
    const btVector3 pad(0.02f, 0.02f, 0.02f);
    // Only bodies in Bullet can rest on something, so flyers are not looked at. The box is widened
    // by 0.02 because a resting body may lie a little off the surface, and a body that could not
    // collide with the layer is left asleep.
    for (int bi : w.simulated) {
        BodyRec& b = w.bodies[static_cast<std::size_t>(bi)];
        if (b.bt->isActive() || !S().Collide(b.btLayer, layer)) continue;
        btVector3 bmn, bmx;
        b.bt->getAabb(bmn, bmx);
        if (bmn.x() > mx.x() + pad.x() || bmx.x() < mn.x() - pad.x() || bmn.y() > mx.y() + pad.y() ||
            bmx.y() < mn.y() - pad.y() || bmn.z() > mx.z() + pad.z() || bmx.z() < mn.z() - pad.z())
            continue;
        b.bt->activate(true);
    }
}

// Empties a body record for reuse, keeping the capacity of its lists.
void ClearBody(BodyRec& b) {
    // The lists are moved out, the record is replaced by a fresh one, and the emptied lists are
    // moved back with their memory. The replacement also destroys any Bullet body the record still
    // owns, so that body has to be out of the world by then.
    std::vector<int> colliders = std::move(b.colliders), members = std::move(b.shapeMembers);
    std::vector<const btCollisionShape*> shapes = std::move(b.memberShapes);
    std::vector<Vector3> pos = std::move(b.memberPos);
    std::vector<Quaternion> rot = std::move(b.memberRot);
    b = BodyRec{};
    colliders.clear();
    members.clear();
    shapes.clear();
    pos.clear();
    rot.clear();
    b.colliders = std::move(colliders);
    b.shapeMembers = std::move(members);
    b.memberShapes = std::move(shapes);
    b.memberPos = std::move(pos);
    b.memberRot = std::move(rot);
}

void WakeAround(World& w, btRigidBody* o) {
    btVector3 mn, mx;
    // The box comes from the object's shape and transform, not from the broadphase, so this works
    // after the object was removed from the world, as long as its shape still exists. The user
    // index holds the layer.
    o->getAabb(mn, mx);
    WakeAround(w, mn, mx, o->getUserIndex());
}

// ---- standalone Bullet objects (solid colliders without a dynamic body) -------------------------

void RemoveStandalone(World& w, int ci, bool wake) {
    ColliderRec& r = w.colliders[static_cast<std::size_t>(ci)];
    // Most records have no object of their own, and the call does nothing for them, so
    // RemoveCollider need not ask first.
    if (!r.object) return;
    if (w.dynamics) w.dynamics->removeRigidBody(r.object.get());
    if (wake) WakeAround(w, r.object.get());
    r.object.reset();
    int slot = r.standaloneSlot;
    int last = w.standalone.back();
    w.standalone[static_cast<std::size_t>(slot)] = last;
    w.colliders[static_cast<std::size_t>(last)].standaloneSlot = slot;
    w.standalone.pop_back();
    r.standaloneSlot = -1;
}

// Leaving the group comes first, as a collider with a Bullet object is not carried. The placement
// comes next, since a carried collider's world shape may be old, and both the shape's size and the
// pose are read from it.
void AddStandalone(World& w, int ci) {
    LeaveGroup(w, ci);
    EnsurePlaced(w, ci);
    ColliderRec& r = w.colliders[static_cast<std::size_t>(ci)];
    EnsureShape(w, r);
    // Mass zero makes the object immovable for the solver, and the kinematic flag below marks it
    // as one that is moved from outside. The pose uses the shape's centre, not the transform's
    // position, because the Bullet shape is built around its own centre.
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, r.shape.get(), btVector3(0, 0, 0));
    info.m_startWorldTransform = Pose(r.ws.center, r.tr->rotation());
    r.object = std::make_unique<btRigidBody>(info);
    r.object->setCollisionFlags(r.object->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    r.object->setUserIndex(r.layer);
    r.object->setUserIndex2(kFlagSolid);
    w.dynamics->addRigidBody(r.object.get());
    // Layer and version as Bullet now has them; SyncStandalone compares them with the record to
    // see what it must pass on.
    r.objectLayer = r.layer;
    r.objectVersion = r.tr->version();
    r.standaloneSlot = static_cast<int>(w.standalone.size());
    w.standalone.push_back(ci);
}

// ---- dynamic bodies ------------------------------------------------------------------------------

void ApplyGravity(BodyRec& b) { b.bt->setGravity(b.useGravity ? Bt(S().gravity) : btVector3(0, 0, 0)); }

btVector3 LinearFactor(RigidbodyConstraints c) {
    return {Any(c & RigidbodyConstraints::FreezePositionX) ? 0.0f : 1.0f,
            Any(c & RigidbodyConstraints::FreezePositionY) ? 0.0f : 1.0f,
            Any(c & RigidbodyConstraints::FreezePositionZ) ? 0.0f : 1.0f};
}
btVector3 AngularFactor(RigidbodyConstraints c) {
    return {Any(c & RigidbodyConstraints::FreezeRotationX) ? 0.0f : 1.0f,
            Any(c & RigidbodyConstraints::FreezeRotationY) ? 0.0f : 1.0f,
            Any(c & RigidbodyConstraints::FreezeRotationZ) ? 0.0f : 1.0f};
}

void ApplyMass(World& w, BodyRec& b) {
    // Bullet treats mass zero as a static object, so a zero or negative mass is raised to 1e-6.
    // Without solid colliders there is no shape to take an inertia from, and a stand-alone value
    // proportional to the mass serves: mass 2 gives 0.02 on each axis.
    float mass = std::max(b.mass, 1e-6f);
    btVector3 inertia(0, 0, 0);
    if (b.solid)
        b.usedShape->calculateLocalInertia(mass, inertia);
    else
        inertia = btVector3(1, 1, 1) * (mass * 0.01f);
    b.bt->setMassProps(mass, inertia);
    b.bt->updateInertiaTensor();
    // Bullet stores gravity as a force, worked out from the mass at the time of the call, so a new
    // mass needs it set again.
    ApplyGravity(b);
    b.thin = 0;
    if (b.solid) {
        btVector3 mn, mx;
        b.usedShape->getAabb(btTransform::getIdentity(), mn, mx);
        btVector3 half = (mx - mn) * 0.5f;
        // The smallest half extent of the shape, at least 1e-3. Halves of 0.5, 0.02 and 0.3 give
        // 0.02, and the swept sphere gets the radius 0.016, so it stays within the thinnest side.
        b.thin = std::max(std::min({half.x(), half.y(), half.z()}), 1e-3f);
        b.bt->setCcdSweptSphereRadius(b.thin * 0.8f);
    }
    b.bt->setCcdMotionThreshold(0);
    (void)w;
}

// Continuous collision for a body whose next step may reach a collider without a dynamic
// body, once the step moves it by more than its thinnest half: thin notes falling fast would
// otherwise pass through the floor of the cash box. Bodies in free fall do not pay for it.
void ApplyContinuous(World& w) {
    for (int bi : w.simulated) {
        BodyRec& b = w.bodies[static_cast<std::size_t>(bi)];
        // nearStep equals the current step only for bodies MarkNear just found close to a
        // collider, so this must run after it. Bullet sweeps a body only when its motion in the
        // step exceeds the threshold; zero turns the sweep off and also lets InRuns keep the body
        // in a run.
        if (b.solid) b.bt->setCcdMotionThreshold(b.nearStep == w.step ? b.thin : 0.0f);
    }
}

void ApplyFactors(BodyRec& b) {
    btVector3 lf = LinearFactor(b.constraints), af = AngularFactor(b.constraints);
    b.bt->setLinearFactor(lf);
    b.bt->setAngularFactor(af);
    // The factors act on forces and impulses, not on speed the body already has. Multiplying the
    // velocities stops it at once along an axis that was frozen while it moved.
    b.bt->setLinearVelocity(b.bt->getLinearVelocity() * lf);
    b.bt->setAngularVelocity(b.bt->getAngularVelocity() * af);
}

void ApplyDamping(BodyRec& b) {
    // Bullet multiplies the velocity by (1 - d) to the power of the time step. With d = 1 -
    // exp(-drag) that becomes exp(-drag * dt): drag 2 over 0.02 s keeps about 0.961 of the speed.
    // Negative drag counts as zero.
    auto damp = [](float drag) { return mathf::Clamp01(1.0f - std::exp(-std::max(drag, 0.0f))); };
    b.bt->setDamping(damp(b.drag), damp(b.angularDrag));
}

void AddToBullet(World& w, BodyRec& b) {
    b.bt->setUserIndex(b.layer);
    b.bt->setUserIndex2(kFlagDynamic | (b.solid ? kFlagSolid : 0));
    // The record's index, not its address, since w.bodies may move when it grows. RestEarly uses
    // it to get from a contact back to the body.
    b.bt->setUserIndex3(static_cast<int>(&b - w.bodies.data()));
    w.dynamics->addRigidBody(b.bt.get());
    b.btLayer = b.layer;
    // Adding a body gives it the world's gravity, so one with useGravity off must have its own set
    // again after each add.
    ApplyGravity(b);
}

// Collects the body's solid colliders and makes its Bullet shape (one collider: its own shape).
void BuildShape(World& w, BodyRec& b) {
    b.shapeMembers.clear();
    b.memberShapes.clear();
    b.memberPos.clear();
    b.memberRot.clear();
    Quaternion bodyRot = b.tr->rotation();
    Quaternion inv = Quaternion::Inverse(bodyRot);
    Vector3 bodyPos = b.tr->position();
    for (int ci : b.colliders) {
        ColliderRec& r = w.colliders[static_cast<std::size_t>(ci)];
        if (r.trigger) continue;
        EnsureShape(w, r);
        b.shapeMembers.push_back(ci);
        b.memberShapes.push_back(r.shape.get());
        // For a collider on the body's own object, offset and rotation come from its local data
        // alone, so they do not change with rounding as the body moves through the world. For one
        // on a child object they are worked out from the world placement, in the body's rotated
        // but unscaled space.
        if (r.go == b.go) {
            b.memberPos.push_back(Vector3::Scale(r.local.center, r.scale));
            b.memberRot.push_back(Quaternion::identity());
        } else {
            b.memberPos.push_back(inv * (r.ws.center - bodyPos));
            b.memberRot.push_back((inv * r.tr->rotation()).normalized());
        }
    }
    std::unique_ptr<btCompoundShape> compound;
    btCollisionShape* used = &w.empty;
    // A collider's own shape can serve directly only when it is centred on the body's origin and
    // on the same object. A single collider with an offset still needs a compound to hold that
    // offset. A body without solid colliders gets the shared empty shape.
    if (b.shapeMembers.size() == 1 && b.memberPos[0] == Vector3{} &&
        w.colliders[static_cast<std::size_t>(b.shapeMembers[0])].go == b.go) {
        used = w.colliders[static_cast<std::size_t>(b.shapeMembers[0])].shape.get();
    } else if (!b.shapeMembers.empty()) {
        // The argument turns on the compound's internal tree, used here only above eight children.
        compound = std::make_unique<btCompoundShape>(b.shapeMembers.size() > 8);
        for (std::size_t i = 0; i < b.shapeMembers.size(); ++i)
            compound->addChildShape(Pose(b.memberPos[i], b.memberRot[i]),
                                    w.colliders[static_cast<std::size_t>(b.shapeMembers[i])].shape.get());
        used = compound.get();
    }
    b.solid = !b.shapeMembers.empty();
    if (b.bt) {
        // The body is switched to the new shape while the old compound still exists; b.compound is
        // replaced only further down. Removing and adding the body also drops the contacts cached
        // for the old shape. usedShape is set before ApplyMass, which reads it.
        w.dynamics->removeRigidBody(b.bt.get());
        b.bt->setCollisionShape(used);
        b.usedShape = used;
        ApplyMass(w, b);
        AddToBullet(w, b);
        b.bt->activate(true);
    }
    b.usedShape = used;
    b.compound = std::move(compound);
    b.shapeDirty = false;
}

// Has a member's shape or placement changed since the shape was built?
bool ShapeStale(World& w, BodyRec& b) {
    if (b.shapeDirty) return true;
    std::size_t n = 0;
    Quaternion inv;
    Vector3 bodyPos;
    bool haveBody = false;
    for (int ci : b.colliders) {
        ColliderRec& r = w.colliders[static_cast<std::size_t>(ci)];
        if (r.trigger) continue;
        if (n >= b.shapeMembers.size() || b.shapeMembers[n] != ci) return true;
        // May replace the collider's shape. The old one then waits in the graveyard, so the new
        // one cannot have its address, and the pointer comparison below reliably shows the change.
        EnsureShape(w, r);
        if (r.shape.get() != b.memberShapes[n]) return true;
        Vector3 pos;
        Quaternion rot;
        if (r.go == b.go) {
            pos = Vector3::Scale(r.local.center, r.scale);
        } else {
            if (!haveBody) {
                inv = Quaternion::Inverse(b.tr->rotation());
                bodyPos = b.tr->position();
                haveBody = true;
            }
            pos = inv * (r.ws.center - bodyPos);
            rot = (inv * r.tr->rotation()).normalized();
            // The absolute value is taken because q and -q are the same rotation. The limit allows
            // a turn of roughly 0.003 radians before the shape is built again.
            if (std::fabs(Quaternion::Dot(rot, b.memberRot[n])) < 1.0f - 1e-6f) return true;
        }
        // The squared limit of 1e-10 means an offset of 1e-5.
        if ((pos - b.memberPos[n]).sqrMagnitude() > 1e-10f) return true;
        ++n;
    }
    // Catches members that left from the end of the list; the loop above notices any other
    // difference on the way.
    return n != b.shapeMembers.size();
}

void CreateBody(World& w, int bi) {
    EnsureBullet(w);  // made with the first dynamic body
    BodyRec& b = w.bodies[static_cast<std::size_t>(bi)];
    Rigidbody* rb = b.rb;
    // Copies of the fields as Bullet gets them. SyncBodies compares them with the component in
    // later steps and passes on only what differs.
    b.mass = rb->mass;
    b.drag = rb->drag;
    b.angularDrag = rb->angularDrag;
    b.useGravity = rb->useGravity;
    b.constraints = rb->constraints;
    // b.bt is still null here, so this makes only the shape, which the construction below needs.
    BuildShape(w, b);
    btRigidBody::btRigidBodyConstructionInfo info(std::max(b.mass, 1e-6f), nullptr, b.usedShape,
                                                  btVector3(0, 0, 0));
    info.m_startWorldTransform = Pose(b.tr->position(), b.tr->rotation());
    info.m_linearSleepingThreshold = S().sleepLinear;
    info.m_angularSleepingThreshold = S().sleepAngular;
    if (!w.spareBodies.empty()) {  // the same as a new one, in memory already had
        btRigidBody* reused = w.spareBodies.back().release();
        w.spareBodies.pop_back();
        // The old body is destroyed in place and a new one constructed in the same memory, so no
        // setting of its former owner survives. release() comes first, so that only one pointer
        // owns the memory at any time.
        reused->~btRigidBody();
        b.bt.reset(new (reused) btRigidBody(info));
    } else {
        b.bt = std::make_unique<btRigidBody>(info);
    }
    b.simSlot = static_cast<int>(w.simulated.size());
    w.simulated.push_back(bi);
    b.bt->setFlags(0);  // no gyroscopic term: cheaper, and notes do not spin long enough to need it
    ApplyMass(w, b);
    ApplyDamping(b);
    AddToBullet(w, b);
    b.bt->setLinearVelocity(Bt(rb->velocity_));
    b.bt->setAngularVelocity(Bt(rb->angularVelocity_));
    // The order matters: the velocities are set first so that frozen axes are cut from them here,
    // and the waiting forces follow, since Bullet scales a force by the factors at the moment it
    // is applied. They are then cleared, or a later CreateBody would apply them a second time.
    ApplyFactors(b);
    if (rb->pendingForce_ != Vector3{}) b.bt->applyCentralForce(Bt(rb->pendingForce_));
    if (rb->pendingTorque_ != Vector3{}) b.bt->applyTorque(Bt(rb->pendingTorque_));
    rb->pendingForce_ = rb->pendingTorque_ = Vector3{};
    if (rb->sleepRequested_) {
        b.bt->setLinearVelocity(btVector3(0, 0, 0));
        b.bt->setAngularVelocity(btVector3(0, 0, 0));
        b.bt->setActivationState(ISLAND_SLEEPING);
        rb->sleepRequested_ = false;
    }
    // Records the present version, so the next SyncBodies does not mistake the current pose for a
    // move by game code.
    b.seenVersion = b.tr->version();
    b.awakeLastStep = b.bt->isActive();
    b.btLayer = b.layer;
}

// Takes a body out of Bullet; `wake`: the sleeping bodies that may have rested on it wake.
void DropBullet(World& w, BodyRec& b, bool keepVelocity, bool wake = true) {
    if (!b.bt) return;
    // The component takes over the velocity, from where Fly or a later CreateBody goes on with it.
    // Without the flag the component keeps whatever it held before.
    if (keepVelocity) {
        b.rb->velocity_ = V(b.bt->getLinearVelocity());
        b.rb->angularVelocity_ = V(b.bt->getAngularVelocity());
    }
    int slot = b.simSlot, last = w.simulated.back();
    w.simulated[static_cast<std::size_t>(slot)] = last;
    w.bodies[static_cast<std::size_t>(last)].simSlot = slot;
    w.simulated.pop_back();
    b.simSlot = -1;
    if (w.dynamics) {
        w.dynamics->removeRigidBody(b.bt.get());
        // WakeAround asks the body for its box, which needs its shape, so the compound is released
        // only after this.
        if (wake) WakeAround(w, b.bt.get());
    }
    if (w.spareBodies.size() < kSpareBodies)
        w.spareBodies.push_back(std::move(b.bt));
    else
        b.bt.reset();
    b.compound.reset();
    b.usedShape = nullptr;
    b.shapeDirty = true;
}

// ---- flight: dynamic bodies outside Bullet while nothing they could touch is near ---------------

void StartFlying(World& w, int bi) {
    BodyRec& b = w.bodies[static_cast<std::size_t>(bi)];
    if (b.flying) return;
    b.flying = true;
    // Makes the first Fly step read the pose from the transform; flyPos and flyRot may be left
    // from an earlier flight.
    b.flyPosed = false;
    b.restTime = 0;
    b.flySlot = static_cast<int>(w.flyers.size());
    w.flyers.push_back(bi);
}

void StopFlying(World& w, BodyRec& b) {
    // No velocity is handed over here: Fly keeps it in the component, where CreateBody picks it
    // up.
    if (!b.flying) return;
    int slot = b.flySlot, last = w.flyers.back();
    w.flyers[static_cast<std::size_t>(slot)] = last;
    w.bodies[static_cast<std::size_t>(last)].flySlot = slot;
    w.flyers.pop_back();
    b.flying = false;
    b.flySlot = -1;
}

// The layers whose bodies may fly: no other dynamic body on a layer they collide with (bodies
// touching each other stay in Bullet).
void UpdateFlightRules(World& w) {
    int count[32] = {};
    for (int bi : w.simulated) ++count[w.bodies[static_cast<std::size_t>(bi)].layer];
    for (int bi : w.flyers) ++count[w.bodies[static_cast<std::size_t>(bi)].layer];
    std::uint32_t some = 0, several = 0;  // layers with one body or more, with two or more
    for (int l = 0; l < 32; ++l) {
        if (count[l] > 0) some |= 1u << l;
        if (count[l] > 1) several |= 1u << l;
    }
    std::uint32_t may = 0;
    for (int l = 0; l < 32; ++l) {
        // The layer's own bit counts only when it holds two bodies or more, as a body cannot touch
        // itself. With ten bodies on layer 8 and one on 9, layer 8 may fly only if it collides
        // with neither 8 nor 9, while layer 9 only has to avoid 8.
        const std::uint32_t self = 1u << l, others = (some & ~self) | (several & self);
        if (!(S().collide[l] & others)) may |= self;
    }
    w.mayFly = may;
}

void CreateBody(World& w, int bi);

// Flyers that could touch something this step, or need what only Bullet applies, go into
// Bullet; awake bodies in Bullet with nothing near for kFlyAfter steps fly.
void LandAndLift(World& w) {
    for (std::size_t i = 0; i < w.flyers.size();) {
        int bi = w.flyers[i];
        BodyRec& b = w.bodies[static_cast<std::size_t>(bi)];
        // nearStep was set by MarkNear in this same step, so a flyer enters Bullet before the
        // simulation that could bring it into contact. StopFlying fills slot i with the last
        // flyer, which is why the loop goes on without advancing i.
        if (b.nearStep == w.step || !(w.mayFly >> b.layer & 1u) || b.rb->pendingTorque_ != Vector3{}) {
            StopFlying(w, b);
            CreateBody(w, bi);
            continue;
        }
        ++i;
    }
    for (std::size_t i = 0; i < w.simulated.size();) {
        int bi = w.simulated[i];
        BodyRec& b = w.bodies[static_cast<std::size_t>(bi)];
        // A body last near something at step 100 is lifted at step 106 (100 < 106 - 5). Sleeping
        // bodies stay in Bullet. The velocity is kept, and no neighbours are woken, since nothing
        // was near enough to rest on it.
        if ((w.mayFly >> b.layer & 1u) && b.nearStep < w.step - kFlyAfter && b.bt->isActive()) {
            DropBullet(w, b, true, false);
            StartFlying(w, bi);
            continue;
        }
        ++i;
    }
}

// One step of the flyers as Bullet steps a body touching nothing: damping, then gravity and
// the step's force, then the move (the turn by the exponential map, at most a quarter turn).
void Fly(World& w) {
    const float dt = Time::fixedDeltaTime();
    if (dt <= 0) return;
    const float sleepLinear2 = S().sleepLinear * S().sleepLinear;
    const float sleepAngular2 = S().sleepAngular * S().sleepAngular;
    for (int bi : w.flyers) {
        BodyRec& b = w.bodies[static_cast<std::size_t>(bi)];
        Rigidbody* rb = b.rb;
        // Even a sleeping flyer is queued, so the next SyncBodies sees changed fields and gives it
        // a new box for the proximity test.
        QueueBody(w, bi);
        if (rb->sleepRequested_) continue;  // asleep in the air until something wakes it
        auto keep = [dt](float drag) {      // what damping leaves of a velocity over the step
            static float lastDrag = 0, lastDt = 0, lastKeep = 1;  // bodies mostly share their drag
            if (drag <= 0) return 1.0f;
            if (drag != lastDrag || dt != lastDt) {
                // The same factor as in ApplyDamping, exp(-drag) to the power dt, so a body slows
                // alike in flight and in Bullet. The last result is kept, because pow and exp for
                // each body would cost more than the comparison.
                lastKeep = std::pow(1.0f - mathf::Clamp01(1.0f - std::exp(-drag)), dt);
                lastDrag = drag;
                lastDt = dt;
            }
            return lastKeep;
        };
        Vector3 lf = V(LinearFactor(b.constraints)), af = V(AngularFactor(b.constraints));
        Vector3 v = Vector3::Scale(rb->velocity_, lf) * keep(b.drag);
        Vector3 spin = Vector3::Scale(rb->angularVelocity_, af) * keep(b.angularDrag);
        Vector3 force =
            (b.useGravity ? S().gravity * std::max(b.mass, 1e-6f) : Vector3{}) + rb->pendingForce_;
        // The velocity is updated before the move that uses it. From rest without drag, with
        // gravity -9.81 and a step of 0.02, it becomes -0.1962 and the body drops 0.003924 in that
        // same step. Gravity was multiplied by the mass above, so the division cancels it for
        // gravity but not for the waiting force.
        v += Vector3::Scale(force, lf) * (dt / std::max(b.mass, 1e-6f));
        rb->pendingForce_ = Vector3{};
        // Where it was put last step (as Bullet keeps its own pose), unless moved since.
        if (!b.flyPosed || b.tr->version() != b.seenVersion) {
            // Read again only when something else moved the transform. Otherwise the pose kept
            // from the last step is used, which avoids rounding from reading it back through the
            // parents.
            b.flyPos = b.tr->position();
            b.flyRot = b.tr->rotation();
        }
        Vector3 p = b.flyPos + v * dt;
        Quaternion q = b.flyRot;
        float angle = spin.magnitude();
        if (angle > 0) {
            // `angle` is still a speed here. With a step of 0.02 it is capped at about 39.3
            // radians per second, a turn of 45 degrees in the step. Only the turn is limited: the
            // stored angular velocity keeps its full value, and the axis below is divided by that
            // uncapped length.
            angle = std::min(angle, 0.25f * mathf::PI / dt);
            float half = 0.5f * angle * dt;
            Vector3 axis = spin * (std::sin(half) / spin.magnitude());
            q = (Quaternion{axis.x, axis.y, axis.z, std::cos(half)} * q).normalized();
        }
        rb->velocity_ = v;
        rb->angularVelocity_ = spin;
        b.tr->SetPositionAndRotation(p, q);
        // Taken after our own write, so that neither the next Fly nor SyncBodies treats it as a
        // move by game code.
        b.seenVersion = b.tr->version();
        b.flyPos = p;
        b.flyRot = q;
        b.flyPosed = true;
        // Both speeds must stay below their thresholds without a break for longer than
        // sleepSeconds; one faster step starts the count over. A sleepSeconds of zero or less
        // switches sleeping off.
        if (S().sleepSeconds > 0 && v.sqrMagnitude() < sleepLinear2 && spin.sqrMagnitude() < sleepAngular2) {
            b.restTime += dt;
            if (b.restTime > S().sleepSeconds) {
                rb->velocity_ = rb->angularVelocity_ = Vector3{};
                rb->sleepRequested_ = true;
            }
        } else {
            b.restTime = 0;
        }
    }
}

// The queued bodies (every body when `all`), in the order of their records.
void SyncBodies(World& w, bool all, bool matrixChanged, bool gravityChanged) {
    float dt = Time::fixedDeltaTime();
    if (all)
        for (std::size_t bi = 0; bi < w.bodies.size(); ++bi)
            if (w.bodies[bi].rb) QueueBody(w, static_cast<int>(bi));
    // Sorting makes the order of work, and so the order in which bodies start flying, independent
    // of the order in which changes were reported.
    std::sort(w.bodyQueue.begin(), w.bodyQueue.end());
    for (std::size_t qi = 0; qi < w.bodyQueue.size(); ++qi) {
        int bi = w.bodyQueue[qi];
        BodyRec& b = w.bodies[static_cast<std::size_t>(bi)];
        b.queued = false;
        // The record was freed while its index waited in the queue.
        if (!b.rb) continue;
        Rigidbody* rb = b.rb;
        b.layer = b.go->layer();
        bool dynamic = !rb->isKinematic;
        if (dynamic != b.dynamic) {
            b.dynamic = dynamic;
            if (!dynamic) {
                DropBullet(w, b, true);
                StopFlying(w, b);
            }
            b.shapeDirty = true;
            // Becoming dynamic or kinematic changes the role of the solid colliders, so they leave
            // or enter the proximity lists. A body that turned kinematic has already handed its
            // velocity to the component above.
            for (int ci : b.colliders) Classify(w, ci);
        }
        if (!dynamic) continue;
        if (g_parkedLayers >> b.layer & 1u) {  // stays put, out of Bullet and out of flight
            DropBullet(w, b, false);
            StopFlying(w, b);
            continue;
        }
        if (!b.bt) {
            // Flies until something is near (LandAndLift); what it flies with:
            b.mass = rb->mass;
            b.drag = rb->drag;
            b.angularDrag = rb->angularDrag;
            b.useGravity = rb->useGravity;
            b.constraints = rb->constraints;
            // A flyer needs no Bullet shape, only the list of its solid colliders for the box
            // below and to know whether it is solid. CreateBody builds the real shape when it
            // lands.
            b.shapeMembers.clear();
            for (int ci : b.colliders)
                if (!w.colliders[static_cast<std::size_t>(ci)].trigger) b.shapeMembers.push_back(ci);
            b.solid = !b.shapeMembers.empty();
            StartFlying(w, bi);
        } else {
            if (ShapeStale(w, b)) BuildShape(w, b);
            if (matrixChanged || b.layer != b.btLayer) {
                // Pairs already in Bullet's cache are not filtered again. Taking the body out and
                // adding it drops them, so that new pairs are made under the new layer or matrix.
                w.dynamics->removeRigidBody(b.bt.get());
                AddToBullet(w, b);
                b.bt->activate(true);
            }
            if (rb->mass != b.mass) {
                b.mass = rb->mass;
                ApplyMass(w, b);
                b.bt->activate(true);
            }
            if (rb->useGravity != b.useGravity || gravityChanged) {
                b.useGravity = rb->useGravity;
                ApplyGravity(b);
                b.bt->activate(true);
            }
            // Unlike the other changes this does not wake the body: one at rest has no speed to
            // damp.
            if (rb->drag != b.drag || rb->angularDrag != b.angularDrag) {
                b.drag = rb->drag;
                b.angularDrag = rb->angularDrag;
                ApplyDamping(b);
            }
            if (rb->constraints != b.constraints) {
                b.constraints = rb->constraints;
                ApplyFactors(b);
                b.bt->activate(true);
            }
            // The version differs only when something other than WriteBack, Fly or this code wrote
            // the pose. Both transforms are set, because the predicted one would otherwise still
            // start from the old place. The velocity is kept.
            if (b.tr->version() != b.seenVersion) {  // moved by game code: teleport
                btTransform t = Pose(b.tr->position(), b.tr->rotation());
                b.bt->setWorldTransform(t);
                b.bt->setInterpolationWorldTransform(t);
                b.bt->activate(true);
                b.seenVersion = b.tr->version();
            }
        }
        // Bounds of the solid members, grown by one step of motion.
        bool any = false;
        Bounds fat{};
        for (int ci : b.shapeMembers) {
            const Bounds& a = w.colliders[static_cast<std::size_t>(ci)].ws.aabb;
            if (!any)
                fat = a;
            else {
                fat.Encapsulate(a.min());
                fat.Encapsulate(a.max());
            }
            any = true;
        }
        if (any) {
            // The largest half extent stands for the distance at which turning moves the body's
            // outer parts, so spin counts as speed too.
            float reach = std::max({fat.extents.x, fat.extents.y, fat.extents.z});
            float speed = 0;
            if (b.flying)
                speed = b.rb->sleepRequested_
                            ? 0.0f
                            : b.rb->velocity_.magnitude() + b.rb->angularVelocity_.magnitude() * reach;
            else if (b.bt->isActive())
                speed = b.bt->getLinearVelocity().length() + b.bt->getAngularVelocity().length() * reach;
            // Twice the distance of one step, plus the fixed margin: at speed 10 and a step of
            // 0.02 the box grows by 0.4 + 0.05 on each side. Colliders thus join Bullet before the
            // body can reach them.
            float motion = speed * dt * 2.0f;
            float grow = kNearMargin + motion;
            fat.extents += Vector3{grow, grow, grow};
        }
        b.fat = fat;
    }
    w.bodyQueue.clear();
}

// ---- proximity: which solid colliders without a dynamic body Bullet needs ----------------------

// Colliders found near a body this step that have no Bullet object yet.
std::vector<int>& Joining() {
    // Filled by MarkNear and read by SyncStandalone later in the same step. MarkNear clears it
    // before its early returns, so indices of an earlier step are not joined again.
    static std::vector<int> v;
    return v;
}

struct NearItem {
    float min, max;
    int index;
};

// Marks bodies and colliders that are near each other by writing the current step into nearStep on
// both sides. It first gathers the colliders that meet the joint box of all bodies, on layers that
// some body collides with, and then tests these against the single bodies.
void MarkNear(World& w) {
    static std::vector<int> bodiesA, collidersB;
    static std::vector<NearItem> a, b;
    Joining().clear();
    bodiesA.clear();
    collidersB.clear();
    unsigned layers = 0;
    Bounds all{};
    auto addBody = [&](int bi) {
        const BodyRec& body = w.bodies[static_cast<std::size_t>(bi)];
        if (!body.solid) return;
        if (bodiesA.empty())
            all = body.fat;
        else {
            all.Encapsulate(body.fat.min());
            all.Encapsulate(body.fat.max());
        }
        bodiesA.push_back(bi);
        layers |= S().collide[body.layer];
    };
    for (int bi : w.simulated) addBody(bi);
    for (int bi : w.flyers) addBody(bi);
    if (bodiesA.empty()) return;
    UpdateGroups(w);
    for (int layer = 0; layer < 32; ++layer) {
        if (!(layers >> layer & 1u)) continue;
        for (int ci : w.nearLists[layer]) {
            const ColliderRec& r = w.colliders[static_cast<std::size_t>(ci)];
            if (r.group >= 0) {  // carried: placed only when its group comes near
                // One test of the group's box rejects all its members without placing them. Only
                // when it comes near is the member's world shape brought up to date for the finer
                // test.
                if (!w.groups[static_cast<std::size_t>(r.group)].world.Intersects(all)) continue;
                EnsurePlaced(w, ci);
            }
            if (r.ws.aabb.Intersects(all)) collidersB.push_back(ci);
        }
    }
    if (collidersB.empty()) return;
    auto test = [&w](int bi, int ci) {
        BodyRec& body = w.bodies[static_cast<std::size_t>(bi)];
        ColliderRec& r = w.colliders[static_cast<std::size_t>(ci)];
        // Only the marks matter, not the list of pairs, so a pair whose two sides are both marked
        // in this step needs no further test.
        if ((r.nearStep == w.step && body.nearStep == w.step) || !S().Collide(body.layer, r.layer) ||
            !body.fat.Intersects(r.ws.aabb))
            return;
        // The collider's mark from this step guards the push, so each one is listed once however
        // many bodies are near it.
        if (r.nearStep != w.step && !r.object) Joining().push_back(ci);
        r.nearStep = w.step;
        body.nearStep = w.step;
    };
    // Up to 4096 combinations, such as 64 bodies by 64 colliders, are tested directly; beyond that
    // the two lists are sorted and swept.
    if (bodiesA.size() * collidersB.size() <= 4096) {
        for (int ci : collidersB)
            for (int bi : bodiesA) test(bi, ci);
        return;
    }
    // Sweep along the longest side of the bodies' joint bounds.
    int axis = 0;
    for (int k = 1; k < 3; ++k)
        if (all.extents[k] > all.extents[axis]) axis = k;
    a.clear();
    b.clear();
    for (int bi : bodiesA) {
        const Bounds& f = w.bodies[static_cast<std::size_t>(bi)].fat;
        a.push_back({f.center[axis] - f.extents[axis], f.center[axis] + f.extents[axis], bi});
    }
    for (int ci : collidersB) {
        const Bounds& f = w.colliders[static_cast<std::size_t>(ci)].ws.aabb;
        b.push_back({f.center[axis] - f.extents[axis], f.center[axis] + f.extents[axis], ci});
    }
    auto less = [](const NearItem& x, const NearItem& y) {
        return x.min < y.min || (x.min == y.min && x.index < y.index);
    };
    std::sort(a.begin(), a.end(), less);
    std::sort(b.begin(), b.end(), less);
    // Two passes meet each overlapping pair once. The first takes colliders that start at or after
    // the body's start, the second bodies that start strictly after the collider's. Body [0, 2]
    // with collider [1, 3] is found by the first, body [1, 3] with collider [0, 2] by the second,
    // and equal starts go to the first only. As both lists are sorted, j only moves forward.
    std::size_t j = 0;
    for (const NearItem& x : a) {
        while (j < b.size() && b[j].min < x.min) ++j;
        for (std::size_t k = j; k < b.size() && b[k].min <= x.max; ++k) test(x.index, b[k].index);
    }
    j = 0;
    for (const NearItem& y : b) {
        while (j < a.size() && a[j].min <= y.min) ++j;
        for (std::size_t k = j; k < a.size() && a[k].min <= y.max; ++k) test(a[k].index, y.index);
    }
}

void SyncStandalone(World& w, bool matrixChanged) {
    // Leave: no longer a solid collider without a dynamic body, or no body near for a while.
    for (std::size_t i = 0; i < w.standalone.size();) {
        int ci = w.standalone[i];
        const ColliderRec& r = w.colliders[static_cast<std::size_t>(ci)];
        // A collider last near a body at step 100 leaves at step 126 (100 < 126 - 25). The delay
        // keeps one at the edge of a body's reach from being made and removed over and over.
        // Removal puts the last entry in slot i, so i stays.
        if (!StaticRole(w, r) || r.nearStep < w.step - kLinger) {
            RemoveStandalone(w, ci, true);
            continue;
        }
        ++i;
    }
    // Stay: follow shape, layer and placement.
    for (std::size_t i = 0; i < w.standalone.size(); ++i) {
        int ci = w.standalone[i];
        ColliderRec& r = w.colliders[static_cast<std::size_t>(ci)];
        bool reshaped = EnsureShape(w, r);
        if (reshaped || matrixChanged || r.layer != r.objectLayer) {
            // The object is taken out before its shape or layer changes and is added again after,
            // which makes Bullet drop the old pairs and filter new ones.
            w.dynamics->removeRigidBody(r.object.get());
            if (reshaped) r.object->setCollisionShape(r.shape.get());
            r.object->setUserIndex(r.layer);
            r.objectLayer = r.layer;
            w.dynamics->addRigidBody(r.object.get());
            r.object->activate(true);
        }
        std::uint32_t v = r.tr->version();
        if (v != r.objectVersion) {
            r.object->setWorldTransform(Pose(r.ws.center, r.tr->rotation()));
            // The argument forces it, as Bullet ignores a plain activate on static and kinematic
            // objects. An active object gets its broadphase box refreshed, which matters because
            // updating all boxes is switched off, and RestEarly sees the support as moving.
            r.object->activate(true);
            r.objectVersion = v;
        }
    }
    // Join: near a body now, in the order the colliders joined the world.
    std::vector<int>& joining = Joining();
    if (!joining.empty()) EnsureBullet(w);
    // MarkNear finds the colliders in an order that depends on which search it used. Sorting by
    // seq gives Bullet the same order either way.
    std::sort(joining.begin(), joining.end(), [&w](int x, int y) {
        return w.colliders[static_cast<std::size_t>(x)].seq < w.colliders[static_cast<std::size_t>(y)].seq;
    });
    for (int ci : joining) AddStandalone(w, ci);
}

void WriteBack(World& w) {
    int awake = 0;
    for (int bi : w.simulated) {
        BodyRec& b = w.bodies[static_cast<std::size_t>(bi)];
        bool active = b.bt->isActive();
        if (active) QueueBody(w, bi);
        // A body that fell asleep in this step still has a last bit of motion to show, so it is
        // written once more. After that its transform is left alone while it sleeps.
        if (active || b.awakeLastStep) {
            const btTransform& t = b.bt->getWorldTransform();
            b.tr->SetPositionAndRotation(V(t.getOrigin()), Q(t.getRotation()));
            b.seenVersion = b.tr->version();
        }
        b.awakeLastStep = active;
        awake += active ? 1 : 0;
    }
    for (int bi : w.flyers) awake += w.bodies[static_cast<std::size_t>(bi)].rb->sleepRequested_ ? 0 : 1;
    w.stats.awakeBodies = awake;
    w.stats.flyingBodies = static_cast<int>(w.flyers.size());
}

// Bodies lying on still colliders sleep after kRestSeconds instead of the full sleep time
// (a few steps: a face resting on a still floor goes nowhere):
// at least kRestPoints touching contact points with objects that do not move by themselves,
// none with another body, none pressed in deeper than kTouching (still being pushed out), and
// slower than the sleep thresholds for kRestSeconds (Bullet counts that time). A support that
// moves is active, and Bullet wakes what touches it.
void RestEarly(World& w) {
    if (!w.dynamics || S().sleepSeconds <= 0) return;
    w.support.resize(w.bodies.size());
    for (int bi : w.simulated) w.support[static_cast<std::size_t>(bi)] = 0;
    btDispatcher* d = w.dispatcher.get();
    auto count = [&w](const btCollisionObject* self, const btCollisionObject* other, int points) {
        if (!(self->getUserIndex2() & kFlagDynamic)) return;
        auto& s = w.support[static_cast<std::size_t>(self->getUserIndex3())];
        // Contact with another dynamic body, an active object or a deep contact settles it for the
        // step, whatever the order of the manifolds. Otherwise points add up over all supports:
        // two on a floor and one on a wall make the three that are needed.
        if (points == kTouchesMoving || other->getUserIndex2() & kFlagDynamic || other->isActive())
            s = kTouchesMoving;
        else if (s != kTouchesMoving)
            s = static_cast<std::uint8_t>(std::min<int>(s + points, kRestPoints));
    };
    for (int i = 0, n = d->getNumManifolds(); i < n; ++i) {
        const btPersistentManifold* m = d->getManifoldByIndexInternal(i);
        int points = 0;
        bool deep = false;  // still being pushed out: not at rest
        for (int k = 0; k < m->getNumContacts(); ++k) {
            float d = m->getContactPoint(k).getDistance();
            if (d <= kTouching) ++points;
            deep = deep || d < -kTouching;
        }
        if (points == 0) continue;
        if (deep) points = kTouchesMoving;
        // A manifold names its two objects in no particular order, so each is counted once as the
        // resting side; `count` ignores a side that is not dynamic.
        count(m->getBody0(), m->getBody1(), points);
        count(m->getBody1(), m->getBody0(), points);
    }
    const float rest = std::min(kRestSeconds, S().sleepSeconds);
    for (int bi : w.simulated) {
        btRigidBody* bt = w.bodies[static_cast<std::size_t>(bi)].bt.get();
        if (w.support[static_cast<std::size_t>(bi)] != kRestPoints || bt->getActivationState() != ACTIVE_TAG)
            continue;
        // Below `rest` the body has not been slow for long enough. Above gDeactivationTime Bullet
        // already puts it to sleep by itself.
        if (bt->getDeactivationTime() < rest || bt->getDeactivationTime() > gDeactivationTime) continue;
        // The timer is moved just past the point at which Bullet itself finds a body ready to
        // sleep, and the state is set to match. Bullet then puts it to sleep with its island, once
        // all bodies in that island are ready.
        bt->setDeactivationTime(gDeactivationTime + 1e-3f);
        bt->setActivationState(WANTS_DEACTIVATION);
    }
}

// Does nothing once the world exists, so callers need not check. Each part is given pointers to
// those made before it, and DestroyBullet releases them in the reverse order.
void EnsureBullet(World& w) {
    if (w.dynamics) return;
    w.config = std::make_unique<btDefaultCollisionConfiguration>();
    w.dispatcher = std::make_unique<btCollisionDispatcher>(w.config.get());
    w.pairCache = std::make_unique<btHashedOverlappingPairCache>();
    w.pairCache->setOverlapFilterCallback(&w.filter);
    w.broadphase = std::make_unique<LayeredBroadphase>(w.pairCache.get());
    w.solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    w.dynamics = std::make_unique<DynamicsWorld>(w.dispatcher.get(), w.broadphase.get(), w.solver.get(),
                                                 w.config.get());
    w.dynamics->setForceUpdateAllAabbs(false);  // we activate what moved
    w.dynamics->getSolverInfo().m_numIterations = S().solverIterations;
    w.dynamics->setGravity(Bt(S().gravity));
    w.matrixSeen = S().matrixVersion;
    w.gravitySeen = S().gravityVersion;
}

void DestroyBullet(World& w) {
    // Objects leave the world before they are destroyed, and the bodies go before their compounds.
    // Records keep their other state, which ResetAll clears right after.
    for (int ci : w.standalone) {
        ColliderRec& r = w.colliders[static_cast<std::size_t>(ci)];
        if (w.dynamics && r.object) w.dynamics->removeRigidBody(r.object.get());
        r.object.reset();
        r.standaloneSlot = -1;
    }
    w.standalone.clear();
    for (BodyRec& b : w.bodies) {
        if (w.dynamics && b.bt) w.dynamics->removeRigidBody(b.bt.get());
        b.bt.reset();
        b.compound.reset();
        b.simSlot = -1;
    }
    w.simulated.clear();
    w.spareBodies.clear();
    w.dynamics.reset();
    w.solver.reset();
    w.broadphase.reset();
    w.pairCache.reset();
    w.dispatcher.reset();
    w.config.reset();
}

// Registers the two hooks when static objects are initialised. The comma operator runs both calls
// and leaves `true` as the value.
[[maybe_unused]] const bool kHooked = (engine::AddHook(engine::Phase::Physics, [] { Step(); }),
                                       engine::AddHook(engine::Phase::Reset, [] { ResetAll(); }), true);

}  // namespace

// ---- registration ----------------------------------------------------------------------------

void AddCollider(Collider* c) {
    World& w = Wd();
    if (c->handle_.index >= 0 || !c->gameObject()) return;
    int ci;
    if (!w.freeColliders.empty()) {
        ci = w.freeColliders.back();
        w.freeColliders.pop_back();
    } else {
        ci = static_cast<int>(w.colliders.size());
        w.colliders.emplace_back();
    }
    ColliderRec& r = w.colliders[static_cast<std::size_t>(ci)];
    // w.order may still hold this index from the record's former user, as entries are removed only
    // by the next sweep. The flag must survive the reset, or Classify would list the index a
    // second time.
    bool listed = r.inOrder;
    r = ColliderRec{};
    r.inOrder = listed;
    r.c = c;
    r.go = c->gameObject();
    r.tr = r.go->transform();
    // Numbers rise and are not reused with the record, so they give the order of joining even when
    // a low index is taken again. The keys of trigger pairs are made of two of them.
    r.seq = w.nextSeq++;
    r.slot = c->GetInstanceID();
    r.gen = c->generation();
    r.layer = r.go->layer();
    r.trigger = c->isTrigger;
    r.mesh = c->kind() == Collider::Kind::Mesh;
    r.local = Describe(c, nullptr);
    Place(r, true);
    c->handle_.index = ci;
    LinkCollider(w, ci);
    if (r.mesh) w.meshColliders.push_back(ci);
    Classify(w, ci);
    // Classify first saw the collider without a body. If there is one on the object or above it,
    // Attach classifies it again with the right role.
    Attach(w, ci, FindBody(r.tr));
    w.triggersDirty = true;
}

void RemoveCollider(Collider* c, bool notify) {
    World& w = Wd();
    int ci = c->handle_.index;
    if (ci < 0) return;
    // Cleared before anything else, so a second call for the same collider returns at once.
    c->handle_.index = -1;
    RemoveStandalone(w, ci, true);
    LeaveGroup(w, ci, notify);
    ColliderRec& r = w.colliders[static_cast<std::size_t>(ci)];
    if (r.body >= 0) {
        BodyRec& b = w.bodies[static_cast<std::size_t>(r.body)];
        // The body is about to lose a part it may be lying on, so it must not go on sleeping.
        if (b.bt) b.bt->activate(true);
        Attach(w, ci, -1);
    }
    static std::vector<Pair> exits;
    exits.clear();
    DropPairsOf(w, ci, exits);
    // The shape may still be part of a body's compound until that body's next sync.
    if (r.shape) w.graveyard.push_back(std::move(r.shape));
    UnlinkCollider(w, ci, notify);
    if (r.mesh) w.meshColliders.erase(std::find(w.meshColliders.begin(), w.meshColliders.end(), ci));
    // Without a collider Classify computes no role for the record and takes it out of the
    // proximity list, the trigger list and the counts. This has to happen before the record is
    // wiped, because the slots in those lists are stored in it.
    r.c = nullptr;
    Classify(w, ci);
    if (r.participant || r.inOrder) w.triggersDirty = true;
    ColliderRec& rr = w.colliders[static_cast<std::size_t>(ci)];
    bool listed = rr.inOrder;
    rr = ColliderRec{};
    rr.inOrder = listed;
    w.freeColliders.push_back(ci);
    // The exits go out last, when the record is free and all lists are consistent, because the
    // callbacks may run any code on the world. When `notify` is false the pairs simply vanish.
    if (notify && !exits.empty()) {
        static std::vector<Pair> sending;
        sending.swap(exits);  // the callbacks may remove more colliders
        SendExits(sending);
        sending.clear();
    }
}

void AddBody(Rigidbody* rb) {
    World& w = Wd();
    if (rb->handle_.index >= 0 || !rb->gameObject()) return;
    int bi;
    if (!w.freeBodies.empty()) {
        bi = w.freeBodies.back();
        w.freeBodies.pop_back();
    } else {
        bi = static_cast<int>(w.bodies.size());
        BodyRec& fresh = w.bodies.emplace_back();
        // Room for a body of one or two colliders in every role, so reusing the record for
        // another body (kinematic, in flight, in Bullet) makes no allocation.
        fresh.colliders.reserve(2);
        fresh.shapeMembers.reserve(2);
        fresh.memberShapes.reserve(2);
        fresh.memberPos.reserve(2);
        fresh.memberRot.reserve(2);
    }
    BodyRec& b = w.bodies[static_cast<std::size_t>(bi)];
    ClearBody(b);
    b.rb = rb;
    b.go = rb->gameObject();
    b.tr = b.go->transform();
    b.seq = w.nextSeq++;
    b.slot = rb->GetInstanceID();
    b.gen = rb->generation();
    b.dynamic = !rb->isKinematic;
    b.layer = b.go->layer();
    rb->handle_.index = bi;
    b.watch = WatchOf(w, b.tr);
    // An object's first body in the world is its body (a second one waits until it leaves).
    if (w.watches[static_cast<std::size_t>(b.watch)].body < 0)
        w.watches[static_cast<std::size_t>(b.watch)].body = bi;
    QueueBody(w, bi);
    // Colliders below that now move with this body.
    static std::vector<Transform*> stack;
    // Walks the whole subtree with a list instead of recursion. FindBody is asked again for each
    // collider, so one below a deeper body stays with that body and Attach returns at once.
    stack.assign(1, b.tr);
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        for (const auto& comp : t->gameObject()->components())
            if (auto* c = dynamic_cast<Collider*>(comp.get()))
                if (c->handle_.index >= 0) Attach(w, c->handle_.index, FindBody(t));
        for (Transform* child : t->children()) stack.push_back(child);
    }
}

void RemoveBody(Rigidbody* rb) {
    World& w = Wd();
    int bi = rb->handle_.index;
    if (bi < 0) return;
    rb->handle_.index = -1;
    BodyRec& b = w.bodies[static_cast<std::size_t>(bi)];
    DropBullet(w, b, true);
    StopFlying(w, b);
    // Only the body named in the object's entry is replaced. A second body that was still waiting
    // leaves without any effect on the entry.
    if (b.watch >= 0 && w.watches[static_cast<std::size_t>(b.watch)].body == bi) {
        Watch& x = w.watches[static_cast<std::size_t>(b.watch)];
        x.body = -1;
        for (const auto& comp : b.go->components())  // another body on the object takes over
            if (auto* other = dynamic_cast<Rigidbody*>(comp.get());
                other && other != rb && other->handle_.index >= 0) {
                x.body = other->handle_.index;
                break;
            }
        ReleaseWatch(w, b.watch, true);
    }
    static std::vector<int> members;
    // A copy, because Attach erases from b.colliders while the loop runs. All members are detached
    // before the record is cleared, and only then looked up again, so they find the body that took
    // over or the next one above.
    members = b.colliders;
    for (int ci : members) Attach(w, ci, -1);
    ClearBody(w.bodies[static_cast<std::size_t>(bi)]);
    w.freeBodies.push_back(bi);
    for (int ci : members) {
        ColliderRec& r = w.colliders[static_cast<std::size_t>(ci)];
        Attach(w, ci, FindBody(r.tr));
    }
}

void ApplySleepSettings() {
    // Only bodies now in Bullet need telling: CreateBody reads the settings for new ones, and Fly
    // reads them at each step.
    World& w = Wd();
    for (int bi : w.simulated)
        w.bodies[static_cast<std::size_t>(bi)].bt->setSleepingThresholds(S().sleepLinear, S().sleepAngular);
}

btRigidBody* BulletBody(const Rigidbody* rb) {
    int bi = rb->handle_.index;
    return bi >= 0 ? Wd().bodies[static_cast<std::size_t>(bi)].bt.get() : nullptr;
}

btRigidBody* BulletBodyNow(const Rigidbody* rb) {
    // Unlike BulletBody, this brings a flying body into Bullet first. The result is still null for
    // a body that is kinematic, parked, not registered, or added since the last sync.
    int bi = rb->handle_.index;
    if (bi < 0) return nullptr;
    World& w = Wd();
    BodyRec& b = w.bodies[static_cast<std::size_t>(bi)];
    if (b.flying) {
        StopFlying(w, b);
        CreateBody(w, bi);
    }
    return w.bodies[static_cast<std::size_t>(bi)].bt.get();
}

bool Flying(const Rigidbody* rb) {
    int bi = rb->handle_.index;
    return bi >= 0 && Wd().bodies[static_cast<std::size_t>(bi)].flying;
}

bool Simulated(const Rigidbody* rb) { return BulletBody(rb) || Flying(rb); }

bool BodyIsKinematic(const Rigidbody* rb) { return rb->isKinematic; }

// Brings world shapes up to date outside the step. w.changed is read but not emptied, so the next
// SyncChanged still handles layers, groups and bodies for the same entries. Carried members are
// visited separately, as their transforms need not report a parent's move.
void SyncPlacements() {
    World& w = Wd();
    for (const CarryGroup& g : w.groups)
        for (const CarryGroup::Member& m : g.members) EnsurePlaced(w, m.rec);
    for (int wi : w.changed)
        for (int ci = w.watches[static_cast<std::size_t>(wi)].firstCollider; ci >= 0;) {
            ColliderRec& r = w.colliders[static_cast<std::size_t>(ci)];
            if (r.tr->version() != r.placedVersion) Place(r, false);
            ci = r.nextOnWatch;
        }
}

void UpdateParticipants(World& w, bool matrixChanged) {
    if (!w.watchedDirty && !matrixChanged) return;
    w.watchedDirty = false;
    std::uint32_t watched = 0;
    for (int l = 0; l < 32; ++l)
        if (w.triggersPerLayer[l] > 0) watched |= S().collide[l];
    // A new matrix can end or begin pairs even when the set of watched layers stays the same.
    if (matrixChanged) w.triggersDirty = true;
    if (watched == w.watchedLayers) return;
    w.watchedLayers = watched;
    for (std::size_t ci = 0; ci < w.colliders.size(); ++ci)
        if (w.colliders[ci].c) Classify(w, static_cast<int>(ci));
}

// ---- the step --------------------------------------------------------------------------------

void Step() {
    using Clock = std::chrono::steady_clock;
    World& w = Wd();
    auto t0 = Clock::now();
    ++w.step;
    w.stats.placedThisStep = 0;
    // Bullet keeps this time in a global, so it is set from the settings at the start of each
    // step.
    gDeactivationTime = S().sleepSeconds;
    bool matrixChanged = w.matrixSeen != S().matrixVersion;
    bool gravityChanged = w.gravitySeen != S().gravityVersion;
    w.matrixSeen = S().matrixVersion;
    w.gravitySeen = S().gravityVersion;
    if (w.dynamics) {
        // Bullet hands this gravity on to its bodies, including those with useGravity off.
        // SyncBodies visits every body in this step and gives each its own value again.
        if (gravityChanged) w.dynamics->setGravity(Bt(S().gravity));
        w.dynamics->getSolverInfo().m_numIterations = S().solverIterations;
    }

    // A counter, so any number of edits since the last step costs one pass over the records.
    if (w.shapesSeen != w.shapesVersion) {  // a collider field changed somewhere
        w.shapesSeen = w.shapesVersion;
        for (std::size_t ci = 0; ci < w.colliders.size(); ++ci)
            if (w.colliders[ci].c) SyncCollider(w, static_cast<int>(ci), true, false);
    }
    // A mesh can change without any field of its collider changing, so these are looked at in
    // every step.
    for (int ci : w.meshColliders) SyncCollider(w, ci, true, false);
    SyncChanged(w);
    bool allBodies = w.bodiesSeen != w.bodiesVersion || matrixChanged || gravityChanged;
    w.bodiesSeen = w.bodiesVersion;
    // The order of these calls carries data forward: SyncBodies sets the grown boxes and the
    // flyers, MarkNear marks what lies near, LandAndLift moves bodies in or out of Bullet by those
    // marks, SyncStandalone does the same for the other colliders, and ApplyContinuous sets the
    // sweeps for what is then in Bullet.
    SyncBodies(w, allBodies, matrixChanged, gravityChanged);
    UpdateFlightRules(w);
    MarkNear(w);
    LandAndLift(w);
    SyncStandalone(w, matrixChanged);
    ApplyContinuous(w);
    // By now bodies and standalone objects point at their present shapes, so the replaced ones can
    // be freed.
    w.graveyard.clear();
    auto t1 = Clock::now();

    float dt = Time::fixedDeltaTime();
    if (w.dynamics && dt > 0) {
        // Zero substeps makes Bullet advance by exactly `dt` in one go, without collecting or
        // interpolating time of its own.
        w.dynamics->stepSimulation(dt, 0, dt);
        RestEarly(w);
    }
    auto t2 = Clock::now();

    WriteBack(w);
    Fly(w);
    // WriteBack and Fly have just moved transforms. Their colliders are placed again here, so that
    // the trigger sweep sees the positions after the step and not those before it.
    SyncChanged(w);
    UpdateParticipants(w, matrixChanged);
    DetectTriggers(w);
    auto t3 = Clock::now();

    Stats& st = w.stats;
    st.colliders = static_cast<int>(w.colliders.size() - w.freeColliders.size());
    st.bodies = static_cast<int>(w.bodies.size() - w.freeBodies.size());
    st.bulletObjects = w.dynamics ? w.dynamics->getNumCollisionObjects() : 0;
    st.syncMs = Ms(t0, t1);
    st.bulletMs = Ms(t1, t2);
    st.triggerMs = Ms(t2, t3);
    st.totalMs = Ms(t0, t3);
}

void ResetAll() {
    World& w = Wd();
    // Comes first, because the removal from Bullet goes through the records and needs the shapes
    // they own.
    DestroyBullet(w);
    // A component may be gone already while its record still points at it, so slot and generation
    // are checked before anything is written to it.
    for (ColliderRec& r : w.colliders)
        if (r.c && Object::IsAlive(r.slot, r.gen)) r.c->handle_.index = -1;
    for (BodyRec& b : w.bodies)
        if (b.rb && Object::IsAlive(b.slot, b.gen)) b.rb->handle_.index = -1;
    for (Watch& x : w.watches)
        if (x.tr && Object::IsAlive(x.slot, x.gen)) {
            EngineAccess::PhysicsWatch(x.tr) = -1;
            EngineAccess::PhysicsCarried(x.tr) = false;
        }
    w.groups.clear();
    w.triggerList.clear();
    w.watches.clear();
    w.freeWatches.clear();
    w.changed.clear();
    w.bodyQueue.clear();
    w.simulated.clear();
    w.flyers.clear();
    w.meshColliders.clear();
    for (auto& list : w.nearLists) list.clear();
    for (int& n : w.triggersPerLayer) n = 0;
    w.watchedLayers = 0;
    w.watchedDirty = w.triggersDirty = true;
    w.colliders.clear();
    w.freeColliders.clear();
    w.bodies.clear();
    w.freeBodies.clear();
    w.graveyard.clear();
    w.order.clear();
    // Pairs end without exit callbacks. Sequence numbers and the step count start over too, so the
    // next run begins from the same state as the first.
    w.pairs.clear();
    w.axis = 2;
    w.sweeps = 0;
    w.nextSeq = 1;
    w.step = 0;
    w.stats = Stats{};
    S().Reset();
}

const Stats& LastStats() { return Wd().stats; }

void Changed(std::int32_t watch, bool reparented, bool own) {
    World& w = Wd();
    Watch& x = w.watches[static_cast<std::size_t>(watch)];
    // The flags add up until SyncChanged reads them, so an ancestor's move reported later does not
    // hide that the object itself changed. The entry is listed once, by its queued flag.
    x.reparented = x.reparented || reparented;
    x.own = x.own || own;
    if (x.queued) return;
    x.queued = true;
    w.changed.push_back(watch);
}

}  // namespace physics

// Only a number is raised here; the records are read again at the next Step, so setting many
// fields in a row stays cheap.
void physics_detail::ShapesChanged() { ++physics::Wd().shapesVersion; }
void physics_detail::BodiesChanged() { ++physics::Wd().bodiesVersion; }
