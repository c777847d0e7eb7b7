// The printing line's simulation cost per frame: a first-start level 1, and the largest grid a
// level allows (level 2: 7 columns x 6 rows x 19 sheets), over whole print cycles; and the speed
// of a headless run of the same two (game seconds per real second, as `--headless` runs the
// game: frames of 1/120 s, the preference file committed at the end of every frame).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/alloc_counter.h"
#include "engine/prefs_store.h"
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

// The stored grid of `level` (columns > 0) with a seal of 5 in every slot of it.
void StoreGrid(int level, int columns, int rows, int sheets) {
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
}

void RunLine(benchmark::State& state, int level, int columns, int rows, int sheets) {
    Boot(level);
    StoreGrid(level, columns, rows, sheets);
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

// One iteration: one second of headless frames. The counter game_seconds_per_second is the game
// time that passed per real second (at least 50 wanted on the largest grid).
void RunHeadless(benchmark::State& state, int level, int columns, int rows, int sheets) {
    char pattern[] = "/tmp/mintline-headless-bench-XXXXXX";
    if (!mkdtemp(pattern)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string dir = pattern;
    Boot(level);
    engine::PrefsStore::Close();
    if (!engine::PrefsStore::Open(dir + "/prefs.sqlite3")) {
        state.SkipWithError("no preference file");
        return;
    }
    Prefs::SetInt("Level_map", level);
    StoreGrid(level, columns, rows, sheets);
    SceneManager::LoadScene(level);
    engine::RunSeconds(90.0);  // as the frame benchmark: the line runs, the pools are at size
    if (!DollorSpawnMove::instance) {
        state.SkipWithError("no line");
        return;
    }
    const double gameStart = Time::time();
    if (const char* t = std::getenv("MINTLINE_TRACE_ALLOCS")) alloc_counter::Trace(std::atoi(t));
    const std::uint64_t allocsStart = alloc_counter::Count();
    std::int64_t creditsBefore = DollorSpawnMove::instance->creditedStacks;
    for (auto _ : state) engine::RunSeconds(1.0);
    const std::uint64_t allocs = alloc_counter::Count() - allocsStart;
    const double game = Time::time() - gameStart;
    state.counters["game_seconds_per_second"] = benchmark::Counter(game, benchmark::Counter::kIsRate);
    state.counters["allocs_per_frame"] = static_cast<double>(allocs) / (game / engine::HeadlessStep());
    state.counters["credits"] =
        static_cast<double>(DollorSpawnMove::instance->creditedStacks - creditsBefore);
    engine::ResetWorld();
    engine::PrefsStore::Close();
    Prefs::DeleteAll();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

void BM_Headless_level1_first_start(benchmark::State& state) { RunHeadless(state, 1, 0, 0, 0); }
void BM_Headless_level2_big_grid(benchmark::State& state) { RunHeadless(state, 2, 7, 6, 19); }

BENCHMARK(BM_Headless_level1_first_start)
    ->Name("BM_Headless/level1_first_start")
    ->Iterations(60)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Headless_level2_big_grid)
    ->Name("BM_Headless/level2_big_grid")
    ->Iterations(60)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
