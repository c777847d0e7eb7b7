// The cup challenge's templates, pictures and meshes, made in code; its level data read from
// the JSON files under assets/CupChallenge/LevelData/.
#include "scenes/cup_assets.h"

#include <cmath>
#include <optional>

#include <nlohmann/json.hpp>

#include "platform/animation.h"
#include "platform/engine.h"
#include "platform/particles.h"
#include "platform/physics.h"
#include "sidegames/Ball.h"
#include "sidegames/BallOrCashBag.h"
#include "sidegames/CashShow.h"
#include "sidegames/Cup.h"

namespace cup_assets {

namespace {

// Builds the cup challenge's assets in code and files them with Resources under string paths. Two
// builders do the groundwork: Revolve turns profiles into meshes, and Paint turns per-pixel
// functions into sprites. The Register functions hand Resources small lambdas that assemble an
// object on a given root or parse a level file. RegisterAll must run before those paths are
// loaded, while the accessors at the end need no registration. Meshes and sprites kept in
// function-local statics are built on the first call and then shared, so a change through one
// pointer shows wherever that asset is used.
constexpr float kTau = 6.2831853071795864f;
// Bounds both the cash bag and the level data loops. The bag switch draws its default case for 5,
// so a higher number would repeat the chest and also ask for further level files.
constexpr int kChallenges = 5;

const Color kCupRed = Color::FromBytes(214, 52, 58);
const Color kCupInside = Color::FromBytes(120, 24, 30);
const Color kCream = Color::FromBytes(250, 236, 205);
const Color kGold = Color::FromBytes(250, 196, 50);
const Color kNote = Color::FromBytes(96, 178, 92);
const Color kNoteDark = Color::FromBytes(44, 118, 58);
const Color kSack = Color::FromBytes(196, 150, 92);

// ---- meshes ----

struct MeshBuilder {
    std::shared_ptr<Mesh> mesh = std::make_shared<Mesh>();
    // Pushes to all four arrays at once, which keeps them the same length, and returns the new
    // vertex's index for use in Triangle.
    std::uint32_t Vertex(Vector3 p, Vector3 n, Color c) {
        mesh->vertices.push_back(p);
        mesh->normals.push_back(n);
        mesh->uv.push_back({0, 0});
        mesh->colors.push_back(c);
        return static_cast<std::uint32_t>(mesh->vertices.size() - 1);
    }
    // Corner order decides the facing: in Revolve, (b - a) x (c - a) points the same way as the
    // corners' normals.
    void Triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        mesh->indices.insert(mesh->indices.end(), {a, b, c});
    }
};

// A surface of revolution about y through profile points (radius, y), bottom to top, with
// outward normals; a cap closes an end whose radius is above zero when asked. `inside` adds
// the inner wall in another colour (an open cup seen from below).
std::shared_ptr<Mesh> Revolve(const std::vector<Vector3>& profile, int segments, Color color, bool capTop,
                              bool capBottom, std::optional<Color> inside) {
    // Only x (radius) and y of a profile point are read. Points must run bottom to top, because
    // the reverse order turns normals and winding inwards. A cap reads the first or last point, so
    // the profile must not be empty when one is asked for.
    MeshBuilder b;
    const std::size_t rings = profile.size();
    auto ring = [&](bool inner, Color c) {
        const std::uint32_t first = static_cast<std::uint32_t>(b.mesh->vertices.size());
        for (std::size_t i = 0; i < rings; ++i) {
            // The slope at a point is taken between its two neighbours, and at either end from the
            // one neighbour there is. Adjoining bands share these normals, so corners in the
            // profile are shaded smoothly.
            const Vector3 prev = profile[i == 0 ? 0 : i - 1];
            const Vector3 next = profile[i + 1 < rings ? i + 1 : i];
            float dr = next.x - prev.x, dy = next.y - prev.y;
            float len = std::sqrt(dr * dr + dy * dy);
            // Coinciding neighbours would give a zero length; dividing by 1 instead leaves a zero
            // normal rather than NaN.
            if (len < 1e-6f) len = 1.0f;
            // The <= makes segments + 1 vertices per ring, the last lying on the first. The index
            // loop can then use j + 1 without wrapping round.
            for (int j = 0; j <= segments; ++j) {
                float a = kTau * static_cast<float>(j) / static_cast<float>(segments);
                float ca = std::cos(a), sa = std::sin(a);
                // The profile's direction (dr, dy) turned a quarter gives (dy, -dr). For a
                // vertical wall dr is 0 and dy positive, so the normal is purely radial and points
                // outwards.
                Vector3 n{dy / len * ca, -dr / len, dy / len * sa};
                if (inner) n = n * -1.0f;
                b.Vertex({profile[i].x * ca, profile[i].y, profile[i].x * sa}, n, c);
            }
        }
        const std::uint32_t stride = static_cast<std::uint32_t>(segments + 1);
        for (std::uint32_t i = 0; i + 1 < rings; ++i)
            for (std::uint32_t j = 0; j < static_cast<std::uint32_t>(segments); ++j) {
                // p and q are the same column on ring i and the ring above it. `first` is the
                // vertex count before this pass, so the inner wall's indices start after the outer
                // wall's.
                std::uint32_t p = first + i * stride + j, q = first + (i + 1) * stride + j;
                // The inner wall lies at the same radii as the outer one, so it needs reversed
                // winding as well as reversed normals to face the axis.
                if (inner) {
                    b.Triangle(p, q + 1, q);
                    b.Triangle(p, p + 1, q + 1);
                } else {
                    b.Triangle(p, q, q + 1);
                    b.Triangle(p, q + 1, p + 1);
                }
            }
    };
    ring(false, color);
    if (inside) ring(true, *inside);
    auto cap = [&](const Vector3& edge, bool top) {
        // A profile that ends on the axis is already closed there, and a cap would have no area.
        if (edge.x <= 0.0f) return;
        Vector3 n{0, top ? 1.0f : -1.0f, 0};
        // The cap gets its own centre and edge vertices instead of reusing the wall's, so its
        // normal stays straight up or down and the edge looks sharp.
        std::uint32_t centre = b.Vertex({0, edge.y, 0}, n, color);
        std::uint32_t first = static_cast<std::uint32_t>(b.mesh->vertices.size());
        for (int j = 0; j <= segments; ++j) {
            float a = kTau * static_cast<float>(j) / static_cast<float>(segments);
            b.Vertex({edge.x * std::cos(a), edge.y, edge.x * std::sin(a)}, n, color);
        }
        for (std::uint32_t j = 0; j < static_cast<std::uint32_t>(segments); ++j) {
            if (top)
                b.Triangle(centre, first + j + 1, first + j);
            else
                b.Triangle(centre, first + j, first + j + 1);
        }
    };
    if (capTop) cap(profile.back(), true);
    if (capBottom) cap(profile.front(), false);
    b.mesh->name = "lathe";
    ++b.mesh->version;
    return b.mesh;
}

// Colour can come from the mesh's vertices or from the material. For the lathe shapes used here
// one of the two is white: the cup body bakes in its red and gets a white material, while the coin
// is a white mesh tinted by `color`.
GameObject* Part(const std::string& name, Transform* parent, std::shared_ptr<Mesh> mesh, Color color,
                 Vector3 at = {}, Vector3 scale = {1, 1, 1}, Vector3 euler = {}) {
    GameObject* go = CreatePrimitive(name, std::move(mesh), Color::white(), parent);
    go->GetComponent<MeshRenderer>()->material()->color = color;
    go->transform()->SetLocalPosition(at);
    go->transform()->SetLocalScale(scale);
    go->transform()->SetLocalEulerAngles(euler);
    return go;
}

// The bottom stays open and the top is capped. The inside colour adds a second wall, visible when
// the cup is lifted or tipped.
std::shared_ptr<Mesh> CupBody() {
    static auto m = Revolve(
        {{0.27f, 0.0f, 0}, {0.262f, 0.06f, 0}, {0.235f, 0.34f, 0}, {0.2f, 0.5f, 0}, {0.17f, 0.55f, 0}}, 28,
        kCupRed, true, false, kCupInside);
    return m;
}
// Sits just outside the body so the two surfaces don't coincide: at y 0.12 the body's radius is
// about 0.256 and the band's 0.259; at y 0.2 they are about 0.2485 and 0.252.
std::shared_ptr<Mesh> CupBand() {
    static auto m =
        Revolve({{0.259f, 0.12f, 0}, {0.252f, 0.2f, 0}}, 28, Color::white(), false, false, std::nullopt);
    return m;
}
// The upper edge turns in to radius 0.262 at y 0.05, where the body's radius is about 0.263, so
// the lip ends in the wall without a gap.
std::shared_ptr<Mesh> CupRim() {
    static auto m = Revolve({{0.285f, 0.0f, 0}, {0.285f, 0.035f, 0}, {0.262f, 0.05f, 0}}, 28, kCream, false,
                            false, kCupInside);
    return m;
}
// Diameter and height are both 1 and the centre is the origin, so a part's scale is its size:
// {0.3, 0.05, 0.3} is a disc 0.3 wide and 0.05 thick.
std::shared_ptr<Mesh> Coin() {
    static auto m =
        Revolve({{0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}}, 20, Color::white(), true, true, std::nullopt);
    return m;
}
// The neck is narrowest at y 0.64 with radius 0.08, then the mouth flares out again. The cash bags
// place their tie at y 0.63 to wrap that neck.
std::shared_ptr<Mesh> SackMesh() {
    static auto m = Revolve({{0.05f, 0.0f, 0},
                             {0.3f, 0.04f, 0},
                             {0.4f, 0.2f, 0},
                             {0.38f, 0.38f, 0},
                             {0.26f, 0.52f, 0},
                             {0.1f, 0.6f, 0},
                             {0.08f, 0.64f, 0},
                             {0.16f, 0.72f, 0},
                             {0.2f, 0.78f, 0},
                             {0.12f, 0.8f, 0}},
                            24, Color::white(), true, true, std::nullopt);
    return m;
}

// ---- pictures ----

using Shade = Color (*)(float x, float y);  // x, y in -1..1

// Shade is a plain function pointer and cannot capture anything, so colours have to be fixed
// inside the function passed in. That is why the step pictures have wrappers round Disc and Circle
// runs its own loop.
std::shared_ptr<Sprite> Paint(const std::string& name, int size, Shade shade) {
    auto tex = std::make_shared<Texture>(size, size);
    tex->name = name;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Samples at pixel centres, which keeps the picture symmetric: with size 96, x = 0
            // gives about -0.99 and x = 95 gives about 0.99.
            float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(size) * 2.0f - 1.0f;
            float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(size) * 2.0f - 1.0f;
            tex->SetPixel(x, y, shade(u, v));
        }
    tex->Apply();
    auto sprite = Sprite::FromTexture(tex);
    sprite->name = name;
    return sprite;
}

// A disc with a soft edge and a darker rim.
Color Disc(float x, float y, Color fill, Color rim) {
    float r = std::sqrt(x * x + y * y);
    if (r > 0.98f) return Color::clear();
    Color c = r > 0.8f ? rim : fill;
    // Alpha falls from 1 at radius 0.94 to 0 at 0.98, so r = 0.96 gives 0.5. This replaces
    // whatever alpha the rim colour had.
    if (r > 0.94f) c.a = (0.98f - r) / 0.04f;
    return c;
}

Color StepNow(float x, float y) { return Disc(x, y, Color::FromBytes(255, 250, 230), kGold); }
Color StepReached(float x, float y) { return Disc(x, y, kGold, Color::FromBytes(190, 120, 20)); }
Color StepAhead(float x, float y) {
    return Disc(x, y, Color::FromBytes(120, 124, 140), Color::FromBytes(80, 82, 96));
}

// A money bag with a dollar sign.
bool DollarSign(float x, float y) {
    // r is the radius of both bowls and w half the stroke's width. The bowls are centred r above
    // and r below the origin, so both circles pass through it and the two arcs join there into an
    // S.
    constexpr float r = 0.16f, w = 0.055f;
    auto arc = [](float px, float py, float from, float to) {
        float d = std::sqrt(px * px + py * py);
        if (std::fabs(d - r) > w) return false;
        float a = std::atan2(py, px) * 57.29578f;
        // atan2 gives -180 to 180 degrees, while the ranges run past that. Adding a turn below
        // `from` lines them up: in the range 200 to 450, 45 becomes 405 and is drawn, while 100
        // becomes 460 and is left open.
        if (a < from) a += 360.0f;
        return a >= from && a <= to;
    };
    // The upper bowl opens to the lower right, the lower one to the upper left.
    bool s = arc(x, y - r, 20.0f, 270.0f) || arc(x, y + r, 200.0f, 450.0f);
    bool bar = std::fabs(x) < 0.03f && std::fabs(y) < 0.46f;
    return s || bar;
}

Color MoneyBag(float x, float y) {
    // An ellipse centred at y = -0.25. The factor 1.3 flattens it: 0.72 across to each side but
    // about 0.63 up and down, so it reaches y = 0.38 and overlaps the knot.
    float bodyR = std::sqrt(x * x + (y + 0.25f) * (y + 0.25f) * 1.3f);
    bool knot = std::fabs(x) < 0.18f && y > 0.28f && y < 0.5f;
    bool top = std::fabs(x) < 0.32f - (y - 0.5f) * 0.4f && y >= 0.5f && y < 0.8f;
    if (bodyR > 0.72f && !knot && !top) return Color::clear();
    // Tested before the body because the two overlap between y 0.28 and 0.38, and the knot must
    // cover the bag.
    if (knot) return Color::FromBytes(150, 95, 40);
    // Dividing the coordinates by 0.9 draws the sign at nine tenths of its size, centred on the
    // body. Its bar ends near y = 0.16, below the knot.
    if (DollarSign(x / 0.9f, (y + 0.25f) / 0.9f)) return Color::FromBytes(40, 120, 50);
    // The gathered top is painted in the rim colour too, since bodyR is already above 0.85 where
    // it starts at y = 0.5.
    return bodyR > 0.64f ? Color::FromBytes(190, 130, 30) : kGold;
}

// A crying face.
Color Crying(float x, float y) {
    float r = std::sqrt(x * x + y * y);
    if (r > 0.96f) return Color::clear();
    if (r > 0.88f) return Color::FromBytes(200, 140, 20);
    auto near = [](float px, float py, float rad) { return px * px + py * py < rad * rad; };
    if (near(x + 0.32f, y - 0.2f, 0.1f) || near(x - 0.32f, y - 0.2f, 0.1f))
        return Color::FromBytes(60, 40, 30);
    bool tear = (std::fabs(x + 0.34f) < 0.07f || std::fabs(x - 0.34f) < 0.07f) && y < 0.08f && y > -0.45f;
    // Returned before the mouth is tested, so the tears run over the mouth's outer ends where they
    // meet.
    if (tear) return Color::FromBytes(90, 170, 250);
    float m = std::sqrt(x * x + (y + 0.62f) * (y + 0.62f));
    // The mouth is part of a circle centred low, at y = -0.62. Keeping only what lies above -0.42
    // leaves its upper arc, which bends down at both ends as a frown.
    if (std::fabs(m - 0.36f) < 0.05f && y > -0.42f) return Color::FromBytes(60, 40, 30);
    return Color::FromBytes(255, 214, 70);
}

// ---- effects ----

// A controller whose one state pops the object up, floats it and shrinks it away.
std::shared_ptr<AnimatorController> PopController() {
    static auto c = [] {
        auto clip = AnimationClip::Make("pop", 1.6f, false);
        clip->Scale({{0.0f, {0, 0, 0}},
                     {0.1f, {1.25f, 1.25f, 1.25f}},
                     {0.2f, {1, 1, 1}},
                     {0.8f, {1, 1, 1}},
                     {1.0f, {0, 0, 0}}})
            .Position({{0.0f, {0, 0, 0}}, {1.0f, {0, 0.35f, 0}}});
        auto m = std::make_shared<AnimatorController>("CupPop");
        m->AddState("Pop", clip);
        return m;
    }();
    return c;
}

ParticleSystem* Burst(GameObject* root, ParticleColor colors, int count, float speed, float size,
                      float gravity, float lifetime) {
    auto* ps = root->AddComponent<ParticleSystem>();
    ps->main.duration = 1.0f;
    ps->main.looping = false;
    ps->main.startLifetime = {lifetime * 0.6f, lifetime};
    ps->main.startSpeed = {speed * 0.5f, speed};
    ps->main.startSize = {size * 0.6f, size};
    ps->main.startColor = colors;
    // A negative value makes the particles drift upwards, as in the first wrong effect (-0.05) and
    // NiceEfx (-0.1).
    ps->main.gravityModifier = gravity;
    // In world space, particles already in the air stay on their course when the root moves.
    ps->main.simulationSpace = ParticleSimulationSpace::World;
    // With no steady rate, the particles come from the burst alone.
    ps->emission.rateOverTime = 0;
    ps->emission.bursts = {ParticleBurst{0, count, 1, 0.01f}};
    ps->shape.shapeType = ParticleShapeType::Sphere;
    ps->shape.radius = 0.15f;
    ps->sizeOverLifetime.enabled = true;
    ps->sizeOverLifetime.end = 0.2f;
    ps->colorOverLifetime.enabled = true;
    return ps;
}

// A symbol of two bars in the camera's view plane (x right, y up).
void Symbol(Transform* parent, bool check, Color color) {
    // The animator goes on this child and not on the root, so the pop scales the mark without
    // touching the particle system beside it.
    GameObject* mark = GameObject::Create("mark", parent);
    mark->AddComponent<Animator>()->controller = PopController();
    Transform* m = mark->transform();
    if (check) {
        // The two bars meet at their lower ends. Tilted by 40 degrees, the short one ends near
        // (-0.04, -0.14), and the long one at -35 degrees near (-0.06, -0.15), which forms the
        // corner of the tick.
        Part("short", m, Mesh::Box(), color, {-0.13f, -0.03f, 0}, {0.09f, 0.28f, 0.09f}, {0, 0, 40});
        Part("long", m, Mesh::Box(), color, {0.09f, 0.06f, 0}, {0.09f, 0.52f, 0.09f}, {0, 0, -35});
    } else {
        Part("a", m, Mesh::Box(), color, {0, 0, 0}, {0.09f, 0.5f, 0.09f}, {0, 0, 45});
        Part("b", m, Mesh::Box(), color, {0, 0, 0}, {0.09f, 0.5f, 0.09f}, {0, 0, -45});
    }
}

void RegisterEffects() {
    const Color green = Color::FromBytes(70, 210, 90), red = Color::FromBytes(235, 60, 60);
    struct Look {
        ParticleColor colors;
        int count;
        float speed, size, gravity;
    };
    const Look right[] = {
        {ParticleColor(Color::FromBytes(255, 80, 120), Color::FromBytes(80, 200, 255)), 40, 3.5f, 0.12f,
         0.6f},
        {ParticleColor(kGold, Color::FromBytes(255, 250, 200)), 34, 3.0f, 0.14f, 0.3f},
        {ParticleColor(green, Color::FromBytes(200, 255, 120)), 36, 3.2f, 0.12f, 0.5f},
    };
    // Resource names count from 1 and the array from 0. The bound must match the number of entries
    // in `right`, and the same holds for the four in `wrong`.
    for (int n = 1; n <= 3; ++n) {
        const Look look = right[n - 1];
        Resources::RegisterTemplate(
            "CupChallenge/Right/" + std::to_string(n), [look, green](GameObject* root) {
                Burst(root, look.colors, look.count, look.speed, look.size, look.gravity, 1.2f);
                Symbol(root->transform(), true, green);
            });
    }
    const Look wrong[] = {
        {ParticleColor(Color::FromBytes(150, 150, 160), Color::FromBytes(90, 90, 100)), 24, 1.2f, 0.22f,
         -0.05f},
        {ParticleColor(red, Color::FromBytes(255, 150, 90)), 26, 2.4f, 0.12f, 0.4f},
        {ParticleColor(Color::FromBytes(120, 90, 170), Color::FromBytes(60, 50, 80)), 22, 1.6f, 0.18f, 0.1f},
        {ParticleColor(Color::FromBytes(80, 80, 90), red), 28, 2.0f, 0.1f, 0.6f},
    };
    for (int n = 1; n <= 4; ++n) {
        const Look look = wrong[n - 1];
        Resources::RegisterTemplate("CupChallenge/Wrong/" + std::to_string(n), [look, red](GameObject* root) {
            Burst(root, look.colors, look.count, look.speed, look.size, look.gravity, 1.0f);
            Symbol(root->transform(), false, red);
        });
    }
    Resources::RegisterTemplate("CupChallenge/NiceEfx", [](GameObject* root) {
        ParticleSystem* ps = Burst(root, ParticleColor(kGold, Color::white()), 30, 2.2f, 0.09f, -0.1f, 1.4f);
        ps->shape.shapeType = ParticleShapeType::Hemisphere;
        ps->shape.radius = 0.3f;
        root->transform()->SetLocalEulerAngles({-90, 0, 0});  // the hemisphere opens upwards
    });
}

// ---- cup, ball, coin, cash bags ----

void RegisterCupAndBall() {
    Resources::RegisterTemplate("CupChallenge/Cup", [](GameObject* root) {
        auto* cup = root->AddComponent<Cup>();
        auto* box = root->AddComponent<BoxCollider>();
        // Spans y from -0.01 to 0.53 and is 0.52 wide, just enclosing a cup about 0.5 wide at the
        // rim. It belongs to the root, so the opening animation on the model does not move it.
        box->center = {0, 0.26f, 0};
        box->size = {0.52f, 0.54f, 0.52f};
        // The model sits in a half-scale pivot at twice its size, so the opening animation lifts
        // it by half its offsets: clear of the ball, still in view.
        GameObject* pivot = GameObject::Create("pivot", root->transform());
        pivot->transform()->SetLocalScale({0.5f, 0.5f, 0.5f});
        GameObject* model = GameObject::Create("model", pivot->transform());
        // Together with the pivot the scale is 0.5 * 1.76 = 0.88, and the rim's diameter of 0.57
        // becomes about 0.5.
        model->transform()->SetLocalScale({1.76f, 1.76f, 1.76f});  // 0.5 wide at the rim
        model->AddComponent<Animator>()->controller = AnimatorController::Cup();
        Part("body", model->transform(), CupBody(), Color::white());
        Part("band", model->transform(), CupBand(), kCream);
        Part("rim", model->transform(), CupRim(), Color::white());
        Part("knob", model->transform(), Mesh::Sphere(), kCream, {0, 0.57f, 0}, {0.13f, 0.07f, 0.13f});
        // Hangs on the root and not on the model, so the spot stays put while the cup lifts.
        // Negative z is the side where the cash bags also carry their emblems and lock.
        GameObject* efx = GameObject::Create("efxpos", root->transform());
        efx->transform()->SetLocalPosition({0, 0.95f, -0.25f});
        cup->efxpos = efx->transform();
        // Needs the NiceEfx template to be registered by the time a cup is built, which is why
        // RegisterAll runs RegisterEffects first.
        cup->niceEfx = Resources::Load<GameObject>("CupChallenge/NiceEfx");
    });
    Resources::RegisterTemplate("CupChallenge/Ball", [](GameObject* root) {
        root->AddComponent<Ball>();
        auto* ball = root->AddComponent<BallOrCashBag>();
        // The centre is at half the diameter, so the ball rests on y = 0 of its root.
        GameObject* sphere = Part("sphere", root->transform(), Mesh::Sphere(), Color::white(), {0, 0.14f, 0},
                                  {0.28f, 0.28f, 0.28f});
        // Refers to the sphere only; the shine is a separate part and keeps its white when this
        // renderer's colour changes.
        ball->ren = sphere->GetComponent<MeshRenderer>();
        Part("shine", root->transform(), Mesh::Sphere(), Color{1, 1, 1, 1}, {-0.05f, 0.21f, -0.09f},
             {0.07f, 0.07f, 0.07f});
    });
    Resources::RegisterTemplate("CupChallenge/PigCash", [](GameObject* root) {
        Part("coin", root->transform(), Coin(), kGold, {}, {0.3f, 0.05f, 0.3f});
        // Slightly thicker than the coin and raised by 0.001, so its top stands at 0.027 against
        // the coin's 0.025 and stays visible.
        Part("face", root->transform(), Coin(), Color::FromBytes(255, 226, 120), {0, 0.001f, 0},
             {0.2f, 0.052f, 0.2f});
        auto* box = root->AddComponent<BoxCollider>();
        box->size = {0.28f, 0.05f, 0.28f};
        auto* body = root->AddComponent<Rigidbody>();
        body->mass = 0.05f;
        body->drag = 0.5f;
        body->angularDrag = 3.0f;
    });
}

// A stack of notes with a paper band.
void NoteStack(Transform* parent, int notes, Vector3 at, float turn) {
    GameObject* stack = GameObject::Create("stack", parent);
    stack->transform()->SetLocalPosition(at);
    stack->transform()->SetLocalEulerAngles({0, turn, 0});
    for (int i = 0; i < notes; ++i)
        Part("note", stack->transform(), Mesh::Box(), i % 2 ? kNote : kNoteDark,
             {0, 0.03f + 0.05f * static_cast<float>(i), 0}, {0.5f, 0.045f, 0.24f});
    // Height and centre are matched so the band starts at y = 0 for any count. Three notes give a
    // height of 0.17 centred at 0.085, a little above the top note at about 0.15.
    Part("band", stack->transform(), Mesh::Box(), kCream, {0, 0.025f * static_cast<float>(notes) + 0.01f, 0},
         {0.1f, 0.05f * static_cast<float>(notes) + 0.02f, 0.25f});
}

void CoinPile(Transform* parent, int coins, float radius, float y) {
    for (int i = 0; i < coins; ++i) {
        float a = kTau * static_cast<float>(i) / static_cast<float>(coins);
        // Every third coin, starting with the first, is pulled in to 0.3 of the radius so the
        // middle of the ring is not empty.
        float r = radius * (i % 3 == 0 ? 0.3f : 1.0f);
        Part("coin", parent, Coin(), kGold,
             {r * std::cos(a), y + 0.03f * static_cast<float>(i % 4), r * std::sin(a)}, {0.2f, 0.035f, 0.2f},
             {static_cast<float>((i * 37) % 30) - 15.0f, 0, static_cast<float>((i * 53) % 30) - 15.0f});
    }
}

void RegisterCashBags() {
    for (int n = 1; n <= kChallenges; ++n) {
        Resources::RegisterTemplate("CupChallenge/CashBag/cash_" + std::to_string(n), [n](GameObject* root) {
            root->AddComponent<BallOrCashBag>();
            // The offset set in each case is measured from the bag's root and lies above its
            // tallest part, so it has to grow with the model: the plain sack is 0.8 high and uses
            // 1.05.
            auto* label = root->AddComponent<CashShow>();
            Transform* t = root->transform();
            switch (n) {
                case 1:
                    NoteStack(t, 3, {0, 0, 0}, 0);
                    label->offset = {0, 0.55f, 0};
                    break;
                case 2:
                    NoteStack(t, 4, {-0.16f, 0, 0}, 8);
                    NoteStack(t, 3, {0.2f, 0, 0.05f}, -12);
                    label->offset = {0, 0.6f, 0};
                    break;
                case 3:
                    Part("sack", t, SackMesh(), kSack);
                    Part("tie", t, Mesh::Sphere(), Color::FromBytes(150, 95, 40), {0, 0.63f, 0},
                         {0.17f, 0.05f, 0.17f});
                    // Turned 90 degrees about x so the flat side faces -z, and set so its front
                    // just breaks through the sack, whose radius at this height is about 0.393.
                    Part("emblem", t, Coin(), kGold, {0, 0.26f, -0.38f}, {0.22f, 0.03f, 0.22f}, {90, 0, 0});
                    label->offset = {0, 1.05f, 0};
                    break;
                case 4: {
                    GameObject* sack = Part("sack", t, SackMesh(), kSack, {}, {1.2f, 1.15f, 1.2f});
                    // A child of the sack, so it takes on the larger scale and still meets the
                    // neck. The emblem below hangs on the root instead and stays round.
                    Part("tie", sack->transform(), Mesh::Sphere(), Color::FromBytes(150, 95, 40),
                         {0, 0.63f, 0}, {0.17f, 0.05f, 0.17f});
                    Part("emblem", t, Coin(), kGold, {0, 0.3f, -0.46f}, {0.26f, 0.03f, 0.26f}, {90, 0, 0});
                    CoinPile(t, 7, 0.55f, 0.02f);
                    label->offset = {0, 1.2f, 0};
                    break;
                }
                default: {
                    // A chest of gold.
                    Part("chest", t, Mesh::Box(), Color::FromBytes(130, 78, 40), {0, 0.2f, 0},
                         {0.9f, 0.4f, 0.55f});
                    Part("trim", t, Mesh::Box(), kGold, {0, 0.2f, 0}, {0.94f, 0.08f, 0.59f});
                    Part("lock", t, Mesh::Box(), kGold, {0, 0.3f, -0.28f}, {0.12f, 0.14f, 0.04f});
                    GameObject* heap =
                        Part("heap", t, Mesh::Sphere(), kGold, {0, 0.42f, 0}, {0.82f, 0.3f, 0.48f});
                    (void)heap;
                    // Starts at y 0.5 so the coins lie about the top of the heap, which reaches
                    // 0.57, and not on the ground.
                    CoinPile(t, 10, 0.3f, 0.5f);
                    NoteStack(t, 3, {0.62f, 0, -0.1f}, 20);
                    label->offset = {0, 1.0f, 0};
                    break;
                }
            }
        });
    }
}

}  // namespace

// Stops at the first field that fails, logs one error naming the file and field, and returns null,
// so a caller gets either a complete set or nothing.
std::shared_ptr<CupChallengeData> ParseLevelData(const nlohmann::json& data, std::string_view file) {
    auto bad = [file](const char* field, const std::string& why) {
        Log::Error(std::string(file) + ": " + field + " " + why);
        return nullptr;
    };
    if (!data.is_object()) return bad("(file)", "is not an object");
    // Returns null both for an absent key and for a value of another type, such as "3" in quotes.
    // The pointer refers into `data` and is valid only as long as that is.
    auto number = [&data](const char* key) -> const nlohmann::json* {
        auto it = data.find(key);
        return it != data.end() && it->is_number() ? &*it : nullptr;
    };
    auto data_ = std::make_shared<CupChallengeData>();
    // The limit of 10 cups matches the last index of CameraDepths, and 10 balls match the number
    // of BallColors; raise them together.
    struct Whole {
        const char* key;
        std::int32_t* out;
        int lo, hi;
    } wholes[] = {{"cupNums", &data_->cupNums, 2, 10},
                  {"ballNums", &data_->ballNums, 1, 10},
                  {"捣乱次数", &data_->捣乱次数, 0, 100}};
    for (const Whole& w : wholes) {
        const nlohmann::json* v = number(w.key);
        if (!v) return bad(w.key, "is missing or not a number");
        // Read as a double so the checks run before narrowing: 3.0 passes as 3, while 3.5 and 1e20
        // are refused instead of being cut or overflowing.
        const double d = v->get<double>();
        if (!std::isfinite(d) || std::floor(d) != d || d < w.lo || d > w.hi)
            return bad(w.key, "= " + v->dump() + " is not a whole number from " + std::to_string(w.lo) +
                                  " to " + std::to_string(w.hi));
        *w.out = static_cast<std::int32_t>(d);
    }
    // The interval may be 0, but the other two must be at least 0.05. All three allow up to and
    // including 10.
    struct Seconds {
        const char* key;
        float* out;
        double lo;
    } seconds[] = {{"捣乱时间间隔", &data_->捣乱时间间隔, 0.0},
                   {"运动快慢", &data_->运动快慢, 0.05},
                   {"杯子遮挡时间", &data_->杯子遮挡时间, 0.05}};
    for (const Seconds& s : seconds) {
        const nlohmann::json* v = number(s.key);
        if (!v) return bad(s.key, "is missing or not a number");
        const double d = v->get<double>();
        if (!std::isfinite(d) || d < s.lo || d > 10.0)
            return bad(s.key,
                       "= " + v->dump() + " is out of " + std::to_string(s.lo).substr(0, 4) + " ... 10 s");
        *s.out = static_cast<float>(d);
    }
    data_->name = std::string(file);
    return data_;
}

void RegisterLevelData() {
    for (int n = 1; n <= kChallenges; ++n) {
        const std::string path = "CupChallenge/LevelData/" + std::to_string(n) + "/1";
        // The same path serves as the asset's key and as the JSON path; the folder and extension
        // are added only for error messages. A file that cannot be loaded yields null.
        Resources::Register<CupChallengeData>(path, [path]() -> std::shared_ptr<CupChallengeData> {
            const nlohmann::json* data = Resources::LoadJson(path);
            if (!data) return nullptr;
            return ParseLevelData(*data, "assets/" + path + ".json");
        });
    }
}

void RegisterAll() {
    // Later calls return at once, so each scene that needs these assets can call this without
    // registering them twice.
    static bool done = false;
    if (done) return;
    done = true;
    RegisterEffects();
    RegisterCupAndBall();
    RegisterCashBags();
    RegisterLevelData();
}

// Index i here and in BallColorNames means the same ball, and ColorOrder holds such indices. A new
// colour needs an entry in all three.
const std::vector<Color>& BallColors() {
    static const std::vector<Color> colors = {
        Color::FromBytes(235, 64, 64),   Color::FromBytes(60, 120, 235),  Color::FromBytes(70, 200, 90),
        Color::FromBytes(250, 214, 50),  Color::FromBytes(160, 80, 220),  Color::FromBytes(250, 140, 40),
        Color::FromBytes(250, 120, 190), Color::FromBytes(245, 245, 245), Color::FromBytes(60, 215, 225),
        Color::FromBytes(140, 90, 50)};
    return colors;
}

const std::vector<std::string>& BallColorNames() {
    static const std::vector<std::string> names = {"Red",    "Blue", "Green", "Yellow", "Purple",
                                                   "Orange", "Pink", "White", "Cyan",   "Brown"};
    return names;
}

// Each index from 0 to 9 appears once. The order begins with 7, so it runs White, Red, Blue and so
// on.
std::vector<int> ColorOrder() { return {7, 0, 1, 2, 3, 4, 5, 6, 8, 9}; }

// Indexed by the number of cups: 2 gives 1.0 and 10 gives -6.2. ParseLevelData keeps cupNums
// within 2 to 10, which stays inside the eleven entries.
std::vector<float> CameraDepths() {
    // Entries 0 and 1 are never used (two cups at least); wider rows stand further back.
    return {0.0f, 0.0f, 1.0f, 0.2f, -0.8f, -1.2f, -1.6f, -2.8f, -3.9f, -5.0f, -6.2f};
}

// The positions carry the meaning: 0 is the current step, 1 a reached one, 2 one still ahead. The
// vector is copied on return, but the sprites in it are shared.
std::vector<std::shared_ptr<Sprite>> StepPictures() {
    static const std::vector<std::shared_ptr<Sprite>> pictures = {Paint("cup_step_now", 96, StepNow),
                                                                  Paint("cup_step_reached", 96, StepReached),
                                                                  Paint("cup_step_ahead", 96, StepAhead)};
    return pictures;
}

std::shared_ptr<Sprite> CashIcon() {
    static auto s = Paint("cup_cash_icon", 192, MoneyBag);
    return s;
}

std::shared_ptr<Sprite> CryIcon() {
    static auto s = Paint("cup_cry_icon", 192, Crying);
    return s;
}

// Paints a new texture on each call, so keep the result instead of asking again for the same
// colour. Passing one colour as both fill and rim leaves a plain disc with a soft edge.
std::shared_ptr<Sprite> Circle(Color color) {
    auto tex = std::make_shared<Texture>(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            float u = (static_cast<float>(x) + 0.5f) / 32.0f - 1.0f,
                  v = (static_cast<float>(y) + 0.5f) / 32.0f - 1.0f;
            tex->SetPixel(x, y, Disc(u, v, color, color));
        }
    tex->Apply();
    return Sprite::FromTexture(tex);
}

// The profile starts on the axis, so its first stretch already forms the underside and no bottom
// cap is asked for. The top cap lies at y = 0, level with the table's origin.
std::shared_ptr<Mesh> TableMesh() {
    static auto m =
        Revolve({{0.0f, -0.08f, 0}, {3.2f, -0.08f, 0}, {3.3f, -0.04f, 0}, {3.3f, 0.0f, 0}, {3.2f, 0.0f, 0}},
                48, Color::white(), true, false, std::nullopt);
    return m;
}

// A quarter circle in 7.5 degree steps, from radius 1 at y = 0 up to the pole, gives a unit dome
// that is open below. The mesh is new on each call because the colours vary.
std::shared_ptr<Mesh> Shell(Color outside, std::optional<Color> inside) {
    std::vector<Vector3> profile;
    for (int i = 0; i <= 12; ++i) {
        float a = 1.5707963f * static_cast<float>(i) / 12.0f;
        profile.push_back({std::cos(a), std::sin(a), 0});
    }
    return Revolve(profile, 32, outside, false, false, inside);
}

// Asks for both caps, but Revolve adds one only at an end whose radius is above zero. The profile
// must have points and run bottom to top.
std::shared_ptr<Mesh> Lathe(const std::vector<Vector3>& profile, int segments, Color color) {
    return Revolve(profile, segments, color, true, true, std::nullopt);
}

}  // namespace cup_assets
