// Tests for Tarnwick::Ease: endpoints of all 41 curves, hand-derived mid-point values, the
// shape of each family (monotone, overshooting, midpoint of the composed curves), and the
// EaseType order, names and dispatcher.
#include "framework/core/ease.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

using Tarnwick::Ease;
using Tarnwick::EaseType;
using Curve = float (*)(float, float, float, float);

enum class Shape {
    Monotone,   // stays between b and b + c, never turns back
    Overshoot,  // Elastic, Back
    Bouncy,     // turns back but stays between b and b + c
};

struct Entry {
    EaseType type;
    const char* name;
    Curve fn;
    Shape shape;
    bool composed;    // in-out or out-in
    bool outIn;       // out-in: overshoots only around the midpoint
    bool looseStart;  // elastic starting with an in part: within 0.001 * c of b at t = 0
};

constexpr Shape M = Shape::Monotone;
constexpr Shape O = Shape::Overshoot;
constexpr Shape B = Shape::Bouncy;

// In enumerator order; the index is the enumerator's number.
const Entry kEntries[] = {
    {EaseType::Linear, "Linear", &Ease::Linear, M, false, false, false},
    {EaseType::QuadEaseOut, "QuadEaseOut", &Ease::QuadEaseOut, M, false, false, false},
    {EaseType::QuadEaseIn, "QuadEaseIn", &Ease::QuadEaseIn, M, false, false, false},
    {EaseType::QuadEaseInOut, "QuadEaseInOut", &Ease::QuadEaseInOut, M, true, false, false},
    {EaseType::QuadEaseOutIn, "QuadEaseOutIn", &Ease::QuadEaseOutIn, M, true, true, false},
    {EaseType::ExpoEaseOut, "ExpoEaseOut", &Ease::ExpoEaseOut, M, false, false, false},
    {EaseType::ExpoEaseIn, "ExpoEaseIn", &Ease::ExpoEaseIn, M, false, false, false},
    {EaseType::ExpoEaseInOut, "ExpoEaseInOut", &Ease::ExpoEaseInOut, M, true, false, false},
    {EaseType::ExpoEaseOutIn, "ExpoEaseOutIn", &Ease::ExpoEaseOutIn, M, true, true, false},
    {EaseType::CubicEaseOut, "CubicEaseOut", &Ease::CubicEaseOut, M, false, false, false},
    {EaseType::CubicEaseIn, "CubicEaseIn", &Ease::CubicEaseIn, M, false, false, false},
    {EaseType::CubicEaseInOut, "CubicEaseInOut", &Ease::CubicEaseInOut, M, true, false, false},
    {EaseType::CubicEaseOutIn, "CubicEaseOutIn", &Ease::CubicEaseOutIn, M, true, true, false},
    {EaseType::QuartEaseOut, "QuartEaseOut", &Ease::QuartEaseOut, M, false, false, false},
    {EaseType::QuartEaseIn, "QuartEaseIn", &Ease::QuartEaseIn, M, false, false, false},
    {EaseType::QuartEaseInOut, "QuartEaseInOut", &Ease::QuartEaseInOut, M, true, false, false},
    {EaseType::QuartEaseOutIn, "QuartEaseOutIn", &Ease::QuartEaseOutIn, M, true, true, false},
    {EaseType::QuintEaseOut, "QuintEaseOut", &Ease::QuintEaseOut, M, false, false, false},
    {EaseType::QuintEaseIn, "QuintEaseIn", &Ease::QuintEaseIn, M, false, false, false},
    {EaseType::QuintEaseInOut, "QuintEaseInOut", &Ease::QuintEaseInOut, M, true, false, false},
    {EaseType::QuintEaseOutIn, "QuintEaseOutIn", &Ease::QuintEaseOutIn, M, true, true, false},
    {EaseType::CircEaseOut, "CircEaseOut", &Ease::CircEaseOut, M, false, false, false},
    {EaseType::CircEaseIn, "CircEaseIn", &Ease::CircEaseIn, M, false, false, false},
    {EaseType::CircEaseInOut, "CircEaseInOut", &Ease::CircEaseInOut, M, true, false, false},
    {EaseType::CircEaseOutIn, "CircEaseOutIn", &Ease::CircEaseOutIn, M, true, true, false},
    {EaseType::SineEaseOut, "SineEaseOut", &Ease::SineEaseOut, M, false, false, false},
    {EaseType::SineEaseIn, "SineEaseIn", &Ease::SineEaseIn, M, false, false, false},
    {EaseType::SineEaseInOut, "SineEaseInOut", &Ease::SineEaseInOut, M, true, false, false},
    {EaseType::SineEaseOutIn, "SineEaseOutIn", &Ease::SineEaseOutIn, M, true, true, false},
    {EaseType::ElasticEaseOut, "ElasticEaseOut", &Ease::ElasticEaseOut, O, false, false, false},
    {EaseType::ElasticEaseIn, "ElasticEaseIn", &Ease::ElasticEaseIn, O, false, false, true},
    {EaseType::ElasticEaseInOut, "ElasticEaseInOut", &Ease::ElasticEaseInOut, O, true, false, false},
    {EaseType::ElasticEaseOutIn, "ElasticEaseOutIn", &Ease::ElasticEaseOutIn, O, true, true, false},
    {EaseType::BounceEaseOut, "BounceEaseOut", &Ease::BounceEaseOut, B, false, false, false},
    {EaseType::BounceEaseIn, "BounceEaseIn", &Ease::BounceEaseIn, B, false, false, false},
    {EaseType::BounceEaseInOut, "BounceEaseInOut", &Ease::BounceEaseInOut, B, true, false, false},
    {EaseType::BounceEaseOutIn, "BounceEaseOutIn", &Ease::BounceEaseOutIn, B, true, true, false},
    {EaseType::BackEaseOut, "BackEaseOut", &Ease::BackEaseOut, O, false, false, false},
    {EaseType::BackEaseIn, "BackEaseIn", &Ease::BackEaseIn, O, false, false, false},
    {EaseType::BackEaseInOut, "BackEaseInOut", &Ease::BackEaseInOut, O, true, false, false},
    {EaseType::BackEaseOutIn, "BackEaseOutIn", &Ease::BackEaseOutIn, O, true, true, false},
};
static_assert(std::size(kEntries) == Tarnwick::EaseTypeCount);

struct Span {
    float b, c, d;
};
// Unit, negative change with a short duration, large change, negative start and odd duration.
constexpr Span kSpans[] = {{0, 1, 1}, {2, -3, 0.5f}, {-10, 250, 4}, {100, -0.5f, 3}, {0.1f, 0.7f, 0.3f}};

// Float rounding on values of this size.
float Slack(const Span& s) { return 2e-6f * (std::fabs(s.b) + std::fabs(s.c)); }

TEST(Ease, EnumOrderNamesAndDispatch) {
    for (int k = 0; k < Tarnwick::EaseTypeCount; ++k) {
        const Entry& e = kEntries[k];
        SCOPED_TRACE(e.name);
        EXPECT_EQ(static_cast<int>(e.type), k);
        EXPECT_STREQ(Ease::Name(EaseType(k)), e.name);
        for (const Span& s : kSpans)
            for (float x : {0.0f, 0.13f, 0.5f, 0.77f, 1.0f})
                EXPECT_EQ(Ease::Evaluate(e.type, x * s.d, s.b, s.c, s.d), e.fn(x * s.d, s.b, s.c, s.d));
    }
    // Out-of-range values: a readable name and a plain linear ride.
    EXPECT_STREQ(Ease::Name(EaseType(Tarnwick::EaseTypeCount)), "Unknown");
    EXPECT_STREQ(Ease::Name(EaseType(-1)), "Unknown");
    EXPECT_FLOAT_EQ(Ease::Evaluate(EaseType(99), 1.0f, 2.0f, 4.0f, 4.0f), 3.0f);
}

TEST(Ease, EveryCurveRunsFromBToBPlusC) {
    for (const Entry& e : kEntries) {
        SCOPED_TRACE(e.name);
        for (const Span& s : kSpans) {
            const float startTol = e.looseStart ? 0.001f * std::fabs(s.c) : Slack(s);
            EXPECT_NEAR(e.fn(0, s.b, s.c, s.d), s.b, startTol) << "b=" << s.b << " c=" << s.c << " d=" << s.d;
            EXPECT_NEAR(e.fn(s.d, s.b, s.c, s.d), s.b + s.c, Slack(s))
                << "b=" << s.b << " c=" << s.c << " d=" << s.d;
        }
    }
}

TEST(Ease, ExpoAndElasticInOutEndsAreExact) {
    // With these spans b + c/2 + c/2 rounds away from b + c, so a plain composition would miss.
    for (Span s : {Span{0.1f, 0.7f, 0.3f}, Span{-10, -1.3f, 2.5f}, Span{1.7f, 0.1f, 1}}) {
        EXPECT_EQ(Ease::ExpoEaseIn(0, s.b, s.c, s.d), s.b);
        EXPECT_EQ(Ease::ExpoEaseOut(s.d, s.b, s.c, s.d), s.b + s.c);
        EXPECT_EQ(Ease::ExpoEaseOut(0, s.b, s.c, s.d), s.b);
        EXPECT_EQ(Ease::ExpoEaseIn(s.d, s.b, s.c, s.d), s.b + s.c);
        for (Curve fn : {&Ease::ExpoEaseInOut, &Ease::ExpoEaseOutIn, &Ease::ElasticEaseInOut}) {
            EXPECT_EQ(fn(0, s.b, s.c, s.d), s.b);
            EXPECT_EQ(fn(s.d, s.b, s.c, s.d), s.b + s.c);
        }
    }
}

// Values worked out by hand from the curve definitions (unit span: b = 0, c = 1, d = 1).
struct Point {
    Curve fn;
    const char* name;
    float x;
    double value;
};
const Point kPoints[] = {
    {&Ease::Linear, "Linear", 0.3f, 0.3},
    {&Ease::QuadEaseInOut, "QuadEaseInOut", 0.5f, 0.5},
    {&Ease::QuadEaseOutIn, "QuadEaseOutIn", 0.25f, 0.375},
    {&Ease::CubicEaseIn, "CubicEaseIn", 0.5f, 0.125},
    {&Ease::CubicEaseOutIn, "CubicEaseOutIn", 0.75f, 0.5625},              // 1/2 + 1/2 * (1/2)^3
    {&Ease::QuartEaseOut, "QuartEaseOut", 0.5f, 0.9375},                   // 1 - (1/2)^4
    {&Ease::QuartEaseInOut, "QuartEaseInOut", 0.75f, 0.96875},             // 1/2 + 1/2 * 15/16
    {&Ease::QuintEaseInOut, "QuintEaseInOut", 0.25f, 0.015625},            // 1/2 * (1/2)^5
    {&Ease::ExpoEaseIn, "ExpoEaseIn", 0.5f, 0.03125},                      // 2^-5
    {&Ease::ExpoEaseOut, "ExpoEaseOut", 0.5f, 0.96875},                    // 1 - 2^-5
    {&Ease::ExpoEaseOutIn, "ExpoEaseOutIn", 0.25f, 0.484375},              // 1/2 * (1 - 2^-5)
    {&Ease::CircEaseOut, "CircEaseOut", 0.5f, 0.8660254038},               // sqrt(3)/2
    {&Ease::CircEaseInOut, "CircEaseInOut", 0.25f, 0.0669872981},          // (1 - sqrt(3)/2) / 2
    {&Ease::SineEaseIn, "SineEaseIn", 0.5f, 0.2928932188},                 // 1 - sqrt(2)/2
    {&Ease::SineEaseOutIn, "SineEaseOutIn", 0.25f, 0.3535533906},          // sqrt(2)/4
    {&Ease::SineEaseInOut, "SineEaseInOut", 0.25f, 0.1464466094},          // (1 - sqrt(2)/2) / 2
    {&Ease::ElasticEaseOut, "ElasticEaseOut", 0.25f, 0.9116116524},        // 1 + 2^-2.5 sin(210 deg)
    {&Ease::ElasticEaseIn, "ElasticEaseIn", 0.75f, 0.0883883476},          // -2^-2.5 sin(-390 deg)
    {&Ease::ElasticEaseIn, "ElasticEaseIn", 0.0f, -0.00048828125},         // -2^-10 sin(-210 deg)
    {&Ease::ElasticEaseInOut, "ElasticEaseInOut", 0.275f, 0.0220970869},   // 2^-4.5 / 2, trough
    {&Ease::ElasticEaseInOut, "ElasticEaseInOut", 0.6125f, 1.1051120519},  // 1 + 2^-2.25 / 2, crest
    {&Ease::ElasticEaseOutIn, "ElasticEaseOutIn", 0.125f, 0.4558058262},
    {&Ease::ElasticEaseOutIn, "ElasticEaseOutIn", 0.5f, 0.499755859375},  // midpoint is in the in half
    {&Ease::BounceEaseOut, "BounceEaseOut", 0.5f, 0.765625},              // second arc: 1/64 + 3/4
    {&Ease::BounceEaseOut, "BounceEaseOut", 0.2f, 0.3025},                // first arc: 7.5625 * 0.04
    {&Ease::BounceEaseOut, "BounceEaseOut", 0.95f, 0.98453125},           // last arc: 1/6400 + 63/64
    {&Ease::BounceEaseIn, "BounceEaseIn", 0.5f, 0.234375},
    {&Ease::BounceEaseInOut, "BounceEaseInOut", 0.25f, 0.1171875},
    {&Ease::BackEaseOut, "BackEaseOut", 0.5f, 1.0876975},           // 1 + (1.70158 - 1.35079) / 4
    {&Ease::BackEaseInOut, "BackEaseInOut", 0.25f, -0.0996818375},  // s = 2.5949095
    {&Ease::BackEaseOutIn, "BackEaseOutIn", 0.75f, 0.45615125},
};

TEST(Ease, MidPointsMatchHandDerivedValues) {
    for (const Point& p : kPoints) {
        SCOPED_TRACE(p.name);
        SCOPED_TRACE(p.x);
        for (const Span& s : kSpans) {
            const double expected = s.b + s.c * p.value;
            EXPECT_NEAR(p.fn(p.x * s.d, s.b, s.c, s.d), expected, 4 * Slack(s))
                << "b=" << s.b << " c=" << s.c << " d=" << s.d;
        }
    }
}

TEST(Ease, EdgeCases) {
    EXPECT_FLOAT_EQ(Ease::QuadEaseInOut(0.5f, 0, 1, 1), 0.5f);
    EXPECT_FLOAT_EQ(Ease::QuadEaseOutIn(0.25f, 0, 1, 1), 0.375f);
    EXPECT_FLOAT_EQ(Ease::BounceEaseOut(1, 0, 1, 1), 1.0f);

    // BackEaseIn pulls back about a tenth of c, deepest near x = 0.42, then rises to b + c.
    for (const Span& s : {Span{0, 1, 1}, Span{5, -2, 3}}) {
        float deepest = 0, deepestX = 0;
        for (int i = 0; i <= 1000; ++i) {
            const float x = i / 1000.0f;
            const float dip = (Ease::BackEaseIn(x * s.d, s.b, s.c, s.d) - s.b) / s.c;
            if (dip < deepest) deepest = dip, deepestX = x;
        }
        EXPECT_NEAR(deepest, -0.1f, 0.001f);
        EXPECT_NEAR(deepestX, 0.42f, 0.01f);
    }
}

// Samples each curve across [0, d] and checks the shape its family promises, on the
// progress (v - b) / c so a negative change reads the same.
TEST(Ease, FamilyShapes) {
    constexpr int kSteps = 2000;
    constexpr float kTol = 1e-5f;
    for (const Entry& e : kEntries) {
        SCOPED_TRACE(e.name);
        for (const Span& s : {Span{0, 1, 1}, Span{3, -7, 2.5f}}) {
            float low = 0, high = 0, prev = 0;
            int backSteps = 0;
            for (int i = 0; i <= kSteps; ++i) {
                const float t = s.d * i / kSteps;
                const float progress = (e.fn(t, s.b, s.c, s.d) - s.b) / s.c;
                low = std::min(low, progress);
                high = std::max(high, progress);
                if (i > 0 && progress < prev - kTol) {
                    ++backSteps;
                    EXPECT_NE(e.shape, Shape::Monotone) << "turns back at t=" << t << " c=" << s.c;
                }
                prev = progress;
            }
            if (e.shape == Shape::Monotone || e.shape == Shape::Bouncy) {
                EXPECT_GE(low, -kTol);
                EXPECT_LE(high, 1 + kTol);
            } else if (!e.outIn) {
                EXPECT_TRUE(low < -0.05f || high > 1.05f) << "stays inside [b, b + c]";
            }
            if (e.shape != Shape::Monotone) {
                EXPECT_GE(backSteps, 1) << "never turns back";
            }
        }
    }
}

// In-out and out-in curves hand over at b + c/2, from both sides (Circ arrives there with a
// vertical tangent, hence the very last float before the midpoint).
TEST(Ease, ComposedCurvesMeetAtTheMidpoint) {
    for (const Entry& e : kEntries) {
        if (!e.composed) continue;
        SCOPED_TRACE(e.name);
        for (const Span& s : kSpans) {
            const float mid = s.b + s.c / 2;
            const float tol = 0.001f * std::fabs(s.c) + Slack(s);
            EXPECT_NEAR(e.fn(s.d / 2, s.b, s.c, s.d), mid, tol);
            // The float just below the midpoint still belongs to the first half.
            EXPECT_NEAR(e.fn(std::nextafter(s.d / 2, 0.0f), s.b, s.c, s.d), mid, tol);
        }
    }
}

}  // namespace
