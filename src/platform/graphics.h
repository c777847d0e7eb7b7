// What the game sees of graphics: CPU-side textures, sprites, meshes and materials, and the
// components that show them in the world. The renderer (engine/render) uploads and draws them;
// headless runs keep the same data, so tests can read colours and geometry without a GPU.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/math.h"
#include "platform/object.h"

enum class FilterMode { Point, Bilinear };

class Texture {
public:
    Texture() = default;
    Texture(int w, int h) { Resize(w, h); }
    virtual ~Texture() = default;

    std::string name;
    FilterMode filter = FilterMode::Bilinear;
    bool repeat = false;  // uvs outside 0..1 wrap around (tiled surfaces); else clamped to the edge
    int width() const { return width_; }
    int height() const { return height_; }
    // RGBA8, rows from the bottom up (like the screen's pixel coordinates).
    std::vector<std::uint8_t>& pixels() { return pixels_; }
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }
    void Resize(int w, int h) {
        width_ = w;
        height_ = h;
        pixels_.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4, 255);
        ++version;
    }
    void SetPixel(int x, int y, Color c);
    Color GetPixel(int x, int y) const;
    void Fill(Color c);
    void Apply() { ++version; }  // call after editing pixels so the renderer re-uploads

    std::uint32_t version = 0;    // bumped on every change of the pixels
    std::uint32_t gpuHandle = 0;  // renderer-owned

private:
    int width_ = 0, height_ = 0;
    std::vector<std::uint8_t> pixels_;
};

// A texture that cameras render into. Headless, its pixels stay as the last readback.
class RenderTexture : public Texture {
public:
    RenderTexture(int w, int h, int depthBits = 24) : Texture(w, h), depth(depthBits) {}
    int depth = 24;
    bool created = false;  // set by the renderer once it has a GPU target
    std::uint32_t gpuFramebuffer = 0;
};

struct Sprite {
    std::string name;
    std::shared_ptr<Texture> texture;
    Rect rect;                  // in texture pixels
    Vector2 pivot{0.5f, 0.5f};  // normalised
    float pixelsPerUnit = 100.0f;
    Vector4 border{};  // left, bottom, right, top in pixels (sliced images)

    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture, Rect rect,
                                          Vector2 pivot = {0.5f, 0.5f}, float pixelsPerUnit = 100.0f);
    static std::shared_ptr<Sprite> FromTexture(std::shared_ptr<Texture> texture);
};

// A range of a mesh's index list drawn with its own material slot.
struct SubMesh {
    std::uint32_t indexStart = 0;
    std::uint32_t indexCount = 0;
    bool operator==(const SubMesh&) const = default;
};

class Mesh {
public:
    std::string name;
    std::vector<Vector3> vertices;
    std::vector<Vector3> normals;
    std::vector<Vector2> uv;
    std::vector<Color> colors;
    std::vector<std::uint32_t> indices;  // triangles
    // Consecutive ranges of `indices`, one per material of the renderer; empty: one range with
    // every index.
    std::vector<SubMesh> subMeshes;
    // A flat-capped shape (a sheet, a coin): its indices in three runs, the bottom faces, all
    // looking straight down, [0, sidesFirst), the sides [sidesFirst, sidesEnd) and the top
    // faces, all looking straight up, [sidesEnd, end) (end: aroundFirst when there are around
    // runs). The renderer leaves out the caps that face away from the eye before their vertex
    // work. 0 and 0: one run of any faces.
    std::uint32_t sidesFirst = 0, sidesEnd = 0;
    // A round one (a coin) may add `aroundRuns` runs of `aroundLength` indices from
    // `aroundFirst`, past the three: run k holds the sides an eye above the top can see from
    // azimuth (k + 0.5) * 360 / aroundRuns degrees, give or take half a run (from +x toward +z in
    // the mesh's axes), then the top faces. From above, the renderer draws the eye's run instead
    // of every side and the top.
    std::uint32_t aroundFirst = 0, aroundRuns = 0, aroundLength = 0;
    // A cheaper stand-in of the same shape and runs, drawn instead where the bounding sphere
    // covers fewer than `coarserBelow` pixels across (a far coin needs fewer sides).
    std::shared_ptr<Mesh> coarser;
    float coarserBelow = 0;
    std::uint32_t version = 0;  // bump after editing so the renderer re-uploads
    std::uint32_t gpuHandle = 0;

    Bounds bounds() const;
    void RecalculateNormals();
    int subMeshCount() const { return subMeshes.empty() ? 1 : static_cast<int>(subMeshes.size()); }
    // Range i (the whole index list for a mesh without sub-meshes); empty when out of range.
    SubMesh GetSubMesh(int i) const;

    // Built-in shapes, unit sized and centred on the origin.
    static std::shared_ptr<Mesh> Box();       // 1 x 1 x 1
    static std::shared_ptr<Mesh> Plane();     // 10 x 10 on xz, facing up
    static std::shared_ptr<Mesh> Quad();      // 1 x 1 on xy, facing -z
    static std::shared_ptr<Mesh> Cylinder();  // radius 0.5, height 2
    static std::shared_ptr<Mesh> Cone();      // radius 0.5, height 1
    static std::shared_ptr<Mesh> Sphere();    // radius 0.5
    static std::shared_ptr<Mesh> Ring();      // torus, radius 0.5, tube 0.1
};

class Material {
public:
    std::string name;
    std::string shader = "Lit";  // "Lit", "Unlit", "Sprite", "Particle"
    Color color = Color::white();
    std::shared_ptr<Texture> mainTexture;
    bool transparent = false;
    int renderQueue = 2000;

    void SetFloat(const std::string& property, float v) { floats[property] = v; }
    float GetFloat(const std::string& property, float fallback = 0.0f) const {
        auto it = floats.find(property);
        return it == floats.end() ? fallback : it->second;
    }
    bool HasProperty(const std::string& property) const {
        return floats.count(property) || colors.count(property);
    }
    void SetColor(const std::string& property, Color c) {
        if (property == "_Color")
            color = c;
        else
            colors[property] = c;
    }
    Color GetColor(const std::string& property) const {
        if (property == "_Color") return color;
        auto it = colors.find(property);
        return it == colors.end() ? Color::white() : it->second;
    }
    std::map<std::string, float> floats;  // e.g. "_DissolveOffest"
    std::map<std::string, Color> colors;  // e.g. "_ColorTop"
};

class MeshFilter : public Component {
    COMPONENT(MeshFilter)
public:
    std::shared_ptr<Mesh> mesh;
};

// Draws its object's MeshFilter mesh with its materials: sub-mesh i with material i (the last
// material for sub-meshes past the end of the list).
class MeshRenderer : public Component {
    COMPONENT(MeshRenderer)
public:
    std::vector<std::shared_ptr<Material>> materials;
    bool castShadows = true;
    std::shared_ptr<Material> material() const { return materials.empty() ? nullptr : materials.front(); }
    void SetMaterial(std::shared_ptr<Material> m) {
        if (materials.empty())
            materials.push_back(std::move(m));
        else
            materials.front() = std::move(m);
    }
    Bounds worldBounds() const;
};

// A sprite drawn in the world on the object's xy plane.
class SpriteRenderer : public Component {
    COMPONENT(SpriteRenderer)
public:
    std::shared_ptr<Sprite> sprite;
    Color color = Color::white();
    int sortingOrder = 0;
    bool flipX = false, flipY = false;
};

// Helpers for scene code: an object with a mesh and a fresh lit material of that colour.
GameObject* CreatePrimitive(const std::string& name, std::shared_ptr<Mesh> mesh, Color color,
                            Transform* parent = nullptr);
