// Entity lock state, hierarchy, object registry and live values.
#include "framework/core/entity.h"

#include <algorithm>
#include <set>

namespace Tarnwick {

// Implements three loosely tied parts of an entity: its lock state, kept in PersistentData under a
// key derived from the id; its place in the parent chain; and the static id-to-objects registry
// that raises the register and deregister events. The named values are separate again: OnLoaded
// fills the lookup map from the data list, skipping unnamed entries and later duplicates, and must
// run before lookups by name can find loaded values.
void Entity::OnLoaded() {
    information.clear();
    for (const auto& entry : data)
        if (!entry.key.empty() && !information.count(entry.key))
            information.emplace(entry.key, entry.dynamicValue.GetValue());
}

const std::string& Entity::PrefsKey() const {
    // Built on first use and then kept, so the id must be final by then; id 42 gives "Unlocked42".
    if (cachedPrefsKey_.empty()) cachedPrefsKey_ = PREFS_PREFIX + std::to_string(id);
    return cachedPrefsKey_;
}

bool Entity::IsUnlocked() const { return unlockedByDefault || PersistentData::GetInt(PrefsKey(), 0) == 1; }

void Entity::Unlock() {
    // An entity with no stored state counts as its default, so the event below is raised only on a
    // real change from locked to unlocked.
    if (PersistentData::GetInt(PrefsKey(), unlockedByDefault ? 1 : 0) == 1) return;
    PersistentData::SetInt(PrefsKey(), 1);
    // Raised after the write, so listeners that query the entity already see it unlocked.
    onEntityUnlocked.Invoke(this);
}

void Entity::Lock() { PersistentData::SetInt(PrefsKey(), 0); }

void Entity::GetSaveData(SaveDataMap& map) {
    map[PrefsKey()] =
        SaveDataKeyValuePair{Name(), PersistentData::GetInt(PrefsKey(), unlockedByDefault ? 1 : 0)};
}

void Entity::SetSaveData(const SaveDataMap& map) {
    int fallback = unlockedByDefault ? 1 : 0;
    auto it = map.find(PrefsKey());
    // An entity absent from the save goes back to its default instead of keeping its current
    // state. Loading writes the state directly and raises no unlock event.
    PersistentData::SetInt(PrefsKey(), it == map.end() ? fallback : ToIntValue(it->second.value, fallback));
}

// True when other is this entity or one of its ancestors, matched by id, so separate instances
// with one id count as the same.
bool Entity::IsEntity(const Entity* other) const {
    if (!other) return false;
    std::set<const Entity*> seen;
    for (const Entity* e = this; e; e = e->parent) {
        if (e->id == other->id) return true;
        // With A's parent B and B's parent A, the third step meets A again; without this test the
        // walk would never end.
        if (!seen.insert(e).second) {
            Log::Error(Name() + " parent check caused infinite loop");
            return false;
        }
    }
    return false;
}

Entity* Entity::GetRoot() {
    std::set<const Entity*> seen;
    Entity* e = this;
    while (e->parent && seen.insert(e).second) e = e->parent;
    return e;
}

void Entity::RegisterEntity(Entity* entity, Object* object) {
    if (!entity) return;
    // Duplicates are kept: an object registered twice must be deregistered twice.
    entities_[entity->id].push_back(Ref<Object>(object));
    onEntityRegistered.Invoke(entity, object);
}

void Entity::DeregisterEntity(Entity* entity, Object* object) {
    if (!entity) return;
    auto it = entities_.find(entity->id);
    if (it == entities_.end()) return;
    auto& list = it->second;
    auto found =
        std::find_if(list.begin(), list.end(), [&](const Ref<Object>& r) { return r.get() == object; });
    // An object that was not registered under this id raises no event.
    if (found == list.end()) return;
    list.erase(found);
    onEntityDeregistered.Invoke(entity, object);
}

std::vector<Object*> Entity::FindEnityObjects(const Entity* entity) {
    std::vector<Object*> out;
    if (!entity) return out;
    auto it = entities_.find(entity->id);
    if (it == entities_.end()) return out;
    for (const auto& r : it->second)
        if (auto* o = r.get()) out.push_back(o);
    return out;
}

void Entity::ClearRegisteredObjects() {
    entities_.clear();
    onEntityRegistered.Clear();
    onEntityDeregistered.Clear();
    onEntityUnlocked.Clear();
}

std::string Entity::GetDataType(const std::string& key) const {
    auto it = information.find(key);
    return it == information.end() ? std::string() : DynamicValue::TypeNameOf(it->second);
}

std::vector<DynamicValue::Value> Entity::UnsortedData() const {
    std::vector<DynamicValue::Value> out;
    out.reserve(data.size());
    for (const auto& entry : data) out.push_back(entry.dynamicValue.GetValue());
    return out;
}

void Entity::CopyPatchTo(Key& registered) const {
    auto* e = dynamic_cast<Entity*>(&registered);
    if (!e) return;
    // Parent and the data list are not copied; the registered entity keeps its own.
    e->description = description;
    e->unlockedByDefault = unlockedByDefault;
    e->information = information;
}

}  // namespace Tarnwick
