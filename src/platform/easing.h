// Easing curves: 41 four-argument curves (elapsed time t, start value b, total change c,
// duration d), the EaseType that names them, and a dispatcher. The tweens use them; the
// framework's Tarnwick::Ease is their public face. Pure functions, implemented in
// engine/easing.cpp.
#pragma once

// Order and numbering (0..40) are part of the interface: saved data and tables store them.
enum class EaseType : int {
    Linear,
    QuadEaseOut,
    QuadEaseIn,
    QuadEaseInOut,
    QuadEaseOutIn,
    ExpoEaseOut,
    ExpoEaseIn,
    ExpoEaseInOut,
    ExpoEaseOutIn,
    CubicEaseOut,
    CubicEaseIn,
    CubicEaseInOut,
    CubicEaseOutIn,
    QuartEaseOut,
    QuartEaseIn,
    QuartEaseInOut,
    QuartEaseOutIn,
    QuintEaseOut,
    QuintEaseIn,
    QuintEaseInOut,
    QuintEaseOutIn,
    CircEaseOut,
    CircEaseIn,
    CircEaseInOut,
    CircEaseOutIn,
    SineEaseOut,
    SineEaseIn,
    SineEaseInOut,
    SineEaseOutIn,
    ElasticEaseOut,
    ElasticEaseIn,
    ElasticEaseInOut,
    ElasticEaseOutIn,
    BounceEaseOut,
    BounceEaseIn,
    BounceEaseInOut,
    BounceEaseOutIn,
    BackEaseOut,
    BackEaseIn,
    BackEaseInOut,
    BackEaseOutIn,
};

inline constexpr int EaseTypeCount = 41;

// Every curve returns b at t = 0 and b + c at t = d (ElasticEaseIn starts within 0.001 * c of
// b). t is meant to lie in [0, d] and d must be positive; outside that the formulas simply
// extrapolate (Circ gives NaN past the ends). In-out curves play the in curve over the first
// half and the out curve over the second; out-in curves the reverse.
class Easing {
public:
    Easing() = delete;

    static float Linear(float t, float b, float c, float d);

    static float QuadEaseOut(float t, float b, float c, float d);
    static float QuadEaseIn(float t, float b, float c, float d);
    static float QuadEaseInOut(float t, float b, float c, float d);
    static float QuadEaseOutIn(float t, float b, float c, float d);

    // Exact at both ends (the plain formulas never quite reach them).
    static float ExpoEaseOut(float t, float b, float c, float d);
    static float ExpoEaseIn(float t, float b, float c, float d);
    static float ExpoEaseInOut(float t, float b, float c, float d);
    static float ExpoEaseOutIn(float t, float b, float c, float d);

    static float CubicEaseOut(float t, float b, float c, float d);
    static float CubicEaseIn(float t, float b, float c, float d);
    static float CubicEaseInOut(float t, float b, float c, float d);
    static float CubicEaseOutIn(float t, float b, float c, float d);

    static float QuartEaseOut(float t, float b, float c, float d);
    static float QuartEaseIn(float t, float b, float c, float d);
    static float QuartEaseInOut(float t, float b, float c, float d);
    static float QuartEaseOutIn(float t, float b, float c, float d);

    static float QuintEaseOut(float t, float b, float c, float d);
    static float QuintEaseIn(float t, float b, float c, float d);
    static float QuintEaseInOut(float t, float b, float c, float d);
    static float QuintEaseOutIn(float t, float b, float c, float d);

    static float CircEaseOut(float t, float b, float c, float d);
    static float CircEaseIn(float t, float b, float c, float d);
    static float CircEaseInOut(float t, float b, float c, float d);
    static float CircEaseOutIn(float t, float b, float c, float d);

    static float SineEaseOut(float t, float b, float c, float d);
    static float SineEaseIn(float t, float b, float c, float d);
    static float SineEaseInOut(float t, float b, float c, float d);
    static float SineEaseOutIn(float t, float b, float c, float d);

    // Period 0.3 * d; the in-out curve has its own period of 0.45 * d.
    static float ElasticEaseOut(float t, float b, float c, float d);
    static float ElasticEaseIn(float t, float b, float c, float d);
    static float ElasticEaseInOut(float t, float b, float c, float d);
    static float ElasticEaseOutIn(float t, float b, float c, float d);

    static float BounceEaseOut(float t, float b, float c, float d);
    static float BounceEaseIn(float t, float b, float c, float d);
    static float BounceEaseInOut(float t, float b, float c, float d);
    static float BounceEaseOutIn(float t, float b, float c, float d);

    // Overshoot 1.70158 (about 10 % of c); the in-out curve overshoots by 1.70158 * 1.525.
    static float BackEaseOut(float t, float b, float c, float d);
    static float BackEaseIn(float t, float b, float c, float d);
    static float BackEaseInOut(float t, float b, float c, float d);
    static float BackEaseOutIn(float t, float b, float c, float d);

    // The curve named by `type`; a value outside 0..40 falls back to Linear.
    static float Evaluate(EaseType type, float t, float b, float c, float d);
    // The enumerator's name ("QuadEaseOut"), or "Unknown" outside 0..40.
    static const char* Name(EaseType type);
};
