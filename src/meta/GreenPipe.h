// One green pipe of the collection showcase: a delivery of money runs along it from the line to
// the stand in 1.8 s. `values` is the flow's place along the pipe (1 at the line, 0 at the stand,
// outside 0 ... 1 nothing flows), written every frame to the pipe's material as
// "Vector1_386C6BEE" and shown by the bundle of notes riding inside.
#pragma once
#include <cstdint>
#include <memory>

#include "platform/engine.h"
#include "platform/graphics.h"

class GreenPipe : public Component {
    COMPONENT(GreenPipe)
public:
    static constexpr const char* kFlow = "Vector1_386C6BEE";
    static constexpr float kIdle = 1.05f, kDelivered = -0.05f, kSeconds = 1.8f;

    float values = kIdle;
    Ref<MeshRenderer> rend;
    std::shared_ptr<Material> material;  // this pipe's own copy of its renderer's material
    bool busy = false;
    Ref<Transform> flow;  // the notes riding inside, placed by `values`
    Vector3 flowAtLine;   // local place of `flow` at values 1
    Vector3 flowAtStand;  // and at 0

    // Starts a delivery of `value`; when it arrives the showcase books it (做完了).
    void DoIt(std::int64_t value);

    void Awake() override;
    void Update() override;
    static void Reflect(TypeBuilder<GreenPipe>& t);
};
