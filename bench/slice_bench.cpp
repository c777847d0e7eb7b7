// Slicer costs: one cut of the slice game's meshes (a 33 x 29 vertex apple, a 28-segment wine
// bottle, a ten-point star prism) and of the engine's ring (a cross-section with a hole), each
// through its middle, with the heap allocations of one cut.
#include <benchmark/benchmark.h>

#include "app/alloc_counter.h"
#include "platform/graphics.h"
#include "platform/mesh_slicer.h"
#include "slice/SliceMeshes.h"

namespace {

void Cut(benchmark::State& state, const std::shared_ptr<Mesh>& mesh, Vector3 normal) {
    const Bounds b = mesh->bounds();
    std::uint64_t allocs = 0, cuts = 0;
    for (auto _ : state) {
        const std::uint64_t before = alloc_counter::Count();
        auto hull = MeshSlicer::Slice(*mesh, b.center, normal);
        benchmark::DoNotOptimize(hull);
        allocs += alloc_counter::Count() - before;
        ++cuts;
    }
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocs) / static_cast<double>(cuts));
    state.counters["triangles"] = static_cast<double>(mesh->indices.size() / 3);
}

void BM_SliceApple(benchmark::State& s) { Cut(s, Carvelon::SliceMeshes::Get("apple"), {0, 0, 1}); }
void BM_SliceWineBottle(benchmark::State& s) { Cut(s, Carvelon::SliceMeshes::Get("wine"), {0.2f, 0, 1}); }
void BM_SliceStar(benchmark::State& s) { Cut(s, Carvelon::SliceMeshes::Get("star"), {1, 0, 0}); }
void BM_SliceRingFlat(benchmark::State& s) { Cut(s, Mesh::Ring(), {0, 1, 0.05f}); }

BENCHMARK(BM_SliceApple);
BENCHMARK(BM_SliceWineBottle);
BENCHMARK(BM_SliceStar);
BENCHMARK(BM_SliceRingFlat);

}  // namespace
