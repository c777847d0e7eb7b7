// CPU-side graphics data: texture pixels, sprites, mesh bounds and normals.
// (Built-in mesh shapes live in primitives.cpp.)
#include "platform/graphics.h"

#include <algorithm>

namespace {
// Holds the CPU side of textures, sprites and meshes, and builds primitive objects from them.
// Colours are stored as four bytes per pixel, rounded by ToByte, so 0.5 becomes 128. Mesh bounds
// and normals are computed from the vertex and index arrays on each call, and MeshRenderer carries
// the local bounds into world space.
std::uint8_t ToByte(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }
}  // namespace

void Texture::SetPixel(int x, int y, Color c) {
    // Writes outside the texture are dropped, so callers may draw across its edges.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    // Rows follow one another, four bytes a pixel: with width 4, pixel (1, 2) starts at (2 * 4 +
    // 1) * 4 = 36.
    std::size_t i =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)) * 4;
    pixels_[i] = ToByte(c.r);
    pixels_[i + 1] = ToByte(c.g);
    pixels_[i + 2] = ToByte(c.b);
    pixels_[i + 3] = ToByte(c.a);
}

Color Texture::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color::clear();
    std::size_t i =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)) * 4;
    return Color::FromBytes(pixels_[i], pixels_[i + 1], pixels_[i + 2], pixels_[i + 3]);
}

void Texture::Fill(Color c) {
    std::uint8_t px[4] = {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
    for (std::size_t i = 0; i < pixels_.size(); i += 4)
        std::copy(px, px + 4, pixels_.begin() + static_cast<long>(i));
    ++version;
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture, Rect rect, Vector2 pivot,
                                       float pixelsPerUnit) {
    auto s = std::make_shared<Sprite>();
    // Read before the move below empties the pointer.
    s->name = texture ? texture->name : std::string();
    s->texture = std::move(texture);
    s->rect = rect;
    s->pivot = pivot;
    s->pixelsPerUnit = pixelsPerUnit;
    return s;
}

std::shared_ptr<Sprite> Sprite::FromTexture(std::shared_ptr<Texture> texture) {
    // The size is taken first for the same reason; a null texture gives an empty rect.
    Rect r{0, 0, texture ? static_cast<float>(texture->width()) : 0.0f,
           texture ? static_cast<float>(texture->height()) : 0.0f};
    return Create(std::move(texture), r);
}

Bounds Mesh::bounds() const {
    if (vertices.empty()) return {};
    // Starts at a real vertex, as a box started at the origin would always include the origin.
    Bounds b{vertices.front(), {}};
    for (const Vector3& v : vertices) b.Encapsulate(v);
    return b;
}

SubMesh Mesh::GetSubMesh(int i) const {
    // A mesh without a submesh list acts as one submesh covering all indices.
    if (subMeshes.empty()) return i == 0 ? SubMesh{0, static_cast<std::uint32_t>(indices.size())} : SubMesh{};
    if (i < 0 || i >= static_cast<int>(subMeshes.size())) return {};
    return subMeshes[static_cast<std::size_t>(i)];
}

void Mesh::RecalculateNormals() {
    normals.assign(vertices.size(), Vector3{});
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        const Vector3& a = vertices[indices[i]];
        const Vector3& b = vertices[indices[i + 1]];
        const Vector3& c = vertices[indices[i + 2]];
        // Not normalised yet: its length is twice the triangle's area, so larger triangles weigh
        // more in a shared vertex's normal.
        Vector3 n = Vector3::Cross(b - a, c - a);
        for (int k = 0; k < 3; ++k) normals[indices[i + static_cast<std::size_t>(k)]] += n;
    }
    for (Vector3& n : normals) n = n.normalized();
    ++version;
}

Bounds MeshRenderer::worldBounds() const {
    auto* filter = GetComponent<MeshFilter>();
    // Without a mesh the bounds shrink to a point at the object's position.
    if (!filter || !filter->mesh) return {transform()->position(), {}};
    Bounds local = filter->mesh->bounds();
    const Matrix4x4& m = transform()->localToWorldMatrix();
    Bounds out{m.MultiplyPoint(local.center), {}};
    for (int i = 0; i < 8; ++i) {
        // The bits of i pick min or max per axis: i = 5 takes max x, min y, max z. All eight
        // corners are needed because rotation can make any of them the outermost.
        Vector3 corner{i & 1 ? local.max().x : local.min().x, i & 2 ? local.max().y : local.min().y,
                       i & 4 ? local.max().z : local.min().z};
        out.Encapsulate(m.MultiplyPoint(corner));
    }
    return out;
}

GameObject* CreatePrimitive(const std::string& name, std::shared_ptr<Mesh> mesh, Color color,
                            Transform* parent) {
    GameObject* go = GameObject::Create(name, parent);
    go->AddComponent<MeshFilter>()->mesh = std::move(mesh);
    auto mat = std::make_shared<Material>();
    mat->color = color;
    go->AddComponent<MeshRenderer>()->SetMaterial(std::move(mat));
    return go;
}

REGISTER_TYPE(MeshFilter);
REGISTER_TYPE(MeshRenderer);
REGISTER_TYPE(SpriteRenderer);
