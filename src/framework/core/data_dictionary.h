// Tarnwick::DataDictionary: a key holding a named table of typed values. `data` is the authored
// list; `dictionary` is the live view rebuilt from it.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "framework/core/dynamic_value.h"
#include "platform/log.h"

namespace Tarnwick {

class DataDictionary : public Key {
public:
    using Key::Key;

    std::vector<DynamicValueData> data;
    std::map<std::string, DynamicValue::Value> dictionary;

    // Rebuilds `dictionary` from `data`, renaming repeated names by appending "1" (written back).
    void OnLoaded();
    void Initialize(const std::map<std::string, DynamicValue::Value>& map);
    using Key::Initialize;

    std::size_t Count() const { return dictionary.size(); }
    std::vector<std::string> Keys() const;
    bool ContainsKey(const std::string& key) const { return dictionary.count(key) != 0; }
    std::string GetType(const std::string& key) const;
    template <class T>
    T Get(const std::string& key, const T& defaultValue) const;

    void Set(const std::string& key, const DynamicValue::Value& value);
    void Remove(const std::string& key);
    bool UpdateKey(const std::string& oldKey, const std::string& newKey);
};

template <class T>
T DataDictionary::Get(const std::string& key, const T& defaultValue) const {
    auto it = dictionary.find(key);
    if (it == dictionary.end()) {
        if (debug) Log::Warning(name + " does not contain a value with key " + key);
        return defaultValue;
    }
    const auto& v = it->second;
    if (std::optional<T> value = ValueAs<T>(v)) return *value;
    // A value of another type is the caller's mistake: say so and fall back.
    Log::Error(name + " holds " + DynamicValue::TypeNameOf(v) + " under key " + key + ", not " +
               TypeName<T>());
    return defaultValue;
}

}  // namespace Tarnwick
