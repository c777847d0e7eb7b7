// Mesh building for the slice game: surfaces of revolution from a profile (closed at both poles)
// and flat-shaded prisms from an outline. Triangles face out (Cross(b - a, c - a) outward).
#include "slice/SliceMeshes.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

#include "platform/math.h"
#include "platform/resources.h"

namespace Carvelon::SliceMeshes {

namespace {

constexpr float kTau = 6.2831853f;

struct ProfilePoint {
    float radius, y;
    Color color;
};

// Turns a bottom-to-top profile about the y axis; the first and last points should have
// radius 0 so the surface closes.
std::shared_ptr<Mesh> Lathe(const std::string& name, const std::vector<ProfilePoint>& profile, int segments) {
    auto m = std::make_shared<Mesh>();
    const int rings = static_cast<int>(profile.size());
    for (int r = 0; r < rings; ++r) {
        const ProfilePoint& p = profile[static_cast<std::size_t>(r)];
        // Neighbouring points, clamped at the ends, so the first and last point take their slope
        // from a single side.
        const ProfilePoint& lo = profile[static_cast<std::size_t>(std::max(r - 1, 0))];
        const ProfilePoint& hi = profile[static_cast<std::size_t>(std::min(r + 1, rings - 1))];
        // Outward normal of the profile: its tangent turned a quarter.
        float tr = hi.radius - lo.radius, ty = hi.y - lo.y;
        // The quarter turn that points outward when the profile runs upward: a vertical wall has
        // tr = 0 and ty > 0, so the normal is (1, 0).
        float nr = ty, ny = -tr;
        float len = std::sqrt(nr * nr + ny * ny);
        if (len > 0) nr /= len, ny /= len;
        // Runs one past the last segment: the seam is stored twice, once with u = 0 and once with
        // u = 1, so the texture coordinate doesn't run backwards across the last strip.
        for (int s = 0; s <= segments; ++s) {
            float a = kTau * static_cast<float>(s) / static_cast<float>(segments);
            float cs = std::cos(a), sn = std::sin(a);
            m->vertices.push_back({p.radius * cs, p.y, p.radius * sn});
            m->normals.push_back(Vector3{nr * cs, ny, nr * sn}.normalized());
            m->uv.push_back({static_cast<float>(s) / static_cast<float>(segments),
                             static_cast<float>(r) / static_cast<float>(rings - 1)});
            m->colors.push_back(p.color);
        }
    }
    // Rings are segments + 1 vertices long because of that doubled seam: with 32 segments, at(2,
    // 5) is 2 * 33 + 5 = 71.
    auto at = [&](int r, int s) { return static_cast<std::uint32_t>(r * (segments + 1) + s); };
    for (int r = 0; r + 1 < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            // A ring of radius 0 has its vertices in one spot, so a triangle with two corners on
            // it would have no area. With closed ends, the bottom strip keeps just the second
            // triangle of each quad and the top strip just the first.
            if (profile[static_cast<std::size_t>(r)].radius > 1e-6f)
                m->indices.insert(m->indices.end(), {at(r, s), at(r + 1, s), at(r, s + 1)});
            if (profile[static_cast<std::size_t>(r + 1)].radius > 1e-6f)
                m->indices.insert(m->indices.end(), {at(r, s + 1), at(r + 1, s), at(r + 1, s + 1)});
        }
    m->name = name;
    ++m->version;
    return m;
}

// A profile from a radius function over t in [0, 1] (bottom to top) and a colour function.
std::vector<ProfilePoint> Profile(int steps, float height, const std::function<float(float)>& radius,
                                  const std::function<Color(float)>& color) {
    std::vector<ProfilePoint> p;
    for (int i = 0; i <= steps; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(steps);
        // Both ends are forced to 0 to close the surface, without calling the function: sin(pi *
        // t) can come out slightly negative at t = 1, and a fractional power of that is NaN. A
        // shape that is wide from the start gets a nearly flat base: wine goes from 0 to 0.3
        // within its first step, 1.7 / 40 = 0.0425 high.
        float r = i == 0 || i == steps ? 0.0f : std::max(radius(t), 0.0f);
        p.push_back({r, t * height, color(t)});
    }
    return p;
}

// A prism of a counter-clockwise xy outline from z -depth/2 to depth/2, each face flat. `face`
// triangulates the front and back as index triples into `facePoints` (the outline itself when
// empty).
std::shared_ptr<Mesh> Prism(const std::string& name, const std::vector<Vector2>& outline,
                            const std::vector<int>& face, float depth, Color side, Color front,
                            std::vector<Vector2> facePoints = {}) {
    if (facePoints.empty()) facePoints = outline;
    auto m = std::make_shared<Mesh>();
    // Callers may pass the corners in either order: a triangle facing against n has two of them
    // swapped. Its three vertices are its own, so no normal is shared across an edge.
    auto tri = [&](Vector3 a, Vector3 b, Vector3 c, Vector3 n, Color col) {
        if (Vector3::Dot(Vector3::Cross(b - a, c - a), n) < 0) std::swap(b, c);
        for (const Vector3& p : {a, b, c}) {
            m->indices.push_back(static_cast<std::uint32_t>(m->vertices.size()));
            m->vertices.push_back(p);
            m->normals.push_back(n);
            m->uv.push_back({p.x, p.y});
            m->colors.push_back(col);
        }
    };
    const float z0 = -depth * 0.5f, z1 = depth * 0.5f;
    auto at = [](const std::vector<Vector2>& pts, int i, float z) {
        const Vector2& v = pts[static_cast<std::size_t>(i)];
        return Vector3{v.x, v.y, z};
    };
    // Each triple makes one triangle at either end. The crate's two triples give 4, and its four
    // edges add 8 below: 12 triangles, 36 vertices.
    for (std::size_t t = 0; t + 2 < face.size(); t += 3) {
        tri(at(facePoints, face[t], z0), at(facePoints, face[t + 1], z0), at(facePoints, face[t + 2], z0),
            {0, 0, -1}, front);
        tri(at(facePoints, face[t], z1), at(facePoints, face[t + 1], z1), at(facePoints, face[t + 2], z1),
            {0, 0, 1}, front);
    }
    const int n = static_cast<int>(outline.size());
    for (int i = 0; i < n; ++i) {
        int j = (i + 1) % n;
        Vector2 d = outline[static_cast<std::size_t>(j)] - outline[static_cast<std::size_t>(i)];
        // The right-hand side of the edge, which is outside for a counter-clockwise outline: the
        // crate's bottom edge runs along (1, 0) and gives (0, -1, 0). A clockwise outline would
        // turn the side faces inward, since tri follows this normal.
        Vector3 out = Vector3{d.y, -d.x, 0}.normalized();
        tri(at(outline, i, z0), at(outline, j, z0), at(outline, j, z1), out, side);
        tri(at(outline, i, z0), at(outline, j, z1), at(outline, i, z1), out, side);
    }
    m->name = name;
    ++m->version;
    return m;
}

// A prism of an outline that every point of sees `centre` (stars, crosses): faces fanned from it.
std::shared_ptr<Mesh> FanPrism(const std::string& name, const std::vector<Vector2>& outline, Vector2 centre,
                               float depth, Color side, Color front) {
    const int n = static_cast<int>(outline.size());
    std::vector<int> face;
    // n is the index of the centre, appended after the outline points below. It goes into the face
    // points alone, because a centre in the outline would get side walls of its own.
    for (int i = 0; i < n; ++i) face.insert(face.end(), {n, i, (i + 1) % n});
    std::vector<Vector2> points = outline;
    points.push_back(centre);
    return Prism(name, outline, face, depth, side, front, points);
}

Color Mix(Color a, Color b, float t) { return Color::Lerp(a, b, t); }
float Bump(float t, float centre, float width) {
    // Gives 1 at the centre and about 0.37 one width away.
    float d = (t - centre) / width;
    return std::exp(-d * d);
}

// Builds the shape for a name, or null for an unknown one. Round shapes give Lathe a radius over
// t, from 0 at the bottom to 1 at the top; the rest go through Prism or FanPrism.
std::shared_ptr<Mesh> Build(const std::string& name) {
    const float pi = kTau * 0.5f;
    if (name == "apple") {
        const Color red{0.85f, 0.12f, 0.1f}, blush{0.98f, 0.55f, 0.2f};
        return Lathe(name,
                     Profile(
                         28, 1.05f,
                         [&](float t) {
                             // The power below 1 fills the sine out towards the poles; the radius
                             // is 0.56 halfway up, and the bump takes off up to 18% near the top.
                             return 0.56f * std::pow(std::sin(pi * t), 0.45f) *
                                    (1.0f - 0.18f * Bump(t, 0.97f, 0.1f));
                         },
                         [&](float t) { return Mix(red, blush, Bump(t, 0.45f, 0.25f) * 0.5f); }),
                     32);
    }
    if (name == "pear") {
        const Color green{0.62f, 0.78f, 0.2f}, yellow{0.9f, 0.82f, 0.25f};
        // A big bulb low and a small one high, blended by taking the wider.
        auto bulb = [](float t, float centre, float half, float radius) {
            // Half an ellipse, with max() giving 0 outside it. The large one ends at t = 0.66 and
            // the small one begins at 0.42, so they overlap and the pear has no gap.
            float d = (t - centre) / half;
            return radius * std::sqrt(std::max(0.0f, 1.0f - d * d));
        };
        return Lathe(
            name,
            Profile(
                32, 1.35f,
                [&](float t) { return std::max(bulb(t, 0.32f, 0.34f, 0.5f), bulb(t, 0.72f, 0.3f, 0.3f)); },
                [&](float t) { return Mix(yellow, green, t); }),
            32);
    }
    if (name == "lemon") {
        const Color yellow{0.98f, 0.86f, 0.15f};
        // The power above 1 pinches the ends into tips, around a widest radius of 0.45.
        return Lathe(name,
                     Profile(
                         28, 1.2f, [&](float t) { return 0.45f * std::pow(std::sin(pi * t), 1.3f); },
                         [&](float) { return yellow; }),
                     28);
    }
    if (name == "orange") {
        const Color orange{1.0f, 0.55f, 0.08f}, dark{0.9f, 0.42f, 0.05f};
        return Lathe(name,
                     Profile(
                         24, 1.0f, [&](float t) { return 0.52f * std::sqrt(std::sin(pi * t)); },
                         [&](float t) { return Mix(dark, orange, std::sin(pi * t)); }),
                     32);
    }
    if (name == "wine") {
        const Color glass{0.12f, 0.42f, 0.22f}, label{0.95f, 0.92f, 0.82f};
        return Lathe(name,
                     Profile(
                         40, 1.7f,
                         [&](float t) {
                             if (t < 0.55f) return 0.3f;
                             // A quarter sine for the shoulder: 0.3 at t = 0.55 down to 0.3 - 0.19
                             // = 0.11 at 0.72, where the neck takes over.
                             if (t < 0.72f) return 0.3f - 0.19f * std::sin(pi * 0.5f * (t - 0.55f) / 0.17f);
                             if (t < 0.96f) return 0.11f;
                             return 0.13f;
                         },
                         [&](float t) { return t > 0.18f && t < 0.42f ? label : glass; }),
                     28);
    }
    if (name == "soda") {
        const Color body{0.75f, 0.88f, 0.95f}, band{0.9f, 0.15f, 0.2f};
        return Lathe(name,
                     Profile(
                         36, 1.45f,
                         [&](float t) {
                             float waist = 0.3f - 0.05f * Bump(t, 0.45f, 0.1f);
                             if (t < 0.7f) return waist;
                             // Reaches 0.3 - 0.18 = 0.12 at t = 0.9, the neck's radius, so there
                             // is no step.
                             if (t < 0.9f) return 0.3f - 0.18f * (t - 0.7f) / 0.2f;
                             return 0.12f;
                         },
                         [&](float t) { return t > 0.3f && t < 0.6f ? band : body; }),
                     28);
    }
    if (name == "flask") {
        const Color glass{0.55f, 0.75f, 0.95f}, liquid{0.55f, 0.25f, 0.85f};
        return Lathe(name,
                     Profile(
                         36, 1.4f,
                         [&](float t) {
                             if (t < 0.05f) return 0.45f * t / 0.05f;
                             if (t < 0.6f) return 0.45f - 0.3f * (t - 0.05f) / 0.55f;
                             return t > 0.95f ? 0.17f : 0.15f;
                         },
                         [&](float t) { return t < 0.35f ? liquid : glass; }),
                     28);
    }
    const Color wood{0.72f, 0.5f, 0.28f}, woodEnd{0.86f, 0.66f, 0.4f};
    if (name == "crate") {
        std::vector<Vector2> o{{-0.5f, 0}, {0.5f, 0}, {0.5f, 1}, {-0.5f, 1}};
        return Prism(name, o, {0, 1, 2, 0, 2, 3}, 0.9f, wood, woodEnd);
    }
    if (name == "lblock") {
        std::vector<Vector2> o{{-0.55f, 0}, {0, 0},    {0.55f, 0},    {0.55f, 0.5f},
                               {0, 0.5f},   {0, 1.2f}, {-0.55f, 1.2f}};
        // The foot (x 0..0.55) and the upright (x -0.55..0), both fanned without T-junctions.
        return Prism(name, o, {0, 1, 4, 0, 4, 5, 0, 5, 6, 1, 2, 3, 1, 3, 4}, 0.8f, Color{0.3f, 0.6f, 0.9f},
                     Color{0.45f, 0.72f, 0.98f});
    }
    if (name == "ublock") {
        std::vector<Vector2> o{{-0.6f, 0},   {-0.2f, 0},   {0.2f, 0},     {0.6f, 0},     {0.6f, 1.1f},
                               {0.2f, 1.1f}, {0.2f, 0.4f}, {-0.2f, 0.4f}, {-0.2f, 1.1f}, {-0.6f, 1.1f}};
        // Three groups: left upright, base, right upright. They share whole edges, because the
        // outline has points 1 and 2 on the bottom line under the inner corners.
        return Prism(name, o, {0, 1, 7, 0, 7, 8, 0, 8, 9, 1, 2, 6, 1, 6, 7, 3, 4, 5, 3, 5, 6, 3, 6, 2}, 0.8f,
                     Color{0.95f, 0.45f, 0.6f}, Color{1.0f, 0.62f, 0.74f});
    }
    if (name == "star") {
        std::vector<Vector2> o;
        for (int i = 0; i < 10; ++i) {
            // Starts at the top and steps 36 degrees clockwise, alternating tips at 0.62 with
            // notches at 0.27.
            float a = pi * 0.5f - kTau * static_cast<float>(i) / 10.0f;
            float r = i % 2 == 0 ? 0.62f : 0.27f;
            o.push_back({r * std::cos(a), 0.6f + r * std::sin(a)});
        }
        // Prism derives its outward side normals from the edge direction, so the clockwise points
        // are turned round.
        std::reverse(o.begin(), o.end());  // counter-clockwise
        return FanPrism(name, o, {0, 0.6f}, 0.45f, Color{1.0f, 0.78f, 0.1f}, Color{1.0f, 0.88f, 0.35f});
    }
    if (name == "plus") {
        const float a = 0.2f, b = 0.6f, c = 0.6f;  // half arm width, half span, centre height
        // The centre height equals the half span, so the shape stands on y = 0 and reaches 1.2.
        std::vector<Vector2> o{{a, c - b},  {a, c - a},  {b, c - a},  {b, c + a},  {a, c + a},  {a, c + b},
                               {-a, c + b}, {-a, c + a}, {-b, c + a}, {-b, c - a}, {-a, c - a}, {-a, c - b}};
        return FanPrism(name, o, {0, c}, 0.6f, Color{0.3f, 0.8f, 0.45f}, Color{0.5f, 0.92f, 0.6f});
    }
    return nullptr;
}

bool registered = false;

}  // namespace

const std::vector<std::string>& Names() {
    // These names must match the branches in Build; one without a branch would build null.
    static const std::vector<std::string> names{"apple", "pear",  "lemon",  "orange", "wine", "soda",
                                                "flask", "crate", "lblock", "ublock", "star", "plus"};
    return names;
}

void Register() {
    // Later calls return here, so Get can call this each time.
    if (registered) return;
    registered = true;
    for (const std::string& name : Names())
        Resources::Register<Mesh>("Slice/Meshes/" + name, [name] { return Build(name); });
}

std::shared_ptr<Mesh> Get(std::string_view name) {
    Register();
    return Resources::LoadShared<Mesh>("Slice/Meshes/" + std::string(name));
}

}  // namespace Carvelon::SliceMeshes
