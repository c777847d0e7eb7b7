// The frame loop (Update Method pattern) and the engine's start-up and shutdown.
#include "engine/runtime.h"

#include <filesystem>

#include "engine/prefs_store.h"
#include "engine/world_internal.h"
#include "platform/application.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/resources.h"
#include "platform/time.h"
#include "platform/world_reset.h"

namespace engine {

namespace {
// Drives the program one frame at a time: Frame advances time, calls the component lists kept in
// the World and runs the hooks added for each phase, then does destroys, scene loads and list
// clean-up once the callbacks are over. Options, the hook lists and the unspent fixed time live in
// one static record. Init fills the options that RunFrames and RunSeconds read. Shutdown runs quit
// callbacks on an intact world, empties it through ResetWorld and closes the preferences last.
struct Runtime {
    bool initialised = false;
    Options options;
    // Game time not yet spent on fixed steps; the remainder carries over to the next frame.
    double fixedAccumulator = 0;
    // Indexed by Phase and sized from Reset, so a new enumerator must go before Reset or it would
    // index past the end.
    std::vector<std::function<void()>> hooks[static_cast<int>(Phase::Reset) + 1];
};
// Built on first use, so hooks can be added from static initialisers in other source files, before
// Init.
Runtime& R() {
    static Runtime r;
    return r;
}
void RunHooks(Phase p) {
    auto& list = R().hooks[static_cast<int>(p)];
    for (std::size_t i = 0; i < list.size(); ++i) list[i]();
}

// Calls `call` on every component of `list`; the list may grow meanwhile (new ones wait).
template <class F>
void ForEach(std::vector<Component*>& list, F call) {
    std::size_t n = list.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = list[i];
        // Null entries are holes. A component whose Start has not run is skipped, so one created
        // this frame gets no FixedUpdate until RunStarts has reached it.
        if (c && EngineAccess::State(c).started) call(c);
    }
}

// Closes the holes in place, keeping the order, and rewrites each moved component's slot to match.
// From [A, null, B], B moves from 2 to 1, its slot becomes 1 and the size 2.
void Compact(std::vector<Component*>& list, std::int32_t Component::EngineState::*slot) {
    std::size_t out = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        Component* c = list[i];
        if (!c) continue;
        EngineAccess::State(c).*slot = static_cast<std::int32_t>(out);
        list[out++] = c;
    }
    list.resize(out);
}

// Drops components whose override-free callback cleared its bit.
void DropUnwanted(std::vector<Component*>& list, std::uint8_t bit,
                  std::int32_t Component::EngineState::*slot) {
    for (Component*& c : list)
        if (c && !(EngineAccess::Wants(c) & bit)) {
            EngineAccess::State(c).*slot = -1;
            c = nullptr;
        }
    Compact(list, slot);
}

void RunStarts() {
    World& w = W();
    // Index loop: a Start may create components, which start in this same pass.
    for (std::size_t i = 0; i < w.starts.size(); ++i) {
        Component* c = w.starts[i];
        if (!c) continue;
        // The entry and the slot are cleared before Start is called, so the component no longer
        // counts as queued while its own code runs.
        w.starts[i] = nullptr;
        EngineAccess::State(c).startSlot = -1;
        // A component skipped here has already left the queue; it starts later only if something
        // queues it again.
        if (EngineAccess::State(c).started || EngineAccess::State(c).destroying ||
            !EngineAccess::State(c).enabledCalled)
            continue;
        EngineAccess::State(c).started = true;
        c->Start();
    }
    w.starts.clear();
}
}  // namespace

// Neither ResetWorld nor Shutdown removes hooks, so add each one once per process, not once per
// world.
void AddHook(Phase phase, std::function<void()> hook) {
    R().hooks[static_cast<int>(phase)].push_back(std::move(hook));
}

void Init(const Options& options) {
    Runtime& r = R();
    r.options = options;
    Log::SetQuiet(options.quiet);
    Log::SetStamp([](long long& frame, double& time) {
        frame = Time::frameCount();
        time = Time::time();
    });
    Random::InitState(options.seed);
    if (!options.assetDir.empty()) Resources::SetAssetDir(options.assetDir);
    if (!options.dataDir.empty()) {
        // With an error code, create_directories reports failure instead of throwing, so start-up
        // goes on after a failure is logged.
        std::error_code ec;
        std::filesystem::create_directories(options.dataDir, ec);
        if (ec) Log::Error("Cannot create the data directory " + options.dataDir + ": " + ec.message());
        std::filesystem::create_directories(options.dataDir + "/persistent", ec);
        Application::SetPersistentDataPath(options.dataDir + "/persistent");
        Log::SetFile(options.dataDir + "/mintline.log");
        PrefsStore::Open(options.dataDir + "/prefs.sqlite3");
    }
    r.initialised = true;
}

bool Initialised() { return R().initialised; }

void EnsureHeadless() {
    if (R().initialised) return;
    Options o;
    o.quiet = true;
    o.seed = 1;
    Init(o);
}

bool Shutdown() {
    if (!R().initialised) return true;
    World& w = W();
    for (const auto& o : w.objects)
        for (const auto& c : o->components())
            if (EngineAccess::State(c).awoken && !EngineAccess::State(c).destroying) c->OnApplicationQuit();
    RunHooks(Phase::Quit);
    ResetWorld();  // destroy callbacks run now (and may still write prefs), not in static destruction
    const bool saved = PrefsStore::Close();
    // The log file is let go after the preferences close, so a failure there can still be written
    // to it.
    Log::SetFile("");
    R().initialised = false;
    return saved;
}

void Frame(double realSeconds) {
    World& w = W();
    TimeAccess::Advance(realSeconds);
    RunHooks(Phase::Input);

    // Fixed steps in game time.
    Runtime& r = R();
    r.fixedAccumulator += Time::deltaTime();
    // A frame may take no step or several. With a fixed step of 0.02 and 0.05 of game time, two
    // steps run and 0.01 is carried over.
    while (r.fixedAccumulator >= Time::fixedDeltaTime()) {
        r.fixedAccumulator -= Time::fixedDeltaTime();
        TimeAccess::BeginFixed();
        ForEach(w.fixedUpdates, [](Component* c) { c->FixedUpdate(); });
        RunHooks(Phase::Physics);
        TimeAccess::EndFixed();
    }

    RunStarts();
    ForEach(w.updates, [](Component* c) { c->Update(); });
    RunScheduler();
    RunHooks(Phase::Animate);
    ForEach(w.lateUpdates, [](Component* c) { c->LateUpdate(); });
    RunHooks(Phase::LateAnimate);
    RunHooks(Phase::Render);
    RunEndOfFrame();

    RunDelayedDestroys();
    FlushDestroys();
    ProcessSceneLoads();
    // The second flush takes objects destroyed while a new scene was being built and woken;
    // LoadNow flushes only before it builds.
    FlushDestroys();

    // Compaction moves entries and slots, so it waits until no ForEach is walking these lists.
    DropUnwanted(w.updates, Component::kWantsUpdate, &Component::EngineState::updateSlot);
    DropUnwanted(w.lateUpdates, Component::kWantsLateUpdate, &Component::EngineState::lateSlot);
    DropUnwanted(w.fixedUpdates, Component::kWantsFixedUpdate, &Component::EngineState::fixedSlot);
    // Compacts once holes exceed an eighth of the list: of 100 entries, 12 holes (96) are left
    // alone and 13 (104) are closed.
    if (w.drawableHoles * 8 > w.drawables.size()) CompactDrawables();
    RunHooks(Phase::EndOfFrame);
    PrefsStore::Commit();
}

void RunFrames(long long frames) {
    for (long long i = 0; i < frames; ++i) Frame(R().options.headlessStep);
}

void RunSeconds(double realSeconds) {
    // Rounds to the nearest whole frame: at 1/120 s, 0.01 s is 1.2 steps and runs one frame; less
    // than half a step runs none.
    long long frames = static_cast<long long>(realSeconds / R().options.headlessStep + 0.5);
    RunFrames(frames);
}

double HeadlessStep() { return R().options.headlessStep; }
// Zero or a negative step falls back to 1/120, so a value set here cannot make RunSeconds divide
// by zero.
void SetHeadlessStep(double seconds) { R().options.headlessStep = seconds > 0 ? seconds : 1.0 / 120.0; }

void SendPause(bool paused) {
    std::vector<GameObject*> all;
    AllGameObjects(all);
    for (GameObject* go : all)
        for (std::size_t i = 0; i < go->components().size(); ++i) {
            Component* c = go->components()[i].get();
            if (EngineAccess::State(c).awoken && !EngineAccess::State(c).destroying)
                c->OnApplicationPause(paused);
        }
    RunHooks(Phase::Pause);
    // Commits at once, since the next Frame may be long in coming while paused.
    PrefsStore::Commit();
}

void SendFocus(bool focused) {
    std::vector<GameObject*> all;
    AllGameObjects(all);
    for (GameObject* go : all)
        for (std::size_t i = 0; i < go->components().size(); ++i) {
            Component* c = go->components()[i].get();
            if (EngineAccess::State(c).awoken && !EngineAccess::State(c).destroying)
                c->OnApplicationFocus(focused);
        }
    PrefsStore::Commit();
}

void ResetWorld() {
    World& w = W();
    // Drops any build bracket left open, so the next world starts at depth zero.
    w.buildDepth = 0;
    w.pendingBuild.clear();
    for (const auto& o : w.objects)
        if (!o->transform()->parent()) Destroy(o.get());
    FlushDestroys();
    ResetScheduler();
    ResetScenes();
    w.updates.clear();
    w.lateUpdates.clear();
    w.fixedUpdates.clear();
    w.starts.clear();
    w.drawables.clear();
    w.drawCaches.clear();
    w.drawableHoles = 0;
    TimeAccess::Reset();
    // Leftover time would give the next world its first fixed step too early.
    R().fixedAccumulator = 0;
    RunHooks(Phase::Reset);
}

}  // namespace engine

void WorldReset::Add(std::function<void()> fn) { engine::AddHook(engine::Phase::Reset, std::move(fn)); }
