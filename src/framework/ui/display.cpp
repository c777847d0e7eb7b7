// Display panels: show and hide steps, their timed follow-ups on the application manager, and
// the animation flags.
#include "framework/ui/display.h"

#include "framework/core/application_manager.h"
#include "framework/core/yielder.h"
#include "platform/log.h"

namespace Tarnwick {

// Runs a panel's show and hide in two layers: Show and Hide decide whether a timed routine is
// needed, while ShowNow and HideNow change the panel at once. The routines run on the application
// manager and hold a Ref that they test again after each wait, since the panel may be gone by
// then. Copies take the settings but not the animator, the canvas group or the routine handles.
Display::Display(const Display& o)
    : CacheBehaviour(o),
      showWithAnimation(o.showWithAnimation),
      expectTemporaryAnimator(o.expectTemporaryAnimator),
      showWithTriggers(o.showWithTriggers),
      realtimeRoutines(o.realtimeRoutines),
      hideOnCreate(o.hideOnCreate),
      autoHide(o.autoHide),
      showDuration(o.showDuration),
      autoDeactivate(o.autoDeactivate),
      deactivateDelay(o.deactivateDelay) {}

void Display::Start() {
    canvasGroup = GetComponent<CanvasGroup>();
    gameObject()->SetActive(!hideOnCreate);
}

Animator* Display::GetAnimator() {
    if (!animator) animator = GetComponent<Animator>();
    return animator.get();
}

void Display::SetAnimatorBool(const std::string& parameter, bool value) {
    if (Animator* a = GetAnimator()) a->SetBool(parameter, value);
}

void Display::ToggleBool(const std::string& parameter) {
    if (Animator* a = GetAnimator()) a->SetBool(parameter, !a->GetBool(parameter));
}

// Both handles are emptied even without a manager, so that a later call does not pass on an old
// one.
void Display::StopPending() {
    if (ApplicationManager* am = ApplicationManager::Existing()) {
        am->StopCoroutine(autoHideRoutine);
        am->StopCoroutine(autoDeactivateRoutine);
    }
    autoHideRoutine = {};
    autoDeactivateRoutine = {};
}

Co Display::Wait(float seconds, bool realtime) {
    if (realtime)
        co_await Yielder::WaitRealtime(seconds);
    else
        co_await Yielder::Wait(seconds);
}

void Display::Drive(bool show) {
    if (!showWithAnimation) return;
    Animator* a = GetAnimator();
    if (!a) return;
    if (expectTemporaryAnimator) a->SetEnabled(true);
    if (showWithTriggers)
        a->SetTrigger(show ? SHOW_KEY : HIDE_KEY);
    else
        a->SetBool(SHOWING_KEY, show);
}

void Display::Show() {
    if (CanvasGroup* g = canvasGroup.get()) g->interactable = true;
    StopPending();
    // With no manager to run the timer the panel is still shown, but does not hide itself.
    ApplicationManager* am = autoHide ? ApplicationManager::Instance() : nullptr;
    if (am)
        autoHideRoutine = am->StartCoroutine(ShowAndHide(Ref<Display>(this)));
    else
        ShowNow();
}

void Display::ShowNow() {
    gameObject()->SetActive(true);
    Drive(true);
    if (debug) Log::Info("Showing - " + gameObject()->name);
}

Co Display::ShowAndHide(Ref<Display> self) {
    if (!self) co_return;
    self->ShowNow();
    if (!self->autoHide) co_return;
    // With showDuration 2, deactivateDelay 0.5 and both autoHide and autoDeactivate on, the hide
    // animation starts after 2 seconds and the panel goes inactive after 2.5.
    co_await Wait(self->showDuration, self->realtimeRoutines);
    if (!self) co_return;
    // Hide calls StopPending, which would otherwise stop the very routine this code is running in.
    self->autoHideRoutine = {};
    self->Hide();
}

void Display::Hide() {
    if (CanvasGroup* g = canvasGroup.get()) g->interactable = false;
    StopPending();
    ApplicationManager* am = autoDeactivate ? ApplicationManager::Instance() : nullptr;
    if (am)
        autoDeactivateRoutine = am->StartCoroutine(HideAndDeactivate(Ref<Display>(this)));
    else
        HideNow();
}

void Display::HideNow() {
    Drive(false);
    if (debug) Log::Info("Hiding - " + gameObject()->name);
}

Co Display::HideAndDeactivate(Ref<Display> self) {
    if (!self) co_return;
    self->HideNow();
    co_await Wait(self->deactivateDelay, self->realtimeRoutines);
    if (!self) co_return;
    // Cleared before the deactivation, so that code it sets off, such as an OnDisable, finds no
    // finished step still listed as pending.
    self->autoDeactivateRoutine = {};
    self->gameObject()->SetActive(false);
}

void Display::ShowAfterSeconds(float seconds) {
    // The handle is not kept, so StopPending does not reach this wait: a Hide in the meantime
    // leaves the later Show in place.
    if (ApplicationManager* am = ApplicationManager::Instance())
        am->StartCoroutine(ShowLater(Ref<Display>(this), seconds));
}

Co Display::ShowLater(Ref<Display> self, float seconds) {
    bool realtime = self && self->realtimeRoutines;
    co_await Wait(seconds, realtime);
    if (self) self->Show();
}

void Display::HideIfActive() {
    // Skips the hide animation and leaves pending routines running.
    if (gameObject()->activeInHierarchy()) gameObject()->SetActive(false);
}

void Display::Reflect(TypeBuilder<Display>& t) { ReflectDisplay(t); }

REGISTER_TYPE(Display);

}  // namespace Tarnwick
