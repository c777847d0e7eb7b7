// The line's templates built in code: notes and coins per level, seal slots, the level-3
// shelves, the cash label; and the scaled meshes of the line's parts.
#include "scenes/line_assets.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "effects/ui_style.h"
#include "line/Dollor.h"
#include "line/PrintMachine.h"
#include "shell/Waiting.h"
#include "platform/graphics.h"
#include "platform/physics.h"
#include "platform/ui.h"
#include "scenes/seal_sprites.h"

namespace line_assets {

namespace {
constexpr int kFaces[] = {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000, 50000};

// Note and coin pictures: the face fills the texture above the edge strip (the lowest kEdge of
// its height), which the sides of a sheet or coin show, so a stack reads as layers of paper.
constexpr float kEdge = 0.125f;

// Adds a quad a-b-c-d (Cross(b - a, c - a) outward) with its own normal and uvs.
void Quad(Mesh& m, Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector3 n, Vector2 ua, Vector2 ub, Vector2 uc,
          Vector2 ud) {
    const auto i = static_cast<std::uint32_t>(m.vertices.size());
    m.vertices.insert(m.vertices.end(), {a, b, c, d});
    m.normals.insert(m.normals.end(), {n, n, n, n});
    m.uv.insert(m.uv.end(), {ua, ub, uc, ud});
    m.indices.insert(m.indices.end(), {i, i + 1, i + 2, i, i + 2, i + 3});
}

Vector2 FaceUv(float u, float v) { return {u, kEdge + (1 - kEdge) * v}; }

// A sheet: its top and bottom show the face, its four sides the edge strip.
std::shared_ptr<Mesh> NoteMesh(float length, float width, float height) {
    auto mesh = std::make_shared<Mesh>();
    const float x = length * 0.46f, y = height * 0.45f, z = width * 0.45f;
    Mesh& m = *mesh;
    // Bottom, sides, top: the runs a stack leaves out where sheets touch.
    Quad(m, {-x, -y, -z}, {x, -y, -z}, {x, -y, z}, {-x, -y, z}, {0, -1, 0}, FaceUv(1, 0), FaceUv(0, 0),
         FaceUv(0, 1), FaceUv(1, 1));
    m.sidesFirst = static_cast<std::uint32_t>(m.indices.size());
    const Vector2 e0{0, 0.01f}, e1{1, 0.01f}, e2{1, kEdge - 0.01f}, e3{0, kEdge - 0.01f};
    Quad(m, {-x, -y, z}, {x, -y, z}, {x, y, z}, {-x, y, z}, {0, 0, 1}, e0, e1, e2, e3);
    Quad(m, {-x, -y, -z}, {-x, y, -z}, {x, y, -z}, {x, -y, -z}, {0, 0, -1}, e0, e3, e2, e1);
    Quad(m, {x, -y, -z}, {x, y, -z}, {x, y, z}, {x, -y, z}, {1, 0, 0}, e0, e3, e2, e1);
    Quad(m, {-x, -y, -z}, {-x, -y, z}, {-x, y, z}, {-x, y, -z}, {-1, 0, 0}, e0, e1, e2, e3);
    m.sidesEnd = static_cast<std::uint32_t>(m.indices.size());
    // Top (+y), read by the camera that looks down the line towards -z: the face's right along
    // -x and its top along -z. Cross((0,0,1),(1,0,0)) = +y.
    Quad(m, {-x, y, -z}, {-x, y, z}, {x, y, z}, {x, y, -z}, {0, 1, 0}, FaceUv(1, 1), FaceUv(1, 0),
         FaceUv(0, 0), FaceUv(0, 1));
    // From above, the eye's quadrant sees two sides at most: +x +z, -x +z, -x -z, +x -z.
    const std::uint32_t side = m.sidesFirst, plusZ = side, minusZ = side + 6, plusX = side + 12,
                        minusX = side + 18;
    const std::uint32_t top = m.sidesEnd;
    m.aroundFirst = static_cast<std::uint32_t>(m.indices.size());
    m.aroundRuns = 4;
    const std::uint32_t runs[4][3] = {
        {plusX, plusZ, top}, {minusX, plusZ, top}, {minusX, minusZ, top}, {plusX, minusZ, top}};
    for (const auto& run : runs)
        for (std::uint32_t from : run) {
            const std::vector<std::uint32_t> quad(m.indices.begin() + from, m.indices.begin() + from + 6);
            m.indices.insert(m.indices.end(), quad.begin(), quad.end());
        }
    m.aroundLength = 18;
    mesh->name = "note";
    ++mesh->version;
    return mesh;
}

// Past a round mesh's three runs: for each of its `segments` sectors, the sides that can face
// an eye above the top from there (the sector and a quarter turn on either side: the facing
// ones lie within a quarter turn of the eye's azimuth), then the top faces. `wall` holds six
// indices per sector, from +x toward +z.
void AddAroundRuns(Mesh& m, const std::vector<std::uint32_t>& wall, std::uint32_t topFirst,
                   std::uint32_t topEnd, int segments) {
    const int reach = (segments + 3) / 4;
    m.aroundFirst = static_cast<std::uint32_t>(m.indices.size());
    m.aroundRuns = static_cast<std::uint32_t>(segments);
    for (int k = 0; k < segments; ++k) {
        for (int s = k - reach; s <= k + reach; ++s) {
            const auto at = wall.begin() + 6 * (((s % segments) + segments) % segments);
            m.indices.insert(m.indices.end(), at, at + 6);
        }
        const std::vector<std::uint32_t> top(m.indices.begin() + topFirst, m.indices.begin() + topEnd);
        m.indices.insert(m.indices.end(), top.begin(), top.end());
    }
    m.aroundLength = static_cast<std::uint32_t>(2 * reach + 1) * 6 + (topEnd - topFirst);
}

// A coin of `segments` sides: the caps show the round face, the rim the reeded edge strip
// (smooth, its vertices shared round the rim). Cheap on purpose: a big grid holds thousands.
std::shared_ptr<Mesh> CoinMesh(float radius, float height, int segments) {
    auto mesh = std::make_shared<Mesh>();
    Mesh& m = *mesh;
    const float y = height * 0.5f;
    constexpr float kTau = 6.2831853f;
    for (int s = 0; s <= segments; ++s) {
        const float a = kTau * static_cast<float>(s) / static_cast<float>(segments);
        const Vector3 n{std::cos(a), 0, std::sin(a)};
        const float u = static_cast<float>(s) / static_cast<float>(segments) * 4.0f;
        m.vertices.insert(m.vertices.end(), {n * radius + Vector3{0, -y, 0}, n * radius + Vector3{0, y, 0}});
        m.normals.insert(m.normals.end(), {n, n});
        m.uv.insert(m.uv.end(), {Vector2{u, 0.01f}, Vector2{u, kEdge - 0.01f}});
    }
    std::vector<std::uint32_t> rim, caps[2];
    for (int s = 0; s < segments; ++s) {
        const auto b0 = static_cast<std::uint32_t>(2 * s), t0 = b0 + 1, b1 = b0 + 2, t1 = b0 + 3;
        // Up then round: Cross(up, round) points out.
        rim.insert(rim.end(), {b0, t0, t1, b0, t1, b1});
    }
    for (int side = 0; side < 2; ++side) {
        const float h = side == 0 ? y : -y;
        const Vector3 n{0, side == 0 ? 1.0f : -1.0f, 0};
        const auto first = static_cast<std::uint32_t>(m.vertices.size());
        for (int s = 0; s < segments; ++s) {
            const float a = kTau * static_cast<float>(s) / static_cast<float>(segments);
            m.vertices.push_back({std::cos(a) * radius, h, std::sin(a) * radius});
            m.normals.push_back(n);
            // Upright for the camera looking towards -z (its right is -x).
            m.uv.push_back(FaceUv(0.5f - 0.5f * std::cos(a), 0.5f - 0.5f * std::sin(a)));
        }
        for (int s = 1; s + 1 < segments; ++s) {
            const auto a = first, b = first + static_cast<std::uint32_t>(s), c = b + 1;
            // The round goes from +x toward +z: (a, c, b) faces up, (a, b, c) down.
            if (side == 0)
                caps[0].insert(caps[0].end(), {a, c, b});
            else
                caps[1].insert(caps[1].end(), {a, b, c});
        }
    }
    // Bottom, rim, top: the runs a stack leaves out where coins touch.
    m.indices = caps[1];
    m.sidesFirst = static_cast<std::uint32_t>(m.indices.size());
    m.indices.insert(m.indices.end(), rim.begin(), rim.end());
    m.sidesEnd = static_cast<std::uint32_t>(m.indices.size());
    m.indices.insert(m.indices.end(), caps[0].begin(), caps[0].end());
    AddAroundRuns(m, rim, m.sidesEnd, static_cast<std::uint32_t>(m.indices.size()), segments);
    mesh->name = "coin";
    ++mesh->version;
    return mesh;
}

// The flat rim a coin is stamped out with: a washer of `segments` sides, its top and its outer
// wall smooth with their vertices shared round the ring. No inner wall: the coin inside it is
// wider than the hole and hides it.
std::shared_ptr<Mesh> RimMesh(float outer, float inner, float height, int segments) {
    auto mesh = std::make_shared<Mesh>();
    Mesh& m = *mesh;
    const float y = height * 0.5f;
    constexpr float kTau = 6.2831853f;
    const Vector2 uv{0.5f, 0.5f};
    for (int s = 0; s <= segments; ++s) {
        const float a = kTau * static_cast<float>(s) / static_cast<float>(segments);
        const Vector3 d{std::cos(a), 0, std::sin(a)}, up{0, y, 0};
        // Top ring (inner, outer), then the wall (bottom, top).
        m.vertices.insert(m.vertices.end(), {d * inner + up, d * outer + up, d * outer - up, d * outer + up});
        m.normals.insert(m.normals.end(), {Vector3{0, 1, 0}, Vector3{0, 1, 0}, d, d});
        m.uv.insert(m.uv.end(), {uv, uv, uv, uv});
    }
    // The wall first, then the top: a stack of rims leaves out the tops they cover.
    for (int s = 0; s < segments; ++s) {
        const auto b0 = static_cast<std::uint32_t>(4 * s + 2), t0 = b0 + 1, b1 = b0 + 4, t1 = b0 + 5;
        m.indices.insert(m.indices.end(), {b0, t0, t1, b0, t1, b1});
    }
    m.sidesEnd = static_cast<std::uint32_t>(m.indices.size());
    for (int s = 0; s < segments; ++s) {
        const auto i0 = static_cast<std::uint32_t>(4 * s), o0 = i0 + 1, i1 = i0 + 4, o1 = i0 + 5;
        // The round goes from +x toward +z: (i0, i1, o1) faces up; the wall as the coin's.
        m.indices.insert(m.indices.end(), {i0, i1, o1, i0, o1, o0});
    }
    const std::vector<std::uint32_t> wall(m.indices.begin(), m.indices.begin() + m.sidesEnd);
    AddAroundRuns(m, wall, m.sidesEnd, static_cast<std::uint32_t>(m.indices.size()), segments);
    mesh->name = "coin rim";
    ++mesh->version;
    return mesh;
}

// A coin and its rim with eight-sided stand-ins for where they are small: below 12 pixels
// across, eight sides move the coin's outline by less than half a pixel. The rim switches no
// later than the coin (at the same pixels per unit), so a coarse coin never shows through a
// fine rim's hole.
constexpr int kCoinSides = 12, kFarCoinSides = 8;
constexpr float kFarCoinPixels = 12.0f;

std::shared_ptr<Mesh> DetailedCoin(float radius, float height) {
    auto coin = CoinMesh(radius, height, kCoinSides);
    coin->coarser = CoinMesh(radius, height, kFarCoinSides);
    coin->coarserBelow = kFarCoinPixels;
    return coin;
}

std::shared_ptr<Mesh> DetailedRim(float outer, float inner, float height, float coinRadius,
                                  float coinHeight) {
    auto rim = RimMesh(outer, inner, height, kCoinSides);
    rim->coarser = RimMesh(outer, inner, height, kFarCoinSides);
    const float coinSize = Vector3{coinRadius, coinHeight * 0.5f, coinRadius}.magnitude();
    rim->coarserBelow = kFarCoinPixels * rim->bounds().extents.magnitude() / coinSize;
    return rim;
}

// A colour scaled in brightness, opaque.
Color Dim(Color c, float k) {
    return {std::min(1.0f, c.r * k), std::min(1.0f, c.g * k), std::min(1.0f, c.b * k), 1};
}

Color MixColor(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1};
}

// A banknote's face: paper tinted with the denomination's colour, a guilloche border and
// rosette, the oval medallion and the numeral large on the right and small in the corners; the
// strip below shows the paper edge with a line of the face colour. Blank paper for value 0.
std::shared_ptr<Texture> DrawNote(const std::string& label, Color tint, bool blank) {
    const int W = 256, H = 128;
    const float E = kEdge * H;
    ui_style::Raster img(W, H);
    const Color paper = Color::FromBytes(246, 243, 228);
    const Color base = blank ? paper : MixColor(tint, paper, 0.45f);
    const Color ink = MixColor(tint, ui_style::kInk, 0.55f);
    const float cx = W * 0.5f, cy = E + (H - E) * 0.5f, hw = W * 0.5f, hh = (H - E) * 0.5f;
    using namespace ui_style::sdf;
    img.Shade([&](float, float y) { return y < E ? -1.0f : 1.0f; },
              [&](float, float y) { return std::abs(y - E * 0.5f) < 1.2f && !blank ? tint : paper; });
    img.Paint([&](float, float y) { return y < 1.5f || y > E - 1.0f ? -1.0f : 1.0f; }, Dim(paper, 0.82f));
    img.Shade([&](float x, float y) { return RoundBox(x, y, cx, cy, hw, hh, 2); },
              [&](float x, float y) {
                  // Fine wavy lines over the face (guilloche), stronger towards the border.
                  const float wave = std::sin(y * 0.9f + 4.0f * std::sin(x * 0.07f)) * 0.5f + 0.5f;
                  return MixColor(base, ink, blank ? 0.0f : 0.08f * wave);
              });
    if (blank) {
        img.Paint(
            [&](float x, float y) { return std::abs(RoundBox(x, y, cx, cy, hw - 8, hh - 8, 6)) - 0.8f; },
            Color{0.82f, 0.8f, 0.72f, 1});
        return img.ToTexture("paper");
    }
    // The frame: a thick line, a thin one inside, a band of rosettes between them.
    img.Paint([&](float x, float y) { return std::abs(RoundBox(x, y, cx, cy, hw - 5, hh - 5, 6)) - 2.2f; },
              ink);
    img.Paint([&](float x, float y) { return std::abs(RoundBox(x, y, cx, cy, hw - 13, hh - 13, 5)) - 0.8f; },
              ink);
    img.Paint(
        [&](float x, float y) {
            const float d = std::abs(RoundBox(x, y, cx, cy, hw - 9, hh - 9, 5));
            const float beads = std::sin(x * 0.55f) * std::sin(y * 0.55f);
            return d - 1.6f - (beads > 0 ? 0.8f : -2.0f);
        },
        Color{ink.r, ink.g, ink.b, 0.55f});
    // The medallion with its rosette (petals of a rose curve).
    const float mx = W * 0.27f, my = cy;
    img.Paint([&](float x, float y) { return Circle(x, y, mx, my, 34); }, MixColor(base, paper, 0.6f));
    img.Paint(
        [&](float x, float y) {
            const float dx = x - mx, dy = y - my, r = std::hypot(dx, dy), a = std::atan2(dy, dx);
            const float rose = 26.0f * std::abs(std::cos(4.0f * a)) + 4.0f;
            return std::min(std::abs(r - rose) - 0.9f, std::abs(r - 30.0f) - 1.2f);
        },
        ink);
    img.Paint([&](float x, float y) { return Circle(x, y, mx, my, 8); }, tint);
    // The numerals: large on the right, small in two corners.
    img.PaintCoverage(ui_style::TextCoverage(label, W, H, W * 0.68f + 1, cy - 1, 120, 58), Dim(ink, 0.6f));
    img.PaintCoverage(ui_style::TextCoverage(label, W, H, W * 0.68f, cy, 120, 58), ink);
    img.PaintCoverage(ui_style::TextCoverage(label, W, H, W - 30, H - 24, 34, 16), ink);
    img.PaintCoverage(ui_style::TextCoverage(label, W, H, 30, E + 16, 34, 16), ink);
    return img.ToTexture("note " + label);
}

// A coin's face: a metal disc of the denomination's tint with a raised rim, a ring of beads and
// the numeral embossed; the strip below is the reeded edge. Blank metal for the uncut coin.
std::shared_ptr<Texture> DrawCoin(const std::string& label, Color tint, bool blank) {
    const int W = 128, H = 146;
    const float E = H - 128.0f;  // 128 x 128 face over the strip
    ui_style::Raster img(W, H);
    const Color gold = Color::FromBytes(236, 190, 72);
    const Color metal = blank ? Color::FromBytes(200, 200, 192) : MixColor(tint, gold, 0.55f);
    using namespace ui_style::sdf;
    img.Shade(
        [&](float, float y) { return y < E ? -1.0f : 1.0f; },
        [&](float x, float) { return static_cast<int>(x / 4) % 2 ? Dim(metal, 0.7f) : Dim(metal, 1.05f); });
    const float cx = W * 0.5f, cy = E + 64;
    img.Shade([&](float, float y) { return y < E ? 1.0f : -1.0f; },
              [&](float x, float y) {
                  const float r = std::hypot(x - cx, y - cy) / 64.0f;
                  return metal * (1.05f - 0.2f * r);
              });
    img.Paint([&](float x, float y) { return std::abs(Circle(x, y, cx, cy, 56)) - 3.0f; }, Dim(metal, 0.6f));
    img.Paint([&](float x, float y) { return std::abs(Circle(x, y, cx, cy, 60)) - 1.5f; }, Dim(metal, 1.2f));
    if (blank) return img.ToTexture("coin blank");
    for (int i = 0; i < 24; ++i) {
        const float a = static_cast<float>(i) * 6.2831853f / 24.0f;
        const float bx = cx + std::cos(a) * 47, by = cy + std::sin(a) * 47;
        img.Paint([&](float x, float y) { return Circle(x, y, bx, by, 2.2f); }, Dim(metal, 0.65f));
    }
    img.PaintCoverage(ui_style::TextCoverage(label, W, H, cx + 1.5f, cy - 1.5f, 72, 44), Dim(metal, 0.45f));
    img.PaintCoverage(ui_style::TextCoverage(label, W, H, cx, cy, 72, 44), Dim(metal, 1.25f));
    return img.ToTexture("coin " + label);
}

// Pictures are drawn once per label and colour and shared by every level scene after.
std::shared_ptr<Texture> Picture(bool coin, const std::string& label, Color tint, bool blank) {
    static std::map<std::tuple<bool, std::string, float, float, float, bool>, std::shared_ptr<Texture>> cache;
    auto& t = cache[std::make_tuple(coin, label, tint.r, tint.g, tint.b, blank)];
    if (!t) t = coin ? DrawCoin(label, tint, blank) : DrawNote(label, tint, blank);
    return t;
}
std::shared_ptr<Texture> NoteTexture(const std::string& label, Color tint, bool blank) {
    return Picture(false, label, tint, blank);
}
std::shared_ptr<Texture> CoinTexture(const std::string& label, Color tint, bool blank) {
    return Picture(true, label, tint, blank);
}

// The face part of a seal slot: a sprite renderer lying on the slot, facing the slot's up.
SpriteRenderer* SlotFace(Transform* slot, float length, float width) {
    // The stamp's block: a rounded pad of dark rubber under the face.
    CreatePrimitive("frame", BevelBoxMesh({length * 0.9f, 0.03f, width * 0.9f}, 0.012f),
                    Color{0.26f, 0.24f, 0.3f}, slot);
    GameObject* face = GameObject::Create("face", slot);
    face->transform()->SetAsFirstSibling();
    face->transform()->SetLocalPosition({0, 0.03f, 0});
    // Lying on the slot, its top towards the cash box: upright for the camera over the paper.
    face->transform()->SetLocalRotation(Quaternion::Euler(90, 180, 0));
    float scale = std::min(length, width) * 0.85f / 0.64f;
    face->transform()->SetLocalScale({scale, scale, 1});
    return face->AddComponent<SpriteRenderer>();
}

void RegisterShelf(const LevelRules& rules, int k) {
    const std::string path =
        "PrintShelf/Level_" + std::to_string(rules.level) + "/shelf_" + std::to_string(k);
    const int columns = rules.shelves[static_cast<std::size_t>(k - 1)][0];
    const int rows = rules.shelves[static_cast<std::size_t>(k - 1)][1];
    const float len = rules.钱长度, wid = rules.钱宽度;
    Resources::RegisterTemplate(path, [columns, rows, len, wid](GameObject* root) {
        // The drum, its axis along x over the columns.
        GameObject* drum = CreatePrimitive(
            "drum", CylinderMesh(kShelfRadius - 0.03f, static_cast<float>(columns) * len + 0.1f),
            Color{0.42f, 0.45f, 0.52f}, root->transform());
        drum->transform()->SetLocalPosition({static_cast<float>(columns - 1) * len * 0.5f, 0, 0});
        drum->transform()->SetLocalRotation(Quaternion::Euler(0, 0, 90));
        // Slots in row-major order, the order the seal machine reads them in.
        for (int r = 1; r <= rows; ++r) {
            Quaternion turn =
                Quaternion::Euler(360.0f / static_cast<float>(rows) * static_cast<float>(r - 1), 0, 0);
            Quaternion back = Quaternion::Inverse(turn);
            Vector3 radial = back * Vector3{0, -kShelfRadius, 0};
            for (int c = 1; c <= columns; ++c) {
                GameObject* slot = GameObject::Create("slot_" + std::to_string(r) + "_" + std::to_string(c),
                                                      root->transform());
                slot->transform()->SetLocalPosition({static_cast<float>(c - 1) * len, radial.y, radial.z});
                slot->transform()->SetLocalRotation(back * Quaternion::Euler(180, 0, 0));
                auto* part = slot->AddComponent<MachinePart>();
                part->spriteRenderer = SlotFace(slot->transform(), len, wid);
            }
        }
    });
}

}  // namespace

Color FaceColor(int value) {
    // Greens for small notes through blues and purples to golds for the largest.
    static const Color palette[] = {{0.62f, 0.82f, 0.55f}, {0.45f, 0.75f, 0.45f}, {0.35f, 0.68f, 0.52f},
                                    {0.30f, 0.62f, 0.70f}, {0.32f, 0.52f, 0.80f}, {0.45f, 0.42f, 0.82f},
                                    {0.62f, 0.38f, 0.78f}, {0.78f, 0.36f, 0.62f}, {0.86f, 0.40f, 0.42f},
                                    {0.90f, 0.52f, 0.30f}, {0.92f, 0.66f, 0.25f}, {0.95f, 0.78f, 0.22f},
                                    {0.85f, 0.85f, 0.30f}, {0.70f, 0.88f, 0.85f}, {0.98f, 0.90f, 0.55f}};
    for (int i = 0; i < 15; ++i)
        if (kFaces[i] == value) return palette[i];
    return Color::white();
}

void RegisterAll() {
    static bool done = false;
    if (done) return;
    done = true;
    seal_sprites::RegisterAll();
    for (int level = 1; level <= 4; ++level) {
        const LevelRules& rules = LevelRules::For(level);
        if (rules.press != LevelRules::Press::drum) continue;
        for (std::size_t k = 1; k <= rules.shelves.size(); ++k) RegisterShelf(rules, static_cast<int>(k));
    }
}

Tarnwick::Pooling::Poolable* NoteTemplate(const LevelRules& rules) {
    std::string path = "Notes/Level_" + std::to_string(rules.level);
    if (!Resources::Has(path)) {
        const float length = rules.钱长度, width = rules.钱宽度, height = rules.钱高度;
        const bool coin = rules.coins;
        Resources::RegisterTemplate(path, [faces = rules.noteFaces, coin, length, width, height,
                                           level = rules.level](GameObject* root) {
            root->tag = "Dollor";
            root->SetLayer(Dollor::kLayerLine);
            auto* box = root->AddComponent<BoxCollider>();
            box->size = {length * 0.9f, height, width * 0.9f};
            root->AddComponent<MeshFilter>()->mesh =
                coin ? DetailedCoin(std::min(length, width) * 0.45f, height * 0.9f)
                     : NoteMesh(length, width, height);
            auto* note = root->AddComponent<Dollor>();
            note->isCoin = coin;
            // Thousands of sheets and coins: they take the machine's shadows but cast none,
            // which keeps the light's pass to the machine.
            auto* blank = root->AddComponent<MeshRenderer>();
            blank->castShadows = false;
            auto paper = std::make_shared<Material>();
            paper->name = coin ? "blank coin" : "paper";
            paper->mainTexture =
                coin ? CoinTexture("", Color::white(), true) : NoteTexture("", Color::white(), true);
            if (coin) paper->SetFloat("_Glossiness", 0.6f);
            blank->SetMaterial(paper);
            note->meshRenderers.emplace_back(blank);
            for (int v : faces) {
                auto* face = root->AddComponent<MeshRenderer>();
                face->castShadows = false;
                auto m = std::make_shared<Material>();
                m->name = "face_" + std::to_string(v);
                const std::string label = seal_sprites::Label(level, v);
                const Color tint = FaceColor(static_cast<int>(std::min<std::int64_t>(
                    static_cast<std::int64_t>(v) * LevelRules::For(level).printFactor, 50000)));
                m->mainTexture = coin ? CoinTexture(label, tint, false) : NoteTexture(label, tint, false);
                if (coin) m->SetFloat("_Glossiness", 0.7f);
                face->SetMaterial(m);
                face->SetEnabled(false);
                note->meshRenderers.emplace_back(face);
            }
            note->boxCollider = box;
            // Its body comes with every copy, switched off until the note is cut or leads.
            auto* body = root->AddComponent<Rigidbody>();
            body->SetEnabled(false);
            note->rig = body;
            if (coin) {
                // The rim stamped out of the sheet: shown until the coin is cut, its collider
                // carries the coin to the cash box once the body collider is off.
                const float d = std::min(length, width) * 0.95f;
                GameObject* rim = CreatePrimitive("coinOut",
                                                  DetailedRim(d * 0.5f, d * 0.44f, height * 0.9f,
                                                              std::min(length, width) * 0.45f, height * 0.9f),
                                                  Color{0.85f, 0.7f, 0.3f}, root->transform());
                rim->GetComponent<MeshRenderer>()->material()->SetFloat("_Glossiness", 0.6f);
                rim->GetComponent<MeshRenderer>()->castShadows = false;
                note->coinOut = rim->GetComponent<MeshRenderer>();
                auto* outline = root->AddComponent<BoxCollider>();
                outline->size = {length * 0.95f, height, width * 0.95f};
                note->outColl = outline;
            }
            note->poolable = root->AddComponent<Tarnwick::Pooling::Poolable>();
        });
    }
    GameObject* tpl = Resources::Load<GameObject>(path);
    return tpl ? tpl->GetComponent<Tarnwick::Pooling::Poolable>() : nullptr;
}

GameObject* SealSlotTemplate(float length, float width) {
    const std::string path = "PrintTemps/Slot_" + std::to_string(static_cast<int>(length * 100)) + "x" +
                             std::to_string(static_cast<int>(width * 100));
    if (!Resources::Has(path)) {
        Resources::RegisterTemplate(path, [length, width](GameObject* root) {
            auto* part = root->AddComponent<MachinePart>();
            part->spriteRenderer = SlotFace(root->transform(), length, width);
        });
    }
    return Resources::Load<GameObject>(path);
}

Tarnwick::Pooling::Poolable* CashLabelTemplate() {
    const std::string path = "Others/CashLabel";
    if (!Resources::Has(path)) {
        Resources::RegisterTemplate(
            path,
            [](GameObject* root) {
                auto* rect = static_cast<RectTransform*>(root->transform());
                rect->SetSizeDelta({300, 90});
                auto* text = root->AddComponent<Text>();
                text->fontSize = 54;
                text->alignment = TextAnchor::MiddleCenter;
                text->color = ui_style::kMint;
                text->raycastTarget = false;
                ui_style::StyleLabel(text);
                auto* waiting = root->AddComponent<Waiting>();
                waiting->label = text;
                root->AddComponent<Tarnwick::Pooling::Poolable>();
            },
            [] { return std::make_unique<RectTransform>(); });
    }
    GameObject* tpl = Resources::Load<GameObject>(path);
    return tpl ? tpl->GetComponent<Tarnwick::Pooling::Poolable>() : nullptr;
}

std::shared_ptr<Mesh> BevelBoxMesh(Vector3 size, float bevel) {
    static std::map<std::tuple<float, float, float, float>, std::weak_ptr<Mesh>> cache;
    auto key = std::make_tuple(size.x, size.y, size.z, bevel);
    if (auto hit = cache[key].lock()) return hit;
    const Vector3 h = size * 0.5f;
    const float b = std::clamp(bevel, 0.0f, std::min({h.x, h.y, h.z}) * 0.45f);
    auto mesh = std::make_shared<Mesh>();
    Mesh& m = *mesh;
    auto tri = [&m](Vector3 a, Vector3 c, Vector3 d, Vector3 n) {
        // Wound so Cross(b - a, c - a) points along n.
        if (Vector3::Dot(Vector3::Cross(c - a, d - a), n) < 0) std::swap(c, d);
        const auto i = static_cast<std::uint32_t>(m.vertices.size());
        m.vertices.insert(m.vertices.end(), {a, c, d});
        m.normals.insert(m.normals.end(), {n, n, n});
        m.uv.insert(m.uv.end(), {Vector2{0, 0}, Vector2{1, 0}, Vector2{1, 1}});
        m.indices.insert(m.indices.end(), {i, i + 1, i + 2});
    };
    auto quad = [&](Vector3 a, Vector3 c, Vector3 d, Vector3 e, Vector3 n) {
        tri(a, c, d, n);
        tri(a, d, e, n);
    };
    // Inner box corners: faces are inset by b on their two in-plane axes.
    const Vector3 in{h.x - b, h.y - b, h.z - b};
    auto get = [](const Vector3& p, int a) { return a == 0 ? p.x : (a == 1 ? p.y : p.z); };
    auto along = [](int a, float value) {
        return Vector3{a == 0 ? value : 0.0f, a == 1 ? value : 0.0f, a == 2 ? value : 0.0f};
    };
    for (int axis = 0; axis < 3; ++axis)
        for (float sgn : {-1.0f, 1.0f}) {
            const int ua = (axis + 1) % 3, va = (axis + 2) % 3;
            const Vector3 n = along(axis, sgn), c = along(axis, sgn * get(h, axis));
            const Vector3 u = along(ua, get(in, ua)), v = along(va, get(in, va));
            quad(c - u - v, c + u - v, c + u + v, c - u + v, n);
        }
    // Edge chamfers: between the faces of two axes, along the third.
    auto P = [](float x, float y, float z) { return Vector3{x, y, z}; };
    for (float sx : {-1.0f, 1.0f})
        for (float sy : {-1.0f, 1.0f}) {
            const Vector3 n = Vector3{sx, sy, 0}.normalized();
            quad(P(sx * h.x, sy * in.y, -in.z), P(sx * h.x, sy * in.y, in.z), P(sx * in.x, sy * h.y, in.z),
                 P(sx * in.x, sy * h.y, -in.z), n);
        }
    for (float sy : {-1.0f, 1.0f})
        for (float sz : {-1.0f, 1.0f}) {
            const Vector3 n = Vector3{0, sy, sz}.normalized();
            quad(P(-in.x, sy * h.y, sz * in.z), P(in.x, sy * h.y, sz * in.z), P(in.x, sy * in.y, sz * h.z),
                 P(-in.x, sy * in.y, sz * h.z), n);
        }
    for (float sx : {-1.0f, 1.0f})
        for (float sz : {-1.0f, 1.0f}) {
            const Vector3 n = Vector3{sx, 0, sz}.normalized();
            quad(P(sx * h.x, -in.y, sz * in.z), P(sx * h.x, in.y, sz * in.z), P(sx * in.x, in.y, sz * h.z),
                 P(sx * in.x, -in.y, sz * h.z), n);
        }
    // Corner triangles.
    for (float sx : {-1.0f, 1.0f})
        for (float sy : {-1.0f, 1.0f})
            for (float sz : {-1.0f, 1.0f})
                tri(P(sx * h.x, sy * in.y, sz * in.z), P(sx * in.x, sy * h.y, sz * in.z),
                    P(sx * in.x, sy * in.y, sz * h.z), Vector3{sx, sy, sz}.normalized());
    mesh->name = "bevel box";
    ++mesh->version;
    cache[key] = mesh;
    return mesh;
}

std::shared_ptr<Mesh> BeltMesh(Vector3 size, float tile) {
    auto mesh = std::make_shared<Mesh>();
    Mesh& m = *mesh;
    const Vector3 h = size * 0.5f;
    const float v = size.z / std::max(tile, 1e-3f);
    const Vector2 dark{0.5f, 0.02f};  // sides sample the rib's shadow
    Quad(m, {-h.x, h.y, -h.z}, {-h.x, h.y, h.z}, {h.x, h.y, h.z}, {h.x, h.y, -h.z}, {0, 1, 0}, {0, 0}, {0, v},
         {1, v}, {1, 0});
    Quad(m, {-h.x, -h.y, h.z}, {h.x, -h.y, h.z}, {h.x, h.y, h.z}, {-h.x, h.y, h.z}, {0, 0, 1}, dark, dark,
         dark, dark);
    Quad(m, {-h.x, -h.y, -h.z}, {-h.x, h.y, -h.z}, {h.x, h.y, -h.z}, {h.x, -h.y, -h.z}, {0, 0, -1}, dark,
         dark, dark, dark);
    Quad(m, {h.x, -h.y, -h.z}, {h.x, h.y, -h.z}, {h.x, h.y, h.z}, {h.x, -h.y, h.z}, {1, 0, 0}, dark, dark,
         dark, dark);
    Quad(m, {-h.x, -h.y, -h.z}, {-h.x, -h.y, h.z}, {-h.x, h.y, h.z}, {-h.x, h.y, -h.z}, {-1, 0, 0}, dark,
         dark, dark, dark);
    mesh->name = "belt";
    ++mesh->version;
    return mesh;
}

std::shared_ptr<Texture> BeltTexture() {
    static std::shared_ptr<Texture> tex = [] {
        // One rib per tile: a raised light bar with its shadow, on dark rubber with a worn middle.
        ui_style::Raster img(32, 32);
        const Color rubber = Color::FromBytes(44, 46, 54);
        img.Shade([](float, float) { return -1.0f; },
                  [&](float x, float) { return Dim(rubber, 1.0f + 0.12f * std::sin(x / 32.0f * 3.14159f)); });
        img.Paint([](float, float y) { return std::abs(y - 22.0f) - 3.0f; }, Color::FromBytes(86, 90, 102));
        img.Paint([](float, float y) { return std::abs(y - 24.5f) - 0.8f; }, Color::FromBytes(120, 124, 136));
        img.Paint([](float, float y) { return std::abs(y - 17.5f) - 1.2f; }, Color::FromBytes(26, 27, 32));
        auto t = img.ToTexture("belt");
        t->repeat = true;
        return t;
    }();
    return tex;
}

std::shared_ptr<Mesh> BoxMesh(Vector3 size) {
    auto mesh = std::make_shared<Mesh>(*Mesh::Box());
    for (Vector3& v : mesh->vertices) v = Vector3::Scale(v, size);
    mesh->name = "box";
    ++mesh->version;
    return mesh;
}

std::shared_ptr<Mesh> CylinderMesh(float radius, float height) {
    auto mesh = std::make_shared<Mesh>(*Mesh::Cylinder());
    for (Vector3& v : mesh->vertices) v = Vector3::Scale(v, {radius * 2.0f, height * 0.5f, radius * 2.0f});
    mesh->name = "cylinder";
    ++mesh->version;
    return mesh;
}

}  // namespace line_assets
