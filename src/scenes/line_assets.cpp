// The line's templates built in code: notes and coins per level, seal slots, the level-3
// shelves, the cash label; and the scaled meshes of the line's parts.
#include "scenes/line_assets.h"

#include <algorithm>
#include <cmath>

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

std::shared_ptr<Mesh> NoteMesh(float length, float width, float height) {
    auto mesh = std::make_shared<Mesh>(*Mesh::Box());
    for (Vector3& v : mesh->vertices) v = Vector3::Scale(v, {length * 0.92f, height * 0.9f, width * 0.9f});
    mesh->name = "note";
    ++mesh->version;
    return mesh;
}

// The face part of a seal slot: a sprite renderer lying on the slot, facing the slot's up.
SpriteRenderer* SlotFace(Transform* slot, float length, float width) {
    GameObject* frame = CreatePrimitive("frame", Mesh::Box(), Color{0.3f, 0.3f, 0.34f}, slot);
    frame->transform()->SetLocalScale({length * 0.9f, 0.03f, width * 0.9f});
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
        Resources::RegisterTemplate(
            path, [faces = rules.noteFaces, coin, length, width, height](GameObject* root) {
                root->tag = "Dollor";
                root->SetLayer(Dollor::kLayerLine);
                auto* box = root->AddComponent<BoxCollider>();
                box->size = {length * 0.9f, height, width * 0.9f};
                root->AddComponent<MeshFilter>()->mesh =
                    coin ? CylinderMesh(std::min(length, width) * 0.45f, height * 0.9f)
                         : NoteMesh(length, width, height);
                auto* note = root->AddComponent<Dollor>();
                note->isCoin = coin;
                auto* blank = root->AddComponent<MeshRenderer>();
                auto paper = std::make_shared<Material>();
                paper->name = coin ? "blank coin" : "paper";
                paper->color = coin ? Color{0.78f, 0.78f, 0.74f} : Color{0.97f, 0.97f, 0.94f};
                blank->SetMaterial(paper);
                note->meshRenderers.emplace_back(blank);
                for (int v : faces) {
                    auto* face = root->AddComponent<MeshRenderer>();
                    auto m = std::make_shared<Material>();
                    m->name = "face_" + std::to_string(v);
                    m->color = FaceColor(v);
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
                    GameObject* rim =
                        CreatePrimitive("coinOut", Mesh::Ring(), Color{0.85f, 0.7f, 0.3f}, root->transform());
                    float d = std::min(length, width) * 0.95f;
                    rim->transform()->SetLocalScale({d, height * 4.0f, d});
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
                text->fontSize = 64;
                text->alignment = TextAnchor::MiddleCenter;
                text->color = Color::FromBytes(120, 255, 120);
                text->raycastTarget = false;
                auto* waiting = root->AddComponent<Waiting>();
                waiting->label = text;
                root->AddComponent<Tarnwick::Pooling::Poolable>();
            },
            [] { return std::make_unique<RectTransform>(); });
    }
    GameObject* tpl = Resources::Load<GameObject>(path);
    return tpl ? tpl->GetComponent<Tarnwick::Pooling::Poolable>() : nullptr;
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
