// Tarnwick::CacheBehaviour: a base component that fetches sibling components once and keeps
// them (its own transform, and any component type asked for through Cache / GetCachedComponent).
// Tarnwick::ComponentType names a component type at run time, for lists of types to cache.
#pragma once
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/object.h"

namespace Tarnwick {

// A component type known at run time: its name and how to find it on an object. One instance
// per type, so types compare by address.
struct ComponentType {
    const char* name;
    Component* (*find)(const GameObject*);

    template <class T>
    static const ComponentType& Of() {
        static const ComponentType type{NameOf<T>(), [](const GameObject* go) -> Component* {
                                            if constexpr (std::is_base_of_v<Component, T>)
                                                return go->GetComponent<T>();
                                            else
                                                return dynamic_cast<Component*>(go->GetComponent<T>());
                                        }};
        return type;
    }

private:
    template <class T>
    static const char* NameOf() {
        if constexpr (requires { T::kTypeName; })
            return T::kTypeName;
        else
            return typeid(T).name();
    }
};

class CacheBehaviour : public Component {
public:
    static constexpr const char* kTypeName = "CacheBehaviour";

    bool debug = false;
    Ref<Transform> cachedTransform;
    std::vector<std::pair<const ComponentType*, Ref<Component>>> cache;

    CacheBehaviour() = default;
    // A copy starts with an empty cache: what it caches are its own components.
    CacheBehaviour(const CacheBehaviour& other) : Component(other), debug(other.debug) {}

    // The object's transform, fetched on first use and again when the kept one is gone.
    Transform* CachedTransform();

    // Stores the object's component of `type` (which may be none); warns if already cached.
    void Cache(const ComponentType& type);
    template <class T>
    void Cache() {
        Cache(ComponentType::Of<T>());
    }
    bool IsCached(const ComponentType& type) const { return Find(type) != nullptr; }
    template <class T>
    bool IsCached() const {
        return IsCached(ComponentType::Of<T>());
    }
    // The cached entry, fetched and stored on a miss; none when the entry is not a T.
    template <class T>
    T* GetCachedComponent() {
        const ComponentType& type = ComponentType::Of<T>();
        const Ref<Component>* entry = Find(type);
        if (!entry) {
            cache.emplace_back(&type, type.find(gameObject()));
            entry = &cache.back().second;
        }
        return dynamic_cast<T*>(entry->get());
    }

    static void Reflect(TypeBuilder<CacheBehaviour>& t);

private:
    const Ref<Component>* Find(const ComponentType& type) const {
        for (const auto& [k, v] : cache)
            if (k == &type) return &v;
        return nullptr;
    }
};

}  // namespace Tarnwick
