// The template kit: events that forget destroyed owners and survive changes while raising,
// sequences that end with their component, and panels with their phases and hooks in order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture.h"
#include "platform/template_kit.h"

namespace {

using TemplateKit::Events;
using TemplateKit::GameEvent;

class Owner : public TemplateKit::Behaviour {
    COMPONENT(Owner)
public:
    std::vector<std::string>* log = nullptr;

protected:
    void Destroyed() override {
        if (log) log->push_back("destroyed");
    }
};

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
    void TearDown() override {
        Events::ClearAll();
        EngineTest::TearDown();
    }
    static Owner* MakeOwner(const char* name) { return GameObject::Create(name)->AddComponent<Owner>(); }
};

TEST_F(TemplateKitTest, HandlersOfDestroyedOwnersAreSkippedAndRemoved) {
    GameEvent<int, int> slice;
    Owner* a = MakeOwner("A");
    Owner* b = MakeOwner("B");
    std::vector<std::string> calls;
    slice.Subscribe(
        a, [&](int l, int r) { calls.push_back("a" + std::to_string(l) + "/" + std::to_string(r)); });
    slice.Subscribe(b, [&](int, int) { calls.push_back("b"); });
    slice.Subscribe(nullptr, [&](int, int) { calls.push_back("global"); });
    slice.Raise(48, 52);
    EXPECT_EQ(calls, (std::vector<std::string>{"a48/52", "b", "global"}));
    Destroy(a->gameObject());
    Frames(1);
    calls.clear();
    slice.Raise(1, 2);
    EXPECT_EQ(calls, (std::vector<std::string>{"b", "global"}));
    EXPECT_EQ(slice.subscriberCount(), 2);
    slice.Unsubscribe(nullptr);
    EXPECT_EQ(slice.subscriberCount(), 1);
}

TEST_F(TemplateKitTest, ARaiseReachesWhoWasSubscribedWhenItBeganEvenWhenHandlersChangeTheList) {
    GameEvent<> reset, inner;
    Owner* a = MakeOwner("A");
    Owner* b = MakeOwner("B");
    std::vector<std::string> calls;
    reset.Subscribe(a, [&] {
        calls.push_back("a");
        // A nested raise, a new subscriber and an unsubscription, all from inside.
        inner.Raise();
        reset.Subscribe(nullptr, [&] { calls.push_back("late"); });
        reset.Unsubscribe(b);
    });
    reset.Subscribe(b, [&] { calls.push_back("b"); });
    inner.Subscribe(b, [&] { calls.push_back("inner"); });
    reset.Raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "inner"}));
    calls.clear();
    reset.Raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "inner", "late"}));
}

TEST_F(TemplateKitTest, ABehavioursBusHandlersGoWithIt) {
    Owner* a = MakeOwner("A");
    std::vector<std::string> log;
    a->log = &log;
    int calls = 0;
    a->Subscribe(Events::PostReset, [&] { ++calls; });
    a->Subscribe(Events::SuccessfulSlice, [&](int, int) { ++calls; });
    Events::PostReset.Raise();
    Destroy(a);
    Frames(1);
    EXPECT_EQ(log, std::vector<std::string>{"destroyed"});
    Events::PostReset.Raise();
    Events::SuccessfulSlice.Raise(50, 50);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(Events::PostReset.subscriberCount(), 0);
}

TEST_F(TemplateKitTest, AChainPlaysItsStepsInOrderAndFinishesOnce) {
    Owner* o = MakeOwner("Mover");
    Transform* t = GameObject::Create("Target")->transform();
    int finished = 0;
    std::vector<float> marks;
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
    EXPECT_EQ(stopped->runningTweens(), 2);
    Frames(2);
    stopped->StopSequences();
    Destroy(doomed);
    Seconds(1.0);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(stopped->runningTweens(), 0);
    EXPECT_LT(t->localPosition().x, 1.0f);
    EXPECT_LT(t->localScale().x, 1.5f);
}

TEST_F(TemplateKitTest, PanelsGoThroughTheirPhasesWithTheirHooks) {
    GameObject* go = GameObject::Create("Panel");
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
    EXPECT_EQ(panel->hooks,
              (std::vector<std::string>{"startShowing", "finishShowing", "startHiding", "startShowing",
                                        "finishShowing", "startHiding", "finishHiding"}));
}

}  // namespace

REGISTER_TYPE(Owner);
REGISTER_TYPE(HookPanel);
