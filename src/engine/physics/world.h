// The physics world behind platform/physics.h: records of the colliders and bodies that are in
// the world, the Bullet world for the ones that need physical contact, trigger pairs, and the
// fixed-step entry point. Engine-private (tests and benchmarks may read the statistics).
//
// What goes to Bullet: a dynamic body while something it could touch is within one step's
// reach (else it flies: moved here as Bullet would move it, nothing near to touch), and a solid
// collider without a dynamic body (static, on a kinematic body, or carried by a parent) only
// while a dynamic body whose layer collides with its layer comes within one step's reach of it
// (and for a short while after). The belt's thousands of sheets and every trigger stay out of
// Bullet. Bullet's broadphase keeps a tree per layer and role (broadphase.h), so bodies whose
// layers ignore each other never meet there.
//
// What a step touches is what changed: transforms report their moves and objects their layers
// (watch.h), collider fields and body settings count their changes, colliders carried by a
// moving parent are kept in the parent's space (CarryGroup) and placed only where needed.
//
// One step: the changed colliders and bodies follow their components and transforms; a
// proximity test (bodies' bounds grown by their motion against the solid colliders of the layers
// they collide with) decides which colliders join or leave Bullet, which bodies fly and which
// need continuous collision; Bullet steps; bodies lying still on still colliders go to sleep
// early; awake bodies write their transforms back and flyers move; when anything the triggers
// see changed, a sort-and-sweep over the triggers and the colliders on layers they see (the
// carried ones by their groups), on the axis along which they spread most and kept sorted from
// step to step, finds the overlaps; exact shape tests confirm them; the difference with the
// previous step's pairs becomes the callbacks.
#pragma once
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/physics/broadphase.h"
#include "engine/physics/shapes.h"
#include "platform/physics.h"

namespace physics {

struct ColliderRec {
    Collider* c = nullptr;  // null: free slot
    GameObject* go = nullptr;
    Transform* tr = nullptr;
    std::uint32_t seq = 0;  // order of joining the world; never reused
    std::uint32_t slot = 0, gen = 0;

    LocalShape local;
    std::uint32_t placedVersion = 0;  // transform version `ws` was placed at
    bool placed = false;
    WorldShape ws;
    Matrix4x4 placedWith;    // the world matrix `ws` was placed with
    Vector3 scale{1, 1, 1};  // lengths of the world matrix axes
    int layer = 0;
    bool trigger = false;

    int body = -1;                      // attached body record, -1 none
    bool inOrder = false;               // listed in the trigger sweep order
    bool participant = false;           // takes part in the trigger sweep (a trigger, or a layer one watches)
    bool mesh = false;                  // a mesh collider (its mesh is checked every step)
    int watch = -1, nextOnWatch = -1;   // the entry of its transform; the next record on it
    int nearLayer = -1, nearSlot = -1;  // listed in World::nearLists[nearLayer] (solid, no dynamic body)
    int triggerLayer = -1;              // counted in World::triggersPerLayer
    int triggerSlot = -1;               // index in World::triggerList
    int group = -1, groupSlot = -1;     // carried: member groupSlot of World::groups[group]

    // Bullet, for a solid collider without a dynamic body.
    std::unique_ptr<btCollisionShape> shape;  // sized in world units; also a body's shape part
    Vector3 shapeDims{-1, -1, -1};
    ShapeKind shapeKind = ShapeKind::Box;
    int shapeDirection = -1;
    std::unique_ptr<btRigidBody> object;  // standalone, kinematic flagged
    int objectLayer = -1;
    std::uint32_t objectVersion = 0;  // transform version of the Bullet pose
    std::int64_t nearStep = -1000000;
    int standaloneSlot = -1;  // index in World::standalone

    int pairs = 0;  // live trigger pairs that name this collider
};

struct BodyRec {
    Rigidbody* rb = nullptr;  // null: free slot
    GameObject* go = nullptr;
    Transform* tr = nullptr;
    std::uint32_t seq = 0;
    std::uint32_t slot = 0, gen = 0;
    std::vector<int> colliders;  // attached collider records, by seq

    bool dynamic = false;  // not kinematic (as of the last sync)
    int layer = 0;
    std::unique_ptr<btRigidBody> bt;  // made while dynamic
    std::unique_ptr<btCompoundShape> compound;
    btCollisionShape* usedShape = nullptr;
    bool solid = false;  // has a contact shape
    bool shapeDirty = true;
    std::vector<int> shapeMembers;  // collider records in the shape, as built
    std::vector<const btCollisionShape*> memberShapes;
    std::vector<Vector3> memberPos;  // their placement relative to the body, as built
    std::vector<Quaternion> memberRot;
    std::uint32_t seenVersion = 0;  // transform version after our last write
    bool awakeLastStep = false;
    int btLayer = -1;

    float mass = -1, drag = -1, angularDrag = -1;
    bool useGravity = true;
    RigidbodyConstraints constraints = RigidbodyConstraints::None;
    Bounds fat{};                      // solid members' bounds grown by the motion of one step
    float thin = 0;                    // smallest half extent of the shape (continuous collision)
    std::int64_t nearStep = -1000000;  // last step a collider without a dynamic body was near
    int watch = -1;                    // the entry of its transform
    int simSlot = -1;                  // index in World::simulated while it has a Bullet body
    bool queued = false;               // listed in World::bodyQueue
    // In flight: dynamic, outside Bullet, moved by Fly while nothing it could touch is near.
    bool flying = false;
    int flySlot = -1;       // index in World::flyers
    float restTime = 0;     // seconds in flight slower than the sleep thresholds
    bool flyPosed = false;  // flyPos, flyRot: its pose as flight last put it
    Vector3 flyPos{};
    Quaternion flyRot{};
};

// A transform whose colliders or body are in the world: it reports its changes here.
struct Watch {
    Transform* tr = nullptr;  // null: free entry
    std::uint32_t slot = 0, gen = 0;
    int firstCollider = -1;   // records on this transform, linked by ColliderRec::nextOnWatch
    int body = -1;            // the body record on it
    bool queued = false;      // listed in World::changed
    bool reparented = false;  // it or an ancestor got a new parent since it was last synced
    bool own = false;         // its own placement or layer changed since it was last synced
};

// Colliders carried by one moving parent: while only the parent moves, their boxes in the
// parent's space stay as they were, so a step places them only where something needs them
// (a trigger's box, a body near, a query). A collider joins its parent's group once the parent
// moved it, and leaves when it changes itself (placement, layer, shape, body, Bullet object).
struct CarryGroup {
    struct Member {
        int rec;
        float lo[3], hi[3];  // the collider's box in the parent's space
        WorldShape shape;    // the collider's shape in the parent's space
    };
    Transform* parent = nullptr;  // null: free entry
    std::uint32_t slot = 0, gen = 0;
    std::vector<Member> members;
    Bounds local{};  // around every member, in the parent's space
    bool hasLocal = false;
    int left = 0;                     // members that left since `local` was made
    std::uint32_t layers = 0;         // the members' layers (at least)
    std::uint32_t placedVersion = 0;  // parent version `world` was placed at
    bool placed = false;
    Bounds world{};  // `local` in the world
};

struct Pair {
    std::uint64_t key = 0;  // seq of the earlier collider << 32 | seq of the later one
    int a = -1, b = -1;     // collider records (a joined first)
    Collider* ca = nullptr;
    Collider* cb = nullptr;
    std::uint8_t entered = 0;  // 1: a's object got Enter, 2: b's object got Enter
    bool dead = false;
};

struct Stats {
    int colliders = 0, bodies = 0, bulletObjects = 0, awakeBodies = 0, triggerPairs = 0;
    int placedThisStep = 0, sweepCandidates = 0, sweptThisStep = 0;  // records in this step's sweep
    int flyingBodies = 0;
    double syncMs = 0, bulletMs = 0, triggerMs = 0, totalMs = 0;
};

// Layer matrix and settings (kept while the world is rebuilt, reset with the engine's Reset).
struct Settings {
    std::uint32_t collide[32];
    std::uint32_t matrixVersion = 0;
    Vector3 gravity{0, -9.81f, 0};
    std::uint32_t gravityVersion = 0;
    bool queriesHitTriggers = true;
    float sleepLinear = 0.1f, sleepAngular = 0.2f, sleepSeconds = 0.5f;
    int solverIterations = 6;
    Settings() { Reset(); }
    void Reset();
    bool Collide(int a, int b) const { return (collide[a] >> b & 1u) != 0; }
};
extern Settings* const g_settings;
inline Settings& S() { return *g_settings; }

struct LayerFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

// Bullet's world, with the continuous-collision sweeps of each body made known to the
// broadphase (which then searches only the trees that body can collide with).
class DynamicsWorld : public btDiscreteDynamicsWorld {
public:
    DynamicsWorld(btDispatcher* dispatcher, LayeredBroadphase* broadphase, btConstraintSolver* solver,
                  btCollisionConfiguration* config)
        : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, config), layered_(broadphase) {}

protected:
    void predictUnconstraintMotion(btScalar timeStep) override;
    void integrateTransforms(btScalar timeStep) override;
    void createPredictiveContacts(btScalar timeStep) override;

private:
    LayeredBroadphase* layered_;
};

struct World {
    std::vector<ColliderRec> colliders;
    std::vector<int> freeColliders;
    std::vector<BodyRec> bodies;
    std::vector<int> freeBodies;
    std::uint32_t nextSeq = 1;
    std::int64_t step = 0;
    std::vector<int> standalone;  // collider records with a Bullet object of their own

    // What changed since the last step: watched transforms that moved, changed layer or got a
    // new parent; bodies to sync (new, moved, awake, reshaped); shapes and body settings.
    std::vector<Watch> watches;
    std::vector<int> freeWatches;
    std::vector<int> changed;    // watch entries
    std::vector<int> bodyQueue;  // body records
    std::uint32_t shapesVersion = 1, shapesSeen = 1, bodiesVersion = 1, bodiesSeen = 1;
    std::vector<int> simulated;  // body records with a Bullet body
    std::vector<int> flyers;     // body records in flight
    std::uint32_t mayFly = 0;    // layers whose bodies may fly (no other body they could touch)
    std::vector<std::unique_ptr<btRigidBody>> spareBodies;  // out of the world, for reuse
    std::vector<int> meshColliders;                         // collider records of mesh colliders
    std::vector<int> nearLists[32];  // solid colliders without a dynamic body, by layer
    std::vector<CarryGroup> groups;
    std::vector<int> triggerList;  // collider records of triggers

    // Bullet (made at the first step).
    std::unique_ptr<btDefaultCollisionConfiguration> config;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btHashedOverlappingPairCache> pairCache;
    std::unique_ptr<LayeredBroadphase> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<DynamicsWorld> dynamics;
    LayerFilter filter;
    btEmptyShape empty;
    std::uint32_t matrixSeen = 0, gravitySeen = 0;
    // Shapes replaced during a sync, freed once nothing refers to them.
    std::vector<std::unique_ptr<btCollisionShape>> graveyard;
    std::vector<std::uint8_t> support;  // per body record: contact points on still objects (scratch)

    // Trigger sweep: collider records in the order of their bounds along `axis` last step. Only
    // triggers and colliders on the layers the triggers see take part; the sweep runs when one of
    // them moved, joined, left or changed.
    int triggersPerLayer[32] = {};
    std::uint32_t watchedLayers = 0;  // layers some trigger collides with
    bool watchedDirty = true, triggersDirty = true;
    std::vector<int> order;
    int axis = 2;
    std::uint64_t sweeps = 0;
    std::vector<Pair> pairs;  // by key

    Stats stats;
};
World& Wd();

// Registration (from the components' OnEnable / OnDisable).
void AddCollider(Collider* c);
// `notify`: send the exits of its trigger pairs (not from destructors).
void RemoveCollider(Collider* c, bool notify = true);
void AddBody(Rigidbody* rb);
void RemoveBody(Rigidbody* rb);
void ApplySleepSettings();

// Live access for the components. A body in flight has no Bullet body; BulletBodyNow brings it
// into Bullet first (for what only Bullet can apply).
btRigidBody* BulletBody(const Rigidbody* rb);
btRigidBody* BulletBodyNow(const Rigidbody* rb);
bool Flying(const Rigidbody* rb);
bool Simulated(const Rigidbody* rb);
bool BodyIsKinematic(const Rigidbody* rb);

// Brings every collider's world placement up to date with its transform (queries call it;
// shape fields apply at the next step).
void SyncPlacements();

// The layers the triggers see, and who takes part in the trigger sweep (before each sweep).
void UpdateParticipants(World& w, bool matrixChanged);

// Carry groups: each group's box in the world as its parent is now (groups whose parent is gone
// are emptied); a record's placement brought up to date (a carried one is left behind).
void UpdateGroups(World& w);
void EnsurePlaced(World& w, int rec);
// A box under the matrix `m` (the box around the moved box's corners).
Bounds Transformed(const Matrix4x4& m, const Bounds& b);

// Trigger pairs (triggers.cpp): detection and callbacks after a step; a leaving collider's
// pairs are dropped and their exits returned for sending.
void DetectTriggers(World& w);
void DropPairsOf(World& w, int rec, std::vector<Pair>& exits);
void SendExits(const std::vector<Pair>& exits);

// One fixed step: sync, Bullet step, write-back, trigger callbacks. The Physics hook.
void Step();
// Drops everything (the Reset hook).
void ResetAll();

const Stats& LastStats();

// Layers whose dynamic bodies are not simulated: they stay where they are until they leave the
// layer. For runs that draw no frame, where nothing reads where such bodies go (the balance
// simulator parks the notes falling into the cash box). Kept across resets; 0 by default.
void SetParkedLayers(std::uint32_t layers);
std::uint32_t ParkedLayers();

}  // namespace physics
