// The easing curves, the in-out / out-in composition they share, and the EaseType dispatch and
// name tables.
#include "platform/easing.h"

#include <cmath>
#include <numbers>

namespace {

using Curve = float (*)(float, float, float, float);

// Maps an elapsed time t within a duration d to a value that runs from b to b + c. Evaluate checks
// the type and calls through kCurves; Name checks it the same way and reads kNames. The in-out and
// out-in curves join an in and an out curve at half time through InOut and OutIn, except the
// elastic in-out, which has a formula of its own. Nothing here clamps t, and d is a divisor, so
// callers keep d nonzero. No state is kept between calls.
constexpr float kPi = std::numbers::pi_v<float>;
// With this factor BackIn dips about 10% of c below b, at t / d of roughly 0.42, before it rises.
constexpr float kBack = 1.70158f;
// Each joined half covers only c / 2, so the factor grows to about 2.595. That dips 20% of the
// half change, again about 10% of c; kBack would give 5%.
constexpr float kBackInOut = kBack * 1.525f;

// In over the first half with half the change, out over the second half.
template <Curve In, Curve Out>
float InOut(float t, float b, float c, float d) {
    const float half = c * 0.5f;
    // Doubling t lets each half sweep its curve's full 0 to d. With quadratic halves, b = 0, c =
    // 10 and d = 4, t = 1 becomes In(2, 0, 5, 4) = 1.25.
    if (t < d * 0.5f) return In(t * 2.0f, b, half, d);
    // Subtracting d restarts the local time at 0 from the midpoint value: t = 3 in the same
    // example gives Out(2, 5, 5, 4) = 8.75.
    return Out(t * 2.0f - d, b + half, half, d);
}

// Out over the first half with half the change, in over the second half.
template <Curve Out, Curve In>
float OutIn(float t, float b, float c, float d) {
    const float half = c * 0.5f;
    if (t < d * 0.5f) return Out(t * 2.0f, b, half, d);
    // The midpoint t = d / 2 falls here with local time 0, so the in curve starts from b + c / 2,
    // where the out curve ended.
    return In(t * 2.0f - d, b + half, half, d);
}

template <int N>
float Power(float x) {
    float r = x;
    // r already holds one factor, so N = 3 multiplies twice. N must be at least 1, as 0 would also
    // return x.
    for (int i = 1; i < N; ++i) r *= x;
    return r;
}

template <int N>
float PowerIn(float t, float b, float c, float d) {
    return c * Power<N>(t / d) + b;
}

template <int N>
float PowerOut(float t, float b, float c, float d) {
    // PowerIn turned end for end: the distance still to go shrinks as a power. For N = 3 at half
    // time, 1 - 0.125 leaves 0.875 of the change done.
    return c * (1.0f - Power<N>(1.0f - t / d)) + b;
}

float BackIn(float t, float b, float c, float d, float s) {
    const float x = t / d;
    // The bracket is negative until x = s / (s + 1), about 0.63 for kBack, which pulls the value
    // to the far side of b first. At x = 1 it is 1, so the curve ends on b + c.
    return c * x * x * ((s + 1.0f) * x - s) + b;
}

float BackOut(float t, float b, float c, float d, float s) {
    // Shifted to run from -1 to 0, so the cubic part vanishes at the end and leaves c + b. At x =
    // -1 it equals -1 and cancels the + 1.
    const float x = t / d - 1.0f;
    return c * (x * x * ((s + 1.0f) * x + s) + 1.0f) + b;
}

// Curve takes four floats, so the five-argument helpers cannot be template arguments themselves;
// these two wrappers fix s.
float BackInWide(float t, float b, float c, float d) { return BackIn(t, b, c, d, kBackInOut); }
float BackOutWide(float t, float b, float c, float d) { return BackOut(t, b, c, d, kBackInOut); }

// Indexed by the enumerator's value, so the entries must stay in EaseType order. Too few entries
// would still compile and leave null pointers at the end.
constexpr Curve kCurves[EaseTypeCount] = {
    &Easing::Linear,           &Easing::QuadEaseOut,    &Easing::QuadEaseIn,    &Easing::QuadEaseInOut,
    &Easing::QuadEaseOutIn,    &Easing::ExpoEaseOut,    &Easing::ExpoEaseIn,    &Easing::ExpoEaseInOut,
    &Easing::ExpoEaseOutIn,    &Easing::CubicEaseOut,   &Easing::CubicEaseIn,   &Easing::CubicEaseInOut,
    &Easing::CubicEaseOutIn,   &Easing::QuartEaseOut,   &Easing::QuartEaseIn,   &Easing::QuartEaseInOut,
    &Easing::QuartEaseOutIn,   &Easing::QuintEaseOut,   &Easing::QuintEaseIn,   &Easing::QuintEaseInOut,
    &Easing::QuintEaseOutIn,   &Easing::CircEaseOut,    &Easing::CircEaseIn,    &Easing::CircEaseInOut,
    &Easing::CircEaseOutIn,    &Easing::SineEaseOut,    &Easing::SineEaseIn,    &Easing::SineEaseInOut,
    &Easing::SineEaseOutIn,    &Easing::ElasticEaseOut, &Easing::ElasticEaseIn, &Easing::ElasticEaseInOut,
    &Easing::ElasticEaseOutIn, &Easing::BounceEaseOut,  &Easing::BounceEaseIn,  &Easing::BounceEaseInOut,
    &Easing::BounceEaseOutIn,  &Easing::BackEaseOut,    &Easing::BackEaseIn,    &Easing::BackEaseInOut,
    &Easing::BackEaseOutIn,
};

// Same order as kCurves, since both are indexed by the same value.
constexpr const char* kNames[EaseTypeCount] = {
    "Linear",          "QuadEaseOut",      "QuadEaseIn",       "QuadEaseInOut", "QuadEaseOutIn",
    "ExpoEaseOut",     "ExpoEaseIn",       "ExpoEaseInOut",    "ExpoEaseOutIn", "CubicEaseOut",
    "CubicEaseIn",     "CubicEaseInOut",   "CubicEaseOutIn",   "QuartEaseOut",  "QuartEaseIn",
    "QuartEaseInOut",  "QuartEaseOutIn",   "QuintEaseOut",     "QuintEaseIn",   "QuintEaseInOut",
    "QuintEaseOutIn",  "CircEaseOut",      "CircEaseIn",       "CircEaseInOut", "CircEaseOutIn",
    "SineEaseOut",     "SineEaseIn",       "SineEaseInOut",    "SineEaseOutIn", "ElasticEaseOut",
    "ElasticEaseIn",   "ElasticEaseInOut", "ElasticEaseOutIn", "BounceEaseOut", "BounceEaseIn",
    "BounceEaseInOut", "BounceEaseOutIn",  "BackEaseOut",      "BackEaseIn",    "BackEaseInOut",
    "BackEaseOutIn",
};

// Ties the last enumerator to the table size. It does not compare the order of the entries, which
// has to be kept by hand.
static_assert(static_cast<int>(EaseType::BackEaseOutIn) == EaseTypeCount - 1);

bool InRange(EaseType type) {
    // An enum can be cast from any integer, so both ends are checked before the value is used as
    // an index.
    const int k = static_cast<int>(type);
    return k >= 0 && k < EaseTypeCount;
}

}  // namespace

float Easing::Linear(float t, float b, float c, float d) { return c * t / d + b; }

float Easing::QuadEaseOut(float t, float b, float c, float d) { return PowerOut<2>(t, b, c, d); }
float Easing::QuadEaseIn(float t, float b, float c, float d) { return PowerIn<2>(t, b, c, d); }
float Easing::QuadEaseInOut(float t, float b, float c, float d) {
    return InOut<PowerIn<2>, PowerOut<2>>(t, b, c, d);
}
float Easing::QuadEaseOutIn(float t, float b, float c, float d) {
    return OutIn<PowerOut<2>, PowerIn<2>>(t, b, c, d);
}

float Easing::ExpoEaseOut(float t, float b, float c, float d) {
    // The formula still lacks c / 1024 at the end, because exp2(-10) is not zero, so the end is
    // pinned.
    if (t == d) return b + c;
    return c * (1.0f - std::exp2(-10.0f * t / d)) + b;
}
float Easing::ExpoEaseIn(float t, float b, float c, float d) {
    // Likewise the formula would start c / 1024 away from b.
    if (t == 0.0f) return b;
    return c * std::exp2(10.0f * (t / d - 1.0f)) + b;
}
// The composed halves would land on b + c/2 + c/2, which can miss b + c by rounding.
float Easing::ExpoEaseInOut(float t, float b, float c, float d) {
    if (t == 0.0f) return b;
    if (t == d) return b + c;
    return InOut<ExpoEaseIn, ExpoEaseOut>(t, b, c, d);
}
float Easing::ExpoEaseOutIn(float t, float b, float c, float d) {
    if (t == 0.0f) return b;
    if (t == d) return b + c;
    return OutIn<ExpoEaseOut, ExpoEaseIn>(t, b, c, d);
}

float Easing::CubicEaseOut(float t, float b, float c, float d) { return PowerOut<3>(t, b, c, d); }
float Easing::CubicEaseIn(float t, float b, float c, float d) { return PowerIn<3>(t, b, c, d); }
float Easing::CubicEaseInOut(float t, float b, float c, float d) {
    return InOut<PowerIn<3>, PowerOut<3>>(t, b, c, d);
}
float Easing::CubicEaseOutIn(float t, float b, float c, float d) {
    return OutIn<PowerOut<3>, PowerIn<3>>(t, b, c, d);
}

float Easing::QuartEaseOut(float t, float b, float c, float d) { return PowerOut<4>(t, b, c, d); }
float Easing::QuartEaseIn(float t, float b, float c, float d) { return PowerIn<4>(t, b, c, d); }
float Easing::QuartEaseInOut(float t, float b, float c, float d) {
    return InOut<PowerIn<4>, PowerOut<4>>(t, b, c, d);
}
float Easing::QuartEaseOutIn(float t, float b, float c, float d) {
    return OutIn<PowerOut<4>, PowerIn<4>>(t, b, c, d);
}

float Easing::QuintEaseOut(float t, float b, float c, float d) { return PowerOut<5>(t, b, c, d); }
float Easing::QuintEaseIn(float t, float b, float c, float d) { return PowerIn<5>(t, b, c, d); }
float Easing::QuintEaseInOut(float t, float b, float c, float d) {
    return InOut<PowerIn<5>, PowerOut<5>>(t, b, c, d);
}
float Easing::QuintEaseOutIn(float t, float b, float c, float d) {
    return OutIn<PowerOut<5>, PowerIn<5>>(t, b, c, d);
}

float Easing::CircEaseOut(float t, float b, float c, float d) {
    const float x = t / d - 1.0f;
    // A quarter circle: x runs from -1 to 0, so the root climbs from 0 to 1.
    return c * std::sqrt(1.0f - x * x) + b;
}
float Easing::CircEaseIn(float t, float b, float c, float d) {
    const float x = t / d;
    // t must stay within 0 to d: beyond it the root's argument turns negative and the result is
    // NaN. At x = 0.6 the root is 0.8, so 0.2 of the change is done.
    return b - c * (std::sqrt(1.0f - x * x) - 1.0f);
}
float Easing::CircEaseInOut(float t, float b, float c, float d) {
    return InOut<CircEaseIn, CircEaseOut>(t, b, c, d);
}
float Easing::CircEaseOutIn(float t, float b, float c, float d) {
    return OutIn<CircEaseOut, CircEaseIn>(t, b, c, d);
}

float Easing::SineEaseOut(float t, float b, float c, float d) {
    // The first quarter of a sine wave, steep at first: a third of the time gives sin(30 degrees),
    // half the change.
    return c * std::sin(t / d * (kPi / 2.0f)) + b;
}
float Easing::SineEaseIn(float t, float b, float c, float d) {
    return b + c - c * std::cos(t / d * (kPi / 2.0f));
}
float Easing::SineEaseInOut(float t, float b, float c, float d) {
    return InOut<SineEaseIn, SineEaseOut>(t, b, c, d);
}
float Easing::SineEaseOutIn(float t, float b, float c, float d) {
    return OutIn<SineEaseOut, SineEaseIn>(t, b, c, d);
}

float Easing::ElasticEaseOut(float t, float b, float c, float d) {
    const float x = t / d;
    // A small ripple, about 0.0005 * c, is left at the end, so the end is pinned.
    if (x == 1.0f) return b + c;
    const float p = 0.3f * d;
    // A quarter period of shift makes the sine -1 at t = 0, which cancels the + c and starts the
    // curve at b.
    const float s = p / 4.0f;
    return c * std::exp2(-10.0f * x) * std::sin((x * d - s) * (2.0f * kPi) / p) + c + b;
}
float Easing::ElasticEaseIn(float t, float b, float c, float d) {
    const float x = t / d;
    if (x == 1.0f) return b + c;
    const float p = 0.3f * d;
    const float s = p / 4.0f;
    const float u = x - 1.0f;
    return b - c * std::exp2(10.0f * u) * std::sin((u * d - s) * (2.0f * kPi) / p);
}
// Not composed from the two halves above: a single wave with the wider period 0.45 * d, time
// counted in half-durations. The in half alone would start 0.001 * c off b, so both ends are
// pinned.
float Easing::ElasticEaseInOut(float t, float b, float c, float d) {
    if (t == 0.0f) return b;
    const float x = t / (d * 0.5f);
    if (x == 2.0f) return b + c;
    const float p = 0.45f * d;
    const float s = p / 4.0f;
    const float u = x - 1.0f;
    const float wave = std::sin((u * d - s) * (2.0f * kPi) / p);
    // Both branches meet at u = 0: the wave is -1 there, and each formula gives b + c / 2.
    if (x < 1.0f) return b - 0.5f * c * std::exp2(10.0f * u) * wave;
    return 0.5f * c * std::exp2(-10.0f * u) * wave + c + b;
}
float Easing::ElasticEaseOutIn(float t, float b, float c, float d) {
    return OutIn<ElasticEaseOut, ElasticEaseIn>(t, b, c, d);
}

float Easing::BounceEaseOut(float t, float b, float c, float d) {
    float x = t / d;
    float h = 0.0f;
    // The first arc needs no shift. As 7.5625 is 2.75 squared, it reaches exactly 1 at x = 1 /
    // 2.75.
    if (x < 1.0f / 2.75f) {
    } else if (x < 2.0f / 2.75f) {
        // Centres x on this arc's low point, where the height is 0.75. At its edges x is 0.5 /
        // 2.75 off centre, adding 0.25, so neighbouring arcs join at 1. The later arcs work alike:
        // 0.0625 + 0.9375 and 0.015625 + 0.984375.
        x -= 1.5f / 2.75f;
        h = 0.75f;
    } else if (x < 2.5f / 2.75f) {
        x -= 2.25f / 2.75f;
        h = 0.9375f;
    } else {
        x -= 2.625f / 2.75f;
        h = 0.984375f;
    }
    return c * (7.5625f * x * x + h) + b;
}
float Easing::BounceEaseIn(float t, float b, float c, float d) {
    // The out curve played backwards and upside down. It runs from 0 so that b is not subtracted
    // with it, and b is added once afterwards.
    return c - BounceEaseOut(d - t, 0.0f, c, d) + b;
}
float Easing::BounceEaseInOut(float t, float b, float c, float d) {
    return InOut<BounceEaseIn, BounceEaseOut>(t, b, c, d);
}
float Easing::BounceEaseOutIn(float t, float b, float c, float d) {
    return OutIn<BounceEaseOut, BounceEaseIn>(t, b, c, d);
}

float Easing::BackEaseOut(float t, float b, float c, float d) { return BackOut(t, b, c, d, kBack); }
float Easing::BackEaseIn(float t, float b, float c, float d) { return BackIn(t, b, c, d, kBack); }
float Easing::BackEaseInOut(float t, float b, float c, float d) {
    return InOut<BackInWide, BackOutWide>(t, b, c, d);
}
float Easing::BackEaseOutIn(float t, float b, float c, float d) {
    // Uses the plain kBack curves, so the value passes the midpoint by about 5% of c, then dips as
    // far to its other side before going on.
    return OutIn<BackEaseOut, BackEaseIn>(t, b, c, d);
}

float Easing::Evaluate(EaseType type, float t, float b, float c, float d) {
    // An unknown type still moves from b to b + c instead of reading outside the table.
    if (!InRange(type)) return Linear(t, b, c, d);
    return kCurves[static_cast<int>(type)](t, b, c, d);
}

const char* Easing::Name(EaseType type) {
    // The names are string literals, so callers must not free them.
    if (!InRange(type)) return "Unknown";
    return kNames[static_cast<int>(type)];
}
