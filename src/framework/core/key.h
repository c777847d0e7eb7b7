// Tarnwick::Key: a named data asset with a numeric id, gathered into one registry at start, able
// to persist small values under its id and to be patched by a later copy with the same id.
// Also the type-name helper the key family shares.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <variant>
#include <vector>

#include "framework/core/data_asset.h"
#include "framework/core/event.h"
#include "framework/core/persistent_data.h"

namespace Tarnwick {

// Readable names for the types the key family stores; others fall back to the compiler's name.
template <class T>
std::string TypeName() {
    using U = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<U, bool>)
        return "bool";
    else if constexpr (std::is_same_v<U, int>)
        return "int";
    else if constexpr (std::is_same_v<U, float>)
        return "float";
    else if constexpr (std::is_same_v<U, double>)
        return "double";
    else if constexpr (std::is_same_v<U, std::string>)
        return "string";
    else if constexpr (std::is_same_v<U, std::nullptr_t>)
        return "null";
    else
        return typeid(U).name();
}

class Key : public DataAsset, public IPatchable {
public:
    // A value kept in savedData: none, int, float or string.
    using SavedValue = std::variant<std::monostate, int, float, std::string>;

    Key() = default;
    Key(int keyId, std::string keyName) : DataAsset(std::move(keyName)), id(keyId) {}

    int id = 0;
    bool debug = true;
    std::map<std::string, SavedValue> savedData;

    int ID() const { return id; }
    // Display name: the asset name without one leading "(Group) " or "_".
    const std::string& Name() const;
    void SetName(std::string assetName);
    static std::string DisplayName(const std::string& assetName);

    explicit operator int() const { return id; }
    static int ToInt(const Key* key) { return key ? key->id : 0; }
    static std::shared_ptr<Key> FromInt(int keyId) { return GetKey(keyId); }

    // Clears cached state; subclasses load theirs.
    virtual void Initialize();

    // Registry.
    static inline Event<> OnKeysReady;
    static bool ready() { return ready_; }
    static const std::map<int, std::shared_ptr<Key>>& allKeys() { return allKeys_; }
    // At start-up: registers the keys among the packaged resources once they are gathered, and
    // those among the bundle content once the bundles are loaded, then initialises them all.
    static void Run();
    // The same with the two lists at hand.
    static void Run(const std::vector<std::shared_ptr<Key>>& packaged,
                    const std::vector<std::shared_ptr<Key>>& bundled);
    static void InitializeKeys(const std::vector<std::shared_ptr<Key>>& keys);
    static void InitializeAll();
    static void InvokeOnKeysReady(std::function<void()> action);
    static std::shared_ptr<Key> GetKey(int keyId);
    static std::shared_ptr<Key> GetKey(std::string_view assetName);
    template <class T>
    static std::shared_ptr<T> GetKey(int keyId) {
        return std::dynamic_pointer_cast<T>(GetKey(keyId));
    }
    template <class T>
    static std::vector<std::shared_ptr<T>> FindAll() {
        std::vector<std::shared_ptr<T>> found;
        for (auto& [kid, key] : allKeys_)
            if (auto t = std::dynamic_pointer_cast<T>(key)) found.push_back(std::move(t));
        return found;
    }
    // Empties the registry, its event and the ready flag (a fresh start, used between tests).
    static void ResetRegistry();

    // Values persisted under name + ID; int, float and string only.
    template <class T>
    void Save(const std::string& valueName, const T& value);
    template <class T>
    auto Load(const std::string& valueName, const T& defaultValue);
    void Clear(const std::string& valueName);
    std::string PrefsName(const std::string& valueName) const { return valueName + std::to_string(id); }

    bool ApplyPatch() override;

protected:
    // Copies the patchable fields of this key into the registered one.
    virtual void CopyPatchTo(Key& registered) const { (void)registered; }

private:
    template <class T>
    static constexpr int KindOf() {
        using U = std::remove_cvref_t<std::decay_t<T>>;
        if constexpr (std::is_same_v<U, int>)
            return 1;
        else if constexpr (std::is_same_v<U, float>)
            return 2;
        else if constexpr (std::is_same_v<U, std::string> || std::is_same_v<U, const char*> ||
                           std::is_same_v<U, char*> || std::is_same_v<U, std::string_view>)
            return 3;
        else
            return 0;
    }
    [[noreturn]] static void Unsupported(const std::string& typeName) {
        throw std::invalid_argument("Saving data of type " + typeName + " is not supported");
    }

    mutable std::string cachedName_;
    mutable bool nameCached_ = false;

    static inline std::map<int, std::shared_ptr<Key>> allKeys_;
    static inline bool ready_ = false;
};

template <class T>
void Key::Save(const std::string& valueName, const T& value) {
    constexpr int kind = KindOf<T>();
    if constexpr (kind == 1) {
        PersistentData::SetInt(PrefsName(valueName), value);
        savedData[valueName] = value;
    } else if constexpr (kind == 2) {
        PersistentData::SetFloat(PrefsName(valueName), value);
        savedData[valueName] = value;
    } else if constexpr (kind == 3) {
        std::string text{value};
        PersistentData::SetString(PrefsName(valueName), text);
        savedData[valueName] = text;
    } else {
        Unsupported(TypeName<T>());
    }
}

template <class T>
auto Key::Load(const std::string& valueName, const T& defaultValue) {
    constexpr int kind = KindOf<T>();
    if constexpr (kind == 1) {
        int v = PersistentData::GetInt(PrefsName(valueName), defaultValue);
        savedData[valueName] = v;
        return v;
    } else if constexpr (kind == 2) {
        float v = PersistentData::GetFloat(PrefsName(valueName), defaultValue);
        savedData[valueName] = v;
        return v;
    } else if constexpr (kind == 3) {
        std::string v = PersistentData::GetString(PrefsName(valueName), std::string_view(defaultValue));
        savedData[valueName] = v;
        return v;
    } else {
        Unsupported(TypeName<T>());
        return defaultValue;
    }
}

}  // namespace Tarnwick
