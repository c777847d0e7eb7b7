// The settings panel: first-start keys, the vibration switch with its tweens and events, the
// sound switch, the panel's slide and the effect sounds.
#include "shell/OptionManager.h"

#include "platform/analytics.h"
#include "platform/tween.h"
#include "platform/ui_tween.h"
#include "shell/GameManager.h"
#include "shell/GameSounds.h"
#include "shell/MultiHaptic.h"
#include "wallet/KeyRegistry.h"

// Keeps the settings panel in step with the stored preferences. Awake records the panel's resting
// X, which OnClickOption restores before InitSoundAndHaptic redraws the controls from the
// preferences. The click handlers write a preference first and then update the view, and HidePanel
// slides the panel away.
void OptionManager::Awake() {
    instance = this;
    if (popDownPanel) homeX_ = popDownPanel->transform()->localPosition().x;
    // The one key stands for both: when it is missing, the vibration preference is set to 1 too,
    // whatever it held.
    if (!Prefs::HasKey(keys::Sound)) {
        Prefs::SetInt(keys::Sound, 1);
        Prefs::SetInt(keys::Haptic, 1);
    }
}

void OptionManager::OnDestroy() {
    // A newer panel may already have taken the slot in its Awake; only the current holder clears
    // it.
    if (instance == this) instance = nullptr;
}

// Falls back to white when the list is too short: with one colour, off gives that colour and on
// gives white.
Color OptionManager::SwitchColor(int on) const {
    std::size_t i = on ? 1 : 0;
    return i < colors.size() ? colors[i] : Color::white();
}

void OptionManager::OnClickOption() {
    MultiHaptic::HapTic(0);
    if (popDownPanel) {
        // Back from wherever HidePanel slid it.
        Transform* t = popDownPanel->transform();
        // A slide still running would keep moving the panel and hide it at its end, so it is
        // stopped before the position is reset.
        Tween::Kill(t);
        Vector3 p = t->localPosition();
        p.x = homeX_;
        t->SetLocalPosition(p);
        popDownPanel->SetActive(true);
    }
    InitSoundAndHaptic();
}

void OptionManager::InitSoundAndHaptic() {
    if (soundLabel) soundLabel->SetText(GameSounds::SoundOn() ? "Sound: On" : "Sound: Off");
    int on = MultiHaptic::IsOn() ? 1 : 0;
    if (greenToogle) greenToogle->color = SwitchColor(on);
    if (whitedot) {
        Vector3 p = whitedot->localPosition();
        p.x = on ? 36.0f : -36.0f;
        whitedot->SetLocalPosition(p);
    }
}

void OptionManager::OnClickHaptic() {
    // Read before the write, since everything below depends on the old state: from on, 0 is stored
    // and the knob glides to -36, the same place InitSoundAndHaptic sets for off.
    const bool wasOn = MultiHaptic::IsOn();
    Prefs::SetInt(keys::Haptic, wasOn ? 0 : 1);
    if (greenToogle) Tween::Color(greenToogle.get(), SwitchColor(wasOn ? 0 : 1), 0.12f);
    if (whitedot) Tween::LocalMoveX(whitedot.get(), wasOn ? -36.0f : 36.0f, 0.12f);
    Analytics::DesignEvent(wasOn ? "Vibrationswitch_close" : "Vibrationswitch_open");
    if (GameManager::instance) GameManager::instance->Haptic(0);
}

void OptionManager::OnClickSound() {
    GameSounds::SetSoundOn(!GameSounds::SoundOn());
    if (soundLabel) soundLabel->SetText(GameSounds::SoundOn() ? "Sound: On" : "Sound: Off");
    if (GameManager::instance) GameManager::instance->Haptic(0);
}

void OptionManager::HidePanel() {
    if (!popDownPanel) return;
    // The callback holds its own reference instead of using this component, and tests it because
    // the panel may be gone 0.2 s later.
    Ref<GameObject> panel = popDownPanel;
    Tween::LocalMoveX(popDownPanel->transform(), 左侧 ? -200.0f : 200.0f, 0.2f).OnComplete([panel] {
        if (panel) panel->SetActive(false);
    });
}

void OptionManager::Play(AudioClip* clip) {
    // An unassigned source or clip makes the effect silent, so scenes may leave clips unset.
    if (as_other && clip) as_other->PlayOneShot(clip);
}

void OptionManager::OnClick() { Play(ac_click); }
void OptionManager::OnFall() { Play(ac_hold); }
void OptionManager::OnSuccess() { Play(ac_success); }
void OptionManager::OnFailed() { Play(ac_failed); }
void OptionManager::OnPackage() { Play(ac_package); }
void OptionManager::OnPackagePut() { Play(ac_packagept); }
void OptionManager::OnCash() { Play(ac_money); }

void OptionManager::Reflect(TypeBuilder<OptionManager>& t) {
    t.Field("左侧", &OptionManager::左侧)
        .Field("popDownPanel", &OptionManager::popDownPanel)
        .Method("OnClickOption", &OptionManager::OnClickOption)
        .Method("InitSoundAndHaptic", &OptionManager::InitSoundAndHaptic)
        .Method("OnClickHaptic", &OptionManager::OnClickHaptic)
        .Method("OnClickSound", &OptionManager::OnClickSound)
        .Method("HidePanel", &OptionManager::HidePanel)
        .Method("OnClick", &OptionManager::OnClick)
        .Method("OnFall", &OptionManager::OnFall)
        .Method("OnSuccess", &OptionManager::OnSuccess)
        .Method("OnFailed", &OptionManager::OnFailed)
        .Method("OnPackage", &OptionManager::OnPackage)
        .Method("OnPackagePut", &OptionManager::OnPackagePut)
        .Method("OnCash", &OptionManager::OnCash);
}

REGISTER_TYPE(OptionManager);
