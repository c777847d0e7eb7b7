/*
 * Moves the camera between three placements as the game's events arrive. Awake puts it at the
 * start state at once; later events go through MoveTo, which replaces whatever move or shake is
 * running. move_ holds the current move, and a cut's shake checks it first.
 */
#include "slice/CameraMain.h"

namespace Carvelon {

using TemplateKit::Events;

void CameraMain::Awake() {
    MoveTo(startState, true);
    Subscribe(Events::PreReset, [this] { MoveTo(startState); });
    Subscribe(Events::GameStart, [this] { MoveTo(gameState); });
    Subscribe(Events::GameFinish, [this] { MoveTo(finishState); });
    Subscribe(Events::SuccessfulSlice, [this](int, int) {
        // Shake and move both drive this transform's position, so a cut during a move gets no
        // shake.
        if (!move_.IsActive()) Tween::ShakePosition(transform(), 0.4f, 0.1f, 14, 45.0f);
    });
}

void CameraMain::MoveTo(const CameraState& state, bool instantly) {
    Transform* t = transform();
    // The old tweens stop before either path, or they would go on pulling the transform away from
    // the new state.
    move_.Kill();
    Tween::Kill(t);  // a shake in progress
    if (instantly) {
        t->SetLocalPosition(state.position);
        t->SetLocalEulerAngles(state.rotation);
        if (camera) camera->fieldOfView = state.fov;
        return;
    }
    Camera* cam = camera;
    auto seq = Tween::NewSequence().SetTarget(this);
    seq.Append(Tween::LocalMove(t, state.position, state.duration).SetEase(state.ease))
        .Join(Tween::LocalRotate(t, state.rotation, state.duration).SetEase(state.ease));
    if (cam)
        seq.Join(Tween::To(
                     cam, [cam] { return cam->fieldOfView; }, [cam](float f) { cam->fieldOfView = f; },
                     state.fov, state.duration)
                     .SetEase(state.ease));
    move_ = seq;
}

void CameraMain::Reflect(TypeBuilder<CameraMain>& t) {
    t.Property("fov", [](CameraMain* c) { return c->camera ? c->camera->fieldOfView : 0.0f; })
        .Property("position", [](CameraMain* c) { return c->transform()->localPosition(); })
        .Property("moving", [](CameraMain* c) { return c->move_.IsActive(); });
}

REGISTER_TYPE(CameraMain);

}  // namespace Carvelon
