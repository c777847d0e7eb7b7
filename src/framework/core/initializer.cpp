// Initializer: gathers its receivers and initialises the ones that need it, in order.
#include "framework/core/initializer.h"

#include <string>

#include "platform/log.h"

namespace Tarnwick {

namespace {

// Starts a group of receivers, taken either from the component's children or from the objects
// listed in the scene, which Convert turns into IInitializable by trying the object itself and
// then its game object's components. Awake, OnEnable and Start each call Initialize only when
// initializeMethod names them, so None leaves starting to an explicit call. Each run rebuilds the
// receiver list first and then starts its entries in order.
IInitializable* Convert(Object* o) {
    if (!o) return nullptr;
    if (auto* r = dynamic_cast<IInitializable*>(o)) return r;
    std::string name;
    IInitializable* found = nullptr;
    if (auto* go = dynamic_cast<GameObject*>(o)) {
        name = go->name;
        found = go->GetComponent<IInitializable>();
    } else if (auto* c = dynamic_cast<Component*>(o)) {
        name = c->gameObject() ? c->gameObject()->name : std::string{};
        found = c->gameObject() ? c->gameObject()->GetComponent<IInitializable>() : nullptr;
    }
    if (!found) Log::Error("Cannot convert" + name + " to IInitializable");
    return found;
}

}  // namespace

void Initializer::Initialize() {
    receivers.clear();
    if (findReceiversOnInitialize) {
        std::vector<IInitializable*> found;
        GetComponentsInChildren(found, true);
        // This initialiser is a receiver too; it never starts itself.
        for (IInitializable* r : found)
            if (r != static_cast<IInitializable*>(this)) receivers.emplace_back(r);
    } else {
        // A failed conversion still adds an empty entry, so receivers keeps the same positions as
        // receiverObjects.
        for (const auto& o : receiverObjects) receivers.emplace_back(Convert(o.raw()));
    }
    for (const auto& ref : receivers) {
        IInitializable* r = ref.get();
        if (!r) continue;
        // Receivers already initialised are skipped unless forced. An Initializer always reports
        // false, so a nested one runs every time.
        if (forceReceiverInitialization || !r->Initialized()) r->Initialize();
    }
}

void Initializer::Awake() {
    if (initializeMethod == InitializeMethod::Creation) Initialize();
}

void Initializer::OnEnable() {
    if (initializeMethod == InitializeMethod::Enable) Initialize();
}

void Initializer::Start() {
    if (initializeMethod == InitializeMethod::Start) Initialize();
}

REGISTER_TYPE(Initializer);

}  // namespace Tarnwick
