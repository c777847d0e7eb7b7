// Tarnwick::Initializer: starts a group of IInitializable receivers at creation, at start, on
// each enable, or only on request.
#pragma once
#include <vector>

#include "platform/object.h"

namespace Tarnwick {

class IInitializable {
public:
    virtual ~IInitializable() = default;
    virtual bool Initialized() const = 0;
    virtual void Initialize() = 0;
};

enum class InitializeMethod { Creation = 0, Start = 1, Enable = 2, None = 3 };

class Initializer : public Component, public IInitializable {
    COMPONENT(Initializer)
public:
    bool forceReceiverInitialization = false;
    bool findReceiversOnInitialize = false;
    InitializeMethod initializeMethod = InitializeMethod::Start;
    // Receivers named by the scene: a receiver component itself, or a scene object (or another
    // component of one) that carries a receiver.
    std::vector<Ref<Object>> receiverObjects;
    // Filled by Initialize; an entry that could not be converted stays empty.
    std::vector<Ref<IInitializable>> receivers;

    bool Initialized() const override { return false; }
    void Initialize() override;

    void Awake() override;
    void OnEnable() override;
    void Start() override;
};

}  // namespace Tarnwick
