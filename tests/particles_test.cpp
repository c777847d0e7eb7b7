// Particle systems: bursts and emission over time, lifetimes, stop and clear, stop actions,
// determinism by seed, shapes, motion, simulation spaces and activation.
#include <cmath>

#include "fixture.h"
#include "platform/particles.h"

namespace {

// Tests share one pattern: Make builds a system, Seconds or Frames moves the game on, and the
// counts or particles read back are compared with values worked out by hand. The loops that go
// through a table of cases destroy each system and run a frame before the next case, so no case
// sees particles of the one before.
class ParticlesTest : public EngineTest {
protected:
    // A system set up by `configure` before it wakes (so playOnAwake sees the settings).
    template <class F>
    ParticleSystem* Make(F configure, const char* name = "fx") {
        GameObject* go = GameObject::Create(name);
        engine::BeginBuild();
        auto* ps = go->AddComponent<ParticleSystem>();
        // With no rate and a ten-second life, a test that sets only a burst can count on exactly
        // that burst: nothing trickles in and nothing dies while it watches. The defaults come
        // before configure runs, so a test can still override them.
        ps->emission.rateOverTime = 0.0f;
        ps->main.startLifetime = 10.0f;
        configure(ps);
        engine::EndBuild();
        return ps;
    }
};

// Each case reads the count just before and just after a burst is due. For three cycles of 10
// spaced 0.1 s apart, the bursts fall at 0, 0.1 and 0.2 s, so 0.15 s shows 20 and 0.25 s shows 30.
// The capped case asks for 50 and gets the maximum of 20.
TEST_F(ParticlesTest, BurstsEmitTheirCountAtTheirTime) {
    struct Case {
        const char* what;
        ParticleBurst burst;
        int maxParticles;
        double before, after;
        int countBefore, countAfter;
    } cases[] = {
        {"at start", {0.0f, 30}, 1000, 0.0, 0.02, 0, 30},
        {"later", {0.5f, 12}, 1000, 0.45, 0.55, 0, 12},
        {"three cycles", {0.0f, 10, 3, 0.1f}, 1000, 0.15, 0.25, 20, 30},
        {"capped", {0.0f, 50}, 20, 0.0, 0.02, 0, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ParticleSystem* ps = Make([&](ParticleSystem* p) {
            p->emission.bursts = {c.burst};
            p->main.maxParticles = c.maxParticles;
        });
        // A wait of zero must leave the count at 0: a burst due at time 0 appears once time moves
        // on, not as the system wakes.
        Seconds(c.before);
        EXPECT_EQ(ps->particleCount(), c.countBefore);
        // Only the difference is waited, so both readings are measured from the moment the system
        // woke.
        Seconds(c.after - c.before);
        EXPECT_EQ(ps->particleCount(), c.countAfter);
        Destroy(ps->gameObject());
        Frames(1);
    }
}

// The expected count is rate times speed times the time spent emitting. A delay of 0.5 s leaves
// 1.5 of 2 s, so 20 per second gives 30; the one-shot emits for its 1 s duration only, so 10 and
// not 30. The 7.5 rate gives exactly 15 in 2 s, which fails if fractions of a particle are dropped
// between steps.
TEST_F(ParticlesTest, EmissionOverTimeFollowsTheRate) {
    struct Case {
        const char* what;
        float rate, speed, delay;
        bool looping;
        float duration;
        double seconds;
        int expected;
    } cases[] = {
        {"20 per second", 20.0f, 1.0f, 0.0f, true, 5.0f, 2.0, 40},
        {"fractional rate", 7.5f, 1.0f, 0.0f, true, 5.0f, 2.0, 15},
        {"double speed", 20.0f, 2.0f, 0.0f, true, 5.0f, 1.0, 40},
        {"start delay", 20.0f, 1.0f, 0.5f, true, 5.0f, 2.0, 30},
        {"across loops", 10.0f, 1.0f, 0.0f, true, 1.0f, 3.0, 30},
        {"one shot ends", 10.0f, 1.0f, 0.0f, false, 1.0f, 3.0, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ParticleSystem* ps = Make([&](ParticleSystem* p) {
            p->emission.rateOverTime = c.rate;
            p->main.simulationSpeed = c.speed;
            p->main.startDelay = c.delay;
            p->main.looping = c.looping;
            p->main.duration = c.duration;
        });
        Seconds(c.seconds);
        EXPECT_EQ(ps->particleCount(), c.expected);
        Destroy(ps->gameObject());
        Frames(1);
    }
}

// A system that has finished emitting still counts as playing while particles live, and becomes
// stopped with the last death. Here emission ends at 0.2 s but the burst lives until 0.5 s, so
// 0.45 s falls between the two.
TEST_F(ParticlesTest, ParticlesDieAtTheEndOfTheirLifetime) {
    ParticleSystem* ps = Make([](ParticleSystem* p) {
        p->emission.bursts = {{0.0f, 10}};
        p->main.startLifetime = 0.5f;
        p->main.looping = false;
        p->main.duration = 0.2f;
    });
    Seconds(0.45);
    EXPECT_EQ(ps->particleCount(), 10);
    EXPECT_TRUE(ps->isPlaying());
    EXPECT_FALSE(ps->isEmitting());  // past its duration
    // An age of 0.45 s over a life of 0.5 s is 0.9; the tolerance of 0.03 allows 0.015 s of step
    // rounding.
    for (const Particle& p : ps->particles()) EXPECT_NEAR(p.normalizedAge(), 0.9f, 0.03f);
    Seconds(0.1);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_TRUE(ps->isStopped());

    // Lifetimes drawn between two limits end in that window.
    ParticleSystem* spread = Make([](ParticleSystem* p) {
        p->emission.bursts = {{0.0f, 200}};
        p->main.startLifetime = ParticleRange(0.5f, 1.0f);
    });
    // At 0.45 s even the shortest possible life, 0.5 s, has not run out, so all 200 must be there.
    Seconds(0.45);
    EXPECT_EQ(spread->particleCount(), 200);
    // Now at 0.75 s, the middle of the window, about half should be left. The limits of 20 and 180
    // are wide so that they catch a range collapsed to one end without depending on the exact
    // draws.
    Seconds(0.3);
    EXPECT_GT(spread->particleCount(), 20);
    EXPECT_LT(spread->particleCount(), 180);
    Seconds(0.3);
    EXPECT_EQ(spread->particleCount(), 0);
}

// The two stops are compared on identical systems: a plain Stop ends emission and lets living
// particles finish, while StopEmittingAndClear removes them at once and reports stopped without
// waiting for a frame.
TEST_F(ParticlesTest, StopLetsParticlesDieOutOrClearsThem) {
    auto make = [&] {
        return Make([](ParticleSystem* p) {
            p->emission.rateOverTime = 100.0f;
            p->main.startLifetime = 0.5f;
        });
    };
    ParticleSystem* soft = make();
    Seconds(0.3);
    // About 30 are alive here (100 per second for 0.3 s, none yet 0.5 s old). The number is kept
    // as an upper limit, since any later growth would mean emission went on after Stop.
    int alive = soft->particleCount();
    ASSERT_GT(alive, 20);
    soft->Stop();
    EXPECT_FALSE(soft->isEmitting());
    EXPECT_TRUE(soft->isPlaying());
    Seconds(0.1);
    EXPECT_GT(soft->particleCount(), 0);
    EXPECT_LE(soft->particleCount(), alive);
    // By now 0.6 s have passed since the stop, longer than the 0.5 s life of even the last
    // particle emitted.
    Seconds(0.5);
    EXPECT_EQ(soft->particleCount(), 0);
    EXPECT_TRUE(soft->isStopped());

    ParticleSystem* hard = make();
    Seconds(0.3);
    hard->Stop(true, ParticleStopBehavior::StopEmittingAndClear);
    EXPECT_EQ(hard->particleCount(), 0);
    EXPECT_TRUE(hard->isStopped());
    Seconds(0.3);
    EXPECT_EQ(hard->particleCount(), 0);

    // Play after a stop starts a new cycle; Clear empties without stopping.
    hard->Play();
    // A new cycle gives 100 x 0.2 = 20 particles; the margin of one covers a particle that falls
    // on the edge of a step.
    Seconds(0.2);
    EXPECT_NEAR(hard->particleCount(), 20, 1);
    hard->Clear();
    EXPECT_EQ(hard->particleCount(), 0);
    EXPECT_TRUE(hard->isEmitting());
}

TEST_F(ParticlesTest, PauseFreezesAndPlayResumes) {
    ParticleSystem* ps = Make([](ParticleSystem* p) {
        p->emission.rateOverTime = 50.0f;
        p->main.startSpeed = 1.0f;
    });
    Seconds(0.2);
    ps->Pause();
    EXPECT_TRUE(ps->isPaused());
    int n = ps->particleCount();
    // A copy, not a reference: the check after the pause needs the position as it was, and a
    // reference would compare the particle with itself.
    Vector3 first = ps->particles().front().position;
    Seconds(0.5);
    EXPECT_EQ(ps->particleCount(), n);
    EXPECT_EQ(ps->particles().front().position, first);
    ps->Play();
    Seconds(0.2);
    EXPECT_GT(ps->particleCount(), n);
}

TEST_F(ParticlesTest, StopActionsRunWhenAOneShotEnds) {
    struct Case {
        ParticleStopAction action;
        bool aliveAfter, activeAfter;
    } cases[] = {{ParticleStopAction::None, true, true},
                 {ParticleStopAction::Disable, true, false},
                 {ParticleStopAction::Destroy, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.action));
        ParticleSystem* ps = Make([&](ParticleSystem* p) {
            p->emission.bursts = {{0.0f, 5}};
            p->main.startLifetime = 0.2f;
            p->main.looping = false;
            p->main.duration = 0.1f;
            p->main.stopAction = c.action;
        });
        // The Destroy action removes the object during the test, so it is watched through a Ref,
        // which turns false once the object is gone; a raw pointer could not be tested for that.
        Ref<GameObject> go = ps->gameObject();
        Seconds(0.15);
        ASSERT_TRUE(go);
        EXPECT_TRUE(go->activeSelf());
        Seconds(0.1);
        EXPECT_EQ(static_cast<bool>(go), c.aliveAfter);
        // Only the None and Disable cases leave an object behind, and those are removed by hand so
        // that the next case starts clean.
        if (go) {
            EXPECT_EQ(go->activeSelf(), c.activeAfter);
            Destroy(go.get());
        }
        Frames(1);
    }
}

TEST_F(ParticlesTest, TheSameSeedGivesTheSameParticles) {
    auto run = [&](bool autoSeed, std::uint32_t seed) {
        ParticleSystem* ps = Make([&](ParticleSystem* p) {
            p->useAutoRandomSeed = autoSeed;
            p->randomSeed = seed;
            p->emission.rateOverTime = 40.0f;
            p->emission.bursts = {{0.1f, 15}};
            p->main.startSpeed = ParticleRange(1.0f, 4.0f);
            p->main.startSize = ParticleRange(0.1f, 0.5f);
            p->main.startColor = ParticleColor(Color::red(), Color::blue());
            p->main.gravityModifier = 0.5f;
            p->shape.shapeType = ParticleShapeType::Sphere;
        });
        Seconds(1.0);
        // The particles are copied out before their system is destroyed, so two runs can be
        // compared after both are gone.
        std::vector<Particle> out = ps->particles();
        Destroy(ps->gameObject());
        Frames(1);
        return out;
    };
    // Compares exactly and in order, with no tolerance, because a replay must repeat every draw
    // and every step. The size check comes first and keeps b[i] within range.
    auto same = [](const std::vector<Particle>& a, const std::vector<Particle>& b) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!(a[i].position == b[i].position && a[i].velocity == b[i].velocity &&
                  a[i].size == b[i].size && a[i].color == b[i].color))
                return false;
        return true;
    };
    std::vector<Particle> a = run(false, 42), b = run(false, 42), c = run(false, 43);
    // 40 per second for one second plus the burst of 15 makes 55. Checking it first rules out two
    // empty runs that would compare equal.
    ASSERT_EQ(a.size(), 55u);
    EXPECT_TRUE(same(a, b));
    EXPECT_FALSE(same(a, c));
    // Automatic seeds come from the game's Random: the same game seed replays the same effect.
    Random::InitState(7);
    std::vector<Particle> d = run(true, 0);
    Random::InitState(7);
    std::vector<Particle> e = run(true, 0);
    EXPECT_TRUE(same(d, e));
    // This run follows without another InitState, so the game's Random has moved on and hands out
    // a different seed.
    EXPECT_FALSE(same(d, run(true, 0)));
}

// Every new particle is checked against the volume its shape allows and the direction it should be
// sent in. The last case names a sphere but switches the shape off, which shows that the type is
// then ignored.
TEST_F(ParticlesTest, ShapesPlaceAndAimNewParticles) {
    struct Case {
        const char* what;
        ParticleShapeType type;
        bool enabled;
    } cases[] = {{"cone", ParticleShapeType::Cone, true},
                 {"sphere", ParticleShapeType::Sphere, true},
                 {"hemisphere", ParticleShapeType::Hemisphere, true},
                 {"box", ParticleShapeType::Box, true},
                 {"no shape", ParticleShapeType::Sphere, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ParticleSystem* ps = Make([&](ParticleSystem* p) {
            p->emission.bursts = {{0.0f, 300}};
            p->main.startSpeed = 2.0f;
            p->shape.enabled = c.enabled;
            p->shape.shapeType = c.type;
            p->shape.radius = 0.5f;
            p->shape.angle = 30.0f;
            p->shape.boxSize = {1, 2, 3};
        });
        // One frame emits the burst and leaves the particles where they were placed; after a
        // longer wait, position would no longer show the starting point.
        Frames(1);
        ASSERT_EQ(ps->particleCount(), 300);
        for (const Particle& p : ps->particles()) {
            Vector3 dir = p.velocity.normalized();
            Vector3 start = p.position;  // they have not moved yet: emitted this frame
            EXPECT_NEAR(p.velocity.magnitude(), 2.0f, 1e-4);
            // A disabled shape shares the box branch because both send particles straight along
            // +z; only the starting place differs.
            switch (c.enabled ? c.type : ParticleShapeType::Box) {
                case ParticleShapeType::Cone:
                    EXPECT_NEAR(start.z, 0.0f, 1e-6);
                    EXPECT_LE(std::hypot(start.x, start.y), 0.5f + 1e-5);
                    // Directions may lean up to 30 degrees from +z, so the z part of a unit
                    // direction is at least cos 30, about 0.866.
                    EXPECT_GE(dir.z, std::cos(30.0f * mathf::Deg2Rad) - 1e-4);
                    break;
                case ParticleShapeType::Sphere:
                case ParticleShapeType::Hemisphere:
                    EXPECT_LE(start.magnitude(), 0.5f + 1e-5);
                    // Very close to the centre the outward direction cannot be worked out reliably
                    // from the position, so those particles are left out of the comparison.
                    if (start.magnitude() > 1e-3f) {
                        EXPECT_GT(Vector3::Dot(dir, start.normalized()), 0.999f);
                    }
                    if (c.type == ParticleShapeType::Hemisphere) {
                        EXPECT_GE(dir.z, 0.0f);
                    }
                    break;
                case ParticleShapeType::Box:
                    if (c.enabled) {
                        // The box is centred, so the limits are half of its size of 1, 2 and 3.
                        EXPECT_LE(std::fabs(start.x), 0.5f);
                        EXPECT_LE(std::fabs(start.y), 1.0f);
                        EXPECT_LE(std::fabs(start.z), 1.5f);
                    } else {
                        EXPECT_EQ(start, Vector3(0, 0, 0));
                    }
                    EXPECT_EQ(dir, Vector3(0, 0, 1));
                    break;
            }
        }
        Destroy(ps->gameObject());
        Frames(1);
    }
}

// With the shape off, the particle starts at the origin moving along +z, so the two motions can be
// checked apart: z is steady at 2 x 0.5 = 1, while gravity takes y to a speed of -4.905 and a
// position of about -1.23.
TEST_F(ParticlesTest, GravityAndSpeedMoveParticles) {
    ParticleSystem* ps = Make([](ParticleSystem* p) {
        p->emission.bursts = {{0.0f, 1}};
        p->main.startSpeed = 2.0f;
        p->main.gravityModifier = 1.0f;
        p->shape.enabled = false;  // straight along +z
    });
    Frames(1);  // emitted
    Seconds(0.5);
    const Particle& p = ps->particles().front();
    EXPECT_NEAR(p.velocity.y, -9.81f * 0.5f, 1e-3);
    EXPECT_NEAR(p.velocity.z, 2.0f, 1e-5);
    EXPECT_NEAR(p.position.z, 1.0f, 1e-3);
    EXPECT_NEAR(p.position.y, -0.5f * 9.81f * 0.25f, 0.03f);  // semi-implicit steps: within one step
}

// Speed is zero, so any change of place comes from the object. Both systems stand at x = 1 when
// they emit and are then moved to 5: the local particle goes along, the world one stays at 1.
TEST_F(ParticlesTest, SimulationSpaceDecidesWhetherParticlesFollowTheObject) {
    auto make = [&](ParticleSimulationSpace space) {
        return Make([&](ParticleSystem* p) {
            p->emission.bursts = {{0.0f, 1}};
            p->main.startSpeed = 0.0f;
            p->shape.enabled = false;
            p->main.simulationSpace = space;
        });
    };
    ParticleSystem* local = make(ParticleSimulationSpace::Local);
    ParticleSystem* world = make(ParticleSimulationSpace::World);
    // The move comes before the first frame, so emission takes place at x = 1 and not at the
    // origin; otherwise a world particle at 0 would hide whether the emitter's position was used.
    local->transform()->SetPosition({1, 0, 0});
    world->transform()->SetPosition({1, 0, 0});
    Frames(1);
    local->transform()->SetPosition({5, 0, 0});
    world->transform()->SetPosition({5, 0, 0});
    Frames(1);
    EXPECT_EQ(local->WorldPosition(local->particles().front()), Vector3(5, 0, 0));
    EXPECT_EQ(world->WorldPosition(world->particles().front()), Vector3(1, 0, 0));
}

// The blends multiply the starting values. Half way through a one-second life, the factor from 1
// to 0 is 0.5, so size is 2 x 0.5 = 1 and alpha is 1 x 0.5.
TEST_F(ParticlesTest, ValuesOverTheLifetimeBlendFromStartToEnd) {
    ParticleSystem* ps = Make([](ParticleSystem* p) {
        p->emission.bursts = {{0.0f, 1}};
        p->main.startLifetime = 1.0f;
        p->main.startSize = 2.0f;
        p->main.startColor = ParticleColor(Color(1, 0.5f, 0, 1));
        p->sizeOverLifetime = {true, 1.0f, 0.0f};
        p->colorOverLifetime = {true, Color::white(), Color(1, 1, 1, 0)};
    });
    Frames(1);
    Seconds(0.5);
    const Particle& p = ps->particles().front();
    EXPECT_NEAR(p.size, 1.0f, 0.02f);
    EXPECT_NEAR(p.color.a, 0.5f, 0.01f);
    // Green is 0.5 at the start times 1 at both ends of the blend, so it must come out exactly,
    // without tolerance.
    EXPECT_EQ(p.color.g, 0.5f);
    // The blend writes to size and leaves startSize alone; if it wrote back, each frame would
    // shrink an already shrunken value.
    EXPECT_EQ(p.startSize, 2.0f);
}

// Deactivating empties the system at once, before any frame runs. Reactivating sets its clock to
// 0, so the burst at time 0 fires again and gives 8, not 16.
TEST_F(ParticlesTest, ActivationRestartsAndDeactivationClears) {
    ParticleSystem* ps = Make([](ParticleSystem* p) { p->emission.bursts = {{0.0f, 8}}; });
    Frames(1);
    ASSERT_EQ(ps->particleCount(), 8);
    ps->gameObject()->SetActive(false);
    EXPECT_EQ(ps->particleCount(), 0);
    Seconds(0.5);
    ps->gameObject()->SetActive(true);
    EXPECT_TRUE(ps->isPlaying());
    EXPECT_EQ(ps->time(), 0.0f);
    Frames(1);
    EXPECT_EQ(ps->particleCount(), 8);

    ParticleSystem* idle = Make([](ParticleSystem* p) {
        p->main.playOnAwake = false;
        p->emission.rateOverTime = 10.0f;
    });
    Seconds(0.5);
    EXPECT_TRUE(idle->isStopped());
    EXPECT_EQ(idle->particleCount(), 0);
    idle->Emit(3);  // emitting by hand simulates those without starting the rate
    Seconds(0.5);
    // The stopped system's rate of 10 per second would have added 5 in this half second, so a
    // count of 3 shows that only the particles emitted by hand are there.
    EXPECT_EQ(idle->particleCount(), 3);
}

// At a time scale of zero the scaled system gets no time at all, while the unscaled one still gets
// its full second, 20 x 1 = 20 particles.
TEST_F(ParticlesTest, GameTimeScaleAppliesUnlessUnscaled) {
    auto make = [&](bool unscaled) {
        return Make([&](ParticleSystem* p) {
            p->emission.rateOverTime = 20.0f;
            p->main.useUnscaledTime = unscaled;
        });
    };
    ParticleSystem* scaled = make(false);
    ParticleSystem* real = make(true);
    Time::SetTimeScale(0.0f);
    Seconds(1.0);
    EXPECT_EQ(scaled->particleCount(), 0);
    EXPECT_EQ(real->particleCount(), 20);
}

TEST_F(ParticlesTest, PlayAndStopReachChildSystems) {
    ParticleSystem* parent = Make([](ParticleSystem* p) {
        p->main.playOnAwake = false;
        p->emission.rateOverTime = 10.0f;
    });
    // The child is built by hand because Make only creates objects without a parent.
    GameObject* child = GameObject::Create("spark", parent->transform());
    engine::BeginBuild();
    auto* sub = child->AddComponent<ParticleSystem>();
    // Off, so that when the child is found playing, the parent's Play must have started it.
    sub->main.playOnAwake = false;
    engine::EndBuild();
    parent->Play();
    EXPECT_TRUE(sub->isPlaying());
    parent->Stop(true, ParticleStopBehavior::StopEmittingAndClear);
    EXPECT_TRUE(sub->isStopped());
    // Passing false limits the call to this system, so the child keeps the stopped state it was
    // given just before.
    parent->Play(false);
    EXPECT_TRUE(parent->isPlaying());
    EXPECT_TRUE(sub->isStopped());
}

// Arguments and results travel as text through the type registry, so the count comes back as "4"
// and the flag as "true". The count is read straight after Emit, with no frame between.
TEST_F(ParticlesTest, ScriptsReachSystemStateByName) {
    ParticleSystem* ps = Make([](ParticleSystem* p) { p->main.playOnAwake = false; });
    const TypeInfo* type = TypeInfo::Find("ParticleSystem");
    ASSERT_NE(type, nullptr);
    std::string out, err;
    ASSERT_TRUE(type->FindMethod("Emit")->call(ps, {"4"}, out, err)) << err;
    ASSERT_TRUE(type->FindField("particleCount")->get(ps, -1, out, err));
    EXPECT_EQ(out, "4");
    ASSERT_TRUE(type->FindMethod("Play")->call(ps, {}, out, err));
    ASSERT_TRUE(type->FindField("isEmitting")->get(ps, -1, out, err));
    EXPECT_EQ(out, "true");
}

}  // namespace
