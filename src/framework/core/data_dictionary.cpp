// Data dictionary table access and the rebuild of its live view.
#include "framework/core/data_dictionary.h"

#include <algorithm>
#include <set>

namespace Tarnwick {

// Renames until the name is free, in list order, so the first holder keeps its name: `a`, `a`,
// `a1` become `a`, `a1`, `a11`.
void DataDictionary::OnLoaded() {
    dictionary.clear();
    std::set<std::string> used;
    for (auto& entry : data) {
        while (used.count(entry.key)) entry.key += "1";
        used.insert(entry.key);
        dictionary[entry.key] = entry.dynamicValue.GetValue();
    }
}

// Map keys are unique, so no renaming is needed; `data` ends up in key order.
void DataDictionary::Initialize(const std::map<std::string, DynamicValue::Value>& map) {
    dictionary = map;
    data.clear();
    for (const auto& [k, v] : map) data.push_back(DynamicValueData{k, DynamicValue(v)});
}

// Names come in the order of `data`, not sorted as in `dictionary`.
std::vector<std::string> DataDictionary::Keys() const {
    std::vector<std::string> out;
    for (const auto& entry : data) out.push_back(entry.key);
    return out;
}

// An unknown key gives an empty string.
std::string DataDictionary::GetType(const std::string& key) const {
    auto it = dictionary.find(key);
    return it == dictionary.end() ? std::string() : DynamicValue::TypeNameOf(it->second);
}

// Changes `data` only: an existing entry keeps its place, a new one goes to the end. OnLoaded
// carries the change into `dictionary`.
void DataDictionary::Set(const std::string& key, const DynamicValue::Value& value) {
    for (auto& entry : data)
        if (entry.key == key) {
            entry.dynamicValue.SetValue(value);
            return;
        }
    data.push_back(DynamicValueData{key, DynamicValue(value)});
}

// Takes the first match out of `data`; an unknown key changes nothing.
void DataDictionary::Remove(const std::string& key) {
    auto it = std::find_if(data.begin(), data.end(), [&](const DynamicValueData& e) { return e.key == key; });
    if (it != data.end()) data.erase(it);
}

// Renames the first match in place, keeping its value and position; false when `oldKey` is not in
// `data`.
bool DataDictionary::UpdateKey(const std::string& oldKey, const std::string& newKey) {
    for (auto& entry : data)
        if (entry.key == oldKey) {
            entry.key = newKey;
            return true;
        }
    return false;
}

}  // namespace Tarnwick
