// The template kit: a global event bus, a component base with tween shortcuts and chained
// sequences, and interface panels that show and hide in phases. Built on platform events, tweens
// and objects only (implemented in engine/template_kit.cpp).
//
//   class Hint : public TemplateKit::Panel {
//       void Awake() override { Subscribe(TemplateKit::Events::GameStart, [this] { Show(); }); }
//       void OnStartShowing() override {
//           Sequence().MoveY(finger, 200, 1.2f).MoveY(finger, -150, 1.2f).Loop(-1);
//       }
//   };
//
// Rules:
// - The bus is a set of platform Events (platform/event.h and its rules): a handler belongs to
//   a component and is skipped once the component is destroyed.
// - Behaviour's tweens and sequences are its own: StopSequences ends them without callbacks,
//   and so does the component's destruction (no callback ever runs on a destroyed component).
//   Single tweens keep the animated object as their target, so they also end with it.
// - Moves act on the local placement; on a RectTransform they move its anchored position.
// - A Panel starts hidden (its object is deactivated when it wakes, unless visibleAtStart).
//   Show: object active, phase Showing, OnStartShowing; showDuration later phase Shown,
//   OnFinishShowing. Hide: phase Hiding, OnStartHiding; hideDuration later the object is
//   deactivated, its tweens stop, phase Hidden, OnFinishHiding. Showing again restarts the show.
//   Phase timers run on game time, like every tween here.
#pragma once
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

#include "platform/easing.h"
#include "platform/event.h"
#include "platform/object.h"
#include "platform/tween.h"

class Graphic;
class CanvasGroup;

namespace TemplateKit {

using Ease = EaseType;

// ---- events ----------------------------------------------------------------------------------

// The global bus of the slice game. Its events are platform Events: a handler subscribed with
// an owner (Behaviour::Subscribe) drops by itself once the owner is destroyed.
struct Events {
    static inline Event<> SceneLoaded, PreReset, PostReset, GameStart, GameFinish, RequestFinish,
        RequestReset, RequestSplash, PointerDown, PointerUp, ProgressChanged, RequestHpFill, HpFilled,
        HpChanged, ApplicationPaused, ApplicationResumed;
    static inline Event<int, int> SuccessfulSlice;  // left and right percentage

    // Drops every handler (done at every world reset).
    static void ClearAll();
};

// ---- component base --------------------------------------------------------------------------

class Behaviour;

// A sequence being built: every step is appended after the previous one, Join plays the next
// step together with the last. Converts to the Tween::Sequence it builds.
class Chain {
public:
    explicit Chain(Tween::Sequence sequence) : sequence_(sequence) {}

    Chain& Move(Transform* t, const Vector3& to, float duration, Ease ease = Tween::kDefaultEase);
    Chain& MoveY(Transform* t, float y, float duration, Ease ease = Tween::kDefaultEase);
    Chain& Scale(Transform* t, float to, float duration, Ease ease = Tween::kDefaultEase);
    Chain& RotateY(Transform* t, float degrees, float duration, Ease ease = Tween::kDefaultEase);
    Chain& Fade(Graphic* g, float alpha, float duration, Ease ease = Tween::kDefaultEase);
    Chain& Fade(CanvasGroup* g, float alpha, float duration, Ease ease = Tween::kDefaultEase);
    Chain& Delay(float seconds);
    Chain& Call(Tween::Action action);
    // The next step starts with the previous one instead of after it.
    Chain& Join();
    // loops: 1 plays once, -1 forever.
    Chain& Loop(int loops, Tween::LoopType type = Tween::LoopType::Restart);
    // Runs once when the whole sequence has played (never for endless loops).
    Chain& OnFinish(Tween::Action action);

    Tween::Sequence sequence() const { return sequence_; }
    operator Tween::Sequence() const { return sequence_; }

private:
    Chain& Add(const Tween::TweenRef& step);
    Tween::Sequence sequence_;
    bool join_ = false;
};

class Behaviour : public Component {
public:
    static constexpr const char* kTypeName = "TemplateKit::Behaviour";

    // Single tweens.
    Tween::Handle Move(Transform* t, const Vector3& to, float duration, Ease ease = Tween::kDefaultEase);
    Tween::Handle MoveY(Transform* t, float y, float duration, Ease ease = Tween::kDefaultEase);
    Tween::Handle Scale(Transform* t, float to, float duration, Ease ease = Tween::kDefaultEase);
    Tween::Handle RotateY(Transform* t, float degrees, float duration, Ease ease = Tween::kDefaultEase);
    Tween::Handle Fade(Graphic* g, float alpha, float duration, Ease ease = Tween::kDefaultEase);
    Tween::Handle Fade(CanvasGroup* g, float alpha, float duration, Ease ease = Tween::kDefaultEase);
    // Runs `action` after `seconds` of game time.
    Tween::Sequence Delay(float seconds, Tween::Action action);
    // A new sequence owned by this component; it starts on the next tween update.
    Chain Sequence();
    // Ends every tween and sequence this component started, without callbacks.
    void StopSequences();
    // How many of them still run.
    int runningTweens() const;

    // Subscribes a handler owned by this component.
    template <class... Args, class F>
    void Subscribe(Event<Args...>& event, F&& handler) {
        event.Add(this, std::forward<F>(handler));
    }

    // Stops the tweens, then calls Destroyed.
    void OnDestroy() final;

protected:
    virtual void Destroyed() {}

private:
    friend class Chain;
    Tween::Handle Own(Tween::Handle h);
    std::vector<Tween::TweenRef> tweens_;
};

// Makes the steps of a chain (shared by Behaviour and Chain).
namespace steps {
Tween::Handle Move(Transform* t, const Vector3& to, float duration, Ease ease);
Tween::Handle MoveY(Transform* t, float y, float duration, Ease ease);
Tween::Handle Scale(Transform* t, float to, float duration, Ease ease);
Tween::Handle RotateY(Transform* t, float degrees, float duration, Ease ease);
Tween::Handle Fade(Graphic* g, float alpha, float duration, Ease ease);
Tween::Handle Fade(CanvasGroup* g, float alpha, float duration, Ease ease);
}  // namespace steps

// ---- panels ----------------------------------------------------------------------------------

class Panel : public Behaviour {
public:
    static constexpr const char* kTypeName = "TemplateKit::Panel";
    enum class Phase { Hidden, Showing, Shown, Hiding };

    float showDuration = 0.0f;  // game seconds from Show to OnFinishShowing
    float hideDuration = 0.0f;  // game seconds from Hide to the object's deactivation
    bool visibleAtStart = false;

    void Awake() override;
    void Show();
    void Hide();
    // Hidden at once: no hooks, no animation.
    void HideNow();
    Phase phase() const { return phase_; }
    bool isVisible() const { return phase_ == Phase::Showing || phase_ == Phase::Shown; }

protected:
    virtual void OnStartShowing() {}
    virtual void OnFinishShowing() {}
    virtual void OnStartHiding() {}
    virtual void OnFinishHiding() {}

private:
    Phase phase_ = Phase::Shown;
    Tween::TweenRef timer_;
};

}  // namespace TemplateKit
