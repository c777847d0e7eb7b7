// Value types of the engine: vectors, quaternions, colours and 4x4 matrices.
// Left-handed, y up, z forward; Euler angles in degrees applied in the order z, x, y.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace mathf {
inline constexpr float PI = 3.14159265358979323846f;
inline constexpr float Deg2Rad = PI / 180.0f;
inline constexpr float Rad2Deg = 180.0f / PI;
// The lower bound is applied first, so if lo is above hi the result is hi. A NaN v fails both
// comparisons and comes back as NaN.
inline float Clamp(float v, float lo, float hi) { return std::min(std::max(v, lo), hi); }
inline float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
// Lands exactly on the target once it is within maxDelta, so repeated calls do not overshoot: from
// 0 towards 10 by 3 gives 3, 6, 9, 10. A negative maxDelta moves away from the target.
inline float MoveTowards(float cur, float target, float maxDelta) {
    if (std::fabs(target - cur) <= maxDelta) return target;
    return cur + (target > cur ? maxDelta : -maxDelta);
}
// The tolerance grows with the larger magnitude but is at least 1e-6, so values near zero can
// still match. Around 1000 it is about 0.001.
inline bool Approximately(float a, float b) {
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-6f);
}
}  // namespace mathf

struct Vector2 {
    float x = 0, y = 0;
    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
    constexpr Vector2 operator-() const { return {-x, -y}; }
    Vector2& operator+=(Vector2 o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    Vector2& operator-=(Vector2 o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    // Exact comparison per component, with no tolerance; computed values that differ by rounding
    // are unequal.
    constexpr bool operator==(const Vector2&) const = default;
    float magnitude() const { return std::sqrt(x * x + y * y); }
    static float Distance(Vector2 a, Vector2 b) { return (a - b).magnitude(); }
    static Vector2 Lerp(Vector2 a, Vector2 b, float t) {
        t = mathf::Clamp01(t);
        return a + (b - a) * t;
    }
    static constexpr Vector2 zero() { return {0, 0}; }
    static constexpr Vector2 one() { return {1, 1}; }
};

struct Vector3 {
    float x = 0, y = 0, z = 0;
    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
    constexpr Vector3 operator+(const Vector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(const Vector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    Vector3& operator+=(const Vector3& o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    Vector3& operator-=(const Vector3& o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    Vector3& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    constexpr bool operator==(const Vector3&) const = default;
    // Index 0 is x, 1 is y and every other value falls through to z, with no range check.
    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
    float sqrMagnitude() const { return x * x + y * y + z * z; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    // A vector of length 1e-5 or less gives zero instead of a division by a tiny number, so
    // callers can't count on a unit result.
    Vector3 normalized() const {
        float m = magnitude();
        return m > 1e-5f ? *this / m : Vector3{};
    }
    static constexpr float Dot(const Vector3& a, const Vector3& b) {
        return a.x * b.x + a.y * b.y + a.z * b.z;
    }
    // The order of the arguments sets the sign: Cross(right, up) is forward, Cross(up, right) is
    // back.
    static constexpr Vector3 Cross(const Vector3& a, const Vector3& b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static constexpr Vector3 Scale(const Vector3& a, const Vector3& b) {
        return {a.x * b.x, a.y * b.y, a.z * b.z};
    }
    static float Distance(const Vector3& a, const Vector3& b) { return (a - b).magnitude(); }
    static Vector3 Lerp(const Vector3& a, const Vector3& b, float t) {
        return LerpUnclamped(a, b, mathf::Clamp01(t));
    }
    static constexpr Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t) {
        return a + (b - a) * t;
    }
    static Vector3 MoveTowards(const Vector3& cur, const Vector3& target, float maxDelta) {
        Vector3 d = target - cur;
        float m = d.magnitude();
        // The zero test matters for a negative maxDelta: at the target the first test then fails,
        // and d / m would be zero over zero.
        if (m <= maxDelta || m == 0.0f) return target;
        // d / m is the unit direction. From the origin towards (3, 4, 0) with maxDelta 1, m is 5
        // and the step is (0.6, 0.8, 0).
        return cur + d / m * maxDelta;
    }
    static constexpr Vector3 zero() { return {0, 0, 0}; }
    static constexpr Vector3 one() { return {1, 1, 1}; }
    static constexpr Vector3 up() { return {0, 1, 0}; }
    static constexpr Vector3 down() { return {0, -1, 0}; }
    static constexpr Vector3 right() { return {1, 0, 0}; }
    static constexpr Vector3 left() { return {-1, 0, 0}; }
    static constexpr Vector3 forward() { return {0, 0, 1}; }
    static constexpr Vector3 back() { return {0, 0, -1}; }
};
inline constexpr Vector3 operator*(float s, const Vector3& v) { return v * s; }

struct Vector4 {
    float x = 0, y = 0, z = 0, w = 0;
    constexpr bool operator==(const Vector4&) const = default;
};

// A rotation: x, y, z hold the unit axis times the sine of half the angle, w the cosine of that
// half. Products, Inverse and == expect unit length; eulerAngles and Angle normalise their input
// themselves.
struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;
    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    static constexpr Quaternion identity() { return {}; }

    // The right-hand factor turns first: for unit quaternions (a * b) * v equals a * (b * v).
    // Swapping the factors generally gives a different rotation.
    constexpr Quaternion operator*(const Quaternion& q) const {
        return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y + y * q.w + z * q.x - x * q.z,
                w * q.z + z * q.w + x * q.y - y * q.x, w * q.w - x * q.x - y * q.y - z * q.z};
    }
    Vector3 operator*(const Vector3& v) const {
        // v' = v + 2w(q×v) + 2 q×(q×v)
        Vector3 q{x, y, z};
        // t is 2(q×v), shared by both terms of the formula. For 90 degrees about up applied to (0,
        // 0, 1), t is (1.414, 0, 0); t * w adds (1, 0, 0), Cross(q, t) adds (0, 0, -1), and the
        // result is (1, 0, 0).
        Vector3 t = Vector3::Cross(q, v) * 2.0f;
        return v + t * w + Vector3::Cross(q, t);
    }
    // q and -q are the same rotation, hence the absolute value. For unit quaternions the tolerance
    // lets rotations less than about 0.16 degrees apart compare equal.
    bool operator==(const Quaternion& o) const { return std::fabs(Dot(*this, o)) > 1.0f - 1e-6f; }

    static constexpr float Dot(const Quaternion& a, const Quaternion& b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    Quaternion normalized() const {
        float m = std::sqrt(Dot(*this, *this));
        return m > 1e-9f ? Quaternion{x / m, y / m, z / m, w / m} : identity();
    }
    // This is the conjugate, which undoes the rotation only when q has unit length.
    static constexpr Quaternion Inverse(const Quaternion& q) { return {-q.x, -q.y, -q.z, q.w}; }
    // The axis may have any length above the cut-off in normalized(). The half angle is what a
    // quaternion stores: 90 degrees about up gives (0, 0.707, 0, 0.707).
    static Quaternion AngleAxis(float degrees, const Vector3& axis) {
        Vector3 n = axis.normalized();
        float h = degrees * mathf::Deg2Rad * 0.5f;
        float s = std::sin(h);
        return {n.x * s, n.y * s, n.z * s, std::cos(h)};
    }
    // Rotation by z, then x, then y degrees.
    static Quaternion Euler(float ex, float ey, float ez) {
        // The rightmost factor acts on a vector first, so z, x, y order is written here as y * x *
        // z.
        return AngleAxis(ey, Vector3::up()) * AngleAxis(ex, Vector3::right()) *
               AngleAxis(ez, Vector3::forward());
    }
    static Quaternion Euler(const Vector3& e) { return Euler(e.x, e.y, e.z); }
    // Euler angles in [0, 360) that Euler() turns back into this rotation.
    Vector3 eulerAngles() const {
        Quaternion q = normalized();
        // Only the rotation matrix entries needed below are computed, named r<row><column>. For
        // the order used by Euler(), r12 is minus the sine of the x angle.
        float r00 = 1 - 2 * (q.y * q.y + q.z * q.z), r02 = 2 * (q.x * q.z + q.w * q.y);
        float r10 = 2 * (q.x * q.y + q.w * q.z), r11 = 1 - 2 * (q.x * q.x + q.z * q.z);
        float r12 = 2 * (q.y * q.z - q.w * q.x), r20 = 2 * (q.x * q.z - q.w * q.y);
        float r22 = 1 - 2 * (q.x * q.x + q.y * q.y);
        // Rounding can push the sine just past 1 in size, where asin would return NaN.
        float sinX = mathf::Clamp(-r12, -1.0f, 1.0f);
        float ex = std::asin(sinX) * mathf::Rad2Deg, ey, ez;
        // Within about a quarter degree of x = ±90, y and z turn about nearly the same axis and
        // the entries used in the other branch approach zero. Only their combined turn can be
        // recovered: Euler(90, 50, 20) reads back as (90, 30, 0).
        if (std::fabs(sinX) > 0.99999f) {  // gimbal lock: fold z into y
            ey = std::atan2(-r20, r00) * mathf::Rad2Deg;
            ez = 0.0f;
        } else {
            // Both arguments carry the same factor cos(x), which is positive here because asin
            // stays within ±90 degrees. It cancels, and atan2 still finds the right quadrant.
            ey = std::atan2(r02, r22) * mathf::Rad2Deg;
            ez = std::atan2(r10, r11) * mathf::Rad2Deg;
        }
        // Brings an angle into [0, 360): -30 becomes 330. Results from 359.9995 up become 0, so a
        // rounding error such as -0.0001 doesn't read as almost a full turn.
        auto wrap = [](float a) {
            a = std::fmod(a, 360.0f);
            if (a < 0) a += 360.0f;
            return a >= 359.9995f ? 0.0f : a;
        };
        return {wrap(ex), wrap(ey), wrap(ez)};
    }
    static Quaternion LookRotation(const Vector3& forward, const Vector3& up = Vector3::up());
    static Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);
    // The dot product is the cosine of half the angle between the rotations, hence the doubling.
    // The absolute value takes the shorter way round, so the result lies in 0 to 180 degrees.
    static float Angle(const Quaternion& a, const Quaternion& b) {
        float d = std::min(std::fabs(Dot(a.normalized(), b.normalized())), 1.0f);
        // Near 1, acos turns tiny rounding errors into visible angles, so nearly equal rotations
        // report exactly 0.
        return d > 1.0f - 1e-6f ? 0.0f : std::acos(d) * 2.0f * mathf::Rad2Deg;
    }
};

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr bool operator==(const Color&) const = default;
    // Alpha is scaled along with the colour, and nothing is clamped: an opaque colour times 0.5 is
    // also half transparent.
    constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    constexpr Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    constexpr Color operator+(const Color& o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    constexpr Color operator-(const Color& o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
    static Color Lerp(const Color& x, const Color& y, float t) {
        t = mathf::Clamp01(t);
        return x + (y - x) * t;
    }
    static constexpr Color FromBytes(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255) {
        return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
    }
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    // Its red, green and blue are 0, so Lerp from clear to white passes through grey: halfway is
    // (0.5, 0.5, 0.5, 0.5).
    static constexpr Color clear() { return {0, 0, 0, 0}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    static constexpr Color green() { return {0, 1, 0, 1}; }
    static constexpr Color blue() { return {0, 0, 1, 1}; }
    static constexpr Color yellow() { return {1, 0.92f, 0.016f, 1}; }
    static constexpr Color gray() { return {0.5f, 0.5f, 0.5f, 1}; }
};

// Column-major 4x4 matrix: m[column * 4 + row].
struct Matrix4x4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float& at(int row, int col) { return m[col * 4 + row]; }
    float at(int row, int col) const { return m[col * 4 + row]; }
    static Matrix4x4 identity() { return {}; }
    // For column vectors, the right-hand matrix applies first. The product is built in a separate
    // r, so assigning it back to an operand is fine.
    Matrix4x4 operator*(const Matrix4x4& o) const {
        Matrix4x4 r;
        for (int c = 0; c < 4; ++c)
            for (int rr = 0; rr < 4; ++rr) {
                float s = 0;
                for (int k = 0; k < 4; ++k) s += at(rr, k) * o.at(k, c);
                r.at(rr, c) = s;
            }
        return r;
    }
    // Treats p as having w = 1, so the fourth column's translation is added.
    Vector3 MultiplyPoint(const Vector3& p) const {
        float x = at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3);
        float y = at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3);
        float z = at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3);
        float w = at(3, 0) * p.x + at(3, 1) * p.y + at(3, 2) * p.z + at(3, 3);
        // Divides by w only when a projection changed it: (4, 6, 8) with w = 2 becomes (2, 3, 4).
        // With w = 0 there is no finite point, and x, y, z are returned undivided.
        return w != 0.0f && w != 1.0f ? Vector3{x / w, y / w, z / w} : Vector3{x, y, z};
    }
    // Keeps the resulting w and does not divide, unlike MultiplyPoint.
    Vector4 Multiply(const Vector4& p) const {
        return {at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3) * p.w,
                at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3) * p.w,
                at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3) * p.w,
                at(3, 0) * p.x + at(3, 1) * p.y + at(3, 2) * p.z + at(3, 3) * p.w};
    }
    // Leaves out the fourth column, so a direction is rotated and scaled but not translated; its
    // length may change.
    Vector3 MultiplyVector(const Vector3& v) const {
        return {at(0, 0) * v.x + at(0, 1) * v.y + at(0, 2) * v.z,
                at(1, 0) * v.x + at(1, 1) * v.y + at(1, 2) * v.z,
                at(2, 0) * v.x + at(2, 1) * v.y + at(2, 2) * v.z};
    }
    static Matrix4x4 TRS(const Vector3& t, const Quaternion& r, const Vector3& s);
    Matrix4x4 inverse() const;
    // Perspective projection to OpenGL clip space (fov in degrees, vertical).
    static Matrix4x4 Perspective(float fovDegrees, float aspect, float nearPlane, float farPlane);
    static Matrix4x4 Ortho(float left, float right, float bottom, float top, float nearPlane, float farPlane);
};

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    constexpr bool operator==(const Rect&) const = default;
    constexpr float xMax() const { return x + width; }
    constexpr float yMax() const { return y + height; }
    constexpr Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    // The low edges are inside and the high edges outside, so rects that share an edge don't both
    // claim a point on it. With x = 0 and width 10, 0 is in and 10 is out. A zero or negative size
    // contains nothing.
    constexpr bool Contains(Vector2 p) const {
        return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height;
    }
};

// Axis-aligned box by centre and half size.
struct Bounds {
    // Extents are half sizes and must not be negative, or the tests below fail even for the
    // centre.
    Vector3 center{}, extents{};
    Vector3 size() const { return extents * 2.0f; }
    Vector3 min() const { return center - extents; }
    Vector3 max() const { return center + extents; }
    // Boxes overlap when, on every axis, the centres are no further apart than the summed half
    // sizes. Touching counts: centres 3 apart with extents 1 and 2 intersect.
    bool Intersects(const Bounds& o) const {
        return std::fabs(center.x - o.center.x) <= extents.x + o.extents.x &&
               std::fabs(center.y - o.center.y) <= extents.y + o.extents.y &&
               std::fabs(center.z - o.center.z) <= extents.z + o.extents.z;
    }
    bool Contains(const Vector3& p) const {
        return std::fabs(p.x - center.x) <= extents.x && std::fabs(p.y - center.y) <= extents.y &&
               std::fabs(p.z - center.z) <= extents.z;
    }
    // Grows the box just enough to hold p. A default Bounds is a point at the origin, so start
    // from the first point instead, or the origin stays included. On one axis, centre 0 and extent
    // 1 with p at 5 spans -1 to 5, giving centre 2 and extent 3.
    void Encapsulate(const Vector3& p) {
        Vector3 lo = min(), hi = max();
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
        center = (lo + hi) * 0.5f;
        extents = (hi - lo) * 0.5f;
    }
};

struct Ray {
    Vector3 origin{}, direction{0, 0, 1};
    // The distance counts in lengths of direction, so it is in world units only if direction has
    // length 1.
    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};
