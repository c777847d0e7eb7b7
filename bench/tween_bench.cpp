// Tween costs: one frame with 1,000 running move tweens (engine::RunFrames(1), so the frame's
// own cost is included; BM_Tweens1000Baseline is the same world without tweens), heap
// allocations per frame in steady state, and allocations of whole create-run-finish cycles of
// tweens and sequences after warm-up.
#include <benchmark/benchmark.h>

#include <vector>

#include "app/alloc_counter.h"
#include "framework/core/ease.h"
#include "engine/runtime.h"
#include "platform/engine.h"
#include "platform/tween.h"

namespace {

void FreshWorld() {
    engine::EnsureHeadless();
    engine::ResetWorld();
}

std::vector<Transform*> MakeTransforms(int n) {
    std::vector<Transform*> ts;
    ts.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) ts.push_back(GameObject::Create("t")->transform());
    return ts;
}

// Frames after a warm-up, with the allocation counter around each.
void MeasureFrames(benchmark::State& state) {
    engine::RunFrames(240);
    std::uint64_t allocs = 0, frames = 0;
    for (auto _ : state) {
        const std::uint64_t before = alloc_counter::Count();
        engine::RunFrames(1);
        allocs += alloc_counter::Count() - before;
        ++frames;
    }
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocs) / static_cast<double>(frames));
}

void BM_Tweens1000(benchmark::State& state) {
    FreshWorld();
    auto ts = MakeTransforms(1000);
    for (std::size_t i = 0; i < ts.size(); ++i)
        Tween::Move(ts[i], Vector3{static_cast<float>(i % 10), 2, 0}, 1.0f + 0.001f * static_cast<float>(i))
            .SetLoops(-1, Tween::LoopType::Yoyo);
    MeasureFrames(state);
    state.counters["tweens"] = Tween::ActiveCount();
    engine::ResetWorld();
}
BENCHMARK(BM_Tweens1000)->Unit(benchmark::kMicrosecond);

void BM_Tweens1000Baseline(benchmark::State& state) {
    FreshWorld();
    auto ts = MakeTransforms(1000);
    MeasureFrames(state);
    engine::ResetWorld();
}
BENCHMARK(BM_Tweens1000Baseline)->Unit(benchmark::kMicrosecond);

// One cycle: create `n` tweens with a completion callback, run frames until all have finished.
template <class Create>
void MeasureCycles(benchmark::State& state, Create create) {
    FreshWorld();
    auto ts = MakeTransforms(1000);
    int done = 0;
    auto cycle = [&] {
        for (std::size_t i = 0; i < ts.size(); ++i) create(ts[i], done);
        while (Tween::ActiveCount() > 0) engine::RunFrames(1);
    };
    for (int i = 0; i < 3; ++i) cycle();  // warm-up: pool and lists reach their size
    std::uint64_t allocs = 0, cycles = 0;
    for (auto _ : state) {
        const std::uint64_t before = alloc_counter::Count();
        cycle();
        allocs += alloc_counter::Count() - before;
        ++cycles;
    }
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocs) / static_cast<double>(cycles));
    state.counters["done"] = benchmark::Counter(static_cast<double>(done) / static_cast<double>(cycles + 3));
    engine::ResetWorld();
}

void BM_TweenCycle1000(benchmark::State& state) {
    MeasureCycles(state, [](Transform* t, int& done) {
        Tween::Move(t, Vector3{1, 2, 3}, 0.05f)
            .SetEase(Tarnwick::EaseType::SineEaseIn)
            .SetDelay(0.01f)
            .OnComplete([&done, t] { done += t != nullptr; });
    });
}
BENCHMARK(BM_TweenCycle1000)->Unit(benchmark::kMicrosecond);

void BM_SequenceCycle1000(benchmark::State& state) {
    MeasureCycles(state, [](Transform* t, int& done) {
        Tween::NewSequence()
            .Append(Tween::Scale(t, 1.22f, 0.03f))
            .Join(Tween::LocalMoveY(t, 1.0f, 0.03f))
            .Append(Tween::Scale(t, 1.0f, 0.02f))
            .AppendCallback([&done] { ++done; })
            .SetRealtime();
    });
}
BENCHMARK(BM_SequenceCycle1000)->Unit(benchmark::kMicrosecond);

}  // namespace
