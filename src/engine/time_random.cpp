// Frame time bookkeeping and the game's seeded random generator.
#include <algorithm>
#include <chrono>
#include <random>

#include "engine/runtime.h"
#include "engine/world_internal.h"
#include "platform/random.h"
#include "platform/time.h"

namespace {
// Game time never advances by more than this per frame (a stall does not fast-forward the line).
constexpr double kMaxGameDelta = 1.0 / 3.0;
}  // namespace

// A negative scale becomes 0, which freezes deltaTime_ and time_ in Advance while the unscaled
// clocks run on.
void Time::SetTimeScale(float scale) { timeScale_ = std::max(0.0f, scale); }
void Time::SetFixedDeltaTime(float seconds) { fixedDeltaTime_ = std::max(0.0001f, seconds); }

// The cap applies after scaling: a 2 s stall at scale 1 adds 2 s to the unscaled clocks but only
// 1/3 s to game time.
void TimeAccess::Advance(double realSeconds) {
    Time::unscaledDeltaTime_ = static_cast<float>(realSeconds);
    Time::deltaTime_ = static_cast<float>(std::min(realSeconds * Time::timeScale_, kMaxGameDelta));
    Time::unscaledTime_ += realSeconds;
    Time::realtime_ += realSeconds;
    Time::time_ += Time::deltaTime_;
    ++Time::frameCount_;
}
void TimeAccess::BeginFixed() { Time::inFixed_ = true; }
void TimeAccess::EndFixed() {
    Time::inFixed_ = false;
    // Added after the step, so the first fixed step still sees a fixedTime_ of 0.
    Time::fixedTime_ += Time::fixedDeltaTime_;
}
void TimeAccess::Reset() {
    Time::deltaTime_ = Time::unscaledDeltaTime_ = 0;
    Time::timeScale_ = 1;
    Time::fixedDeltaTime_ = 0.02f;
    Time::time_ = Time::unscaledTime_ = Time::realtime_ = Time::fixedTime_ = 0;
    Time::frameCount_ = 0;
    Time::inFixed_ = false;
}

long long engine::FrameNumber() { return Time::frameCount(); }

namespace {
struct Rng {
    std::mt19937_64 engine{1};
    std::uint64_t seed = 1;
};
Rng& R() {
    static Rng r;
    return r;
}
}  // namespace

void Random::InitState(std::uint64_t seed) {
    // Seed 0 asks for a clock seed. The "| 1u" keeps it non-zero, so passing seed() back here
    // replays the same run.
    if (seed == 0)
        seed = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) | 1u;
    R().seed = seed;
    R().engine.seed(seed);
}
std::uint64_t Random::seed() { return R().seed; }
std::uint32_t Random::Next() { return static_cast<std::uint32_t>(R().engine() >> 32); }
int Random::Range(int lo, int hi) {
    if (hi <= lo) return lo;
    // The 64-bit difference cannot overflow. Range(3, 7) has span 4, so a draw of 10 gives 3 + 2 =
    // 5; hi is never returned.
    std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(hi) - lo);
    return static_cast<int>(lo + static_cast<std::int64_t>(R().engine() % span));
}
float Random::Range(float lo, float hi) { return lo + (hi - lo) * value(); }
float Random::value() {
    // The top 53 bits over 2^53 - 1, so both 0 and 1 can come out.
    return static_cast<float>(static_cast<double>(R().engine() >> 11) / 9007199254740991.0);
}
