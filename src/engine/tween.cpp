// The tween engine behind platform/tween.h: the node pool (Object Pool pattern, slot +
// generation handles), start-up and apply per kind of value, punch and shake shapes, loop and
// sequence timing, the Animate hook, kill by target and the "tweens" console command.
//
// Rules kept here:
// - Nodes live in fixed chunks, so a node never moves while one of its callbacks runs.
// - A killed node is released (callbacks destroyed, generation bumped) only when no update and
//   no callback is running; until then it is marked killed and nothing touches it.
// - A target is checked for liveness (slot + generation, and its pending-destroy flag) before
//   anything reads or writes it; a dead target drops the tween without callbacks.
#include "platform/tween.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "engine/console/commands.h"
#include "engine/runtime.h"
#include "engine/world_internal.h"
#include "platform/graphics.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/time.h"

namespace Tween {
namespace {

using detail::Event;

// Stands for "no node" in the parent, child and sibling links.
constexpr std::uint32_t kNone = 0xFFFFFFFFu;
constexpr std::uint32_t kChunk = 256;
// Sizes Cold::events, which is indexed by Event; the events and running masks in Node hold one bit
// for each.
constexpr int kEvents = 5;
// The longest property name Cold::property can take. NewMaterial refuses longer ones before it
// copies.
constexpr std::size_t kMaxProperty = 39;

// The order matters: IsPunch, IsShake and IsMaterial test ranges, so a new kind must go inside or
// outside those runs on purpose.
enum class Kind : std::uint8_t {
    Position,
    LocalPosition,
    PositionAxis,
    LocalPositionAxis,
    Scale,
    Rotation,
    LocalRotation,
    PunchPosition,
    PunchScale,
    PunchRotation,
    ShakePosition,
    ShakeScale,
    ShakeRotation,
    MaterialColor,
    MaterialFloat,
    MaterialAlpha,
    Custom,
    Callback,
    Sequence,
};

bool IsRotation(Kind k) { return k == Kind::Rotation || k == Kind::LocalRotation; }
bool IsPunch(Kind k) { return k >= Kind::PunchPosition && k <= Kind::PunchRotation; }
bool IsShake(Kind k) { return k >= Kind::ShakePosition && k <= Kind::ShakeRotation; }
bool IsMaterial(Kind k) { return k >= Kind::MaterialColor && k <= Kind::MaterialAlpha; }
// The kinds that run from one value to another. Punches and shakes swing around a base instead,
// and callbacks and sequences have no value of their own.
bool TakesEndValue(Kind k) {
    return !IsPunch(k) && !IsShake(k) && k != Kind::Callback && k != Kind::Sequence;
}

// An object whose death ends a tween.
struct Watch {
    Object* object = nullptr;
    std::uint32_t slot = 0, generation = 0;
    // Points into the object's own state, so it may be read only after IsAlive has confirmed slot
    // and generation.
    const bool* destroying = nullptr;  // the object's pending-destroy flag, when it has one

    // Accepts any Object, hence the casts. One that is neither a component nor a GameObject is
    // judged by slot and generation alone, and null clears the watch.
    void Set(Object* o) {
        object = o;
        slot = o ? o->GetInstanceID() : 0;
        generation = o ? o->generation() : 0;
        destroying = nullptr;
        if (auto* c = dynamic_cast<Component*>(o))
            destroying = &EngineAccess::State(c).destroying;
        else if (auto* g = dynamic_cast<GameObject*>(o))
            destroying = &EngineAccess::State(g).destroying;
    }
    // The cheaper way in when the type is known: no casts, but c must not be null.
    void SetComponent(Component* c) {
        object = c;
        slot = c->GetInstanceID();
        generation = c->generation();
        destroying = &EngineAccess::State(c).destroying;
    }
    bool dead() const {
        // A watch with no object is never dead, so a tween without a target is not ended by it.
        // The order of the tests keeps the flag from being read through a destroyed object.
        return object && (!Object::IsAlive(slot, generation) || (destroying && *destroying));
    }
    // Same live object as `o` (compares identity, not just the address).
    bool Is(const Object* o) const {
        return object && object == o && o->GetInstanceID() == slot && o->generation() == generation;
    }
};

// Hot part of a tween: what the update loop reads every frame.
struct Node {
    // Starts at 1 because Resolve treats generation 0 as an empty handle.
    std::uint32_t gen = 1;
    std::uint32_t serial = 0;  // bumped by every move of the playhead (detects re-entry)
    std::uint64_t born = 0;    // creation number (a kill spares tweens its callbacks create)
    Kind kind = Kind::Custom;
    EaseType ease = kDefaultEase;
    LoopType loopType = LoopType::Restart;
    RotateMode rotateMode = RotateMode::Shortest;
    std::uint8_t lanes = 0, axis = 0;
    std::uint8_t events = 0;   // bit per Event with a callback
    std::uint8_t running = 0;  // bit per Event whose callback runs now (never re-entered)
    // A muted node is a silenced child that stays linked in its sequence; a killed one is waiting
    // for release.
    bool inUse = false, killed = false, nested = false, muted = false;
    // started means the start values have been read, which happens once per tween; complete stops
    // Update from stepping it.
    bool started = false, complete = false, playing = true, autoKill = true, realtime = false;
    bool relative = false, fromMode = false;
    // loops is -1 for endless. completedLoops also serves Locate as its first guess.
    int loops = 1, completedLoops = 0;
    // duration is the length of one loop. For a sequence it grows as children are linked.
    float delay = 0, duration = 0;
    double position = 0;  // seconds since the start, delay included

    Watch owner;    // SetTarget
    Watch subject;  // the transform of a transform tween
    // Follow this only after subject.dead() has been ruled out; the tween does not own the
    // transform.
    Transform* transform = nullptr;
    // Serves only to recognise the material in Kill. Lifetime is judged by the weak pointer in
    // Cold.
    const Material* material = nullptr;
    void* value = nullptr;  // material float or Color, resolved at start-up
    // Until start-up, to holds the value the caller gave; SettleEnds then turns both into real
    // ends. Punches and shakes keep their base in from.
    float from[4] = {0, 0, 0, 0}, to[4] = {0, 0, 0, 0};

    // Punch and shake.
    Vector3 amount{};
    int vibrato = 0;
    float shape = 0;  // punch elasticity or shake randomness
    // Drawn once at start-up, so ShakeOffset can rebuild the same path on each frame and in each
    // loop.
    std::uint64_t seed = 0;

    // Sequences: children sorted by start, linked both ways.
    std::uint32_t parent = kNone, first = kNone, last = kNone, prev = kNone, next = kNone;
    double at = 0;         // start within the parent
    double span = 0;       // delay + every loop, fixed when added to a parent
    double lastStart = 0;  // start of the tween appended, joined or inserted last
    double seqT = 0;       // timeline time last shown to the children
    int seqLoop = 0;       // loop the children are in
};

// Cold part: callbacks and what only start-up needs.
struct Cold {
    Action events[kEvents];
    detail::Accessor accessor;
    std::weak_ptr<Material> material;
    char property[kMaxProperty + 1] = {};
    std::uint8_t propertyLength = 0;
};

struct Pool {
    std::vector<std::unique_ptr<Node[]>> hot;
    std::vector<std::unique_ptr<Cold[]>> cold;
    // Slots handed out so far. It never shrinks; released slots come back through the free list.
    std::uint32_t size = 0;
    std::vector<std::uint32_t> free;
    std::vector<Id> active;             // top-level tweens in creation order; stale entries skipped
    std::vector<std::uint32_t> doomed;  // killed, waiting for release
    int depth = 0;                      // callbacks and API calls in progress
    bool updating = false;
    int live = 0;               // top-level, not killed
    bool stale = false;         // `active` holds killed or nested entries
    std::uint64_t created = 0;  // tweens created so far
};

// Constant-initialised, so it exists before any static initialiser can create a tween.
constinit Pool g_pool;
Pool& P() { return g_pool; }
// Slot 600 is entry 88 of chunk 2. The index is not checked, so it must come from the pool or from
// a resolved handle.
Node& N(std::uint32_t i) { return P().hot[i / kChunk][i % kChunk]; }
Cold& C(std::uint32_t i) { return P().cold[i / kChunk][i % kChunk]; }
std::uint8_t Bit(Event e) { return static_cast<std::uint8_t>(1u << static_cast<int>(e)); }

void Flush();

// Marks an API call in progress: releases wait until the outermost one ends.
struct Scope {
    Scope() { ++P().depth; }
    ~Scope() {
        // During an update the flush is left to the end of Update, which may still hold references
        // to killed nodes.
        if (--P().depth == 0 && !P().updating) Flush();
    }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
};

// ---- pool ----------------------------------------------------------------------------------------

std::uint32_t Acquire(Kind kind) {
    Pool& p = P();
    std::uint32_t i;
    if (!p.free.empty()) {
        i = p.free.back();
        p.free.pop_back();
    } else {
        if (p.size % kChunk == 0) {
            p.hot.push_back(std::make_unique<Node[]>(kChunk));
            p.cold.push_back(std::make_unique<Cold[]>(kChunk));
            // Room for every slot, so the later pushes in Release and KillNode need not allocate.
            p.free.reserve(p.size + kChunk);
            p.doomed.reserve(p.size + kChunk);
        }
        i = p.size++;
    }
    Node& n = N(i);
    // The generation outlives the reset; starting again at 1 could make an old handle match the
    // new tween.
    const std::uint32_t gen = n.gen;
    n = Node{};
    n.gen = gen;
    n.born = ++p.created;
    n.inUse = true;
    n.kind = kind;
    // Any other default would warp the whole timeline on top of the children's own eases.
    if (kind == Kind::Sequence) n.ease = EaseType::Linear;
    return i;
}

void CompactActive() {
    Pool& p = P();
    if (!p.stale) return;
    p.stale = false;
    std::size_t out = 0;
    for (const Id& id : p.active) {
        const Node& n = N(id.slot);
        if (n.gen == id.generation && n.inUse && !n.killed && !n.nested) p.active[out++] = id;
    }
    p.active.resize(out);
}

Id Publish(std::uint32_t i) {
    Pool& p = P();
    // Tries to make room before the vector grows, but only when nobody is walking it: Update and
    // KillAll go through active by index, and compaction would shift entries under them.
    if (p.active.size() == p.active.capacity() && !p.updating && p.depth == 0) CompactActive();
    p.active.push_back({i, N(i).gen});
    ++p.live;
    return {i, N(i).gen};
}

void Release(std::uint32_t i) {
    Node& n = N(i);
    // Children are released with their sequence. The next link is read first, because a released
    // slot may be reused.
    for (std::uint32_t c = n.first; c != kNone;) {
        const std::uint32_t next = N(c).next;
        Release(c);
        c = next;
    }
    n.first = n.last = kNone;
    Cold& cold = C(i);
    for (Action& a : cold.events) a.Reset();
    cold.accessor.box.Reset();
    cold.accessor.get = nullptr;
    cold.accessor.set = nullptr;
    cold.material.reset();
    n.inUse = false;
    // The bump is what makes old handles stop resolving. On wrap-around 0 is skipped, as it marks
    // an empty handle.
    if (++n.gen == 0) n.gen = 1;
    P().free.push_back(i);
}

void Flush() {
    Pool& p = P();
    while (!p.doomed.empty()) {
        const std::uint32_t i = p.doomed.back();
        // Popped before Release, because destroying a callback can run destructors that end
        // further tweens and come back to this list.
        p.doomed.pop_back();
        Release(i);
    }
}

// The way in for handles from outside: an empty, outdated or killed one gives null. The pointer
// stays good while new tweens are acquired, since chunks do not move.
Node* Resolve(Id id) {
    Pool& p = P();
    if (id.generation == 0 || id.slot >= p.size) return nullptr;
    Node& n = N(id.slot);
    if (n.gen != id.generation || !n.inUse || n.killed) return nullptr;
    return &n;
}
// Resolves a handle that the caller may steer (top level, not inside a sequence).
Node* ResolveTop(Id id) {
    Node* n = Resolve(id);
    // A nested tween takes its time from its sequence, so pausing, restarting or completing it
    // alone is refused.
    return n && !n->nested ? n : nullptr;
}

// ---- callbacks -----------------------------------------------------------------------------------

// Runs one callback, unless that same callback is already running further up the stack.
// False when the node was killed or muted meanwhile.
bool Fire(std::uint32_t i, Event e) {
    Node& n = N(i);
    const std::uint8_t bit = Bit(e);
    if (!(n.events & bit) || (n.running & bit)) return true;
    n.running = static_cast<std::uint8_t>(n.running | bit);
    // Holds back releases while the callback runs, so n can still be read afterwards even if the
    // callback killed this very tween.
    ++P().depth;
    C(i).events[static_cast<int>(e)]();
    --P().depth;
    n.running = static_cast<std::uint8_t>(n.running & ~bit);
    return n.inUse && !n.killed && !n.muted;
}

bool Valid(std::uint32_t i, std::uint32_t serial) {
    const Node& n = N(i);
    // A different serial means a callback moved the same node, for example by restarting it. The
    // outer call then holds old times and must stop.
    return n.inUse && !n.killed && !n.muted && n.serial == serial;
}

void MarkKilled(std::uint32_t i) {
    Node& n = N(i);
    n.killed = true;
    // The whole subtree is marked before any kill callback runs, so handles to the children stop
    // resolving at the same moment.
    for (std::uint32_t c = n.first; c != kNone; c = N(c).next) MarkKilled(c);
}

// The kill callbacks of a killed sequence's children, in timeline order.
void FireChildKills(std::uint32_t i) {
    for (std::uint32_t c = N(i).first; c != kNone; c = N(c).next) {
        Node& ch = N(c);
        // Skipping a child also skips what is nested in it.
        if (ch.muted || ch.owner.dead() || ch.subject.dead()) continue;
        Fire(c, Event::Kill);
        FireChildKills(c);
    }
}

void KillNode(std::uint32_t i, bool notify) {
    Node& n = N(i);
    if (!n.inUse || n.killed) return;
    // Marked before the callbacks, so a kill callback that kills its own tween again returns at
    // the check above.
    MarkKilled(i);
    if (!n.nested) --P().live;
    P().stale = true;
    if (notify) {
        ++P().depth;
        Fire(i, Event::Kill);
        FireChildKills(i);
        --P().depth;
    }
    // Only the top node is queued; Release walks down to the children itself. Pushed last, so no
    // flush can reach the node while its callbacks run.
    P().doomed.push_back(i);
}

// Its target or material is gone: a top-level tween dies, a nested one falls silent.
bool Gone(std::uint32_t i) {
    const Node& n = N(i);
    if (n.owner.dead() || n.subject.dead()) return true;
    // The weak pointer is looked at only for material kinds; in other tweens it is empty and would
    // read as expired.
    return IsMaterial(n.kind) && C(i).material.expired();
}
void Drop(std::uint32_t i) {
    Node& n = N(i);
    if (n.nested)
        n.muted = true;
    else
        KillNode(i, false);
}

// ---- values --------------------------------------------------------------------------------------

Vector3 Load3(const float* v) { return {v[0], v[1], v[2]}; }
void Store3(const Vector3& v, float* o) {
    o[0] = v.x;
    o[1] = v.y;
    o[2] = v.z;
}

// Brings an angle into (-180, 180]: 350 becomes -10 and -180 becomes 180.
float WrapAngle(float d) {
    d = std::fmod(d, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d <= -180.0f) d += 360.0f;
    return d;
}

// Eased progress 0..1 through one loop (exact at both ends).
float EaseFraction(EaseType ease, double x, float d) {
    // A zero duration counts as finished, which also keeps the division by d out of the easing.
    if (d <= 0 || x >= d) return 1.0f;
    if (x <= 0) return 0.0f;
    return Easing::Evaluate(ease, static_cast<float>(x), 0.0f, 1.0f, d);
}

template <class Map, class V>
V* FindOrAdd(Map& map, std::string_view key, const V& fallback) {
    // Comparing against the view avoids building a string for each lookup; one is made only when
    // the property is missing and gets added with the fallback.
    for (auto& [k, v] : map)
        if (k == key) return &v;
    return &map.emplace(std::string(key), fallback).first->second;
}

bool ResolveMaterial(std::uint32_t i) {
    Node& n = N(i);
    Cold& cold = C(i);
    std::shared_ptr<Material> m = cold.material.lock();
    if (!m) return false;
    std::string_view prop(cold.property, cold.propertyLength);
    if (n.kind == Kind::MaterialFloat) {
        n.value = FindOrAdd(m->floats, prop, 0.0f);
        return true;
    }
    ::Color* c = prop.empty() || prop == "_Color" ? &m->color : FindOrAdd(m->colors, prop, ::Color::white());
    // An alpha tween points at the one channel, so the colour's other channels stay free for other
    // code.
    n.value = n.kind == Kind::MaterialAlpha ? static_cast<void*>(&c->a) : static_cast<void*>(c);
    return true;
}

void ReadCustom(std::uint32_t i, float* out) {
    Cold& cold = C(i);
    // The getter is caller code and may kill tweens, so releases wait until it returns.
    ++P().depth;
    cold.accessor.get(cold.accessor.box.get(), out);
    --P().depth;
}

// The steps of Startup.

// The current value of what the tween drives, into `cur`; punches and shakes keep it as their
// base. False: the material is gone.
bool ReadStart(std::uint32_t i, float* cur) {
    Node& n = N(i);
    Transform* t = n.transform;
    switch (n.kind) {
        case Kind::Position:
            Store3(t->position(), cur);
            break;
        case Kind::LocalPosition:
            Store3(t->localPosition(), cur);
            break;
        case Kind::PositionAxis:
            cur[0] = t->position()[n.axis];
            break;
        case Kind::LocalPositionAxis:
            cur[0] = t->localPosition()[n.axis];
            break;
        case Kind::Scale:
            Store3(t->localScale(), cur);
            break;
        case Kind::Rotation:
            Store3(t->eulerAngles(), cur);
            break;
        case Kind::LocalRotation:
            Store3(t->localEulerAngles(), cur);
            break;
        case Kind::PunchPosition:
        case Kind::ShakePosition:
            // Written to from rather than cur: punches and shakes have no lanes, so SettleEnds
            // does not run for them.
            Store3(t->localPosition(), n.from);
            break;
        case Kind::PunchScale:
        case Kind::ShakeScale:
            Store3(t->localScale(), n.from);
            break;
        case Kind::PunchRotation:
        case Kind::ShakeRotation:
            Store3(t->localEulerAngles(), n.from);
            break;
        case Kind::MaterialColor:
        case Kind::MaterialFloat:
        case Kind::MaterialAlpha:
            if (!ResolveMaterial(i)) return false;
            if (n.kind == Kind::MaterialColor)
                detail::Lanes<::Color>::Store(*static_cast<::Color*>(n.value), cur);
            else
                cur[0] = *static_cast<float*>(n.value);
            break;
        case Kind::Custom:
            ReadCustom(i, cur);
            break;
        case Kind::Callback:
        case Kind::Sequence:
            break;
    }
    return true;
}

// From and to out of the given value, the current one and the mode.
void SettleEnds(Node& n, const float* cur) {
    for (int k = 0; k < n.lanes; ++k) {
        // With a current value of 5 and 2 given, the tween runs 5 to 2, or 5 to 7 when relative.
        // In from mode it runs 2 to 5, or 7 to 5 when relative.
        const float given = n.to[k];
        if (n.fromMode) {
            n.from[k] = n.relative ? cur[k] + given : given;
            n.to[k] = cur[k];
        } else {
            n.from[k] = cur[k];
            n.to[k] = n.relative ? cur[k] + given : given;
        }
    }
    // From 10 to 350 differs by 340, which wraps to -20, so the end becomes -10 and the turn is
    // short. A relative turn is left whole, so 720 really makes two rounds.
    if (IsRotation(n.kind) && n.rotateMode == RotateMode::Shortest && !n.relative)
        for (int k = 0; k < 3; ++k) n.to[k] = n.from[k] + WrapAngle(n.to[k] - n.from[k]);
}

// Reads the start values and settles the end values. False: the material is gone.
bool Startup(std::uint32_t i) {
    float cur[4] = {0, 0, 0, 0};
    if (!ReadStart(i, cur)) return false;
    Node& n = N(i);
    // Takes two draws from the game's generator, so starting a shake shifts the numbers later
    // Random calls return.
    if (IsShake(n.kind)) n.seed = (static_cast<std::uint64_t>(Random::Next()) << 32) | Random::Next();
    if (TakesEndValue(n.kind)) SettleEnds(n, cur);
    return true;
}

// Punch: half sine swings under a linear fade; swings past the start are scaled by elasticity.
float PunchWave(float u, int vibrato, float elasticity) {
    if (u <= 0 || u >= 1) return 0;
    // There are vibrato + 1 half swings. With vibrato 1 and elasticity 0.5, u = 0.25 gives 1 *
    // 0.75 = 0.75 and u = 0.75 gives -0.5 * 0.25 = -0.125.
    float s = std::sin(u * static_cast<float>(vibrato + 1) * mathf::PI);
    if (s < 0) s *= elasticity;
    return s * (1.0f - u);
}

// Small deterministic generator for one shake (splitmix64).
struct ShakeRng {
    std::uint64_t state;
    std::uint64_t Next() {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Keeps 24 bits, as many as a float holds exactly, so the result cannot round up to 1.
    float Unit() { return static_cast<float>(Next() >> 40) * (1.0f / 16777216.0f); }  // [0, 1)
    float Range(float lo, float hi) { return lo + (hi - lo) * Unit(); }
};

// Shake: points P1..Pv at fading strength between P0 = 0 and P(v+1) = 0, followed in straight
// lines. Each direction is the opposite of the last, turned by up to `randomness` degrees.
Vector3 ShakeOffset(const Node& n, float u) {
    const int points = n.vibrato;
    if (points <= 0 || u <= 0 || u >= 1) return {};
    const int segments = points + 1;
    // With vibrato 3 there are 4 segments: u = 0.6 gives s = 2.4, so the result lies 0.4 of the
    // way from P2 to P3.
    const float s = u * static_cast<float>(segments);
    // Rounding just below u = 1 could otherwise name a segment past the last.
    const int k = std::min(static_cast<int>(s), segments - 1);
    const float f = s - static_cast<float>(k);
    // A z strength of exactly 0 keeps the shake in the xy plane, where a single angle is enough.
    const bool planar = n.amount.z == 0.0f;
    // Seeded anew on each call, so the points are rebuilt from P1 up to the one needed. The order
    // and number of draws below shape the path.
    ShakeRng rng{n.seed};
    float angle = rng.Range(0.0f, 360.0f);
    Vector3 dir;
    if (planar) {
        dir = {std::cos(angle * mathf::Deg2Rad), std::sin(angle * mathf::Deg2Rad), 0};
    } else {
        // An even z with the matching ring radius spreads directions evenly over the sphere; the
        // max guards the root against rounding below 0.
        const float z = rng.Range(-1.0f, 1.0f), r = std::sqrt(std::max(0.0f, 1.0f - z * z));
        dir = {r * std::cos(angle * mathf::Deg2Rad), r * std::sin(angle * mathf::Deg2Rad), z};
    }
    Vector3 a{}, b{};
    for (int j = 1; j <= k + 1 && j <= points; ++j) {
        // Strength falls evenly: with 3 points the factors are 1, 2/3 and 1/3.
        const float fade = static_cast<float>(points - j + 1) / static_cast<float>(points);
        const Vector3 p = Vector3::Scale(dir, n.amount) * fade;
        // In the first segment a stays zero and in the last b stays zero, which gives the path its
        // resting ends.
        if (j == k) a = p;
        if (j == k + 1) b = p;
        const float turn = rng.Range(-n.shape, n.shape);
        if (planar) {
            angle += 180.0f + turn;
            dir = {std::cos(angle * mathf::Deg2Rad), std::sin(angle * mathf::Deg2Rad), 0};
        } else {
            // The cross product gives a random axis at right angles to dir. Braces fix the order
            // of the three draws, so the path is repeatable.
            Vector3 axis = Vector3::Cross(dir, Vector3{rng.Range(-1, 1), rng.Range(-1, 1), rng.Range(-1, 1)})
                               .normalized();
            // A random vector parallel to dir leaves no axis, so up is tried, and then right for a
            // dir that is itself vertical.
            if (axis.sqrMagnitude() == 0) axis = Vector3::Cross(dir, Vector3::up()).normalized();
            if (axis.sqrMagnitude() == 0) axis = Vector3::right();
            dir = Quaternion::AngleAxis(turn, axis) * (-dir);
        }
    }
    return a + (b - a) * f;
}

void WriteCustom(std::uint32_t i, const float* v) {
    Cold& cold = C(i);
    // As in ReadCustom, caller code runs here and releases have to wait.
    ++P().depth;
    cold.accessor.set(cold.accessor.box.get(), v);
    --P().depth;
}

// The steps of Apply, inlined into it: they run for every tween every frame.

// Punch and shake: swings around the base value.
void ApplyWave(const Node& n, float e) {
    Transform* t = n.transform;
    const float u = mathf::Clamp01(e);
    // The offset is added to the stored base, not to the current value, so it does not build up
    // and the target ends back at its base.
    const Vector3 base = Load3(n.from);
    const Vector3 off = IsPunch(n.kind) ? n.amount * PunchWave(u, n.vibrato, n.shape) : ShakeOffset(n, u);
    switch (n.kind) {
        case Kind::PunchPosition:
        case Kind::ShakePosition:
            t->SetLocalPosition(base + off);
            break;
        case Kind::PunchScale:
        case Kind::ShakeScale:
            t->SetLocalScale(base + off);
            break;
        default:
            t->SetLocalRotation(Quaternion::Euler(base + off));
            break;
    }
}

// The value of every lane at eased fraction e of loop `loop` (time x within it).
[[gnu::always_inline]] inline void Interpolate(const Node& n, int loop, double x, float e, float* v) {
    // Incremental loops add one whole distance per loop: from 0 to 10, halfway through loop 2,
    // gives 10 * (0.5 + 2) = 25.
    const float k = n.loopType == LoopType::Incremental ? static_cast<float>(loop) : 0.0f;
    const bool atEnd = n.duration <= 0 || x >= n.duration, atStart = !atEnd && x <= 0;
    for (int j = 0; j < n.lanes; ++j) {
        if (k == 0 && atEnd)
            v[j] = n.to[j];  // exact at the ends, whatever the curve's rounding
        else if (k == 0 && atStart)
            v[j] = n.from[j];
        else
            v[j] = n.from[j] + (n.to[j] - n.from[j]) * (e + k);
    }
}

// Hands the lanes to what the tween drives.
[[gnu::always_inline]] inline void Write(std::uint32_t i, const Node& n, const float* v) {
    Transform* t = n.transform;
    switch (n.kind) {
        case Kind::Position:
            t->SetPosition(Load3(v));
            break;
        case Kind::LocalPosition:
            t->SetLocalPosition(Load3(v));
            break;
        case Kind::PositionAxis: {
            // The position is read again on each write, so the other two axes can be moved by
            // other code or other tweens.
            Vector3 p = t->position();
            p[n.axis] = v[0];
            t->SetPosition(p);
            break;
        }
        case Kind::LocalPositionAxis: {
            Vector3 p = t->localPosition();
            p[n.axis] = v[0];
            t->SetLocalPosition(p);
            break;
        }
        case Kind::Scale:
            t->SetLocalScale(Load3(v));
            break;
        case Kind::Rotation:
            t->SetRotation(Quaternion::Euler(Load3(v)));
            break;
        case Kind::LocalRotation:
            t->SetLocalRotation(Quaternion::Euler(Load3(v)));
            break;
        case Kind::MaterialColor:
            *static_cast<::Color*>(n.value) = detail::Lanes<::Color>::Load(v);
            break;
        case Kind::MaterialFloat:
        case Kind::MaterialAlpha:
            *static_cast<float*>(n.value) = v[0];
            break;
        case Kind::Custom:
            WriteCustom(i, v);
            break;
        // Punches and shakes have already gone through ApplyWave, and the remaining kinds write no
        // value.
        default:
            break;
    }
}

// Shows loop `loop` at time x within it (x already mirrored for backward yoyo loops).
// False: the target or material is gone (the node was dropped).
bool Apply(std::uint32_t i, int loop, double x) {
    // Checked on each call, since a callback earlier in the same frame may have destroyed the
    // target.
    if (Gone(i)) {
        Drop(i);
        return false;
    }
    const Node& n = N(i);
    const float e = EaseFraction(n.ease, x, n.duration);
    if (IsPunch(n.kind) || IsShake(n.kind)) {
        ApplyWave(n, e);
        return true;
    }
    float v[4];
    Interpolate(n, loop, x, e, v);
    Write(i, n, v);
    return true;
}

// ---- timing --------------------------------------------------------------------------------------

double FullSpan(const Node& n) {
    // Without a duration the loops add no time, even endless ones, so infinity comes only from a
    // tween that really lasts.
    if (n.duration <= 0) return n.delay;
    if (n.loops < 0) return std::numeric_limits<double>::infinity();
    // Delay 1, duration 2 and 3 loops make 7; the delay is waited once, not per loop.
    return n.delay + static_cast<double>(n.duration) * n.loops;
}

// Which loop playT falls in and where; `finished` past the last loop.
void Locate(const Node& n, double playT, int& loop, double& pos, bool& finished) {
    const double d = n.duration;
    if (d <= 0) {
        loop = 0;
        pos = 0;
        finished = true;
    } else if (n.loops > 0 && playT >= d * n.loops) {
        // The end belongs to the last loop: with d = 2 and 3 loops, playT 5 is loop 2 at 1, and
        // playT 6 is loop 2 at 2, not loop 3 at 0.
        loop = n.loops - 1;
        pos = d;
        finished = true;
    } else {
        finished = false;
        const double hint = static_cast<double>(n.completedLoops) * d;  // usually still this loop
        if (playT >= hint && playT < hint + d) {
            loop = n.completedLoops;
            pos = playT - hint;
            return;
        }
        const double l = std::floor(playT / d);
        // Capped before the cast, as a very short endless loop could pass the range of int.
        loop = l >= 2.0e9 ? 2000000000 : static_cast<int>(l);
        pos = std::max(0.0, playT - l * d);
    }
}

// Declared early because sequences recurse: Goto renders a sequence, whose AdvanceChild calls Goto
// for each child.
bool Goto(std::uint32_t i, double position, bool fire);

bool StepCompletes(std::uint32_t i, int done, bool fire, std::uint32_t serial) {
    Node& n = N(i);
    // Moving back or moving silently just takes over the count. Otherwise the loop below reports
    // each finished loop by its own callback, even when one frame covers several.
    if (done < n.completedLoops || !fire) n.completedLoops = done;
    while (n.completedLoops < done) {
        // Counted before the call, so CompletedLoops read inside the callback includes this loop.
        ++n.completedLoops;
        if (!Fire(i, Event::StepComplete) || !Valid(i, serial)) return false;
    }
    return true;
}

bool Finish(std::uint32_t i, bool finished, bool fire, std::uint32_t serial) {
    Node& n = N(i);
    if (!finished) {
        // A tween moved back before its end may complete again later.
        n.complete = false;
        return true;
    }
    if (n.complete) return true;
    // Set before the callback, so IsComplete is already true inside it and a nested call does not
    // report completion twice.
    n.complete = true;
    return !fire || (Fire(i, Event::Complete) && Valid(i, serial));
}

bool RenderTweener(std::uint32_t i, double playT, bool fire, std::uint32_t serial) {
    Node& n = N(i);
    int loop;
    double pos;
    bool finished;
    Locate(n, playT, loop, pos, finished);
    if (n.kind != Kind::Callback) {
        // Odd yoyo loops run backwards: the time within the loop is mirrored here, so Apply knows
        // nothing of direction.
        const bool back = n.loopType == LoopType::Yoyo && (loop & 1);
        if (!Apply(i, loop, back ? n.duration - pos : pos)) return false;
        // The order is value, Update, StepComplete, Complete, so callbacks find the value already
        // written. Update does not depend on fire.
        if (!Fire(i, Event::Update) || !Valid(i, serial)) return false;
    }
    // At the end all loops count as done. The max covers an endless tween of zero duration, whose
    // loops is -1.
    if (!StepCompletes(i, finished ? std::max(n.loops, 1) : loop, fire, serial)) return false;
    return Finish(i, finished, fire, serial);
}

// Timeline time shown for loop `loop` at `pos` (the sequence's ease warps the whole pass).
double SeqTime(const Node& n, int loop, double pos) {
    const float d = n.duration;
    if (d <= 0) return 0;
    // With d = 4, position 1 in an odd yoyo loop shows timeline time 3.
    const double x = n.loopType == LoopType::Yoyo && (loop & 1) ? d - pos : pos;
    if (x >= d) return d;  // exactly the end, whatever the ease rounds to
    if (n.ease == EaseType::Linear) return std::clamp(x, 0.0, static_cast<double>(d));
    // Clamped, so an ease that overshoots cannot carry the timeline past either end.
    return static_cast<double>(d) * mathf::Clamp01(EaseFraction(n.ease, x, d));
}

// seqEnd: the sequence has reached its end. Its duration is a float, which can round below the
// double end of its last child: at the end every child is played to its own end.
void AdvanceChild(std::uint32_t c, double T, bool fire, bool seqEnd) {
    Node& ch = N(c);
    if (ch.muted || ch.killed) return;
    if (Gone(c)) {
        // The sequence plays on without this child; its time slot stays.
        ch.muted = true;
        return;
    }
    const double raw = seqEnd ? std::max(T - ch.at, ch.span) : T - ch.at;
    // Still waiting out its own delay. The start value is not read yet, so changes made by earlier
    // children are picked up when it begins.
    if (!ch.started && raw < ch.delay) {
        ch.position = std::max(0.0, raw);
        return;
    }
    const double local = std::clamp(raw, 0.0, ch.span);
    const bool atEnd = raw >= ch.span;
    // Nothing would change, so the setters and the Update callback are spared. A child at its end
    // but not yet complete goes on, which lets a zero-length callback run again in a new pass.
    if (ch.started && local == ch.position && (ch.complete || !atEnd)) return;
    Goto(c, local, fire);
}

// Moves the children to timeline time T: in start order when time goes forward (callbacks
// run only then), in reverse order when it goes back.
bool RenderAt(std::uint32_t i, double T, bool fire, std::uint32_t serial) {
    Node& s = N(i);
    // An equal time counts as forward, so children and callbacks at time 0 run on the very first
    // render.
    const bool forward = T >= s.seqT;
    const bool atEnd = T >= static_cast<double>(s.duration);
    s.seqT = T;
    if (forward) {
        for (std::uint32_t c = s.first; c != kNone; c = N(c).next) {
            AdvanceChild(c, T, fire, atEnd);
            // A child's callback may have killed or moved the whole sequence.
            if (!Valid(i, serial)) return false;
        }
    } else {
        // Backwards, so when two children drive the same value, the one that starts first writes
        // last and its start value stands.
        for (std::uint32_t c = s.last; c != kNone; c = N(c).prev) {
            AdvanceChild(c, T, false, atEnd);
            if (!Valid(i, serial)) return false;
        }
    }
    return true;
}

// A new forward pass: every child may complete (and every callback run) again.
void ResetPass(std::uint32_t i) {
    for (std::uint32_t c = N(i).first; c != kNone; c = N(c).next) {
        N(c).complete = false;
        // Nested sequences need it too, or their inner children would stay complete and their
        // callbacks silent.
        if (N(c).kind == Kind::Sequence) ResetPass(c);
    }
}

bool RenderSequence(std::uint32_t i, double playT, bool fire, std::uint32_t serial) {
    Node& n = N(i);
    int loop;
    double pos;
    bool finished;
    Locate(n, playT, loop, pos, finished);
    int shown = 0;
    // Loops are played out one by one, so each child reaches its end and its callbacks run even
    // when a frame spans several loops.
    while (n.seqLoop < loop) {
        // Finishes the loop being left. For an odd yoyo loop SeqTime returns 0 here, the start of
        // the timeline.
        if (!RenderAt(i, SeqTime(n, n.seqLoop, n.duration), fire, serial)) return false;
        ++n.seqLoop;
        if (!StepCompletes(i, n.seqLoop, fire, serial)) return false;
        if (n.loopType == LoopType::Yoyo) {
            // After an odd loop the yoyo is back at the start and a new forward pass begins;
            // before that the children are only being played back.
            if (!(n.seqLoop & 1)) ResetPass(i);
        } else {
            // Rewinds silently, so jumping to the start reports no step or completion.
            if (!RenderAt(i, 0.0, false, serial)) return false;
            ResetPass(i);
        }
        // Far behind (a long stall on a short endless loop): skip the loops nobody would see.
        if (++shown >= 64 && n.seqLoop < loop - 1) {
            int skip = loop - 1 - n.seqLoop;
            // An even skip keeps the yoyo direction. With loop 1000 and 64 loops shown, 935 would
            // be skipped; a yoyo skips 934 and goes on from loop 998.
            if (n.loopType == LoopType::Yoyo && (skip & 1)) --skip;
            n.seqLoop += skip;
            // Skipped loops are counted, but their step callbacks do not run.
            n.completedLoops = n.seqLoop;
        }
    }
    if (n.seqLoop > loop) {  // played backwards by a parent
        n.seqLoop = loop;
        n.completedLoops = loop;
    }
    if (!RenderAt(i, SeqTime(n, loop, pos), fire, serial)) return false;
    if (!Fire(i, Event::Update) || !Valid(i, serial)) return false;
    if (finished && !StepCompletes(i, std::max(n.loops, 1), fire, serial)) return false;
    return Finish(i, finished, fire, serial);
}

// Moves node i to `position` (seconds since its start, delay included). fire: run step and
// completion callbacks (not when moving back or rewinding). False when the node was killed,
// muted or moved again by one of its callbacks: the caller stops touching it.
bool Goto(std::uint32_t i, double position, bool fire) {
    Node& n = N(i);
    n.position = position;
    // The number this move is known by. Each callback below is followed by a Valid check against
    // it.
    const std::uint32_t serial = ++n.serial;
    double playT = 0;
    if (position >= n.delay) {
        playT = position - n.delay;
        if (!n.started) {
            if (Gone(i)) {
                Drop(i);
                return false;
            }
            // Set before the start callback, so a callback that moves the tween does not start it
            // a second time.
            n.started = true;
            if (!Startup(i)) {
                Drop(i);
                return false;
            }
            if (!Fire(i, Event::Start) || !Valid(i, serial)) return false;
        }
    } else if (!n.started) {
        // Inside the delay a tween that has not started shows nothing. One that has, as after
        // Restart, falls through with playT 0 and shows its start.
        return true;
    }
    return n.kind == Kind::Sequence ? RenderSequence(i, playT, fire, serial)
                                    : RenderTweener(i, playT, fire, serial);
}

void AutoKill(std::uint32_t i) {
    const Node& n = N(i);
    // The state is read again because callbacks ran in between: one may have killed the tween, or
    // restarted it, which clears complete and spares it.
    if (n.inUse && !n.killed && !n.nested && n.complete && n.autoKill) KillNode(i, true);
}

void Step(std::uint32_t i, double dt) {
    Node& n = N(i);
    const double span = FullSpan(n);
    // Any overshoot past the delay is kept: a delay of 0.5 reached at 0.58 starts the tween 0.08 s
    // in. For endless loops the span is infinite and limits nothing.
    const double position = std::min(n.position + dt, span);
    if (position < n.delay) {
        n.position = position;  // waiting (a restarted tween already shows its start)
        return;
    }
    Goto(i, position, true);
    AutoKill(i);
}

void CompleteNode(std::uint32_t i) {
    Node& n = N(i);
    // Endless tweens get an end at the close of the current loop: in loop 2 the count becomes 3,
    // which makes FullSpan finite.
    if (n.loops < 0) n.loops = (n.kind == Kind::Sequence ? n.seqLoop : n.completedLoops) + 1;
    Goto(i, FullSpan(n), true);
    AutoKill(i);
}

void Update() {
    Pool& p = P();
    const double game = Time::deltaTime(), real = Time::unscaledDeltaTime();
    p.updating = true;
    // Fixed up front, so tweens created by callbacks in this update are first stepped in the next
    // one.
    const std::size_t count = p.active.size();
    for (std::size_t k = 0; k < count; ++k) {
        // Copied, because a callback that creates a tween can make the vector reallocate.
        const Id id = p.active[k];
        Node& n = N(id.slot);
        if (n.gen != id.generation || !n.inUse || n.killed || n.nested) continue;
        if (Gone(id.slot)) {
            KillNode(id.slot, false);
            continue;
        }
        if (!n.playing || n.complete) continue;
        const double dt = n.realtime ? real : game;
        // With a time scale of 0 the game delta is 0 and ordinary tweens hold still, while
        // realtime ones go on.
        if (dt > 0) Step(id.slot, dt);
    }
    p.updating = false;
    // Only now is no index into active in use, so entries may be moved and slots released.
    CompactActive();
    if (p.depth == 0) Flush();
}

// Kills everything without callbacks (a fresh world).
void Reset() {
    Pool& p = P();
    // Cleared first: nodes waiting there are still in use, and the loop below releases them.
    // Leaving them listed would release them twice.
    p.doomed.clear();
    for (std::uint32_t i = 0; i < p.size; ++i) {
        Node& n = N(i);
        // Nested nodes are skipped because Release reaches them through their sequence.
        if (n.inUse && !n.nested) {
            MarkKilled(i);
            Release(i);
        }
    }
    p.active.clear();
    p.live = 0;
    p.stale = false;
    p.depth = 0;
    p.updating = false;
}

// The comma expression registers both hooks while statics are being initialised; the bool exists
// only to make that happen.
const bool kHooked [[maybe_unused]] = (engine::AddHook(engine::Phase::Animate, [] { Update(); }),
                                       engine::AddHook(engine::Phase::Reset, [] { Reset(); }), true);

const bool kCommands [[maybe_unused]] =
    (console::AddCommandSet([](console::Interpreter& in) {
         in.AddCommand(
             "tweens",
             [](const console::Args& a) {
                 if (a.empty()) return console::Result::Value(std::to_string(ActiveCount()));
                 if (a.size() == 1 && a[0] == "kill")
                     return console::Result::Value(std::to_string(KillAll()));
                 return console::Result::Error("usage: tweens [kill]");
             },
             "tweens [kill]: count of running tweens, or kill them all");
     }),
     true);

// ---- creation ------------------------------------------------------------------------------------

Handle NewTransform(Kind kind, Transform* t, const float* end, int lanes, float duration, int axis = 0) {
    if (!t) {
        Log::Warning("Tween: no transform to animate");
        return {};
    }
    const std::uint32_t i = Acquire(kind);
    Node& n = N(i);
    n.transform = t;
    // Without this watch, the raw pointer above would be followed after the transform is
    // destroyed.
    n.subject.SetComponent(t);
    n.lanes = static_cast<std::uint8_t>(lanes);
    n.axis = static_cast<std::uint8_t>(axis);
    n.duration = std::max(0.0f, duration);
    // With 0 lanes end is not touched, so NewWave may pass null.
    for (int k = 0; k < lanes; ++k) n.to[k] = end[k];
    // Nothing has been read from the transform yet. That waits for Startup, which leaves time to
    // set delay, from mode or relative first.
    return Handle(Publish(i));
}

Handle NewVector(Kind kind, Transform* t, const Vector3& v, float duration) {
    float end[3];
    Store3(v, end);
    return NewTransform(kind, t, end, 3, duration);
}

Handle NewWave(Kind kind, Transform* t, const Vector3& amount, float duration, int vibrato, float shape) {
    Handle h = NewTransform(kind, t, nullptr, 0, duration);
    // Null when NewTransform refused the transform; the empty handle is then passed on as it is.
    if (Node* n = Resolve(h.id())) {
        n->amount = amount;
        n->vibrato = std::max(0, vibrato);
        n->shape = shape;
    }
    return h;
}

Handle NewMaterial(Kind kind, const std::shared_ptr<Material>& m, std::string_view property, const float* end,
                   int lanes, float duration) {
    if (!m) {
        Log::Warning("Tween: no material to animate");
        return {};
    }
    if (property.size() > kMaxProperty) {
        Log::Warning("Tween: material property name too long: " + std::string(property));
        return {};
    }
    const std::uint32_t i = Acquire(kind);
    Node& n = N(i);
    Cold& cold = C(i);
    // A weak pointer, so a running tween does not keep the material alive; once it expires, Gone
    // ends the tween.
    cold.material = m;
    std::memcpy(cold.property, property.data(), property.size());
    // The name is read by this length and not by a terminator, so leftovers from an earlier use of
    // the slot do not matter.
    cold.propertyLength = static_cast<std::uint8_t>(property.size());
    n.material = m.get();
    n.lanes = static_cast<std::uint8_t>(lanes);
    n.duration = std::max(0.0f, duration);
    for (int k = 0; k < lanes; ++k) n.to[k] = end[k];
    return Handle(Publish(i));
}

// ---- sequences -----------------------------------------------------------------------------------

Node* ResolveSequence(Id id) {
    Node* n = Resolve(id);
    return n && n->kind == Kind::Sequence ? n : nullptr;
}

void Link(std::uint32_t s, std::uint32_t c, double at) {
    Node& seq = N(s);
    Node& ch = N(c);
    ch.parent = s;
    ch.at = at;
    ch.nested = true;
    // Fixed from here on, which is why SetDelay and SetLoops refuse nested tweens.
    ch.span = FullSpan(ch);
    // After the last child that starts no later (stable for equal starts).
    std::uint32_t after = seq.last;
    while (after != kNone && N(after).at > at) after = N(after).prev;
    ch.prev = after;
    // With children at 0, 1, 1 and 2, a new one at 1 goes in before the 2, so equal starts play in
    // the order they were added.
    ch.next = after == kNone ? seq.first : N(after).next;
    if (ch.next != kNone)
        N(ch.next).prev = c;
    else
        seq.last = c;
    if (after != kNone)
        N(after).next = c;
    else
        seq.first = c;
    // An interval may already have made the timeline longer than its children, so it only ever
    // grows.
    seq.duration = static_cast<float>(std::max<double>(seq.duration, at + ch.span));
}

void AddChild(Id seqId, Id tweenId, double at, bool setLast) {
    Node* seq = ResolveSequence(seqId);
    Node* t = Resolve(tweenId);
    if (!seq || !t) return;
    // A tween that has begun has settled its start values and used up time, so it no longer fits a
    // fixed place on the timeline.
    if (t->nested || t->started || t->position > 0 || seqId == tweenId) {
        Log::Warning("Tween: a sequence takes only new top-level tweens");
        return;
    }
    // Walks up from the sequence: if the tween is one of its ancestors, linking would close a ring
    // and the recursive walks would not end.
    for (std::uint32_t a = seq->parent; a != kNone; a = N(a).parent)
        if (a == tweenId.slot) {
            Log::Warning("Tween: a sequence cannot contain itself");
            return;
        }
    // An endless child would give the sequence an infinite length, so it plays once.
    if (t->loops < 0) t->loops = 1;
    at = std::max(0.0, at);
    if (setLast) seq->lastStart = at;
    // No longer counted as top-level. Its entry in active stays until the next compaction, and
    // Update skips it as nested.
    --P().live;
    P().stale = true;
    Link(seqId.slot, tweenId.slot, at);
}

}  // namespace

// ---- handles -------------------------------------------------------------------------------------

namespace detail {

bool IsActive(Id id) {
    const Node* n = Resolve(id);
    return n && !n->muted;
}
bool IsPlaying(Id id) {
    const Node* n = Resolve(id);
    return n && !n->muted && n->playing && !n->complete;
}
bool IsComplete(Id id) {
    const Node* n = Resolve(id);
    return n && n->complete;
}
float Elapsed(Id id, bool includeLoops) {
    const Node* n = Resolve(id);
    if (!n) return 0;
    // The delay is left out, so a waiting tween reports 0.
    double played = std::max(0.0, n->position - n->delay);
    if (!includeLoops && n->duration > 0) {
        int loop;
        double pos;
        bool finished;
        Locate(*n, played, loop, pos, finished);
        // With a duration of 2 and 5 s played this is 1; at the very end it is the full 2, not 0.
        played = pos;
    }
    return static_cast<float>(played);
}
float Duration(Id id, bool includeLoops) {
    const Node* n = Resolve(id);
    if (!n) return 0;
    if (!includeLoops) return n->duration;
    // The delay is not part of the result, unlike in FullSpan.
    if (n->loops < 0 && n->duration > 0) return std::numeric_limits<float>::infinity();
    return n->duration * static_cast<float>(std::max(n->loops, 1));
}
int CompletedLoops(Id id) {
    const Node* n = Resolve(id);
    return n ? n->completedLoops : 0;
}

void Pause(Id id) {
    // Update passes over the tween from now on; its position is kept for Play to go on from.
    if (Node* n = ResolveTop(id)) n->playing = false;
}
void Play(Id id) {
    if (Node* n = ResolveTop(id)) n->playing = true;
}
void Restart(Id id) {
    Node* n = ResolveTop(id);
    if (!n) return;
    Scope scope;
    // Moves the target back to the start without step or completion callbacks. The ends settled at
    // the first start are used again, not read anew.
    if (n->started && !Goto(id.slot, 0.0, false)) return;
    // From 0 the delay is waited through again, now with the start value showing.
    n->position = 0;
    n->complete = false;
    n->completedLoops = 0;
    n->seqLoop = 0;
    if (n->kind == Kind::Sequence) ResetPass(id.slot);
    n->playing = true;
}
void Complete(Id id) {
    if (!ResolveTop(id)) return;
    Scope scope;
    CompleteNode(id.slot);
}
void Kill(Id id, bool complete) {
    Node* n = Resolve(id);
    if (!n) return;
    if (n->nested) {
        // Silenced only: its slot belongs to the sequence and is released with it.
        n->muted = true;
        return;
    }
    Scope scope;
    // Completion may already have killed the tween by autoKill; KillNode then returns at once, and
    // the open scope keeps the slot from being reused in between.
    if (complete) CompleteNode(id.slot);
    KillNode(id.slot, true);
}

void SetEase(Id id, EaseType ease) {
    if (Node* n = Resolve(id)) n->ease = ease;
}
void SetDelay(Id id, float seconds) {
    Node* n = Resolve(id);
    // Refused once nested, since the parent's timeline was laid out with the old delay.
    if (n && !n->nested) n->delay = std::max(0.0f, seconds);
}
void SetLoops(Id id, int loops, LoopType type) {
    Node* n = Resolve(id);
    if (!n || n->nested) return;
    // Any negative count means endless, and 0 is raised to 1.
    n->loops = loops < 0 ? -1 : std::max(1, loops);
    n->loopType = type;
}
void SetRealtime(Id id, bool realtime) {
    if (Node* n = Resolve(id)) n->realtime = realtime;
}
void SetAutoKill(Id id, bool autoKill) {
    if (Node* n = Resolve(id)) n->autoKill = autoKill;
}
void SetTarget(Id id, Object* target) {
    if (Node* n = Resolve(id)) n->owner.Set(target);
}
void SetRelative(Id id, bool relative) {
    Node* n = Resolve(id);
    // After the start the ends are already settled, so the flag would come too late.
    if (n && !n->started) n->relative = relative;
}
void SetFrom(Id id, bool relative) {
    Node* n = Resolve(id);
    if (!n || n->started || !TakesEndValue(n->kind)) return;
    n->fromMode = true;
    n->relative = relative;
}
void SetCallback(Id id, Event event, Action&& action) {
    Node* n = Resolve(id);
    if (!n) return;
    Action& slot = C(id.slot).events[static_cast<int>(event)];
    // Assigning now would destroy the function that is still executing.
    if (n->running & Bit(event)) {
        Log::Warning("Tween: a callback cannot replace itself while it runs");
        return;
    }
    slot = std::move(action);
    // The mask in the hot node must match the stored callbacks: Fire looks only at the mask before
    // it calls. An empty action clears the bit.
    if (slot)
        n->events = static_cast<std::uint8_t>(n->events | Bit(event));
    else
        n->events = static_cast<std::uint8_t>(n->events & ~Bit(event));
}

Id NewCustom(int lanes, const float* end, float duration, Accessor&& accessor) {
    const std::uint32_t i = Acquire(Kind::Custom);
    Node& n = N(i);
    // At most 4, the size of from, to and the buffers in Startup and Apply; end must hold as many
    // floats.
    n.lanes = static_cast<std::uint8_t>(std::clamp(lanes, 1, 4));
    n.duration = std::max(0.0f, duration);
    for (int k = 0; k < n.lanes; ++k) n.to[k] = end[k];
    C(i).accessor = std::move(accessor);
    return Publish(i);
}

void SeqAppend(Id seq, Id tween) {
    // The duration includes any trailing interval, so the tween starts after the pause.
    if (Node* s = ResolveSequence(seq)) AddChild(seq, tween, s->duration, true);
}
void SeqJoin(Id seq, Id tween) {
    // Starts together with the tween that was appended, joined or inserted last.
    if (Node* s = ResolveSequence(seq)) AddChild(seq, tween, s->lastStart, true);
}
void SeqInsert(Id seq, float at, Id tween) { AddChild(seq, tween, at, true); }
void SeqInterval(Id seq, float seconds) {
    // Only the end moves. Children keep their places, and the next append starts later.
    if (Node* s = ResolveSequence(seq)) s->duration += std::max(0.0f, seconds);
}
void SeqCallback(Id seq, float at, Action&& action) {
    Node* s = ResolveSequence(seq);
    if (!s) return;
    // Not published, so it is neither in active nor in the live count; only the sequence owns it.
    // The pointer s survives Acquire because chunks do not move.
    const std::uint32_t i = Acquire(Kind::Callback);
    C(i).events[static_cast<int>(Event::Complete)] = std::move(action);
    if (C(i).events[static_cast<int>(Event::Complete)]) N(i).events = Bit(Event::Complete);
    // A negative time means the current end. lastStart is left alone, so a later join still lines
    // up with the last tween.
    Link(seq.slot, i, at < 0 ? s->duration : at);
}
float SeqEnd(Id seq) {
    const Node* s = ResolveSequence(seq);
    return s ? s->duration : 0.0f;
}

}  // namespace detail

// ---- creation API --------------------------------------------------------------------------------

Handle Move(Transform* t, const Vector3& to, float d) { return NewVector(Kind::Position, t, to, d); }
Handle LocalMove(Transform* t, const Vector3& to, float d) {
    return NewVector(Kind::LocalPosition, t, to, d);
}
Handle MoveX(Transform* t, float to, float d) { return NewTransform(Kind::PositionAxis, t, &to, 1, d, 0); }
Handle MoveY(Transform* t, float to, float d) { return NewTransform(Kind::PositionAxis, t, &to, 1, d, 1); }
Handle MoveZ(Transform* t, float to, float d) { return NewTransform(Kind::PositionAxis, t, &to, 1, d, 2); }
Handle LocalMoveX(Transform* t, float to, float d) {
    return NewTransform(Kind::LocalPositionAxis, t, &to, 1, d, 0);
}
Handle LocalMoveY(Transform* t, float to, float d) {
    return NewTransform(Kind::LocalPositionAxis, t, &to, 1, d, 1);
}
Handle LocalMoveZ(Transform* t, float to, float d) {
    return NewTransform(Kind::LocalPositionAxis, t, &to, 1, d, 2);
}
Handle Scale(Transform* t, const Vector3& to, float d) { return NewVector(Kind::Scale, t, to, d); }
Handle Scale(Transform* t, float to, float d) { return NewVector(Kind::Scale, t, Vector3{to, to, to}, d); }

Handle Rotate(Transform* t, const Vector3& euler, float d, RotateMode mode) {
    Handle h = NewVector(Kind::Rotation, t, euler, d);
    // Setting the mode after creation is in time, because SettleEnds reads it at start-up.
    if (Node* n = Resolve(h.id())) n->rotateMode = mode;
    return h;
}
Handle LocalRotate(Transform* t, const Vector3& euler, float d, RotateMode mode) {
    Handle h = NewVector(Kind::LocalRotation, t, euler, d);
    if (Node* n = Resolve(h.id())) n->rotateMode = mode;
    return h;
}

Handle PunchPosition(Transform* t, const Vector3& punch, float d, int vibrato, float elasticity) {
    // With elasticity 0 the swings past the start vanish and only those toward the punch remain.
    return NewWave(Kind::PunchPosition, t, punch, d, vibrato, mathf::Clamp01(elasticity));
}
Handle PunchScale(Transform* t, const Vector3& punch, float d, int vibrato, float elasticity) {
    return NewWave(Kind::PunchScale, t, punch, d, vibrato, mathf::Clamp01(elasticity));
}
Handle PunchRotation(Transform* t, const Vector3& punch, float d, int vibrato, float elasticity) {
    return NewWave(Kind::PunchRotation, t, punch, d, vibrato, mathf::Clamp01(elasticity));
}

Handle ShakePosition(Transform* t, float d, const Vector3& strength, int vibrato, float randomness) {
    // Randomness 0 sends each point exactly opposite the last, a straight back-and-forth; 180
    // allows any turn.
    return NewWave(Kind::ShakePosition, t, strength, d, vibrato, mathf::Clamp(randomness, 0.0f, 180.0f));
}
Handle ShakePosition(Transform* t, float d, float strength, int vibrato, float randomness) {
    // Equal strength includes z, so this shakes in all three dimensions. Pass a vector with z = 0
    // to stay in the plane.
    return ShakePosition(t, d, Vector3{strength, strength, strength}, vibrato, randomness);
}
Handle ShakeScale(Transform* t, float d, const Vector3& strength, int vibrato, float randomness) {
    return NewWave(Kind::ShakeScale, t, strength, d, vibrato, mathf::Clamp(randomness, 0.0f, 180.0f));
}
Handle ShakeScale(Transform* t, float d, float strength, int vibrato, float randomness) {
    return ShakeScale(t, d, Vector3{strength, strength, strength}, vibrato, randomness);
}
Handle ShakeRotation(Transform* t, float d, const Vector3& strength, int vibrato, float randomness) {
    return NewWave(Kind::ShakeRotation, t, strength, d, vibrato, mathf::Clamp(randomness, 0.0f, 180.0f));
}
Handle ShakeRotation(Transform* t, float d, float strength, int vibrato, float randomness) {
    return ShakeRotation(t, d, Vector3{strength, strength, strength}, vibrato, randomness);
}

Handle Color(const std::shared_ptr<Material>& m, const ::Color& to, float d) {
    // ResolveMaterial maps this name to the material's main colour field, not to an entry in
    // colors.
    return Color(m, "_Color", to, d);
}
Handle Color(const std::shared_ptr<Material>& m, std::string_view property, const ::Color& to, float d) {
    float end[4];
    detail::Lanes<::Color>::Store(to, end);
    return NewMaterial(Kind::MaterialColor, m, property, end, 4, d);
}
Handle Fade(const std::shared_ptr<Material>& m, float alpha, float d) { return Fade(m, "_Color", alpha, d); }
Handle Fade(const std::shared_ptr<Material>& m, std::string_view property, float alpha, float d) {
    // Taking the parameter's address is enough, as NewMaterial copies the value before it returns.
    return NewMaterial(Kind::MaterialAlpha, m, property, &alpha, 1, d);
}
Handle Float(const std::shared_ptr<Material>& m, std::string_view property, float to, float d) {
    return NewMaterial(Kind::MaterialFloat, m, property, &to, 1, d);
}

// An empty sequence has no length, so the first update that steps it completes it, and autoKill
// then ends it. Add the children before that.
Sequence NewSequence() { return Sequence(Publish(Acquire(Kind::Sequence))); }

// ---- the whole set -------------------------------------------------------------------------------

namespace {
template <class Match>
int KillMatching(Match match, bool complete) {
    Scope scope;
    int found = 0;
    // Walks slots rather than active, so tweens nested in sequences are found too. Count and epoch
    // together leave out what callbacks create meanwhile, in new slots or in reused ones.
    const std::uint32_t count = P().size;
    const std::uint64_t epoch = P().created;
    for (std::uint32_t i = 0; i < count; ++i) {
        Node& n = N(i);
        if (!n.inUse || n.killed || n.muted || n.born > epoch || n.kind == Kind::Callback || !match(n))
            continue;
        ++found;
        if (n.nested) {
            // Counted as found, but only silenced; the rest of its sequence plays on.
            n.muted = true;
            continue;
        }
        if (complete) CompleteNode(i);
        KillNode(i, true);
    }
    return found;
}
// Lets a GameObject stand for its transform, since transform tweens watch the transform. Null for
// other objects.
Object* TransformOf(Object* o) {
    auto* go = dynamic_cast<GameObject*>(o);
    return go ? go->transform() : nullptr;
}
}  // namespace

int Kill(Object* target, bool complete) {
    if (!target) return 0;
    Object* alt = TransformOf(target);
    return KillMatching(
        [&](const Node& n) {
            return n.owner.Is(target) || n.subject.Is(target) ||
                   (alt && (n.owner.Is(alt) || n.subject.Is(alt)));
        },
        complete);
}

int Kill(const Material* material, bool complete) {
    if (!material) return 0;
    return KillMatching([&](const Node& n) { return IsMaterial(n.kind) && n.material == material; },
                        complete);
}

int KillAll(bool complete) {
    Scope scope;
    Pool& p = P();
    int found = 0;
    const std::size_t count = p.active.size();
    // Counts top-level tweens only; children go with their sequence. The open scope keeps Publish
    // from compacting active during the walk.
    for (std::size_t k = 0; k < count; ++k) {
        const Id id = p.active[k];
        const Node& n = N(id.slot);
        if (n.gen != id.generation || !n.inUse || n.killed || n.nested) continue;
        ++found;
        if (complete) CompleteNode(id.slot);
        KillNode(id.slot, true);
    }
    return found;
}

bool IsTweening(const Object* target) {
    if (!target) return false;
    const Object* alt = TransformOf(const_cast<Object*>(target));
    Pool& p = P();
    for (std::uint32_t i = 0; i < p.size; ++i) {
        const Node& n = N(i);
        // Paused tweens, and finished ones kept with autoKill off, still count. The scan covers
        // each slot ever used, so its cost follows the pool's peak size.
        if (!n.inUse || n.killed || n.muted) continue;
        if (n.owner.Is(target) || n.subject.Is(target) || (alt && (n.owner.Is(alt) || n.subject.Is(alt))))
            return true;
    }
    return false;
}

// Kept up to date by Publish, AddChild and KillNode, so no scan is needed. Paused tweens are
// included and nested ones are not.
int ActiveCount() { return P().live; }

}  // namespace Tween
