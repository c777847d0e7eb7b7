// Tarnwick::KeyField (a serialisable reference to a key by id) and Tarnwick::DynamicValue (a typed
// value kept in serialisable form: a type name plus JSON text, or an engine object reference).
#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "framework/core/key.h"
#include "platform/math.h"
#include "platform/object.h"

namespace Tarnwick {

class KeyField {
public:
    KeyField() = default;
    explicit KeyField(int id) : keyID(id) {}
    explicit KeyField(const ::Tarnwick::Key* key)
        : name(key ? key->name : std::string()), keyID(::Tarnwick::Key::ToInt(key)) {}

    std::string name;
    std::string guid;
    int keyID = 0;

    std::shared_ptr<::Tarnwick::Key> Key() const { return ::Tarnwick::Key::GetKey(keyID); }
    // Same field, or both resolve to the same registered key.
    bool operator==(const KeyField& other) const;
};

namespace Types {
enum class VariableTypes { Bool, Int, Float, String, Object };
}

enum class ComparisonMode { Equal = 0, NotEqual = 1, GreaterThan = 2, LessThan = 3 };

class DynamicValue {
public:
    // Supported value types; monostate is "none". Engine objects (scene objects, transforms, any
    // other engine object) are held as a reference to their Object base.
    using Value = std::variant<std::monostate, bool, int, float, std::string, Vector2, Vector3, Vector4,
                               Quaternion, Color, KeyField, Ref<Object>>;

    // Stored type names, in the supported order.
    static const char* const kBool;
    static const char* const kInt;
    static const char* const kFloat;
    static const char* const kString;
    static const char* const kVector2;
    static const char* const kVector3;
    static const char* const kVector4;
    static const char* const kQuaternion;
    static const char* const kColor;
    static const char* const kKeyField;
    static const char* const kObject;
    static const char* const kGameObject;
    static const char* const kTransform;

    DynamicValue() = default;  // a bool false, as a freshly made asset entry
    DynamicValue(const Value& v) { SetValue(v); }
    DynamicValue(const char* text) { SetValue(Value(std::string(text ? text : ""))); }
    DynamicValue(Object* object) { SetValue(Value(Ref<Object>(object))); }
    // Any other type is refused.
    template <class T, class = std::enable_if_t<!std::is_constructible_v<Value, T> &&
                                                !std::is_convertible_v<T, Object*>>>
    explicit DynamicValue(const T&) {
        throw std::invalid_argument("Object of type " + TypeName<T>() + " is not supported by DynamicValue");
    }
    // As an asset holds it: a stored type name and text (the live value is made on first read).
    static DynamicValue FromStored(std::string type, std::string text);

    std::string storedType;
    std::string storedValue;
    Ref<Object> storedObjectValue;

    const Value& GetValue() const;
    void SetValue(const Value& v);

    // The value as a T: engine objects by dynamic cast, a key field as its resolved key.
    template <class T>
    T As() const;

    // Compares a check value with the held one (see ComparisonMode).
    bool Compare(const Value& check, ComparisonMode mode) const;
    template <class T, class = std::enable_if_t<!std::is_constructible_v<Value, T>>>
    bool Compare(const T&, ComparisonMode) const {
        throw std::invalid_argument("Object of type " + TypeName<T>() +
                                    " is not a number type or is not supported");
    }

    static std::string TypeNameOf(const Value& v);
    static bool IsObjectType(const std::string& type);

private:
    Value Deserialise() const;

    mutable Value value_;
    mutable bool hasLive_ = false;
};

template <class T>
T DynamicValue::As() const {
    const Value& v = GetValue();
    if constexpr (std::is_pointer_v<T> && std::is_base_of_v<Object, std::remove_pointer_t<T>>) {
        if (auto* r = std::get_if<Ref<Object>>(&v)) return dynamic_cast<T>(r->get());
        return nullptr;
    } else if constexpr (std::is_same_v<T, std::shared_ptr<Key>>) {
        if (auto* k = std::get_if<KeyField>(&v)) return k->Key();
        return nullptr;
    } else {
        if (auto* p = std::get_if<T>(&v)) return *p;
        return T{};
    }
}

// A stored value read as T: T{} for an empty value, nothing when it holds another type.
template <class T>
std::optional<T> ValueAs(const DynamicValue::Value& v) {
    if (std::holds_alternative<std::monostate>(v)) return T{};
    if constexpr (std::is_pointer_v<T> && std::is_base_of_v<Object, std::remove_pointer_t<T>>) {
        if (auto* r = std::get_if<Ref<Object>>(&v))
            if (auto* t = dynamic_cast<T>(r->get())) return t;
    } else if constexpr (std::is_constructible_v<DynamicValue::Value, T>) {
        if (auto* t = std::get_if<T>(&v)) return *t;
    }
    return std::nullopt;
}

struct DynamicValueData {
    std::string key;
    DynamicValue dynamicValue;
};

}  // namespace Tarnwick

template <>
struct std::hash<Tarnwick::KeyField> {
    std::size_t operator()(const Tarnwick::KeyField& f) const noexcept {
        return std::hash<const Tarnwick::Key*>()(f.Key().get());
    }
};
