// The key registry, display names, key values and patching.
#include "framework/core/key.h"

#include <regex>

#include "framework/core/asset_manager.h"
#include "platform/log.h"

namespace Tarnwick {

// Keeps a map from id to key that the lookups and patching read. Both Run overloads fill it
// through InitializeKeys, then call InitializeAll, which initialises the entries, fires
// OnKeysReady and sets the ready flag.
std::string Key::DisplayName(const std::string& assetName) {
    // Strips one leading group or one underscore: "(Weapons) Sword" gives "Sword", "(A) (B) x"
    // gives "(B) x".
    static const std::regex group(R"(^(\(.*?\)\s*|_))");
    return std::regex_replace(assetName, group, "", std::regex_constants::format_first_only);
}

const std::string& Key::Name() const {
    if (!nameCached_) {
        // A direct write to name leaves this cached text stale; SetName clears the flag first.
        cachedName_ = DisplayName(name);
        nameCached_ = true;
    }
    return cachedName_;
}

void Key::SetName(std::string assetName) {
    name = std::move(assetName);
    nameCached_ = false;
    Name();
}

void Key::Initialize() { nameCached_ = false; }

void Key::Run() {
    AssetManager::InvokeOnResourcesLoaded([] { InitializeKeys(AssetManager::LoadAllResources<Key>()); });
    AssetManager::InvokeOnAssetsLoaded([] {
        // InitializeAll covers only what is registered by then, so the resource keys must already
        // be in the map.
        InitializeKeys(AssetManager::LoadAllContent<Key>());
        InitializeAll();
    });
}

void Key::Run(const std::vector<std::shared_ptr<Key>>& packaged,
              const std::vector<std::shared_ptr<Key>>& bundled) {
    InitializeKeys(packaged);
    InitializeKeys(bundled);
    InitializeAll();
}

void Key::InitializeKeys(const std::vector<std::shared_ptr<Key>>& keys) {
    for (const auto& key : keys) {
        if (!key) continue;
        // The first key with an id wins, so a packaged key beats a bundled one.
        if (allKeys_.count(key->id)) {
            Log::Error("Duplicate keys found on " + key->Name() + " with ID " + std::to_string(key->id));
            continue;
        }
        allKeys_[key->id] = key;
    }
}

void Key::InitializeAll() {
    // Initialises before the event, so listeners find keys with their state loaded.
    for (auto& [kid, key] : allKeys_) key->Initialize();
    OnKeysReady.Invoke();
    ready_ = true;
}

void Key::InvokeOnKeysReady(std::function<void()> action) {
    if (!action) return;
    if (ready_)
        action();
    else
        OnKeysReady.Add(std::move(action));
}

std::shared_ptr<Key> Key::GetKey(int keyId) {
    auto it = allKeys_.find(keyId);
    return it == allKeys_.end() ? nullptr : it->second;
}

std::shared_ptr<Key> Key::GetKey(std::string_view assetName) {
    // Scans in id order and compares the raw asset name, group prefix included.
    for (auto& [kid, key] : allKeys_)
        if (key->name == assetName) return key;
    return nullptr;
}

void Key::ResetRegistry() {
    allKeys_.clear();
    OnKeysReady.Clear();
    ready_ = false;
}

void Key::Clear(const std::string& valueName) {
    // Removes what Save wrote (name + ID), so a later Load sees the default again.
    PersistentData::DeleteKey(PrefsName(valueName));
    savedData[valueName] = std::monostate{};
}

bool Key::ApplyPatch() {
    auto registered = GetKey(id);
    if (!registered) {
        Log::Error("Can't apply patch to " + Name() + " as no object exists with ID " + std::to_string(id));
        return false;
    }
    if (debug) Log::Info("Patched object " + Name());
    // Copies into the registered object instead of replacing it, so pointers already handed out
    // see the patch.
    if (registered.get() != this) {
        registered->SetName(name);
        CopyPatchTo(*registered);
    }
    return true;
}

}  // namespace Tarnwick
