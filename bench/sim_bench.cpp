// The balance simulator's speed: the greedy bot playing a fresh level-1 install for its first half hour, and
// the largest grid a level allows (level 2: 7 columns x 6 rows x 19 sheets) for ten minutes, at
// the simulator's 120 frames per second. One iteration is 30 s of play; "speedup" is seconds of
// play per second of the benchmark's wall time (200 on level 1 is an hour in 18 s).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "app/sim.h"
#include "bot/Autoplay.h"
#include "engine/physics/world.h"
#include "engine/runtime.h"
#include "line/Dollor.h"
#include "line/DollorSpawnMove.h"
#include "line/PrintMachine.h"
#include "platform/engine.h"
#include "services/services.h"
#include "wallet/SaveManager.h"

namespace {

constexpr double kStep = 30.0;  // seconds of play per iteration

void Boot(int level) {
    engine::EnsureHeadless();
    engine::ResetWorld();
    engine::SetHeadlessStep(1.0 / 120.0);
    Prefs::DeleteAll();
    Prefs::SetInt("Level_map", level);
    services::SetSdkReady();
}

void BigGrid(int level, int columns, int rows, int sheets) {
    const std::string m = DollorSpawnMove::LevelMark(level);
    Prefs::SetInt("real_level", level);
    for (const char* k :
         {"teach_adddallor_1", "teach_mix", "teach_adddallor_2", "teach_addthink", "tspeed_1"})
        Prefs::SetInt(k, 1);
    Prefs::SetInt("mp_lie" + m, columns);
    Prefs::SetInt("mp_hang" + m, rows);
    Prefs::SetInt("mp_gao" + m, sheets);
    Prefs::SetInt("addone" + m, columns * rows);
    Prefs::SetInt("addspace" + m, 7);
    Prefs::SetInt("mixtime" + m, 2);
    Prefs::SetInt("machinesave" + m, 1);
    Prefs::SetInt("addCashLevel" + m, 1);
    Prefs::SetInt("MaxCashValue" + m, 20);
    for (int r = 1; r <= PrintMachine::kRows; ++r)
        for (int c = 1; c <= PrintMachine::kColumns; ++c)
            Prefs::SetInt(PrintMachine::SealKey(r, c, m), r <= rows && c <= columns ? 20 : 0);
}

void Play(benchmark::State& state, int level) {
    physics::SetParkedLayers(sim::ParkedLayers());  // as the simulator runs
    SceneManager::LoadScene(level);
    engine::RunFrames(2);
    bot::Options o;
    o.strategy = bot::FindStrategy("greedy");
    o.seed = 1;
    bot::Autoplay* player = bot::Autoplay::Begin(o);
    double swept = 0,
           awake = 0;  // the last step of each iteration: colliders swept for triggers, bodies awake
    for (auto _ : state) {
        engine::RunSeconds(kStep);
        swept += physics::LastStats().sweptThisStep;
        awake += physics::LastStats().awakeBodies;
    }
    const double n = std::max<double>(1, static_cast<double>(state.iterations()));
    state.counters["swept"] = swept / n;
    state.counters["awake"] = awake / n;
    state.counters["speedup"] =
        benchmark::Counter(kStep * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["purchases"] = player ? player->purchases : 0;
    // The same game for the same seed: what it earned, to the dollar.
    state.counters["lifetime"] =
        SaveManager::instance ? static_cast<double>(SaveManager::instance->MyMoneyTotal()) : 0.0;
    bot::Autoplay::End();
    physics::SetParkedLayers(0);
    engine::ResetWorld();
}

void BM_Sim_level1_fresh_half_hour(benchmark::State& state) {
    Boot(1);
    Play(state, 1);
}

void BM_Sim_big_grid(benchmark::State& state) {
    Boot(2);
    BigGrid(2, 7, 6, 19);
    Play(state, 2);
}

BENCHMARK(BM_Sim_level1_fresh_half_hour)
    ->Name("BM_Sim/level1_fresh_half_hour")
    ->Iterations(60)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sim_big_grid)->Name("BM_Sim/big_grid_10min")->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace
