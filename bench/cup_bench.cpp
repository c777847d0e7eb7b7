// A level-1 frame while the cup challenge plays whole runs on screen: layouts, covers, shuffles,
// picks, the panels with their coin showers into the piggy bank, and the line running beneath.
// Each frame a stand-in player taps to start, picks the right cup, continues, and after the
// fifth pass takes the prize and enters again. allocs_per_payout counts what taking the prize
// makes (its flying notes included), outside the frames.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "app/alloc_counter.h"
#include "engine/runtime.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "shell/GameManager.h"
#include "sidegames/Cup.h"
#include "sidegames/CupChallenge.h"

namespace {

bool Shown(const Ref<GameObject>& go) { return go && go->activeInHierarchy(); }

// One decision of the stand-in player for this frame; `payouts` counts the prizes taken and
// `payoutAllocs` what taking them allocated.
void Play(CupChallenge& cc, GameManager& gm, int& payouts, std::uint64_t& payoutAllocs) {
    if (!gm.cuping) {
        gm.GoToCupChallengeFree();
        return;
    }
    if (cc.clickToStart && !cc.moveing && !cc.oping) {
        Input::PointerDown(0, {360, 640});
        Input::PointerUp(0, {360, 640});
    } else if (!cc.cupsAll.empty() && cc.cupsAll[0] && cc.cupsAll[0]->canClick) {
        cc.PressCup(cc.RightCup());
    } else if (Shown(cc.下一关面板)) {
        cc.下一关面板->SetActive(false);
        cc.当然继续了();
    } else if (Shown(cc.胜利失败面板)) {
        cc.胜利失败面板->SetActive(false);
        const std::uint64_t before = alloc_counter::Count();
        cc.好的();
        payoutAllocs += alloc_counter::Count() - before;
        ++payouts;
        gm.cupcolding = false;
    }
}

void BM_CupFrame_whole_runs(benchmark::State& state) {
    engine::EnsureHeadless();
    engine::ResetWorld();
    Prefs::DeleteAll();
    Prefs::SetInt("Level_map", 1);
    Prefs::SetInt("乐观评价_1", 1);  // no review prompt over the table
    SceneManager::LoadScene(1);
    engine::RunSeconds(5.0);
    CupChallenge* cc = CupChallenge::instance;
    GameManager* gm = GameManager::instance;
    if (!cc || !gm) {
        state.SkipWithError("no cup challenge");
        return;
    }
    std::uint64_t allocs = 0, frames = 0, movingAllocs = 0, movingFrames = 0, payoutAllocs = 0;
    int passes = 0, level = cc->curLevel, payouts = 0;
    if (const char* t = std::getenv("MINTLINE_TRACE_ALLOCS")) alloc_counter::Trace(std::atoi(t));
    for (auto _ : state) {
        Play(*cc, *gm, payouts, payoutAllocs);
        const bool moving = cc->moveing;  // cover and shuffle: nothing is made
        std::uint64_t before = alloc_counter::Count();
        engine::RunFrames(1);
        const std::uint64_t made = alloc_counter::Count() - before;
        allocs += made;
        ++frames;
        if (moving && cc->moveing) {
            movingAllocs += made;
            ++movingFrames;
        }
        if (cc->curLevel > level) ++passes;
        level = cc->curLevel;
    }
    state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(frames);
    state.counters["allocs_per_moving_frame"] =
        movingFrames ? static_cast<double>(movingAllocs) / static_cast<double>(movingFrames) : 0.0;
    state.counters["passes"] = passes;
    state.counters["allocs_per_payout"] =
        payouts ? static_cast<double>(payoutAllocs) / static_cast<double>(payouts) : 0.0;
    engine::ResetWorld();
}

// About two whole runs per repetition at 120 frames per second of game time.
BENCHMARK(BM_CupFrame_whole_runs)
    ->Name("BM_CupFrame/whole_runs")
    ->Iterations(12000)
    ->Unit(benchmark::kMicrosecond);

// Ten whole runs: the pools have their size, what a frame still allocates is steady state.
BENCHMARK(BM_CupFrame_whole_runs)
    ->Name("BM_CupFrame/whole_runs_long")
    ->Iterations(60000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
