// The engine core: lifecycle order, timed sequences under time scales, delayed calls,
// Instantiate with remapped references, scene loads, Refs and transforms.
#include <cmath>
#include <string>
#include <vector>

#include "engine/world_internal.h"
#include "fixture.h"

namespace {

// The shared log of lifecycle calls, in the order they happen across all Recorders. Tests clear it
// between steps so that each comparison covers one step only.
std::vector<std::string> g_events;

// Logs each lifecycle call under its label, so a test can compare the order of calls over several
// objects as one string.
class Recorder : public Component {
    COMPONENT(Recorder)
public:
    std::string label = "r";
    int updates = 0;
    Ref<Recorder> peer;
    Ref<GameObject> other;
    void Awake() override {
        // The peer's label is logged to show what Awake could see at that moment: none means the
        // reference was not yet set.
        g_events.push_back(label + ".Awake(peer=" + (peer ? peer->label : "none") + ")");
    }
    void OnEnable() override { g_events.push_back(label + ".OnEnable"); }
    void Start() override { g_events.push_back(label + ".Start"); }
    void Update() override {
        // Only the first update enters the log, or longer runs would flood it; updates still
        // counts them all.
        if (updates++ == 0) g_events.push_back(label + ".Update");
    }
    void OnDisable() override { g_events.push_back(label + ".OnDisable"); }
    void OnDestroy() override { g_events.push_back(label + ".OnDestroy"); }
    void 打印() { g_events.push_back(label + ".打印"); }
    void Tick() { g_events.push_back(label + ".Tick"); }
    static void Reflect(TypeBuilder<Recorder>& t) {
        t.Field("label", &Recorder::label)
            .Field("updates", &Recorder::updates)
            .Method("打印", &Recorder::打印)
            .Method("Tick", &Recorder::Tick);
    }
};
REGISTER_TYPE(Recorder);

// Holds small sequences that note when they resume, so that tests can check the order and time of
// each step from outside.
class Sequencer : public Component {
    COMPONENT(Sequencer)
public:
    std::vector<double> marks;  // game time at each resume
    std::vector<double> realMarks;
    // Each finished wait adds one entry to both lists, game time and real time, so the two stay
    // the same length unless another sequence writes too.
    Co WaitGame(float s, int times) {
        for (int i = 0; i < times; ++i) {
            co_await WaitForSeconds(s);
            marks.push_back(Time::time());
            realMarks.push_back(Time::realtimeSinceStartup());
        }
    }
    Co WaitReal(float s) {
        co_await WaitForSecondsRealtime(s);
        realMarks.push_back(Time::realtimeSinceStartup());
    }
    // Marks tag before its wait and tag + 1 after it, which shows in which frame each half ran.
    Co Child(int tag) {
        marks.push_back(tag);
        co_await NextFrame();
        marks.push_back(tag + 1);
    }
    // Waits for each child to finish before it starts the next, and marks 99 when both are done.
    Co Parent() {
        co_await Child(10);
        co_await Child(20);
        marks.push_back(99);
    }
    bool flag = false;
    // Records the frame number in which the predicate was first seen to be true.
    Co Until() {
        co_await WaitUntil([this] { return flag; });
        marks.push_back(Time::frameCount());
    }
};

struct Ids {
    // Puts a space after every entry, the last one included, which is why the expected strings end
    // in a space.
    static std::string Of(const std::vector<std::string>& v) {
        std::string s;
        for (const auto& e : v) s += e + " ";
        return s;
    }
};

}  // namespace

// The log is cleared after the base class's set-up, so neither that work nor an earlier test
// leaves entries in it.
class CoreTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        g_events.clear();
    }
};

TEST_F(CoreTest, BuiltObjectsWakeAfterEveryFieldIsSetAndStartBeforeTheirFirstUpdate) {
    // Between BeginBuild and EndBuild new components do not wake, which leaves time to fill in
    // labels and references first.
    engine::BeginBuild();
    GameObject* a = GameObject::Create("a");
    GameObject* b = GameObject::Create("b");
    auto* ra = a->AddComponent<Recorder>();
    auto* rb = b->AddComponent<Recorder>();
    ra->label = "A";
    rb->label = "B";
    ra->peer = rb;  // set after AddComponent: Awake must already see it
    engine::EndBuild();
    // Each object gets Awake and OnEnable together before the next one wakes. A nevertheless sees
    // B as its peer, since the reference was set before either woke.
    EXPECT_EQ(Ids::Of(g_events), "A.Awake(peer=B) A.OnEnable B.Awake(peer=none) B.OnEnable ");
    g_events.clear();
    Frames(1);
    // Both Starts come before the first Update of either, so an Update may rely on what another
    // object's Start has done.
    EXPECT_EQ(Ids::Of(g_events), "A.Start B.Start A.Update B.Update ");
    g_events.clear();
    // Deactivation calls OnDisable at once, whereas Destroy only marks the object, and B stays
    // reachable through the Ref until the frame ends.
    a->SetActive(false);
    Destroy(b);
    EXPECT_EQ(Ids::Of(g_events), "A.OnDisable ");  // the destroy waits for the end of the frame
    EXPECT_TRUE(ra->peer);
    Frames(1);
    // The destroyed object is disabled before OnDestroy is called. There is no second A.OnDisable,
    // as A was already inactive.
    EXPECT_EQ(Ids::Of(g_events), "A.OnDisable B.OnDisable B.OnDestroy ");
    EXPECT_FALSE(ra->peer) << "a Ref reads null once its target is destroyed";
    EXPECT_EQ(ra->updates, 1) << "an inactive object gets no updates";
}

TEST_F(CoreTest, InactiveObjectsWakeOnlyWhenFirstActivated) {
    GameObject* parent = GameObject::Create("p");
    parent->SetActive(false);
    // The child itself is switched on, but a parent that is off makes it inactive in the
    // hierarchy, and that is what holds back Awake.
    GameObject* child = GameObject::Create("c", parent->transform());
    child->AddComponent<Recorder>()->label = "C";
    EXPECT_TRUE(g_events.empty());
    EXPECT_FALSE(child->activeInHierarchy());
    parent->SetActive(true);
    EXPECT_EQ(Ids::Of(g_events), "C.Awake(peer=none) C.OnEnable ");
    g_events.clear();
    // Switching the parent off and on reaches the child's component through OnDisable and
    // OnEnable.
    parent->SetActive(false);
    parent->SetActive(true);
    EXPECT_EQ(Ids::Of(g_events), "C.OnDisable C.OnEnable ") << "Awake runs once";
}

// Has no Update of its own, so it gives the update list nothing to call.
class Idle : public Component {
    COMPONENT(Idle)
};

TEST_F(CoreTest, ComponentsWithoutUpdateLeaveTheUpdateList) {
    GameObject* go = GameObject::Create("many");
    for (int i = 0; i < 50; ++i) go->AddComponent<Idle>();
    auto* r = go->AddComponent<Recorder>();
    Frames(3);
    EXPECT_EQ(r->updates, 3);
    // The object holds 51 components, yet one entry is left. Otherwise every idle component would
    // cost a call in each frame.
    EXPECT_EQ(engine::W().updates.size(), 1u) << "only the component that overrides Update stays";
    // Reactivation must not leave the idle components on the list for good: after one more frame
    // it is back to one entry and the Recorder has its fourth update, so it was not listed twice.
    go->SetActive(false);
    go->SetActive(true);
    Frames(1);
    EXPECT_EQ(engine::W().updates.size(), 1u);
    EXPECT_EQ(r->updates, 4);
}

// The expected real time is wait divided by scale: 1.0 / 2.0 and 1.75 / 3.5 both give 0.5. At
// scale 0 game time stands still and the wait never ends.
struct ScaleCase {
    float scale;
    float wait;
    double expectedReal;  // real seconds until the wait ends (-1: never)
};

void PrintTo(const ScaleCase& c, std::ostream* os) { *os << "scale " << c.scale << ", wait " << c.wait; }

// Takes the parameter through WithParamInterface because the fixture base already comes from
// CoreTest; TestWithParam would bring in a second one.
class CoroutineScaleTest : public CoreTest, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(CoroutineScaleTest, GameTimeWaitsFollowTheTimeScale) {
    const ScaleCase& c = GetParam();
    auto* s = GameObject::Create("s")->AddComponent<Sequencer>();
    Time::SetTimeScale(c.scale);
    double start = Time::realtimeSinceStartup();
    s->StartCoroutine(s->WaitGame(c.wait, 1));
    Seconds(3.0);
    // At scale 0 the three real seconds pass without a mark. In the other rows they are well
    // beyond the half second needed.
    if (c.expectedReal < 0) {
        EXPECT_TRUE(s->marks.empty());
    } else {
        ASSERT_EQ(s->marks.size(), 1u);
        // A wait ends on a frame and not at the exact moment, hence the tolerance of 1.5 / 120, or
        // 0.0125 seconds. The next check makes sure that it did not end early in game time.
        EXPECT_NEAR(s->realMarks[0] - start, c.expectedReal, 1.5 / 120.0);
        EXPECT_GE(s->marks[0], c.wait - 1e-6);
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, CoroutineScaleTest,
                         ::testing::Values(ScaleCase{0.0f, 0.5f, -1}, ScaleCase{1.0f, 0.5f, 0.5},
                                           ScaleCase{2.0f, 1.0f, 0.5}, ScaleCase{3.5f, 1.75f, 0.5}),
                         [](const auto& info) {
                             // Multiplying by ten removes the decimal point, which a test name may
                             // not contain: 3.5 becomes scale35tenths.
                             return "scale" + std::to_string(static_cast<int>(info.param.scale * 10)) +
                                    "tenths";
                         });

TEST_F(CoreTest, RealtimeWaitsIgnoreTheTimeScale) {
    auto* s = GameObject::Create("s")->AddComponent<Sequencer>();
    // The same real wait of 0.25 seconds must come out at each scale, even at 0, where a game time
    // wait would hang.
    for (float scale : {0.0f, 1.0f, 3.5f}) {
        Time::SetTimeScale(scale);
        // The component is reused for every scale, so the old mark has to go before exactly one
        // new one is expected.
        s->realMarks.clear();
        double start = Time::realtimeSinceStartup();
        s->StartCoroutine(s->WaitReal(0.25f));
        Seconds(0.5);
        ASSERT_EQ(s->realMarks.size(), 1u) << "scale " << scale;
        EXPECT_NEAR(s->realMarks[0] - start, 0.25, 1.5 / 120.0) << "scale " << scale;
    }
}

TEST_F(CoreTest, NestedSequencesRunInOrderAndStopWithTheirOwner) {
    GameObject* go = GameObject::Create("s");
    auto* s = go->AddComponent<Sequencer>();
    s->StartCoroutine(s->Parent());
    // StartCoroutine runs the body at once up to its first wait, so 10 is there before any frame
    // has passed.
    EXPECT_EQ(s->marks, (std::vector<double>{10}));
    Frames(1);
    // One frame ends the first child, resumes the parent and starts the second child, with no
    // frame lost between them: 11 and 20 arrive together.
    EXPECT_EQ(s->marks, (std::vector<double>{10, 11, 20}));
    Frames(1);
    EXPECT_EQ(s->marks, (std::vector<double>{10, 11, 20, 21, 99}));

    s->marks.clear();
    s->StartCoroutine(s->WaitGame(0.1f, 100));
    Seconds(0.35);
    go->SetActive(false);  // deactivation stops the sequence for good
    go->SetActive(true);
    Seconds(1.0);
    // Waits of 0.1 seconds fit three times into 0.35. The following full second adds nothing,
    // because reactivating the object does not bring a stopped sequence back.
    EXPECT_EQ(s->marks.size(), 3u);

    s->marks.clear();
    s->StartCoroutine(s->Until());
    Frames(5);
    EXPECT_TRUE(s->marks.empty());
    s->flag = true;
    // The flag is set between frames, so the predicate is first seen true in the next one. The
    // second frame below shows that the mark is made once only.
    long long expectFrame = Time::frameCount() + 1;
    Frames(2);
    EXPECT_EQ(s->marks, (std::vector<double>{static_cast<double>(expectFrame)}));
}

TEST_F(CoreTest, StopCoroutineAndStopAll) {
    auto* s = GameObject::Create("s")->AddComponent<Sequencer>();
    Coroutine a = s->StartCoroutine(s->WaitGame(0.1f, 100));
    s->StartCoroutine(s->WaitReal(0.5f));
    Seconds(0.25);
    s->StopCoroutine(a);
    // Remembers how many waits had ended at the stop; the count must not grow in the second that
    // follows.
    std::size_t n = s->marks.size();
    Seconds(1.0);
    EXPECT_EQ(s->marks.size(), n);
    // WaitGame also writes to realMarks, one entry per mark, so the one extra entry is the end of
    // the 0.5 second real wait.
    EXPECT_EQ(s->realMarks.size(), n + 1) << "the other sequence went on";
    s->StartCoroutine(s->WaitGame(0.1f, 100));
    // Stops the new sequence before its first wait is over, so marks stays at n.
    s->StopAllCoroutines();
    Seconds(1.0);
    EXPECT_EQ(s->marks.size(), n);
}

TEST_F(CoreTest, DelayedCallsByNameAndTheirCancellation) {
    auto* r = GameObject::Create("r")->AddComponent<Recorder>();
    r->label = "R";
    // One frame lets Start and the first Update reach the log, so that clearing it leaves delayed
    // calls as the only new entries.
    Frames(1);
    g_events.clear();
    r->Invoke("打印", 0.5f);
    // Asked for second but due first: calls run by their delay, not in the order of the requests.
    // After 0.3 seconds only Tick has run and the other call is still pending.
    r->Invoke("Tick", 0.25f);
    EXPECT_TRUE(r->IsInvoking("打印"));
    Seconds(0.3);
    EXPECT_EQ(Ids::Of(g_events), "R.Tick ");
    r->CancelInvoke("打印");
    EXPECT_FALSE(r->IsInvoking("打印"));
    Seconds(0.5);
    EXPECT_EQ(Ids::Of(g_events), "R.Tick ");

    g_events.clear();
    // The first call comes after 0.1 seconds and the others every 0.1 after that. At scale 2 the
    // 0.26 real seconds make 0.52 of game time, so calls fall at 0.1, 0.2, 0.3, 0.4 and 0.5.
    r->InvokeRepeating("Tick", 0.1f, 0.1f);
    Time::SetTimeScale(2.0f);
    Seconds(0.26);  // 0.52 s of game time
    EXPECT_EQ(g_events.size(), 5u);
    // Without a name it cancels all pending calls of this component.
    r->CancelInvoke();
    Seconds(1.0);
    EXPECT_EQ(g_events.size(), 5u);

    // The unknown name is reported by Invoke itself: the message is checked before any frame has
    // run.
    r->Invoke("NoSuchMethod", 0.1f);
    EXPECT_EQ(Log::Count("Trying to Invoke method: Recorder.NoSuchMethod couldn't be called."), 1u);

    // A delayed call survives deactivation; it dies with its owner.
    g_events.clear();
    r->Invoke("Tick", 0.1f);
    r->gameObject()->SetActive(false);
    Seconds(0.2);
    EXPECT_EQ(Ids::Of(g_events), "R.OnDisable R.Tick ");
    // An inactive object still accepts a delayed call, but the destroy at the end of the frame
    // comes before the call is due, so no second Tick is logged. OnDisable is missing too, as the
    // object was already disabled.
    r->Invoke("Tick", 0.1f);
    Destroy(r->gameObject());
    Seconds(0.3);
    EXPECT_EQ(Ids::Of(g_events), "R.OnDisable R.Tick R.OnDestroy ");
}

TEST_F(CoreTest, InstantiateCopiesTheTreeAndRemapsInnerReferences) {
    GameObject* outside = GameObject::Create("outside");
    // A template is a tree that serves only as a source for copies, so its components must not run
    // any lifecycle calls.
    GameObject* tpl = Resources::CreateTemplate("note");
    GameObject* face = GameObject::Create("face", tpl->transform());
    face->transform()->SetLocalPosition({0, 1, 0});
    auto* rootRec = tpl->AddComponent<Recorder>();
    auto* faceRec = face->AddComponent<Recorder>();
    rootRec->label = "root";
    faceRec->label = "face";
    rootRec->peer = faceRec;   // inside the tree: remapped
    rootRec->other = outside;  // outside the tree: kept
    // The two records point at each other, so remapping has to cope with a cycle and with a
    // reference to an object that comes later in the copy.
    faceRec->peer = rootRec;
    EXPECT_TRUE(g_events.empty()) << "templates never wake";

    // The position applies to the copy's root. The face keeps its local offset of (0, 1, 0) and so
    // ends up at (5, 1, 0) in the world.
    GameObject* copy = Instantiate(tpl, Vector3{5, 0, 0}, Quaternion::identity());
    auto* copyRoot = copy->GetComponent<Recorder>();
    // Looks the child up by name below the copy, so the pointer cannot be the template's own face.
    auto* copyFace = copy->transform()->Find("face")->gameObject()->GetComponent<Recorder>();
    ASSERT_NE(copyRoot, rootRec);
    EXPECT_EQ(copyRoot->peer.get(), copyFace);
    EXPECT_EQ(copyFace->peer.get(), copyRoot);
    EXPECT_EQ(copyRoot->other.get(), outside);
    EXPECT_EQ(copyRoot->label, "root");
    EXPECT_FALSE(copy->isTemplate());
    EXPECT_TRUE(copy->activeInHierarchy());
    Vector3 p = copyFace->transform()->position();
    EXPECT_FLOAT_EQ(p.x, 5);
    EXPECT_FLOAT_EQ(p.y, 1);
    // Both copies woke after the whole tree was copied: the root's Awake saw the remapped peer.
    EXPECT_EQ(Ids::Of(g_events), "root.Awake(peer=face) root.OnEnable face.Awake(peer=root) face.OnEnable ");
    EXPECT_EQ(rootRec->peer.get(), faceRec) << "the template is untouched";

    // Given a component, Instantiate copies its whole object and returns the matching component of
    // the copy.
    auto* twin = Instantiate(faceRec);
    ASSERT_NE(twin, nullptr);
    EXPECT_EQ(twin->label, "face");
    EXPECT_EQ(twin->peer.get(), rootRec) << "the root is outside a copy of the child";
}

TEST_F(CoreTest, SceneLoadsHappenAtTheEndOfTheFrameAndKeepSurvivors) {
    // A scene is registered as an index, a name and a function that builds its objects, and
    // LoadScene takes either of the first two.
    SceneManager::Register(
        7, "Seven", [](Scene&) { GameObject::Create("seven-root")->AddComponent<Recorder>()->label = "S7"; });
    SceneManager::Register(8, "Eight", [](Scene&) { GameObject::Create("eight-root"); });
    ASSERT_TRUE(SceneManager::LoadScene("Seven"));
    EXPECT_EQ(GameObject::Find("seven-root"), nullptr) << "not before the end of the frame";
    Frames(1);
    EXPECT_NE(GameObject::Find("seven-root"), nullptr);
    EXPECT_EQ(SceneManager::GetActiveScene().name, "Seven");

    GameObject* keeper = GameObject::Create("keeper");
    // Takes the object out of the scene's fate, so the load below destroys seven-root but not the
    // keeper.
    DontDestroyOnLoad(keeper);
    // Held as a Ref and not as a pointer, since the object is gone after the load and only a Ref
    // can be asked about that.
    Ref<GameObject> seven = GameObject::Find("seven-root");
    g_events.clear();
    ASSERT_TRUE(SceneManager::LoadScene(8));
    Frames(1);
    EXPECT_FALSE(seven);
    // The new scene runs its last frame in full; the swap comes at its end.
    EXPECT_EQ(Ids::Of(g_events), "S7.Start S7.Update S7.OnDisable S7.OnDestroy ");
    EXPECT_NE(GameObject::Find("keeper"), nullptr);
    EXPECT_NE(GameObject::Find("eight-root"), nullptr);
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex, 8);

    // An index nobody registered is refused with false and a message, and the active scene stays
    // as it is.
    EXPECT_FALSE(SceneManager::LoadScene(42));
    EXPECT_EQ(Log::Count("Scene with build index 42 couldn't be loaded"), 1u);

    auto op = SceneManager::LoadSceneAsync(7);
    ASSERT_TRUE(op);
    // With activation held back, loading stops at 0.9 and isDone stays false however many frames
    // pass, while the old scene remains active. Once it is allowed, a single frame completes the
    // swap.
    op->allowSceneActivation = false;
    Frames(3);
    EXPECT_FLOAT_EQ(op->progress, 0.9f);
    EXPECT_FALSE(op->isDone);
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex, 8);
    op->allowSceneActivation = true;
    Frames(1);
    EXPECT_TRUE(op->isDone);
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex, 7);
}

TEST_F(CoreTest, TransformsKeepWorldOrLocalPlacementWhenReparented) {
    GameObject* parent = GameObject::Create("p");
    parent->transform()->SetPosition({10, 0, 0});
    parent->transform()->SetLocalRotation(Quaternion::Euler(0, 90, 0));
    parent->transform()->SetLocalScale({2, 2, 2});
    GameObject* child = GameObject::Create("c");
    child->transform()->SetPosition({10, 0, 4});

    // With true the world position is kept and the local one is computed: the offset (0, 0, 4)
    // turned back by 90 degrees is (-4, 0, 0), and halved for the scale it is (-2, 0, 0).
    child->transform()->SetParent(parent->transform(), true);
    Vector3 w = child->transform()->position();
    EXPECT_NEAR(w.x, 10, 1e-5);
    EXPECT_NEAR(w.z, 4, 1e-5);
    Vector3 l = child->transform()->localPosition();
    EXPECT_NEAR(l.x, -2, 1e-5) << "(0,0,4) seen from a parent turned 90 degrees and scaled 2";
    EXPECT_NEAR(l.z, 0, 1e-5);

    // With false the local values stay and are read in the new frame. Without a parent local and
    // world are the same, so the child jumps to x = -2.
    child->transform()->SetParent(nullptr, false);
    EXPECT_NEAR(child->transform()->position().x, -2, 1e-5) << "local placement kept";

    // Euler round trip and directions.
    Quaternion q = Quaternion::Euler(30, 45, 60);
    Vector3 e = q.eulerAngles();
    EXPECT_NEAR(e.x, 30, 1e-3);
    EXPECT_NEAR(e.y, 45, 1e-3);
    EXPECT_NEAR(e.z, 60, 1e-3);
    Vector3 f = Quaternion::Euler(0, 90, 0) * Vector3::forward();
    EXPECT_NEAR(f.x, 1, 1e-6);
    // Out to world space and back must return the same point, with the parent's move, turn and
    // scale all undone.
    Vector3 back = parent->transform()->InverseTransformPoint(parent->transform()->TransformPoint({1, 2, 3}));
    EXPECT_NEAR(back.y, 2, 1e-5);
    EXPECT_NEAR(back.z, 3, 1e-5);

    GameObject* grandchild = GameObject::Create("g", child->transform());
    child->transform()->SetParent(parent->transform(), false);
    // parent is already above child and grandchild, so this would close a loop and any walk up the
    // ancestors would never end. The call must leave the parent unset and log a message.
    parent->transform()->SetParent(grandchild->transform(), true);
    EXPECT_EQ(parent->transform()->parent(), nullptr) << "a cycle is refused";
    EXPECT_EQ(Log::Count("cannot become a child of its own descendant"), 1u);
}

// A move marks what lies below lazily: whatever is looked at, whenever, sees every move of every
// ancestor, in its world placement and in its version.
TEST_F(CoreTest, TransformsSeeEveryAncestorMoveHoweverLateTheyLook) {
    Transform* root = GameObject::Create("root")->transform();
    Transform* a = GameObject::Create("a", root)->transform();
    Transform* b = GameObject::Create("b", a)->transform();
    Transform* c = GameObject::Create("c", b)->transform();
    Transform* side = GameObject::Create("side", a)->transform();
    a->SetLocalPosition({0, 1, 0});
    b->SetLocalPosition({0, 0, 1});
    c->SetLocalPosition({1, 0, 0});
    float x = 0;
    // Moves add up, so x is the root's position at every point: after 1, 2 and 3 it stands at 6.
    auto moveRoot = [&](float dx) {
        x += dx;
        root->SetPosition({x, 0, 0});
    };
    // Each level offsets another axis, a on y, b on z and c on x, so c must be at (x + 1, 1, 1). A
    // level that was left out would show up in its own axis.
    auto expectC = [&](const char* when) {
        SCOPED_TRACE(when);
        const Vector3 p = c->position();
        EXPECT_NEAR(p.x, x + 1, 1e-5);
        EXPECT_NEAR(p.y, 1, 1e-5);
        EXPECT_NEAR(p.z, 1, 1e-5);
    };

    // The version lets a user of a transform notice movement without comparing positions. The
    // tests ask only that it differs, not by how much.
    std::uint32_t seen = c->version();
    moveRoot(1);
    moveRoot(2);
    EXPECT_NE(c->version(), seen) << "moves nobody looked at in between";
    expectC("after two unseen moves");

    seen = c->version();
    moveRoot(3);
    // expectC has just brought c up to date, so this move has to mark it again.
    EXPECT_NE(c->version(), seen) << "a move right after a look";
    seen = c->version();

    // Looking at one branch only: the other still hears the next moves.
    (void)side->position();
    // side and c part ways at a. Looking at side brings their common ancestors up to date while c
    // remains unseen, and that must not hide later moves from c.
    moveRoot(4);
    (void)b->position();
    moveRoot(5);
    EXPECT_NE(c->version(), seen);
    expectC("after looks at other transforms only");

    // A middle transform moves, then the root.
    a->SetLocalPosition({0, 1, 0});
    moveRoot(6);
    expectC("after the middle and the root moved");

    // A child joining a branch nobody looked at since it moved follows the next moves too.
    moveRoot(7);
    Transform* late = GameObject::Create("late")->transform();
    // Joins with local placement kept, at no offset from c, so its world x must equal c's, x + 1.
    late->SetParent(c, false);
    const std::uint32_t lateSeen = late->version();
    moveRoot(8);
    EXPECT_NE(late->version(), lateSeen);
    EXPECT_NEAR(late->position().x, x + 1, 1e-5);
    expectC("after a child joined");
}

TEST_F(CoreTest, FindByPathAndTags) {
    GameObject* ui = GameObject::Create("UIRoot");
    // The inner Create runs first and supplies the panel's transform as the button's parent, which
    // gives the path UIRoot/Panel/Buy.
    GameObject* btn = GameObject::Create("Buy", GameObject::Create("Panel", ui->transform())->transform());
    btn->tag = "Button";
    EXPECT_EQ(engine::FindByPath("UIRoot/Panel/Buy"), btn);
    EXPECT_EQ(GameObject::Find("UIRoot/Panel/Buy"), btn);
    EXPECT_EQ(GameObject::FindWithTag("Button"), btn);
    // Switching off the root is enough to hide the button from Find, although the button itself
    // was never switched off.
    ui->SetActive(false);
    EXPECT_EQ(GameObject::Find("Buy"), nullptr) << "Find sees active objects only";
    EXPECT_EQ(engine::FindByPath("UIRoot/Panel/Buy"), btn) << "paths see inactive ones";
    EXPECT_EQ(btn->path(), "UIRoot/Panel/Buy");
}

namespace {
struct Flag {
    bool done = false;
};
class Waiter : public Component {
    COMPONENT(Waiter)
public:
    int finished = 0;
    // Both parameters are taken by value and so live in the coroutine's frame until it ends. The
    // predicates hold plain pointers, which stay valid because first and second keep the flags
    // alive across the waits.
    Co Twice(std::shared_ptr<Flag> a, std::shared_ptr<Flag> b) {
        auto first = a;
        co_await WaitUntil([f = first.get()] { return f->done; });
        auto second = b;
        co_await WaitUntil([s = second.get()] { return s->done; });
        ++finished;
    }
};
}  // namespace

TEST_F(CoreTest, PredicateWaitsKeepTheirCapturesAliveExactlyAsLongAsNeeded) {
    auto* w = GameObject::Create("w")->AddComponent<Waiter>();
    auto a = std::make_shared<Flag>(), b = std::make_shared<Flag>();
    w->StartCoroutine(w->Twice(a, b));
    Frames(2);
    // The raw pointer in the predicate adds nothing to the count. A higher number would mean that
    // the frame's contents were copied, a lower one that something was released too early.
    EXPECT_EQ(a.use_count(), 3) << "the test, the frame's parameter and its local";
    a->done = true;
    Frames(2);
    // The first wait is over, but first remains in scope until the body ends, so the count must
    // not drop yet.
    EXPECT_EQ(a.use_count(), 3);
    EXPECT_EQ(w->finished, 0);
    b->done = true;
    Frames(2);
    EXPECT_EQ(w->finished, 1);
    EXPECT_EQ(a.use_count(), 1) << "the finished frame released everything once";
    EXPECT_EQ(b.use_count(), 1);
}

namespace {

// A local of a sequence whose destructor starts a sequence elsewhere and stops the sequences
// of another component, as game code reached from a destructor may.
class Meddler : public Component {
    COMPONENT(Meddler)
public:
    // Both pointers are optional, and the Guard checks each before using it.
    Meddler* victim = nullptr;
    Meddler* heir = nullptr;
    // Shared by all instances. It goes up when a body starts and down in its Guard's destructor,
    // so 0 at the end means that no frame was leaked or destroyed twice.
    static inline int frames = 0;  // frames alive
    struct Guard {
        Meddler* self;
        // Runs while the scheduler is taking a frame apart, and calls back into that scheduler to
        // stop and start routines. A Guard without self only counts, so ending a Wait sets off
        // nothing further.
        ~Guard() {
            --frames;
            if (!self) return;
            if (self->victim) engine::StopRoutinesOf(self->victim);
            if (self->heir && self->heir->gameObject()->activeInHierarchy())
                self->heir->StartCoroutine(Wait());
        }
    };
    // Never finishes by itself, so its frame goes away only when it is stopped or its owner is
    // torn down.
    static Co Wait() {
        Guard g{nullptr};
        ++frames;
        while (true) co_await NextFrame();
    }
    Co Meddle() {
        Guard g{this};
        ++frames;
        while (true) co_await WaitForSeconds(1);
    }
};
REGISTER_TYPE(Meddler);

}  // namespace

// Routine records once went missing (LeakSanitizer: one per process) when frames were destroyed
// while the scheduler walked its lists.
TEST_F(CoreTest, FrameDestructorsThatStartAndStopRoutinesLoseNoRecord) {
    Meddler::frames = 0;
    auto* victim = GameObject::Create("victim")->AddComponent<Meddler>();
    auto* heir = GameObject::Create("heir")->AddComponent<Meddler>();
    GameObject* owner = GameObject::Create("owner");
    auto* m = owner->AddComponent<Meddler>();
    m->victim = victim;
    m->heir = heir;
    // Leaves six routines running, three on the victim and three on m, so several frames are
    // destroyed in one pass below.
    for (int i = 0; i < 3; ++i) {
        victim->StartCoroutine(Meddler::Wait());
        m->StartCoroutine(m->Meddle());
    }
    Frames(2);
    owner->SetActive(false);  // its frames go, stopping the victim's and starting the heir's
    Frames(2);
    // Of the six, m's three end with the deactivation, and the first of their Guards stops the
    // victim's three. Each of m's Guards also starts one Wait on the heir, which makes 6 - 3 - 3 +
    // 3 = 3.
    EXPECT_EQ(engine::CountRoutines().active, 3u) << "the heir's three";
    engine::ResetWorld();
    const engine::RoutineCounts c = engine::CountRoutines();
    EXPECT_EQ(c.active, 0u);
    // Compares two counts instead of naming a number, since how many records were ever made does
    // not matter, only that none is missing from the spare ones.
    EXPECT_EQ(c.spare, c.records) << "every record is back for reuse";
    EXPECT_EQ(Meddler::frames, 0) << "every frame was destroyed";
}
