// Tarnwick::Display: the base of every panel that is shown and hidden with an animation, hiding
// itself again after a while (autoHide) or deactivating once its hide animation has played
// (autoDeactivate). The timed steps run on the application manager, so they outlive the
// panel's own deactivation; any later Show or Hide cancels the pending ones.
#pragma once
#include <string>

#include "framework/core/CacheBehaviour.h"
#include "platform/animation.h"
#include "platform/coroutine.h"
#include "platform/ui.h"

namespace Tarnwick {

class Display : public CacheBehaviour {
    COMPONENT(Display)
public:
    static constexpr const char* SHOWING_KEY = "Showing";
    static constexpr const char* SHOW_KEY = "Show";
    static constexpr const char* HIDE_KEY = "Hide";

    bool showWithAnimation = true;
    bool expectTemporaryAnimator = true;
    bool showWithTriggers = false;
    bool realtimeRoutines = false;
    bool hideOnCreate = true;
    bool autoHide = false;
    float showDuration = 2.0f;
    bool autoDeactivate = false;
    float deactivateDelay = 0.5f;
    Ref<Animator> animator;        // fetched on first use
    Ref<CanvasGroup> canvasGroup;  // fetched at start
    Coroutine autoHideRoutine, autoDeactivateRoutine;

    Display() = default;
    // A copy has no pending steps of its own.
    Display(const Display& o);

    virtual void Show();
    virtual void Hide();
    void ShowNow();
    void HideNow();
    void ShowAfterSeconds(float seconds);
    void SetBoolTrue(const std::string& parameter) { SetAnimatorBool(parameter, true); }
    void SetBoolFalse(const std::string& parameter) { SetAnimatorBool(parameter, false); }
    void ToggleBool(const std::string& parameter);
    void SetShowing(bool showing) { SetAnimatorBool(SHOWING_KEY, showing); }
    void SetNotShowing(bool showing) { SetAnimatorBool(SHOWING_KEY, !showing); }
    // Deactivates the panel if it is active in the scene.
    void HideIfActive();
    bool IsShowing() const { return gameObject() && gameObject()->activeInHierarchy(); }

    void Start() override;
    static void Reflect(TypeBuilder<Display>& t);

protected:
    Animator* GetAnimator();
    void SetAnimatorBool(const std::string& parameter, bool value);
    void StopPending();
    void Drive(bool show);

private:
    static Co ShowAndHide(Ref<Display> self);
    static Co HideAndDeactivate(Ref<Display> self);
    static Co ShowLater(Ref<Display> self, float seconds);
    static Co Wait(float seconds, bool realtime);
};

// Reflection of the fields every panel shares (derived panels take them with Base<Display>()).
template <class T>
void ReflectDisplay(TypeBuilder<T>& t) {
    t.Field("showWithAnimation", &T::showWithAnimation)
        .Field("showWithTriggers", &T::showWithTriggers)
        .Field("realtimeRoutines", &T::realtimeRoutines)
        .Field("hideOnCreate", &T::hideOnCreate)
        .Field("autoHide", &T::autoHide)
        .Field("showDuration", &T::showDuration)
        .Field("autoDeactivate", &T::autoDeactivate)
        .Field("deactivateDelay", &T::deactivateDelay)
        .Property("showing", &T::IsShowing)
        .Method("Show", &T::Show)
        .Method("Hide", &T::Hide)
        .Method("ShowNow", &T::ShowNow)
        .Method("HideNow", &T::HideNow)
        .Method("ShowAfterSeconds", &T::ShowAfterSeconds)
        .Method("HideIfActive", &T::HideIfActive);
}

}  // namespace Tarnwick
