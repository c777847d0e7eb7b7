// A level-1 frame while the count-money game is played on screen: a tap every third frame (full
// power), notes flying on their arcs, a note dealt to the wad and an old one dropped per count,
// the floating value labels, and the line running beneath; at time up the count is collected and
// the next play starts at once. Beside it the same scene's frame on the line alone, for the ratio.
// allocs_per_payout counts what collecting a count makes (its flying notes included), outside the
// frames. MINTLINE_TRACE_ALLOCS=N prints the backtraces of the first N allocations of the measured
// loop.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "app/alloc_counter.h"
#include "engine/runtime.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "services/services.h"
#include "shell/GameManager.h"
#include "sidegames/CountMoneyManager.h"

namespace {

bool Shown(const Ref<GameObject>& go) { return go && go->activeInHierarchy(); }

void RunCount(benchmark::State& state, bool playing) {
    engine::EnsureHeadless();
    engine::ResetWorld();
    Prefs::DeleteAll();
    Prefs::SetInt("Level_map", 1);
    Prefs::SetInt("unlock50", 1);
    services::SetFill(AdKind::Interstitial, false);  // the payout's interstitial would stop the frames
    SceneManager::LoadScene(1);
    engine::RunSeconds(5.0);
    GameManager* gm = GameManager::instance;
    CountMoneyManager* m = CountMoneyManager::instance;
    if (playing) {
        if (gm) gm->打开数钱面板();
        engine::RunFrames(2);
        m = CountMoneyManager::instance;
        if (gm) gm->GoToCountMoney_Game_Free();
        engine::RunSeconds(1.5);
    }
    if (!gm || (playing && !m)) {
        state.SkipWithError("no count-money game");
        return;
    }
    std::uint64_t allocs = 0, frames = 0, tick = 0, payoutAllocs = 0;
    int plays = 0;
    if (const char* t = std::getenv("MINTLINE_TRACE_ALLOCS")) alloc_counter::Trace(std::atoi(t));
    for (auto _ : state) {
        if (playing) {
            if (Shown(m->another15s)) {
                state.PauseTiming();
                const std::uint64_t beforePayout = alloc_counter::Count();
                m->不需要额外时间();
                payoutAllocs += alloc_counter::Count() - beforePayout;
                engine::RunSeconds(2.0);  // back on the line
                gm->GoToCountMoney_Game_Free();
                ++plays;
                state.ResumeTiming();
            } else if (++tick % 3 == 0) {
                Input::PointerDown(0, {360, 560});
                Input::PointerUp(0, {360, 560});
            }
        }
        const std::uint64_t before = alloc_counter::Count();
        engine::RunFrames(1);
        allocs += alloc_counter::Count() - before;
        ++frames;
    }
    state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(frames);
    state.counters["plays"] = plays;
    state.counters["allocs_per_payout"] =
        plays ? static_cast<double>(payoutAllocs) / static_cast<double>(plays) : 0.0;
    engine::ResetWorld();
}

void BM_CountFrame_playing(benchmark::State& state) { RunCount(state, true); }
void BM_CountFrame_line_alone(benchmark::State& state) { RunCount(state, false); }

// About a play and a half per repetition at 120 frames per second of game time.
BENCHMARK(BM_CountFrame_playing)
    ->Name("BM_CountFrame/playing")
    ->Iterations(6000)
    ->Unit(benchmark::kMicrosecond);
// Seven plays and more: the pools of the taps and of the payout's flying notes have their size,
// what a frame still allocates is steady state.
BENCHMARK(BM_CountFrame_playing)
    ->Name("BM_CountFrame/playing_long")
    ->Iterations(30000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CountFrame_line_alone)
    ->Name("BM_CountFrame/line_alone")
    ->Iterations(6000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
