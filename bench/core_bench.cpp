// Engine core costs: an empty frame, per-frame components, coroutines, delayed calls, and heap
// allocations per frame in steady state.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "app/alloc_counter.h"
#include "engine/runtime.h"
#include "platform/engine.h"

namespace {

// Measures what a frame of the engine costs, in time and in heap allocations, under different
// loads. Each benchmark starts from a reset world, creates its objects, hands MeasureFrames the
// work to repeat before every frame, and resets the world again afterwards. Objects are created
// before the warm-up, so their creation stays out of the figures.
void EnsureEngine() {
    engine::EnsureHeadless();
    engine::ResetWorld();
}

class Spinner : public Component {
    COMPONENT(Spinner)
public:
    float angle = 0;
    void Update() override {
        // Scaled by frame time, so the turn rate does not depend on frame length: 0.5 s adds 45
        // degrees.
        angle += 90.0f * Time::deltaTime();
        transform()->SetLocalRotation(Quaternion::Euler(0, angle, 0));
    }
};

class Blinker : public Component {
    COMPONENT(Blinker)
public:
    int resumes = 0;
    Co Loop() {
        // Never finishes, so one start per component supplies resumes for the whole run. Each
        // round suspends twice but counts once.
        while (true) {
            co_await WaitForSeconds(0.05f);
            ++resumes;
            co_await NextFrame();
        }
    }
    Co Once() {
        co_await NextFrame();
        ++resumes;
    }
    void Ping() { ++resumes; }
    // The string must match the one BM_DelayedCalls passes to Invoke.
    static void Reflect(TypeBuilder<Blinker>& t) { t.Method("Ping", &Blinker::Ping); }
};
REGISTER_TYPE(Blinker);

// Runs `warm` frames, then measures frames with the allocation counter.
template <class F>
void MeasureFrames(benchmark::State& state, F perFrame) {
    for (int i = 0; i < 240; ++i) {
        perFrame();
        engine::RunFrames(1);
    }
    std::uint64_t allocs = 0, frames = 0;
    // Set after the warm-up, so the trace leaves out allocations made while the engine settles.
    if (const char* t = std::getenv("MINTLINE_TRACE_ALLOCS")) alloc_counter::Trace(std::atoi(t));
    for (auto _ : state) {
        std::uint64_t before = alloc_counter::Count();
        perFrame();
        engine::RunFrames(1);
        // The difference covers perFrame as well as the frame: a count going from 500 to 503 adds
        // 3.
        allocs += alloc_counter::Count() - before;
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocs) / static_cast<double>(frames));
}

void BM_EmptyFrame(benchmark::State& state) {
    EnsureEngine();
    MeasureFrames(state, [] {});
    engine::ResetWorld();
}
BENCHMARK(BM_EmptyFrame);

void BM_PerFrameComponents(benchmark::State& state) {
    EnsureEngine();
    for (int i = 0; i < state.range(0); ++i) GameObject::Create("o")->AddComponent<Spinner>();
    MeasureFrames(state, [] {});
    engine::ResetWorld();
}
BENCHMARK(BM_PerFrameComponents)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_CoroutinesResume(benchmark::State& state) {
    EnsureEngine();
    for (int i = 0; i < state.range(0); ++i) {
        auto* b = GameObject::Create("b")->AddComponent<Blinker>();
        b->StartCoroutine(b->Loop());
    }
    MeasureFrames(state, [] {});
    engine::ResetWorld();
}
BENCHMARK(BM_CoroutinesResume)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Start + one resume + finish of short sequences, 100 per frame.
void BM_CoroutineStartFinish(benchmark::State& state) {
    EnsureEngine();
    auto* b = GameObject::Create("b")->AddComponent<Blinker>();
    // The captured pointer stays usable because the world is reset only after MeasureFrames
    // returns.
    MeasureFrames(state, [b] {
        for (int i = 0; i < 100; ++i) b->StartCoroutine(b->Once());
    });
    engine::ResetWorld();
}
BENCHMARK(BM_CoroutineStartFinish)->Unit(benchmark::kMicrosecond);

void BM_DelayedCalls(benchmark::State& state) {
    EnsureEngine();
    auto* b = GameObject::Create("b")->AddComponent<Blinker>();
    MeasureFrames(state, [b] {
        for (int i = 0; i < 100; ++i) b->Invoke("Ping", 0.0f);
    });
    engine::ResetWorld();
}
BENCHMARK(BM_DelayedCalls)->Unit(benchmark::kMicrosecond);

}  // namespace
