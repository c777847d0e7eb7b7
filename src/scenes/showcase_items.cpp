// The showcase's item templates: their data (names, base prices) and their models drawn in code,
// four kinds in recognisable shapes, each a coloured model over its grey silhouette.
#include <array>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "meta/CollectItem.h"
#include "platform/engine.h"
#include "platform/graphics.h"
#include "platform/log.h"
#include "platform/resources.h"
#include "scenes/showcase_scene.h"

namespace showcase_scene {

namespace {

// Together these fix 99 item numbers, 1 to 99, whatever the data file holds. The scene derives its
// shelf count from the number of data entries, not from these constants.
constexpr int kPerGroup = 9;
constexpr int kGroups = 11;

// Order matters here: item n takes its data from index n - 1. A bad entry is therefore replaced
// rather than dropped, while an unusable file gives an empty list.
std::vector<ItemInfo> ReadItems() {
    std::vector<ItemInfo> out;
    const nlohmann::json* data = Resources::LoadJson(kItemData);
    // The lookup runs only on a non-null object. Otherwise a default iterator stands in, and the
    // short-circuit tests in the next line return before it is compared or read.
    const auto list = data && data->is_object() ? data->find("items") : nlohmann::json::const_iterator{};
    if (!data || !data->is_object() || list == data->end() || !list->is_array()) {
        Log::Error(std::string("showcase item data missing or without an item list: ") + kItemData);
        return out;
    }
    int i = 0;
    for (const nlohmann::json& entry : *list) {
        // Built for every entry so that a log message can name its place. The index counts from 0,
        // so items[0] is item 1.
        const std::string at = std::string(kItemData) + ": items[" + std::to_string(i++) + "]";
        ItemInfo info;
        // An entry that is not an object gets its own end iterator as a placeholder. The condition
        // below checks the entry's type first, then presence, then value type, so nothing is
        // dereferenced before it is known to exist. A price of 0 or 4.5 fails, 1 passes.
        const auto name = entry.is_object() ? entry.find("name") : entry.end();
        const auto price = entry.is_object() ? entry.find("price") : entry.end();
        if (!entry.is_object() || name == entry.end() || !name->is_string() || price == entry.end() ||
            !price->is_number_integer() || price->get<std::int64_t>() < 1) {
            Log::Error(at + " needs a name and a whole price from 1; taken as unnamed, price 1");
            info.name = "?";
            info.price = 1;
        } else {
            info.name = name->get<std::string>();
            info.price = price->get<std::int64_t>();
        }
        // Reached for placeholders too, which keeps every later entry at its own number.
        out.push_back(std::move(info));
    }
    return out;
}

// ---- parts ---------------------------------------------------------------------------------------

const Color kGray = Color::FromBytes(150, 152, 158);

// One part of a model: coloured under `model` (dissolving) and grey, a little smaller, under
// `gray`, at the same place.
struct Builder {
    Transform* model;
    Transform* gray;

    // Both copies use the same mesh, place and rotation, so the silhouette follows the coloured
    // model part by part. Only the coloured copy gets the dissolve value, and only if it has a
    // renderer with a material.
    void Part(std::shared_ptr<Mesh> mesh, Color color, Vector3 at, Vector3 size, Vector3 euler = {}) const {
        GameObject* c = CreatePrimitive("Part", mesh, color, model);
        Place(c->transform(), at, size, euler);
        if (MeshRenderer* r = c->GetComponent<MeshRenderer>())
            if (r->material()) r->material()->SetFloat(CollectItem::kDissolve, 1.1f);
        GameObject* g = CreatePrimitive("Shade", mesh, kGray, gray);
        // The smaller scale keeps the grey faces inside the coloured ones instead of coinciding
        // with them: a side of 1.0 becomes 0.97, which is 0.015 in from each face.
        Place(g->transform(), at, size * 0.97f, euler);
    }
    void Box(Color color, Vector3 at, Vector3 size, Vector3 euler = {}) const {
        Part(Mesh::Box(), color, at, size, euler);
    }
    void Ball(Color color, Vector3 at, Vector3 size) const { Part(Mesh::Sphere(), color, at, size); }
    // A cylinder standing up: `size` y is its whole height.
    void Post(Color color, Vector3 at, Vector3 size, Vector3 euler = {}) const {
        // Halved because the cylinder mesh is two units tall at scale 1. A height of 0.42 becomes
        // a y scale of 0.21, so callers can give boxes and posts their sizes in the same way.
        Part(Mesh::Cylinder(), color, at, {size.x, size.y * 0.5f, size.z}, euler);
    }

private:
    static void Place(Transform* t, Vector3 at, Vector3 size, Vector3 euler) {
        t->SetLocalPosition(at);
        t->SetLocalScale(size);
        if (euler.x != 0 || euler.y != 0 || euler.z != 0) t->SetLocalRotation(Quaternion::Euler(euler));
    }
};

// Wraps round the nine colours, so 9 gives the same colour as 0. The cast expects i to be zero or
// more, which holds for the variants passed here.
Color Hue(int i) {
    static const std::array<Color, 9> kHues = {
        Color::FromBytes(230, 60, 60),  Color::FromBytes(60, 120, 230),  Color::FromBytes(240, 190, 40),
        Color::FromBytes(60, 190, 90),  Color::FromBytes(160, 80, 210),  Color::FromBytes(250, 130, 40),
        Color::FromBytes(40, 190, 200), Color::FromBytes(240, 110, 170), Color::FromBytes(120, 90, 60)};
    return kHues[static_cast<std::size_t>(i) % kHues.size()];
}

const Color kWhite = Color::FromBytes(245, 245, 240), kBlack = Color::FromBytes(40, 42, 48);
const Color kGold = Color::FromBytes(250, 200, 50), kScreen = Color::FromBytes(60, 150, 230);

// Side view along x: sole, upper, toe cap, collar, laces and a stripe.
void Shoe(const Builder& b, int v) {
    // An offset of 4 in a cycle of nine never lands on the main colour. Variant 7 pairs colour 7
    // with colour 2.
    const Color main = Hue(v), trim = Hue(v + 4);
    // Remainder 0 is a low shoe, 1 a high one and 2 a boot, which is as high and also gets a cuff.
    const bool high = v % 3 == 1, boot = v % 3 == 2;
    b.Box(v % 2 == 0 ? kWhite : kBlack, {0, 0.05f, 0}, {0.92f, 0.1f, 0.36f});
    b.Box(main, {-0.1f, 0.24f, 0}, {0.62f, 0.3f, 0.34f});
    b.Ball(main, {0.2f, 0.17f, 0}, {0.5f, 0.26f, 0.34f});
    // The low collar spans y 0.35 to 0.49, the high one 0.33 to 0.67. The boot's cuff is centred
    // at 0.7 and 0.06 tall, so it starts exactly where the high collar ends; move them together.
    b.Box(main * 0.85f, {-0.28f, high || boot ? 0.5f : 0.42f, 0},
          {0.34f, high || boot ? 0.34f : 0.14f, 0.32f});
    if (boot) b.Box(trim, {-0.28f, 0.7f, 0}, {0.38f, 0.06f, 0.36f});
    for (int i = 0; i < 3; ++i)
        b.Box(kWhite, {0.05f - 0.12f * static_cast<float>(i), 0.4f, 0}, {0.05f, 0.03f, 0.3f});
    // The upper's side is at z 0.17, and the stripe reaches 0.185, so it stands out from the +z
    // side only.
    b.Box(trim, {-0.05f, 0.25f, 0.175f}, {0.4f, 0.06f, 0.02f}, {0, 0, 20});
}

// A little figure on a round base: body, arms, head with eyes and a hat of three styles.
void Figurine(const Builder& b, int v) {
    const Color body = Hue(v), hat = Hue(v + 3);
    const Color skin = Color::FromBytes(246, 204, 170);
    b.Post(kGold * 0.9f, {0, 0.03f, 0}, {0.55f, 0.06f, 0.55f});
    // Centred at 0.27 and 0.42 tall, the body runs from 0.06, the top of the base, to 0.48, just
    // inside the head.
    b.Post(body, {0, 0.27f, 0}, {0.32f, 0.42f, 0.28f});
    b.Box(body * 0.85f, {-0.2f, 0.3f, 0}, {0.08f, 0.3f, 0.1f}, {0, 0, -12});
    b.Box(body * 0.85f, {0.2f, 0.3f, 0}, {0.08f, 0.3f, 0.1f}, {0, 0, 12});
    b.Ball(skin, {0, 0.62f, 0}, {0.3f, 0.3f, 0.3f});
    b.Ball(kBlack, {-0.06f, 0.64f, 0.13f}, {0.05f, 0.06f, 0.04f});
    b.Ball(kBlack, {0.06f, 0.64f, 0.13f}, {0.05f, 0.06f, 0.04f});
    switch (v % 3) {
        case 0:  // pointed hat
            b.Part(Mesh::Cone(), hat, {0, 0.9f, 0}, {0.3f, 0.3f, 0.3f});
            break;
        case 1:  // crown
            b.Post(kGold, {0, 0.8f, 0}, {0.24f, 0.1f, 0.24f});
            // The points stand at x -0.08, 0 and 0.08, on the front of the band only.
            for (int i = 0; i < 3; ++i)
                b.Box(kGold, {-0.08f + 0.08f * static_cast<float>(i), 0.88f, 0.08f}, {0.04f, 0.08f, 0.04f});
            break;
        default:  // helmet with a visor
            b.Ball(hat, {0, 0.68f, -0.01f}, {0.34f, 0.28f, 0.34f});
            b.Box(kScreen, {0, 0.64f, 0.14f}, {0.22f, 0.08f, 0.04f});
            break;
    }
}

// Letters in three by five blocks on a plinth. Each row: three bits, left to right as seen from
// the front (+z), whose left is the item's +x.
constexpr std::array<std::array<std::uint8_t, 5>, 26> kFont = {{
    {2, 5, 7, 5, 5}, {6, 5, 6, 5, 6}, {3, 4, 4, 4, 3}, {6, 5, 5, 5, 6}, {7, 4, 6, 4, 7}, {7, 4, 6, 4, 4},
    {3, 4, 5, 5, 3}, {5, 5, 7, 5, 5}, {7, 2, 2, 2, 7}, {1, 1, 1, 5, 2}, {5, 5, 6, 5, 5}, {4, 4, 4, 4, 7},
    {5, 7, 7, 5, 5}, {6, 5, 5, 5, 5}, {2, 5, 5, 5, 2}, {6, 5, 6, 4, 4}, {2, 5, 5, 6, 3}, {6, 5, 6, 5, 5},
    {3, 4, 2, 1, 6}, {7, 2, 2, 2, 2}, {5, 5, 5, 5, 7}, {5, 5, 5, 5, 2}, {5, 5, 7, 7, 5}, {5, 5, 2, 5, 5},
    {5, 5, 2, 2, 2}, {7, 1, 2, 4, 7},
}};

void Letter(const Builder& b, int v) {
    // The letter kind has three groups of nine, 27 variants for 26 letters. Variant 26 becomes a
    // golden M, which also keeps the index inside the font table.
    const int letter = v < 26 ? v : 'M' - 'A';
    const Color color = v < 26 ? Hue(v) : kGold;
    b.Box(kWhite * 0.9f, {0, 0.03f, 0}, {0.62f, 0.06f, 0.3f});
    constexpr float kCell = 0.17f;
    // Row 0 is the top and column 0 tests the bit worth 4, placed at x +0.17. For L, rows of 4
    // fill only that column and the last row, 7, fills all three. The bottom row is centred at y
    // 0.145, so its blocks rest on the plinth's top at 0.06.
    for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 3; ++col)
            if (kFont[static_cast<std::size_t>(letter)][static_cast<std::size_t>(row)] & (4 >> col))
                b.Box(color,
                      {kCell * static_cast<float>(1 - col), 0.06f + kCell * (4.5f - static_cast<float>(row)),
                       0},
                      {kCell, kCell, 0.16f});
}

// Nine devices: phone, laptop, camera, headphones, game pad, watch, tablet, speaker, monitor.
void Digital(const Builder& b, int v) {
    // The first nine variants share a dark shell. Variants 9 to 17 repeat the same nine shapes,
    // each in its own colour.
    const Color shell = v >= 9 ? Hue(v) : Color::FromBytes(70, 74, 84);
    switch (v % 9) {
        case 0:  // phone
            b.Box(shell, {0, 0.4f, 0}, {0.36f, 0.76f, 0.06f});
            b.Box(kScreen, {0, 0.42f, 0.032f}, {0.3f, 0.6f, 0.01f});
            b.Ball(kBlack, {0, 0.74f, 0.034f}, {0.04f, 0.04f, 0.01f});
            break;
        case 1:  // laptop
            b.Box(shell, {0, 0.03f, 0.05f}, {0.8f, 0.05f, 0.5f});
            b.Box(kBlack, {0, 0.06f, 0.12f}, {0.66f, 0.01f, 0.26f});
            // Lid and display need the same tilt to stay parallel; the display's centre lies 0.025
            // further forward, past the lid's half thickness of 0.02.
            b.Box(shell, {0, 0.3f, -0.22f}, {0.8f, 0.52f, 0.04f}, {-12, 0, 0});
            b.Box(kScreen, {0, 0.3f, -0.195f}, {0.7f, 0.42f, 0.01f}, {-12, 0, 0});
            break;
        case 2:  // camera
            b.Box(shell, {0, 0.26f, 0}, {0.7f, 0.44f, 0.3f});
            // A quarter turn about x points the cylinder along z, so its height of 0.16 becomes
            // the lens's depth, from z 0.14, just inside the body, to 0.30.
            b.Post(kBlack, {0.05f, 0.26f, 0.22f}, {0.3f, 0.16f, 0.3f}, {90, 0, 0});
            b.Post(kScreen * 0.6f, {0.05f, 0.26f, 0.3f}, {0.2f, 0.02f, 0.2f}, {90, 0, 0});
            b.Box(kWhite, {-0.22f, 0.52f, 0}, {0.14f, 0.08f, 0.12f});
            break;
        case 3:  // headphones
            b.Part(Mesh::Ring(), shell, {0, 0.42f, 0}, {0.52f, 0.52f, 1.0f}, {90, 0, 0});
            // Turned about z, the cylinder lies along x, so the 0.12 is the thickness of the ear
            // pad.
            b.Post(Hue(v + 2), {-0.26f, 0.2f, 0}, {0.2f, 0.12f, 0.2f}, {0, 0, 90});
            b.Post(Hue(v + 2), {0.26f, 0.2f, 0}, {0.2f, 0.12f, 0.2f}, {0, 0, 90});
            break;
        case 4:  // game pad
            b.Box(shell, {0, 0.2f, 0}, {0.6f, 0.22f, 0.3f});
            b.Ball(shell, {-0.3f, 0.17f, 0}, {0.26f, 0.26f, 0.3f});
            b.Ball(shell, {0.3f, 0.17f, 0}, {0.26f, 0.26f, 0.3f});
            // This bar and the next cross at one centre to form the direction pad.
            b.Box(kWhite, {-0.22f, 0.2f, 0.16f}, {0.14f, 0.04f, 0.02f});
            b.Box(kWhite, {-0.22f, 0.2f, 0.16f}, {0.04f, 0.14f, 0.02f});
            b.Ball(Hue(0), {0.2f, 0.24f, 0.16f}, {0.06f, 0.06f, 0.03f});
            b.Ball(Hue(3), {0.27f, 0.17f, 0.16f}, {0.06f, 0.06f, 0.03f});
            break;
        case 5:  // watch
            b.Box(Hue(v + 1), {0, 0.42f, 0}, {0.16f, 0.84f, 0.04f});
            b.Box(shell, {0, 0.42f, 0.04f}, {0.32f, 0.36f, 0.08f});
            b.Box(kScreen, {0, 0.42f, 0.082f}, {0.26f, 0.3f, 0.01f});
            break;
        case 6:  // tablet
            b.Box(shell, {0, 0.34f, 0}, {0.62f, 0.64f, 0.05f}, {-8, 0, 0});
            b.Box(kScreen, {0, 0.34f, 0.03f}, {0.54f, 0.56f, 0.01f}, {-8, 0, 0});
            break;
        case 7:  // speaker
            b.Box(shell, {0, 0.36f, 0}, {0.44f, 0.72f, 0.36f});
            b.Post(kBlack, {0, 0.5f, 0.18f}, {0.26f, 0.03f, 0.26f}, {90, 0, 0});
            b.Post(kBlack, {0, 0.2f, 0.18f}, {0.16f, 0.03f, 0.16f}, {90, 0, 0});
            break;
        default:  // monitor
            b.Box(shell, {0, 0.02f, 0}, {0.36f, 0.04f, 0.24f});
            b.Box(shell, {0, 0.18f, -0.04f}, {0.06f, 0.3f, 0.06f});
            b.Box(shell, {0, 0.5f, 0}, {0.86f, 0.46f, 0.05f});
            b.Box(kScreen, {0, 0.5f, 0.028f}, {0.8f, 0.4f, 0.01f});
            break;
    }
}

// Fills the root for item n, counted from 1. For n = 41 the group is 5 and k is 4; group 5 is kind
// 0, and the variant is 13, so it becomes shoe 13.
void BuildItem(GameObject* root, int n) {
    const int group = (n - 1) / kPerGroup + 1, k = (n - 1) % kPerGroup;
    const int kind = KindOfGroup(group);
    // The integer division has to come first: it counts the earlier groups of this kind. Group 5
    // gives 4 / 4 * 9 = 9, groups 1 to 4 give 0.
    const int variant = (group - 1) / 4 * kPerGroup + k;  // the item's place among its kind
    auto* item = root->AddComponent<CollectItem>();
    item->itemType = static_cast<ItemType>(kind);
    const std::vector<ItemInfo>& items = Items();
    // The data may hold fewer entries than there are templates; an item past its end keeps its
    // default name and still gets a model.
    if (n - 1 < static_cast<int>(items.size())) item->showName = items[static_cast<std::size_t>(n - 1)].name;
    item->显示进度 = 1.0f;
    item->底部进度 = 0.0f;
    item->展示scale = 0.5f;
    GameObject* model = GameObject::Create("Model", root->transform());
    model->tag = CollectItem::kModelTag;
    GameObject* gray = GameObject::Create("Gray", root->transform());
    // Filled in member order, coloured parent first. Both are plain transforms, so swapping them
    // would compile and exchange model and silhouette.
    const Builder b{model->transform(), gray->transform()};
    switch (kind) {
        case 0:
            Shoe(b, variant);
            break;
        case 1:
            Figurine(b, variant);
            break;
        case 2:
            Letter(b, variant);
            break;
        default:
            Digital(b, variant);
            break;
    }
}

}  // namespace

// The file is read at the first call and the result kept for the rest of the run, including an
// empty list after a failed read. The returned reference stays valid.
const std::vector<ItemInfo>& Items() {
    static const std::vector<ItemInfo> items = ReadItems();
    return items;
}

// Groups 1 to 4 give kinds 0 to 3 and group 5 starts again at 0. The added 4 covers groups below
// 1, where the remainder would be negative: group 0 gives 3.
int KindOfGroup(int group) { return ((group - 1) % 4 + 4) % 4; }

// Each scene build calls this, and the flag makes later calls do nothing.
void RegisterItems() {
    static bool done = false;
    if (done) return;
    done = true;
    for (int n = 1; n <= kGroups * kPerGroup; ++n) {
        const int group = (n - 1) / kPerGroup + 1, k = (n - 1) % kPerGroup + 1;
        // The number is captured by value, since the loop variable changes and is gone by the time
        // a kept builder runs.
        auto build = [n](GameObject* root) { BuildItem(root, n); };
        Resources::RegisterTemplate("Items/" + std::to_string(group) + "/item_" + std::to_string(k), build);
        // Each item answers to its place in the group and to its overall number: item 10 is both
        // Items/2/item_1 and Items/2/item_10. In group 1 the two are equal, so the second
        // registration is skipped. Later groups cannot clash, as their overall numbers start at
        // 10.
        if (n != k)
            Resources::RegisterTemplate("Items/" + std::to_string(group) + "/item_" + std::to_string(n),
                                        build);
    }
}

}  // namespace showcase_scene
