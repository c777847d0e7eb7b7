// The settings panel: the vibration switch (the preference "Haptic", with its colours and knob),
// the sound button (the preference "Sound": mutes or unmutes every sound of the game), and the
// effect sounds the scene's buttons play. The panel
// slides out to local X -200 (left) or 200 and hides; the settings button brings it back.
// One per level scene, reached through `instance`.
#pragma once
#include <vector>

#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/ui.h"

class OptionManager : public Component {
    COMPONENT(OptionManager)
public:
    bool 左侧 = false;  // the panel slides out to the left
    static inline OptionManager* instance = nullptr;
    Ref<GameObject> popDownPanel;  // the settings panel
    Ref<Transform> whitedot;       // the switch knob
    Ref<AudioSource> as_other;     // effect sounds
    Ref<AudioSource> as_back;      // music
    AudioClip* ac_click = nullptr;
    AudioClip* ac_hold = nullptr;
    AudioClip* ac_success = nullptr;
    AudioClip* ac_failed = nullptr;
    AudioClip* ac_package = nullptr;
    AudioClip* ac_packagept = nullptr;
    AudioClip* ac_money = nullptr;
    std::shared_ptr<Sprite> sp_sound, sp_haptic;
    Ref<Image> greenToogle;  // the switch background
    Ref<Text> soundLabel;    // the sound button's label: "Sound: On" / "Sound: Off"
    std::vector<Color> colors{Color{0.6f, 0.6f, 0.6f, 1}, Color{0.3f, 0.8f, 0.35f, 1}};  // 0 off, 1 on

    void Awake() override;
    void OnDestroy() override;

    void OnClickOption();
    void InitSoundAndHaptic();
    void OnClickHaptic();
    void OnClickSound();
    void HidePanel();

    void OnClick();
    void OnFall();
    void OnSuccess();
    void OnFailed();
    void OnPackage();
    void OnPackagePut();
    void OnCash();

    static void Reflect(TypeBuilder<OptionManager>& t);

private:
    void Play(AudioClip* clip);
    Color SwitchColor(int on) const;
    float homeX_ = 0.0f;  // the panel's local X when shown
};
