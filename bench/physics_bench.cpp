// Physics step costs on a line at its largest grid: 4,000 sheet colliders without bodies carried
// by a moving belt and two carriages, 800 dynamic notes falling into a cash box (a static box of
// five colliders), and five trigger volumes. One iteration is one frame of one fixed step
// (belt movers, the physics step with Bullet, write-back and trigger callbacks).
//
//   BM_PhysicsBelt         notes return to their pool and drop again all the time (4 per step,
//                          each lives 4 s): a few hundred fall or settle, the rest sleep.
//   BM_PhysicsBeltBurst    all 800 notes dropped together, timed over the 1.2 s of the fall
//                          and landing (every note awake); then dropped again.
//   BM_PhysicsBeltOnly     the belt and triggers without notes (our own sweep alone).
//   BM_PhysicsRaycastBelt  one pick ray into the 4,000 sheets, with or without the belt having
//                          moved since the last query (allocations per ray).
// Counters: the physics step split into sync / Bullet / triggers (ms), awake bodies, objects
// Bullet sees, and our heap allocations per step.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "app/alloc_counter.h"
#include "engine/physics/world.h"
#include "engine/runtime.h"
#include "platform/engine.h"
#include "platform/physics.h"

namespace {

constexpr int kSheetLayer = 10, kNoteLayer = 11;

// Goes back and forth along z so the sheets keep passing the triggers.
class BenchShuttle : public Component {
    COMPONENT(BenchShuttle)
public:
    float speed = 1.0f, period = 4.0f;
    float t = 0;
    void FixedUpdate() override {
        float dt = Time::fixedDeltaTime();
        t += dt;
        float dir = std::fmod(t, period) < period * 0.5f ? -1.0f : 1.0f;
        transform()->Translate({0, 0, dir * speed * dt});
    }
};

class BenchCounter : public Component {
    COMPONENT(BenchCounter)
public:
    long long enters = 0, exits = 0;
    void OnTriggerEnter(Collider*) override { ++enters; }
    void OnTriggerExit(Collider*) override { ++exits; }
};

// Drops notes into the cash box again, like the pool taking them back and the knife letting
// new ones fall: `perStep` notes each fixed step, oldest first.
class BenchDropper : public Component {
    COMPONENT(BenchDropper)
public:
    std::vector<GameObject*> notes;
    int perStep = 4;
    std::size_t next = 0;
    void FixedUpdate() override {
        for (int i = 0; i < perStep && !notes.empty(); ++i) {
            Drop(notes[next]);
            next = (next + 1) % notes.size();
        }
    }
    static void Drop(GameObject* note) {
        note->SetActive(false);
        note->transform()->SetPositionAndRotation(
            {Random::Range(-1.6f, 1.6f), Random::Range(1.5f, 3.0f), Random::Range(-1.6f, 1.6f)},
            Quaternion::Euler(Random::Range(-30.0f, 30.0f), Random::Range(0.0f, 360.0f),
                              Random::Range(-30.0f, 30.0f)));
        note->SetActive(true);
        auto* rb = note->GetComponent<Rigidbody>();
        rb->SetVelocity({0, -1, 0});
        rb->SetAngularVelocity({});
    }
};

GameObject* StaticBox(const char* name, Vector3 pos, Vector3 size, Transform* parent = nullptr,
                      bool trigger = false) {
    GameObject* go = GameObject::Create(name, parent);
    go->transform()->SetLocalPosition(pos);
    auto* b = go->AddComponent<BoxCollider>();
    b->size = size;
    b->isTrigger = trigger;
    return go;
}

// Rows x columns x sheets of a stack under `parent`, like the paper on the belt.
void Sheets(Transform* parent, int rows, int cols, int height) {
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            for (int k = 0; k < height; ++k) {
                GameObject* s =
                    StaticBox("Sheet", {c * 0.35f, k * 0.012f, r * 0.2f}, {0.3f, 0.01f, 0.15f}, parent);
                s->SetLayer(kSheetLayer);
                s->tag = "Dollor";
            }
}

struct Scene {
    std::vector<GameObject*> notes;
    BenchDropper* dropper = nullptr;
};

Scene Build(int notes, bool stream) {
    engine::EnsureHeadless();
    engine::ResetWorld();
    Random::InitState(1);
    // The line's layer table: notes in the box ignore each other and the paper.
    Physics::IgnoreLayerCollision(kNoteLayer, kNoteLayer);
    Physics::IgnoreLayerCollision(kNoteLayer, kSheetLayer);

    // Above and behind the cash box: the belt (25 rows x 6 columns x 20 sheets) and two
    // carriages (5 x 5 x 20 each), 4,000 sheets, shuttling along z.
    GameObject* belt = GameObject::Create("Belt");
    belt->transform()->SetPosition({-1, 2.5f, 6});
    belt->AddComponent<BenchShuttle>();
    Sheets(belt->transform(), 25, 6, 20);
    for (int i = 0; i < 2; ++i) {
        GameObject* carriage = GameObject::Create(i == 0 ? "PrintCarriage" : "CutCarriage");
        carriage->transform()->SetPosition({-1, 2.5f, 4.5f - 1.5f * i});
        carriage->AddComponent<BenchShuttle>()->period = 2.0f + i;
        Sheets(carriage->transform(), 5, 5, 20);
    }
    // Five trigger volumes: the press stop, the knife, two along the belt, the cash-box check.
    const Vector3 triggerAt[] = {{0, 2.7f, 5.9f}, {0, 2.7f, 4.2f}, {0, 2.7f, 8}, {0, 2.7f, 10}, {0, 1, 0}};
    const Vector3 triggerSize[] = {
        {3, 0.6f, 0.1f}, {3, 0.6f, 0.2f}, {3, 0.6f, 0.3f}, {0.5f, 0.6f, 0.5f}, {3.4f, 1.6f, 3.4f}};
    for (int i = 0; i < 5; ++i)
        StaticBox("Trigger", triggerAt[i], triggerSize[i], nullptr, true)->AddComponent<BenchCounter>();
    // The cash box: floor and four walls.
    GameObject* box = GameObject::Create("CashBox");
    StaticBox("Floor", {0, 0, 0}, {4, 0.2f, 4}, box->transform());
    StaticBox("WallL", {-2, 1, 0}, {0.2f, 2, 4}, box->transform());
    StaticBox("WallR", {2, 1, 0}, {0.2f, 2, 4}, box->transform());
    StaticBox("WallB", {0, 1, -2}, {4, 2, 0.2f}, box->transform());
    StaticBox("WallF", {0, 1, 2}, {4, 2, 0.2f}, box->transform());

    Scene s;
    for (int i = 0; i < notes; ++i) {
        GameObject* n = StaticBox("Note", {}, {0.3f, 0.03f, 0.15f});
        n->SetLayer(kNoteLayer);
        n->AddComponent<Rigidbody>();
        s.notes.push_back(n);
        BenchDropper::Drop(n);
    }
    if (stream && notes > 0) {
        s.dropper = GameObject::Create("Dropper")->AddComponent<BenchDropper>();
        s.dropper->notes = s.notes;
    }
    return s;
}

void Report(benchmark::State& state, double sync, double bullet, double trig, double awake, double objects,
            std::uint64_t allocs, long long steps) {
    double n = static_cast<double>(std::max(1LL, steps));
    state.counters["sync_ms"] = sync / n;
    state.counters["bullet_ms"] = bullet / n;
    state.counters["trigger_ms"] = trig / n;
    state.counters["awake"] = awake / n;
    state.counters["in_bullet"] = objects / n;
    state.counters["allocs"] = static_cast<double>(allocs) / n;
}

void Run(benchmark::State& state, int notes, bool stream, int redropEvery) {
    Scene s = Build(notes, stream);
    const double dt = Time::fixedDeltaTime();
    // Reach a steady state: the stream running, or one whole drop (pools and lists at size).
    for (int i = 0; i < (stream ? 400 : 5); ++i) engine::Frame(dt);
    if (redropEvery > 0) {
        for (int i = 0; i < redropEvery; ++i) engine::Frame(dt);
        for (GameObject* n : s.notes) BenchDropper::Drop(n);
        for (int i = 0; i < redropEvery; ++i) engine::Frame(dt);
        for (GameObject* n : s.notes) BenchDropper::Drop(n);
    }
    double sync = 0, bullet = 0, trig = 0, awake = 0, objects = 0;
    std::uint64_t allocs = 0;
    long long steps = 0;
    if (const char* t = std::getenv("MINTLINE_TRACE_ALLOCS")) alloc_counter::Trace(std::atoi(t));
    for (auto _ : state) {
        if (redropEvery > 0 && steps > 0 && steps % redropEvery == 0) {
            state.PauseTiming();
            for (GameObject* n : s.notes) BenchDropper::Drop(n);
            state.ResumeTiming();
        }
        std::uint64_t before = alloc_counter::Count();
        engine::Frame(dt);
        allocs += alloc_counter::Count() - before;
        const physics::Stats& st = physics::LastStats();
        sync += st.syncMs;
        bullet += st.bulletMs;
        trig += st.triggerMs;
        awake += st.awakeBodies;
        objects += st.bulletObjects;
        ++steps;
    }
    Report(state, sync, bullet, trig, awake, objects, allocs, steps);
    engine::ResetWorld();
}

void BM_PhysicsBelt(benchmark::State& state) { Run(state, 800, true, 0); }
BENCHMARK(BM_PhysicsBelt)->Unit(benchmark::kMillisecond);

void BM_PhysicsBeltBurst(benchmark::State& state) { Run(state, 800, false, 60); }
BENCHMARK(BM_PhysicsBeltBurst)->Unit(benchmark::kMillisecond);

void BM_PhysicsBeltOnly(benchmark::State& state) { Run(state, 0, false, 0); }
BENCHMARK(BM_PhysicsBeltOnly)->Unit(benchmark::kMillisecond);

// One pick (a ray from above onto the belt) after the belt moved: the query brings the moved
// shapes up to date first, as a tap between two steps would.
void BM_PhysicsRaycastBelt(benchmark::State& state) {
    Scene s = Build(0, false);
    engine::Frame(Time::fixedDeltaTime());
    Transform* belt = GameObject::Find("Belt")->transform();
    const bool moving = state.range(0) != 0;
    int hits = 0;
    float x = -0.9f, dz = 0.001f;
    const std::uint64_t allocsStart = alloc_counter::Count();
    for (auto _ : state) {
        if (moving) belt->Translate({0, 0, dz = -dz});
        x = x > 0.7f ? -0.9f : x + 0.013f;
        RaycastHit hit;
        hits += Physics::Raycast({{x, 6, 8}, {0, -1, 0.05f}}, hit) ? 1 : 0;
    }
    const std::uint64_t allocs = alloc_counter::Count() - allocsStart;
    benchmark::DoNotOptimize(hits);
    state.counters["hit_rate"] = benchmark::Counter(hits, benchmark::Counter::kAvgIterations);
    state.counters["allocs"] =
        benchmark::Counter(static_cast<double>(allocs), benchmark::Counter::kAvgIterations);
    engine::ResetWorld();
}
BENCHMARK(BM_PhysicsRaycastBelt)->ArgName("belt_moved")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
