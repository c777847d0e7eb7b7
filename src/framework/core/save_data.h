// Save data exported and imported as maps of preference key to (display name, value):
// Tarnwick::ISaveData, Tarnwick::PreferenceSaveData (one preference) and Tarnwick::StateKey.
#pragma once
#include <map>
#include <string>

#include "framework/core/dynamic_value.h"
#include "framework/core/key.h"

namespace Tarnwick {

struct SaveDataKeyValuePair {
    std::string key;  // display name
    DynamicValue::Value value;
};

using SaveDataMap = std::map<std::string, SaveDataKeyValuePair>;

class ISaveData {
public:
    virtual ~ISaveData() = default;
    virtual void GetSaveData(SaveDataMap& map) = 0;
    virtual void SetSaveData(const SaveDataMap& map) = 0;
};

// Conversions of a map value to a preference kind; none/unreadable values give the fallback.
int ToIntValue(const DynamicValue::Value& v, int fallback);
float ToFloatValue(const DynamicValue::Value& v, float fallback);
std::string ToStringValue(const DynamicValue::Value& v, const std::string& fallback);

class PreferenceSaveData : public Key, public ISaveData {
public:
    enum class ValueType { String = 0, Int = 1, Float = 2 };

    using Key::Key;

    std::string prefsKey;
    ValueType valueType = ValueType::String;
    int defaultIntValue = 0;
    float defaultFloatValue = 0.0f;
    std::string defaultStringValue;

    void GetSaveData(SaveDataMap& map) override;
    void SetSaveData(const SaveDataMap& map) override;
};

class StateKey : public Key {
public:
    using Key::Key;

    bool autoLoad = true;

    virtual void Load() = 0;
    virtual void Save() = 0;
    void Initialize() override;

protected:
    void CopyPatchTo(Key& registered) const override;
};

}  // namespace Tarnwick
