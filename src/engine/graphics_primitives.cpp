// The built-in meshes (Mesh::Box, Plane, Quad, Cylinder, Cone, Sphere, Ring). Every triangle is
// wound so that Cross(b - a, c - a) points out of the surface, the same rule RecalculateNormals
// uses; normals are per vertex (flat on hard edges, smooth on curved surfaces).
#include <cmath>

#include "platform/graphics.h"

namespace {

struct Builder {
    std::shared_ptr<Mesh> mesh = std::make_shared<Mesh>();

    std::uint32_t Vertex(Vector3 p, Vector3 n, Vector2 uv) {
        mesh->vertices.push_back(p);
        mesh->normals.push_back(n);
        mesh->uv.push_back(uv);
        return static_cast<std::uint32_t>(mesh->vertices.size() - 1);
    }
    void Triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        mesh->indices.insert(mesh->indices.end(), {a, b, c});
    }
    // A quad a-b-c-d going round so that Cross(b - a, c - a) is the outward side.
    void QuadIdx(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
        Triangle(a, b, c);
        Triangle(a, c, d);
    }
    // A flat face from its centre, its outward normal and two in-plane half axes u, v with
    // Cross(v, u) along the normal (so the corners below go round the outward way).
    void Face(Vector3 centre, Vector3 n, Vector3 u, Vector3 v) {
        std::uint32_t a = Vertex(centre - u - v, n, {0, 0});
        std::uint32_t b = Vertex(centre - u + v, n, {0, 1});
        std::uint32_t c = Vertex(centre + u + v, n, {1, 1});
        std::uint32_t d = Vertex(centre + u - v, n, {1, 0});
        QuadIdx(a, b, c, d);
    }
    std::shared_ptr<Mesh> Done(const char* name) {
        mesh->name = name;
        ++mesh->version;
        return mesh;
    }
};

constexpr float kTau = 6.2831853071795864f;

}  // namespace

std::shared_ptr<Mesh> Mesh::Box() {
    Builder b;
    const float h = 0.5f;
    // For each face: Cross(v, u) == n.
    b.Face({0, 0, h}, {0, 0, 1}, {0, h, 0}, {h, 0, 0});    // Cross(x, y) = z
    b.Face({0, 0, -h}, {0, 0, -1}, {h, 0, 0}, {0, h, 0});  // Cross(y, x) = -z
    b.Face({h, 0, 0}, {1, 0, 0}, {0, 0, h}, {0, h, 0});    // Cross(y, z) = x
    b.Face({-h, 0, 0}, {-1, 0, 0}, {0, h, 0}, {0, 0, h});  // Cross(z, y) = -x
    b.Face({0, h, 0}, {0, 1, 0}, {h, 0, 0}, {0, 0, h});    // Cross(z, x) = y
    b.Face({0, -h, 0}, {0, -1, 0}, {0, 0, h}, {h, 0, 0});  // Cross(x, z) = -y
    return b.Done("Box");
}

std::shared_ptr<Mesh> Mesh::Plane() {
    // 10 x 10 cells so lights and fog-free shading stay smooth under per-vertex interpolation.
    Builder b;
    const int n = 10;
    for (int z = 0; z <= n; ++z)
        for (int x = 0; x <= n; ++x)
            b.Vertex({-5.0f + static_cast<float>(x), 0, -5.0f + static_cast<float>(z)}, {0, 1, 0},
                     {static_cast<float>(x) / n, static_cast<float>(z) / n});
    auto at = [&](int x, int z) { return static_cast<std::uint32_t>(z * (n + 1) + x); };
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x)
            // Cross((0,0,1), (1,0,0)) = (0,1,0): up.
            b.QuadIdx(at(x, z), at(x, z + 1), at(x + 1, z + 1), at(x + 1, z));
    return b.Done("Plane");
}

std::shared_ptr<Mesh> Mesh::Quad() {
    Builder b;
    std::uint32_t a = b.Vertex({-0.5f, -0.5f, 0}, {0, 0, -1}, {0, 0});
    std::uint32_t c1 = b.Vertex({0.5f, -0.5f, 0}, {0, 0, -1}, {1, 0});
    std::uint32_t c2 = b.Vertex({0.5f, 0.5f, 0}, {0, 0, -1}, {1, 1});
    std::uint32_t d = b.Vertex({-0.5f, 0.5f, 0}, {0, 0, -1}, {0, 1});
    // Cross((0,1,0), (1,0,0)) = (0,0,-1): faces -z.
    b.QuadIdx(a, d, c2, c1);
    return b.Done("Quad");
}

namespace {
// A surface of revolution around y: rings of (radius, y) with the outward normal of each ring
// as (radial part, y part); closed with flat caps when asked.
std::shared_ptr<Mesh> Revolve(const char* name, const std::vector<std::pair<float, float>>& profile,
                              const std::vector<std::pair<float, float>>& normals, int segments,
                              bool capBottom, bool capTop) {
    Builder b;
    const int rings = static_cast<int>(profile.size());
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s <= segments; ++s) {
            float a = kTau * static_cast<float>(s) / static_cast<float>(segments);
            float cs = std::cos(a), sn = std::sin(a);
            auto [radius, y] = profile[static_cast<std::size_t>(r)];
            auto [nr, ny] = normals[static_cast<std::size_t>(r)];
            b.Vertex({radius * cs, y, radius * sn}, Vector3{nr * cs, ny, nr * sn}.normalized(),
                     {static_cast<float>(s) / static_cast<float>(segments),
                      static_cast<float>(r) / static_cast<float>(rings - 1)});
        }
    auto at = [&](int r, int s) { return static_cast<std::uint32_t>(r * (segments + 1) + s); };
    for (int r = 0; r + 1 < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            // Going up (r+1) then round (s+1): Cross(up, round) points outward.
            if (profile[static_cast<std::size_t>(r)].first > 1e-6f)
                b.Triangle(at(r, s), at(r + 1, s), at(r, s + 1));
            if (profile[static_cast<std::size_t>(r + 1)].first > 1e-6f)
                b.Triangle(at(r, s + 1), at(r + 1, s), at(r + 1, s + 1));
        }
    auto cap = [&](float radius, float y, bool up) {
        Vector3 n{0, up ? 1.0f : -1.0f, 0};
        std::uint32_t centre = b.Vertex({0, y, 0}, n, {0.5f, 0.5f});
        std::uint32_t first = 0;
        for (int s = 0; s <= segments; ++s) {
            float a = kTau * static_cast<float>(s) / static_cast<float>(segments);
            std::uint32_t v = b.Vertex({radius * std::cos(a), y, radius * std::sin(a)}, n,
                                       {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
            if (s == 0) first = v;
        }
        for (int s = 0; s < segments; ++s) {
            std::uint32_t v0 = first + static_cast<std::uint32_t>(s), v1 = v0 + 1;
            // Round direction (cos, sin) turns from +x toward +z: Cross(v0 - c, v1 - c) is -y.
            if (up)
                b.Triangle(centre, v1, v0);
            else
                b.Triangle(centre, v0, v1);
        }
    };
    if (capBottom) cap(profile.front().first, profile.front().second, false);
    if (capTop) cap(profile.back().first, profile.back().second, true);
    return b.Done(name);
}
}  // namespace

std::shared_ptr<Mesh> Mesh::Cylinder() {
    return Revolve("Cylinder", {{0.5f, -1.0f}, {0.5f, 1.0f}}, {{1, 0}, {1, 0}}, 24, true, true);
}

std::shared_ptr<Mesh> Mesh::Cone() {
    // Side slope: radius 0.5 over height 1, so the outward normal is (1, 0.5) normalised.
    return Revolve("Cone", {{0.5f, -0.5f}, {0.0f, 0.5f}}, {{1, 0.5f}, {1, 0.5f}}, 24, true, false);
}

std::shared_ptr<Mesh> Mesh::Sphere() {
    const int stacks = 16;
    std::vector<std::pair<float, float>> profile, normals;
    for (int i = 0; i <= stacks; ++i) {
        float phi = -kTau / 4 + kTau / 2 * static_cast<float>(i) / stacks;  // latitude, bottom to top
        float r = std::cos(phi), y = std::sin(phi);
        if (i == 0 || i == stacks) r = 0.0f;
        profile.emplace_back(0.5f * r, 0.5f * y);
        normals.emplace_back(r, y);
    }
    return Revolve("Sphere", profile, normals, 24, false, false);
}

std::shared_ptr<Mesh> Mesh::Ring() {
    Builder b;
    const int major = 32, minor = 12;
    const float R = 0.5f, t = 0.1f;
    for (int i = 0; i <= major; ++i) {
        float u = kTau * static_cast<float>(i) / major;
        Vector3 dir{std::cos(u), 0, std::sin(u)};
        for (int j = 0; j <= minor; ++j) {
            float v = kTau * static_cast<float>(j) / minor;
            Vector3 n = dir * std::cos(v) + Vector3{0, std::sin(v), 0};
            b.Vertex(dir * R + n * t, n, {static_cast<float>(i) / major, static_cast<float>(j) / minor});
        }
    }
    auto at = [&](int i, int j) { return static_cast<std::uint32_t>(i * (minor + 1) + j); };
    for (int i = 0; i < major; ++i)
        for (int j = 0; j < minor; ++j)
            // Tube direction j+1 then round i+1: Cross(tube, round) is outward.
            b.QuadIdx(at(i, j), at(i, j + 1), at(i + 1, j + 1), at(i + 1, j));
    return b.Done("Ring");
}
