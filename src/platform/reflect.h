// The type registry: components list the fields and methods others may reach by name.
// Delayed calls (Component::Invoke) and the automation console (call / get / set) both go
// through it, so a method registered here is callable from scripts and from Invoke alike.
//
// A class registers itself with a static Reflect(TypeBuilder<T>&) and one REGISTER_TYPE(T)
// line in its .cpp:
//     void SaveManager::Reflect(TypeBuilder<SaveManager>& t) {
//         t.Field("MyMoney", &SaveManager::MyMoney).Method("UpdateMoney", &SaveManager::UpdateMoney)
//          .Static("NumDispose", &SaveManager::NumDispose);
//     }
#pragma once
#include <charconv>
#include <cmath>
#include <limits>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/math.h"

// Turns class members into type-erased entries that take and return text. TypeInfo::Of<T> creates
// one TypeInfo per class and hands it through a TypeBuilder<T> to T::Reflect, which stores a
// lambda around each member pointer. A later caller looks an entry up by name and passes a
// Component pointer with text; the lambda casts the pointer back to T, parses input with
// reflect::FromText and formats output with reflect::ToText. Failure is a false return with the
// reason in err, not an exception. The cast is unchecked, so an entry must be used only with an
// object of the class it was looked up for.
class Component;
class GameObject;

namespace reflect {

// ---- text conversion of field and argument values ----------------------------------------------

template <class>
inline constexpr bool kIsVector = false;
template <class V, class A>
inline constexpr bool kIsVector<std::vector<V, A>> = true;

// Callers widen to double first; single tells that the value was a float before, as it is for
// every vector and colour component.
std::string FloatText(double v, bool single);
bool ParseDouble(std::string_view s, double& out);
bool ParseInt(std::string_view s, long long& out);
std::string ObjectText(const GameObject* go);  // "true"/"false": active in the hierarchy

// The branches are tried from top to bottom, so the order is part of the behaviour: a type that
// fits several takes the first.
template <class V>
std::string ToText(const V& v) {
    using D = std::decay_t<V>;
    // Must come before the integral branch, because bool is an integral type too and would print
    // as 1 or 0.
    if constexpr (std::is_same_v<D, bool>) {
        return v ? "true" : "false";
    } else if constexpr (std::is_enum_v<D>) {
        // Enums print as their number: RigidbodyConstraints::FreezePosition is 2 + 4 + 8 and gives
        // "14". FromText reads the same form back.
        return std::to_string(static_cast<long long>(v));
    } else if constexpr (std::is_integral_v<D>) {
        return std::to_string(v);
    } else if constexpr (std::is_floating_point_v<D>) {
        return FloatText(static_cast<double>(v), std::is_same_v<D, float>);
    } else if constexpr (std::is_convertible_v<const D&, std::string_view>) {
        // Stands before the pointer branch, so a const char* prints its characters instead of
        // being treated as an object.
        return std::string(std::string_view(v));
    } else if constexpr (std::is_same_v<D, Vector3>) {
        return FloatText(v.x, true) + "," + FloatText(v.y, true) + "," + FloatText(v.z, true);
    } else if constexpr (std::is_same_v<D, Vector2>) {
        return FloatText(v.x, true) + "," + FloatText(v.y, true);
    } else if constexpr (std::is_same_v<D, Color>) {
        return FloatText(v.r, true) + "," + FloatText(v.g, true) + "," + FloatText(v.b, true) + "," +
               FloatText(v.a, true);
    } else if constexpr (requires { v.get(); }) {  // Ref<T>
        // Any type with a get() lands here, so a PhysicsSetting from platform/physics.h is
        // unwrapped as well. The inner value goes through all the branches again; a null pointer
        // inside becomes "null".
        return ToText(v.get());
    } else if constexpr (std::is_pointer_v<D>) {
        using P = std::remove_cv_t<std::remove_pointer_t<D>>;
        if (!v) return "null";
        // Tested before gameObject(), so a type offering both prints its text and not its object's
        // active state.
        if constexpr (requires { v->text(); }) {  // a text label prints its text
            return std::string(v->text());
        } else if constexpr (std::is_same_v<P, GameObject>) {
            return ObjectText(v);
        } else if constexpr (requires { v->gameObject(); }) {
            return ObjectText(v->gameObject());
        } else {
            return "object";
        }
    } else {
        // The condition depends on D, so it fails only when this branch is really chosen for a
        // type. A plain false could be rejected without any such use.
        static_assert(sizeof(D) == 0, "no text form for this field type");
    }
}

// Writes out only when the whole text parsed; on failure the old value stays. Field relies on this
// when it parses straight into the live member.
template <class V>
bool FromText(std::string_view s, V& out, std::string& err) {
    using D = std::decay_t<V>;
    if constexpr (std::is_same_v<D, bool>) {
        if (s == "true" || s == "1") {
            out = true;
            return true;
        }
        if (s == "false" || s == "0") {
            out = false;
            return true;
        }
        err = "not a bool: " + std::string(s);
        return false;
    } else if constexpr (std::is_enum_v<D> || std::is_integral_v<D>) {
        long long n;
        if (!ParseInt(s, n)) {
            err = "not an integer: " + std::string(s);
            return false;
        }
        using T = typename std::conditional_t<std::is_enum_v<D>, std::underlying_type<D>,
                                              std::type_identity<D>>::type;
        // T is the enum's underlying type, or D itself for integers; the choice is made between
        // traits because underlying_type has no usable type for a non-enum. Example: "300" for an
        // 8-bit unsigned type is refused, where a bare cast would store 300 - 256 = 44.
        if (!std::in_range<T>(n)) {  // never a wrap
            err = "out of range: " + std::string(s);
            return false;
        }
        out = static_cast<D>(n);
        return true;
    } else if constexpr (std::is_floating_point_v<D>) {
        double d;
        if (!ParseDouble(s, d)) {
            err = "not a number: " + std::string(s);
            return false;
        }
        // Converting a finite double beyond the target's range is undefined, so "1e39" is refused
        // for a float. Infinities and NaN convert properly and skip this check.
        if (std::isfinite(d) && (d > std::numeric_limits<D>::max() || d < std::numeric_limits<D>::lowest())) {
            err = "out of range: " + std::string(s);
            return false;
        }
        out = static_cast<D>(d);
        return true;
    } else if constexpr (std::is_same_v<D, std::string>) {
        out = std::string(s);
        return true;
    } else if constexpr (std::is_same_v<D, Vector3> || std::is_same_v<D, Vector2>) {
        // Starts at zero so that left-out trailing components read as 0. For "1,2" the first pass
        // takes "1" and moves start to 2, the second finds no comma, takes "2" and stops, giving
        // (1, 2, 0) for a Vector3.
        float parts[3] = {0, 0, 0};
        int n = 0;
        std::size_t start = 0;
        while (n < 3) {
            std::size_t comma = s.find(',', start);
            double d;
            // Without a further comma the length is npos - start, which substr cuts to the end of
            // the text.
            if (!ParseDouble(s.substr(start, comma - start), d)) {
                err = "not a vector: " + std::string(s);
                return false;
            }
            parts[n++] = static_cast<float>(d);
            if (comma == std::string_view::npos) break;
            start = comma + 1;
        }
        if constexpr (std::is_same_v<D, Vector3>)
            out = Vector3{parts[0], parts[1], parts[2]};
        else
            out = Vector2{parts[0], parts[1]};
        return true;
    } else {
        err = "this field cannot be set from text";
        return false;
    }
}

// The types FromText can parse. Keep the two in step: a type missing here, such as Color or a
// PhysicsSetting, becomes a read-only field.
template <class V>
inline constexpr bool kSettable =
    std::is_arithmetic_v<V> || std::is_enum_v<V> || std::is_same_v<V, std::string> ||
    std::is_same_v<V, Vector3> || std::is_same_v<V, Vector2>;

}  // namespace reflect

class TypeInfo {
public:
    // One readable value of a class. The functions hold no object; the caller supplies it as self
    // on each use.
    struct Field {
        std::string name;
        bool isList = false;
        // index < 0 means the whole field; lists need an index.
        std::function<bool(Component* self, int index, std::string& out, std::string& err)> get;
        // Empty when the type cannot be parsed from text or a Property has no setter, so test it
        // before calling.
        std::function<bool(Component* self, int index, std::string_view in, std::string& err)>
            set;  // may be empty
    };
    struct Method {
        std::string name;
        bool isStatic = false;
        int arity = 0;
        // Calls with arguments as text; writes the return value's text (or "ok") into result.
        std::function<bool(Component* self, const std::vector<std::string>& args, std::string& result,
                           std::string& err)>
            call;
    };

    explicit TypeInfo(std::string name) : name_(std::move(name)) {}
    const std::string& name() const { return name_; }
    const Field* FindField(std::string_view name) const;
    const Method* FindMethod(std::string_view name) const;
    // The class's static `instance`, when it has one and it is set.
    Component* Instance() const { return instance_ ? instance_() : nullptr; }
    // True when the class has a static `instance` at all, even while that is null; Instance()
    // tells whether one is set now.
    bool HasInstance() const { return static_cast<bool>(instance_); }
    const std::map<std::string, Field, std::less<>>& fields() const { return fields_; }
    const std::map<std::string, Method, std::less<>>& methods() const { return methods_; }

    // The registry entry of T, built on first use from T::Reflect when T has one.
    template <class T>
    static const TypeInfo& Of();
    // Lookup by class name (classes that called REGISTER_TYPE or were used once).
    static const TypeInfo* Find(std::string_view className);
    static std::vector<std::string> Names();

private:
    // Every TypeBuilder is a friend, not just the one for the same class, because Base reads the
    // private maps of another class's entry.
    template <class T>
    friend class TypeBuilder;
    static void Publish(TypeInfo* info);
    std::string name_;
    // The transparent comparator std::less<> lets the map be searched with a string_view without
    // building a std::string.
    std::map<std::string, Field, std::less<>> fields_;
    std::map<std::string, Method, std::less<>> methods_;
    std::function<Component*()> instance_;
};

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    // Inherits the registered fields and methods of a base class.
    template <class B>
    TypeBuilder& Base() {
        static_assert(std::is_base_of_v<B, T>);
        // Of<B> returns only after B::Reflect has run, so the copy has all of B's entries,
        // including those B took from its own base.
        const TypeInfo& b = TypeInfo::Of<B>();
        // emplace keeps an existing entry, and the other builder calls overwrite one. The derived
        // class therefore wins on a shared name whether Base is called first or last.
        for (const auto& [k, f] : b.fields_) info_.fields_.emplace(k, f);
        for (const auto& [k, m] : b.methods_) info_.methods_.emplace(k, m);
        return *this;
    }

    template <class V>
    TypeBuilder& Field(const std::string& name, V T::*member) {
        TypeInfo::Field f;
        f.name = name;
        f.isList = reflect::kIsVector<V>;
        // Captures the member pointer by value and not the builder, since the builder is a local
        // of TypeInfo::Of and is gone when the entry is used.
        f.get = [member](Component* self, int index, std::string& out, std::string& err) {
            const V& v = Self(self)->*member;
            if constexpr (reflect::kIsVector<V>) {
                // A list without an index reports its size, such as "3 entries". Below this test
                // index is not negative, so the cast to size_t cannot wrap.
                if (index < 0) {
                    out = std::to_string(v.size()) + " entries";
                    return true;
                }
                if (static_cast<std::size_t>(index) >= v.size()) {
                    err = "index " + std::to_string(index) + " out of range (size " +
                          std::to_string(v.size()) + ")";
                    return false;
                }
                out = reflect::ToText(v[static_cast<std::size_t>(index)]);
            } else {
                if (index >= 0) {
                    err = "not a list";
                    return false;
                }
                out = reflect::ToText(v);
            }
            return true;
        };
        using E = std::conditional_t<reflect::kIsVector<V>, typename ElementOf<V>::type, V>;
        // Decided at compile time: for other element types no setter is made and set stays empty.
        if constexpr (reflect::kSettable<E>) {
            f.set = [member](Component* self, int index, std::string_view in, std::string& err) {
                V& v = Self(self)->*member;
                if constexpr (reflect::kIsVector<V>) {
                    if (index < 0 || static_cast<std::size_t>(index) >= v.size()) {
                        err = "index out of range";
                        return false;
                    }
                    // Parsed into a local first because v[i] is not always an E&: for
                    // std::vector<bool> it is a proxy that FromText could not take.
                    E value{};
                    if (!reflect::FromText(in, value, err)) return false;
                    v[static_cast<std::size_t>(index)] = value;
                } else {
                    if (index >= 0) {
                        err = "not a list";
                        return false;
                    }
                    if (!reflect::FromText(in, v, err)) return false;
                }
                return true;
            };
        }
        // A second registration under the same name replaces the first, setter included.
        info_.fields_.insert_or_assign(name, std::move(f));
        return *this;
    }

    // A read-only (or read-write) value computed by member functions.
    template <class G>
    TypeBuilder& Property(const std::string& name, G getter) {
        TypeInfo::Field f;
        f.name = name;
        f.get = [getter](Component* self, int index, std::string& out, std::string& err) {
            if (index >= 0) {
                err = "not a list";
                return false;
            }
            out = reflect::ToText(std::invoke(getter, Self(self)));
            return true;
        };
        info_.fields_.insert_or_assign(name, std::move(f));
        return *this;
    }
    template <class G, class S>
    TypeBuilder& Property(const std::string& name, G getter, S setter) {
        // The read-only overload must run first: it creates the complete entry, and the lookup by
        // name below then adds just the setter to it.
        Property(name, getter);
        using V = std::decay_t<std::invoke_result_t<G, T*>>;
        info_.fields_[name].set = [setter](Component* self, int index, std::string_view in,
                                           std::string& err) {
            if (index >= 0) {
                err = "not a list";
                return false;
            }
            // The text is parsed as the getter's decayed return type, so a getter returning const
            // std::string& gives a std::string here. The setter must accept that type and runs
            // only if parsing succeeded.
            V v{};
            if (!reflect::FromText(in, v, err)) return false;
            std::invoke(setter, Self(self), v);
            return true;
        };
        return *this;
    }

    // Const and non-const member functions have different pointer types, hence the two overloads.
    // An overloaded member function has to be cast to one signature before it can be passed.
    template <class R, class... A>
    TypeBuilder& Method(const std::string& name, R (T::*fn)(A...)) {
        return AddMethod<R, A...>(name, false, [fn](Component* self, std::decay_t<A>&... a) -> R {
            return (Self(self)->*fn)(a...);
        });
    }
    template <class R, class... A>
    TypeBuilder& Method(const std::string& name, R (T::*fn)(A...) const) {
        return AddMethod<R, A...>(name, false, [fn](Component* self, std::decay_t<A>&... a) -> R {
            return (Self(self)->*fn)(a...);
        });
    }
    template <class R, class... A>
    TypeBuilder& Static(const std::string& name, R (*fn)(A...)) {
        // The lambda ignores its Component pointer, so static methods can be called with a null
        // self.
        return AddMethod<R, A...>(name, true,
                                  [fn](Component*, std::decay_t<A>&... a) -> R { return fn(a...); });
    }

private:
    static T* Self(Component* c) {
        if constexpr (std::is_base_of_v<Component, T>)
            return static_cast<T*>(c);
        else
            return reinterpret_cast<T*>(c);  // only static members of plain classes are reachable
    }
    // Field names ElementOf<V>::type inside conditional_t even when V is no vector, so this
    // general form must exist for every type.
    template <class V>
    struct ElementOf {
        using type = V;
    };
    template <class V, class Al>
    struct ElementOf<std::vector<V, Al>> {
        using type = V;
    };

    template <class R, class... A, class F>
    TypeBuilder& AddMethod(const std::string& name, bool isStatic, F f) {
        TypeInfo::Method m;
        m.name = name;
        m.isStatic = isStatic;
        m.arity = static_cast<int>(sizeof...(A));
        m.call = [f](Component* self, const std::vector<std::string>& args, std::string& result,
                     std::string& err) {
            // Must precede the parsing, which indexes args once per parameter. C++ default
            // arguments do not count: a function with two parameters needs two texts even if one
            // has a default.
            if (args.size() != sizeof...(A)) {
                err = "expects " + std::to_string(sizeof...(A)) + " argument(s), got " +
                      std::to_string(args.size());
                return false;
            }
            // Holds decayed copies, so a const std::string& parameter refers to a string stored
            // here. It lives past the call and the formatting of the result, which keeps a
            // returned reference to an argument valid until it is text.
            std::tuple<std::decay_t<A>...> values{};
            bool ok = true;
            std::size_t i = 0;
            // The comma fold runs left to right, which pairs args[0] with the first parameter.
            // After the first failure && skips the remaining parses, so err describes the first
            // bad argument and the function is not called.
            std::apply([&](auto&... v) { ((ok = ok && reflect::FromText(args[i++], v, err)), ...); }, values);
            if (!ok) return false;
            if constexpr (std::is_void_v<R>) {
                std::apply([&](auto&... v) { f(self, v...); }, values);
                result = "ok";
            } else {
                result = std::apply([&](auto&... v) { return reflect::ToText(f(self, v...)); }, values);
            }
            return true;
        };
        // The name alone is the key: overloads with different arity need different names, or the
        // last one registered remains.
        info_.methods_.insert_or_assign(name, std::move(m));
        return *this;
    }

    TypeInfo& info_;
};

template <class T>
const TypeInfo& TypeInfo::Of() {
    // The static's initialiser runs once, on the first call for T. The entry is allocated and not
    // deleted here, so references to it outlast static destruction.
    static TypeInfo* info = [] {
        auto* ti = new TypeInfo(T::kTypeName);
        if constexpr (requires { T::instance; }) {
            // Reads T::instance on each call instead of storing its value, so Instance() follows
            // the object as it is set, replaced or cleared.
            ti->instance_ = [] { return static_cast<Component*>(T::instance); };
        }
        TypeBuilder<T> b(*ti);
        if constexpr (requires { T::Reflect(b); }) T::Reflect(b);
        // Comes after Reflect so that the entry is already filled when it is handed to the
        // registry.
        Publish(ti);
        return ti;
    }();
    return *info;
}

// The initialiser of the static bool calls Of<T>, which registers the class during start-up
// without any other use of it. T is pasted into the variable's name, so it must be a plain
// identifier without a namespace prefix, and the line using the macro supplies the semicolon.
#define REGISTER_TYPE(T) static const bool registered_##T [[maybe_unused]] = (TypeInfo::Of<T>(), true)
