// The fly-to-counter effect: icons fly on real time while the game is frozen, the callback runs
// once after the slowest icon, each variant's arrival action and timing, the draw order, and
// nothing at all without a camera or the "UIRoot" canvas.
#include <algorithm>
#include <vector>

#include "effects/EffectManagerFly.h"
#include "engine/world_internal.h"
#include "fixture.h"
#include "platform/application.h"
#include "platform/camera.h"
#include "platform/ui.h"
#include "shell/MultiHaptic.h"

namespace {

// The unlock bar as the effect sees it: a component with a registered "RealAnims".
class TestUnlockBar : public Component {
    COMPONENT(TestUnlockBar)
public:
    int calls = 0;
    void RealAnims() { ++calls; }
    // The effect takes the bar as a component and reaches the method through its registered name,
    // so the string must stay "RealAnims". Without this entry the count would stay at zero.
    static void Reflect(TypeBuilder<TestUnlockBar>& t) { t.Method("RealAnims", &TestUnlockBar::RealAnims); }
};
REGISTER_TYPE(TestUnlockBar);

// Builds the smallest scene the effect accepts: a camera, a canvas tagged "UIRoot" and a stretched
// parent under it. The parent already holds one child, "Earlier", so a test can tell whether new
// icons went in front of it or behind it.
class FlyTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Both screen sides are 2/3 of the canvas size below (720/1080 and 1280/1920), so width
        // and height ask for the same scale.
        Screen::SetSize(720, 1280);
        camera = GameObject::Create("Main Camera")->AddComponent<Camera>();
        canvas = UI::CreateCanvas("UIRoot", {1080, 1920}, 0.5f);
        canvas->gameObject()->tag = "UIRoot";
        GameObject* p = GameObject::CreateWith<RectTransform>("Icons", canvas->rectTransform());
        static_cast<RectTransform*>(p->transform())->Stretch();
        parent = p->transform();
        GameObject::CreateWith<RectTransform>("Earlier", parent);
        start = Vector3{360, 300, 0};
        target = Vector3{200, 1200, 0};
        // These hooks are static and outlive a test. FlyVariantTest stores lambdas in them that
        // refer to its local vectors, so they are cleared here and again in TearDown before
        // another test can call them.
        EffectManagerFly::animStarr = nullptr;
        EffectManagerFly::animStarr2 = nullptr;
        MultiHaptic::ResetPulses();
    }
    void TearDown() override {
        EffectManagerFly::animStarr = nullptr;
        EffectManagerFly::animStarr2 = nullptr;
        // The time scale is global, and the frozen-game test leaves it at 0. Later tests would
        // stand still without this.
        Time::SetTimeScale(1.0f);
        EngineTest::TearDown();
    }
    // The icons of the effect under the parent (every child but "Earlier").
    std::vector<Transform*> Icons() const {
        std::vector<Transform*> out;
        // Hidden icons still count as long as they hang under the parent; the unlock variant
        // relies on that. Icons already marked for destruction are skipped, though they may remain
        // in the child list for a while.
        for (Transform* c : parent->children())
            if (c->gameObject()->name != "Earlier" && !EngineAccess::State(c->gameObject()).destroying)
                out.push_back(c);
        return out;
    }

    Camera* camera = nullptr;
    Canvas* canvas = nullptr;
    Transform* parent = nullptr;
    Vector3 start, target;
};

}  // namespace

TEST_F(FlyTest, IconsFlyOnRealTimeWhileTheGameIsFrozen) {
    Time::SetTimeScale(0.0f);
    int calls = 0;
    std::int64_t pulsesAtCallback = -1;
    double callbackAt = -1;
    // Taken before the launch, so callbackAt covers the whole effect, scatter included.
    const double t0 = Time::realtimeSinceStartup();
    EffectManagerFly::Instance()->ShowAwardEffectGold(start, target, parent, "Others/FlyCash", -1, 19, [&] {
        ++calls;
        // Read inside the callback to pin the order: a count taken after the wait would also be 19
        // if the callback had come too early.
        pulsesAtCallback = MultiHaptic::Pulses();
        callbackAt = Time::realtimeSinceStartup() - t0;
    });
    std::vector<Transform*> icons = Icons();
    ASSERT_EQ(icons.size(), 19u) << "created at once under the parent";
    const float scale0 = icons[0]->localScale().x;
    for (Transform* icon : icons) EXPECT_EQ(icon->position(), start);

    // The gold timing allows at least 1.4 x 0.4 = 0.56 s before the long flight, so at 0.5 s the
    // icons should still be near the start.
    Frames(60);  // half a real second: scattering
    int moved = 0;
    for (Transform* icon : icons) {
        Vector3 d = icon->position() - start;
        if (d.magnitude() > 1.0f) ++moved;
        EXPECT_LE(d.magnitude(), 300.0f + 0.5f) << "within the scatter radius";
    }
    // The scatter is random, so one of the 19 icons may end up within a unit of the start.
    EXPECT_GE(moved, 18);
    EXPECT_FLOAT_EQ(icons[0]->localScale().x, scale0) << "the scale animation runs on game time";

    Seconds(4.0);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(pulsesAtCallback, 19) << "the callback comes after the last icon landed";
    // The bounds are the gold case's: 1.4 x 0.4 + 2.0 = 2.56 s and 1.4 x 0.6 + 3.0 = 3.84 s. Sixty
    // frames make half a second, so a frame is about 0.008 s and the upper slack covers a callback
    // that comes a frame or two late.
    EXPECT_GE(callbackAt, 2.56 - 0.01);
    EXPECT_LE(callbackAt, 3.84 + 0.02);
    EXPECT_TRUE(Icons().empty()) << "landed icons leave the parent";
    // Waits well past the end to catch a second call.
    Seconds(5.0);
    EXPECT_EQ(calls, 1);
}

struct VariantCase {
    const char* name;
    int variant;  // 0 gold, 1 gems, 2 star, 3 star 2, 4 unlock
    const char* path;
    double endMin, endMax;  // callback time: 1.4 (1.1) x scatter + the longest flight
    // Zero for the unlock variant, whose icons call RealAnims on arrival instead of vibrating.
    int pulsesPerIcon;
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// VariantCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const VariantCase& c, std::ostream* os) { *os << c.name; }

class FlyVariantTest : public FlyTest, public ::testing::WithParamInterface<VariantCase> {};

TEST_P(FlyVariantTest, EachVariantLandsAndActsOnArrival) {
    const VariantCase& c = GetParam();
    std::vector<GameObject*> stars1, stars2;
    // Both hooks are set for every variant, so the test also shows that gold, gems and unlock call
    // neither and that each star variant calls only its own.
    EffectManagerFly::animStarr = [&](GameObject* go) { stars1.push_back(go); };
    EffectManagerFly::animStarr2 = [&](GameObject* go) { stars2.push_back(go); };
    GameObject* barGo = GameObject::Create("UnlockBar");
    auto* bar = barGo->AddComponent<TestUnlockBar>();
    const int count = 5;
    // Stays negative if the callback does not run, which then fails the lower bound below.
    double end = -1;
    const double t0 = Time::realtimeSinceStartup();
    auto done = [&] { end = Time::realtimeSinceStartup() - t0; };
    EffectManagerFly* fx = EffectManagerFly::Instance();
    switch (c.variant) {
        case 0:
            fx->ShowAwardEffectGold(start, target, parent, c.path, -1, count, done);
            break;
        case 1:
            fx->ShowAwardEffectGems(start, target, parent, c.path, -1, count, done);
            break;
        case 2:
            fx->ShowAwardEffectGoldStar(start, target, parent, c.path, -1, count, done);
            break;
        case 3:
            fx->ShowAwardEffectGoldStar2(start, target, parent, c.path, -1, count, done);
            break;
        case 4:
            fx->ShowAwardEffectGoldUnlock(bar, start, target, parent, c.path, -1, count, done);
            break;
    }
    ASSERT_EQ(Icons().size(), static_cast<std::size_t>(count));
    // For unlock this stops at 1.46 + 0.1 = 1.56 s. Every icon has landed by then, yet none has
    // been hidden for the 2 s after which it is destroyed, so all five can still be inspected. The
    // later 2.1 s reach 3.66 s, past the latest removal at about 3.46 s.
    Seconds(c.endMax + 0.1);
    EXPECT_GE(end, c.endMin - 0.01);
    EXPECT_LE(end, c.endMax + 0.02);
    EXPECT_EQ(MultiHaptic::Pulses(), count * c.pulsesPerIcon);
    EXPECT_EQ(stars1.size(), c.variant == 2 ? 5u : 0u);
    EXPECT_EQ(stars2.size(), c.variant == 3 ? 5u : 0u);
    for (GameObject* star : stars1)
        EXPECT_EQ(star->transform()->position(), target) << "handed over where it landed";
    EXPECT_EQ(bar->calls, c.variant == 4 ? count : 0);
    if (c.variant == 4) {
        ASSERT_EQ(Icons().size(), 5u);
        for (Transform* icon : Icons()) EXPECT_FALSE(icon->gameObject()->activeSelf()) << "hidden on arrival";
        Seconds(2.1);
        EXPECT_TRUE(Icons().empty()) << "destroyed 2 s later";
    } else if (c.variant <= 1) {
        EXPECT_TRUE(Icons().empty());
    }
}

// The windows come to 2.56 to 3.84 s for gold and gems, 1.56 to 2.54 s for both stars and 1.04 to
// 1.46 s for unlock. The lambda turns each name into a test name suffix, so names must be unique
// and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Variants, FlyVariantTest,
    ::testing::Values(VariantCase{"gold", 0, "Others/FlyCash", 1.4 * 0.4 + 2.0, 1.4 * 0.6 + 3.0, 1},
                      VariantCase{"gems", 1, "Others/FlyGem", 1.4 * 0.4 + 2.0, 1.4 * 0.6 + 3.0, 1},
                      VariantCase{"star", 2, "Others/FlyStar", 1.4 * 0.4 + 1.0, 1.4 * 0.6 + 1.7, 1},
                      VariantCase{"star2", 3, "Others/FlyStar", 1.4 * 0.4 + 1.0, 1.4 * 0.6 + 1.7, 1},
                      VariantCase{"unlock", 4, "Unlocks/Level_2/u_500", 1.1 * 0.4 + 0.6, 1.1 * 0.6 + 0.8, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FlyTest, StarsPulseOnGameTime) {
    EffectManagerFly::Instance()->ShowAwardEffectGoldStar(start, target, parent, "Others/FlyStar", -1, 1);
    Transform* star = Icons().at(0);
    // The samples fall at 0.2, 0.6 and 1.4 s after the launch. A star lands no earlier than 1.56
    // s, so the pointer is still good at the last one.
    Seconds(0.2);
    EXPECT_NEAR(star->localScale().x, 1.35f, 0.03f);
    Seconds(0.15 + 0.15 + 0.1);
    EXPECT_NEAR(star->localScale().x, 0.95f, 0.03f);
    Seconds(0.8);
    EXPECT_NEAR(star->localScale().x, 0.7f, 0.01f);
}

// Landed banknotes wait hidden for the next burst of their kind: a burst makes icons only when
// more fly at once than ever before, and a reused icon starts as a new one would.
TEST_F(FlyTest, LandedIconsAreReusedByTheNextBurstAndStartAfresh) {
    EffectManagerFly* fx = EffectManagerFly::Instance();
    fx->ShowAwardEffectGold(start, target, parent, "Others/FlyCash", -1, 5);
    std::vector<GameObject*> first;
    for (Transform* icon : Icons()) first.push_back(icon->gameObject());
    ASSERT_EQ(first.size(), 5u);
    const Vector3 scale0 = first[0]->transform()->localScale();
    Seconds(4.5);
    ASSERT_TRUE(Icons().empty());
    for (GameObject* icon : first) EXPECT_FALSE(icon->activeInHierarchy()) << "waiting hidden";

    fx->ShowAwardEffectGold(start, target, parent, "Others/FlyCash", -1, 8);
    std::vector<Transform*> second = Icons();
    ASSERT_EQ(second.size(), 8u);
    int reused = 0;
    for (Transform* icon : second) {
        reused += std::count(first.begin(), first.end(), icon->gameObject()) ? 1 : 0;
        EXPECT_TRUE(icon->gameObject()->activeInHierarchy());
        EXPECT_EQ(icon->position(), start);
        EXPECT_EQ(icon->localScale(), scale0) << "the scale animation starts over";
    }
    EXPECT_EQ(reused, 5) << "the five that landed, and three new ones";
    // The first burst left five pulses on the counter.
    MultiHaptic::ResetPulses();
    Seconds(4.5);
    EXPECT_TRUE(Icons().empty());
    EXPECT_EQ(MultiHaptic::Pulses(), 8) << "every reused icon lands again";

    // Other kinds (the stars) are handed over or destroyed as before, never taken for banknotes.
    fx->ShowAwardEffectGoldStar(start, target, parent, "Others/FlyStar", -1, 1);
    // The five old banknotes lie idle at this point, so a store shared between kinds would hand
    // one of them out here.
    ASSERT_EQ(Icons().size(), 1u);
    EXPECT_FALSE(std::count(first.begin(), first.end(), Icons()[0]->gameObject()));
}

TEST_F(FlyTest, SiblingIndexPlacesTheIcons) {
    EffectManagerFly::Instance()->ShowAwardEffectGold(start, target, parent, "Others/FlyCash", -1, 2);
    EXPECT_EQ(parent->GetChild(0)->gameObject()->name, "Earlier") << "-1 leaves the draw order alone";
    // Index 0 puts the new icon in front of "Earlier". The parent then holds that child, the two
    // icons from before and this one, four in all.
    EffectManagerFly::Instance()->ShowAwardEffectGold(start, target, parent, "Others/FlyCash", 0, 1);
    EXPECT_NE(parent->GetChild(0)->gameObject()->name, "Earlier");
    EXPECT_EQ(parent->childCount(), 4);
}

TEST_F(FlyTest, NothingWithoutTheCameraOrTheInterfaceRoot) {
    struct Case {
        const char* name;
        bool camera, tag, canvas;
    } cases[] = {{"no camera", false, true, true},
                 {"no UIRoot tag", true, false, true},
                 {"UIRoot without canvas", true, true, false}};
    // Each case takes away one requirement and keeps the others. In the last one the canvas loses
    // its tag to a plain object, so the tag is found but carries no canvas.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        camera->gameObject()->SetActive(c.camera);
        canvas->gameObject()->tag = c.tag && c.canvas ? "UIRoot" : "Untagged";
        GameObject* root = nullptr;
        if (c.tag && !c.canvas) {
            root = GameObject::Create("UIRoot");
            root->tag = "UIRoot";
        }
        int calls = 0;
        EffectManagerFly::Instance()->ShowAwardEffectGold(start, target, parent, "Others/FlyCash", -1, 17,
                                                          [&] { ++calls; });
        EXPECT_TRUE(Icons().empty());
        Seconds(4.0);
        EXPECT_EQ(calls, 0);
        EXPECT_EQ(MultiHaptic::Pulses(), 0);
        if (root) Destroy(root);
        camera->gameObject()->SetActive(true);
        canvas->gameObject()->tag = "UIRoot";
        Frames(1);
    }
}

TEST_F(FlyTest, TheManagerIsMadeOnFirstUseAndSurvivesSceneLoads) {
    // Reads the field directly, since Instance() would create the manager. The same holds after
    // the scene load, where Instance() would hide a lost manager by making a new one.
    EXPECT_EQ(EffectManagerFly::_instance, nullptr);
    EffectManagerFly* fx = EffectManagerFly::Instance();
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(fx->gameObject()->name, "EffectManager");
    EXPECT_EQ(EffectManagerFly::Instance(), fx);
    SceneManager::Register(90, "FlyTestScene", [](Scene&) { GameObject::Create("empty"); });
    ASSERT_TRUE(SceneManager::LoadScene(90));
    Frames(1);
    EXPECT_EQ(EffectManagerFly::_instance, fx);
    EXPECT_EQ(engine::FindByPath("EffectManager"), fx->gameObject());
}

TEST_F(FlyTest, VibrationOffMeansSilentLandings) {
    Prefs::SetInt("Haptic", 0);
    int calls = 0;
    EffectManagerFly::Instance()->ShowAwardEffectGold(start, target, parent, "Others/FlyCash", -1, 15,
                                                      [&] { ++calls; });
    Seconds(4.0);
    // Shows that the icons did fly, so the zero below comes from the setting and not from an
    // effect that failed to start.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(MultiHaptic::Pulses(), 0);
}

// The timeline's length is a float that can round below the end of its last flight; every icon
// of every burst lands all the same, and each callback runs once.
TEST_F(FlyTest, EveryIconOfManyBurstsLandsAndEachCallbackRunsOnce) {
    struct Case {
        int bursts, icons;
    } cases[] = {{10, 19}, {30, 1}};
    // The first case has 190 icons in the air at once. In the second each burst's only flight is
    // also its last, which gives thirty separate chances for the rounding to matter.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bursts) + " bursts of " + std::to_string(c.icons));
        MultiHaptic::ResetPulses();
        std::vector<int> calls(static_cast<std::size_t>(c.bursts), 0);
        for (int b = 0; b < c.bursts; ++b) {
            // A fixed seed per burst gives every burst its own scatter and flight times while
            // keeping a failure repeatable.
            Random::InitState(static_cast<std::uint64_t>(100 + b));
            EffectManagerFly::Instance()->ShowAwardEffectGold(
                start, target, parent, "Others/FlyCash", -1, c.icons,
                [&calls, b] { ++calls[static_cast<std::size_t>(b)]; });
        }
        // The callbacks refer to the vector of this loop pass, so the wait must outlast the
        // slowest burst (3.84 s).
        Seconds(4.5);
        EXPECT_TRUE(Icons().empty()) << Icons().size() << " icons never landed";
        EXPECT_EQ(MultiHaptic::Pulses(), c.bursts * c.icons);
        EXPECT_EQ(calls, std::vector<int>(static_cast<std::size_t>(c.bursts), 1));
    }
}
