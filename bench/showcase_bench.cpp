// The collection showcase's cost per frame on level 1 with the belt stopped: the stand with its
// pipes empty, with all four pipes carrying (a delivery started whenever one is free), and the
// frames of the normal layout while its grey shadows come onto the shelves, one item a frame.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "app/alloc_counter.h"
#include "engine/runtime.h"
#include "line/DollorSpawnMove.h"
#include "meta/GreenPipeManager.h"
#include "platform/engine.h"
#include "services/services.h"
#include "shell/SdkInit.h"

namespace {

GreenPipeManager* LoadLevel1(bool idle) {
    engine::EnsureHeadless();
    engine::ResetWorld();
    Prefs::DeleteAll();
    Prefs::SetInt("Level_map", 1);
    if (idle) {
        services::SetRemote("GameOpt5", 1);
        GameObject::Create("SdkInit")->AddComponent<SdkInit>();
        services::SetSdkReady();
        engine::RunFrames(1);
    }
    SceneManager::LoadScene(1);
    engine::RunFrames(1);
    if (DollorSpawnMove::instance) DollorSpawnMove::instance->moveSpeed = 0.0f;
    return GreenPipeManager::instance;
}

void Finish() {
    engine::ResetWorld();
    services::SetRemote("GameOpt5", 0);
}

void RunStand(benchmark::State& state, bool carrying) {
    GreenPipeManager* g = LoadLevel1(true);
    if (!g) {
        state.SkipWithError("no showcase");
        return;
    }
    engine::RunSeconds(2.0);  // the grid laid out, the shelves handed over
    std::uint64_t allocs = 0, frames = 0;
    if (const char* t = std::getenv("MINTLINE_TRACE_ALLOCS")) alloc_counter::Trace(std::atoi(t));
    for (auto _ : state) {
        if (carrying) g->做动画(1);  // dropped while four are under way
        std::uint64_t before = alloc_counter::Count();
        engine::RunFrames(1);
        allocs += alloc_counter::Count() - before;
        ++frames;
    }
    state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(frames);
    state.counters["busy_pipes"] = g->curBusyNums;
    Finish();
}

void BM_ShowcaseFrame_empty(benchmark::State& state) { RunStand(state, false); }
void BM_ShowcaseFrame_fourPipes(benchmark::State& state) { RunStand(state, true); }

// Every frame of the first 99 of the normal layout puts one grey shadow on its shelf.
void BM_ShowcaseShadowFrame(benchmark::State& state) {
    if (!LoadLevel1(false)) {
        state.SkipWithError("no showcase");
        return;
    }
    for (auto _ : state) engine::RunFrames(1);
    Finish();
}

BENCHMARK(BM_ShowcaseFrame_empty)
    ->Name("BM_ShowcaseFrame/empty")
    ->Iterations(3000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShowcaseFrame_fourPipes)
    ->Name("BM_ShowcaseFrame/fourPipes")
    ->Iterations(3000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShowcaseShadowFrame)->Iterations(97)->Repetitions(5)->Unit(benchmark::kMicrosecond);

}  // namespace
