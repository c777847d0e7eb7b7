// The mode director. So far: the rate-limited haptic gate, the mode flags and the floating
// "$" labels of the line; start-up, tap speed-up and the side-game switches join it later.
#pragma once
#include <string>

#include "framework/pooling/Poolable.h"
#include "platform/engine.h"

class GameManager : public Component {
    COMPONENT(GameManager)
public:
    static inline GameManager* instance = nullptr;
    // Haptic lock: a pulse fired less than the lock time ago.
    static inline bool hapted = false;

    bool cuping = false;
    bool countgameing = false;
    bool speedUping = false;
    float tt = 0.05f;  // lock time left; the first lock after start lasts 0.05 s

    Ref<Tarnwick::Pooling::Poolable> poolableText;  // the floating label template
    Ref<Transform> labelParent;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    void Haptic(int kind);
    void AddCashAndShowUI(Transform* target, const std::string& text);

    static void Reflect(TypeBuilder<GameManager>& t);
};
