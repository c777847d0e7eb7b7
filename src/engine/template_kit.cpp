// The template kit's bus reset, component base, chains and panels, on the platform's tweens.
#include "platform/template_kit.h"

#include <algorithm>

#include "platform/ui.h"
#include "platform/ui_tween.h"
#include "platform/world_reset.h"

namespace TemplateKit {

// Builds animation helpers on the platform's tweens and clears the event bus when the world is
// reset. The functions in steps each make one tween; Chain strings them into a sequence, while
// Behaviour starts them singly and keeps their handles so that it can stop them. Panel uses
// Behaviour's delays to move between its showing and hiding phases.
void Events::ClearAll() {
    // Events are named by hand, so a new one must be added here or a world reset leaves it as it
    // was.
    for (auto* e : {&SceneLoaded, &PreReset, &PostReset, &GameStart, &GameFinish, &RequestFinish,
                    &RequestReset, &RequestSplash, &PointerDown, &PointerUp, &ProgressChanged, &RequestHpFill,
                    &HpFilled, &HpChanged, &ApplicationPaused, &ApplicationResumed})
        e->Clear();
    SuccessfulSlice.Clear();
}

namespace {
// Registers the reset during static initialisation; the comma expression exists to give the
// constant a value.
const bool kClearedWithTheWorld = (WorldReset::Add([] { Events::ClearAll(); }), true);
}  // namespace

// ---- steps -----------------------------------------------------------------------------------

namespace steps {

Tween::Handle Move(Transform* t, const Vector3& to, float duration, Ease ease) {
    // Interface elements move by their anchored position, and z is dropped; other transforms move
    // in local space with all three coordinates.
    if (auto* rt = dynamic_cast<RectTransform*>(t))
        return Tween::AnchorPos(rt, Vector2{to.x, to.y}, duration).SetEase(ease);
    return Tween::LocalMove(t, to, duration).SetEase(ease);
}
Tween::Handle MoveY(Transform* t, float y, float duration, Ease ease) {
    if (auto* rt = dynamic_cast<RectTransform*>(t))
        return Tween::To(
                   rt, [rt] { return rt->anchoredPosition().y; },
                   [rt](float v) {
                       // Reads x afresh at each update, so another tween can move the element
                       // sideways at the same time.
                       rt->SetAnchoredPosition({rt->anchoredPosition().x, v});
                   },
                   y, duration)
            .SetEase(ease);
    return Tween::LocalMoveY(t, y, duration).SetEase(ease);
}
Tween::Handle Scale(Transform* t, float to, float duration, Ease ease) {
    return Tween::Scale(t, to, duration).SetEase(ease);
}
Tween::Handle RotateY(Transform* t, float degrees, float duration, Ease ease) {
    // The x and z angles are read when the step is made, not when it plays, so turns made by
    // earlier steps of a chain are not taken up.
    Vector3 e = t->localEulerAngles();
    return Tween::LocalRotate(t, {e.x, degrees, e.z}, duration, Tween::RotateMode::AsGiven).SetEase(ease);
}
Tween::Handle Fade(Graphic* g, float alpha, float duration, Ease ease) {
    return Tween::Fade(g, alpha, duration).SetEase(ease);
}
Tween::Handle Fade(CanvasGroup* g, float alpha, float duration, Ease ease) {
    return Tween::Fade(g, alpha, duration).SetEase(ease);
}

}  // namespace steps

// ---- chains ----------------------------------------------------------------------------------

Chain& Chain::Add(const Tween::TweenRef& step) {
    // A join holds for one step. In Scale, Join, Fade, Move, the Fade plays along with the Scale
    // and the Move follows them.
    if (join_)
        sequence_.Join(step);
    else
        sequence_.Append(step);
    join_ = false;
    return *this;
}
// A null target adds nothing and leaves a pending Join in force for the next step; the other step
// methods do the same.
Chain& Chain::Move(Transform* t, const Vector3& to, float duration, Ease ease) {
    return t ? Add(steps::Move(t, to, duration, ease)) : *this;
}
Chain& Chain::MoveY(Transform* t, float y, float duration, Ease ease) {
    return t ? Add(steps::MoveY(t, y, duration, ease)) : *this;
}
Chain& Chain::Scale(Transform* t, float to, float duration, Ease ease) {
    return t ? Add(steps::Scale(t, to, duration, ease)) : *this;
}
Chain& Chain::RotateY(Transform* t, float degrees, float duration, Ease ease) {
    return t ? Add(steps::RotateY(t, degrees, duration, ease)) : *this;
}
Chain& Chain::Fade(Graphic* g, float alpha, float duration, Ease ease) {
    return g ? Add(steps::Fade(g, alpha, duration, ease)) : *this;
}
Chain& Chain::Fade(CanvasGroup* g, float alpha, float duration, Ease ease) {
    return g ? Add(steps::Fade(g, alpha, duration, ease)) : *this;
}
Chain& Chain::Delay(float seconds) {
    sequence_.AppendInterval(seconds);
    // An interval is appended even after Join, and the pending join is dropped; Call does
    // likewise.
    join_ = false;
    return *this;
}
Chain& Chain::Call(Tween::Action action) {
    sequence_.AppendCallback(std::move(action));
    join_ = false;
    return *this;
}
Chain& Chain::Join() {
    join_ = true;
    return *this;
}
Chain& Chain::Loop(int loops, Tween::LoopType type) {
    sequence_.SetLoops(loops, type);
    return *this;
}
Chain& Chain::OnFinish(Tween::Action action) {
    sequence_.OnComplete(std::move(action));
    return *this;
}

// ---- behaviour -------------------------------------------------------------------------------

Tween::Handle Behaviour::Own(Tween::Handle h) {
    // Finished tweens are dropped at each addition, so the list does not keep growing over the
    // component's life.
    std::erase_if(tweens_, [](const Tween::TweenRef& t) { return !t.IsActive(); });
    tweens_.push_back(h);
    return h;
}
// A null target starts nothing and gives back an empty handle, as in the methods that follow.
Tween::Handle Behaviour::Move(Transform* t, const Vector3& to, float duration, Ease ease) {
    return t ? Own(steps::Move(t, to, duration, ease)) : Tween::Handle{};
}
Tween::Handle Behaviour::MoveY(Transform* t, float y, float duration, Ease ease) {
    return t ? Own(steps::MoveY(t, y, duration, ease)) : Tween::Handle{};
}
Tween::Handle Behaviour::Scale(Transform* t, float to, float duration, Ease ease) {
    return t ? Own(steps::Scale(t, to, duration, ease)) : Tween::Handle{};
}
Tween::Handle Behaviour::RotateY(Transform* t, float degrees, float duration, Ease ease) {
    return t ? Own(steps::RotateY(t, degrees, duration, ease)) : Tween::Handle{};
}
Tween::Handle Behaviour::Fade(Graphic* g, float alpha, float duration, Ease ease) {
    return g ? Own(steps::Fade(g, alpha, duration, ease)) : Tween::Handle{};
}
Tween::Handle Behaviour::Fade(CanvasGroup* g, float alpha, float duration, Ease ease) {
    return g ? Own(steps::Fade(g, alpha, duration, ease)) : Tween::Handle{};
}
// Built as a sequence of this component, so StopSequences also cancels the pending action.
Tween::Sequence Behaviour::Delay(float seconds, Tween::Action action) {
    return Sequence().Delay(seconds).Call(std::move(action));
}
Chain Behaviour::Sequence() {
    // The sequence's target is this component: it ends with it, and Kill(this) finds it.
    return Chain(Tween::NewSequence().SetTarget(this));
}
void Behaviour::StopSequences() {
    // Sequences are found by their target, this component; single tweens are stopped through the
    // handles that Own kept.
    Tween::Kill(this);
    for (const auto& t : tweens_) t.Kill();
    tweens_.clear();
}
int Behaviour::runningTweens() const {
    int n = 0;
    for (const auto& t : tweens_) n += t.IsActive() ? 1 : 0;
    // All sequences together count as one: three active single tweens and two running sequences
    // give 4.
    return n + (Tween::IsTweening(this) ? 1 : 0);
}
void Behaviour::OnDestroy() {
    // Comes before the Destroyed hook, so that hook runs with the component's own animations
    // already stopped.
    StopSequences();
    Destroyed();
}

// ---- panels ----------------------------------------------------------------------------------

void Panel::Awake() {
    if (!visibleAtStart) HideNow();
}

void Panel::Show() {
    // Without this, the timer of a Hide in progress would later switch off the panel being shown.
    timer_.Kill();
    gameObject()->SetActive(true);
    phase_ = Phase::Showing;
    OnStartShowing();
    // OnStartShowing may call Hide or HideNow; starting the timer then would mark a closing panel
    // as shown.
    if (phase_ != Phase::Showing) return;  // the hook moved on
    timer_ = Delay(showDuration, [this] {
        phase_ = Phase::Shown;
        OnFinishShowing();
    });
}

void Panel::Hide() {
    // A repeated Hide is ignored, so it neither restarts the timer nor calls the hooks again.
    if (phase_ == Phase::Hidden || phase_ == Phase::Hiding) return;
    timer_.Kill();
    phase_ = Phase::Hiding;
    OnStartHiding();
    if (phase_ != Phase::Hiding) return;
    timer_ = Delay(hideDuration, [this] {
        StopSequences();
        gameObject()->SetActive(false);
        // Set before the hook, so an OnFinishHiding that calls Show is not overwritten afterwards.
        phase_ = Phase::Hidden;
        OnFinishHiding();
    });
}

// Closes from any phase without calling the hiding hooks. Killing the timer first keeps an
// unfinished Show or Hide from changing the phase later.
void Panel::HideNow() {
    timer_.Kill();
    StopSequences();
    gameObject()->SetActive(false);
    phase_ = Phase::Hidden;
}

}  // namespace TemplateKit
