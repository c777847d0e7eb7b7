// ParticleSystem simulation: emission (rate and bursts) from the shape, motion under gravity,
// values over the lifetime, play/stop state with stop actions, and the Animate-phase step of
// every running system.
#include "platform/particles.h"

#include <algorithm>
#include <cmath>

#include "engine/runtime.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/time.h"

// Simulates particle emitters, each with its own particles, clock and random sequence in rt_.
// OnEnable puts a system on a shared list; the Animate hook walks a copy of that list and calls
// Step. A step ages the live particles, emits for the time that passed, and finishes the system
// once it neither emits nor has particles left. Play, Stop, Pause and Clear change the same state
// directly, for one system or its whole tree. Starting from the stopped state goes through
// BeginCycle, which seeds the sequence before the first particle is drawn.
REGISTER_TYPE(ParticleSystem);

namespace {
constexpr float kGravity = 9.81f;

struct Running {
    std::vector<ParticleSystem*> list;
    std::vector<ParticleSystem*> scratch;  // the frame's copy (stop actions may change the list)
};
Running& Run() {
    static Running r;
    return r;
}

void StepAll() {
    Running& r = Run();
    r.scratch.assign(r.list.begin(), r.list.end());
    for (ParticleSystem* ps : r.scratch) {
        // A stop action earlier in this pass may have disabled a system that is still in the copy;
        // its slot is then -1. A system enabled during the pass waits for the next one.
        if (ps->rt_.slot < 0 || !ps->isActiveAndEnabled()) continue;
        ps->Step(ps->main.useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime());
    }
}

// The comma expression makes both AddHook calls run during static initialization; the constant
// only gives them a place to run.
const bool kHooked = (engine::AddHook(engine::Phase::Animate, StepAll),
                      engine::AddHook(engine::Phase::Reset,
                                      [] {
                                          // Slots return to -1 before the list is emptied, so a
                                          // later OnEnable registers the system again instead of
                                          // keeping an index into the old list.
                                          for (ParticleSystem* ps : Run().list) ps->rt_.slot = -1;
                                          Run().list.clear();
                                      }),
                      true);

// Mixes the seed's bits so that neighbouring seeds, such as 1 and 2, start unrelated sequences.
std::uint64_t SplitMix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// Collects the systems before calling f, because f may run stop actions that change the components
// being walked.
template <class F>
void ForTree(ParticleSystem* self, bool withChildren, F f) {
    if (!withChildren || !self->gameObject()) {
        f(self);
        return;
    }
    std::vector<ParticleSystem*> all;
    self->gameObject()->GetComponentsInChildren(all, true);
    for (ParticleSystem* ps : all) f(ps);
}
}  // namespace

// The top 24 bits divided by 2^24 fit a float exactly, so the result is at least 0 and below 1.
// Each call advances rt_.rng, so the order of the draws shapes the particles.
float ParticleSystem::Unit() {
    // xorshift64*: the system's own sequence.
    std::uint64_t& s = rt_.rng;
    s ^= s >> 12;
    s ^= s << 25;
    s ^= s >> 27;
    std::uint64_t r = s * 0x2545F4914F6CDD1Dull;
    return static_cast<float>(r >> 40) / 16777216.0f;
}

// A range with equal ends takes no number from the sequence, so widening a constant into a range
// shifts the draws after it.
float ParticleSystem::Draw(const ParticleRange& r) {
    return r.min == r.max ? r.min : r.min + (r.max - r.min) * Unit();
}

// Leaves the particles and the state to the caller. With a fixed randomSeed each call replays the
// same sequence, while a loop inside EmitOver continues it.
void ParticleSystem::BeginCycle() {
    std::uint64_t seed = useAutoRandomSeed ? Random::Next() : randomSeed;
    // An xorshift state of zero would stay zero forever; the set low bit rules that out.
    rt_.rng = SplitMix(seed) | 1u;
    rt_.time = 0;
    rt_.delayLeft = std::max(main.startDelay, 0.0f);
    rt_.rateCarry = 0;
    rt_.emitting = true;
}

// A paused system resumes where it was. One that is only letting its last particles die starts a
// new cycle and keeps them.
void ParticleSystem::PlaySelf() {
    if (rt_.state == State::Paused) {
        rt_.state = State::Playing;
        return;
    }
    if (rt_.state == State::Playing && rt_.emitting) return;
    if (rt_.state == State::Stopped) rt_.particles.clear();
    BeginCycle();
    rt_.state = State::Playing;
}

void ParticleSystem::StopSelf(ParticleStopBehavior behavior) {
    if (rt_.state == State::Stopped) return;
    rt_.emitting = false;
    if (behavior == ParticleStopBehavior::StopEmittingAndClear) rt_.particles.clear();
    // Step ignores paused systems, so the remaining particles would otherwise stay frozen and
    // Finish would not be reached.
    if (rt_.state == State::Paused) rt_.state = State::Playing;  // a paused system stops too
    // With nothing alive the stop action runs inside this call; otherwise Step triggers it after
    // the last particle dies.
    if (rt_.particles.empty()) Finish();
}

void ParticleSystem::Play(bool withChildren) {
    ForTree(this, withChildren, [](ParticleSystem* ps) { ps->PlaySelf(); });
}

void ParticleSystem::Stop(bool withChildren, ParticleStopBehavior behavior) {
    ForTree(this, withChildren, [behavior](ParticleSystem* ps) { ps->StopSelf(behavior); });
}

void ParticleSystem::Pause(bool withChildren) {
    ForTree(this, withChildren, [](ParticleSystem* ps) {
        if (ps->rt_.state == State::Playing) ps->rt_.state = State::Paused;
    });
}

void ParticleSystem::Clear(bool withChildren) {
    ForTree(this, withChildren, [](ParticleSystem* ps) { ps->rt_.particles.clear(); });
}

// Unlike Play, this drops live particles and starts over from any state, for this system alone.
void ParticleSystem::Restart() {
    rt_.particles.clear();
    BeginCycle();
    rt_.state = State::Playing;
}

void ParticleSystem::Emit(int count) {
    if (count <= 0) return;
    // The particles need a seeded sequence and the Playing state to age, but the system's own
    // emission stays off. Once they are gone, Step calls Finish, stop action included.
    if (rt_.state == State::Stopped) {
        BeginCycle();
        rt_.emitting = false;
        rt_.state = State::Playing;
    }
    for (int i = 0; i < count; ++i) EmitOne();
}

void ParticleSystem::Simulate(float seconds) {
    if (rt_.state == State::Stopped) PlaySelf();
    const float step = 1.0f / 60.0f;
    while (seconds > 0.0f && rt_.state == State::Playing) {
        float d = std::min(seconds, step);
        Step(d);
        seconds -= d;
    }
}

Vector3 ParticleSystem::WorldPosition(const Particle& p) const {
    if (main.simulationSpace == ParticleSimulationSpace::World || !transform()) return p.position;
    return transform()->TransformPoint(p.position);
}

void ParticleSystem::EmitOne() {
    // At the cap the particle is dropped before any draw, so the cap also changes what later
    // particles get.
    if (static_cast<int>(rt_.particles.size()) >= main.maxParticles) return;
    Vector3 pos{}, dir{0, 0, 1};
    if (shape.enabled) {
        switch (shape.shapeType) {
            case ParticleShapeType::Cone: {
                // The square root spreads points evenly over the disc: the quarter of draws below
                // 0.25 lands within half the radius.
                float rho = std::sqrt(Unit());
                float th = Unit() * 2.0f * mathf::PI;
                pos = {std::cos(th) * rho * shape.radius, std::sin(th) * rho * shape.radius, 0};
                // The tilt grows with the distance from the axis: at angle 30, a point halfway out
                // leans 15 degrees.
                float a = shape.angle * mathf::Deg2Rad * rho;
                dir = {std::cos(th) * std::sin(a), std::sin(th) * std::sin(a), std::cos(a)};
                break;
            }
            case ParticleShapeType::Sphere:
            case ParticleShapeType::Hemisphere: {
                // A uniform z with a uniform turn around the axis spreads directions evenly over
                // the sphere.
                float z = 2.0f * Unit() - 1.0f;
                float phi = Unit() * 2.0f * mathf::PI;
                float ring = std::sqrt(std::max(0.0f, 1.0f - z * z));
                dir = {ring * std::cos(phi), ring * std::sin(phi), z};
                if (shape.shapeType == ParticleShapeType::Hemisphere) dir.z = std::fabs(dir.z);
                // The cube root fills the volume evenly, and using the folded dir keeps a
                // hemisphere's positions in its upper half.
                pos = dir * (std::cbrt(Unit()) * shape.radius);
                break;
            }
            case ParticleShapeType::Box:
                pos = {(Unit() - 0.5f) * shape.boxSize.x, (Unit() - 0.5f) * shape.boxSize.y,
                       (Unit() - 0.5f) * shape.boxSize.z};
                break;
        }
    }
    Particle p;
    float speed = Draw(main.startSpeed);
    // Age divides by the lifetime, so zero and negative values are raised to a small positive one.
    p.lifetime = std::max(Draw(main.startLifetime), 1e-4f);
    p.startSize = p.size = Draw(main.startSize);
    p.rotation = Draw(main.startRotation);
    const ParticleColor& c = main.startColor;
    p.startColor = c.min == c.max ? c.min : Color::Lerp(c.min, c.max, Unit());
    p.color = p.startColor;
    // World particles are fixed with the transform of this moment; local ones keep following the
    // emitter through WorldPosition.
    if (main.simulationSpace == ParticleSimulationSpace::World && transform()) {
        p.position = transform()->TransformPoint(pos);
        p.velocity = transform()->TransformDirection(dir) * speed;
    } else {
        p.position = pos;
        p.velocity = dir * speed;
    }
    if (sizeOverLifetime.enabled) p.size = p.startSize * sizeOverLifetime.start;
    if (colorOverLifetime.enabled) p.color = p.startColor * colorOverLifetime.start;
    rt_.particles.push_back(p);
}

void ParticleSystem::Finish() {
    // Set before the stop action, so that a callback sees a stopped system and its own call to
    // Play is not overwritten.
    rt_.state = State::Stopped;
    rt_.emitting = false;
    GameObject* go = gameObject();
    if (!go) return;
    switch (main.stopAction) {
        case ParticleStopAction::None:
            break;
        case ParticleStopAction::Disable:
            go->SetActive(false);
            break;
        case ParticleStopAction::Destroy:
            Destroy(go);
            break;
        case ParticleStopAction::Callback:
            // Size and element are read anew on each turn, since a called method may change the
            // component list.
            for (std::size_t i = 0; i < go->components().size(); ++i) {
                Component* comp = go->components()[i].get();
                const TypeInfo::Method* m = comp->GetType().FindMethod("OnParticleSystemStopped");
                if (!m || m->isStatic || m->arity != 0) continue;
                std::string result, err;
                m->call(comp, {}, result, err);
            }
            break;
    }
}

void ParticleSystem::Step(float deltaTime) {
    if (rt_.state != State::Playing) return;
    double d = static_cast<double>(deltaTime) * std::max(main.simulationSpeed, 0.0f);
    if (d <= 0) return;
    // Ageing comes before emission, so particles born in this step start at age 0 and first move
    // in the next one.
    Age(static_cast<float>(d));
    EmitOver(d);
    if (!rt_.emitting && rt_.particles.empty()) Finish();
}

// Existing particles age and move; the dead leave (order kept).
void ParticleSystem::Age(float df) {
    Vector3 gravity{};
    if (main.gravityModifier != 0.0f) {
        Vector3 down{0, -kGravity * main.gravityModifier, 0};
        // Local velocities are in the emitter's space, so world down is turned into it; otherwise
        // a tilted emitter would bend the fall.
        gravity = main.simulationSpace == ParticleSimulationSpace::Local && transform()
                      ? transform()->InverseTransformDirection(down)
                      : down;
    }
    auto& ps = rt_.particles;
    std::size_t keep = 0;
    for (std::size_t i = 0; i < ps.size(); ++i) {
        Particle p = ps[i];
        p.age += df;
        if (p.age >= p.lifetime) continue;
        // Velocity first, then position with the new velocity: from rest, with modifier 1 and df
        // 0.1, the speed becomes 0.981 and the drop 0.0981.
        p.velocity += gravity * df;
        p.position += p.velocity * df;
        float t = p.age / p.lifetime;
        // Scales startSize rather than the current size, so the factor does not compound from step
        // to step.
        if (sizeOverLifetime.enabled)
            p.size = p.startSize * mathf::LerpUnclamped(sizeOverLifetime.start, sizeOverLifetime.end, t);
        if (colorOverLifetime.enabled)
            p.color = p.startColor * Color::Lerp(colorOverLifetime.start, colorOverLifetime.end, t);
        ps[keep++] = p;
    }
    ps.resize(keep);
}

// Emission over the part of the step after the start delay, cycle by cycle.
void ParticleSystem::EmitOver(double d) {
    double remaining = d;
    // A step may straddle the end of the delay: with 0.02 left and a step of 0.05, 0.03 remains
    // for emission.
    if (rt_.emitting && rt_.delayLeft > 0) {
        double used = std::min(rt_.delayLeft, remaining);
        rt_.delayLeft -= used;
        remaining -= used;
    }
    double duration = std::max(main.duration, 0.0f);
    // A long step can cross cycles: with duration 1, time 0.9 and 0.3 remaining, a looping system
    // emits over 0.9 to 1 and then 0 to 0.2.
    while (rt_.emitting && remaining > 0) {
        if (duration <= 0) {
            rt_.emitting = false;
            break;
        }
        double from = rt_.time;
        double to = std::min(from + remaining, duration);
        if (emission.enabled) EmitBetween(from, to);
        remaining -= to - from;
        rt_.time = to;
        if (to >= duration) {
            if (main.looping)
                rt_.time = 0;
            else
                rt_.emitting = false;
        }
    }
}

// The rate's particles and the bursts due in [from, to) of the cycle.
void ParticleSystem::EmitBetween(double from, double to) {
    // Fractions wait for later steps: at rate 25, a step of 0.1 gives 2.5, so 2 are emitted and
    // 0.5 is carried; the next such step emits 3.
    rt_.rateCarry += std::max(emission.rateOverTime, 0.0f) * (to - from);
    // The tiny addition catches sums that rounding left just below a whole number.
    int n = static_cast<int>(std::floor(rt_.rateCarry + 1e-9));
    rt_.rateCarry -= n;
    for (int i = 0; i < n; ++i) EmitOne();
    // Time 0.5 with 3 cycles and interval 0.25 fires at 0.5, 0.75 and 1. The half-open span keeps
    // a burst on the border of two steps from firing twice.
    for (const ParticleBurst& b : emission.bursts)
        for (int c = 0; c < std::max(b.cycles, 1); ++c) {
            double at = static_cast<double>(b.time) + c * static_cast<double>(std::max(b.interval, 0.0f));
            if (at >= from && at < to)
                for (int i = 0; i < b.count; ++i) EmitOne();
        }
}

void ParticleSystem::OnEnable() {
    Running& run = Run();
    if (rt_.slot < 0) {
        rt_.slot = static_cast<int>(run.list.size());
        run.list.push_back(this);
    }
    if (main.playOnAwake) Restart();
}

void ParticleSystem::OnDisable() {
    Running& run = Run();
    if (rt_.slot >= 0) {
        auto i = static_cast<std::size_t>(rt_.slot);
        run.list[i] = run.list.back();
        run.list[i]->rt_.slot = static_cast<int>(i);
        run.list.pop_back();
        // Must follow the swap: when this system is itself the last entry, the swap has just
        // written its slot.
        rt_.slot = -1;
    }
    rt_.particles.clear();
    // Set directly rather than through Finish, so disabling runs no stop action.
    rt_.state = State::Stopped;
    rt_.emitting = false;
}

// The casts pick the overloads without parameters, since these four methods also exist with
// arguments.
void ParticleSystem::Reflect(TypeBuilder<ParticleSystem>& t) {
    t.Property("isPlaying", &ParticleSystem::isPlaying)
        .Property("isEmitting", &ParticleSystem::isEmitting)
        .Property("isStopped", &ParticleSystem::isStopped)
        .Property("isPaused", &ParticleSystem::isPaused)
        .Property("particleCount", &ParticleSystem::particleCount)
        .Property("time", &ParticleSystem::time)
        .Method("Play", static_cast<void (ParticleSystem::*)()>(&ParticleSystem::Play))
        .Method("Stop", static_cast<void (ParticleSystem::*)()>(&ParticleSystem::Stop))
        .Method("Pause", static_cast<void (ParticleSystem::*)()>(&ParticleSystem::Pause))
        .Method("Clear", static_cast<void (ParticleSystem::*)()>(&ParticleSystem::Clear))
        .Method("Restart", &ParticleSystem::Restart)
        .Method("Emit", &ParticleSystem::Emit);
}
