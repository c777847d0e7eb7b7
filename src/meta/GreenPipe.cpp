// A pipe's delivery: the flow value runs down to the stand, then the showcase books the money.
#include "meta/GreenPipe.h"

#include "meta/GreenPipeManager.h"
#include "platform/tween.h"

// Uses its own renderer if none was assigned. The copy lets each pipe show its own flow value.
void GreenPipe::Awake() {
    if (!rend) rend = GetComponent<MeshRenderer>();
    if (rend && rend->material()) {
        material = std::make_shared<Material>(*rend->material());
        rend->SetMaterial(material);
    }
}

// Does not check busy itself; the caller must pick a free pipe. The value runs 1.1 in 1.8 s, so
// the notes show from about 0.08 s to 1.72 s.
void GreenPipe::DoIt(std::int64_t value) {
    busy = true;
    Tween::Value(values, kDelivered, kSeconds, [this](float v) { values = v; })
        .SetEase(EaseType::Linear)
        .SetTarget(this)
        .OnComplete([this, value] {
            // The pipe is free and idle again before the showcase hears of the arrival.
            busy = false;
            values = kIdle;
            if (GreenPipeManager::instance) GreenPipeManager::instance->做完了(value);
        });
}

void GreenPipe::Update() {
    if (material) material->SetFloat(kFlow, values);
    if (!flow) return;
    const bool flowing = values >= 0.0f && values <= 1.0f;
    if (flow->gameObject()->activeSelf() != flowing) flow->gameObject()->SetActive(flowing);
    if (flowing) flow->SetLocalPosition(Vector3::Lerp(flowAtStand, flowAtLine, values));
}

void GreenPipe::Reflect(TypeBuilder<GreenPipe>& t) {
    t.Field("values", &GreenPipe::values).Field("busy", &GreenPipe::busy);
}

REGISTER_TYPE(GreenPipe);
