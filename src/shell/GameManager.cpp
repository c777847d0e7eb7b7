#include "shell/GameManager.h"

#include "framework/pooling/PoolManager.h"
#include "line/Waiting.h"
#include "shell/MultiHaptic.h"

void GameManager::Awake() {
    instance = this;
    hapted = false;
    tt = 0.05f;
}

void GameManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void GameManager::Update() {
    // Haptic lock.
    if (hapted) {
        tt -= Time::deltaTime();
        if (tt <= 0) {
            tt = 0.1f;
            hapted = false;
        }
    }
}

void GameManager::Haptic(int kind) {
    if (hapted || cuping) return;
    hapted = true;
    MultiHaptic::HapTic(kind);
}

void GameManager::AddCashAndShowUI(Transform* target, const std::string& text) {
    if (countgameing || !poolableText || !target) return;
    auto* label = Tarnwick::Pooling::PoolManager::Spawn(poolableText.get(), Vector3::zero(), Quaternion::identity());
    if (!label) return;
    if (labelParent && label->transform()->parent() != labelParent.get())
        label->transform()->SetParent(labelParent.get(), false);
    label->transform()->SetLocalScale({0.6f, 0.6f, 0.6f});
    if (auto* w = label->GetComponent<Waiting>()) w->Show(target, text, Vector3::zero(), true);
}

void GameManager::Reflect(TypeBuilder<GameManager>& t) {
    t.Field("cuping", &GameManager::cuping)
        .Field("countgameing", &GameManager::countgameing)
        .Field("speedUping", &GameManager::speedUping)
        .Method("Haptic", &GameManager::Haptic);
}

REGISTER_TYPE(GameManager);
