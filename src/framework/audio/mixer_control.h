// Tarnwick::Audio::MixerControl: binds one exposed mixer parameter (decibels) to a slider (linear
// gain) or a toggle on the same object, and keeps it under "MixerControl" + parameter through
// PersistentData when saved. Tarnwick::Audio::MixerSnapshotControl switches mixer snapshots as
// controls are enabled and disabled; Tarnwick::Audio::AudioPause pauses all sound while any is
// enabled.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/object.h"

namespace Tarnwick::Audio {

// What a mixer control drives on its object: a scene's slider and toggle implement these.
class IMixerSlider {
public:
    virtual ~IMixerSlider() = default;
    virtual void SetSliderValue(float linear) = 0;
};
class IMixerToggle {
public:
    virtual ~IMixerToggle() = default;
    virtual void SetToggleOn(bool on) = 0;
};

class MixerControl : public Component {
    COMPONENT(MixerControl)
public:
    static constexpr const char* PREFS_KEY = "MixerControl";

    std::shared_ptr<AudioMixer> audioMixer;
    std::string parameterName;
    float value = 0.0f;
    bool isToggle = false;
    float onValue = 0.0f;
    float offValue = AudioMixer::kMinDecibels;
    bool inverseToggle = false;
    std::string mixerPrefsKey;
    float lastValue = 0.0f;

    // Ignored without a mixer or a parameter.
    void Toggle(bool on);
    void SetValue(float linear);
    void Save();
    void Revert();
    float Value() const { return value; }
    bool IsOn() const;

    void OnEnable() override;
    void Update() override;
    static void Reflect(TypeBuilder<MixerControl>& t);

private:
    bool Ready() const { return audioMixer && !parameterName.empty(); }
    float MixerValue(float fallback) const;
    void Write(float decibels);
    IMixerSlider* slider_ = nullptr;
    IMixerToggle* toggle_ = nullptr;
};

class MixerSnapshotControl : public Component {
    COMPONENT(MixerSnapshotControl)
public:
    AudioMixerSnapshot* snapshot = nullptr;  // owned by its mixer, which must outlive the control
    float transitionTime = 0.5f;

    // Every enabled control, in enabling order.
    static const std::vector<MixerSnapshotControl*>& controls() { return controls_; }

    void EnableSnapshot();
    void DisableSnapshot();
    void OnEnable() override { EnableSnapshot(); }
    void OnDisable() override { DisableSnapshot(); }
    static void ResetStatics() { controls_.clear(); }

private:
    static inline std::vector<MixerSnapshotControl*> controls_;
};

class AudioPause : public Component {
    COMPONENT(AudioPause)
public:
    static int pauseCount() { return pauseCount_; }
    void OnEnable() override;
    void OnDisable() override;
    static void ResetStatics() { pauseCount_ = 0; }

private:
    static inline int pauseCount_ = 0;
};

}  // namespace Tarnwick::Audio
