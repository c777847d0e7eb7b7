// Physics: trigger callbacks for carried colliders and falling bodies, the layer matrix, exits
// when colliders leave the world, bodies on deactivated objects, contacts and sleep, runtime
// bodies and constraints, exact shape overlaps, raycast picking, and determinism.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/physics/world.h"
#include "fixture.h"
#include "platform/graphics.h"
#include "platform/physics.h"

namespace {

// Shared by every TriggerLog in the world, so entries stand in the order the callbacks arrived,
// across objects. Tests compare the whole joined text, which makes a repeated, missing or
// reordered callback fail. It must be cleared between phases, or entries of the one before are
// compared too.
std::vector<std::string> g_log;

std::string Str(const Vector3& v) {
    return std::to_string(v.x) + "," + std::to_string(v.y) + "," + std::to_string(v.z);
}

// Puts a space between entries but none at the ends. An empty log gives "", which the tests use to
// say that no callback came.
std::string Join(const std::vector<std::string>& v) {
    std::string s;
    for (const auto& e : v) s += (s.empty() ? "" : " ") + e;
    return s;
}

// Logs "self>other" on enter, "self<other" on exit, "self~" when destroyed.
class TriggerLog : public Component {
    COMPONENT(TriggerLog)
public:
    // Runs after the entry is logged, so exits that it causes appear behind the enter that led to
    // them.
    std::function<void(Collider*)> onEnter;
    // The fixed time of each enter, for the test that checks when a contact happens and not only
    // in which order.
    std::vector<double> enterTimes;
    void OnTriggerEnter(Collider* other) override {
        g_log.push_back(name() + ">" + other->name());
        enterTimes.push_back(Time::fixedTime());
        if (onEnter) onEnter(other);
    }
    void OnTriggerExit(Collider* other) override { g_log.push_back(name() + "<" + other->name()); }
    void OnDestroy() override { g_log.push_back(name() + "~"); }
};

// Moves or turns its object every fixed step.
class Mover : public Component {
    COMPONENT(Mover)
public:
    Vector3 velocity{};
    Vector3 spin{};  // degrees per second
    void FixedUpdate() override {
        float dt = Time::fixedDeltaTime();
        // Zero velocity and zero spin are skipped, so a Mover with only one of them set leaves the
        // other part of the transform untouched.
        if (velocity != Vector3{}) transform()->Translate(velocity * dt);
        if (spin != Vector3{}) transform()->Rotate(spin * dt);
    }
};

// Moves its object up and down by a millimetre every fixed step.
class Tremble : public Component {
    COMPONENT(Tremble)
public:
    // Flips after every step, so the object swings between 0 and 0.001 above its start and never
    // drifts. This keeps it changing on each step without bringing it any closer to a trigger.
    float sign = 1;
    void FixedUpdate() override {
        transform()->Translate({0, 0.001f * sign, 0});
        sign = -sign;
    }
};

class PhysicsTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Cleared after the base setup, so anything logged while that runs does not reach the
        // test.
        g_log.clear();
    }

    // One frame per fixed step.
    static void Steps(int n) {
        // Each frame gets exactly one fixed delta. With steps of 0.02 s, as the worked times in
        // these tests assume, 50 steps are one second.
        for (int i = 0; i < n; ++i) engine::Frame(Time::fixedDeltaTime());
    }

    // Builds a box with its own TriggerLog, so both sides of a pair report. The position is
    // relative to the parent when one is given. The layer is set before the collider is added, so
    // the collider starts out on the right one.
    static GameObject* Box(const std::string& name, Vector3 pos, Vector3 size, Transform* parent = nullptr,
                           int layer = 0, bool trigger = false) {
        GameObject* go = GameObject::Create(name, parent);
        go->SetLayer(layer);
        go->transform()->SetLocalPosition(pos);
        auto* b = go->AddComponent<BoxCollider>();
        b->size = size;
        b->isTrigger = trigger;
        go->AddComponent<TriggerLog>();
        return go;
    }
    static GameObject* Trigger(const std::string& name, Vector3 pos, Vector3 size, int layer = 0) {
        return Box(name, pos, size, nullptr, layer, true);
    }
    // Without this an object is a plain collider that does not fall; tests add it only to what
    // should be simulated.
    static Rigidbody* Body(GameObject* go) { return go->AddComponent<Rigidbody>(); }
    // The centre at -0.1 and height of 0.2 put the top at y = 0, so a box lying flat has its
    // centre at half its height.
    static GameObject* Floor(int layer = 0) {
        return Box("Floor", {0, -0.1f, 0}, {6, 0.2f, 6}, nullptr, layer);
    }
};

// ---- triggers --------------------------------------------------------------------------------

struct CarryCase {
    const char* name;
    std::function<GameObject*()> build;  // returns the carrier, whose children are S0, S1, ...
    std::string expected;
};

// No object here has a Rigidbody: the sheets move only because their parent's transform does, and
// the trigger must still report each of them once in and once out.
TEST_F(PhysicsTest, CarriedCollidersWithoutBodiesEnterAndExitTriggersInOrder) {
    const CarryCase cases[] = {
        {"translating belt",
         [] {
             GameObject* belt = GameObject::Create("Belt");
             for (int i = 0; i < 3; ++i)
                 Box("S" + std::to_string(i), {0, 0, static_cast<float>(i)}, {0.5f, 0.5f, 0.5f},
                     belt->transform());
             // The sheets pass one at a time: S0's back face leaves the press at 2.35 s, before
             // S1's front face reaches it at 2.65 s. The 300 steps last 6 s, enough for S2 to be
             // through as well.
             belt->AddComponent<Mover>()->velocity = {0, 0, -1};
             return belt;
         },
         "Press>S0 S0>Press Press<S0 S0<Press Press>S1 S1>Press Press<S1 S1<Press Press>S2 S2>Press Press<S2 "
         "S2<Press"},
        {"rotating shelf, scaled",
         [] {
             GameObject* shelf = GameObject::Create("Shelf");
             shelf->transform()->SetPosition({0, 0, -2});
             shelf->transform()->SetLocalScale({2, 2, 2});
             // At local z 1 (world distance 2) a 0.5 box turns through the press at (0, -2, -2).
             Box("S0", {0, 0, 1}, {0.25f, 0.25f, 0.25f}, shelf->transform());
             // At 60 degrees per second, the 6 s of the run make one full turn, so the box sweeps
             // through the press once and the log holds a single enter and exit.
             shelf->AddComponent<Mover>()->spin = {60, 0, 0};
             return shelf;
         },
         "Press>S0 S0>Press Press<S0 S0<Press"},
    };
    for (const CarryCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts in an empty world, and the log is cleared after the reset so that
        // nothing logged by the old objects on their way out is compared.
        engine::ResetWorld();
        g_log.clear();
        GameObject* press = Trigger("Press", {0, 0, -2}, {2, 2, 0.2f});
        // Chosen by the start of the case's name, so a renamed shelf case would leave the press
        // where the belt case needs it.
        if (std::string(c.name).rfind("rotating", 0) == 0) press->transform()->SetPosition({0, -2, -2});
        c.build();
        Steps(300);
        EXPECT_EQ(Join(g_log), c.expected);
    }
    // Timing on the belt: S0's front face (z -0.25) meets the press's back face (z -1.9) at 1.65 s.
    engine::ResetWorld();
    Trigger("Press", {0, 0, -2}, {2, 2, 0.2f});
    GameObject* belt = GameObject::Create("Belt");
    GameObject* s0 = Box("S0", {0, 0, 0}, {0.5f, 0.5f, 0.5f}, belt->transform());
    belt->AddComponent<Mover>()->velocity = {0, 0, -1};
    Steps(120);
    ASSERT_EQ(s0->GetComponent<TriggerLog>()->enterTimes.size(), 1u);
    // An overlap is only noticed at a step, so the time may be off by one step of 0.02 s; the
    // tolerance is just above that.
    EXPECT_NEAR(s0->GetComponent<TriggerLog>()->enterTimes[0], 1.65, 0.021);
}

// A scene loaded again builds and runs its belt in the frame the old one goes, before a step has
// run: the allocator may hand the new belt the old one's memory, and its sheets must still meet
// the trigger where the belt takes them.
TEST_F(PhysicsTest, SheetsOnABeltBuiltWhereADestroyedOneLayStillEnterTriggers) {
    Trigger("Press", {0, 0, 0}, {1, 1, 1});
    // Kept only as an address to compare with. The object behind it is gone by the next round, so
    // it must not be followed.
    const Transform* old = nullptr;
    int reused = 0;
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // The old sheet's transform was freed last: a first new object takes its memory, so the
        // belt may take the old belt's.
        GameObject::Create("Spare");
        GameObject* belt = GameObject::Create("Belt");
        reused += belt->transform() == old;
        belt->transform()->SetPosition({0, 0, 3});
        Box("S", {0, 0, 0}, {0.2f, 0.2f, 0.2f}, belt->transform());
        // Moving the belt after the sheet is attached means the sheet's place has changed through
        // its parent before any step has seen it. At z = 2.5 it is still well clear of the press,
        // whose face is at 0.5.
        belt->transform()->SetPosition({0, 0, 2.5f});  // the belt runs before the first step
        Steps(1);
        EXPECT_EQ(Join(g_log), "") << "away from the press";
        belt->transform()->SetPosition({0, 0, 0});
        Steps(1);
        EXPECT_EQ(Join(g_log), "Press>S S>Press") << "the belt took the sheet into the press";
        old = belt->transform();
        Destroy(belt);
        // A frame of zero length carries out the destroy without a physics step, so the next belt
        // is built before any step could notice that the old one left.
        engine::Frame(0);  // the destroy happens at the end of a frame without a fixed step
        g_log.clear();
    }
#ifndef __SANITIZE_ADDRESS__  // the address sanitizer holds freed memory back: no reuse there
    // The case depends on the allocator, so this check proves that at least one round really had a
    // belt at a reused address.
    EXPECT_GT(reused, 0) << "no belt took a destroyed one's memory: the case above was not built";
#else
    (void)reused;
#endif
}

TEST_F(PhysicsTest, FallingBodyEntersTriggerOnceAndExitsWhenTeleportedOut) {
    Floor();
    Trigger("CashBox", {0, 0.6f, 0}, {2, 1, 2});
    GameObject* note = Box("Note", {0, 3, 0}, {0.2f, 0.2f, 0.2f});
    Body(note);
    Steps(150);
    EXPECT_EQ(Join(g_log), "CashBox>Note Note>CashBox");
    EXPECT_NEAR(note->transform()->position().y, 0.1f, 0.02f);
    EXPECT_TRUE(note->GetComponent<Rigidbody>()->IsSleeping());
    g_log.clear();
    // The note is asleep when it is moved, so this also shows that setting a position wakes the
    // body and that the lost overlap is noticed at the next step.
    note->transform()->SetPosition({4, 3, 0});
    Steps(1);
    EXPECT_EQ(Join(g_log), "CashBox<Note Note<CashBox");
    Steps(10);
    EXPECT_EQ(note->transform()->position().x, 4.0f);
    // Eleven steps, 0.22 s, drop it by about 0.24 from y = 3, well below 2.9.
    EXPECT_LT(note->transform()->position().y, 2.9f) << "falls from where it was put";
}

struct LayerCase {
    const char* name;
    int triggerLayer, otherLayer;
    // Pairs of layers to switch off before the objects are made; the order within a pair must make
    // no difference.
    std::vector<std::pair<int, int>> ignored;
    bool callbacks;
};

// Every layer case runs twice, with a falling body and with a plain collider on a moving belt,
// since both must follow the same matrix. An ignored pair must leave the log empty, exits
// included.
TEST_F(PhysicsTest, TriggerCallbacksFollowTheLayerMatrix) {
    const LayerCase cases[] = {
        {"same layer", 0, 0, {}, true},
        {"different layers", 3, 29, {}, true},
        {"pair ignored", 8, 10, {{8, 10}}, false},
        {"pair ignored the other way round", 8, 10, {{10, 8}}, false},
        {"layer ignores itself", 11, 11, {{11, 11}}, false},
        {"another pair ignored", 8, 10, {{8, 11}, {10, 10}}, true},
    };
    for (const LayerCase& c : cases) {
        for (bool falling : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (falling ? ", falling body" : ", carried sheet"));
            engine::ResetWorld();
            g_log.clear();
            // Comes after the reset because the reset makes all pairs collide again.
            for (auto [a, b] : c.ignored) Physics::IgnoreLayerCollision(a, b);
            Trigger("T", {0, 0, 0}, {1, 1, 1}, c.triggerLayer);
            if (falling) {
                Body(Box("O", {0, 2, 0}, {0.2f, 0.2f, 0.2f}, nullptr, c.otherLayer));
            } else {
                GameObject* belt = GameObject::Create("Belt");
                // At 2 units per second the sheet reaches the trigger after 0.7 s and leaves it
                // after 1.3 s, inside the 2 s that the 100 steps last.
                belt->AddComponent<Mover>()->velocity = {0, 0, -2};
                Box("O", {0, 0, 2}, {0.2f, 0.2f, 0.2f}, belt->transform(), c.otherLayer);
            }
            Steps(100);
            EXPECT_EQ(Join(g_log), c.callbacks ? "T>O O>T T<O O<T" : "");
        }
    }
}

TEST_F(PhysicsTest, LayerChangesApplyAtTheNextStepAndReparentingKeepsThePair) {
    Physics::IgnoreLayerCollision(8, 11);
    Trigger("T", {0, 0, 0}, {1, 1, 1}, 8);
    GameObject* o = Box("O", {0, 0, 0}, {0.2f, 0.2f, 0.2f});
    Steps(1);
    EXPECT_EQ(Join(g_log), "T>O O>T");
    g_log.clear();
    o->SetLayer(11);
    // Nothing may be logged by SetLayer itself: the pair is looked at again in the next step,
    // which then sends the exits.
    EXPECT_EQ(Join(g_log), "");
    Steps(1);
    EXPECT_EQ(Join(g_log), "T<O O<T");
    g_log.clear();
    o->SetLayer(0);
    Steps(1);
    EXPECT_EQ(Join(g_log), "T>O O>T");
    // Moving under another parent in place keeps the layer and the overlap: no new callbacks.
    g_log.clear();
    GameObject* pool = GameObject::Create("Pool");
    pool->transform()->SetPosition({5, 0, 0});
    // Passing true keeps the world position, so the box stays in the trigger although its new
    // parent stands at x = 5. Had it kept its local position, it would have left the trigger and
    // logged an exit.
    o->transform()->SetParent(pool->transform(), true);
    Steps(3);
    EXPECT_EQ(o->layer(), 0);
    EXPECT_EQ(Join(g_log), "");
    // The matrix is scene data: a reset makes every pair collide again.
    engine::ResetWorld();
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(8, 11));
}

// One way of taking a collider out of the world, with the callbacks it should cause and, where it
// can be undone, those that follow on its return.
struct LeaveCase {
    const char* name;
    std::function<void(GameObject* t, GameObject* s)> act;
    bool needsFrame;      // the exit comes with the end-of-frame destroys
    std::string exits;    // callbacks caused by the action
    std::string reenter;  // after undoing it (empty: cannot be undone)
    std::function<void(GameObject* t, GameObject* s)> undo;
};

// Which side hears the exit depends on how the collider goes. When only a collider is disabled or
// destroyed, both objects remain and both hear it. When an object is deactivated or destroyed,
// only the other one hears it, and when both are destroyed together neither does.
TEST_F(PhysicsTest, ExitIsSentWhenAColliderLeavesTheWorldWhileOverlapping) {
    const LeaveCase cases[] = {
        {"sheet collider disabled",
         [](GameObject*, GameObject* s) { s->GetComponent<BoxCollider>()->SetEnabled(false); }, false,
         "T<S S<T", "T>S S>T",
         [](GameObject*, GameObject* s) { s->GetComponent<BoxCollider>()->SetEnabled(true); }},
        {"trigger collider disabled",
         [](GameObject* t, GameObject*) { t->GetComponent<BoxCollider>()->SetEnabled(false); }, false,
         "T<S S<T", "S>T T>S",  // the trigger joined again after the sheet: the sheet hears first
         [](GameObject* t, GameObject*) { t->GetComponent<BoxCollider>()->SetEnabled(true); }},
        {"sheet deactivated", [](GameObject*, GameObject* s) { s->SetActive(false); }, false, "T<S",
         "T>S S>T", [](GameObject*, GameObject* s) { s->SetActive(true); }},
        {"sheet's parent deactivated",
         [](GameObject*, GameObject* s) { s->transform()->parent()->gameObject()->SetActive(false); }, false,
         "T<S", "T>S S>T",
         [](GameObject*, GameObject* s) { s->transform()->parent()->gameObject()->SetActive(true); }},
        {"sheet destroyed", [](GameObject*, GameObject* s) { Destroy(s); }, true, "T<S S~", "", nullptr},
        {"sheet's collider destroyed",
         [](GameObject*, GameObject* s) { Destroy(s->GetComponent<BoxCollider>()); }, true, "T<S S<T", "",
         nullptr},
        {"trigger destroyed", [](GameObject* t, GameObject*) { Destroy(t); }, true, "S<T T~", "", nullptr},
        {"both destroyed together",
         [](GameObject* t, GameObject* s) {
             // Both are marked before either goes, so neither is left to hear an exit; the log
             // only shows the two destroys, in the order they were asked for.
             Destroy(t);
             Destroy(s);
         },
         true, "T~ S~", "", nullptr},
    };
    for (const LeaveCase& c : cases) {
        SCOPED_TRACE(c.name);
        engine::ResetWorld();
        g_log.clear();
        GameObject* t = Trigger("T", {0, 0, 0}, {1, 1, 1});
        GameObject* carrier = GameObject::Create("Carrier");
        GameObject* s = Box("S", {0, 0, 0}, {0.2f, 0.2f, 0.2f}, carrier->transform());
        Steps(1);
        ASSERT_EQ(Join(g_log), "T>S S>T");
        g_log.clear();
        c.act(t, s);
        // Destroys wait for the end of a frame. The other actions must have sent their exits
        // already, so for them the log is compared without any step between.
        if (c.needsFrame) Steps(1);
        EXPECT_EQ(Join(g_log), c.exits);
        g_log.clear();
        // More steps check that the pair is really forgotten and no second exit follows.
        Steps(5);
        EXPECT_EQ(Join(g_log), "") << "nothing more while it is gone";
        // Destroyed objects cannot come back, so those cases have no undo.
        if (c.undo) {
            c.undo(t, s);
            Steps(1);
            EXPECT_EQ(Join(g_log), c.reenter);
        }
    }
}

// The box's callback runs before the note's own. By the time the note's turn comes, its collider
// is out of the world, so "N1>Box" must not appear, and the second note must still be handled in
// the same step.
TEST_F(PhysicsTest, ACallbackThatTakesTheOtherColliderAwayStopsItsCallbacks) {
    // A cash box that returns each note to its pool (or switches its collider off) as it
    // enters: the box hears the exit at once, the note hears nothing.
    const std::pair<const char*, std::function<void(Collider*)>> cases[] = {
        {"object deactivated", [](Collider* other) { other->gameObject()->SetActive(false); }},
        {"collider disabled", [](Collider* other) { other->SetEnabled(false); }},
    };
    for (const auto& [name, act] : cases) {
        SCOPED_TRACE(name);
        engine::ResetWorld();
        g_log.clear();
        GameObject* box = Trigger("Box", {0, 0, 0}, {1, 1, 1});
        // Only the box gets the hook, and it acts from inside the callback while the step is still
        // sending the others.
        box->GetComponent<TriggerLog>()->onEnter = act;
        Box("N1", {0, 0, 0}, {0.2f, 0.2f, 0.2f});
        Box("N2", {0.2f, 0, 0}, {0.2f, 0.2f, 0.2f});
        Steps(1);
        EXPECT_EQ(Join(g_log), "Box>N1 Box<N1 Box>N2 Box<N2");
    }
}

TEST_F(PhysicsTest, WhichComponentsHearTriggerCallbacks) {
    // A component marked for destruction hears nothing; a second one on the object does, and
    // so does a disabled one (it may enable itself in response).
    Trigger("T", {0, 0, 0}, {1, 1, 1});
    // Starts outside the trigger so its loggers can be rearranged before the first contact.
    GameObject* s = Box("S", {3, 0, 0}, {0.2f, 0.2f, 0.2f});
    Destroy(s->GetComponent<TriggerLog>());
    s->AddComponent<TriggerLog>();
    // Three loggers are now on the object: the first is marked for destruction, the second is live
    // and this one is disabled. The log therefore shows "S>T" twice and a single "S~".
    s->AddComponent<TriggerLog>()->SetEnabled(false);
    s->transform()->SetPosition({0, 0, 0});
    Steps(1);
    EXPECT_EQ(Join(g_log), "T>S S>T S>T S~");
    // An object being destroyed hears nothing; the trigger hears it enter and, when it goes, exit.
    g_log.clear();
    GameObject* u = Box("U", {3, 0, 0}, {0.2f, 0.2f, 0.2f});
    u->transform()->SetPosition({0, 0, 0.3f});
    // The mark is set before the step, but the object goes only at the end of the frame. The step
    // still finds it inside, so the trigger gets an enter and then an exit in the same frame.
    Destroy(u);
    Steps(1);
    EXPECT_EQ(Join(g_log), "T>U T<U U~");
}

// Callbacks are sent for each pair of colliders, not of objects, so two names can meet more than
// once in a single step. Pairs within one object or one body are left out.
TEST_F(PhysicsTest, CollidersOfOneObjectOrOneBodyDoNotTriggerEachOther) {
    GameObject* a = Trigger("A", {0, 0, 0}, {1, 1, 1});
    // The sphere stays a plain collider, so its overlap with B's plain box gives no callback; only
    // BPart, which is a trigger, makes it count.
    a->AddComponent<SphereCollider>()->radius = 0.3f;
    GameObject* b = Box("B", {0.2f, 0, 0}, {0.4f, 0.4f, 0.4f});
    Body(b)->isKinematic = true;
    Box("BPart", {0, 0, 0}, {0.5f, 0.5f, 0.5f}, b->transform(), 0, true);
    Steps(1);
    // A's box meets B's box and BPart, A's sphere meets BPart; A's two colliders, and B's box
    // with its own body's BPart, stay silent.
    EXPECT_EQ(Join(g_log), "A>B B>A A>BPart BPart>A A>BPart BPart>A");
}

// ---- bodies ----------------------------------------------------------------------------------

TEST_F(PhysicsTest, ABodyOnADeactivatedObjectStopsAndResumes) {
    Floor();
    GameObject* note = Box("Note", {0, 5, 0}, {0.2f, 0.2f, 0.2f});
    Rigidbody* rb = Body(note);
    Steps(20);
    // Kept for exact comparison: while the object is inactive, neither the position nor the
    // velocity may change.
    float y = note->transform()->position().y;
    float vy = rb->velocity().y;
    ASSERT_LT(y, 5.0f);
    ASSERT_LT(vy, -1.0f);
    note->SetActive(false);
    EXPECT_FALSE(rb->simulated());
    Steps(30);
    EXPECT_EQ(note->transform()->position().y, y);
    note->SetActive(true);
    EXPECT_FLOAT_EQ(rb->velocity().y, vy) << "keeps its velocity while away";
    Steps(1);
    // One step at the kept speed covers at least vy x 0.02, so a body that restarted from rest
    // would be caught here. The extra 0.001 allows for rounding.
    EXPECT_LT(note->transform()->position().y, y + vy * 0.02f + 0.001f);
    Steps(200);
    EXPECT_NEAR(note->transform()->position().y, 0.1f, 0.02f) << "lands on the floor";
}

// Five boxes fall from heights of 1 to 5, each turned a little more about the vertical axis, and
// must end lying flat. They stand a unit apart, so they land next to each other and not in a pile.
TEST_F(PhysicsTest, FallingBoxesComeToRestOnTheFloorAndSleep) {
    Floor();
    std::vector<Rigidbody*> bodies;
    for (int i = 0; i < 5; ++i) {
        GameObject* go = Box("B" + std::to_string(i), {-2.0f + i, 1.0f + i, 0}, {0.4f, 0.3f, 0.4f});
        go->transform()->SetRotation(Quaternion::Euler(0, 20.0f * i, 0));
        bodies.push_back(Body(go));
    }
    // After 0.4 s even the lowest box, which starts 0.85 above the floor, has dropped only about
    // 0.8, so none can be asleep yet.
    Steps(20);
    for (Rigidbody* rb : bodies) EXPECT_FALSE(rb->IsSleeping());
    Steps(300);
    for (Rigidbody* rb : bodies) {
        SCOPED_TRACE(rb->name());
        EXPECT_TRUE(rb->IsSleeping());
        // Half of the box height of 0.3.
        EXPECT_NEAR(rb->transform()->position().y, 0.15f, 0.02f);
        EXPECT_LT(rb->velocity().magnitude(), 0.01f);
        // Comparing the rotation with one that has only its turn about the vertical leaves just
        // the tilt, which must be below one degree.
        EXPECT_LT(Quaternion::Angle(rb->transform()->rotation(),
                                    Quaternion::Euler(0, rb->transform()->eulerAngles().y, 0)),
                  1.0f)
            << "rests flat";
    }
    // Asleep, a body stays exactly where it lies, however long.
    const Vector3 at = bodies[1]->transform()->position();
    const Quaternion turned = bodies[1]->transform()->rotation();
    Steps(120);
    EXPECT_TRUE(bodies[1]->IsSleeping());
    EXPECT_TRUE(bodies[1]->transform()->position() == at);
    EXPECT_EQ(Quaternion::Angle(bodies[1]->transform()->rotation(), turned), 0.0f);
    // Touching a sleeper wakes it.
    bodies[0]->SetVelocity({0, 2, 0});
    EXPECT_FALSE(bodies[0]->IsSleeping());
    // In 0.1 s a start of 2 units per second lifts it by about 0.14, from 0.15 to roughly 0.29.
    Steps(5);
    EXPECT_GT(bodies[0]->transform()->position().y, 0.2f);
}

// A parked layer's bodies stay exactly where they are, in the air or in Bullet, until they leave
// it; the other layers' bodies go on as before.
TEST_F(PhysicsTest, BodiesOnParkedLayersStayPutUntilTheyLeaveTheLayer) {
    constexpr int kParked = 11;
    struct Unpark {
        // Clears the mask when the test ends, also when a failed ASSERT returns early, so parked
        // layers do not carry over into other tests.
        ~Unpark() { physics::SetParkedLayers(0); }
    } unpark;
    Floor();
    Rigidbody* high = Body(Box("High", {-1, 5, 0}, {0.2f, 0.2f, 0.2f}));   // flies, far from the floor
    Rigidbody* low = Body(Box("Low", {0, 0.4f, 0}, {0.2f, 0.2f, 0.2f}));   // in Bullet, near the floor
    Rigidbody* other = Body(Box("Other", {1, 5, 0}, {0.2f, 0.2f, 0.2f}));  // stays on layer 0
    // The argument is a bit mask with one bit per layer, so layer 11 is 1 << 11.
    physics::SetParkedLayers(1u << kParked);
    Steps(5);
    ASSERT_LT(low->transform()->position().y, 0.4f);
    ASSERT_GT(low->transform()->position().y, 0.15f) << "still falling when parked";
    high->gameObject()->SetLayer(kParked);
    low->gameObject()->SetLayer(kParked);
    Steps(1);
    // Read after one more step, because a changed layer only takes effect in the next step;
    // positions taken before it could still be one step of falling behind.
    const Vector3 highAt = high->transform()->position(), lowAt = low->transform()->position();
    const float otherY = other->transform()->position().y;
    EXPECT_EQ(physics::LastStats().awakeBodies, 1) << "Other only: the parked ones are not simulated";
    Steps(60);
    EXPECT_TRUE(high->transform()->position() == highAt);
    EXPECT_TRUE(low->transform()->position() == lowAt);
    EXPECT_LT(other->transform()->position().y, otherY - 1.0f) << "another layer falls on";

    // Both go back to layer 0, which also holds the floor, so they can land again. That they fall
    // at all shows that parking did not leave them stuck.
    low->gameObject()->SetLayer(0);
    high->gameObject()->SetLayer(0);
    Steps(200);
    EXPECT_NEAR(low->transform()->position().y, 0.1f, 0.02f) << "falls again and lands";
    EXPECT_NEAR(high->transform()->position().y, 0.1f, 0.02f);
}

// The notes differ in tilt and turn, from 0 to 40 and 0 to 140 degrees, so they meet the floor
// with edges, corners and flat sides.
TEST_F(PhysicsTest, ThinFastNotesDoNotPassThroughAThinFloor) {
    // 12 m/s at impact: a step moves a 2 cm note 24 cm, past a 10 cm floor.
    Box("Floor", {0, -0.05f, 0}, {4, 0.1f, 4});
    std::vector<GameObject*> notes;
    for (int i = 0; i < 5; ++i) {
        GameObject* n = Box("N" + std::to_string(i), {-1.2f + 0.6f * i, 7.5f, 0}, {0.3f, 0.02f, 0.15f});
        n->transform()->SetRotation(Quaternion::Euler(10.0f * i, 35.0f * i, 0));
        Body(n);
        notes.push_back(n);
    }
    Steps(200);
    for (GameObject* n : notes) {
        SCOPED_TRACE(n->name);
        // The floor's top is y = 0, so a centre above it means the note was stopped; the upper
        // limit shows that it came down and did not get stuck in the air or bounce away.
        EXPECT_GT(n->transform()->position().y, 0.0f);
        EXPECT_LT(n->transform()->position().y, 0.2f);
    }
}

struct SupportCase {
    const char* name;
    std::function<void(GameObject* floor, GameObject* lower)> act;
    float upperY;  // below -1: fell through
};

// The two boxes start as a finished stack on the floor and fall asleep. Taking away what they rest
// on must wake them: a body left asleep would hang at its old height, 0.3 for the upper one.
TEST_F(PhysicsTest, SleepingBodiesWakeWhenTheirSupportLeaves) {
    const SupportCase cases[] = {
        {"floor deactivated", [](GameObject* f, GameObject*) { f->SetActive(false); }, -2},
        {"floor collider disabled",
         [](GameObject* f, GameObject*) { f->GetComponent<BoxCollider>()->SetEnabled(false); }, -2},
        {"floor destroyed", [](GameObject* f, GameObject*) { Destroy(f); }, -2},
        {"lower box deactivated", [](GameObject*, GameObject* l) { l->SetActive(false); }, 0.1f},
    };
    for (const SupportCase& c : cases) {
        SCOPED_TRACE(c.name);
        engine::ResetWorld();
        GameObject* floor = Floor();
        GameObject* lower = Box("Lower", {0, 0.1f, 0}, {0.2f, 0.2f, 0.2f});
        GameObject* upper = Box("Upper", {0, 0.3f, 0}, {0.2f, 0.2f, 0.2f});
        Rigidbody* a = Body(lower);
        Rigidbody* b = Body(upper);
        Steps(100);
        ASSERT_TRUE(a->IsSleeping());
        ASSERT_TRUE(b->IsSleeping());
        c.act(floor, lower);
        // These 1.6 s are ample for falling past -1 when the floor is gone, or for the upper box
        // to settle at 0.1 when only the lower one left.
        Steps(80);
        if (c.upperY < -1) {
            EXPECT_LT(upper->transform()->position().y, -1.0f);
        } else {
            EXPECT_NEAR(upper->transform()->position().y, c.upperY, 0.02f);
        }
    }
}

struct ContactCase {
    const char* name;
    std::vector<std::pair<int, int>> ignored;
    int floorLayer;
    float upperY;  // where the upper box ends up (below -1: fell through)
};

// Both boxes are on layer 11 and the final height of the upper one tells what it touched: 0.3 on
// top of the lower box, 0.1 in the same place as the lower box, and below -1 with no floor for it.
TEST_F(PhysicsTest, ContactsFollowTheLayerMatrix) {
    const ContactCase cases[] = {
        {"boxes stack", {}, 0, 0.3f},
        {"notes ignore each other", {{11, 11}}, 0, 0.1f},
        {"floor ignored", {{11, 0}}, 0, -2.0f},
        {"floor on another ignored layer", {{11, 5}}, 5, -2.0f},
    };
    for (const ContactCase& c : cases) {
        SCOPED_TRACE(c.name);
        engine::ResetWorld();
        for (auto [a, b] : c.ignored) Physics::IgnoreLayerCollision(a, b);
        Floor(c.floorLayer);
        Body(Box("Lower", {0, 0.1f, 0}, {0.2f, 0.2f, 0.2f}, nullptr, 11));
        GameObject* upper = Box("Upper", {0, 1, 0}, {0.2f, 0.2f, 0.2f}, nullptr, 11);
        Body(upper);
        Steps(120);
        if (c.upperY < -1) {
            EXPECT_LT(upper->transform()->position().y, -1.0f);
        } else {
            EXPECT_NEAR(upper->transform()->position().y, c.upperY, 0.02f);
        }
    }
}

// One note goes through the stages of having no body, getting one and losing it again. Later parts
// cover a collider added after its body, a shape supplied by a child, and switching isKinematic.
TEST_F(PhysicsTest, BodiesAddedAndRemovedAtRunTime) {
    Floor();
    GameObject* note = Box("Note", {0, 2, 0}, {0.4f, 0.2f, 0.4f});
    Steps(20);
    EXPECT_EQ(note->transform()->position().y, 2.0f) << "a collider alone does not fall";
    Rigidbody* rb = note->AddComponent<Rigidbody>();
    // The collider knows its new body at once, before any step has run.
    EXPECT_EQ(note->GetComponent<BoxCollider>()->attachedRigidbody(), rb);
    Steps(20);
    float y = note->transform()->position().y;
    EXPECT_LT(y, 1.9f);
    Destroy(rb);
    Steps(1);
    EXPECT_EQ(note->GetComponent<BoxCollider>()->attachedRigidbody(), nullptr);
    // Read again after the frame that removed the body, since the body could still move in that
    // frame's step.
    y = note->transform()->position().y;
    Steps(20);
    EXPECT_EQ(note->transform()->position().y, y) << "stops where its body went";
    // Now a plain collider: another box lands on it.
    GameObject* top = Box("Top", {0, 3, 0}, {0.2f, 0.2f, 0.2f});
    Body(top);
    Steps(150);
    EXPECT_NEAR(top->transform()->position().y, note->transform()->position().y + 0.2f, 0.02f);
    // A body whose collider comes after it, and a body made of a child's collider.
    GameObject* late = GameObject::Create("Late");
    late->transform()->SetPosition({-2, 1, 0});
    Body(late);
    // The body is on the object before there is any collider, so it must pick up the shape that
    // arrives later.
    late->AddComponent<BoxCollider>()->size = {0.2f, 0.2f, 0.2f};
    GameObject* compound = GameObject::Create("Compound");
    compound->transform()->SetPosition({2, 1, 0});
    Body(compound);
    // The part hangs 0.3 below the body and is 0.2 high, so its underside is 0.4 below the body's
    // origin. That is the height at which the body comes to rest.
    Box("Part", {0, -0.3f, 0}, {0.4f, 0.2f, 0.4f}, compound->transform());
    Steps(100);
    EXPECT_NEAR(late->transform()->position().y, 0.1f, 0.02f);
    EXPECT_NEAR(compound->transform()->position().y, 0.4f, 0.02f) << "rests on its child's box";
    // A kinematic body does not fall and is not simulated.
    GameObject* k = Box("K", {3, 3, 3}, {0.2f, 0.2f, 0.2f});
    Rigidbody* kb = Body(k);
    kb->isKinematic = true;
    Steps(20);
    EXPECT_EQ(k->transform()->position().y, 3.0f);
    EXPECT_FALSE(kb->simulated());
    // Switched back in mid-air, the body must start falling from where it is, without being
    // created again.
    kb->isKinematic = false;
    Steps(20);
    EXPECT_TRUE(kb->simulated());
    EXPECT_LT(k->transform()->position().y, 2.9f);
}

struct ConstraintCase {
    const char* name;
    RigidbodyConstraints constraints;
    Vector3 velocity, spin;
    std::function<void(Transform*)> check;
};

// The last two cases give the same spin with and without the constraint, so the free one proves
// that the spin is large enough to be seen when it is not frozen.
TEST_F(PhysicsTest, ConstraintsFreezeAxes) {
    const ConstraintCase cases[] = {
        {"freeze x",
         RigidbodyConstraints::FreezePositionX,
         {1, 0, 1},
         {},
         [](Transform* t) {
             // Exact, not near: a frozen axis must not move at all, even though a velocity along
             // it was set.
             EXPECT_EQ(t->position().x, 0.0f);
             EXPECT_GT(t->position().z, 0.3f);
         }},
        {"freeze y against gravity",
         RigidbodyConstraints::FreezePositionY,
         {0, 0, 0},
         {},
         [](Transform* t) { EXPECT_EQ(t->position().y, 3.0f); }},
        {"freeze rotation",
         RigidbodyConstraints::FreezeRotation,
         {0, 0, 0},
         {3, 2, 1},
         [](Transform* t) { EXPECT_LT(Quaternion::Angle(t->rotation(), Quaternion::identity()), 0.01f); }},
        {"free rotation turns",
         RigidbodyConstraints::None,
         {0, 0, 0},
         {3, 2, 1},
         [](Transform* t) { EXPECT_GT(Quaternion::Angle(t->rotation(), Quaternion::identity()), 10.0f); }},
    };
    for (const ConstraintCase& c : cases) {
        SCOPED_TRACE(c.name);
        engine::ResetWorld();
        GameObject* go = Box("B", {0, 3, 0}, {0.2f, 0.2f, 0.2f});
        Rigidbody* rb = Body(go);
        rb->constraints = c.constraints;
        rb->SetVelocity(c.velocity);
        rb->SetAngularVelocity(c.spin);
        // Half a second, in which the free z axis of the first case covers about 0.5, above the
        // 0.3 it asks for.
        Steps(25);
        c.check(go->transform());
    }
}

struct PushCase {
    const char* name;
    bool kinematicBody;  // else a plain collider carried by a moving parent
};

// Runs the same push twice, once with a kinematic body and once with a bare collider moved by its
// parent. Either one has to wake a box that has gone to sleep and carry it along.
TEST_F(PhysicsTest, MovingCollidersWakeAndPushSleepingBodies) {
    for (const PushCase& c :
         {PushCase{"kinematic body", true}, PushCase{"collider on a moving carriage", false}}) {
        SCOPED_TRACE(c.name);
        engine::ResetWorld();
        Floor();
        GameObject* box = Box("Box", {0, 0.1f, 0}, {0.2f, 0.2f, 0.2f});
        Rigidbody* rb = Body(box);
        Steps(100);
        ASSERT_TRUE(rb->IsSleeping());
        GameObject* carriage = GameObject::Create("Carriage");
        carriage->transform()->SetPosition({-2, 0, 0});
        GameObject* paddle = Box("Paddle", {0, 0.25f, 0}, {0.2f, 0.5f, 1}, carriage->transform());
        if (c.kinematicBody) Body(paddle)->isKinematic = true;
        carriage->AddComponent<Mover>()->velocity = {1, 0, 0};
        // The paddle's face starts at x = -1.9 and meets the box's side at -0.1 after 1.8 s. Over
        // the full 3 s the face reaches 1.1, so a box that was pushed ends well beyond 0.5.
        Steps(150);
        EXPECT_GT(box->transform()->position().x, 0.5f);
    }
}

// ---- what a step syncs: every kind of change reaches the next step ----------------------------

struct ChangeCase {
    const char* name;
    std::function<void(GameObject* s)> change;  // S starts 1.5 to the side of the trigger T
    // Cases that list only a name and a change get this value; only the one with another trigger
    // gives its own.
    std::string enters = "T>S S>T";
};

// Changes are made directly to fields and transforms, with no call that tells physics about them,
// and the very next step must react. Each case starts apart and quiet, and ends with an enter.
TEST_F(PhysicsTest, ChangesToACollidersFieldsObjectOrPlaceReachTheNextStep) {
    // Sets a field from text through the type registry, as another way of changing it besides
    // writing to the member.
    auto set = [](Component* c, const char* field, const char* text) {
        std::string err;
        ASSERT_TRUE(c->GetType().FindField(field)->set(c, -1, text, err)) << err;
    };
    const ChangeCase cases[] = {
        {"size grown",
         [](GameObject* s) {
             // Half of 3.2 is 1.6, so the box at x = 1.5 now reaches to -0.1, inside the trigger
             // that ends at 0.5.
             s->GetComponent<BoxCollider>()->size = {3.2f, 0.2f, 0.2f};
         }},
        {"centre moved",
         [](GameObject* s) {
             s->GetComponent<BoxCollider>()->center = {-1.5f, 0, 0};
         }},
        {"size set through the registry",
         [&](GameObject* s) { set(s->GetComponent<BoxCollider>(), "size", "3.2,0.2,0.2"); }},
        {"sphere grown",
         [](GameObject* s) {
             s->GetComponent<BoxCollider>()->SetEnabled(false);
             s->AddComponent<SphereCollider>()->radius = 0.1f;
             // The small sphere gets a frame of its own first, so the step that follows sees a
             // known collider change its radius, not a new one arriving.
             engine::Frame(Time::fixedDeltaTime());
             g_log.clear();
             s->GetComponent<SphereCollider>()->radius = 1.2f;
         }},
        {"mesh edited",
         [](GameObject* s) {
             auto mesh = std::make_shared<Mesh>();
             // Two opposite corners are enough, since a mesh collider takes the shape of the
             // mesh's bounds.
             mesh->vertices = {{-0.1f, -0.1f, -0.1f}, {0.1f, 0.1f, 0.1f}};
             s->GetComponent<BoxCollider>()->SetEnabled(false);
             s->AddComponent<MeshCollider>()->sharedMesh = mesh;
             engine::Frame(Time::fixedDeltaTime());
             g_log.clear();
             mesh->vertices[0] = {-1.6f, -0.1f, -0.1f};
             // The collider still holds the same mesh pointer after the edit, so the raised
             // version is what marks the contents as changed.
             ++mesh->version;
         }},
        {"moved",
         [](GameObject* s) {
             s->transform()->SetPosition({0.2f, 0, 0});
         }},
        {"parent moved",
         [](GameObject* s) {
             s->transform()->parent()->SetPosition(s->transform()->parent()->position() +
                                                   Vector3{-1.4f, 0, 0});
         }},
        {"put under a parent standing on the trigger",
         [](GameObject* s) {
             GameObject* p = GameObject::Create("P");
             // Passing false keeps the local position, which is zero, so the box jumps to the new
             // parent at the origin and lands in the trigger.
             s->transform()->SetParent(p->transform(), false);
         }},
        {"layer the trigger sees (on the trigger from the start, on an ignored layer)",
         [](GameObject* s) { s->SetLayer(0); }},
        {"trigger moved onto it",
         [](GameObject*) {
             GameObject::Find("T")->transform()->SetPosition({1.5f, 0, 0});
         }},
        {"trigger grown over it",
         [](GameObject*) {
             GameObject::Find("T")->GetComponent<BoxCollider>()->size = {4, 1, 1};
         }},
        {"plain collider made a trigger over it",
         [](GameObject*) {
             GameObject* u = Box("U", {1.5f, 0, 0}, {0.5f, 0.5f, 0.5f});
             u->SetLayer(0);
             engine::Frame(Time::fixedDeltaTime());
             g_log.clear();
             // The roles are swapped: T becomes plain and U, lying over S, becomes the trigger.
             // The frame before has already seen U as a plain collider, so only the flag is new.
             GameObject::Find("T")->GetComponent<BoxCollider>()->isTrigger = false;
             u->GetComponent<BoxCollider>()->isTrigger = true;
         },
         "S>U U>S"},
    };
    // Carried: the carrier trembles every step, so S moves with its parent's group all along.
    for (bool carried : {false, true})
        for (const ChangeCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (carried ? ", carried" : ""));
            engine::ResetWorld();
            g_log.clear();
            Physics::IgnoreLayerCollision(0, 7);
            Trigger("T", {0, 0, 0}, {1, 1, 1});
            GameObject* carrier = GameObject::Create("Carrier");
            carrier->transform()->SetPosition({1.5f, 0, 0});
            if (carried) carrier->AddComponent<Tremble>();
            GameObject* s = Box("S", {0, 0, 0}, {0.2f, 0.2f, 0.2f}, carrier->transform());
            // For the layer case the box sits in the trigger from the start but on a layer the
            // trigger ignores, so that the layer change alone can cause the enter.
            if (std::string(c.name).rfind("layer", 0) == 0) {
                s->SetLayer(7);
                carrier->transform()->SetPosition({0, 0, 0});
            }
            Steps(3);
            ASSERT_EQ(Join(g_log), "");
            if (carried) {
                // Looks into the physics world's own record to confirm that the box really is
                // moved as part of a group; otherwise the carried round would only repeat the
                // plain one.
                int rec = s->GetComponent<BoxCollider>()->handle_.index;
                ASSERT_GE(physics::Wd().colliders[static_cast<std::size_t>(rec)].group, 0)
                    << "moves with a group";
            }
            c.change(s);
            Steps(1);
            EXPECT_EQ(Join(g_log), c.enters);
        }
}

// Queries must use the places colliders have now, although the belt moved on after the last step.
TEST_F(PhysicsTest, QueriesFindCarriedCollidersWhereTheirParentTookThem) {
    GameObject* belt = GameObject::Create("Belt");
    belt->AddComponent<Mover>()->velocity = {0, 0, -1};
    for (int i = 0; i < 10; ++i)
        Box("S" + std::to_string(i), {0, 0, 0.5f * i}, {0.4f, 0.1f, 0.4f}, belt->transform());
    Steps(10);  // 0.2 m along: every sheet carried by now
    belt->transform()->SetPosition(belt->transform()->position() + Vector3{0, 0, -0.3f});  // since the step
    RaycastHit hit;
    // The belt has gone 0.2 in the steps and 0.3 by hand, so S4 is at 2.0 - 0.5 = 1.5 and spans
    // 1.3 to 1.7. From the last step's places it would start at 1.6 and this ray would not hit it.
    ASSERT_TRUE(Physics::Raycast({{0, 5, 0.5f * 4 - 0.5f}, {0, -1, 0}}, hit));
    EXPECT_EQ(hit.collider->name(), "S4");
    std::vector<Collider*> found;
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 0.5f * 7 - 0.5f}, 0.1f, found), 1);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->name(), "S7");
}

TEST_F(PhysicsTest, ACollidersBodyFollowsItsNewParents) {
    GameObject* b = Box("B", {0, 0, 0}, {0.4f, 0.4f, 0.4f});
    Body(b)->isKinematic = true;
    GameObject* t = Trigger("T", {0, 0, 0}, {1, 1, 1});
    Steps(1);
    ASSERT_EQ(Join(g_log), "B>T T>B");
    g_log.clear();
    // Under B the trigger belongs to B's body, and colliders of one body do not trigger each
    // other, so an overlap that has not moved ends with both exits. Taking it out again brings the
    // enters back.
    t->transform()->SetParent(b->transform(), true);  // now moves with B's body: no pair
    Steps(1);
    EXPECT_EQ(Join(g_log), "B<T T<B");
    EXPECT_EQ(t->GetComponent<BoxCollider>()->attachedRigidbody(), b->GetComponent<Rigidbody>());
    g_log.clear();
    t->transform()->SetParent(nullptr, true);
    Steps(1);
    EXPECT_EQ(Join(g_log), "B>T T>B");
}

// ---- sleeping early on still colliders --------------------------------------------------------

struct RestCase {
    const char* name;
    std::function<Rigidbody*()> build;  // on a floor whose top is y = 0
    // An early sleeper has to be asleep by this point, while a body that needs the normal waiting
    // time must still be awake.
    bool asleepAt12;                    // after 12 steps (0.24 s)
    bool asleepAt60;
    float restY;  // where the body's centre ends up (below -1: not checked)
};

// Only a body that lies steadily on colliders that are themselves still may sleep early. The other
// cases each break one condition and must be awake at 12 steps; by 60 they sleep, except on the
// moving platform and with sleep switched off.
TEST_F(PhysicsTest, BodiesLyingStillOnStillCollidersSleepEarly) {
    const RestCase cases[] = {
        {"box lying on the floor",
         [] {
             return Body(Box("B", {0, 0.1f, 0}, {0.4f, 0.2f, 0.4f}));
         },
         true, true, 0.1f},
        {"sphere on the floor: one contact point",
         [] {
             GameObject* go = GameObject::Create("S");
             go->transform()->SetPosition({0, 0.1f, 0});
             go->AddComponent<SphereCollider>()->radius = 0.1f;
             return Body(go);
         },
         false, true, 0.1f},
        {"box under another box",
         [] {
             Body(Box("Top", {0, 0.3f, 0}, {0.4f, 0.2f, 0.4f}));
             // The lower box is the one returned and checked: something rests on it, so it must
             // wait the normal time.
             return Body(Box("B", {0, 0.1f, 0}, {0.4f, 0.2f, 0.4f}));
         },
         false, true, 0.1f},
        {"box on a platform that moves",
         [] {
             GameObject* p = Box("Platform", {0, 0.05f, 0}, {2, 0.1f, 2});
             // Slow enough that the box looks almost still, about 0.024 over the 60 steps, but its
             // support moves and so it must stay awake.
             p->AddComponent<Mover>()->velocity = {0.02f, 0, 0};
             return Body(Box("B", {0, 0.2f, 0}, {0.4f, 0.2f, 0.4f}));
         },
         false, false, -2},
        {"box pressed 15 cm into the floor: still pushed out",
         [] {
             // The box's underside starts at -0.15. Sleeping now would freeze it inside the floor;
             // it has to be pushed up to 0.1 first.
             return Body(Box("B", {0, -0.05f, 0}, {0.4f, 0.2f, 0.4f}));
         },
         false, true, 0.1f},
        {"sleep switched off",
         [] {
             Physics::SetSleepThresholds(0.1f, 0.2f, 0);
             return Body(Box("B", {0, 0.1f, 0}, {0.4f, 0.2f, 0.4f}));
         },
         false, false, 0.1f},
    };
    for (const RestCase& c : cases) {
        SCOPED_TRACE(c.name);
        engine::ResetWorld();
        Box("Floor", {0, -0.1f, 0}, {6, 0.2f, 6});
        Rigidbody* rb = c.build();
        Steps(12);
        EXPECT_EQ(rb->IsSleeping(), c.asleepAt12);
        Steps(48);
        EXPECT_EQ(rb->IsSleeping(), c.asleepAt60);
        // The moving platform case gives -2 to leave out the height check.
        if (c.restY > -1) {
            EXPECT_NEAR(rb->transform()->position().y, c.restY, 0.01f);
        }
    }
}

// ---- bodies in flight ------------------------------------------------------------------------

struct FlightCase {
    const char* name;
    std::function<void(Rigidbody*)> setup;
    std::function<void(Rigidbody*)> act;  // after 10 steps
};

// A body alone on a layer that ignores itself flies outside Bullet while nothing is near; the
// same body next to another body it could touch stays in Bullet. Both must move alike.
TEST_F(PhysicsTest, BodiesInFlightMoveAndAnswerAsInBullet) {
    const FlightCase cases[] = {
        {"falling and turning",
         [](Rigidbody* rb) {
             rb->SetVelocity({1, 2, 0});
             rb->SetAngularVelocity({0.5f, 3, 0});
         },
         [](Rigidbody*) {}},
        {"drag",
         [](Rigidbody* rb) {
             rb->drag = 0.8f;
             rb->angularDrag = 2;
             rb->SetVelocity({3, 0, -1});
             rb->SetAngularVelocity({4, 0, 1});
         },
         [](Rigidbody*) {}},
        {"frozen axes",
         [](Rigidbody* rb) {
             rb->constraints = RigidbodyConstraints::FreezePositionX | RigidbodyConstraints::FreezeRotation;
             rb->SetVelocity({2, 1, 1});
             rb->SetAngularVelocity({1, 1, 1});
         },
         [](Rigidbody*) {}},
        {"no gravity, heavy",
         [](Rigidbody* rb) {
             rb->useGravity = false;
             rb->mass = 7;
             rb->SetVelocity({0, 0.5f, 0});
         },
         [](Rigidbody* rb) {
             // The force of 70 on a mass of 7 is an acceleration of 10, so a route that left out
             // the mass would end up far from the other.
             rb->AddForce({70, 0, 0});
         }},
        {"impulse and velocity change", [](Rigidbody*) {},
         [](Rigidbody* rb) {
             rb->AddForce({0, 3, 0}, ForceMode::Impulse);
             rb->AddForce({1, 0, 0}, ForceMode::VelocityChange);
         }},
        {"turned by a torque impulse", [](Rigidbody*) {},
         [](Rigidbody* rb) {
             rb->AddTorque({0, 0.01f, 0}, ForceMode::Impulse);
         }},
        {"put to sleep in the air",
         [](Rigidbody* rb) {
             rb->SetVelocity({0, 1, 0});
         },
         [](Rigidbody* rb) { rb->Sleep(); }},
        {"put to sleep and woken", [](Rigidbody*) {},
         [](Rigidbody* rb) {
             rb->Sleep();
             // Setting a velocity has to wake the sleeping body on both routes.
             rb->SetVelocity({0, 0, 2});
         }},
        {"hovering falls asleep",
         [](Rigidbody* rb) {
             rb->useGravity = false;
             // So slow, with gravity off, that the body should be judged at rest and put to sleep
             // while it hangs in the air.
             rb->SetVelocity({0.02f, 0, 0});
         },
         [](Rigidbody*) {}},
    };
    struct Result {
        Vector3 p, v;
        Quaternion q;
        bool sleeping, simulated;
        int flying;
    };
    auto run = [](const FlightCase& c, bool inBullet) {
        engine::ResetWorld();
        Physics::IgnoreLayerCollision(11, 11);
        // The layer decides the route: on 11, which ignores itself, the box has nothing it could
        // touch, while on 0 it could touch the other body.
        GameObject* go = Box("B", {0, 20, 0}, {0.3f, 0.1f, 0.2f}, nullptr, inBullet ? 0 : 11);
        go->transform()->SetRotation(Quaternion::Euler(10, 20, 30));
        Rigidbody* rb = Body(go);
        // Far enough away never to be reached, and without gravity. It is there only to be a body
        // that the first one could touch.
        if (inBullet) Body(Box("Other", {50, 20, 0}, {0.2f, 0.2f, 0.2f}))->useGravity = false;
        c.setup(rb);
        Steps(10);
        c.act(rb);
        Steps(30);
        return Result{go->transform()->position(),
                      rb->velocity(),
                      go->transform()->rotation(),
                      rb->IsSleeping(),
                      rb->simulated(),
                      physics::LastStats().flyingBodies};
    };
    for (const FlightCase& c : cases) {
        SCOPED_TRACE(c.name);
        Result bullet = run(c, true), flight = run(c, false);
        // These two counts prove that the runs took different routes; without them the comparison
        // could hold one route against itself.
        EXPECT_EQ(bullet.flying, 0);
        EXPECT_EQ(flight.flying, 1) << "flies while nothing is near";
        EXPECT_LT((flight.p - bullet.p).magnitude(), 2e-3f) << Str(flight.p) << " " << Str(bullet.p);
        EXPECT_LT((flight.v - bullet.v).magnitude(), 2e-3f) << Str(flight.v) << " " << Str(bullet.v);
        EXPECT_LT(Quaternion::Angle(flight.q, bullet.q), 0.2f);
        EXPECT_EQ(flight.sleeping, bullet.sleeping);
        EXPECT_TRUE(flight.simulated);
    }
}

struct LandingCase {
    const char* name;
    // Called after the note has its downward velocity, so a case may also change the note, for
    // example its layer.
    std::function<void(GameObject* note)> build;  // the note flies down from y 8 at 12 m/s
    std::function<void()> later;                  // at step 10 (y about 5)
    float restY;                                  // below -1: falls on (not below y -1)
};

// A body in flight must come back into full simulation in time when something it can touch is in
// its way, even if that thing turns up or moves there half way. What it cannot touch must not stop
// it.
TEST_F(PhysicsTest, BodiesInFlightLandOnWhatTheyCanTouch) {
    const LandingCase cases[] = {
        {"thin floor",
         [](GameObject*) {
             // The floor's top is 0 and the note is 0.02 thick, so it rests at 0.01.
             Box("Floor", {0, -0.05f, 0}, {4, 0.1f, 4});
         },
         [] {}, 0.01f},
        {"thin floor on an ignored layer",
         [](GameObject*) {
             Box("Floor", {0, -0.05f, 0}, {4, 0.1f, 4}, nullptr, 11);
         },
         [] {}, -2},
        {"a body it can touch appearing below it",
         [](GameObject* note) {
             note->SetLayer(0);
             Box("Floor", {0, -0.05f, 0}, {4, 0.1f, 4});
         },
         [] {
             // The top of this box is at 0.4, so the note ends half its thickness above it, at
             // 0.41.
             Body(Box("Below", {0, 0.2f, 0}, {1, 0.4f, 1}));
         },
         0.41f},
        {"a collider moved under it",
         [](GameObject*) {
             Box("Plate", {-3, 0, 0}, {1, 0.1f, 1});
         },
         [] {
             GameObject::Find("Plate")->transform()->SetPosition({0, 0, 0});
         },
         0.06f},
    };
    for (const LandingCase& c : cases) {
        SCOPED_TRACE(c.name);
        engine::ResetWorld();
        Physics::IgnoreLayerCollision(11, 11);
        GameObject* note = Box("Note", {0, 8, 0}, {0.3f, 0.02f, 0.15f}, nullptr, 11);
        Rigidbody* rb = Body(note);
        rb->SetVelocity({0, -12, 0});
        c.build(note);
        Steps(10);
        // Checked before the later action, so every case is known to start from a body that is
        // really in flight.
        EXPECT_EQ(physics::LastStats().flyingBodies, 1) << "nothing near yet";
        c.later();
        Steps(140);
        float y = note->transform()->position().y;
        if (c.restY < -1)
            EXPECT_LT(y, -1.0f);
        else
            EXPECT_NEAR(y, c.restY, 0.02f);
    }
}

// ---- the broadphase --------------------------------------------------------------------------

TEST_F(PhysicsTest, BodiesWhoseLayersIgnoreEachOtherNeverPairInBullet) {
    // Set before any note exists, so the notes are on a layer that ignores itself from their first
    // step.
    Physics::IgnoreLayerCollision(11, 11);
    Box("Floor", {0, -0.1f, 0}, {2, 0.2f, 2});
    std::vector<Rigidbody*> notes;
    for (int i = 0; i < 30; ++i) {  // one stack, every note overlapping the others as they land
        // Each note is 0.1 high but only 0.05 above the last, so neighbours overlap from the
        // start. That makes pairs certain if the layers were not looked at.
        GameObject* n = Box("N", {0, 0.05f + 0.05f * i, 0}, {0.3f, 0.1f, 0.2f}, nullptr, 11);
        notes.push_back(Body(n));
    }
    // Counts the pairs in Bullet's cache in which both sides are dynamic, read from flags kept in
    // each object's second user index. With no pair cache there can be no pairs, so it returns 0.
    auto bodyPairs = [] {
        int n = 0;
        physics::World& w = physics::Wd();
        if (!w.pairCache) return 0;
        btBroadphasePairArray& pairs = w.pairCache->getOverlappingPairArray();
        for (int i = 0; i < pairs.size(); ++i) {
            auto* a = static_cast<btCollisionObject*>(pairs[i].m_pProxy0->m_clientObject);
            auto* b = static_cast<btCollisionObject*>(pairs[i].m_pProxy1->m_clientObject);
            n += (a->getUserIndex2() & physics::kFlagDynamic) && (b->getUserIndex2() & physics::kFlagDynamic);
        }
        return n;
    };
    Steps(1);
    // A running total, read after the first step so that the difference taken later leaves out the
    // work of adding the notes.
    std::uint64_t offered = physics::Wd().broadphase->offered();
    for (int i = 0; i < 40; ++i) {
        Steps(1);
        ASSERT_EQ(bodyPairs(), 0) << "step " << i;
    }
    // Not even offered to the pair cache: the notes' boxes meet only the floor's.
    offered = physics::Wd().broadphase->offered() - offered;
    // Allows ten offers for each note over the 40 steps, 300 in all. Offering every pair of notes
    // just once would already be 30 x 29 / 2 = 435.
    EXPECT_LE(offered, 30u * 10u);
    // Each note rests at half its own height, all in the same place, since none of them holds
    // another up.
    for (Rigidbody* rb : notes)
        EXPECT_NEAR(rb->transform()->position().y, 0.05f, 0.01f) << "all on the floor";
    // Once the layer collides with itself they pair and push each other up the stack.
    Physics::IgnoreLayerCollision(11, 11, false);
    // Woken by hand, because notes that have been lying on the floor may be asleep by now.
    for (Rigidbody* rb : notes) rb->WakeUp();
    Steps(60);
    EXPECT_GT(bodyPairs(), 0);
    float top = 0;
    for (Rigidbody* rb : notes) top = std::max(top, rb->transform()->position().y);
    EXPECT_GT(top, 0.2f) << "pushed up the stack";
}

// ---- shapes and queries ------------------------------------------------------------------------

struct OverlapCase {
    const char* name;
    std::function<void(GameObject*)> shape;  // adds the collider to an object at the origin
    Vector3 position, euler;
    bool box;  // query: a 0.5 half-extent box at `query`, else a 0.25 sphere
    Vector3 query;
    bool overlaps;
};

// Most queries lie just on one side of touching, where a test by bounding boxes would answer
// differently. A box turned by 45 degrees reaches 0.707 along x, so a query box whose near face is
// at 0.65 overlaps it, while one near the corner of its bounds does not.
TEST_F(PhysicsTest, OverlapsUseTheExactShapes) {
    auto box = [](Vector3 size) {
        // The size is captured by value, since the returned function is called long after this one
        // has ended.
        return [size](GameObject* g) { g->AddComponent<BoxCollider>()->size = size; };
    };
    auto sphere = [](float r) {
        return [r](GameObject* g) { g->AddComponent<SphereCollider>()->radius = r; };
    };
    auto capsule = [](float r, float h, int dir) {
        return [r, h, dir](GameObject* g) {
            auto* c = g->AddComponent<CapsuleCollider>();
            c->radius = r;
            c->height = h;
            c->direction = dir;
        };
    };
    auto mesh = [](GameObject* g) {
        // The collider is given no mesh of its own and gets its shape from this filter, so the
        // filter is added first.
        g->AddComponent<MeshFilter>()->mesh = Mesh::Box();
        g->AddComponent<MeshCollider>();
    };
    // Some of the numbers: the sphere near the corner is 0.15 away on each axis, about 0.26 in
    // all, just over its radius of 0.25. The upright capsule's top is at 1.0, so a sphere at 1.2
    // reaches it, but moved 0.3 aside its centre is 0.54 from the cap's centre, more than the 0.5
    // of both radii.
    const OverlapCase cases[] = {
        {"boxes face to face", box({1, 1, 1}), {}, {}, true, {0.99f, 0, 0}, true},
        {"boxes apart", box({1, 1, 1}), {}, {}, true, {1.01f, 0, 0}, false},
        {"turned box misses where its bounds do not",
         box({1, 1, 1}),
         {},
         {0, 45, 0},
         true,
         {1.1f, 0, 1.1f},
         false},
        {"turned box reaches along its diagonal", box({1, 1, 1}), {}, {0, 45, 0}, true, {1.15f, 0, 0}, true},
        {"sphere near a box corner", box({1, 1, 1}), {}, {}, false, {0.65f, 0.65f, 0.65f}, false},
        {"sphere touching a box face", box({1, 1, 1}), {}, {}, false, {0.74f, 0, 0}, true},
        {"sphere and sphere", sphere(0.5f), {}, {}, false, {0.74f, 0, 0}, true},
        {"sphere and sphere apart", sphere(0.5f), {}, {}, false, {0.76f, 0, 0}, false},
        {"capsule end cap", capsule(0.25f, 2, 1), {}, {}, false, {0, 1.2f, 0}, true},
        {"beside the capsule's cap", capsule(0.25f, 2, 1), {}, {}, false, {0, 1.2f, 0.3f}, false},
        {"capsule side against a box", capsule(0.25f, 2, 0), {}, {}, true, {0, 0.74f, 0}, true},
        {"capsule along x misses a box beside its end",
         capsule(0.25f, 2, 0),
         {},
         {},
         true,
         {1.45f, 0.7f, 0},
         false},
        {"capsule tilted into a box corner",
         capsule(0.1f, 3, 1),
         {},
         {0, 0, 45},
         true,
         {-1.0f, 1.0f, 0},
         true},
        {"mesh collider is its bounds box", mesh, {}, {}, true, {0.99f, 0, 0}, true},
        {"mesh collider scaled by its transform", mesh, {}, {}, true, {0.8f, 0, 0}, false},
    };
    for (const OverlapCase& c : cases) {
        SCOPED_TRACE(c.name);
        engine::ResetWorld();
        GameObject* g = GameObject::Create("Shape");
        g->transform()->SetPositionAndRotation(c.position, Quaternion::Euler(c.euler));
        // Halves the mesh to a reach of 0.25 along x; the query box begins at 0.3 and must miss,
        // although it would hit the unscaled mesh.
        if (std::string(c.name).find("scaled") != std::string::npos)
            g->transform()->SetLocalScale({0.5f, 1, 1});
        c.shape(g);
        std::vector<Collider*> out;
        int n = c.box ? Physics::OverlapBox(c.query, {0.5f, 0.5f, 0.5f}, out)
                      : Physics::OverlapSphere(c.query, 0.25f, out);
        EXPECT_EQ(n > 0, c.overlaps);
    }
}

struct RayCase {
    const char* name;
    Ray ray;
    float maxDistance;
    int mask;
    QueryTriggerInteraction triggers;
    const char* hit;  // expected object, or null for a miss
    float distance;
    Vector3 normal;
};

// Each ray is checked for the object, distance and normal it should give. For the capsule cap, the
// ray passes 0.3 above the centre of a round end of radius 0.5, so it hits 0.4 before the middle:
// 8 - 0.4 = 7.6, with normal (0, 0.6, -0.8).
TEST_F(PhysicsTest, RaycastPicksTheNearestCollider) {
    // Three cups along +z (a box, a capsule on a scaled parent, a sphere on layer 9), a trigger
    // in front of them, a child collider of a body, and a far wall on the ignore-raycast layer.
    Box("Cup1", {0, 0, 5}, {1, 1, 1});
    GameObject* holder = GameObject::Create("Holder");
    holder->transform()->SetPosition({0, 0, 8});
    // The scale of 2 comes from the parent, so the capsule has to take its size from the whole
    // chain of transforms and not from its own.
    holder->transform()->SetLocalScale({2, 2, 2});
    GameObject* cup2 = GameObject::Create("Cup2", holder->transform());
    auto* cap = cup2->AddComponent<CapsuleCollider>();
    cap->radius = 0.25f;  // 0.5 in the world
    cap->height = 1.0f;
    GameObject* cup3 = GameObject::Create("Cup3");
    cup3->SetLayer(9);
    cup3->transform()->SetPosition({0, 0, 12});
    cup3->AddComponent<SphereCollider>()->radius = 0.5f;
    Trigger("Zone", {0, 0, 2}, {3, 3, 1});
    GameObject* bag = GameObject::Create("Bag");
    bag->transform()->SetPosition({5, 0, 5});
    Rigidbody* rb = bag->AddComponent<Rigidbody>();
    // Kinematic, so the bag stays in place during the step below.
    rb->isKinematic = true;
    Box("BagPart", {0, 0, 0}, {1, 1, 1}, bag->transform());
    Box("Wall", {0, 0, 20}, {10, 10, 1}, nullptr, Physics::kIgnoreRaycastLayer);
    Steps(1);

    const Vector3 o{0, 0, 0}, fwd{0, 0, 1};
    // One case uses a direction three units long and still expects 4.5, so distances are in world
    // units and not in multiples of the given vector. The ray that starts inside Cup1 must pass it
    // by and report Cup2, 2.5 further on.
    const RayCase cases[] = {
        {"nearest is the trigger by default",
         {o, fwd},
         Physics::kInfinity,
         Physics::kDefaultRaycastLayers,
         QueryTriggerInteraction::UseGlobal,
         "Zone",
         1.5f,
         {0, 0, -1}},
        {"triggers ignored",
         {o, fwd * 3},
         Physics::kInfinity,
         Physics::kDefaultRaycastLayers,
         QueryTriggerInteraction::Ignore,
         "Cup1",
         4.5f,
         {0, 0, -1}},
        {"mask skips layer 0",
         {o, fwd},
         Physics::kInfinity,
         LayerMask::Of(9),
         QueryTriggerInteraction::UseGlobal,
         "Cup3",
         11.5f,
         {0, 0, -1}},
        {"capsule cap, scaled by its parent",
         {{0, 0.8f, 0}, fwd},
         Physics::kInfinity,
         Physics::kDefaultRaycastLayers,
         QueryTriggerInteraction::Ignore,
         "Cup2",
         7.6f,
         {0, 0.6f, -0.8f}},
        {"capsule side",
         {{-5, 0, 8}, {1, 0, 0}},
         Physics::kInfinity,
         Physics::kDefaultRaycastLayers,
         QueryTriggerInteraction::Ignore,
         "Cup2",
         4.5f,
         {-1, 0, 0}},
        {"from the side",
         {{-5, 0, 5}, {1, 0, 0}},
         Physics::kInfinity,
         Physics::kDefaultRaycastLayers,
         QueryTriggerInteraction::Ignore,
         "Cup1",
         4.5f,
         {-1, 0, 0}},
        {"too short",
         {o, fwd},
         4.0f,
         Physics::kDefaultRaycastLayers,
         QueryTriggerInteraction::Ignore,
         nullptr,
         0,
         {}},
        {"pointing away",
         {o, -fwd},
         Physics::kInfinity,
         Physics::kAllLayers,
         QueryTriggerInteraction::Collide,
         nullptr,
         0,
         {}},
        {"ignore-raycast layer is not in the default mask",
         {{3, 3, 0}, fwd},
         Physics::kInfinity,
         Physics::kDefaultRaycastLayers,
         QueryTriggerInteraction::Ignore,
         nullptr,
         0,
         {}},
        {"...but in an explicit one",
         {{3, 3, 0}, fwd},
         Physics::kInfinity,
         Physics::kAllLayers,
         QueryTriggerInteraction::Ignore,
         "Wall",
         19.5f,
         {0, 0, -1}},
        {"starting inside a shape skips it",
         {{0, 0, 5}, fwd},
         Physics::kInfinity,
         Physics::kDefaultRaycastLayers,
         QueryTriggerInteraction::Ignore,
         "Cup2",
         2.5f,
         {0, 0, -1}},
        {"child collider of a body",
         {{5, 0, 0}, fwd},
         Physics::kInfinity,
         Physics::kDefaultRaycastLayers,
         QueryTriggerInteraction::Ignore,
         "BagPart",
         4.5f,
         {0, 0, -1}},
    };
    for (const RayCase& c : cases) {
        SCOPED_TRACE(c.name);
        RaycastHit hit;
        bool got = Physics::Raycast(c.ray, hit, c.maxDistance, c.mask, c.triggers);
        ASSERT_EQ(got, c.hit != nullptr);
        if (!got) continue;
        EXPECT_EQ(hit.collider->name(), c.hit);
        EXPECT_NEAR(hit.distance, c.distance, 0.03f);
        Vector3 dir = c.ray.direction.normalized();
        // The point and the distance must agree: walking that far along the unit direction has to
        // end at the point.
        EXPECT_NEAR((hit.point - (c.ray.origin + dir * hit.distance)).magnitude(), 0.0f, 1e-4f);
        if (c.normal != Vector3{}) {
            EXPECT_NEAR((hit.normal - c.normal).magnitude(), 0.0f, 1e-4f);
        }
    }
    // Body, transform, and every hit in order.
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({{5, 0, 0}, fwd}, hit));
    EXPECT_EQ(hit.rigidbody(), rb);
    // For a child collider the hit gives the transform of the body that owns it, not that of the
    // child; the collider's own name was checked in the table.
    EXPECT_EQ(hit.transform(), bag->transform());
    std::vector<RaycastHit> all;
    // Each collider on the line is listed once, nearest first, the trigger and the wall included
    // because the mask takes every layer.
    EXPECT_EQ(Physics::RaycastAll({o, fwd}, all, Physics::kInfinity, Physics::kAllLayers), 5);
    std::string names;
    for (const RaycastHit& h : all) names += h.collider->name() + " ";
    EXPECT_EQ(names, "Zone Cup1 Cup2 Cup3 Wall ");
    // Queries see placements made since the last step.
    GameObject::Find("Cup1")->transform()->SetPosition({0, 0, 3});
    ASSERT_TRUE(Physics::Raycast({o, fwd}, hit, Physics::kInfinity, Physics::kAllLayers,
                                 QueryTriggerInteraction::Ignore));
    EXPECT_NEAR(hit.distance, 2.5f, 1e-4f);
}

// ---- determinism -----------------------------------------------------------------------------

std::vector<float> RunPile(std::uint64_t seed) {
    // Starts from an empty world and then seeds Random, so that nothing left over from an earlier
    // run can influence this one.
    engine::ResetWorld();
    Random::InitState(seed);
    // Layer 11 must collide with itself here, as the test needs bodies that push each other
    // around.
    Physics::IgnoreLayerCollision(11, 11, false);
    GameObject* floor = GameObject::Create("Floor");
    floor->transform()->SetPosition({0, -0.1f, 0});
    floor->AddComponent<BoxCollider>()->size = {4, 0.2f, 4};
    GameObject* belt = GameObject::Create("Belt");
    belt->AddComponent<Mover>()->velocity = {0, 0, 0.5f};
    for (int i = 0; i < 20; ++i) {
        GameObject* s = GameObject::Create("Sheet", belt->transform());
        // The belt runs beside the floor and its sheets pass through the zone, so carried
        // colliders and trigger overlaps are at work while the pile settles.
        s->transform()->SetLocalPosition({2.5f, 0.1f, 0.3f * i});
        s->AddComponent<BoxCollider>()->size = {0.5f, 0.02f, 0.25f};
    }
    GameObject* zone = GameObject::Create("Zone");
    zone->transform()->SetPosition({2.5f, 0.1f, 5});
    auto* z = zone->AddComponent<BoxCollider>();
    z->isTrigger = true;
    z->size = {1, 1, 1};
    std::vector<Transform*> ts;
    for (int i = 0; i < 40; ++i) {
        GameObject* b = GameObject::Create("B");
        b->SetLayer(11);
        b->transform()->SetPositionAndRotation(
            {Random::Range(-1.0f, 1.0f), 0.5f + 0.3f * i, Random::Range(-1.0f, 1.0f)},
            Quaternion::Euler(Random::Range(0.0f, 360.0f), Random::Range(0.0f, 360.0f), 0));
        b->AddComponent<BoxCollider>()->size = {0.3f, 0.1f, 0.2f};
        b->AddComponent<Rigidbody>();
        ts.push_back(b->transform());
    }
    for (int i = 0; i < 150; ++i) engine::Frame(Time::fixedDeltaTime());
    std::vector<float> out;
    for (Transform* t : ts) {
        Vector3 p = t->position();
        Quaternion q = t->rotation();
        // Seven numbers for each body, always in the order of creation, so two results can be
        // compared byte by byte.
        out.insert(out.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
    }
    return out;
}

TEST_F(PhysicsTest, SameSeedAndInputsGiveTheSameResultBitForBit) {
    std::vector<float> a = RunPile(7), b = RunPile(7), c = RunPile(8);
    // The sizes must match before memcmp, which reads as many bytes from b as a has.
    ASSERT_EQ(a.size(), b.size());
    // Compares bytes and not values, so even a difference in the last bit of one number fails.
    EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0);
    EXPECT_NE(std::memcmp(a.data(), c.data(), a.size() * sizeof(float)), 0) << "the seed matters";
}

}  // namespace
