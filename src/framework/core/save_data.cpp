// Preference save data, state keys and the value conversions they share.
#include "framework/core/save_data.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace Tarnwick {

// Moves a preference between the store and a save map, and converts map values to the type the
// preference is stored in. GetSaveData files the value under prefsKey; SetSaveData looks up that
// key and writes the converted value back. StateKey adds loading on initialisation.
int ToIntValue(const DynamicValue::Value& v, int fallback) {
    if (auto* i = std::get_if<int>(&v)) return *i;
    if (auto* b = std::get_if<bool>(&v)) return *b ? 1 : 0;
    // The cast drops the fraction: 2.9 gives 2 and -2.9 gives -2.
    if (auto* f = std::get_if<float>(&v)) return std::isfinite(*f) ? static_cast<int>(*f) : fallback;
    if (auto* s = std::get_if<std::string>(&v)) {
        int out = 0;
        auto [end, ec] = std::from_chars(s->data(), s->data() + s->size(), out);
        // The whole text must be a number that fits an int: "42" gives 42, but "42x", "4.5" and
        // "+42" give the fallback.
        if (ec == std::errc() && end == s->data() + s->size()) return out;
    }
    return fallback;
}

float ToFloatValue(const DynamicValue::Value& v, float fallback) {
    if (auto* f = std::get_if<float>(&v)) return *f;
    if (auto* i = std::get_if<int>(&v)) return static_cast<float>(*i);
    if (auto* s = std::get_if<std::string>(&v)) {
        // For empty text strtof leaves end at the start, which is also the end, so the check below
        // would pass and return 0.
        if (s->empty()) return fallback;
        char* end = nullptr;
        float out = std::strtof(s->c_str(), &end);
        if (end == s->c_str() + s->size()) return out;
    }
    return fallback;
}

std::string ToStringValue(const DynamicValue::Value& v, const std::string& fallback) {
    if (auto* s = std::get_if<std::string>(&v)) return *s;
    if (auto* i = std::get_if<int>(&v)) return std::to_string(*i);
    // Writes six decimals, so 0.5 becomes "0.500000".
    if (auto* f = std::get_if<float>(&v)) return std::to_string(*f);
    return fallback;
}

void PreferenceSaveData::GetSaveData(SaveDataMap& map) {
    DynamicValue::Value value;
    switch (valueType) {
        case ValueType::Int:
            value = PersistentData::GetInt(prefsKey, defaultIntValue);
            break;
        case ValueType::Float:
            value = PersistentData::GetFloat(prefsKey, defaultFloatValue);
            break;
        default:
            value = PersistentData::GetString(prefsKey, defaultStringValue);
            break;
    }
    map[prefsKey] = SaveDataKeyValuePair{Name(), value};
}

void PreferenceSaveData::SetSaveData(const SaveDataMap& map) {
    auto it = map.find(prefsKey);
    const DynamicValue::Value none;
    // A missing entry does not skip the import: the switch still writes, replacing the stored
    // preference.
    const DynamicValue::Value& v = it == map.end() ? none : it->second.value;
    switch (valueType) {
        case ValueType::Int:
            PersistentData::SetInt(prefsKey, ToIntValue(v, defaultIntValue));
            break;
        case ValueType::Float:
            PersistentData::SetFloat(prefsKey, ToFloatValue(v, defaultFloatValue));
            break;
        default:
            PersistentData::SetString(prefsKey, ToStringValue(v, defaultStringValue));
            break;
    }
}

void StateKey::Initialize() {
    // Under InitializeAll this runs in id order before OnKeysReady, so Load may meet keys not yet
    // initialised.
    Key::Initialize();
    if (autoLoad) Load();
}

void StateKey::CopyPatchTo(Key& registered) const {
    if (auto* s = dynamic_cast<StateKey*>(&registered)) s->autoLoad = autoLoad;
}

}  // namespace Tarnwick
