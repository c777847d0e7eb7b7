#include "scenes/line_assets.h"

#include <cmath>

#include "line/Dollor.h"
#include "line/PrintMachine.h"
#include "line/Waiting.h"
#include "platform/graphics.h"
#include "platform/physics.h"
#include "platform/ui.h"

namespace line_assets {

namespace {
constexpr int kFaces[] = {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000, 50000};

// Level 2 prints 100 ... 50000; the other levels 1 ... 50000.
std::vector<int> NoteFaces(int level) {
    std::vector<int> faces;
    for (int v : kFaces)
        if (level != 2 || v >= 100) faces.push_back(v);
    return faces;
}

std::shared_ptr<Mesh> NoteMesh(float length, float width, float height) {
    auto mesh = std::make_shared<Mesh>(*Mesh::Box());
    for (Vector3& v : mesh->vertices) v = Vector3::Scale(v, {length * 0.92f, height * 0.9f, width * 0.9f});
    mesh->name = "note";
    ++mesh->version;
    return mesh;
}

// A seal face: a round stamp in the face colour with a darker rim.
std::shared_ptr<Texture> SealTexture(int value) {
    constexpr int n = 64;
    auto tex = std::make_shared<Texture>(n, n);
    tex->name = "h_" + std::to_string(value);
    Color fill = FaceColor(value);
    Color rim = fill * 0.6f;
    rim.a = 1;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            float dx = static_cast<float>(x) + 0.5f - n / 2.0f, dy = static_cast<float>(y) + 0.5f - n / 2.0f;
            float r = std::sqrt(dx * dx + dy * dy) / (n / 2.0f);
            tex->SetPixel(x, y, r > 1.0f ? Color::clear() : (r > 0.8f ? rim : fill));
        }
    tex->Apply();
    return tex;
}
}  // namespace

Color FaceColor(int value) {
    // Greens for small notes through blues and purples to golds for the largest.
    static const Color palette[] = {
        {0.62f, 0.82f, 0.55f}, {0.45f, 0.75f, 0.45f}, {0.35f, 0.68f, 0.52f}, {0.30f, 0.62f, 0.70f},
        {0.32f, 0.52f, 0.80f}, {0.45f, 0.42f, 0.82f}, {0.62f, 0.38f, 0.78f}, {0.78f, 0.36f, 0.62f},
        {0.86f, 0.40f, 0.42f}, {0.90f, 0.52f, 0.30f}, {0.92f, 0.66f, 0.25f}, {0.95f, 0.78f, 0.22f},
        {0.85f, 0.85f, 0.30f}, {0.70f, 0.88f, 0.85f}, {0.98f, 0.90f, 0.55f}};
    for (int i = 0; i < 15; ++i)
        if (kFaces[i] == value) return palette[i];
    return Color::white();
}

void RegisterAll() {
    static bool done = false;
    if (done) return;
    done = true;
    for (int level = 1; level <= 4; ++level)
        for (int v : kFaces) {
            std::string path = "PrintTemps/PrintTempLevel_" + std::to_string(level) + "/h_" + std::to_string(v);
            Resources::Register<Sprite>(path, [v] { return Sprite::FromTexture(SealTexture(v)); });
        }
}

Tarnwick::Pooling::Poolable* NoteTemplate(int level, float length, float width, float height) {
    std::string path = "Notes/Level_" + std::to_string(level);
    if (!Resources::Has(path)) {
        Resources::RegisterTemplate(path, [level, length, width, height](GameObject* root) {
            root->tag = "Dollor";
            root->SetLayer(Dollor::kLayerLine);
            auto* box = root->AddComponent<BoxCollider>();
            box->size = {length * 0.9f, height, width * 0.9f};
            root->AddComponent<MeshFilter>()->mesh = NoteMesh(length, width, height);
            auto* note = root->AddComponent<Dollor>();
            auto* blank = root->AddComponent<MeshRenderer>();
            auto paper = std::make_shared<Material>();
            paper->name = "paper";
            paper->color = Color{0.97f, 0.97f, 0.94f};
            blank->SetMaterial(paper);
            note->meshRenderers.emplace_back(blank);
            for (int v : NoteFaces(level)) {
                auto* face = root->AddComponent<MeshRenderer>();
                auto m = std::make_shared<Material>();
                m->name = "face_" + std::to_string(v);
                m->color = FaceColor(v);
                face->SetMaterial(m);
                face->SetEnabled(false);
                note->meshRenderers.emplace_back(face);
            }
            note->boxCollider = box;
            note->poolable = root->AddComponent<Tarnwick::Pooling::Poolable>();
        });
    }
    GameObject* tpl = Resources::Load<GameObject>(path);
    return tpl ? tpl->GetComponent<Tarnwick::Pooling::Poolable>() : nullptr;
}

GameObject* SealSlotTemplate(float length, float width) {
    const std::string path = "PrintTemps/Slot";
    if (!Resources::Has(path)) {
        Resources::RegisterTemplate(path, [length, width](GameObject* root) {
            auto* part = root->AddComponent<MachinePart>();
            GameObject* frame = CreatePrimitive("frame", Mesh::Box(), Color{0.3f, 0.3f, 0.34f}, root->transform());
            frame->transform()->SetLocalScale({length * 0.9f, 0.03f, width * 0.9f});
            GameObject* face = GameObject::Create("face", root->transform());
            face->transform()->SetAsFirstSibling();
            face->transform()->SetLocalPosition({0, 0.03f, 0});
            face->transform()->SetLocalRotation(Quaternion::Euler(90, 0, 0));
            float scale = std::min(length, width) * 0.85f / 0.64f;
            face->transform()->SetLocalScale({scale, scale, 1});
            part->spriteRenderer = face->AddComponent<SpriteRenderer>();
        });
    }
    return Resources::Load<GameObject>(path);
}

Tarnwick::Pooling::Poolable* CashLabelTemplate() {
    const std::string path = "Others/CashLabel";
    if (!Resources::Has(path)) {
        Resources::RegisterTemplate(path, [](GameObject* root) {
            auto* rect = static_cast<RectTransform*>(root->transform());
            rect->SetSizeDelta({300, 90});
            auto* text = root->AddComponent<Text>();
            text->fontSize = 64;
            text->alignment = TextAnchor::MiddleCenter;
            text->color = Color::FromBytes(120, 255, 120);
            text->raycastTarget = false;
            auto* waiting = root->AddComponent<Waiting>();
            waiting->label = text;
            root->AddComponent<Tarnwick::Pooling::Poolable>();
        }, [] { return std::make_unique<RectTransform>(); });
    }
    GameObject* tpl = Resources::Load<GameObject>(path);
    return tpl ? tpl->GetComponent<Tarnwick::Pooling::Poolable>() : nullptr;
}

}  // namespace line_assets
