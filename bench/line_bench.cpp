// The printing line's simulation cost per frame: a first-start level 1, and the largest grid a
// level allows (level 2: 7 columns x 6 rows x 19 sheets), over whole print cycles.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "alloc_counter.h"
#include "engine/runtime.h"
#include "line/DollorSpawnMove.h"
#include "line/PrintMachine.h"
#include "platform/engine.h"

namespace {

void Boot(int level) {
    engine::EnsureHeadless();
    engine::ResetWorld();
    Prefs::DeleteAll();
    Prefs::SetInt("Level_map", level);
}

void RunLine(benchmark::State& state, int level, int columns, int rows, int sheets) {
    Boot(level);
    if (columns > 0) {
        const std::string m = DollorSpawnMove::LevelMark(level);
        Prefs::SetInt("mp_lie" + m, columns);
        Prefs::SetInt("mp_hang" + m, rows);
        Prefs::SetInt("mp_gao" + m, sheets);
        Prefs::SetInt("addone" + m, 1);
        Prefs::SetInt("addspace" + m, 0);
        Prefs::SetInt("mixtime" + m, 0);
        Prefs::SetInt("addcash_time" + m, 0);
        Prefs::SetInt("machinesave" + m, 1);
        Prefs::SetInt("addCashLevel" + m, 1);
        Prefs::SetInt("MaxCashValue" + m, 1);
        for (int r = 1; r <= PrintMachine::kRows; ++r)
            for (int c = 1; c <= PrintMachine::kColumns; ++c)
                Prefs::SetInt(PrintMachine::SealKey(r, c, m), r <= rows && c <= columns ? 5 : 0);
    }
    SceneManager::LoadScene(level);
    engine::RunSeconds(90.0);  // fill the belt, grow the pools to the grid, run several prints
    DollorSpawnMove* line = DollorSpawnMove::instance;
    if (!line) {
        state.SkipWithError("no line");
        return;
    }
    std::int64_t creditsBefore = line->creditedStacks;
    std::uint64_t allocs = 0, frames = 0;
    int prints = 0;
    bool wasPrinting = line->printing;
    if (const char* t = std::getenv("MINTLINE_TRACE_ALLOCS")) alloc_counter::Trace(std::atoi(t));
    for (auto _ : state) {
        std::uint64_t before = alloc_counter::Count();
        engine::RunFrames(1);
        allocs += alloc_counter::Count() - before;
        ++frames;
        if (line->printing && !wasPrinting) ++prints;
        wasPrinting = line->printing;
    }
    state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(frames);
    state.counters["prints"] = prints;
    state.counters["credits_per_print"] =
        prints ? static_cast<double>(line->creditedStacks - creditsBefore) / prints : 0.0;
    engine::ResetWorld();
}

void BM_LineFrame_level1_first_start(benchmark::State& state) { RunLine(state, 1, 0, 0, 0); }
void BM_LineFrame_big_grid(benchmark::State& state) { RunLine(state, 2, 7, 6, 19); }

// Whole print cycles: several thousand frames per repetition.
BENCHMARK(BM_LineFrame_level1_first_start)
    ->Name("BM_LineFrame/level1_first_start")
    ->Iterations(6000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LineFrame_big_grid)
    ->Name("BM_LineFrame/big_grid")
    ->Iterations(3000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
