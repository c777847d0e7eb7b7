// The template kit: bus handlers that go with their component, sequences that end with it, and
// panels with their phases and hooks in order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture.h"
#include "platform/template_kit.h"

namespace {

using TemplateKit::Events;

class Owner : public TemplateKit::Behaviour {
    COMPONENT(Owner)
public:
    // Not owned and may stay null. When set, the vector must outlive the component, because it is
    // written during destruction.
    std::vector<std::string>* log = nullptr;

protected:
    void Destroyed() override {
        if (log) log->push_back("destroyed");
    }
};

// Records its four hooks in the order they run, so the panel test can compare one complete list
// instead of checking flags.
class HookPanel : public TemplateKit::Panel {
    COMPONENT(HookPanel)
public:
    std::vector<std::string> hooks;

protected:
    void OnStartShowing() override { hooks.push_back("startShowing"); }
    void OnFinishShowing() override { hooks.push_back("finishShowing"); }
    void OnStartHiding() override { hooks.push_back("startHiding"); }
    void OnFinishHiding() override { hooks.push_back("finishHiding"); }
};

class TemplateKitTest : public EngineTest {
protected:
    // The events are static and outlive a test. Handlers that captured a test's local variables by
    // reference would otherwise still be called after those variables are gone.
    void TearDown() override {
        Events::ClearAll();
        EngineTest::TearDown();
    }
    static Owner* MakeOwner(const char* name) { return GameObject::Create(name)->AddComponent<Owner>(); }
};

TEST_F(TemplateKitTest, ABehavioursBusHandlersGoWithIt) {
    Owner* a = MakeOwner("A");
    std::vector<std::string> log;
    a->log = &log;
    int calls = 0;
    a->Subscribe(Events::PostReset, [&] { ++calls; });
    a->Subscribe(Events::SuccessfulSlice, [&](int, int) { ++calls; });
    Events::PostReset.Invoke();
    Destroy(a);
    // The frame lets the destruction finish: the "destroyed" entry and the removal of the handlers
    // are checked only after it.
    Frames(1);
    EXPECT_EQ(log, std::vector<std::string>{"destroyed"});
    Events::PostReset.Invoke();
    Events::SuccessfulSlice.Invoke(50, 50);
    // The single call is from the Invoke before the destruction. The two later ones find no
    // handler, although one of the handlers had never run before.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(Events::PostReset.count(), 0);
}

TEST_F(TemplateKitTest, AWorldResetEmptiesTheBus) {
    // These handlers have no owning component, so destroying objects would not remove them. The
    // reset has to clear the bus itself.
    Events::GameStart.Add([] {});
    Events::SuccessfulSlice.Add([](int, int) {});
    engine::ResetWorld();
    EXPECT_EQ(Events::GameStart.count(), 0);
    EXPECT_EQ(Events::SuccessfulSlice.count(), 0);
}

TEST_F(TemplateKitTest, AChainPlaysItsStepsInOrderAndFinishesOnce) {
    Owner* o = MakeOwner("Mover");
    Transform* t = GameObject::Create("Target")->transform();
    int finished = 0;
    std::vector<float> marks;
    // The timeline is: move from 0 to 0.5 s, the call at 0.5, a delay until 0.75, then the
    // downward move and the joined scale together until 1.15. The checks fall at about 0.3, 0.6,
    // 1.2 and 1.7 s. At 0.3 s the linear move is near 2 * 0.3 / 0.5 = 1.2, well inside the limits.
    o->Sequence()
        .Move(t, {0, 0, 2}, 0.5f, TemplateKit::Ease::Linear)
        .Call([&] { marks.push_back(t->localPosition().z); })
        .Delay(0.25f)
        .MoveY(t, -4, 0.4f, TemplateKit::Ease::SineEaseIn)
        .Join()
        .Scale(t, 0.5f, 0.4f)
        .OnFinish([&] { ++finished; });
    Seconds(0.3);
    EXPECT_GT(t->localPosition().z, 0.4f);
    EXPECT_LT(t->localPosition().z, 1.8f);
    EXPECT_EQ(t->localPosition().y, 0.0f) << "the move down waits its turn";
    Seconds(0.3);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_FLOAT_EQ(marks[0], 2.0f);
    EXPECT_EQ(t->localPosition().y, 0.0f) << "still in the delay";
    Seconds(0.6);
    EXPECT_FLOAT_EQ(t->localPosition().y, -4.0f);
    EXPECT_FLOAT_EQ(t->localScale().x, 0.5f) << "joined steps play together";
    // The chain is already over here. The extra half second would reveal a finish callback that
    // runs again.
    Seconds(0.5);
    EXPECT_EQ(finished, 1);
}

TEST_F(TemplateKitTest, StoppedOrDestroyedBehavioursRunNoCallbacks) {
    Owner* stopped = MakeOwner("Stopped");
    Owner* doomed = MakeOwner("Doomed");
    Transform* t = GameObject::Create("Target")->transform();
    int calls = 0;
    stopped->Sequence().Delay(0.2f).Call([&] { ++calls; }).OnFinish([&] { ++calls; });
    stopped->Move(t, {5, 0, 0}, 0.4f).OnComplete([&] { ++calls; });
    doomed->Delay(0.2f, [&] { ++calls; });
    doomed->Scale(t, 3.0f, 0.4f).OnComplete([&] { ++calls; });
    // The sequence counts as one tween however many steps it has, and the separate move is the
    // second.
    EXPECT_EQ(stopped->runningTweens(), 2);
    Frames(2);
    stopped->StopSequences();
    Destroy(doomed);
    Seconds(1.0);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(stopped->runningTweens(), 0);
    // Two frames of a 5-unit move cover little ground. A tween that went on after the stop would
    // have reached 5, just as the scale would have reached 3.
    EXPECT_LT(t->localPosition().x, 1.0f);
    EXPECT_LT(t->localScale().x, 1.5f);
}

TEST_F(TemplateKitTest, PanelsGoThroughTheirPhasesWithTheirHooks) {
    GameObject* go = GameObject::Create("Panel");
    // The durations are set inside the build so that they are in place before the panel starts up
    // and hides its object.
    engine::BeginBuild();
    auto* panel = go->AddComponent<HookPanel>();
    panel->showDuration = 0.3f;
    panel->hideDuration = 0.2f;
    engine::EndBuild();
    EXPECT_FALSE(go->activeSelf()) << "a panel starts hidden";
    EXPECT_EQ(panel->phase(), TemplateKit::Panel::Phase::Hidden);
    panel->Hide();
    EXPECT_TRUE(panel->hooks.empty()) << "hiding a hidden panel does nothing";

    panel->Show();
    EXPECT_TRUE(go->activeSelf());
    EXPECT_EQ(panel->phase(), TemplateKit::Panel::Phase::Showing);
    EXPECT_TRUE(panel->isVisible());
    Seconds(0.2);
    EXPECT_EQ(panel->hooks, std::vector<std::string>{"startShowing"});
    Seconds(0.2);
    EXPECT_EQ(panel->phase(), TemplateKit::Panel::Phase::Shown);

    panel->Hide();
    EXPECT_EQ(panel->phase(), TemplateKit::Panel::Phase::Hiding);
    // Visibility follows the intent and not the object: it turns false as soon as hiding starts,
    // while the object stays active until the fade has ended.
    EXPECT_FALSE(panel->isVisible());
    Seconds(0.1);
    EXPECT_TRUE(go->activeSelf()) << "still fading out";
    // Shown again while hiding: the hide is called off.
    panel->Show();
    Seconds(0.5);
    EXPECT_TRUE(go->activeSelf());
    panel->Hide();
    Seconds(0.3);
    EXPECT_FALSE(go->activeSelf());
    EXPECT_EQ(panel->phase(), TemplateKit::Panel::Phase::Hidden);
    // The interrupted hide leaves "startHiding" followed directly by "startShowing". Its
    // "finishHiding" is missing because Show cancelled it, and the entry at the end belongs to the
    // second hide.
    EXPECT_EQ(panel->hooks,
              (std::vector<std::string>{"startShowing", "finishShowing", "startHiding", "startShowing",
                                        "finishShowing", "startHiding", "finishHiding"}));
}

}  // namespace

REGISTER_TYPE(Owner);
REGISTER_TYPE(HookPanel);
