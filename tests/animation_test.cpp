// Animators: triggers and bools drive transitions, exit times, speed and update modes, clip
// values at known times, offsets that compose with other movers, events, and the game's
// ready-made controllers.
#include <cmath>

#include "fixture.h"
#include "platform/animation.h"
#include "platform/graphics.h"

namespace {

// An event clip holds the method name as the text "Hit", and Reflect ties that text to the member
// function. Renaming one side alone breaks the link, and hits would then stay at 0.
class EventProbe : public Component {
    COMPONENT(EventProbe)
public:
    int hits = 0;
    void Hit() { ++hits; }
    static void Reflect(TypeBuilder<EventProbe>& t) { t.Method("Hit", &EventProbe::Hit); }
};
REGISTER_TYPE(EventProbe);

// Idle (empty) -> "go" on trigger "go" from any state, back at its end ("A" plays the same
// clip when asked by name); Idle <-> "B" on bool
// "on"; Idle -> "C" on trigger "only" (from Idle alone). A scales 1 -> 2 linearly over 1 s;
// B loops a 0.5 s bob on y; C lasts 0.2 s.
std::shared_ptr<AnimatorController> TestController() {
    auto c = std::make_shared<AnimatorController>("Test");
    c->AddTrigger("go").AddTrigger("only").AddBool("on").AddFloat("f").AddInt("n");
    c->AddState("Idle");
    auto a = AnimationClip::Make("A", 1.0f, false);
    // The linear blend makes the values easy to work out by hand: 0.25 s into the clip the scale
    // is 1.25. The offset test below relies on that number.
    a->Scale({{0.0f, {1, 1, 1}}, {1.0f, {2, 2, 2}}}).scale.blend = CurveBlend::Linear;
    c->AddTriggerState("go", a);
    // This state shares the clip object with "go" but has no transition leading into it, so tests
    // reach it with Play("A"). It needs its own exit transition on the next line.
    c->AddState("A", a);
    c->AddTransition("A", "Idle").ExitTime(1.0f);
    auto b = AnimationClip::Make("B", 0.5f, true);
    // The height equals the t that is passed in, so a test that plays B from 0.5 can expect y =
    // 0.5.
    b->Procedural([](float t, AnimationPose& p) { p.Move({0, t, 0}); });
    c->AddState("B", b);
    c->AddTransition("Idle", "B").When("on");
    c->AddTransition("B", "Idle").WhenNot("on");
    c->AddState("C", AnimationClip::Make("C", 0.2f, false));
    c->AddTransition("Idle", "C").When("only");
    // Exit times count clip lengths, not seconds. C is 0.2 s long, so 1.0 means it leaves after
    // 0.2 s, which is why a test can wait 0.3 s and expect Idle.
    c->AddTransition("C", "Idle").ExitTime(1.0f);
    return c;
}

class AnimatorTest : public EngineTest {
protected:
    // Adds an Animator to a new object and hands it the controller. Several tests call SetBool or
    // Play on the result before a frame has run, so parameters and states must be usable as soon
    // as the controller is assigned.
    Animator* Make(std::shared_ptr<AnimatorController> controller, const char* name = "animated") {
        GameObject* go = GameObject::Create(name);
        auto* a = go->AddComponent<Animator>();
        a->controller = std::move(controller);
        return a;
    }
};

TEST_F(AnimatorTest, TriggerFiresOneTransitionAndIsConsumed) {
    Animator* a = Make(TestController());
    Frames(1);
    EXPECT_TRUE(a->IsInState("Idle"));
    a->SetTrigger("go");
    Frames(1);
    EXPECT_TRUE(a->IsInState("go"));
    // The clip lasts 1 s. The extra 0.05 s leaves room for the frame that entered the state and
    // the frame that takes the exit transition.
    Seconds(1.05);
    EXPECT_TRUE(a->IsInState("Idle"));  // back at the clip end, and not again: the trigger is spent
    Seconds(0.5);
    EXPECT_TRUE(a->IsInState("Idle"));
    // Fired again mid-clip, the same state starts over.
    a->SetTrigger("go");
    Seconds(0.5);
    // About half the clip has played here, so a normalized time below 0.05 one frame later proves
    // a restart. The any-state transition may therefore target the state it is already in.
    a->SetTrigger("go");
    Frames(1);
    EXPECT_LT(a->normalizedTime(), 0.05f);
}

TEST_F(AnimatorTest, TriggerWaitsUntilATransitionCanTakeItOrItIsReset) {
    Animator* a = Make(TestController());
    a->SetBool("on", true);
    Frames(1);
    ASSERT_TRUE(a->IsInState("B"));
    // B has no transition on "only", so the trigger must stay set through the next 0.3 s instead
    // of being dropped in the first frame that cannot use it.
    a->SetTrigger("only");  // only leaves Idle
    Seconds(0.3);
    EXPECT_TRUE(a->IsInState("B"));
    a->SetBool("on", false);
    // One frame takes one transition. This frame goes from B to Idle, and the pending trigger
    // needs the next frame to go from Idle to C.
    Frames(1);
    EXPECT_TRUE(a->IsInState("Idle"));
    Frames(1);
    EXPECT_TRUE(a->IsInState("C"));  // the pending trigger fires now

    Seconds(0.3);
    ASSERT_TRUE(a->IsInState("Idle"));
    a->SetBool("on", true);
    Frames(1);
    a->SetTrigger("only");
    a->ResetTrigger("only");
    a->SetBool("on", false);
    // The wait is short on purpose. A trigger that survived the reset would enter C in the second
    // frame and hold it for 0.2 s, so the check below would still find C.
    Seconds(0.2);
    EXPECT_TRUE(a->IsInState("Idle"));
}

TEST_F(AnimatorTest, BoolsDriveTransitionsBothWays) {
    Animator* a = Make(TestController());
    EXPECT_FALSE(a->GetBool("on"));
    a->SetBool("on", true);
    EXPECT_TRUE(a->GetBool("on"));
    Frames(1);
    EXPECT_TRUE(a->IsInState("B"));
    // Two seconds is four rounds of the 0.5 s clip. B has no exit time, so the number of rounds
    // played must not matter.
    Seconds(2.0);
    EXPECT_TRUE(a->IsInState("B"));  // a looping state stays while the bool holds
    a->SetBool("on", false);
    Frames(1);
    EXPECT_TRUE(a->IsInState("Idle"));
}

TEST_F(AnimatorTest, ExitTimeLeavesAtThatPointOfTheClip) {
    struct Case {
        float exitTime;
        bool loop;
        double stillIn, gone;  // seconds after entering (clip length 1 s)
    } cases[] = {{1.0f, false, 0.95, 1.05}, {0.5f, false, 0.45, 0.55}, {2.5f, true, 2.45, 2.55}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exitTime);
        auto ctl = std::make_shared<AnimatorController>();
        ctl->AddState("Idle");
        ctl->AddState("Clip", AnimationClip::Make("Clip", 1.0f, c.loop));
        // For a looping clip the exit time counts whole rounds plus a fraction: 2.5 means two full
        // rounds and half of the third. The checks lie 0.05 s on each side of that moment.
        ctl->AddTransition("Clip", "Idle").ExitTime(c.exitTime);
        Animator* a = Make(ctl);
        // No transition leads into "Clip" and Idle is the default, so the state has to be entered
        // by name.
        a->Play("Clip");
        Seconds(c.stillIn);
        EXPECT_TRUE(a->IsInState("Clip"));
        Seconds(c.gone - c.stillIn);
        EXPECT_TRUE(a->IsInState("Idle"));
        Destroy(a->gameObject());
        Frames(1);
    }
}

TEST_F(AnimatorTest, SpeedScalesAndZeroFreezes) {
    Animator* a = Make(TestController());
    a->Play("A");
    Seconds(0.3);
    Vector3 frozen = a->transform()->localScale();
    float t = a->normalizedTime();
    a->speed = 0.0f;
    Seconds(2.0);
    EXPECT_TRUE(a->IsInState("A"));
    // Exact equality is intended here: at speed 0 neither the time nor the pose may drift, even
    // over 2 s of frames.
    EXPECT_EQ(a->normalizedTime(), t);
    EXPECT_EQ(a->transform()->localScale(), frozen);
    a->speed = 2.0f;
    Seconds(0.3);
    // 0.3 s at speed 2 adds 0.6, which brings the clip to about 0.9. The 0.2 s that follow would
    // add 0.4 more, so the exit at 1.0 is passed.
    EXPECT_NEAR(a->normalizedTime(), t + 0.6f, 0.02f);
    Seconds(0.2);
    EXPECT_TRUE(a->IsInState("Idle"));
}

TEST_F(AnimatorTest, GameTimeScaleAppliesUnlessUnscaled) {
    Animator* scaled = Make(TestController(), "scaled");
    Animator* real = Make(TestController(), "real");
    real->updateMode = AnimatorUpdateMode::UnscaledTime;
    scaled->Play("A");
    real->Play("A");
    Time::SetTimeScale(0.0f);
    // Seconds runs real time, so with the game scale at 0 the scaled animator gets nothing, while
    // the unscaled one advances by 0.5 of its 1 s clip.
    Seconds(0.5);
    EXPECT_EQ(scaled->normalizedTime(), 0.0f);
    EXPECT_NEAR(real->normalizedTime(), 0.5f, 0.01f);
    Time::SetTimeScale(2.0f);
    // 0.1 s of real time at scale 2 is 0.2 s of game time, and the scaled animator starts from
    // exactly 0.
    Seconds(0.1);
    EXPECT_NEAR(scaled->normalizedTime(), 0.2f, 0.01f);
}

TEST_F(AnimatorTest, CurvesGiveKnownValuesAtKnownTimes) {
    struct Case {
        CurveBlend blend;
        float t, expected;
    } cases[] = {
        {CurveBlend::Linear, 0.25f, 1.5f},
        {CurveBlend::Linear, 0.75f, 3.0f},
        {CurveBlend::Smooth, 0.25f, 1.5f},
        {CurveBlend::Smooth, 0.125f, 1.0f + 0.25f * 0.25f * (3 - 0.5f)},  // u = 0.25 eased
        {CurveBlend::Step, 0.4f, 1.0f},
        {CurveBlend::Step, 0.5f, 2.0f},
        {CurveBlend::Linear, -1.0f, 1.0f},
        {CurveBlend::Linear, 2.0f, 4.0f},  // held outside the keys
    };
    for (const Case& c : cases) {
        // The blend works between the two keys around t. At 0.75 the linear value is halfway from
        // 2 to 4, so 3. The smooth case at 0.125 has u = 0.25 and gives 1 + 0.0625 x 2.5 =
        // 1.15625. A step curve takes the new value at the key itself, so 0.5 already reads 2.
        Curve<float> curve({{0.0f, 1.0f}, {0.5f, 2.0f}, {1.0f, 4.0f}}, c.blend);
        EXPECT_NEAR(curve.Evaluate(c.t), c.expected, 1e-5) << static_cast<int>(c.blend) << " at " << c.t;
    }
}

TEST_F(AnimatorTest, ClipOffsetsApplyOnTopOfTheObjectsOwnPlacement) {
    Animator* a = Make(TestController());
    Transform* t = a->transform();
    t->SetLocalScale({2, 2, 2});
    t->SetLocalPosition({1, 0, 0});
    a->Play("A", 0.25f);
    // A step of zero seconds applies the pose without moving the clip on, so the value at exactly
    // 0.25 can be read.
    a->Step(0.0f);
    EXPECT_NEAR(t->localScale().x, 2.5f, 1e-5);  // 2 x 1.25
    Seconds(1.1);
    EXPECT_TRUE(a->IsInState("Idle"));
    EXPECT_EQ(t->localScale(), Vector3(2, 2, 2));  // the channel it stopped driving goes back

    a->SetBool("on", true);
    Frames(1);
    a->Play("B", 0.5f);
    a->Step(0.0f);
    EXPECT_NEAR(t->localPosition().y, 0.5f, 1e-5);
    EXPECT_EQ(t->localPosition().x, 1.0f);
    // This write also sets y to 0, wiping out the offset of 0.5. The next step must take (5, 0, 0)
    // as the object's new own position and add the offset once. If the animator kept its old base,
    // x would jump back to 1.
    t->SetLocalPosition({5, 0, 0});  // someone else moves it mid-clip
    a->Step(0.0f);
    EXPECT_EQ(t->localPosition().x, 5.0f);
    EXPECT_NEAR(t->localPosition().y, 0.5f, 1e-5);
    a->SetBool("on", false);
    Frames(1);
    // Leaving B removes the offset from the position the other mover set, not from the one the
    // object had when the clip began.
    EXPECT_EQ(t->localPosition(), Vector3(5, 0, 0));
}

TEST_F(AnimatorTest, DisablingRestoresThePoseAndStartsOver) {
    Animator* a = Make(TestController());
    a->SetBool("on", true);
    Seconds(0.2);
    ASSERT_TRUE(a->IsInState("B"));
    ASSERT_NE(a->transform()->localPosition().y, 0.0f);
    a->gameObject()->SetActive(false);
    // No frame runs between SetActive and this check, so the pose has to be restored during the
    // disabling itself.
    EXPECT_EQ(a->transform()->localPosition(), Vector3(0, 0, 0));
    a->gameObject()->SetActive(true);
    EXPECT_FALSE(a->GetBool("on"));
    EXPECT_TRUE(a->IsInState("Idle"));

    // With this flag both the parameter and the current state outlive a disable. The first half of
    // the test shows the default, where "on" falls back to false and the state to Idle.
    a->keepStateOnDisable = true;
    a->SetBool("on", true);
    Frames(1);
    a->SetEnabled(false);
    a->SetEnabled(true);
    EXPECT_TRUE(a->GetBool("on"));
    EXPECT_TRUE(a->IsInState("B"));
}

TEST_F(AnimatorTest, UnknownParametersAndStatesWarnAndChangeNothing) {
    Animator* a = Make(TestController());
    // The log keeps counting across calls, so the test compares with the count before its three
    // bad calls: an unknown parameter, a known one of another type and an unknown state.
    std::size_t before = Log::Count("does not exist");
    a->SetTrigger("nope");
    a->SetBool("go", true);  // a trigger, not a bool
    a->Play("Nowhere");
    EXPECT_EQ(Log::Count("does not exist"), before + 3);
    Frames(1);
    EXPECT_TRUE(a->IsInState("Idle"));
    a->SetFloat("f", 2.5f);
    a->SetInteger("n", 7);
    EXPECT_EQ(a->GetFloat("f"), 2.5f);
    EXPECT_EQ(a->GetInteger("n"), 7);
}

TEST_F(AnimatorTest, NumericConditionsCompareWithTheirThresholds) {
    auto ctl = std::make_shared<AnimatorController>();
    ctl->AddFloat("speed").AddInt("mood");
    ctl->AddState("Idle");
    ctl->AddState("Run");
    ctl->AddState("Cheer");
    ctl->AddTransition("Idle", "Run").Greater("speed", 0.5f);
    ctl->AddTransition("Run", "Idle").Less("speed", 0.1f);
    // While mood stays 3 this condition holds in every frame. NoSelf keeps it from entering Cheer
    // again from Cheer.
    ctl->AddAnyStateTransition("Cheer").Equals("mood", 3).NoSelf();
    ctl->AddTransition("Cheer", "Idle").NotEqual("mood", 3);
    Animator* a = Make(ctl);
    // The steps run on one animator and build on each other. Greater is strict, so 0.5 stays in
    // Idle. 0.3 keeps Run, as it lies between the two thresholds. The last step ends in Idle
    // although speed is 0.9, because the move on to Run would need another frame.
    struct Step {
        float speed;
        int mood;
        const char* state;
    } steps[] = {{0.5f, 0, "Idle"},  {0.6f, 0, "Run"},   {0.3f, 0, "Run"}, {0.05f, 0, "Idle"},
                 {0.0f, 3, "Cheer"}, {0.9f, 3, "Cheer"}, {0.9f, 1, "Idle"}};
    for (const Step& s : steps) {
        a->SetFloat("speed", s.speed);
        a->SetInteger("mood", s.mood);
        Frames(1);
        EXPECT_EQ(a->currentState(), s.state) << s.speed << " " << s.mood;
    }
}

TEST_F(AnimatorTest, EventsCallMethodsWhenTheClipPassesThem) {
    auto once = AnimationClip::Make("once", 0.5f, false);
    // The event position is a fraction of the clip: 0.5 of 0.5 s is 0.25 s. That is why there is
    // no hit at 0.2 s and one at 0.3 s.
    once->Event(0.5f, "Hit");
    auto looping = AnimationClip::Make("loop", 0.5f, true);
    looping->Event(0.0f, "Hit");
    auto ctl = std::make_shared<AnimatorController>();
    // The state added first is the default, so "once" starts playing without a call to Play.
    ctl->AddState("once", once);
    ctl->AddState("loop", looping);
    Animator* a = Make(ctl);
    auto* probe = a->gameObject()->AddComponent<EventProbe>();
    Seconds(0.2);
    EXPECT_EQ(probe->hits, 0);
    Seconds(0.1);
    EXPECT_EQ(probe->hits, 1);
    Seconds(1.0);
    EXPECT_EQ(probe->hits, 1);  // a held clip does not repeat its events
    a->Play("loop");
    Seconds(1.2);  // entry, 0.5 s, 1.0 s
    // The loop adds three hits, at 0, 0.5 and 1.0 s, to the one from the first clip. The event at
    // time 0 counts on entry as well as on each wrap.
    EXPECT_EQ(probe->hits, 4);
}

TEST_F(AnimatorTest, CopiesShareTheControllerButNotTheState) {
    GameObject* tpl = Resources::CreateTemplate("Icon");
    auto* ta = tpl->AddComponent<Animator>();
    ta->controller = AnimatorController::FlyIcon();
    GameObject* one = Instantiate(tpl);
    GameObject* two = Instantiate(tpl);
    auto* a = one->GetComponent<Animator>();
    auto* b = two->GetComponent<Animator>();
    EXPECT_EQ(a->controller, b->controller);
    // Parameters and the current state belong to the animator, not to the shared controller, so
    // this trigger must leave the second copy in Idle.
    a->SetTrigger("jump");
    Frames(1);
    EXPECT_TRUE(a->IsInState("jump"));
    EXPECT_TRUE(b->IsInState("Idle"));
}

// ---- the game's animated parts ----------------------------------------------------------------

TEST_F(AnimatorTest, ReadyMadeTriggersPlayVisiblyAndSettle) {
    enum class Look { ScaleUp, Up, Down, Turned };
    struct Case {
        std::shared_ptr<AnimatorController> controller;
        const char* trigger;
        double mid;  // seconds after the trigger when the change shows
        Look look;
        bool stays;  // holds its last pose instead of returning to the default state
        double end;
    } cases[] = {
        {AnimatorController::MoneyCounter(), "s", 0.08, Look::ScaleUp, false, 0.35},
        {AnimatorController::FlyIcon(), "jump", 0.22, Look::Up, false, 0.55},
        {AnimatorController::Cup(), "shake", 0.8, Look::Up, true, 1.0},
        {AnimatorController::Opponent(), "in", 0.1, Look::Up, false, 0.7},
        {AnimatorController::Opponent(), "sad_1", 0.6, Look::Turned, false, 1.3},
        {AnimatorController::Opponent(), "sad_2", 0.1, Look::Turned, false, 1.1},
        {AnimatorController::Opponent(), "sad_3", 0.7, Look::Down, false, 1.5},
        {AnimatorController::Opponent(), "happy_1", 0.25, Look::Up, false, 1.1},
        {AnimatorController::Opponent(), "happy_2", 0.5, Look::Turned, false, 1.1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trigger);
        Animator* a = Make(c.controller);
        Transform* t = a->transform();
        Frames(1);
        // The name of the default state is read instead of assumed, since the cases use different
        // controllers. The pose saved with it is the reference for both the visible change and the
        // return.
        std::string idle = a->currentState();
        Vector3 p0 = t->localPosition(), s0 = t->localScale();
        Quaternion r0 = t->localRotation();
        a->SetTrigger(c.trigger);
        Seconds(c.mid);
        // In these controllers the state has the same name as its trigger, so one string serves to
        // fire it and to check it.
        EXPECT_EQ(a->currentState(), c.trigger);
        switch (c.look) {
            case Look::ScaleUp:
                EXPECT_GT(t->localScale().x, s0.x * 1.1f);
                break;
            case Look::Up:
                EXPECT_GT(t->localPosition().y, p0.y + 0.1f);
                break;
            case Look::Down:
                EXPECT_LT(t->localPosition().y, p0.y - 0.1f);
                break;
            case Look::Turned:
                EXPECT_GT(Quaternion::Angle(t->localRotation(), r0), 5.0f);
                break;
        }
        // Times in the table count from the trigger, so only the rest is waited for here: 0.35 -
        // 0.08 = 0.27 s for the money counter.
        Seconds(c.end - c.mid);
        if (c.stays) {
            EXPECT_EQ(a->currentState(), c.trigger);
            EXPECT_GT(t->localPosition().y, 1.0f);  // the cup stays lifted
        } else {
            EXPECT_EQ(a->currentState(), idle);
            EXPECT_NEAR(t->localPosition().y, p0.y, 1e-4);
            EXPECT_LT(Quaternion::Angle(t->localRotation(), r0), 0.5f);
        }
        Destroy(a->gameObject());
        Frames(1);
    }
}

TEST_F(AnimatorTest, OpponentMoodsTintAndRestoreTheColour) {
    Animator* a = Make(AnimatorController::Opponent());
    auto* sprite = a->gameObject()->AddComponent<SpriteRenderer>();
    sprite->color = Color(1, 1, 1, 1);
    a->SetTrigger("sad_1");
    Seconds(0.6);
    EXPECT_LT(sprite->color.r, 0.8f);
    EXPECT_EQ(sprite->color.b, 1.0f);
    // Together with the 0.6 s above this makes 1.4 s, past the 1.3 s by which the table above
    // expects "sad_1" to have ended. The colour must then match exactly.
    Seconds(0.8);
    EXPECT_EQ(sprite->color, Color(1, 1, 1, 1));

    // A mesh keeps its shared material untouched: the tint goes to its own copy.
    auto shared = std::make_shared<Material>();
    Animator* b = Make(AnimatorController::Opponent(), "boss");
    auto* mr = b->gameObject()->AddComponent<MeshRenderer>();
    mr->SetMaterial(shared);
    b->SetTrigger("happy_1");
    Seconds(0.5);
    EXPECT_EQ(shared->color, Color::white());
    // A tint written into the shared material would colour each object that uses it. The renderer
    // must therefore hold another material by now, while the shared one stays white.
    EXPECT_NE(mr->material(), shared);
    EXPECT_LT(mr->material()->color.b, 0.8f);
}

TEST_F(AnimatorTest, AvatarStatesFollowWalkAndHold) {
    Animator* a = Make(AnimatorController::Avatar());
    struct Case {
        bool walk, hold;
        const char* state;
    } cases[] = {
        {true, false, "Walk"}, {true, true, "HoldWalk"}, {false, true, "Hold"}, {false, false, "Idle"}};
    // Each case changes one bool from the case before, so the run covers Idle to Walk, then
    // HoldWalk, Hold and back to Idle.
    for (const Case& c : cases) {
        a->SetBool("Walk", c.walk);
        a->SetBool("Hold", c.hold);
        Seconds(0.3);
        EXPECT_EQ(a->currentState(), c.state);
    }
    a->SetBool("Walk", true);
    // The start values lie the wrong way round, so the first sampled height replaces both as long
    // as it is between -1 and 1.
    float lowest = 1, highest = -1;
    for (int i = 0; i < 60; ++i) {
        Frames(1);
        lowest = std::min(lowest, a->transform()->localPosition().y);
        highest = std::max(highest, a->transform()->localPosition().y);
    }
    EXPECT_GT(highest - lowest, 0.03f);  // the walk bobs
}

TEST_F(AnimatorTest, ScriptsDriveAnimatorsByName) {
    Animator* a = Make(AnimatorController::MoneyCounter());
    const TypeInfo* type = TypeInfo::Find("Animator");
    ASSERT_NE(type, nullptr);
    std::string out, err;
    // The call passes its argument as text and reports failure through err, so the trigger is
    // reached without any compiled reference to the method.
    ASSERT_TRUE(type->FindMethod("SetTrigger")->call(a, {"s"}, out, err)) << err;
    Frames(1);
    ASSERT_TRUE(type->FindField("state")->get(a, -1, out, err));
    EXPECT_EQ(out, "s");
}

}  // namespace
