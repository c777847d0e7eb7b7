// Pool costs: one spawn and one kill of a warmed pool through PoolManager (the game's path), in
// both hide modes, with the heap allocations they make (expected: none).
#include <benchmark/benchmark.h>

#include "app/alloc_counter.h"
#include "engine/runtime.h"
#include "framework/pooling/PoolManager.h"
#include "platform/engine.h"

namespace {

using Tarnwick::Pooling::HideMode;
using Tarnwick::Pooling::Pool;
using Tarnwick::Pooling::Poolable;
using Tarnwick::Pooling::PoolManager;

// A note-like copy: something to tell on spawn and kill, and a child.
class BenchNote : public Component, public Tarnwick::ISpawnable {
    COMPONENT(BenchNote)
public:
    int spawns = 0, kills = 0;
    void OnSpawn() override { ++spawns; }
    void OnKill() override { ++kills; }
};

void BM_PoolSpawnKill(benchmark::State& state) {
    engine::EnsureHeadless();
    engine::ResetWorld();
    GameObject* tpl = Resources::CreateTemplate("Note");
    Poolable* poolable = tpl->AddComponent<Poolable>();
    tpl->AddComponent<BenchNote>();
    GameObject::Create("face", tpl->transform())->AddComponent<BenchNote>();

    engine::BeginBuild();
    Pool* pool = GameObject::Create("NotePool")->AddComponent<Pool>();
    pool->poolableTemplate = poolable;
    pool->hideMode = static_cast<HideMode>(state.range(0));
    pool->desiredSize = 64;
    pool->maxSize = 64;
    engine::EndBuild();

    // Warm: every copy out and back once, a few frames so lifecycle lists settle.
    std::vector<Poolable*> out;
    for (int i = 0; i < 64; ++i)
        out.push_back(PoolManager::Spawn(poolable, {1, 2, 3}, Quaternion::identity()));
    for (Poolable* p : out) p->Kill();
    engine::RunFrames(4);

    std::uint64_t allocs = 0, pairs = 0;
    Vector3 at{0, 0, 0};
    for (auto _ : state) {
        std::uint64_t before = alloc_counter::Count();
        Poolable* p = PoolManager::Spawn(poolable, at, Quaternion::identity());
        p->Kill();
        allocs += alloc_counter::Count() - before;
        ++pairs;
        at.x += 0.001f;
        if ((pairs & 1023) == 0) {  // frames pass in the game between spawns
            state.PauseTiming();
            engine::RunFrames(1);
            state.ResumeTiming();
        }
    }
    state.counters["allocs_per_spawn_kill"] =
        benchmark::Counter(static_cast<double>(allocs) / static_cast<double>(pairs));
    engine::ResetWorld();
}
BENCHMARK(BM_PoolSpawnKill)->Arg(0)->Arg(1)->ArgName("hideMode");

}  // namespace
