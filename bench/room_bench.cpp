// The top room's cost per frame on top of the running line (level 1): the avatar walking in
// circles with the camera rig following, and the avatar standing on a build site that takes a
// slice every 0.1 s and writes its ground label anew each time.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "app/alloc_counter.h"
#include "engine/runtime.h"
#include "meta/CamFellowManager.h"
#include "meta/GreenPipeManager.h"
#include "meta/PlayerController.h"
#include "meta/UnlockIt.h"
#include "platform/engine.h"
#include "services/services.h"
#include "shell/SdkInit.h"

namespace {

void RunRoom(benchmark::State& state, bool paying) {
    engine::EnsureHeadless();
    engine::ResetWorld();
    Prefs::DeleteAll();
    Prefs::SetInt("Level_map", 1);
    Prefs::SetString("Money", "900000000000000000");
    // The idle layout, whose top room the avatar walks.
    services::SetRemote("GameOpt5", 1);
    GameObject::Create("SdkInit")->AddComponent<SdkInit>();
    services::SetSdkReady();
    engine::RunFrames(1);
    SceneManager::LoadScene(1);
    engine::RunSeconds(60.0);  // the line at its steady state: pools and bodies at size
    GreenPipeManager* room = GreenPipeManager::instance;
    CamFellowManager* rig = CamFellowManager::instance;
    if (!room || !rig || !PlayerController::instance) {
        state.SkipWithError("no top room");
        return;
    }
    room->去顶层();
    engine::RunSeconds(1.0);
    std::vector<UnlockIt*> sites;
    FindObjectsOfType(sites);
    if (paying) {
        if (sites.empty()) {
            state.SkipWithError("no build site");
            return;
        }
        sites.front()->needValeM = 500000000000000000LL;  // a slice of a millionth: pays all the run
        sites.front()->解锁次数 = 1000000;
        PlayerController::instance->transform()->SetPosition(sites.front()->transform()->position());
        engine::RunSeconds(0.5);
    }
    std::uint64_t allocs = 0, frames = 0;
    if (const char* t = std::getenv("MINTLINE_TRACE_ALLOCS")) alloc_counter::Trace(std::atoi(t));
    for (auto _ : state) {
        if (!paying) {
            const float a = static_cast<float>(frames) * 0.01f;
            rig->Move(std::sin(a), std::cos(a));
        }
        std::uint64_t before = alloc_counter::Count();
        engine::RunFrames(1);
        allocs += alloc_counter::Count() - before;
        ++frames;
    }
    state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(frames);
    if (paying) state.counters["paid"] = static_cast<double>(sites.front()->Paid());
    engine::ResetWorld();
    services::SetRemote("GameOpt5", 0);
}

void BM_TopRoomFrame_walking(benchmark::State& state) { RunRoom(state, false); }
void BM_TopRoomFrame_paying(benchmark::State& state) { RunRoom(state, true); }

BENCHMARK(BM_TopRoomFrame_walking)
    ->Name("BM_TopRoomFrame/walking")
    ->Iterations(3000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TopRoomFrame_paying)
    ->Name("BM_TopRoomFrame/paying")
    ->Iterations(3000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
