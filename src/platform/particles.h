// Particle systems simulated on the CPU, headless or not: emission over time and in bursts from
// a simple shape, start values drawn between two limits, gravity, size and colour over the
// lifetime, looping or one-shot with a stop action. The renderer draws particles() as
// camera-facing quads; tests read the same array.
//
// Rules:
// - Systems advance after Update on scaled game time (useUnscaledTime for real time) times
//   simulationSpeed.
// - Each play draws one seed from the game's Random (or uses randomSeed), and every particle's
//   values come from the system's own generator after that: the same seed gives the same
//   particles, and particles never disturb the game's random sequence beyond that one draw.
// - A system whose object is (re)activated starts over when playOnAwake is set; deactivating
//   it clears its particles.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/math.h"
#include "platform/object.h"

class Material;

// A start value: a constant, or uniform between two limits.
struct ParticleRange {
    float min = 0, max = 0;
    ParticleRange() = default;
    ParticleRange(float v) : min(v), max(v) {}
    ParticleRange(float lo, float hi) : min(lo), max(hi) {}
};

// A start colour: one colour, or a random blend between two.
struct ParticleColor {
    Color min = Color::white(), max = Color::white();
    ParticleColor() = default;
    ParticleColor(Color c) : min(c), max(c) {}
    ParticleColor(Color a, Color b) : min(a), max(b) {}
};

struct ParticleBurst {
    float time = 0;  // seconds into each cycle of the system
    int count = 10;
    int cycles = 1;  // how many times it repeats within a cycle
    float interval = 0.01f;
};

enum class ParticleSimulationSpace { Local, World };
enum class ParticleStopAction { None, Disable, Destroy, Callback };  // Callback: OnParticleSystemStopped
enum class ParticleStopBehavior { StopEmitting, StopEmittingAndClear };
enum class ParticleShapeType { Cone, Sphere, Hemisphere, Box };

struct Particle {
    Vector3 position;  // in the system's space (local or world)
    Vector3 velocity;
    float age = 0;
    float lifetime = 1;
    float startSize = 1, size = 1;
    Color startColor = Color::white(), color = Color::white();
    float rotation = 0;  // degrees about the view axis
    float normalizedAge() const { return lifetime > 0 ? age / lifetime : 1.0f; }
};

class ParticleSystem : public Component {
    COMPONENT(ParticleSystem)
public:
    struct MainModule {
        float duration = 5.0f;
        bool looping = true;
        float startDelay = 0.0f;
        ParticleRange startLifetime{5.0f};
        ParticleRange startSpeed{5.0f};
        ParticleRange startSize{1.0f};
        ParticleRange startRotation{0.0f};
        ParticleColor startColor;
        float gravityModifier = 0.0f;  // x 9.81 downwards
        ParticleSimulationSpace simulationSpace = ParticleSimulationSpace::Local;
        float simulationSpeed = 1.0f;
        bool useUnscaledTime = false;
        bool playOnAwake = true;
        int maxParticles = 1000;
        ParticleStopAction stopAction = ParticleStopAction::None;
    } main;
    struct EmissionModule {
        bool enabled = true;
        float rateOverTime = 10.0f;  // particles per second
        std::vector<ParticleBurst> bursts;
    } emission;
    // Cone: from a disc of `radius` on the local xy plane, along +z, spreading by `angle`
    // degrees at the rim. Sphere/Hemisphere: inside `radius` (hemisphere on +z), outwards.
    // Box: inside `boxSize`, along +z. Disabled: from the origin along +z.
    struct ShapeModule {
        bool enabled = true;
        ParticleShapeType shapeType = ParticleShapeType::Cone;
        float angle = 25.0f;
        float radius = 1.0f;
        Vector3 boxSize{1, 1, 1};
    } shape;
    struct SizeOverLifetime {
        bool enabled = false;
        float start = 1.0f, end = 0.0f;  // multipliers of the start size
    } sizeOverLifetime;
    struct ColorOverLifetime {
        bool enabled = false;
        Color start = Color::white(), end{1, 1, 1, 0};  // multipliers of the start colour
    } colorOverLifetime;
    bool useAutoRandomSeed = true;
    std::uint32_t randomSeed = 0;
    std::shared_ptr<Material> material;  // how the renderer draws the quads (null: plain)
    int sortingOrder = 0;

    void Play() { Play(true); }
    void Play(bool withChildren);
    void Stop() { Stop(true, ParticleStopBehavior::StopEmitting); }
    void Stop(bool withChildren, ParticleStopBehavior behavior = ParticleStopBehavior::StopEmitting);
    void Pause() { Pause(true); }
    void Pause(bool withChildren);
    void Clear() { Clear(true); }
    void Clear(bool withChildren);
    // Clears and plays from the start (no stop action in between).
    void Restart();
    // Emits `count` particles now (a stopped system starts simulating them).
    void Emit(int count);
    // Runs the simulation forward by `seconds` at once, in steps of at most 1/60 s.
    void Simulate(float seconds);

    bool isPlaying() const { return rt_.state == State::Playing; }  // includes particles dying out
    bool isEmitting() const { return rt_.state == State::Playing && rt_.emitting; }
    bool isStopped() const { return rt_.state == State::Stopped; }
    bool isPaused() const { return rt_.state == State::Paused; }
    int particleCount() const { return static_cast<int>(rt_.particles.size()); }
    float time() const { return static_cast<float>(rt_.time); }  // seconds into the current cycle
    const std::vector<Particle>& particles() const { return rt_.particles; }
    Vector3 WorldPosition(const Particle& p) const;
    void SetStartColor(Color c) { main.startColor = ParticleColor(c); }

    // Advances by `deltaTime` before simulationSpeed (the engine calls it every frame).
    void Step(float deltaTime);

    void OnEnable() override;
    void OnDisable() override;
    static void Reflect(TypeBuilder<ParticleSystem>& t);

    // Engine bookkeeping.
    enum class State { Stopped, Playing, Paused };
    struct Runtime {
        Runtime() = default;
        Runtime(const Runtime&) {}
        Runtime& operator=(const Runtime&) { return *this; }
        State state = State::Stopped;
        bool emitting = false;
        double time = 0;  // within the cycle
        double delayLeft = 0;
        double rateCarry = 0;  // fractional particles owed by the rate
        std::uint64_t rng = 0;
        std::vector<Particle> particles;
        int slot = -1;  // in the engine's list of running systems
    };
    Runtime rt_;

private:
    void PlaySelf();
    void StopSelf(ParticleStopBehavior behavior);
    void BeginCycle();
    void EmitOne();
    void Age(float seconds);
    void EmitOver(double seconds);
    void EmitBetween(double from, double to);
    void Finish();
    float Draw(const ParticleRange& r);
    float Unit();
};
