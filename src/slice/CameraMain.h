// The slice game's camera: one placement and field of view for the start screen, the game and
// the finish screen, each reached over its own time and ease; a short shake on every cut.
#pragma once
#include "platform/camera.h"
#include "platform/easing.h"
#include "platform/engine.h"
#include "platform/template_kit.h"

namespace Carvelon {

struct CameraState {
    Vector3 position{};
    Vector3 rotation{};  // Euler angles, degrees
    float fov = 60.0f;
    float duration = 0.5f;
    EaseType ease = EaseType::SineEaseInOut;
};

class CameraMain : public TemplateKit::Behaviour {
    COMPONENT(Carvelon::CameraMain)
public:
    CameraState startState, gameState, finishState;
    Ref<Camera> camera;

    void Awake() override;
    // Tweens to the state; `instantly` places it at once.
    void MoveTo(const CameraState& state, bool instantly = false);
    static void Reflect(TypeBuilder<CameraMain>& t);

private:
    Tween::TweenRef move_;
};

}  // namespace Carvelon
