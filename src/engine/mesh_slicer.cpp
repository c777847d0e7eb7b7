// The plane slicer behind platform/mesh_slicer.h.
//
// 1. Every vertex gets its signed distance to the plane (distances within a hair of zero count
//    as on the plane, and the plane side counts as upper). Whole triangles go to their side; a
//    triangle that crosses the plane is split at its two cut edges into a triangle on one side
//    and a quad on the other. A cut vertex is made once per original edge and side, and always
//    computed from the edge's lower index, so neighbouring triangles share it exactly.
// 2. Each split leaves one directed segment on the plane: the lower piece's boundary edge.
//    Segment ends are welded by position (meshes with seams repeat positions under other
//    indices) and chained into closed loops.
// 3. The loops are flattened onto the plane; a loop inside an odd number of others is a hole of
//    the smallest even one around it. Holes are bridged into their outer loop and the result is
//    ear-clipped. Cap triangles are wound to face out of their piece.
#include "platform/mesh_slicer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/object.h"

namespace {

struct Vec2 {
    double x = 0, y = 0;
};

double Cross2(const Vec2& o, const Vec2& a, const Vec2& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Welds points closer than `tolerance` into one id (a hash grid of cells that size).
class Welder {
public:
    explicit Welder(float tolerance) : cell_(tolerance), tol2_(tolerance * tolerance) {}

    std::uint32_t Id(const Vector3& p) {
        long long cx = Cell(p.x), cy = Cell(p.y), cz = Cell(p.z);
        for (long long dx = -1; dx <= 1; ++dx)
            for (long long dy = -1; dy <= 1; ++dy)
                for (long long dz = -1; dz <= 1; ++dz) {
                    auto it = grid_.find(Key(cx + dx, cy + dy, cz + dz));
                    if (it == grid_.end()) continue;
                    for (std::uint32_t id : it->second)
                        if ((points_[id] - p).sqrMagnitude() <= tol2_) return id;
                }
        auto id = static_cast<std::uint32_t>(points_.size());
        points_.push_back(p);
        grid_[Key(cx, cy, cz)].push_back(id);
        return id;
    }
    const Vector3& Point(std::uint32_t id) const { return points_[id]; }
    std::size_t size() const { return points_.size(); }

private:
    long long Cell(float v) const { return static_cast<long long>(std::floor(v / cell_)); }
    static std::uint64_t Key(long long x, long long y, long long z) {
        auto h = [](long long v) { return static_cast<std::uint64_t>(v) & 0x1fffffu; };
        return (h(x) << 42) | (h(y) << 21) | h(z);
    }
    float cell_, tol2_;
    std::vector<Vector3> points_;
    std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> grid_;
};

// One piece under construction.
struct Piece {
    const Mesh& src;
    Mesh out;
    std::vector<std::uint32_t> remap;                       // original vertex -> piece vertex + 1
    std::unordered_map<std::uint64_t, std::uint32_t> cuts;  // original edge -> piece vertex
    std::vector<std::vector<std::uint32_t>> parts;          // indices per original sub-mesh
    float degenerate2;                                      // squared cross length counted as no area

    bool hasNormals() const { return src.normals.size() == src.vertices.size(); }
    bool hasUv() const { return src.uv.size() == src.vertices.size(); }
    bool hasColors() const { return src.colors.size() == src.vertices.size(); }

    std::uint32_t Original(std::uint32_t i) {
        if (remap[i]) return remap[i] - 1;
        auto id = static_cast<std::uint32_t>(out.vertices.size());
        out.vertices.push_back(src.vertices[i]);
        if (hasNormals()) out.normals.push_back(src.normals[i]);
        if (hasUv()) out.uv.push_back(src.uv[i]);
        if (hasColors()) out.colors.push_back(src.colors[i]);
        remap[i] = id + 1;
        return id;
    }
    // The vertex where edge (i, j) meets the plane; t runs from the lower index.
    std::uint32_t Cut(std::uint32_t i, std::uint32_t j, float di, float dj) {
        if (i > j) {
            std::swap(i, j);
            std::swap(di, dj);
        }
        std::uint64_t key = (static_cast<std::uint64_t>(i) << 32) | j;
        if (auto it = cuts.find(key); it != cuts.end()) return it->second;
        float t = di / (di - dj);
        auto id = static_cast<std::uint32_t>(out.vertices.size());
        out.vertices.push_back(Cut(src.vertices, i, j, t));
        if (hasNormals()) out.normals.push_back(Cut(src.normals, i, j, t).normalized());
        if (hasUv()) {
            const Vector2 a = src.uv[i], b = src.uv[j];
            out.uv.push_back(t <= 0 ? a : t >= 1 ? b : a + (b - a) * t);
        }
        if (hasColors())
            out.colors.push_back(t <= 0 ? src.colors[i] : Color::Lerp(src.colors[i], src.colors[j], t));
        cuts.emplace(key, id);
        return id;
    }
    static Vector3 Cut(const std::vector<Vector3>& v, std::uint32_t i, std::uint32_t j, float t) {
        if (t <= 0) return v[i];
        if (t >= 1) return v[j];
        return Vector3::LerpUnclamped(v[i], v[j], t);
    }
    void Triangle(int part, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        const Vector3 &pa = out.vertices[a], &pb = out.vertices[b], &pc = out.vertices[c];
        if (Vector3::Cross(pb - pa, pc - pa).sqrMagnitude() <= degenerate2) return;
        auto& list = parts[static_cast<std::size_t>(part)];
        list.insert(list.end(), {a, b, c});
    }
    bool empty() const {
        for (const auto& p : parts)
            if (!p.empty()) return false;
        return true;
    }
};

struct Segment {
    Vector3 from, to;  // the lower piece's boundary edge on the plane
};

// ---- cross-section loops ---------------------------------------------------------------------

std::vector<std::vector<std::uint32_t>> ChainLoops(const std::vector<Segment>& segments, Welder& welder) {
    // Cap edges run against the lower piece's boundary edges.
    std::unordered_multimap<std::uint32_t, std::uint32_t> next;
    std::size_t edges = 0;
    for (const Segment& s : segments) {
        std::uint32_t a = welder.Id(s.to), b = welder.Id(s.from);
        if (a == b) continue;
        next.emplace(a, b);
        ++edges;
    }
    std::vector<std::vector<std::uint32_t>> loops;
    while (!next.empty()) {
        auto first = next.begin();
        std::uint32_t start = first->first, at = first->second;
        next.erase(first);
        std::vector<std::uint32_t> loop{start};
        bool closed = false;
        for (std::size_t guard = 0; guard <= edges; ++guard) {
            if (at == start) {
                closed = true;
                break;
            }
            loop.push_back(at);
            auto it = next.find(at);
            if (it == next.end()) break;
            std::uint32_t to = it->second;
            next.erase(it);
            at = to;
        }
        if (closed && loop.size() >= 3) loops.push_back(std::move(loop));
    }
    return loops;
}

double SignedArea(const std::vector<Vec2>& pts, const std::vector<std::uint32_t>& poly) {
    double a = 0;
    for (std::size_t i = 0, n = poly.size(); i < n; ++i) {
        const Vec2 &p = pts[poly[i]], &q = pts[poly[(i + 1) % n]];
        a += p.x * q.y - q.x * p.y;
    }
    return a * 0.5;
}

bool Inside(const std::vector<Vec2>& pts, const std::vector<std::uint32_t>& poly, const Vec2& p) {
    bool in = false;
    for (std::size_t i = 0, n = poly.size(), j = n - 1; i < n; j = i++) {
        const Vec2 &a = pts[poly[i]], &b = pts[poly[j]];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
    }
    return in;
}

bool InTriangle(const Vec2& p, const Vec2& a, const Vec2& b, const Vec2& c) {
    // Counter-clockwise triangle; points on an edge count as inside.
    return Cross2(a, b, p) >= 0 && Cross2(b, c, p) >= 0 && Cross2(c, a, p) >= 0;
}

// Splices a clockwise hole into a counter-clockwise outer polygon through a visible vertex.
void Bridge(const std::vector<Vec2>& pts, std::vector<std::uint32_t>& outer,
            const std::vector<std::uint32_t>& hole) {
    std::size_t m = 0;
    for (std::size_t i = 1; i < hole.size(); ++i)
        if (pts[hole[i]].x > pts[hole[m]].x) m = i;
    const Vec2 M = pts[hole[m]];
    // The nearest outer edge hit by the ray from M towards +x.
    std::size_t best = outer.size();
    double bestX = 0;
    for (std::size_t i = 0; i < outer.size(); ++i) {
        const Vec2 &a = pts[outer[i]], &b = pts[outer[(i + 1) % outer.size()]];
        if ((a.y > M.y) == (b.y > M.y)) continue;
        double x = a.x + (M.y - a.y) * (b.x - a.x) / (b.y - a.y);
        if (x < M.x) continue;
        if (best == outer.size() || x < bestX) {
            best = i;
            bestX = x;
        }
    }
    std::size_t p = 0;
    if (best == outer.size()) {
        // No edge to the right (only with broken input): the nearest vertex.
        double bestD = -1;
        for (std::size_t i = 0; i < outer.size(); ++i) {
            double dx = pts[outer[i]].x - M.x, dy = pts[outer[i]].y - M.y, d = dx * dx + dy * dy;
            if (bestD < 0 || d < bestD) {
                bestD = d;
                p = i;
            }
        }
    } else {
        std::size_t a = best, b = (best + 1) % outer.size();
        p = pts[outer[a]].x > pts[outer[b]].x ? a : b;
        const Vec2 I{bestX, M.y}, P = pts[outer[p]];
        // A reflex vertex inside (M, I, P) would block the view: take the one closest in angle.
        double bestCos = -2, bestDist = 0;
        for (std::size_t i = 0; i < outer.size(); ++i) {
            if (i == p) continue;
            const Vec2& R = pts[outer[i]];
            const Vec2 &prev = pts[outer[(i + outer.size() - 1) % outer.size()]],
                       &nxt = pts[outer[(i + 1) % outer.size()]];
            if (Cross2(prev, R, nxt) > 0) continue;  // convex
            bool in = P.y >= M.y ? InTriangle(R, M, I, P) : InTriangle(R, M, P, I);
            if (!in) continue;
            double dx = R.x - M.x, dy = R.y - M.y, len = std::sqrt(dx * dx + dy * dy);
            if (len <= 0) continue;
            double c = dx / len;
            if (c > bestCos || (c == bestCos && len < bestDist)) {
                bestCos = c;
                bestDist = len;
                p = i;
            }
        }
    }
    std::vector<std::uint32_t> merged;
    merged.reserve(outer.size() + hole.size() + 2);
    merged.insert(merged.end(), outer.begin(), outer.begin() + static_cast<long>(p) + 1);
    for (std::size_t k = 0; k <= hole.size(); ++k) merged.push_back(hole[(m + k) % hole.size()]);
    merged.push_back(outer[p]);
    merged.insert(merged.end(), outer.begin() + static_cast<long>(p) + 1, outer.end());
    outer = std::move(merged);
}

// Ear clipping of a counter-clockwise polygon (bridged holes allowed) into index triples. Every
// vertex ends up in a triangle, straight runs included, so the cap meets the surface edge by edge.
void EarClip(const std::vector<Vec2>& pts, std::vector<std::uint32_t> poly,
             std::vector<std::uint32_t>& tris) {
    auto same = [&](std::uint32_t a, std::uint32_t b) {
        return a == b || (pts[a].x == pts[b].x && pts[a].y == pts[b].y);
    };
    std::size_t i = 0, stall = 0;
    while (poly.size() > 3) {
        std::size_t n = poly.size();
        std::uint32_t a = poly[(i + n - 1) % n], b = poly[i % n], c = poly[(i + 1) % n];
        double turn = Cross2(pts[a], pts[b], pts[c]);
        // A corner on a straight run is no ear: cutting it off would leave a T-junction against
        // the surface's cut vertices along that run.
        bool ear = false;
        if (turn > 0) {
            ear = true;
            for (std::uint32_t q : poly) {
                if (same(q, a) || same(q, b) || same(q, c)) continue;
                if (InTriangle(pts[q], pts[a], pts[b], pts[c])) {
                    ear = false;
                    break;
                }
            }
        }
        // Broken input can leave no ear: take a convex corner (or any) rather than loop forever.
        if (!ear && stall > 2 * n) ear = turn > 0 || stall > 3 * n;
        if (ear) {
            tris.insert(tris.end(), {a, b, c});
            poly.erase(poly.begin() + static_cast<long>(i % n));
            stall = 0;
            if (i > 0) --i;
        } else {
            ++i;
            ++stall;
        }
        if (i >= poly.size()) i = 0;
    }
    if (poly.size() == 3) tris.insert(tris.end(), {poly[0], poly[1], poly[2]});
}

struct Cap {
    std::vector<Vector3> points;
    std::vector<Vector2> uv;
    std::vector<std::uint32_t> triangles;  // wound to face along the plane normal
};

Cap BuildCap(const std::vector<Segment>& segments, const Vector3& n, float weld, Rect region) {
    Cap cap;
    Welder welder(weld);
    auto loops = ChainLoops(segments, welder);
    if (loops.empty()) return cap;
    // A basis of the plane: Cross(u, v) == n in the engine's cross product.
    Vector3 u =
        std::fabs(n.x) < 0.9f ? Vector3::Cross(n, Vector3::right()) : Vector3::Cross(n, Vector3::up());
    u = u.normalized();
    Vector3 v = Vector3::Cross(n, u).normalized();
    std::vector<Vec2> pts(welder.size());
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        const Vector3& p = welder.Point(static_cast<std::uint32_t>(i));
        pts[i] = {Vector3::Dot(p, u), Vector3::Dot(p, v)};
        minX = std::min(minX, pts[i].x), maxX = std::max(maxX, pts[i].x);
        minY = std::min(minY, pts[i].y), maxY = std::max(maxY, pts[i].y);
    }
    // Outer loops and holes by nesting depth; the polygons go counter-clockwise, holes clockwise.
    std::vector<double> area(loops.size());
    std::vector<int> depth(loops.size(), 0);
    for (std::size_t i = 0; i < loops.size(); ++i) {
        area[i] = SignedArea(pts, loops[i]);
        for (std::size_t j = 0; j < loops.size(); ++j)
            if (i != j && Inside(pts, loops[j], pts[loops[i][0]])) ++depth[i];
    }
    for (std::size_t i = 0; i < loops.size(); ++i) {
        bool hole = depth[i] % 2 == 1;
        if ((area[i] < 0) != hole) std::reverse(loops[i].begin(), loops[i].end());
    }
    std::vector<std::vector<std::size_t>> holesOf(loops.size());
    for (std::size_t i = 0; i < loops.size(); ++i) {
        if (depth[i] % 2 == 0) continue;
        std::size_t owner = loops.size();
        for (std::size_t j = 0; j < loops.size(); ++j) {
            if (depth[j] != depth[i] - 1 || !Inside(pts, loops[j], pts[loops[i][0]])) continue;
            if (owner == loops.size() || std::fabs(area[j]) < std::fabs(area[owner])) owner = j;
        }
        if (owner != loops.size()) holesOf[owner].push_back(i);
    }
    std::vector<std::uint32_t> tris;
    for (std::size_t i = 0; i < loops.size(); ++i) {
        if (depth[i] % 2 == 1) continue;
        std::vector<std::uint32_t> poly = loops[i];
        auto& holes = holesOf[i];
        auto maxX = [&](std::size_t h) {
            double x = -1e300;
            for (std::uint32_t q : loops[h]) x = std::max(x, pts[q].x);
            return x;
        };
        std::sort(holes.begin(), holes.end(),
                  [&](std::size_t a, std::size_t b) { return maxX(a) > maxX(b); });
        for (std::size_t h : holes) Bridge(pts, poly, loops[h]);
        EarClip(pts, std::move(poly), tris);
    }
    // Only the points the triangles use, in first-use order.
    std::vector<std::uint32_t> map(pts.size(), 0);
    const double w = maxX - minX, h = maxY - minY;
    for (std::size_t t = 0; t + 2 < tris.size(); t += 3) {
        std::uint32_t ids[3];
        for (int k = 0; k < 3; ++k) {
            std::uint32_t q = tris[t + static_cast<std::size_t>(k)];
            if (!map[q]) {
                cap.points.push_back(welder.Point(q));
                float fu = w > 0 ? static_cast<float>((pts[q].x - minX) / w) : 0.0f;
                float fv = h > 0 ? static_cast<float>((pts[q].y - minY) / h) : 0.0f;
                cap.uv.push_back({region.x + fu * region.width, region.y + fv * region.height});
                map[q] = static_cast<std::uint32_t>(cap.points.size());
            }
            ids[k] = map[q] - 1;
        }
        const Vector3 &a = cap.points[ids[0]], &b = cap.points[ids[1]], &c = cap.points[ids[2]];
        if (Vector3::Dot(Vector3::Cross(b - a, c - a), n) < 0) std::swap(ids[1], ids[2]);
        cap.triangles.insert(cap.triangles.end(), {ids[0], ids[1], ids[2]});
    }
    return cap;
}

void AddCap(Piece& piece, const Cap& cap, const Vector3& outward, bool flip) {
    auto base = static_cast<std::uint32_t>(piece.out.vertices.size());
    for (std::size_t i = 0; i < cap.points.size(); ++i) {
        piece.out.vertices.push_back(cap.points[i]);
        if (piece.hasNormals()) piece.out.normals.push_back(outward);
        if (piece.hasUv()) piece.out.uv.push_back(cap.uv[i]);
        if (piece.hasColors()) piece.out.colors.push_back(Color::white());
    }
    auto& list = piece.parts.back();
    for (std::size_t t = 0; t + 2 < cap.triangles.size(); t += 3) {
        std::uint32_t a = base + cap.triangles[t], b = base + cap.triangles[t + 1],
                      c = base + cap.triangles[t + 2];
        if (flip) std::swap(b, c);
        list.insert(list.end(), {a, b, c});
    }
}

std::shared_ptr<Mesh> Finish(Piece& piece, const std::string& name) {
    auto mesh = std::make_shared<Mesh>(std::move(piece.out));
    mesh->name = name;
    mesh->indices.clear();
    mesh->subMeshes.clear();
    for (const auto& part : piece.parts) {
        mesh->subMeshes.push_back(
            {static_cast<std::uint32_t>(mesh->indices.size()), static_cast<std::uint32_t>(part.size())});
        mesh->indices.insert(mesh->indices.end(), part.begin(), part.end());
    }
    ++mesh->version;
    return mesh;
}

GameObject* CreateHull(const GameObject* original, const std::shared_ptr<Mesh>& mesh,
                       const std::shared_ptr<Material>& crossSection, const char* suffix) {
    if (!original || !mesh) return nullptr;
    Transform* src = original->transform();
    GameObject* go = GameObject::Create(original->name + suffix, src->parent());
    go->SetLayer(original->layer());
    Transform* t = go->transform();
    t->SetLocalPosition(src->localPosition());
    t->SetLocalRotation(src->localRotation());
    t->SetLocalScale(src->localScale());
    go->AddComponent<MeshFilter>()->mesh = mesh;
    auto* renderer = go->AddComponent<MeshRenderer>();
    if (const auto* from = original->GetComponent<MeshRenderer>()) {
        renderer->castShadows = from->castShadows;
        renderer->materials = from->materials;
    }
    // One material per surface sub-mesh, then the cap's.
    const auto surfaces = static_cast<std::size_t>(mesh->subMeshCount() - 1);
    if (renderer->materials.empty()) renderer->materials.push_back(std::make_shared<Material>());
    renderer->materials.resize(std::max(surfaces, std::size_t{1}), renderer->materials.back());
    renderer->materials.resize(surfaces);
    renderer->materials.push_back(crossSection ? crossSection : renderer->materials.back());
    return go;
}

}  // namespace

namespace MeshSlicer {

std::optional<SlicedHull> Slice(const Mesh& mesh, const Vector3& point, const Vector3& normal, Rect region,
                                std::shared_ptr<Material> crossSection) {
    const Vector3 n = normal.normalized();
    if (n.sqrMagnitude() == 0 || mesh.vertices.empty() || mesh.indices.size() < 3) return std::nullopt;
    const Bounds b = mesh.bounds();
    const float scale = std::max(b.extents.magnitude(), 1e-6f);
    const float onPlane = scale * 1e-6f;

    std::vector<float> dist(mesh.vertices.size());
    bool below = false, above = false;
    for (std::size_t i = 0; i < dist.size(); ++i) {
        float d = Vector3::Dot(mesh.vertices[i] - point, n);
        if (std::fabs(d) <= onPlane) d = 0;
        dist[i] = d;
        below |= d < 0;
        above |= d > 0;
    }
    if (!below || !above) return std::nullopt;

    const int parts = mesh.subMeshCount();
    const float degenerate = scale * scale * 1e-12f;
    Piece lower{mesh,
                {},
                std::vector<std::uint32_t>(mesh.vertices.size(), 0),
                {},
                std::vector<std::vector<std::uint32_t>>(static_cast<std::size_t>(parts) + 1),
                degenerate * degenerate};
    Piece upper{mesh,
                {},
                std::vector<std::uint32_t>(mesh.vertices.size(), 0),
                {},
                std::vector<std::vector<std::uint32_t>>(static_cast<std::size_t>(parts) + 1),
                degenerate * degenerate};
    std::vector<Segment> segments;

    for (int part = 0; part < parts; ++part) {
        const SubMesh range = mesh.GetSubMesh(part);
        const std::size_t end =
            std::min<std::size_t>(mesh.indices.size(), std::size_t{range.indexStart} + range.indexCount);
        for (std::size_t t = range.indexStart; t + 2 < end; t += 3) {
            std::uint32_t v[3] = {mesh.indices[t], mesh.indices[t + 1], mesh.indices[t + 2]};
            if (v[0] >= dist.size() || v[1] >= dist.size() || v[2] >= dist.size()) continue;
            bool up[3] = {dist[v[0]] >= 0, dist[v[1]] >= 0, dist[v[2]] >= 0};
            if (up[0] == up[1] && up[1] == up[2]) {
                Piece& side = up[0] ? upper : lower;
                side.Triangle(part, side.Original(v[0]), side.Original(v[1]), side.Original(v[2]));
                continue;
            }
            // The corner alone on its side goes first; the winding stays.
            int lone = up[0] != up[1] && up[0] != up[2] ? 0 : (up[1] != up[0] && up[1] != up[2] ? 1 : 2);
            std::uint32_t a = v[lone], bb = v[(lone + 1) % 3], c = v[(lone + 2) % 3];
            float da = dist[a], db = dist[bb], dc = dist[c];
            Piece& alone = up[lone] ? upper : lower;
            Piece& other = up[lone] ? lower : upper;
            std::uint32_t abA = alone.Cut(a, bb, da, db), acA = alone.Cut(a, c, da, dc);
            alone.Triangle(part, alone.Original(a), abA, acA);
            std::uint32_t abO = other.Cut(a, bb, da, db), acO = other.Cut(a, c, da, dc);
            std::uint32_t bO = other.Original(bb), cO = other.Original(c);
            other.Triangle(part, abO, bO, cO);
            other.Triangle(part, abO, cO, acO);
            // The lower piece's edge on the plane, in its winding.
            const Vector3 pab = alone.out.vertices[abA], pac = alone.out.vertices[acA];
            if (&alone == &lower)
                segments.push_back({pab, pac});
            else
                segments.push_back({pac, pab});
        }
    }
    if (lower.empty() || upper.empty()) return std::nullopt;

    const Cap cap = BuildCap(segments, n, scale * 1e-4f, region);
    AddCap(lower, cap, n, false);
    AddCap(upper, cap, -n, true);

    SlicedHull hull;
    hull.lower = Finish(lower, mesh.name + " lower");
    hull.upper = Finish(upper, mesh.name + " upper");
    hull.crossSection = std::move(crossSection);
    return hull;
}

std::optional<SlicedHull> Slice(const GameObject* object, const Vector3& worldPoint,
                                const Vector3& worldNormal, Rect region,
                                std::shared_ptr<Material> crossSection) {
    if (!object) return std::nullopt;
    const auto* filter = object->GetComponent<MeshFilter>();
    if (!filter || !filter->mesh) return std::nullopt;
    const Transform* t = object->transform();
    const Matrix4x4& m = t->localToWorldMatrix();
    // Planes map with the transpose of the linear part: n_local = M^T n_world.
    Vector3 localNormal;
    for (int c = 0; c < 3; ++c)
        localNormal[c] = Vector3::Dot(Vector3{m.at(0, c), m.at(1, c), m.at(2, c)}, worldNormal);
    return Slice(*filter->mesh, t->InverseTransformPoint(worldPoint), localNormal, region,
                 std::move(crossSection));
}

GameObject* SlicedHull::CreateLowerHull(const GameObject* original) const {
    return CreateHull(original, lower, crossSection, "_lower");
}
GameObject* SlicedHull::CreateUpperHull(const GameObject* original) const {
    return CreateHull(original, upper, crossSection, "_upper");
}

}  // namespace MeshSlicer
