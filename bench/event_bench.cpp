// The owner-aware event raised in steady state: owned and unowned listeners, allocations per
// Invoke (none expected).
#include <benchmark/benchmark.h>

#include "app/alloc_counter.h"
#include "engine/runtime.h"
#include "platform/engine.h"
#include "platform/event.h"

namespace {

// Measures the time and heap allocations of one Invoke on an event whose listeners, with and
// without an owner, all add to a shared sum.
void BM_EventInvoke(benchmark::State& state) {
    engine::EnsureHeadless();
    engine::ResetWorld();
    Event<int> e;
    GameObject* owner = GameObject::Create("owner");
    long long sum = 0;
    for (int i = 0; i < state.range(0); ++i) {
        // Odd indices get the owner: 8 listeners split four and four, while a single one (i = 0)
        // is unowned.
        if (i % 2)
            e.Add(owner, [&sum, i](int v) { sum += v + i; });
        else
            e.Add([&sum, i](int v) { sum += v - i; });
    }
    // Raised before counting starts, so first-use allocations stay out of the average.
    for (int i = 0; i < 100; ++i) e.Invoke(i);
    std::uint64_t allocs = 0, invokes = 0;
    for (auto _ : state) {
        std::uint64_t before = alloc_counter::Count();
        e.Invoke(1);
        allocs += alloc_counter::Count() - before;
        ++invokes;
    }
    benchmark::DoNotOptimize(sum);
    state.counters["allocs_per_invoke"] =
        benchmark::Counter(static_cast<double>(allocs) / static_cast<double>(invokes));
    engine::ResetWorld();
}
BENCHMARK(BM_EventInvoke)->Arg(1)->Arg(8)->Arg(64);

}  // namespace
