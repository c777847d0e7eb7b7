// The framework's steady-state paths: a text display rewritten every frame (allocations per
// update, none expected within its capacity), a bundle checked and read (SHA-256 and decoding,
// bytes per second), and effects played from the audio manager's fixed pool (allocations per
// play and fade).
#include <benchmark/benchmark.h>

#include "app/alloc_counter.h"
#include "engine/runtime.h"
#include "framework/audio/audio_manager.h"
#include "framework/core/asset_bundle.h"
#include "framework/core/sha256.h"
#include "framework/ui/ui_display.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/ui.h"

namespace {

void BM_UIDisplaySetValue(benchmark::State& state) {
    engine::EnsureHeadless();
    engine::ResetWorld();
    GameObject* go = GameObject::Create("Score");
    go->AddComponent<Text>();
    auto* display = go->AddComponent<Tarnwick::UI::UIDisplay>();
    display->capacity = 12;
    double v = 0;
    for (int i = 0; i < 100; ++i) display->SetDisplayText(v += 1.37);
    std::uint64_t allocs = 0, updates = 0;
    for (auto _ : state) {
        std::uint64_t before = alloc_counter::Count();
        display->SetDisplayText(v += 1.37);
        allocs += alloc_counter::Count() - before;
        ++updates;
    }
    state.counters["allocs_per_update"] =
        benchmark::Counter(static_cast<double>(allocs) / static_cast<double>(updates));
    engine::ResetWorld();
}
BENCHMARK(BM_UIDisplaySetValue);

void BM_BundleDecode(benchmark::State& state) {
    std::vector<Tarnwick::StoredAsset> assets;
    for (int i = 0; i < state.range(0); ++i)
        assets.push_back({"text" + std::to_string(i), "Text", "\"" + std::string(200, 'a' + i % 26) + "\""});
    const std::string bytes = Tarnwick::AssetBundle::Encode("bench", assets);
    const std::uint64_t allocsStart = alloc_counter::Count();
    for (auto _ : state) {
        std::string error;
        std::string digest = Tarnwick::Sha256::HexOf(bytes);
        auto bundle = Tarnwick::AssetBundle::Decode(bytes, error);
        benchmark::DoNotOptimize(digest);
        benchmark::DoNotOptimize(bundle);
    }
    // A decoded bundle is new storage: this counts what one decode takes.
    state.counters["allocs_per_decode"] = benchmark::Counter(
        static_cast<double>(alloc_counter::Count() - allocsStart), benchmark::Counter::kAvgIterations);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_BundleDecode)->Arg(16)->Arg(1024);

void BM_AudioManagerPlayAndFade(benchmark::State& state) {
    engine::EnsureHeadless();
    engine::ResetWorld();
    GameObject* go = GameObject::Create("Audio");
    auto* manager = go->AddComponent<Tarnwick::Audio::AudioManager>();
    auto clip = AudioClip::Synthesize("tick", 0.01f, [](double) { return 0.1f; });
    std::uint64_t allocs = 0, plays = 0;
    for (int i = 0; i < 50; ++i) {  // warm: fades, pooled coroutine frames and voices in use
        if (AudioSource* s = manager->PlayAudio(clip.get())) manager->FadeAudio(s, 0.04f, 0.0f);
        engine::RunFrames(1);
    }
    for (auto _ : state) {
        std::uint64_t before = alloc_counter::Count();
        if (AudioSource* s = manager->PlayAudio(clip.get())) manager->FadeAudio(s, 0.04f, 0.0f);
        engine::RunFrames(1);
        allocs += alloc_counter::Count() - before;
        ++plays;
    }
    state.counters["allocs_per_play"] =
        benchmark::Counter(static_cast<double>(allocs) / static_cast<double>(plays));
    engine::ResetWorld();
}
BENCHMARK(BM_AudioManagerPlayAndFade);

}  // namespace
