// Tests for the tween library: end and mid-point values per kind and ease, delay and start-value
// capture, loops, relative and from modes, time scale and real time, sequences (placement,
// callback order, loops, ease, nesting), kill by target and by destruction, callback counts,
// handle safety after recycling, punch and shake shapes, and the reset of the world.
#include "platform/tween.h"
#include "framework/core/ease.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/console/commands.h"
#include "fixture.h"
#include "platform/graphics.h"

namespace {

using Tarnwick::Ease;
using Tarnwick::EaseType;

// A component with one float, for generic tweens that need a target which can be destroyed or
// killed by pointer.
class TweenGauge : public Component {
    COMPONENT(TweenGauge)
public:
    float value = 0;
    static void Reflect(TypeBuilder<TweenGauge>& t) { t.Field("value", &TweenGauge::value); }
};
REGISTER_TYPE(TweenGauge);

// One frame of the test clock, used as slack where an event can fall up to a frame away from its
// ideal time.
constexpr float kFrame = 1.0f / 120.0f;

// Turns an angle of 0 to 360 into a signed one, so that a swing just below zero reads as -10 and
// not 350. Exactly 180 stays as it is.
float WrapTo180(float a) { return a > 180.0f ? a - 360.0f : a; }

// With a tolerance of 0 this demands exact equality, which some of the generic end cases use.
void ExpectVec(const Vector3& got, const Vector3& want, float tol = 1e-4f) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}
void ExpectColor(const Color& got, const Color& want, float tol = 1e-4f) {
    EXPECT_NEAR(got.r, want.r, tol);
    EXPECT_NEAR(got.g, want.g, tol);
    EXPECT_NEAR(got.b, want.b, tol);
    EXPECT_NEAR(got.a, want.a, tol);
}

class TweenTest : public EngineTest {
protected:
    static Transform* Make(const char* name, Vector3 at = {}, Transform* parent = nullptr) {
        Transform* t = GameObject::Create(name, parent)->transform();
        t->SetLocalPosition(at);
        return t;
    }
    static std::shared_ptr<Material> NewMaterial(Color c = Color::white()) {
        auto m = std::make_shared<Material>();
        m->color = c;
        return m;
    }
    // A float tween over `*v` with no target.
    static Tween::Handle FloatTo(float* v, float end, float d) {
        // Both lambdas hold the raw pointer, so the variable must outlive the tween. The getter
        // supplies the start value, which is why callers give just the end.
        return Tween::To([v] { return *v; }, [v](float x) { *v = x; }, end, d);
    }
};

// ---- end values and mid-points ------------------------------------------------------------------

struct Rig {
    Transform* parent = nullptr;  // at (10, 0, 0)
    Transform* t = nullptr;       // child at the parent's origin
    std::shared_ptr<Material> mat;
    float value = 2.0f;
    Vector2 v2{1, 1};
    Vector3 v3{1, 2, 3};
    Color col{0, 0, 0, 0};
};

// The members are plain function pointers, so the lambdas in the table cannot capture anything.
// What they need reaches them through the Rig.
struct EndCase {
    const char* name;
    Tween::Handle (*start)(Rig&, float duration);
    void (*check)(const Rig&);
};

// The parent at (10, 0, 0) tells world moves from local ones: world (12, 1, -2) must appear as
// local (2, 1, -2), while local (1, 2, 3) must appear as world (11, 2, 3).
const EndCase kEndCases[] = {
    {"Move",
     [](Rig& r, float d) {
         return Tween::Move(r.t, {12, 1, -2}, d);
     },
     [](const Rig& r) {
         ExpectVec(r.t->position(), {12, 1, -2});
         ExpectVec(r.t->localPosition(), {2, 1, -2});
     }},
    {"LocalMove",
     [](Rig& r, float d) {
         return Tween::LocalMove(r.t, {1, 2, 3}, d);
     },
     [](const Rig& r) {
         ExpectVec(r.t->localPosition(), {1, 2, 3});
         ExpectVec(r.t->position(), {11, 2, 3});
     }},
    {"MoveY", [](Rig& r, float d) { return Tween::MoveY(r.t, 5, d); },
     [](const Rig& r) {
         // The untouched axes matter as much as y: x must still be the parent's 10 and z must
         // still be 0.
         ExpectVec(r.t->position(), {10, 5, 0});
     }},
    {"LocalMoveZ", [](Rig& r, float d) { return Tween::LocalMoveZ(r.t, -3, d); },
     [](const Rig& r) {
         ExpectVec(r.t->localPosition(), {0, 0, -3});
     }},
    {"Scale",
     [](Rig& r, float d) {
         return Tween::Scale(r.t, Vector3{2, 3, 4}, d);
     },
     [](const Rig& r) {
         ExpectVec(r.t->localScale(), {2, 3, 4});
     }},
    {"ScaleUniform", [](Rig& r, float d) { return Tween::Scale(r.t, 0.5f, d); },
     [](const Rig& r) {
         ExpectVec(r.t->localScale(), {0.5f, 0.5f, 0.5f});
     }},
    {"LocalRotate",
     [](Rig& r, float d) {
         return Tween::LocalRotate(r.t, {0, 90, 0}, d);
     },
     [](const Rig& r) {
         EXPECT_LT(Quaternion::Angle(r.t->localRotation(), Quaternion::Euler(0, 90, 0)), 0.05f);
     }},
    {"Rotate",
     [](Rig& r, float d) {
         return Tween::Rotate(r.t, {30, 45, 0}, d);
     },
     [](const Rig& r) {
         EXPECT_LT(Quaternion::Angle(r.t->rotation(), Quaternion::Euler(30, 45, 0)), 0.05f);
     }},
    {"MaterialColor",
     [](Rig& r, float d) {
         return Tween::Color(r.mat, Color{0.2f, 0.4f, 0.6f, 0.8f}, d);
     },
     [](const Rig& r) {
         ExpectColor(r.mat->color, {0.2f, 0.4f, 0.6f, 0.8f});
     }},
    {"MaterialFade", [](Rig& r, float d) { return Tween::Fade(r.mat, 0.25f, d); },
     [](const Rig& r) {
         ExpectColor(r.mat->color, {1, 1, 1, 0.25f});
     }},
    {"MaterialNamedColor", [](Rig& r, float d) { return Tween::Color(r.mat, "_ColorTop", Color::red(), d); },
     [](const Rig& r) {
         ExpectColor(r.mat->GetColor("_ColorTop"), Color::red());
         // Tweening a named colour must not spill over into the material's main colour, which
         // stays white.
         ExpectColor(r.mat->color, Color::white());
     }},
    {"MaterialFloat", [](Rig& r, float d) { return Tween::Float(r.mat, "_DissolveOffest", -0.05f, d); },
     [](const Rig& r) { EXPECT_NEAR(r.mat->GetFloat("_DissolveOffest", 99), -0.05f, 1e-6f); }},
    {"GenericFloat",
     [](Rig& r, float d) {
         float* v = &r.value;
         return Tween::To([v] { return *v; }, [v](float x) { *v = x; }, 7.5f, d);
     },
     [](const Rig& r) { EXPECT_FLOAT_EQ(r.value, 7.5f); }},
    {"GenericVector2",
     [](Rig& r, float d) {
         Vector2* v = &r.v2;
         return Tween::To([v] { return *v; }, [v](const Vector2& x) { *v = x; }, Vector2{-3, 4}, d);
     },
     [](const Rig& r) {
         EXPECT_EQ(r.v2, (Vector2{-3, 4}));
     }},
    {"GenericVector3",
     [](Rig& r, float d) {
         Vector3* v = &r.v3;
         return Tween::To([v] { return *v; }, [v](const Vector3& x) { *v = x; }, Vector3{7, 8, 9}, d);
     },
     [](const Rig& r) {
         ExpectVec(r.v3, {7, 8, 9}, 0);
     }},
    {"GenericColor",
     [](Rig& r, float d) {
         Color* c = &r.col;
         return Tween::To([c] { return *c; }, [c](const Color& x) { *c = x; }, Color{0.1f, 0.2f, 0.3f, 0.4f},
                          d);
     },
     [](const Rig& r) {
         ExpectColor(r.col, {0.1f, 0.2f, 0.3f, 0.4f}, 0);
     }},
    {"Value",
     [](Rig& r, float d) {
         float* v = &r.value;
         // Value has no getter, so it runs from the given -1 and ignores the 2 that the rig starts
         // with.
         return Tween::Value(-1.0f, 5.0f, d, [v](float x) { *v = x; });
     },
     [](const Rig& r) { EXPECT_FLOAT_EQ(r.value, 5.0f); }},
};

// A selection with curves that overshoot, bounce or change direction half way. With these, a tween
// that stopped at its last computed sample could miss the end value.
const EaseType kEndEases[] = {EaseType::Linear,         EaseType::QuadEaseOut,     EaseType::SineEaseIn,
                              EaseType::ElasticEaseOut, EaseType::BounceEaseInOut, EaseType::BackEaseIn,
                              EaseType::ExpoEaseOutIn};

TEST_F(TweenTest, EveryKindEndsExactlyAtItsEndValueForEveryEase) {
    for (const EndCase& c : kEndCases) {
        for (EaseType ease : kEndEases) {
            SCOPED_TRACE(std::string(c.name) + " / " + Ease::Name(ease));
            // A new rig for each pair, since tweens change it and point into it. It may go out of
            // scope at the end of the pass because the tween has ended by then.
            Rig r;
            r.parent = Make("parent", {10, 0, 0});
            r.t = Make("child", {}, r.parent);
            r.mat = NewMaterial();
            Tween::Handle h = c.start(r, 0.3f).SetEase(ease);
            ASSERT_TRUE(h.IsActive());
            // Two frames more than the duration, so that rounding in the summed frame times cannot
            // leave the tween one frame short.
            Seconds(0.3 + 2 * kFrame);
            c.check(r);
            EXPECT_FALSE(h.IsActive());  // auto-killed
        }
    }
    EXPECT_EQ(Tween::ActiveCount(), 0);
}

TEST_F(TweenTest, MidPointsFollowTheEasingCurveForAllEases) {
    for (int e = 0; e < Tarnwick::EaseTypeCount; ++e) {
        const auto ease = static_cast<EaseType>(e);
        SCOPED_TRACE(Ease::Name(ease));
        float v = 2.0f;
        Tween::Handle h = FloatTo(&v, 10.0f, 1.0f).SetEase(ease);
        for (int frame = 0; frame < 3; ++frame) {
            // Three stops of 37 frames reach 111 of the tween's 120 frames, so the handle is still
            // active at the last sample, at about 0.31, 0.62 and 0.93 s.
            Frames(37);
            const float t = h.Elapsed();
            ASSERT_GT(t, 0.0f);
            // Evaluate takes the time, start, change and duration, so the move from 2 to 10 is
            // passed as 2 and 8. The tween's own elapsed time is used, which keeps frame rounding
            // out of the comparison.
            EXPECT_NEAR(v, Ease::Evaluate(ease, t, 2.0f, 8.0f, 1.0f), 1e-4f) << "at " << t;
        }
        h.Kill();
    }
}

TEST_F(TweenTest, MidPointsOfVectorColourAndRotationLanes) {
    const EaseType eases[] = {EaseType::Linear, EaseType::CubicEaseInOut, EaseType::BackEaseOut};
    for (EaseType ease : eases) {
        SCOPED_TRACE(Ease::Name(ease));
        Transform* t = Make("t", {1, 2, 3});
        t->SetLocalEulerAngles({0, 10, 0});
        auto mat = NewMaterial({0, 0, 0, 1});
        Tween::Handle move = Tween::LocalMove(t, {4, -2, 5}, 0.5f).SetEase(ease);
        Tween::Handle turn = Tween::LocalRotate(t, {0, 100, 0}, 0.5f).SetEase(ease);
        Tween::Handle tint = Tween::Color(mat, Color{1, 0.5f, 0.25f, 0}, 0.5f).SetEase(ease);
        Frames(23);
        const float e = move.Elapsed();
        // The three tweens must be at the same time, because the expected values below are
        // computed from the elapsed time of the first.
        ASSERT_FLOAT_EQ(turn.Elapsed(), e);
        ASSERT_FLOAT_EQ(tint.Elapsed(), e);
        // Expected value of one channel from its start and its change. For x, which goes from 1 to
        // 4, that is f(1, 3), and for alpha, which goes from 1 to 0, f(1, -1).
        auto f = [&](float b, float c) { return Ease::Evaluate(ease, e, b, c, 0.5f); };
        ExpectVec(t->localPosition(), {f(1, 3), f(2, -4), f(3, 2)});
        EXPECT_NEAR(t->localEulerAngles().y, f(10, 90), 1e-2f);
        ExpectColor(mat->color, {f(0, 1), f(0, 0.5f), f(0, 0.25f), f(1, -1)});
    }
}

TEST_F(TweenTest, RotationTakesTheShortestWayPerAxisUnlessAskedOtherwise) {
    Transform* a = Make("a");
    Transform* b = Make("b");
    a->SetLocalEulerAngles({0, 350, 0});
    b->SetLocalEulerAngles({0, 350, 0});
    Tween::LocalRotate(a, {0, 10, 0}, 1.0f).SetEase(EaseType::Linear);
    Tween::LocalRotate(b, {0, 10, 0}, 1.0f, Tween::RotateMode::AsGiven).SetEase(EaseType::Linear);
    Seconds(0.5);
    // Shortest: 350 -> 370 passes 0; as given: 350 -> 10 passes 180.
    EXPECT_LT(Quaternion::Angle(a->localRotation(), Quaternion::Euler(0, 0, 0)), 0.5f);
    EXPECT_LT(Quaternion::Angle(b->localRotation(), Quaternion::Euler(0, 180, 0)), 0.5f);
}

// ---- delay and start values -----------------------------------------------------------------------

TEST_F(TweenTest, DelayWaitsAndStartValuesAreReadWhenTheTweenStarts) {
    Transform* t = Make("t");
    int starts = 0;
    Tween::Handle h =
        Tween::Move(t, {10, 0, 0}, 0.5f).SetEase(EaseType::Linear).SetDelay(0.25f).OnStart([&] { ++starts; });
    Seconds(0.1);
    EXPECT_EQ(starts, 0);
    ExpectVec(t->position(), {0, 0, 0});
    // Elapsed time leaves the delay out: it stays at 0 until the tween really starts.
    EXPECT_FLOAT_EQ(h.Elapsed(), 0.0f);
    t->SetPosition({4, 1, 0});  // moved during the delay: the tween starts from here
    Seconds(0.1);
    EXPECT_EQ(starts, 0);
    ExpectVec(t->position(), {4, 1, 0});
    Seconds(0.3);  // 0.5 s in: 0.25 s played
    EXPECT_EQ(starts, 1);
    const float p = h.Elapsed() / 0.5f;
    EXPECT_NEAR(p, 0.5f, 0.02f);
    // The start was read after the delay, at (4, 1, 0), so x covers 6 units and y falls by 1. Half
    // way this gives (7, 0.5, 0). A start read at creation would give (5, 0, 0).
    ExpectVec(t->position(), {4 + 6 * p, 1 - p, 0});
    Seconds(0.3);
    ExpectVec(t->position(), {10, 0, 0});
    EXPECT_EQ(starts, 1);
}

// ---- loops -------------------------------------------------------------------------------------------

struct LoopCase {
    const char* name;
    int loops;
    Tween::LoopType type;
    double probeAt;  // seconds
    float probe;     // value there (0 -> 1 linear over 0.1 s)
    int probeSteps;  // loops completed there
    double endAt;    // when it has finished (or a late time for endless loops)
    float end;
    bool active;  // still running at endAt
};

// A pass lasts 0.1 s. At 0.15 s a restarted loop is half way through its second pass (0.5), and an
// incremental one adds that to the first pass's end (1.5). At 0.125 s a yoyo is a quarter of the
// way back (0.75). Yoyo ends at 0 after two passes and at 1 after three.
const LoopCase kLoopCases[] = {
    {"restart x3", 3, Tween::LoopType::Restart, 0.15, 0.5f, 1, 0.32, 1.0f, false},
    {"yoyo x2", 2, Tween::LoopType::Yoyo, 0.125, 0.75f, 1, 0.22, 0.0f, false},
    {"yoyo x3", 3, Tween::LoopType::Yoyo, 0.125, 0.75f, 1, 0.32, 1.0f, false},
    {"incremental x3", 3, Tween::LoopType::Incremental, 0.15, 1.5f, 1, 0.32, 3.0f, false},
    {"restart forever", -1, Tween::LoopType::Restart, 0.15, 0.5f, 1, 1.05, 0.5f, true},
    {"yoyo forever", -1, Tween::LoopType::Yoyo, 0.125, 0.75f, 1, 1.125, 0.75f, true},
};

TEST_F(TweenTest, LoopsRestartYoyoAndIncrementWithCountsAndForever) {
    for (const LoopCase& c : kLoopCases) {
        SCOPED_TRACE(c.name);
        // Drops the endless tweens of the previous case. Their setters point at that pass's `v`,
        // which no longer exists.
        engine::ResetWorld();
        float v = 0;
        int steps = 0, completes = 0;
        Tween::Handle h = FloatTo(&v, 1.0f, 0.1f)
                              .SetEase(EaseType::Linear)
                              .SetLoops(c.loops, c.type)
                              .OnStepComplete([&] { ++steps; })
                              .OnComplete([&] { ++completes; });
        Seconds(c.probeAt);
        EXPECT_NEAR(v, c.probe, 1e-3f);
        EXPECT_EQ(steps, c.probeSteps);
        EXPECT_EQ(h.CompletedLoops(), c.probeSteps);
        Seconds(c.endAt - c.probeAt);
        EXPECT_NEAR(v, c.end, 1e-3f);
        EXPECT_EQ(h.IsActive(), c.active);
        EXPECT_EQ(completes, c.active ? 0 : 1);
        // A finite loop reports exactly its count. For an endless one, the completed passes are
        // the whole tenths of a second: 1.05 s gives 10 and 1.125 s gives 11. The tiny addition
        // keeps the division from rounding down past a whole number.
        if (c.loops > 0)
            EXPECT_EQ(steps, c.loops);
        else
            EXPECT_EQ(steps, static_cast<int>(c.endAt / 0.1 + 1e-6));
    }
}

// ---- relative and from ---------------------------------------------------------------------------------

TEST_F(TweenTest, RelativeAndFromModesMeasureFromTheStartValue) {
    struct Case {
        const char* name;
        Tween::Handle (*start)(Transform*);
        Vector3 begin;  // just after the first frame (from mode jumps there)
        Vector3 end;
    };
    // The object starts at (3, 0, 0). Relative adds the given value to that, so (1, 2, 0) ends at
    // (4, 2, 0). From swaps the direction: the object jumps to the given point and returns to
    // where it was. Relative from jumps to the start plus (0, 9, 0).
    const Case cases[] = {
        {"relative move",
         [](Transform* t) {
             return Tween::Move(t, {1, 2, 0}, 0.2f).SetRelative();
         },
         {3, 0, 0},
         {4, 2, 0}},
        {"relative local x",
         [](Transform* t) { return Tween::LocalMoveX(t, -5, 0.2f).SetRelative(); },
         {3, 0, 0},
         {-2, 0, 0}},
        {"from",
         [](Transform* t) {
             return Tween::Move(t, {0, 9, 0}, 0.2f).From();
         },
         {0, 9, 0},
         {3, 0, 0}},
        {"relative from",
         [](Transform* t) {
             return Tween::Move(t, {0, 9, 0}, 0.2f).From(true);
         },
         {3, 9, 0},
         {3, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Transform* t = Make("t", {3, 0, 0});
        c.start(t).SetEase(EaseType::Linear);
        Frames(1);
        // The wide tolerance allows for the first frame's movement. The longest path is 9 units
        // over 24 frames, or 0.375 for one of them.
        ExpectVec(t->position(), c.begin, 0.5f);  // one frame of 24 in
        Seconds(0.25);
        ExpectVec(t->position(), c.end);
    }
    // Relative rotation turns by the amount as given (a full spin is possible).
    Transform* r = Make("r");
    r->SetLocalEulerAngles({0, 30, 0});
    // The target is 30 + 360 = 390 degrees. Half way that is 210, which proves a real full turn,
    // since a shortest-way rotation would not move at all.
    Tween::LocalRotate(r, {0, 360, 0}, 0.4f).SetRelative().SetEase(EaseType::Linear);
    Seconds(0.2);
    EXPECT_LT(Quaternion::Angle(r->localRotation(), Quaternion::Euler(0, 210, 0)), 1.0f);
    Seconds(0.25);
    EXPECT_LT(Quaternion::Angle(r->localRotation(), Quaternion::Euler(0, 30, 0)), 0.05f);
}

// ---- time ------------------------------------------------------------------------------------------------

TEST_F(TweenTest, TimeScaleZeroFreezesGameTweensWhileRealtimeTweensGoOn) {
    float game = 0, real = 0, seqReal = 0;
    int gameStarts = 0;
    FloatTo(&game, 1.0f, 0.3f).OnStart([&] { ++gameStarts; });
    FloatTo(&real, 1.0f, 0.3f).SetRealtime();
    // Real time is set on the sequence and not on the tween inside it, so the child has to follow
    // the clock of its sequence.
    Tween::Sequence s = Tween::NewSequence().Append(FloatTo(&seqReal, 1.0f, 0.3f)).SetRealtime(true);
    Time::SetTimeScale(0);
    Seconds(0.5);
    EXPECT_EQ(game, 0.0f);
    // With a frozen clock a tween does not even start: its start callback waits for the first
    // frame with game time.
    EXPECT_EQ(gameStarts, 0);
    EXPECT_EQ(real, 1.0f);
    EXPECT_EQ(seqReal, 1.0f);
    EXPECT_FALSE(s.IsActive());
    // The frozen game tween is the one left. The real-time tween and the sequence have finished
    // and are gone.
    EXPECT_EQ(Tween::ActiveCount(), 1);
    Time::SetTimeScale(1);
    Seconds(0.35);
    EXPECT_EQ(game, 1.0f);
    EXPECT_EQ(gameStarts, 1);
}

TEST_F(TweenTest, TimeScaleTwoHalvesTheRealDurationOfGameTweensOnly) {
    float game = 0, real = 0;
    Tween::Handle g = FloatTo(&game, 1.0f, 1.0f);
    Tween::Handle r = FloatTo(&real, 1.0f, 1.0f).SetRealtime();
    Time::SetTimeScale(2);
    Seconds(0.45);
    EXPECT_TRUE(g.IsActive());
    // 0.45 s of real time is 0.9 s of game time at scale 2. A further 0.1 s takes the game tween
    // to 1.1 and past its end, while the real-time one is at 0.55.
    EXPECT_NEAR(g.Elapsed(), 0.9f, 1e-4f);
    Seconds(0.1);
    EXPECT_FALSE(g.IsActive());
    EXPECT_EQ(game, 1.0f);
    EXPECT_TRUE(r.IsActive());
    EXPECT_NEAR(r.Elapsed(), 0.55f, 1e-4f);
}

// ---- sequences
// -----------------------------------------------------------------------------------------------

struct Recorded {
    // Names and times are filled together by Add, so an index refers to the same event in both.
    std::vector<std::string> names;
    std::vector<double> times;
    void Add(const std::string& n) {
        names.push_back(n);
        times.push_back(Time::time());
    }
};

TEST_F(TweenTest, SequencePlacesAppendJoinInsertIntervalAndCallbacksInTimeOrder) {
    Recorded log;
    float a = 0, b = 0, c = 0, d = 0;
    // Adds start and completion logging to a tween and passes its handle on, so the result can go
    // straight into the chain. The log is captured by reference and must outlive the tweens.
    auto track = [&](Tween::Handle h, const char* n) {
        return h.OnStart([&log, n] { log.Add(std::string(n) + ".start"); }).OnComplete([&log, n] {
            log.Add(std::string(n) + ".done");
        });
    };
    // A plays from 0 to 0.2 s and B from 0.2 to 0.5. C joins B's start, so it runs from 0.2 to
    // 0.3. The interval extends the end to 0.6, where the appended callback sits. D and the middle
    // callback are inserted at fixed times and leave the end alone.
    Tween::Sequence s = Tween::NewSequence()
                            .Append(track(FloatTo(&a, 1, 0.2f), "A"))
                            .Append(track(FloatTo(&b, 1, 0.3f), "B"))
                            .Join(track(FloatTo(&c, 1, 0.1f), "C"))
                            .AppendInterval(0.1f)
                            .AppendCallback([&] { log.Add("end-callback"); })
                            .Insert(0.05f, track(FloatTo(&d, 1, 0.1f), "D"))
                            .InsertCallback(0.25f, [&] { log.Add("mid-callback"); })
                            .OnComplete([&] { log.Add("seq.done"); });
    EXPECT_FLOAT_EQ(s.End(), 0.6f);
    EXPECT_EQ(Tween::ActiveCount(), 1);  // the children belong to the sequence
    Seconds(0.7);
    // Ties have a fixed order as well. At 0.2 s A completes before B starts, and B starts before
    // C. At 0.6 s the callback runs before the sequence's own completion.
    const std::vector<std::string> order = {"A.start", "D.start",      "D.done",       "A.done",
                                            "B.start", "C.start",      "mid-callback", "C.done",
                                            "B.done",  "end-callback", "seq.done"};
    const double at[] = {0, 0.05, 0.15, 0.2, 0.2, 0.2, 0.25, 0.3, 0.5, 0.6, 0.6};
    ASSERT_EQ(log.names, order);
    for (std::size_t i = 0; i < order.size(); ++i) EXPECT_NEAR(log.times[i], at[i], 1.5 * kFrame) << order[i];
    EXPECT_EQ(a, 1.0f);
    EXPECT_EQ(b, 1.0f);
    EXPECT_EQ(c, 1.0f);
    EXPECT_EQ(d, 1.0f);
    EXPECT_FALSE(s.IsActive());
    EXPECT_EQ(Tween::ActiveCount(), 0);
}

TEST_F(TweenTest, SequencedTweensReadTheirStartWhenTheirTurnComes) {
    Transform* t = Make("t");
    Tween::NewSequence()
        .Append(Tween::Move(t, {1, 0, 0}, 0.2f).SetEase(EaseType::Linear))
        .Append(Tween::Move(t, {1, 1, 0}, 0.2f).SetEase(EaseType::Linear));
    Seconds(0.1);
    ExpectVec(t->position(), {0.5f, 0, 0}, 1e-3f);
    Seconds(0.2);  // second move half way: x stays at the first move's end
    // Had the second move read its start when it was created, x would run from 0 to 1 again and be
    // 0.5 here.
    ExpectVec(t->position(), {1, 0.5f, 0}, 1e-3f);
    Seconds(0.15);
    ExpectVec(t->position(), {1, 1, 0});
}

TEST_F(TweenTest, SequenceChildrenPlayInTimeOrderWhateverTheirInsertionOrder) {
    // Coarse frames: one frame finishes the first move and starts the second.
    engine::SetHeadlessStep(0.08);
    Transform* t = Make("t");
    Tween::NewSequence()
        .Insert(0.1f, Tween::MoveX(t, 2, 0.1f).SetEase(EaseType::Linear))
        .Insert(0.0f, Tween::MoveX(t, 1, 0.1f).SetEase(EaseType::Linear))
        .SetLoops(2);
    Frames(1);
    EXPECT_NEAR(t->position().x, 0.8f, 1e-4f);
    Frames(1);  // 0.16: the first ends at 1, the second starts from there
    // At 0.16 s the second move is 0.06 of its 0.1 s in, from 1 towards 2, which gives 1.6. It has
    // to start from the first move's exact end, not from the 0.8 of the previous frame.
    EXPECT_NEAR(t->position().x, 1.6f, 1e-4f);
    Frames(1);  // 0.24: rewound for the second loop, 0.04 into it
    EXPECT_NEAR(t->position().x, 0.4f, 1e-4f);
    // Six frames make 0.48 s, past the 0.4 s that two passes take.
    Frames(3);
    EXPECT_FLOAT_EQ(t->position().x, 2.0f);
}

TEST_F(TweenTest, SequenceLoopsRewindOrPlayBackAndRunCallbacksEveryForwardPass) {
    struct Case {
        Tween::LoopType type;
        float xAt025, yAt025;  // loop 1 at 0.05 s into the pass
        Vector3 end;
    };
    // A pass lasts 0.2 s, so 0.25 s is 0.05 into the second one. Restart has rewound both axes and
    // is half way along x. Yoyo plays backwards, so y is half undone while x has yet to move back.
    const Case cases[] = {
        {Tween::LoopType::Restart, 0.5f, 0.0f, {1, 1, 0}},
        {Tween::LoopType::Yoyo, 1.0f, 0.5f, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type == Tween::LoopType::Yoyo ? "yoyo" : "restart");
        engine::ResetWorld();
        Transform* t = Make("t");
        int calls = 0, steps = 0, completes = 0;
        Tween::NewSequence()
            .Append(Tween::MoveX(t, 1, 0.1f).SetEase(EaseType::Linear))
            .Append(Tween::MoveY(t, 1, 0.1f).SetEase(EaseType::Linear))
            .AppendCallback([&] { ++calls; })
            .SetLoops(2, c.type)
            .OnStepComplete([&] { ++steps; })
            .OnComplete([&] { ++completes; });
        Seconds(0.25);
        EXPECT_NEAR(t->position().x, c.xAt025, 1e-3f);
        EXPECT_NEAR(t->position().y, c.yAt025, 1e-3f);
        Seconds(0.2);
        ExpectVec(t->position(), c.end);
        // Callbacks inside the sequence run on forward passes. A yoyo's second pass goes backwards
        // and skips this one, but it still counts as a step.
        EXPECT_EQ(calls, c.type == Tween::LoopType::Yoyo ? 1 : 2);
        EXPECT_EQ(steps, 2);
        EXPECT_EQ(completes, 1);
    }
}

TEST_F(TweenTest, SequenceEaseWarpsTheWholeTimelineAndDelayHoldsIt) {
    float v = 0;
    Tween::Sequence s = Tween::NewSequence()
                            .Append(FloatTo(&v, 1.0f, 1.0f).SetEase(EaseType::Linear))
                            .SetEase(EaseType::SineEaseOut)
                            .SetDelay(0.2f);
    Seconds(0.15);
    EXPECT_EQ(v, 0.0f);
    for (int i = 0; i < 3; ++i) {
        Frames(30);
        // The child is linear over one second, so `v` shows the sequence's eased time directly.
        // Elapsed reports the time before easing, with the delay left out.
        EXPECT_NEAR(v, Ease::Evaluate(EaseType::SineEaseOut, s.Elapsed(), 0, 1, 1), 1e-4f);
    }
}

TEST_F(TweenTest, NestedSequencesKeepTheirLoopsInsideTheParentTimeline) {
    float a = 0, b = 0, c = 0;
    int aDone = 0;
    Tween::Sequence inner = Tween::NewSequence()
                                .Append(FloatTo(&a, 1, 0.1f).OnComplete([&] { ++aDone; }))
                                .Append(FloatTo(&b, 1, 0.1f))
                                .SetLoops(2);
    double cStart = -1;
    Tween::Sequence outer = Tween::NewSequence().Append(inner).Append(
        FloatTo(&c, 1, 0.1f).OnStart([&] { cStart = Time::time(); }));
    // The inner sequence takes 0.2 s and plays twice, so it fills 0.4 s of the outer one. The last
    // tween starts there and brings the total to 0.5.
    EXPECT_FLOAT_EQ(outer.End(), 0.5f);
    Seconds(0.6);
    EXPECT_EQ(aDone, 2);
    EXPECT_NEAR(cStart, 0.4, 1.5 * kFrame);
    EXPECT_EQ(c, 1.0f);
    EXPECT_FALSE(outer.IsActive());
    EXPECT_FALSE(inner.IsActive());
}

TEST_F(TweenTest, ButtonPressSequenceOnRealTimeIgnoresAPausedGame) {
    Transform* button = Make("button");
    Tween::NewSequence()
        .Append(Tween::Scale(button, 1.22f, 0.08f))
        .Append(Tween::Scale(button, 1.0f, 0.05f))
        .SetRealtime();
    Time::SetTimeScale(0);
    Frames(9);  // 0.075 s of the 0.08 s growth
    // No ease is set, and this close to the end the default curve has almost flattened out. A
    // linear growth would be at 1 + 0.22 * 0.075 / 0.08 = 1.206 and miss the tolerance.
    ExpectVec(button->localScale(), {1.22f, 1.22f, 1.22f}, 5e-3f);
    Seconds(0.07);
    ExpectVec(button->localScale(), {1, 1, 1});
    EXPECT_EQ(Tween::ActiveCount(), 0);
}

TEST_F(TweenTest, SequenceRejectsTweensThatAlreadyRanOrContainIt) {
    float v = 0;
    Tween::Handle ran = FloatTo(&v, 1, 1.0f);
    // After two frames the tween has started playing by itself, so the sequence refuses it. The
    // sequence's length stays 0 and the tween goes on alone.
    Frames(2);
    Tween::Sequence s = Tween::NewSequence().Append(ran);
    EXPECT_FLOAT_EQ(s.End(), 0.0f);
    Tween::Sequence outer = Tween::NewSequence();
    Tween::Sequence inner = Tween::NewSequence().AppendInterval(0.1f);
    outer.Append(inner);
    // The inner sequence already belongs to the outer one, so this would make them contain each
    // other. It is refused, and the inner length stays at its 0.1 s interval.
    inner.Append(outer);  // a cycle
    EXPECT_FLOAT_EQ(inner.End(), 0.1f);
    EXPECT_EQ(Log::Count("a sequence"), 2u);
    EXPECT_TRUE(ran.IsActive());
}

// ---- kill and destruction
// ---------------------------------------------------------------------------------------

TEST_F(TweenTest, KillByTargetEndsOnlyThatTargetsTweensWithOrWithoutCompleting) {
    Transform* a = Make("a");
    Transform* b = Make("b");
    int killed = 0, completed = 0;
    Tween::Move(a, {5, 0, 0}, 1.0f).OnKill([&] { ++killed; }).OnComplete([&] { ++completed; });
    Tween::Scale(a, 3.0f, 1.0f).OnKill([&] { ++killed; });
    Tween::Handle other = Tween::Move(b, {5, 0, 0}, 1.0f);
    Seconds(0.2);
    EXPECT_EQ(Tween::ActiveCount(), 3);
    EXPECT_TRUE(Tween::IsTweening(a));
    // Killing returns how many tweens ended and leaves the values where they are. It runs the kill
    // callbacks but not the completion ones.
    EXPECT_EQ(Tween::Kill(a), 2);
    EXPECT_EQ(killed, 2);
    EXPECT_EQ(completed, 0);
    EXPECT_FALSE(Tween::IsTweening(a));
    EXPECT_TRUE(other.IsActive());
    const Vector3 stopped = a->position();
    Seconds(0.2);
    ExpectVec(a->position(), stopped);

    // Completing kill: jumps to the end first. A GameObject matches its transform's tweens.
    Tween::Move(a, {-1, 0, 0}, 1.0f).OnComplete([&] { ++completed; });
    // The earlier tweens on this object are already dead, so the count of 1 covers just the new
    // move.
    EXPECT_EQ(Tween::Kill(a->gameObject(), true), 1);
    EXPECT_EQ(completed, 1);
    ExpectVec(a->position(), {-1, 0, 0});

    // Material tweens by material; a target set on a generic tween.
    auto mat = NewMaterial();
    Tween::Fade(mat, 0, 1.0f);
    EXPECT_EQ(Tween::Kill(mat.get()), 1);
    auto* gauge = Make("g")->gameObject()->AddComponent<TweenGauge>();
    Tween::To(
        gauge, [gauge] { return gauge->value; }, [gauge](float x) { gauge->value = x; }, 1.0f, 1.0f);
    EXPECT_EQ(Tween::Kill(gauge), 1);
    // The survivor is the move on `b`, which none of the kills by target may touch.
    EXPECT_EQ(Tween::ActiveCount(), 1);
    EXPECT_EQ(Tween::KillAll(), 1);
    EXPECT_EQ(Tween::ActiveCount(), 0);

    // Tweens started by a kill callback on the same target survive that kill, even in pool
    // slots the kill has yet to look at: free the slots above the killed tween's last.
    float v = 0;
    std::vector<Tween::Handle> spare;
    for (int i = 0; i < 8; ++i) spare.push_back(FloatTo(&v, 1, 1));
    Tween::Handle m = Tween::Move(a, {1, 1, 1}, 1.0f).OnKill([a] {
        // Runs while the kill by target is still going through the pool. The new tweens have the
        // same target, so they would be caught if the search took them for old ones.
        for (int i = 0; i < 8; ++i) Tween::Scale(a, 2.0f, 0.1f);
    });
    for (int i = 0; i < 8; ++i) spare.push_back(FloatTo(&v, 1, 1));
    int above = 0;
    for (const auto& h : spare)
        if (h.id().slot < m.id().slot) h.Kill();
    // Freeing the higher slots after the lower ones puts them first in line for reuse, so tweens
    // started in the callback land where the search has not been yet.
    for (const auto& h : spare)
        if (h.id().slot > m.id().slot) {
            h.Kill();
            ++above;
        }
    // Which slots the pool hands out depends on what earlier tests freed; some must lie above.
    ASSERT_GE(above, 1);
    // The result counts the move alone. The eight scales started by its callback stay out of the
    // count and remain active, and the spare tweens were killed before.
    EXPECT_EQ(Tween::Kill(a), 1);
    EXPECT_TRUE(Tween::IsTweening(a->gameObject()));
    EXPECT_EQ(Tween::ActiveCount(), 8);
}

// Counts the setter's runs in the test below, which sets it back to 0 before it starts its tweens.
int g_sets = 0;

TEST_F(TweenTest, DestroyedTargetsDropTheirTweensWithoutAnyCallback) {
    auto* gauge = Make("gauge")->gameObject()->AddComponent<TweenGauge>();
    Transform* mover = Make("mover");
    g_sets = 0;
    int callbacks = 0;
    Tween::To(
        gauge, [gauge] { return gauge->value; },
        [gauge](float x) {
            gauge->value = x;
            ++g_sets;
        },
        1.0f, 0.5f)
        .OnUpdate([&] { ++callbacks; })
        .OnComplete([&] { ++callbacks; })
        .OnKill([&] { ++callbacks; });
    Tween::Move(mover, {3, 0, 0}, 0.5f).OnComplete([&] { ++callbacks; }).OnKill([&] { ++callbacks; });
    Seconds(0.2);
    // Taken just before the destruction. Both counts must stay frozen from here on, since another
    // setter call would write into a component that is going away.
    const int setsBefore = g_sets, callbacksBefore = callbacks;
    EXPECT_GT(setsBefore, 0);
    Destroy(gauge->gameObject());
    Destroy(mover->gameObject());  // pending until the end of the frame: already off limits
    Seconds(0.5);
    EXPECT_EQ(g_sets, setsBefore);
    // Even the kill callbacks stay silent, unlike with an explicit Kill, because they might use
    // the destroyed object.
    EXPECT_EQ(callbacks, callbacksBefore);
    EXPECT_EQ(Tween::ActiveCount(), 0);
}

TEST_F(TweenTest, DestroyedTargetInsideASequenceFallsSilentWhileTheRestPlays) {
    Transform* doomed = Make("doomed");
    Transform* keeper = Make("keeper");
    int doomedDone = 0, seqDone = 0;
    Tween::NewSequence()
        .Append(Tween::Move(doomed, {1, 0, 0}, 0.2f).OnComplete([&] { ++doomedDone; }))
        .Join(Tween::Move(keeper, {2, 0, 0}, 0.4f))
        .AppendCallback([&] { ++seqDone; })
        .OnComplete([&] { ++seqDone; });
    Seconds(0.1);
    Destroy(doomed->gameObject());
    Seconds(0.4);
    EXPECT_EQ(doomedDone, 0);
    // Both increments belong to the sequence: its appended callback and its completion. Losing a
    // child's target neither shortens the timeline nor stops it.
    EXPECT_EQ(seqDone, 2);
    ExpectVec(keeper->position(), {2, 0, 0});
}

TEST_F(TweenTest, ReleasedMaterialEndsItsTweenSilently) {
    auto mat = NewMaterial();
    int completes = 0;
    Tween::Fade(mat, 0, 0.3f).OnComplete([&] { ++completes; });
    Seconds(0.1);
    // This drops the test's only reference. The tween must not hold an owning one, or the material
    // would live on and the fade would complete.
    mat.reset();
    Seconds(0.3);
    EXPECT_EQ(completes, 0);
    EXPECT_EQ(Tween::ActiveCount(), 0);
}

// ---- callbacks and handles
// ------------------------------------------------------------------------------------------

TEST_F(TweenTest, OnCompleteRunsExactlyOnceHoweverTheEndIsReached) {
    float v = 0;
    int completes = 0;
    // With auto-kill off the tween stays valid after its end, so the later Complete and Kill(true)
    // act on a finished tween and must not report completion again.
    Tween::Handle h = FloatTo(&v, 1, 0.1f).SetAutoKill(false).OnComplete([&] { ++completes; });
    Seconds(0.3);
    EXPECT_EQ(completes, 1);
    EXPECT_TRUE(h.IsActive());
    EXPECT_TRUE(h.IsComplete());
    EXPECT_FALSE(h.IsPlaying());
    h.Complete();
    h.Kill(true);
    EXPECT_EQ(completes, 1);

    // Completing from inside its own update callback.
    int done = 0;
    // Declared before it is assigned because the callback captures the handle by reference. That
    // works since the callback first runs in a later frame, when the handle has been set.
    Tween::Handle self;
    self = FloatTo(&v, 0, 1.0f).OnUpdate([&] { self.Complete(); }).OnComplete([&] { ++done; });
    Seconds(0.1);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(self.IsActive());

    // Restart from the completion callback plays it again.
    int rounds = 0;
    Tween::Handle again;
    again = FloatTo(&v, 1, 0.1f).OnComplete([&] {
        // Restarting inside the completion callback has to prevent the auto-kill that would
        // follow. The first two completions restart, the third does not, and so the tween ends
        // after three rounds.
        if (++rounds < 3) again.Restart();
    });
    Seconds(0.5);
    EXPECT_EQ(rounds, 3);
    EXPECT_FALSE(again.IsActive());
}

TEST_F(TweenTest, PausePlayRestartAndQueries) {
    Transform* t = Make("t");
    Tween::Handle h = Tween::MoveX(t, 1, 0.4f).SetEase(EaseType::Linear).SetAutoKill(false).SetLoops(2);
    // The total covers both loops, 2 * 0.4 s. Passing false gives the length of a single pass.
    EXPECT_FLOAT_EQ(h.Duration(), 0.8f);
    EXPECT_FLOAT_EQ(h.Duration(false), 0.4f);
    Seconds(0.1);
    h.Pause();
    EXPECT_FALSE(h.IsPlaying());
    const float x = t->position().x;
    Seconds(0.2);
    EXPECT_FLOAT_EQ(t->position().x, x);
    h.Play();
    Seconds(0.4);
    // The pause does not count: 0.1 s before it and 0.4 s after it make 0.5 s, which is one full
    // pass and 0.1 s of the second.
    EXPECT_NEAR(h.Elapsed(), 0.5f, 1e-4f);
    EXPECT_NEAR(h.Elapsed(false), 0.1f, 1e-4f);
    EXPECT_EQ(h.CompletedLoops(), 1);
    h.Restart();
    // Restart puts the start value back at once, without waiting for a frame.
    EXPECT_FLOAT_EQ(t->position().x, 0.0f);
    EXPECT_FLOAT_EQ(h.Elapsed(), 0.0f);
    Seconds(0.9);
    EXPECT_TRUE(h.IsComplete());
    EXPECT_FLOAT_EQ(t->position().x, 1.0f);
    h.Kill();
    EXPECT_FALSE(h.IsActive());
}

TEST_F(TweenTest, DeadHandlesDoNothingEvenWhenTheirSlotIsReused) {
    float v = 0, w = 0;
    Tween::Handle old = FloatTo(&v, 1, 0.05f);
    Seconds(0.1);
    EXPECT_FALSE(old.IsActive());
    Tween::Handle fresh = FloatTo(&w, 1, 1.0f);
    ASSERT_EQ(fresh.id().slot, old.id().slot);  // the pool reused the slot
    // Calls on a dead handle can still be chained. None of them may reach the tween that now
    // occupies the same slot, as the checks on `fresh` show.
    old.SetDelay(5).SetLoops(-1).Pause().Kill();
    old.Complete();
    EXPECT_FALSE(old.IsActive());
    EXPECT_TRUE(fresh.IsPlaying());
    EXPECT_EQ(Tween::ActiveCount(), 1);
    Tween::Handle none;
    none.SetEase(EaseType::Linear).OnComplete([] {}).Kill();
    EXPECT_FALSE(none.IsActive());
    // A null target is accepted and gives a handle that was never active, so callers can go on
    // chaining.
    EXPECT_FALSE(Tween::Move(nullptr, {1, 1, 1}, 1).IsActive());
}

TEST_F(TweenTest, CallbackCapturesAreReleasedWithTheTween) {
    auto token = std::make_shared<int>(7);
    // Padding that makes the callback too large for inline storage. The small kill callback covers
    // a capture without the padding, and both must free what they hold.
    struct Big {
        char pad[96];
    } big{};
    float v = 0;
    int seen = 0;
    static_assert(!Tween::detail::Box::kInline<Big>, "the large capture must take the heap path");
    FloatTo(&v, 1, 0.1f).OnComplete([token, big, &seen] { seen += *token + big.pad[0]; }).OnKill([token] {});
    // One reference is the test's own, and each of the two callbacks holds one.
    EXPECT_EQ(token.use_count(), 3);
    Seconds(0.2);
    EXPECT_EQ(seen, 7);
    // Back to the test's own reference, which shows that both callbacks were destroyed together
    // with the tween.
    EXPECT_EQ(token.use_count(), 1);
}

TEST_F(TweenTest, ResetOfTheWorldKillsEverythingSilently) {
    float v = 0;
    int kills = 0;
    FloatTo(&v, 1, 1.0f).OnKill([&] { ++kills; });
    Tween::NewSequence().Append(FloatTo(&v, 1, 1.0f).OnKill([&] { ++kills; })).OnKill([&] { ++kills; });
    Frames(3);
    // The tween inside the sequence does not count separately, so the two are the loose tween and
    // the sequence.
    EXPECT_EQ(Tween::ActiveCount(), 2);
    auto in = console::MakeInterpreter();
    EXPECT_EQ(in.Execute("tweens", 1), "2");
    engine::ResetWorld();
    // None of the three kill callbacks ran. The reset drops the tweens without notifying their
    // owners.
    EXPECT_EQ(kills, 0);
    EXPECT_EQ(Tween::ActiveCount(), 0);
    EXPECT_EQ(in.Execute("tweens", 2), "0");
}

// ---- punch and shake
// -------------------------------------------------------------------------------------------------

TEST_F(TweenTest, PunchSwingsAndReturnsExactlyToTheStart) {
    struct Case {
        const char* name;
        Tween::Handle (*start)(Transform*, float elasticity);
        Vector3 (*read)(Transform*);
    };
    const Case cases[] = {
        {"position",
         [](Transform* t, float e) {
             return Tween::PunchPosition(t, {1, 0, 0}, 0.5f, 10, e);
         },
         [](Transform* t) { return t->localPosition(); }},
        {"scale",
         [](Transform* t, float e) {
             return Tween::PunchScale(t, {1, 0, 0}, 0.5f, 10, e);
         },
         [](Transform* t) { return t->localScale(); }},
        {"rotation",
         [](Transform* t, float e) {
             return Tween::PunchRotation(t, {40, 0, 0}, 0.5f, 10, e);
         },
         [](Transform* t) {
             // Euler angles may be read as 0 to 360, so a swing to -10 would look like 350 without
             // the wrap and spoil the minimum.
             return Vector3{WrapTo180(t->localEulerAngles().x), 0, 0};
         }},
    };
    for (const Case& c : cases) {
        for (float elasticity : {1.0f, 0.0f}) {
            SCOPED_TRACE(std::string(c.name) + (elasticity > 0 ? " elastic" : " stiff"));
            Transform* t = Make("t", {2, 3, 4});
            t->SetLocalScale({1, 1, 1});
            const Vector3 start = c.read(t);
            c.start(t, elasticity);
            float most = 0, least = 0;
            for (int f = 0; f < 60; ++f) {
                Frames(1);
                // Tracks the largest movement to each side of the start. Sampling every frame is
                // needed because the swings are short compared with the half second.
                const float dx = c.read(t).x - start.x;
                most = std::max(most, dx);
                least = std::min(least, dx);
            }
            Frames(2);
            // The table's names start with different letters, and 'r' marks the rotation case,
            // whose punch is 40 degrees. The other two use 1 unit.
            const float reach = c.name[0] == 'r' ? 40.0f : 1.0f;
            EXPECT_GT(most, 0.5f * reach);
            // With elasticity 0 the value returns to the start without passing it, so the minimum
            // stays at about zero. With elasticity 1 it must swing at least a tenth of the reach
            // to the other side.
            if (elasticity == 0)
                EXPECT_GE(least, -1e-4f * reach);
            else
                EXPECT_LT(least, -0.1f * reach);
            ExpectVec(c.read(t), start, 1e-3f);
        }
    }
}

std::vector<Vector3> ShakeTrack(std::uint64_t seed, const Vector3& strength) {
    engine::ResetWorld();
    // Seeding comes after the world reset and before the shake starts, so the random numbers drawn
    // for the shake depend on the seed alone.
    Random::InitState(seed);
    Transform* t = GameObject::Create("cam")->transform();
    t->SetLocalPosition({1, 1, 1});
    Tween::ShakePosition(t, 0.4f, strength, 14, 45);
    std::vector<Vector3> track;
    // The shake lasts 0.4 s, or 48 frames. Recording 50 puts the last samples after the end, where
    // the offset must be back at zero.
    for (int f = 0; f < 50; ++f) {
        engine::RunFrames(1);
        // Stores the offset from the start position, so the checks can compare it directly with
        // the strength.
        track.push_back(t->localPosition() - Vector3{1, 1, 1});
    }
    return track;
}

TEST_F(TweenTest, ShakeIsDeterministicBoundedAndEndsAtTheStart) {
    const auto a = ShakeTrack(7, {0.1f, 0.1f, 0.1f});
    const auto b = ShakeTrack(7, {0.1f, 0.1f, 0.1f});
    const auto c = ShakeTrack(8, {0.1f, 0.1f, 0.1f});
    ASSERT_EQ(a.size(), b.size());
    float largest = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i], b[i]) << "frame " << i;
        // The bounds below hold for each axis separately. The largest length has its own minimum,
        // so that a shake which hardly moves does not pass.
        largest = std::max(largest, a[i].magnitude());
        EXPECT_LE(std::fabs(a[i].x), 0.1f + 1e-5f);
        EXPECT_LE(std::fabs(a[i].y), 0.1f + 1e-5f);
        EXPECT_LE(std::fabs(a[i].z), 0.1f + 1e-5f);
    }
    EXPECT_GT(largest, 0.05f);
    // Another seed must give another track. Without this check, a shake that ignored the random
    // state would pass as deterministic.
    EXPECT_NE(a, c);
    EXPECT_LT(a.back().magnitude(), 1e-6f);

    // A flat strength shakes in the xy plane only.
    for (const Vector3& p : ShakeTrack(7, {0.2f, 0.2f, 0})) EXPECT_EQ(p.z, 0.0f);
}

}  // namespace
