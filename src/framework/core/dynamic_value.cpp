// Typed values in serialisable form: JSON text per supported type, object references apart.
#include "framework/core/dynamic_value.h"

#include <nlohmann/json.hpp>

#include "platform/log.h"

namespace Tarnwick {

// Converts between live C++ values and the stored form of a type name plus JSON text, with engine
// objects kept as references instead of text. SetValue writes both forms at once; GetValue returns
// the live one and rebuilds it through Deserialise, DefaultOf and Parse when it is absent or its
// type no longer matches storedType. Compare works on the result of GetValue, and for key fields
// it ends in this operator, where two ids that resolve to no key are unequal unless both sides are
// the same object.
bool KeyField::operator==(const KeyField& other) const {
    if (this == &other) return true;
    auto a = Key();
    auto b = other.Key();
    return a && b && a == b;
}

// These strings are written into storedType and matched again by DefaultOf, Parse and
// IsObjectType, so changing one makes values already stored under the old name unreadable.
const char* const DynamicValue::kBool = "bool";
const char* const DynamicValue::kInt = "int";
const char* const DynamicValue::kFloat = "float";
const char* const DynamicValue::kString = "string";
const char* const DynamicValue::kVector2 = "Vector2";
const char* const DynamicValue::kVector3 = "Vector3";
const char* const DynamicValue::kVector4 = "Vector4";
const char* const DynamicValue::kQuaternion = "Quaternion";
const char* const DynamicValue::kColor = "Color";
const char* const DynamicValue::kKeyField = "Tarnwick::KeyField";
const char* const DynamicValue::kObject = "Object";
const char* const DynamicValue::kGameObject = "GameObject";
const char* const DynamicValue::kTransform = "Transform";

namespace {

using json = nlohmann::json;

// The specific kinds are tested before the general one, so any other engine object falls through
// to "Object".
std::string ObjectTypeName(Object* o) {
    if (dynamic_cast<GameObject*>(o)) return DynamicValue::kGameObject;
    if (dynamic_cast<Transform*>(o)) return DynamicValue::kTransform;
    return DynamicValue::kObject;
}

json ToJson(const DynamicValue::Value& v) {
    return std::visit(
        [](const auto& x) -> json {
            using T = std::decay_t<decltype(x)>;
            // Neither has a text form; SetValue clears storedValue for both instead of calling
            // this.
            if constexpr (std::is_same_v<T, std::monostate> || std::is_same_v<T, Ref<Object>>)
                return nullptr;
            else if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, int> ||
                               std::is_same_v<T, float> || std::is_same_v<T, std::string>)
                return x;
            else if constexpr (std::is_same_v<T, Vector2>)
                return json::array({x.x, x.y});
            else if constexpr (std::is_same_v<T, Vector3>)
                return json::array({x.x, x.y, x.z});
            else if constexpr (std::is_same_v<T, Vector4> || std::is_same_v<T, Quaternion>)
                return json::array({x.x, x.y, x.z, x.w});
            else if constexpr (std::is_same_v<T, Color>)
                return json::array({x.r, x.g, x.b, x.a});
            else
                return json{{"name", x.name}, {"guid", x.guid}, {"keyID", x.keyID}};
        },
        v);
}

// Demands exactly n numbers: for n = 2, "[1, 2.5]" passes while "[1]" and "[1, 2, 3]" fail. On
// failure out may be partly written, so callers use it only after a true result.
bool FloatsOf(const json& j, std::size_t n, float* out) {
    if (!j.is_array() || j.size() != n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        if (!j[i].is_number()) return false;
        out[i] = j[i].get<float>();
    }
    return true;
}

// The zero value of a stored type; none for an unknown type.
std::optional<DynamicValue::Value> DefaultOf(const std::string& type) {
    // An empty type name means bool, which is what makes a default-constructed DynamicValue read
    // as false.
    if (type.empty() || type == DynamicValue::kBool) return DynamicValue::Value(false);
    if (type == DynamicValue::kInt) return DynamicValue::Value(0);
    if (type == DynamicValue::kFloat) return DynamicValue::Value(0.0f);
    if (type == DynamicValue::kString) return DynamicValue::Value(std::string());
    if (type == DynamicValue::kVector2) return DynamicValue::Value(Vector2{});
    if (type == DynamicValue::kVector3) return DynamicValue::Value(Vector3{});
    if (type == DynamicValue::kVector4) return DynamicValue::Value(Vector4{});
    // All four components are zero, which differs from the identity rotation (0, 0, 0, 1).
    if (type == DynamicValue::kQuaternion) return DynamicValue::Value(Quaternion{0, 0, 0, 0});
    if (type == DynamicValue::kColor) return DynamicValue::Value(Color{0, 0, 0, 0});
    if (type == DynamicValue::kKeyField) return DynamicValue::Value(KeyField{});
    return std::nullopt;
}

// Parses text of a known type; none when the text does not fit the type.
std::optional<DynamicValue::Value> Parse(const std::string& type, const std::string& text) {
    // With exceptions turned off, malformed text comes back as a discarded value instead of
    // throwing.
    json j = json::parse(text, nullptr, false);
    if (j.is_discarded()) return std::nullopt;
    float f[4];
    if (type.empty() || type == DynamicValue::kBool) {
        if (j.is_boolean()) return DynamicValue::Value(j.get<bool>());
    } else if (type == DynamicValue::kInt) {
        // Whole numbers only: "3" fits an int but "3.0" does not. The float branch below takes
        // both.
        if (j.is_number_integer()) return DynamicValue::Value(j.get<int>());
    } else if (type == DynamicValue::kFloat) {
        if (j.is_number()) return DynamicValue::Value(j.get<float>());
    } else if (type == DynamicValue::kString) {
        if (j.is_string()) return DynamicValue::Value(j.get<std::string>());
    } else if (type == DynamicValue::kVector2) {
        if (FloatsOf(j, 2, f)) return DynamicValue::Value(Vector2{f[0], f[1]});
    } else if (type == DynamicValue::kVector3) {
        if (FloatsOf(j, 3, f)) return DynamicValue::Value(Vector3{f[0], f[1], f[2]});
    } else if (type == DynamicValue::kVector4) {
        if (FloatsOf(j, 4, f)) return DynamicValue::Value(Vector4{f[0], f[1], f[2], f[3]});
    } else if (type == DynamicValue::kQuaternion) {
        if (FloatsOf(j, 4, f)) return DynamicValue::Value(Quaternion{f[0], f[1], f[2], f[3]});
    } else if (type == DynamicValue::kColor) {
        if (FloatsOf(j, 4, f)) return DynamicValue::Value(Color{f[0], f[1], f[2], f[3]});
    } else if (type == DynamicValue::kKeyField) {
        // Only keyID is required, since it is what resolves the key; a missing or non-string name
        // or guid leaves that member empty.
        if (j.is_object() && j.contains("keyID") && j["keyID"].is_number_integer()) {
            KeyField k;
            k.keyID = j["keyID"].get<int>();
            if (j.contains("name") && j["name"].is_string()) k.name = j["name"].get<std::string>();
            if (j.contains("guid") && j["guid"].is_string()) k.guid = j["guid"].get<std::string>();
            return DynamicValue::Value(k);
        }
    }
    return std::nullopt;
}

// A bool is not a number here, so bools take the plain equality path in Compare.
bool IsNumber(const DynamicValue::Value& v) {
    return std::holds_alternative<int>(v) || std::holds_alternative<float>(v);
}

}  // namespace

bool DynamicValue::IsObjectType(const std::string& type) {
    return type == kObject || type == kGameObject || type == kTransform;
}

std::string DynamicValue::TypeNameOf(const Value& v) {
    // Indexed by the variant's alternative, so the order must follow Value exactly: a float is
    // alternative 3 and names[3] is kFloat. A new alternative needs its entry at the same
    // position.
    static const char* const names[] = {"none",   kBool,    kInt,        kFloat, kString,   kVector2,
                                        kVector3, kVector4, kQuaternion, kColor, kKeyField, kObject};
    // References are named by the object they point to, so one holding a Transform gives
    // "Transform" and a null one gives "Object".
    if (auto* r = std::get_if<Ref<Object>>(&v)) return r->get() ? ObjectTypeName(r->get()) : kObject;
    return names[v.index()];
}

DynamicValue DynamicValue::FromStored(std::string type, std::string text) {
    DynamicValue d;
    d.storedType = std::move(type);
    d.storedValue = std::move(text);
    // Nothing is parsed yet, so bad text or an unknown type is reported only at the first
    // GetValue.
    d.hasLive_ = false;
    return d;
}

// Keeps the live value and the stored fields in step. Text and object reference exclude each
// other: whichever one the new value does not use is cleared, so no remnant of the previous value
// can be read back.
void DynamicValue::SetValue(const Value& v) {
    value_ = v;
    hasLive_ = true;
    if (auto* r = std::get_if<Ref<Object>>(&v)) {
        storedObjectValue = *r;
        storedValue.clear();
        storedType = TypeNameOf(v);
    } else if (std::holds_alternative<std::monostate>(v)) {
        storedObjectValue = nullptr;
        storedValue.clear();
        // None has no type name of its own in stored form; an object type with a null reference is
        // what Deserialise turns back into none.
        storedType = kObject;
    } else {
        storedObjectValue = nullptr;
        storedType = TypeNameOf(v);
        // For example, Vector2{1, 2} is stored as type "Vector2" with the text "[1.0,2.0]".
        storedValue = ToJson(v).dump();
    }
}

// The returned reference points at the cached member, so a later SetValue or re-read changes what
// it refers to. Being const, the method relies on value_ and hasLive_ being mutable, and
// concurrent readers would need their own locking.
const DynamicValue::Value& DynamicValue::GetValue() const {
    const std::string type = storedType.empty() ? std::string(kBool) : storedType;
    // None never counts as live, so an object assigned to storedObjectValue afterwards is picked
    // up by the next read.
    bool live = hasLive_ && !std::holds_alternative<std::monostate>(value_);
    // storedType is public and may be changed directly; a live int under a storedType of "float"
    // is dropped and read again from the text.
    if (!live || TypeNameOf(value_) != type) {
        value_ = Deserialise();
        hasLive_ = true;
    }
    return value_;
}

DynamicValue::Value DynamicValue::Deserialise() const {
    if (IsObjectType(storedType)) {
        if (storedObjectValue) return storedObjectValue;
        return std::monostate{};
    }
    // Looked up before the text is examined, because it both proves that the type is supported and
    // supplies the result for empty or unreadable text.
    auto fallback = DefaultOf(storedType);
    if (!fallback) {
        Log::Error("Object of type " + storedType + " is not supported by DynamicValue");
        return false;
    }
    // Empty text is a normal state and gives the zero value without logging; only text that fails
    // to parse is an error.
    if (storedValue.empty()) return *fallback;
    if (auto parsed = Parse(storedType, storedValue)) return *parsed;
    Log::Error("Stored value " + storedValue + " can't be read as " + storedType);
    return *fallback;
}

bool DynamicValue::Compare(const Value& check, ComparisonMode mode) const {
    const Value& held = GetValue();
    if (std::holds_alternative<std::monostate>(check)) return std::holds_alternative<std::monostate>(held);
    if (IsNumber(check) || IsNumber(held)) {
        // Both sides must hold the same number type. An int 3 against a float 3.0 throws, as does
        // a number against a string, whatever the mode.
        if (check.index() != held.index())
            throw std::invalid_argument("Object of type " + TypeNameOf(check) +
                                        " is not a number type or is not supported with " + TypeNameOf(held));
        double c = std::holds_alternative<int>(check) ? std::get<int>(check) : std::get<float>(check);
        double h = std::holds_alternative<int>(held) ? std::get<int>(held) : std::get<float>(held);
        switch (mode) {
            case ComparisonMode::Equal:
                return c == h;
            case ComparisonMode::NotEqual:
                return c != h;
            case ComparisonMode::GreaterThan:
                // The check value is the left operand: a check of 5 against a held 3 is true for
                // GreaterThan and false for LessThan.
                return c > h;
            case ComparisonMode::LessThan:
                return c < h;
        }
        return false;
    }
    // The index test comes first because std::get in the lambda would throw on a different
    // alternative. References are equal when they point to the same object, other types by their
    // own operator==.
    bool equal = check.index() == held.index() && [&] {
        if (auto* a = std::get_if<Ref<Object>>(&check)) return a->get() == std::get<Ref<Object>>(held).get();
        return check == held;
    }();
    if (mode == ComparisonMode::Equal) return equal;
    if (mode == ComparisonMode::NotEqual) return !equal;
    // Values that are not numbers have no order, so GreaterThan and LessThan are false for them.
    return false;
}

}  // namespace Tarnwick
