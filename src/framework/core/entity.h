// Tarnwick::Entity: a lockable key with a parent, a description, typed named values and a
// registry of the scene objects that stand for it.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "framework/core/dynamic_value.h"
#include "framework/core/save_data.h"
#include "platform/log.h"

namespace Tarnwick {

// Combines a key with lock state, a parent link, named values and a static registry of scene
// objects. Named values have two stages: the data list as loaded, and the information map that
// OnLoaded builds from it and that the lookups read. GetData returns the caller's default for a
// missing key or a mismatched type, logging only the mismatch, and GetDataFromParent tries this
// entity before its parent. The registry and the events are static, so they are shared by all
// entities until ClearRegisteredObjects empties them.
class Entity : public Key, public ISaveData {
public:
    using Key::Key;

    // Part of the persisted key, so changing it orphans lock states already saved.
    static constexpr const char* PREFS_PREFIX = "Unlocked";

    // Null at the root; IsEntity and GetRoot tolerate a loop in this chain.
    Entity* parent = nullptr;
    bool unlockedByDefault = true;
    std::string description;
    // May hold unnamed or repeated entries; UnsortedData returns them all, in this order.
    std::vector<DynamicValueData> data;
    std::map<std::string, DynamicValue::Value> information;

    static inline Event<Entity*, Object*> onEntityRegistered;
    static inline Event<Entity*, Object*> onEntityDeregistered;
    static inline Event<Entity*> onEntityUnlocked;

    // Rebuilds `information` from `data` (named entries, first one wins); call after loading.
    void OnLoaded();

    const std::string& PrefsKey() const;
    bool IsUnlocked() const;
    void Unlock();
    void Lock();

    void GetSaveData(SaveDataMap& map) override;
    void SetSaveData(const SaveDataMap& map) override;

    bool IsEntity(const Entity* other) const;
    Entity* GetRoot();

    static void RegisterEntity(Entity* entity, Object* object);
    static void DeregisterEntity(Entity* entity, Object* object);
    static std::vector<Object*> FindEnityObjects(const Entity* entity);
    static void ClearRegisteredObjects();

    bool HasData(const std::string& key) const { return information.count(key) != 0; }
    std::string GetDataType(const std::string& key) const;
    // Changes the map only, so UnsortedData does not show the value and the next OnLoaded discards
    // it.
    void SetData(const std::string& key, const DynamicValue::Value& value) { information[key] = value; }
    template <class T>
    T GetData(const std::string& key, const T& defaultValue) const;
    template <class T>
    T GetDataFromParent(const std::string& key, const T& defaultValue) const;
    std::vector<DynamicValue::Value> UnsortedData() const;
    const std::string& Description() const { return description; }

protected:
    void CopyPatchTo(Key& registered) const override;

private:
    mutable std::string cachedPrefsKey_;
    // Keyed by id, not by pointer, so entities with equal ids share one list.
    static inline std::map<int, std::vector<Ref<Object>>> entities_;
};

template <class T>
T Entity::GetData(const std::string& key, const T& defaultValue) const {
    auto it = information.find(key);
    if (it == information.end()) return defaultValue;
    const auto& v = it->second;
    // A stored none counts as present and gives T{}, not defaultValue.
    if (std::optional<T> value = ValueAs<T>(v)) return *value;
    Log::Error(Name() + " does not have data for key " + key + " of type " + TypeName<T>());
    return defaultValue;
}

template <class T>
T Entity::GetDataFromParent(const std::string& key, const T& defaultValue) const {
    // A key held here with another type ends the search with defaultValue; the parent is not
    // asked.
    if (HasData(key)) return GetData<T>(key, defaultValue);
    // Looks one level up only, as this calls GetData on the parent and not this method again.
    if (parent) return parent->GetData<T>(key, defaultValue);
    return defaultValue;
}

}  // namespace Tarnwick
