// Framework lifecycle: singletons, the application manager, pause/focus events, the initialiser
// and the main-thread dispatcher.
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "fixture.h"
#include "framework/core/application_manager.h"
#include "framework/core/application_pause_events.h"
#include "framework/core/dispatcher.h"
#include "framework/core/initializer.h"
#include "platform/application.h"
#include "platform/scene.h"

using namespace Tarnwick;

namespace {

// Wraps each lifecycle test in a reset of the singletons and the time scale. The reset runs after
// the base SetUp, and again after the base TearDown. The tests share static state through
// ApplicationManager, Dispatcher and Time, and several leave it changed: the quit test ends with
// Quiting() true, which makes Instance() return null. Most tests build objects, drive them with
// Frames() or the engine::Send calls, then check counters, static accessors and log counts.
class LifecycleTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ResetSingletons();
        Time::SetTimeScale(1.0f);
    }
    void TearDown() override {
        EngineTest::TearDown();
        ResetSingletons();
        Time::SetTimeScale(1.0f);
    }
};

// Probe for the Initializer tests. Initialize() does not check done, so calls counts every run,
// while Initialized() stays true after the first one. That lets a test tell a forced initialiser,
// which runs it again, from an unforced one, which skips it.
class LifecycleReceiver : public Component, public IInitializable {
    COMPONENT(LifecycleReceiver)
public:
    int calls = 0;
    bool done = false;
    bool Initialized() const override { return done; }
    void Initialize() override {
        ++calls;
        done = true;
    }
};

// The two literals join into one string, so the space that ends the first is part of the expected
// text. Tests compare the count with the number of managers created on demand.
const char* kCreatedLine =
    "No instance of type ApplicationManager exists in the scene, adding a new one now with the "
    "DontDestroyOnLoad functionality";

// ---- singleton --------------------------------------------------------------------------------

TEST_F(LifecycleTest, InstanceCreatesOnePersistentManagerOnDemand) {
    ApplicationManager* a = ApplicationManager::Instance();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->gameObject()->name, "Tarnwick.ApplicationManager");
    // Being in the persistent scene is what lets the created manager outlive a scene load.
    EXPECT_EQ(a->gameObject()->scene(), &SceneManager::Persistent());
    EXPECT_EQ(ApplicationManager::Instance(), a);
    // Still one line after two Instance() calls: the second call found the first manager and
    // created nothing.
    EXPECT_EQ(Log::Count(kCreatedLine), 1u);
    std::vector<ApplicationManager*> all;
    FindObjectsOfType(all);
    EXPECT_EQ(all.size(), 1u);
}

TEST_F(LifecycleTest, InstanceFindsTheSceneManagerWithoutCreating) {
    GameObject* go = GameObject::Create("Managers");
    auto* placed = go->AddComponent<ApplicationManager>();
    EXPECT_EQ(ApplicationManager::Instance(), placed);
    // The short prefix is enough here, since no creation message at all is expected when a manager
    // is already placed.
    EXPECT_EQ(Log::Count("No instance of type"), 0u);
}

TEST_F(LifecycleTest, InstanceIsReplacedAfterTheOldOneIsDestroyed) {
    // Held as a Ref because the test outlives the object: the Ref tests false once the manager is
    // destroyed, where a raw pointer could not be checked.
    Ref<ApplicationManager> a = ApplicationManager::Instance();
    Destroy(a->gameObject());
    Frames(1);
    ASSERT_FALSE(a);
    // Existing() only looks, so it has to be asked before Instance(), which would create a new
    // manager and hide the gap.
    EXPECT_EQ(ApplicationManager::Existing(), nullptr);
    Ref<ApplicationManager> b = ApplicationManager::Instance();
    ASSERT_TRUE(b);
    // The count covers the whole test: one line for a and one for b.
    EXPECT_EQ(Log::Count(kCreatedLine), 2u);
}

TEST_F(LifecycleTest, SecondManagerIsRemovedWithError) {
    auto* first = GameObject::Create("First")->AddComponent<ApplicationManager>();
    GameObject* second = GameObject::Create("Second");
    // The exception comes out of AddComponent itself, so the caller gets no pointer to the
    // duplicate and has to look it up through the GameObject.
    EXPECT_THROW(second->AddComponent<ApplicationManager>(), DuplicateSingletonException<ApplicationManager>);
    EXPECT_EQ(Log::Count("Only one instance of singleton type ApplicationManager can exist per scene, "
                         "removing component from Second"),
              1u);
    // The duplicate is checked only after a frame, which gives its removal time to complete.
    Frames(1);
    EXPECT_EQ(second->GetComponent<ApplicationManager>(), nullptr);
    EXPECT_EQ(ApplicationManager::Instance(), first);
}

TEST_F(LifecycleTest, DuplicateInSecondLoadedSceneIsRemoved) {
    SceneManager::Register(901, "LifecycleA", [](Scene&) {
        GameObject* go = GameObject::Create("ManagerA");
        go->AddComponent<ApplicationManager>();
        // Keeps ManagerA alive when scene 902 replaces 901. Without it there would be no first
        // manager left for ManagerB to collide with.
        DontDestroyOnLoad(go);
    });
    SceneManager::Register(902, "LifecycleB", [](Scene&) {
        GameObject::Create("ManagerB")->AddComponent<ApplicationManager>();
    });
    ASSERT_TRUE(SceneManager::LoadScene(901));
    Frames(1);
    ApplicationManager* a = ApplicationManager::Instance();
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(SceneManager::LoadScene(902));
    // Building scene 902 adds the second manager, and its exception may travel out through
    // Frames(). The test accepts both outcomes, since the log line and the surviving manager are
    // what it checks.
    try {
        Frames(2);
    } catch (const DuplicateSingletonException<ApplicationManager>&) {
    }
    // A throw can cut the two frames above short, so one more full frame runs before the survivors
    // are counted.
    Frames(1);
    EXPECT_EQ(Log::Count("removing component from ManagerB"), 1u);
    std::vector<ApplicationManager*> all;
    FindObjectsOfType(all);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0], a);
}

TEST_F(LifecycleTest, QuitClosesAccessAndRaisesOnQuit) {
    // Taken before quitting, because Instance() returns null afterwards. The pointer itself stays
    // usable for the Quit() call below.
    ApplicationManager* a = ApplicationManager::Instance();
    int quits = 0;
    ApplicationManager::onQuit.Add([&] { ++quits; });
    EXPECT_FALSE(ApplicationManager::Quiting());
    a->OnApplicationQuit();
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(ApplicationManager::Quiting());
    EXPECT_EQ(ApplicationManager::Instance(), nullptr);
    EXPECT_EQ(
        Log::Count("Trying to access instance of type Tarnwick.ApplicationManager while the application "
                   "is exiting, this is not allowed and will return null"),
        1u);
    a->Quit();
    EXPECT_TRUE(Application::quitRequested());
    // The request is held by Application rather than by the manager, so it is cleared here and not
    // left set for later tests.
    Application::ClearQuit();
}

// ---- application manager ------------------------------------------------------------------------

TEST_F(LifecycleTest, PauseAndResumeRestoreTheScaleBeforeTheFirstPause) {
    ApplicationManager* m = ApplicationManager::Instance();
    // Deliberately not zero, so the check shows that Pause() applies this field and not a fixed
    // scale.
    m->pausedTimeScale = 0.25f;
    int pauses = 0;
    ApplicationManager::onPause.Add([&] { ++pauses; });
    Time::SetTimeScale(1.5f);

    m->Resume();  // not paused: nothing to restore
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.5f);

    m->Pause();
    EXPECT_TRUE(ApplicationManager::paused());
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.25f);
    Time::SetTimeScale(3.0f);  // someone else changes it while paused
    // A second Pause() while paused must neither raise onPause nor save the current scale. If it
    // saved, Resume() would bring back 3.0 instead of the 1.5 from before the first pause.
    m->Pause();
    EXPECT_EQ(pauses, 1);
    m->Resume();
    EXPECT_FALSE(ApplicationManager::paused());
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.5f);
    EXPECT_EQ(pauses, 1);  // no event on resume
}

TEST_F(LifecycleTest, ConvertSecondsToFPS) {
    struct Case {
        int fps;
        float seconds;
        int frames;
    };
    // The expected values are the size of seconds times fps, cut to a whole number and at least 1:
    // 30 x 1.99 = 59.7 gives 59, 30 x 0.01 = 0.3 gives 1, and -2 s counts as 2 s, giving 60.
    const Case cases[] = {
        {30, 0.5f, 15}, {30, 0.01f, 1}, {30, 0.0f, 1}, {30, -2.0f, 60}, {60, 0.25f, 15}, {30, 1.99f, 59},
    };
    ApplicationManager* m = ApplicationManager::Instance();
    for (const Case& c : cases) {
        m->targetFrameRate = c.fps;
        EXPECT_EQ(ApplicationManager::ConvertSecondsToFPS(c.seconds), c.frames)
            << c.fps << " fps, " << c.seconds << " s";
    }
}

TEST_F(LifecycleTest, ConvertSecondsToFPSWithoutManagerUses30) {
    // With no manager the rate falls back to 30, so 0.5 s gives 15 frames. The next check shows
    // that the static call does not create a manager as a side effect.
    EXPECT_EQ(ApplicationManager::ConvertSecondsToFPS(0.5f), 15);
    EXPECT_EQ(ApplicationManager::Existing(), nullptr);
}

TEST_F(LifecycleTest, StartAppliesTargetFrameRateOnlyWhenAsked) {
    struct Case {
        bool apply;
        int expected;
    };
    for (Case c : {Case{true, 45}, Case{false, 77}}) {
        // Each case needs an empty world, or the manager from the previous case would make this
        // one a duplicate and AddComponent would throw.
        engine::ResetWorld();
        ResetSingletons();
        // A value different from the manager's 45, so an untouched rate can be told from an
        // applied one.
        Time::SetTargetFrameRate(77);
        // The fields are set between BeginBuild and EndBuild so that they hold their test values
        // before the manager's Start reads them.
        engine::BeginBuild();
        auto* m = GameObject::Create("M")->AddComponent<ApplicationManager>();
        m->applyTargetFramerate = c.apply;
        m->targetFrameRate = 45;
        engine::EndBuild();
        Frames(1);
        EXPECT_EQ(Time::targetFrameRate(), c.expected) << "apply " << c.apply;
    }
    // The fixture's own code resets only the time scale and the singletons, so the frame rate is
    // changed back from the test values here.
    Time::SetTargetFrameRate(-1);
}

TEST_F(LifecycleTest, LastScreenOrientationKeepsLastUprightOrLandscape) {
    // Asked before any manager or stored value exists, so this is the default.
    EXPECT_EQ(ApplicationManager::LastScreenOrientation(), DeviceOrientation::LandscapeLeft);
    // Must be written before Instance(), because the new manager takes its starting orientation
    // from this key. The stored 4 comes back as LandscapeRight.
    Prefs::SetInt("LastScreenOrientation", 4);
    ApplicationManager::Instance();
    EXPECT_EQ(ApplicationManager::LastScreenOrientation(), DeviceOrientation::LandscapeRight);

    struct Step {
        DeviceOrientation device;
        int stored;
    };
    // The rows run in sequence and each starts from the value the last one left. Unknown, FaceUp
    // and FaceDown keep it: 4 survives the first row, and the 1 from Portrait survives both flat
    // positions.
    const Step steps[] = {
        {DeviceOrientation::Unknown, 4},
        {DeviceOrientation::Portrait, 1},
        {DeviceOrientation::FaceUp, 1},
        {DeviceOrientation::FaceDown, 1},
        {DeviceOrientation::PortraitUpsideDown, 2},
        {DeviceOrientation::Unknown, 2},
        {DeviceOrientation::LandscapeLeft, 3},
    };
    for (const Step& s : steps) {
        // The manager picks up the device orientation during a frame, so each step needs one
        // before its checks.
        Device::SetOrientation(s.device);
        Frames(1);
        EXPECT_EQ(static_cast<int>(ApplicationManager::LastScreenOrientation()), s.stored)
            << static_cast<int>(s.device);
        // The new value must reach the preferences in the same frame. The default of -1 matches no
        // step, so a missing key fails the check.
        EXPECT_EQ(Prefs::GetInt("LastScreenOrientation", -1), s.stored) << static_cast<int>(s.device);
    }
}

TEST_F(LifecycleTest, FocusChangesRaiseEventsAndDebugLines) {
    ApplicationManager* m = ApplicationManager::Instance();
    m->debug = true;
    int lost = 0, gained = 0;
    ApplicationManager::onLostFocus.Add([&] { ++lost; });
    // The id is the only handle for removing the handler later. Remove() returns true the first
    // time and false once the id is gone.
    auto id = ApplicationManager::onGainedFocus.Add([&] { ++gained; });
    engine::SendFocus(false);
    engine::SendFocus(true);
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(gained, 1);
    EXPECT_EQ(Log::Count("Application has lost focus"), 1u);
    EXPECT_EQ(Log::Count("Application has gained focus"), 1u);

    EXPECT_TRUE(ApplicationManager::onGainedFocus.Remove(id));
    EXPECT_FALSE(ApplicationManager::onGainedFocus.Remove(id));
    m->debug = false;
    // Focus is gained again with the handler removed and debug off, so both the counter and the
    // log line must stay at 1.
    engine::SendFocus(true);
    EXPECT_EQ(gained, 1);
    EXPECT_EQ(Log::Count("Application has gained focus"), 1u);
    // A platform pause is not the manager's pause.
    engine::SendPause(true);
    EXPECT_FALSE(ApplicationManager::paused());
}

// Removing a handler in the middle of Invoke() must not disturb the others. The first Invoke()
// runs both, giving a = 1 and b = 1; the second finds only the other handler, giving b = 2.
TEST_F(LifecycleTest, HandlerMayUnsubscribeItselfWhileRaised) {
    Event<> e;
    int a = 0, b = 0;
    // Declared before Add() because the handler captures it by reference and reads it only when
    // raised, by which time it holds the returned id.
    Event<>::Id ida = 0;
    ida = e.Add([&] {
        ++a;
        e.Remove(ida);
    });
    e.Add([&] { ++b; });
    e.Invoke();
    e.Invoke();
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
}

// PopHistory() removes the newest action and runs it. With a and b added, the first pop runs b; c
// then goes on top of a, so the next pops run c and a, giving "bca". On an empty history it
// returns false.
TEST_F(LifecycleTest, HistoryPopsNewestFirst) {
    ApplicationManager* m = ApplicationManager::Instance();
    std::string order;
    m->AddHistory([&] { order += "a"; });
    m->AddHistory([&] { order += "b"; });
    EXPECT_TRUE(m->PopHistory());
    m->AddHistory([&] { order += "c"; });
    EXPECT_TRUE(m->PopHistory());
    EXPECT_TRUE(m->PopHistory());
    EXPECT_FALSE(m->PopHistory());
    EXPECT_EQ(order, "bca");
}

// ---- pause events ------------------------------------------------------------------------------

TEST_F(LifecycleTest, PauseEventsFollowPlatformPauseAndFocus) {
    auto* ev = GameObject::Create("Events")->AddComponent<ApplicationPauseEvents>();
    std::string got;
    ev->onPause.Add([&] { got += "P"; });
    ev->onResume.Add([&] { got += "R"; });
    ev->onFocusLost.Add([&] { got += "l"; });
    ev->onFocusGained.Add([&] { got += "g"; });
    engine::SendPause(true);
    engine::SendFocus(false);
    engine::SendFocus(true);
    engine::SendPause(false);
    // Each event appends its own letter, so one comparison checks the order and also that nothing
    // fired twice.
    EXPECT_EQ(got,
              "Plg"
              "R");
}

// ---- initializer -------------------------------------------------------------------------------

TEST_F(LifecycleTest, InitializerRunsInItsChosenPhase) {
    struct Case {
        InitializeMethod method;
        int afterCreate, afterFrame, afterReenable;
    };
    // The columns are running totals. Creation runs while the object is built, Start waits for the
    // first frame, Enable runs at build and again on each re-enable, and None leaves it to an
    // explicit call.
    const Case cases[] = {
        {InitializeMethod::Creation, 1, 1, 1},
        {InitializeMethod::Start, 0, 1, 1},
        {InitializeMethod::Enable, 1, 1, 2},
        {InitializeMethod::None, 0, 0, 0},
    };
    for (const Case& c : cases) {
        engine::ResetWorld();
        engine::BeginBuild();
        GameObject* go = GameObject::Create("Init");
        auto* r = go->AddComponent<LifecycleReceiver>();
        auto* init = go->AddComponent<Initializer>();
        init->initializeMethod = c.method;
        init->findReceiversOnInitialize = true;
        // Needed for the Enable case: the receiver reports itself initialised after the first run,
        // so without force the re-enable would skip it and the total would stay at 1.
        init->forceReceiverInitialization = true;
        engine::EndBuild();
        const int m = static_cast<int>(c.method);
        EXPECT_EQ(r->calls, c.afterCreate) << "method " << m;
        Frames(1);
        EXPECT_EQ(r->calls, c.afterFrame) << "method " << m;
        init->SetEnabled(false);
        init->SetEnabled(true);
        EXPECT_EQ(r->calls, c.afterReenable) << "method " << m;
        // An Initializer does not mark itself as initialised, even after running its receivers.
        // That is why an outer initialiser runs a nested one every time.
        EXPECT_FALSE(init->Initialized());
    }
}

TEST_F(LifecycleTest, InitializerFindsChildrenAndSkipsInitializedUnlessForced) {
    GameObject* root = GameObject::Create("Root");
    auto* init = root->AddComponent<Initializer>();
    init->initializeMethod = InitializeMethod::None;
    init->findReceiversOnInitialize = true;
    auto* own = root->AddComponent<LifecycleReceiver>();
    GameObject* child = GameObject::Create("Child", root->transform());
    auto* inactive = child->AddComponent<LifecycleReceiver>();
    // Deactivated before the search, to show that receivers on inactive children are found too.
    child->SetActive(false);
    GameObject* nested = GameObject::Create("Nested", root->transform());
    auto* nestedInit = nested->AddComponent<Initializer>();
    nestedInit->initializeMethod = InitializeMethod::None;
    nestedInit->findReceiversOnInitialize = true;
    // Reached by two routes: directly from the root's search and through the nested initialiser.
    // Whichever comes first sets done and the other skips it, so the first Initialize() adds one
    // call, not two.
    auto* deep = nested->AddComponent<LifecycleReceiver>();

    init->Initialize();
    // Own, the inactive child's, the nested initialiser (never initialised) and what it reaches.
    EXPECT_EQ(init->receivers.size(), 4u);
    EXPECT_EQ(own->calls, 1);
    EXPECT_EQ(inactive->calls, 1);
    EXPECT_EQ(deep->calls, 1);

    init->Initialize();  // all initialised: only the nested initialiser runs again, and it skips
    EXPECT_EQ(own->calls, 1);
    EXPECT_EQ(inactive->calls, 1);
    EXPECT_EQ(deep->calls, 1);

    // Only the root is forced; the flag is not passed on to the nested initialiser.
    init->forceReceiverInitialization = true;
    init->Initialize();
    EXPECT_EQ(own->calls, 2);
    EXPECT_EQ(inactive->calls, 2);
    EXPECT_EQ(deep->calls, 2);  // forced directly; the unforced nested initialiser adds nothing
}

TEST_F(LifecycleTest, InitializerConvertsReceiverObjects) {
    GameObject* a = GameObject::Create("A");
    auto* ra = a->AddComponent<LifecycleReceiver>();
    GameObject* b = GameObject::Create("B");
    auto* rb = b->AddComponent<LifecycleReceiver>();
    GameObject* c = GameObject::Create("C");
    auto* rc = c->AddComponent<LifecycleReceiver>();
    GameObject* bad = GameObject::Create("Plain");
    auto* init = GameObject::Create("Init")->AddComponent<Initializer>();
    init->initializeMethod = InitializeMethod::None;
    // The receiver itself, its object, another component of its object, an object without one, nothing.
    init->receiverObjects = {Ref<Object>(ra), Ref<Object>(b), Ref<Object>(c->transform()), Ref<Object>(bad),
                             Ref<Object>()};
    init->Initialize();
    // Entries that cannot be converted stay as null slots, so each index in receivers matches the
    // one in receiverObjects, and Initialize() has to step over the nulls.
    ASSERT_EQ(init->receivers.size(), 5u);
    EXPECT_EQ(init->receivers[0].get(), ra);
    EXPECT_EQ(init->receivers[1].get(), rb);
    EXPECT_EQ(init->receivers[2].get(), rc);
    EXPECT_EQ(init->receivers[3].get(), nullptr);
    EXPECT_EQ(init->receivers[4].get(), nullptr);
    EXPECT_EQ(ra->calls + rb->calls + rc->calls, 3);
    EXPECT_EQ(Log::Count("Cannot convertPlain to IInitializable"), 1u);
}

// ---- dispatcher --------------------------------------------------------------------------------

TEST_F(LifecycleTest, DispatcherMissingLogsError) {
    // Unlike ApplicationManager, a missing Dispatcher is not created on demand: the caller gets
    // null and an error line.
    EXPECT_EQ(Dispatcher::Instance(), nullptr);
    EXPECT_EQ(Log::Count("No instance of type Dispatcher exists in the scene, you must add one manually."),
              1u);
}

TEST_F(LifecycleTest, DispatcherRunsMainThreadWorkAtOnceAndWorkerWorkNextFrame) {
    auto* d = GameObject::Create("Dispatcher")->AddComponent<Dispatcher>();
    ASSERT_EQ(Dispatcher::Instance(), d);
    EXPECT_TRUE(d->IsMainThread());
    int now = 0;
    // On the main thread the action runs before InvokeAsync returns, so the counter can be checked
    // without a frame.
    d->InvokeAsync([&] { ++now; });
    EXPECT_EQ(now, 1);
    EXPECT_TRUE(d->Invoke([&] { ++now; }));
    EXPECT_EQ(now, 2);

    // Needs no lock: the worker only queues the actions that write to it, and they run on the main
    // thread after the join.
    std::vector<std::thread::id> ranOn;
    bool workerSawMain = true;
    std::thread worker([&] {
        workerSawMain = d->IsMainThread();
        d->InvokeAsync([&] {
            ranOn.push_back(std::this_thread::get_id());
            d->InvokeAsync([&] { ranOn.push_back(std::this_thread::get_id()); });  // nested: runs at once
        });
        d->InvokeAsync([&] { ranOn.push_back(std::this_thread::get_id()); });
    });
    // Joining first guarantees that both actions are queued and that workerSawMain is written
    // before the checks read them.
    worker.join();
    EXPECT_FALSE(workerSawMain);
    EXPECT_TRUE(ranOn.empty());
    // Two, not three: the nested action is not submitted until the outer one runs. By then it is
    // on the main thread and runs inline, so a single frame yields three entries.
    EXPECT_EQ(d->Pending(), 2u);
    Frames(1);
    EXPECT_EQ(d->Pending(), 0u);
    ASSERT_EQ(ranOn.size(), 3u);
    for (auto id : ranOn) EXPECT_EQ(id, std::this_thread::get_id());
}

TEST_F(LifecycleTest, DispatcherInvokeBlocksWorkerUntilFrameRuns) {
    auto* d = GameObject::Create("Dispatcher")->AddComponent<Dispatcher>();
    std::atomic<bool> returned{false};
    std::atomic<int> ran{0};
    // Both start at the opposite of the expected result, so a worker that never stored its answer
    // would fail the checks.
    std::atomic<bool> ok{false}, failedOk{true};
    std::thread worker([&] {
        ok = d->Invoke([&] { ran = ran + 1; });
        // The exception does not reach the worker. It is logged as a failed action, and Invoke
        // reports it by returning false.
        failedOk = d->Invoke([] { throw std::runtime_error("boom"); });
        returned = true;
    });
    while (d->Pending() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The action is already queued here; the pause gives a wrongly non-blocking Invoke time to
    // return and be caught by the next checks.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(returned);
    EXPECT_EQ(ran, 0);
    // The second action is queued only after the first Invoke has returned on the worker, so the
    // number of frames needed depends on thread timing. The short sleep lets the worker get there,
    // and the limit of 400 passes bounds the loop at about 0.8 s of sleeping.
    for (int i = 0; i < 400 && !returned; ++i) {
        Frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    worker.join();
    EXPECT_TRUE(returned);
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(ok);
    EXPECT_FALSE(failedOk);
    EXPECT_EQ(Log::Count("Dispatcher action failed: boom"), 1u);
}

}  // namespace
