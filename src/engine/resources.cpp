// Packaged resources by path: templates built on first load, registered assets, and JSON data
// assets read from the asset directory.
#include "platform/resources.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/runtime.h"
#include "engine/world_internal.h"
#include "platform/log.h"

namespace {
// Keeps one process-wide store of templates, typed assets and parsed JSON, keyed by path.
// Registering only records a factory; the first load runs it, or reads the file, and later loads
// return the kept result. Registering a path again makes the next load build afresh, and changing
// the asset directory drops all parsed JSON.
struct TemplateEntry {
    std::function<void(GameObject*)> build;
    std::function<std::unique_ptr<Transform>()> makeTransform;
    GameObject* built = nullptr;
    std::uint32_t slot = 0, gen = 0;
};
// One path may hold several of these, told apart by type, hence the multimap.
struct AnyEntry {
    std::type_index type;
    std::function<std::shared_ptr<void>()> make;
    std::shared_ptr<void> made;
};
struct Store {
    std::map<std::string, TemplateEntry, std::less<>> templates;
    std::multimap<std::string, AnyEntry, std::less<>> assets;
    std::map<std::string, std::unique_ptr<nlohmann::json>, std::less<>> json;
    std::string assetDir = MINTLINE_ASSET_DIR;
};
Store& S() {
    // Constructed on the first call, so code that registers during static initialisation finds it
    // ready.
    static Store s;
    return s;
}
}  // namespace

void Resources::RegisterTemplate(const std::string& path, std::function<void(GameObject*)> build,
                                 std::function<std::unique_ptr<Transform>()> makeTransform) {
    auto& e = S().templates[path];
    e.build = std::move(build);
    e.makeTransform = std::move(makeTransform);
    e.built = nullptr;
}

GameObject* Resources::CreateTemplate(const std::string& name, std::unique_ptr<Transform> transform) {
    engine::World& w = engine::W();
    GameObject* go = transform ? GameObject::CreateWithTransform(name, std::move(transform), nullptr)
                               : GameObject::Create(name, nullptr);
    EngineAccess::Template(go) = true;
    EngineAccess::State(go).scene = &w.templates;
    return go;
}

GameObject* Resources::LoadTemplate(std::string_view path) {
    auto it = S().templates.find(path);
    if (it == S().templates.end()) return nullptr;
    TemplateEntry& e = it->second;
    // The slot and generation are checked because the template may have been destroyed since; a
    // dead one is rebuilt below.
    if (e.built && Object::IsAlive(e.slot, e.gen)) return e.built;
    std::string p(path);
    // "a/b/Note" gives "Note"; a path without a slash is used whole.
    std::string name = p.substr(p.rfind('/') == std::string::npos ? 0 : p.rfind('/') + 1);
    engine::BeginBuild();
    GameObject* root = CreateTemplate(name, e.makeTransform ? e.makeTransform() : nullptr);
    // The build callback may register or load other templates: map insertions leave the reference
    // e valid.
    e.build(root);
    engine::EndBuild();
    e.built = root;
    e.slot = root->GetInstanceID();
    e.gen = root->generation();
    return root;
}

void Resources::RegisterAny(const std::string& path, std::type_index type,
                            std::function<std::shared_ptr<void>()> make) {
    auto range = S().assets.equal_range(path);
    for (auto it = range.first; it != range.second; ++it)
        if (it->second.type == type) {
            it->second.make = std::move(make);
            // Drops only the store's share; holders of the old asset keep it alive.
            it->second.made.reset();
            return;
        }
    S().assets.emplace(path, AnyEntry{type, std::move(make), nullptr});
}

std::shared_ptr<void> Resources::LoadAnyShared(std::string_view path, std::type_index type) {
    auto range = S().assets.equal_range(path);
    for (auto it = range.first; it != range.second; ++it)
        if (it->second.type == type) {
            // A factory that returns null is run again on the next load, since null also means not
            // made yet.
            if (!it->second.made) it->second.made = it->second.make();
            return it->second.made;
        }
    return nullptr;
}

void* Resources::LoadAny(std::string_view path, std::type_index type) {
    // The temporary shared pointer ends here, so the raw pointer relies on the store's share and
    // lasts until the asset is registered again.
    return LoadAnyShared(path, type).get();
}

const nlohmann::json* Resources::LoadJson(std::string_view path) {
    auto& store = S();
    // The key is the path as given, so "a" and "a.json" read the same file but keep separate
    // copies.
    auto it = store.json.find(path);
    if (it != store.json.end()) return it->second.get();
    std::string file = store.assetDir + "/" + std::string(path);
    if (file.size() < 5 || file.compare(file.size() - 5, 5, ".json") != 0) file += ".json";
    std::ifstream in(file, std::ios::binary);
    if (!in) return nullptr;
    std::stringstream buf;
    buf << in.rdbuf();
    // With exceptions turned off, bad input comes back as a discarded value. It is not cached, so
    // the next call reads the file again.
    nlohmann::json parsed = nlohmann::json::parse(buf.str(), nullptr, false);
    if (parsed.is_discarded()) {
        Log::Error("Resources: malformed data asset " + file);
        return nullptr;
    }
    auto owned = std::make_unique<nlohmann::json>(std::move(parsed));
    const nlohmann::json* raw = owned.get();
    store.json.emplace(std::string(path), std::move(owned));
    return raw;
}

bool Resources::Has(std::string_view path) {
    auto& s = S();
    // Registered paths answer without building anything, while a JSON path is really read, parsed
    // and cached.
    if (s.templates.count(path) || s.assets.count(path)) return true;
    return LoadJson(path) != nullptr;
}

void Resources::SetAssetDir(const std::string& dir) {
    S().assetDir = dir;
    // Frees the parsed documents, so pointers from earlier LoadJson calls must not be used
    // afterwards.
    S().json.clear();
}
const std::string& Resources::AssetDir() { return S().assetDir; }
