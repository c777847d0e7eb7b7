// Renderer frame cost offscreen (whatever GL the machine has; Mesa's llvmpipe on the build
// machines): 5,000 instanced boxes and a full interface at 720 x 1280, the parts alone, the
// game's render scale, and the real level scenes (level 1 fresh, level 1 and level 2 at their
// largest grids) with fps and allocations per rendered frame. Each iteration renders one frame
// and waits for the GPU (glFinish), so the time is the whole frame, not just its submission.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/alloc_counter.h"
#include "engine/render/context.h"
#include "engine/render/renderer.h"
#include "engine/runtime.h"
#include "line/LevelRules.h"
#include "meta/GreenPipeManager.h"
#include "line/PrintMachine.h"
#include "platform/application.h"
#include "platform/engine.h"
#include "platform/graphics.h"
#include "platform/ui.h"

namespace {

namespace render = engine::render;

bool Ready(benchmark::State& state) {
    engine::EnsureHeadless();
    engine::ResetWorld();
    std::string why;
    if (!render::EnsureContext(why)) {
        state.SkipWithError(("no offscreen GL context: " + why).c_str());
        return false;
    }
    return true;
}

void Boxes(int count) {
    auto mesh = Mesh::Box();
    auto material = std::make_shared<Material>();
    material->color = {0.85f, 0.5f, 0.2f};
    CreatePrimitive("Ground", Mesh::Plane(), Color{0.5f, 0.55f, 0.5f})->transform()->SetLocalScale({3, 1, 3});
    for (int i = 0; i < count; ++i) {
        GameObject* go = GameObject::Create("Box");
        go->AddComponent<MeshFilter>()->mesh = mesh;
        go->AddComponent<MeshRenderer>()->SetMaterial(material);
        // 50 x 100 on the ground, all inside the portrait view.
        int x = i % 50, z = i / 50;
        go->transform()->SetPosition(
            {static_cast<float>(x) * 0.12f - 2.94f, 0.05f, static_cast<float>(z) * 0.1f});
        go->transform()->SetLocalScale({0.08f, 0.08f, 0.08f});
    }
}

// A level's worth of interface: a top bar with counters, a fill bar, a column of buttons with
// labels and prices, icons, and a few panels.
void FullInterface() {
    Canvas* canvas = UI::CreateCanvas("Canvas", {720, 1280}, 0.5f);
    Transform* root = canvas->transform();
    Image* top = UI::CreateImage("TopBar", root, {720, 140}, Color{0.1f, 0.1f, 0.15f, 0.8f});
    top->rectTransform()->SetAnchoredPosition({0, 570});
    for (int i = 0; i < 3; ++i) {
        Image* icon = UI::CreateImage("Icon", top->transform(), {60, 60}, Color{1, 0.8f, 0.2f},
                                      UI::RoundedSprite(Color::white(), 20));
        icon->rectTransform()->SetAnchoredPosition({-300.0f + 230.0f * static_cast<float>(i), 0});
        Text* t = UI::CreateText("Counter", top->transform(), {150, 60}, "<color=#ffe066>$</color>12.5K", 36);
        t->rectTransform()->SetAnchoredPosition({-200.0f + 230.0f * static_cast<float>(i), 0});
    }
    Image* back = UI::CreateImage("BarBack", root, {560, 40}, Color{0.1f, 0.1f, 0.1f, 0.8f});
    back->rectTransform()->SetAnchoredPosition({0, 460});
    Image* fill = UI::CreateImage("BarFill", back->transform(), {560, 40}, Color{0.3f, 0.9f, 0.4f},
                                  UI::SolidSprite(Color::white()));
    fill->type = Image::Type::Filled;
    fill->fillMethod = Image::FillMethod::Horizontal;
    fill->fillAmount = 0.6f;
    for (int i = 0; i < 4; ++i) {
        Button* b = UI::CreateButton("Upgrade", root, {160, 120}, "Add " + std::to_string(i + 1),
                                     Color{0.2f, 0.6f, 1});
        static_cast<RectTransform*>(b->transform())
            ->SetAnchoredPosition({-255.0f + 170.0f * static_cast<float>(i), -540});
        Text* price =
            UI::CreateText("Price", b->transform(), {150, 40}, "$" + std::to_string(150 * (i + 1)) + "K", 28);
        price->rectTransform()->SetAnchoredPosition({0, -40});
    }
    for (int i = 0; i < 6; ++i) {
        Image* panel = UI::CreateImage("Side", root, {90, 90}, Color{1, 1, 1, 0.85f},
                                       UI::RoundedSprite(Color::white(), 16));
        panel->type = Image::Type::Sliced;
        panel->rectTransform()->SetAnchoredPosition({300, 300.0f - 110.0f * static_cast<float>(i)});
        UI::CreateText("Tag", panel->transform(), {90, 30}, "x" + std::to_string(i + 2), 24);
    }
}

// A big grid wins collection items quickly, and each win carries the camera to the top room.
bool InTopRoom() { return GreenPipeManager::instance && GreenPipeManager::instance->isInTopRoom; }

// Renders `w` x `h` frames into an offscreen target. With `simulate`, one game frame runs
// between renders (outside the timing), so moving notes and labels are drawn as in play; `lost`
// tells when the scene left what was to be measured.
void Measure(benchmark::State& state, int w, int h, bool simulate = false, bool (*lost)() = nullptr) {
    engine::RunFrames(2);  // wakes and lays out everything
    static GLuint fbo = 0, color = 0, depth = 0;
    if (!fbo) {
        glGenFramebuffers(1, &fbo);
        glGenRenderbuffers(1, &color);
        glGenRenderbuffers(1, &depth);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, color);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    Screen::SetSize(w, h);
    for (int i = 0; i < 3; ++i) render::RenderFrame(w, h, fbo, false);  // uploads
    glFinish();
    std::uint64_t allocs = 0, frames = 0;
    // MINTLINE_PASS_TIMES=1: each pass waits for the GPU and reports its median milliseconds of
    // this thread's CPU time; MINTLINE_PASS_TIMES=wall: of the wall clock.
    const char* passTimes = std::getenv("MINTLINE_PASS_TIMES");
    const bool timed = passTimes != nullptr;
    render::SetPassTiming(timed, timed && std::string(passTimes) == "wall");
    static std::vector<render::PassTimes> passes;
    passes.clear();
    passes.reserve(4096);
    // MINTLINE_TRACE_ALLOCS=N prints the backtraces of the first N allocations while rendering.
    const char* trace = std::getenv("MINTLINE_TRACE_ALLOCS");
    int traceLeft = trace ? std::atoi(trace) : 0;
    for (auto _ : state) {
        if (simulate) {
            state.PauseTiming();
            engine::RunFrames(1);
            state.ResumeTiming();
        }
        std::uint64_t before = alloc_counter::Count();
        if (traceLeft > 0) alloc_counter::Trace(traceLeft);
        render::RenderFrame(w, h, fbo, false);
        if (traceLeft > 0) {
            traceLeft -= static_cast<int>(alloc_counter::Count() - before);
            alloc_counter::Trace(0);
        }
        allocs += alloc_counter::Count() - before;
        glFinish();
        if (timed && passes.size() < passes.capacity()) passes.push_back(render::LastPassTimes());
        ++frames;
    }
    render::SetPassTiming(false);
    if (timed && !passes.empty()) {
        static const char* const kNames[] = {"ms_gather",      "ms_shadows", "ms_opaque",   "ms_sky",
                                             "ms_transparent", "ms_upscale", "ms_interface"};
        for (int p = 0; p < static_cast<int>(render::Pass::Count); ++p) {
            std::vector<double> v;
            for (const render::PassTimes& t : passes) v.push_back(t.ms[p]);
            std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
            state.counters[kNames[p]] = v[v.size() / 2];
        }
    }
    if (lost && lost()) state.SkipWithError("the scene changed while measuring");
    const render::FrameStats& s = render::LastFrameStats();
    state.counters["draws"] = s.drawCalls;
    state.counters["instances"] = s.meshInstances;
    state.counters["culled"] = s.culled;
    state.counters["ui_batches"] = s.uiBatches;
    state.counters["triangles"] = static_cast<double>(s.triangles);
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocs) / static_cast<double>(frames ? frames : 1);
    state.counters["fps"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    Screen::SetSize(720, 1280);
    Application::SetRenderScale(1.0f);
    engine::ResetWorld();
}

void BM_Frame_5000Boxes_FullInterface(benchmark::State& state) {
    if (!Ready(state)) return;
    Application::SetRenderScale(static_cast<float>(state.range(0)) / 100.0f);
    Boxes(5000);
    FullInterface();
    Measure(state, 720, 1280);
}
BENCHMARK(BM_Frame_5000Boxes_FullInterface)->Arg(100)->Arg(80)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Frame_5000Boxes(benchmark::State& state) {
    if (!Ready(state)) return;
    Boxes(5000);
    Measure(state, 720, 1280);
}
BENCHMARK(BM_Frame_5000Boxes)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Frame_FullInterface(benchmark::State& state) {
    if (!Ready(state)) return;
    FullInterface();
    Measure(state, 720, 1280);
}
BENCHMARK(BM_Frame_FullInterface)->Unit(benchmark::kMillisecond)->UseRealTime();

// A level scene as the player sees it: fresh (columns 0), or with a grid of columns x rows
// seals at `sheets` thickness, run long enough to fill the belt and print a few times (and
// short of the first boost offer).
void LevelScene(benchmark::State& state, int level, int columns, int rows, int sheets) {
    if (!Ready(state)) return;
    Prefs::DeleteAll();
    Prefs::SetInt("Level_map", level);
    Prefs::SetInt("real_level", level);
    Prefs::SetInt("LevelNotice_" + std::to_string(level), 1);  // measured without the new-level popup
    if (columns > 0) {
        const std::string m = level == 1 ? "" : "_" + std::to_string(level) + "_";
        Prefs::SetInt("mp_lie" + m, columns);
        Prefs::SetInt("mp_hang" + m, rows);
        Prefs::SetInt("mp_gao" + m, sheets);
        Prefs::SetInt("addone" + m, 1);
        Prefs::SetInt("addspace" + m, LevelRules::For(level).spaceLimit);
        Prefs::SetInt("machinesave" + m, 1);
        for (const char* lesson : {"teach_mix", "teach_adddallor_1", "teach_adddallor_2", "teach_addthink"})
            Prefs::SetInt(lesson, 1);  // measured without the tutorial's hands
        for (int r = 1; r <= PrintMachine::kRows; ++r)
            for (int c = 1; c <= PrintMachine::kColumns; ++c)
                Prefs::SetInt(PrintMachine::SealKey(r, c, m), r <= rows && c <= columns ? 5 : 0);
    }
    if (const char* v = std::getenv("MINTLINE_MSAA")) render::Light().msaa = std::atoi(v);
    if (const char* v = std::getenv("MINTLINE_SHADOWS")) render::Light().shadows = std::atoi(v) != 0;
    if (const char* v = std::getenv("MINTLINE_SKY")) render::Light().skyGradient = std::atoi(v) != 0;
    if (const char* v = std::getenv("MINTLINE_SMOOTH")) render::Light().smoothEdges = std::atoi(v) != 0;
    Screen::SetSize(720, 1280);
    SceneManager::LoadScene(level);
    engine::RunSeconds(columns > 0 ? 12.0 : 10.0);
    // Back to the line from the top room, so the line is what is measured.
    for (int tries = 0; tries < 5 && InTopRoom(); ++tries) {
        GreenPipeManager::instance->BackToGame();
        engine::RunSeconds(2.0);
    }
    if (InTopRoom()) {
        state.SkipWithError("the top room stays open");
        return;
    }
    // The game's own scale for the screen (set as the level starts), or another to compare.
    if (const char* v = std::getenv("MINTLINE_RENDER_SCALE"))
        Application::SetRenderScale(std::strtof(v, nullptr));
    state.counters["render_scale"] = Application::renderScale();
    // MINTLINE_BENCH_SHOT=DIR writes the scene as measured (DIR/level<N>_<columns>x<rows>.png).
    if (const char* dir = std::getenv("MINTLINE_BENCH_SHOT")) {
        std::string why;
        const std::string path = std::string(dir) + "/level" + std::to_string(level) + "_" +
                                 std::to_string(columns) + "x" + std::to_string(rows) + ".png";
        if (!render::Screenshot(path, 720, 1280, why)) state.SkipWithError(why.c_str());
    }
    Measure(state, 720, 1280, true, InTopRoom);
}

// The largest grid the space upgrades reach on a level, at its thickest.
void Largest(int level, int& columns, int& rows, int& sheets) {
    const LevelRules& r = LevelRules::For(level);
    columns = r.startColumns;
    rows = r.startRows;
    for (int i = 0; i < r.spaceLimit; ++i) r.Grow(columns, rows);
    sheets = r.maxThickness;
}

void BM_RenderLevel1Fresh(benchmark::State& state) { LevelScene(state, 1, 0, 0, 0); }
void BM_RenderLargest(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    int c = 0, r = 0, s = 0;
    Largest(level, c, r, s);
    LevelScene(state, level, c, r, s);
}
BENCHMARK(BM_RenderLevel1Fresh)
    ->Name("BM_RenderLevel/level1_fresh")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_RenderLargest)
    ->Name("BM_RenderLevel/largest_grid")
    ->ArgName("level")
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
