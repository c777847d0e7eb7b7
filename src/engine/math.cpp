// Out-of-line math: look rotations, slerp, matrix construction and inversion.
#include "platform/math.h"

// Builds three perpendicular unit axes from forward and the up hint, then converts that matrix to
// a quaternion. A forward of nearly zero length has no direction and gives identity.
Quaternion Quaternion::LookRotation(const Vector3& forward, const Vector3& upHint) {
    Vector3 f = forward.normalized();
    if (f.sqrMagnitude() < 1e-12f) return identity();
    Vector3 r = Vector3::Cross(upHint, f).normalized();
    // The cross product vanishes when upHint is zero or parallel to f. World up replaces it unless
    // f is nearly vertical: for f = (0, 1, 0) the right axis is used.
    if (r.sqrMagnitude() < 1e-12f)
        r = Vector3::Cross(std::fabs(f.y) < 0.99f ? Vector3::up() : Vector3::right(), f).normalized();
    Vector3 u = Vector3::Cross(f, r);
    // Rotation matrix with columns r, u, f.
    float m00 = r.x, m01 = u.x, m02 = f.x;
    float m10 = r.y, m11 = u.y, m12 = f.y;
    float m20 = r.z, m21 = u.z, m22 = f.z;
    // Each branch solves first for a component that is well away from zero, because the others are
    // divided by it. A half turn about y has trace -1 and m11 = 1, so the third branch runs: s = 4
    // and y = 1.
    float trace = m00 + m11 + m22;
    Quaternion q;
    if (trace > 0) {
        float s = std::sqrt(trace + 1.0f) * 2;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.normalized();
}

Quaternion Quaternion::Slerp(const Quaternion& a, const Quaternion& bIn, float t) {
    t = mathf::Clamp01(t);
    Quaternion b = bIn;
    float cosTheta = Dot(a, b);
    // q and -q are the same rotation; flipping one sign makes the blend take the shorter arc.
    if (cosTheta < 0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        cosTheta = -cosTheta;
    }
    // Below about 1.8 degrees between the two, sin(theta) is close to zero and a poor divisor, so
    // a normalized linear blend is used.
    if (cosTheta > 0.9995f) {
        Quaternion r{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                     a.w + (b.w - a.w) * t};
        return r.normalized();
    }
    float theta = std::acos(cosTheta);
    float s = std::sin(theta);
    // At t = 0 the weights are 1 and 0, at t = 1 they are 0 and 1. Halfway along a theta of 60
    // degrees both are about 0.577.
    float wa = std::sin((1 - t) * theta) / s, wb = std::sin(t * theta) / s;
    return Quaternion{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}
        .normalized();
}

// Scales first, then rotates, then translates: each rotation column is multiplied by its own axis
// scale. q must have unit length, since it is not normalized here.
Matrix4x4 Matrix4x4::TRS(const Vector3& t, const Quaternion& q, const Vector3& s) {
    Matrix4x4 m;
    float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z, wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    m.at(0, 0) = (1 - 2 * (yy + zz)) * s.x;
    m.at(0, 1) = 2 * (xy - wz) * s.y;
    m.at(0, 2) = 2 * (xz + wy) * s.z;
    m.at(1, 0) = 2 * (xy + wz) * s.x;
    m.at(1, 1) = (1 - 2 * (xx + zz)) * s.y;
    m.at(1, 2) = 2 * (yz - wx) * s.z;
    m.at(2, 0) = 2 * (xz - wy) * s.x;
    m.at(2, 1) = 2 * (yz + wx) * s.y;
    m.at(2, 2) = (1 - 2 * (xx + yy)) * s.z;
    m.at(0, 3) = t.x;
    m.at(1, 3) = t.y;
    m.at(2, 3) = t.z;
    m.at(3, 0) = 0;
    m.at(3, 1) = 0;
    m.at(3, 2) = 0;
    m.at(3, 3) = 1;
    return m;
}

// Computes the adjugate and divides it by the determinant. The indices work for row or column
// storage alike, because the inverse of a transpose is the transpose of the inverse.
Matrix4x4 Matrix4x4::inverse() const {
    const float* a = m;
    float inv[16];
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
             a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
             a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
             a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
              a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
             a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
             a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
             a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
              a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
             a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
              a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
              a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
             a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
              a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    // Expands along the first four elements, reusing cofactors already computed above.
    float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    Matrix4x4 r;
    // A matrix that can't be inverted gives a default-constructed one. The limit is absolute, so a
    // uniform scale of 1e-7 (determinant 1e-21) also counts as singular.
    if (std::fabs(det) < 1e-20f) return r;
    float invDet = 1.0f / det;
    for (int i = 0; i < 16; ++i) r.m[i] = inv[i] * invDet;
    return r;
}

// Left-handed view space (z forward) to OpenGL clip space.
Matrix4x4 Matrix4x4::Perspective(float fovDegrees, float aspect, float n, float f) {
    Matrix4x4 m;
    // The angle is vertical, as only x is divided by aspect. 90 degrees gives t = 1.
    float t = 1.0f / std::tan(fovDegrees * mathf::Deg2Rad * 0.5f);
    for (float& v : m.m) v = 0;
    m.at(0, 0) = t / aspect;
    m.at(1, 1) = t;
    // Depth maps n to -1 and f to 1 after the divide by w. With n = 1 and f = 3 the row is 2z - 3,
    // so z = 1 gives -1 / 1 and z = 3 gives 3 / 3.
    m.at(2, 2) = (f + n) / (f - n);
    m.at(2, 3) = -2 * f * n / (f - n);
    // Copies view z into w, which makes distant things smaller.
    m.at(3, 2) = 1;
    return m;
}

Matrix4x4 Matrix4x4::Ortho(float l, float r, float b, float t, float n, float f) {
    Matrix4x4 m;
    // Each axis maps its range to -1..1: with l = 0 and r = 800, x = 0 gives -1 and x = 800 gives
    // 1. The two ends of a range must differ, or this divides by zero.
    m.at(0, 0) = 2 / (r - l);
    m.at(1, 1) = 2 / (t - b);
    m.at(2, 2) = 2 / (f - n);
    m.at(0, 3) = -(r + l) / (r - l);
    m.at(1, 3) = -(t + b) / (t - b);
    m.at(2, 3) = -(f + n) / (f - n);
    return m;
}
