// Tarnwick::Tag: a data asset attached to a template connection (the component that owns it),
// run against scene objects while enabled.
#pragma once
#include <string>

#include "platform/object.h"

namespace Tarnwick {

class Tag {
public:
    virtual ~Tag() = default;

    std::string name;  // the asset name; set to the tag's type name by Initialize
    Ref<Component> owner;
    bool enabled = true;

    virtual void Run(Component* connection, GameObject* object) = 0;
    void RunTag(Component* connection, GameObject* object) {
        if (enabled) Run(connection, object);
    }
    void Initialize(Component* ownerConnection);
    // A component on the owner's object; null without an owner.
    template <class T>
    T* GetComponent() const {
        Component* o = owner.get();
        return o ? o->GetComponent<T>() : nullptr;
    }
    // The unqualified name of the concrete tag class.
    std::string TypeName() const;
};

}  // namespace Tarnwick
