// Mixer parameter control, snapshot stacking and the pause-all count.
#include "framework/audio/mixer_control.h"

#include <algorithm>
#include <cmath>

#include "framework/core/persistent_data.h"
#include "platform/world_reset.h"

namespace Tarnwick::Audio {

namespace {
// Keeps a mixer parameter in line with a stored value and its slider or toggle, switches mixer
// snapshots by order of enabling, and pauses the listener while at least one AudioPause is
// enabled. MixerControl holds decibels; only the slider side is linear. The snapshot list and the
// pause count are shared by all instances, so this initialiser registers their reset with the
// world at program start.
const bool kResetWithTheWorld [[maybe_unused]] = (WorldReset::Add([] {
                                                      MixerSnapshotControl::ResetStatics();
                                                      AudioPause::ResetStatics();
                                                  }),
                                                  true);
}

// ---- MixerControl ------------------------------------------------------------------------------

float MixerControl::MixerValue(float fallback) const {
    float v = fallback;
    if (audioMixer) audioMixer->GetFloat(parameterName, v);
    return v;
}

void MixerControl::Write(float decibels) {
    if (audioMixer) audioMixer->SetFloat(parameterName, decibels);
}

void MixerControl::OnEnable() {
    // Save does nothing while this key is empty, so a control must have been enabled once before
    // it can be saved.
    mixerPrefsKey = std::string(PREFS_KEY) + parameterName;
    slider_ = nullptr;
    toggle_ = nullptr;
    if (GameObject* go = gameObject())
        for (const auto& c : go->components()) {
            if (!slider_) slider_ = dynamic_cast<IMixerSlider*>(c.get());
            if (!toggle_) toggle_ = dynamic_cast<IMixerToggle*>(c.get());
        }
    Revert();
}

void MixerControl::Revert() {
    // The saved value wins, then the mixer's current one, then the field.
    value = PersistentData::GetFloat(mixerPrefsKey, MixerValue(value));
    // The mixer first, so the toggle shows the state the mixer is now in.
    Write(value);
    lastValue = value;
    if (toggle_) toggle_->SetToggleOn(IsOn());
    // Undoes the 20 * log10 of SetValue: -20 dB gives 0.1, 0 dB gives 1.
    if (slider_) slider_->SetSliderValue(std::pow(10.0f, value / 20.0f));
}

void MixerControl::SetValue(float linear) {
    if (!Ready()) return;
    // log10 has no finite result at 0, so silence takes the lowest level; 0.5 gives about -6 dB.
    float db = linear > 0.0f ? 20.0f * std::log10(linear) : AudioMixer::kMinDecibels;
    value = std::clamp(db, AudioMixer::kMinDecibels, AudioMixer::kMaxDecibels);
    Write(value);
    lastValue = value;
}

void MixerControl::Toggle(bool on) {
    if (!Ready()) return;
    if (inverseToggle) on = !on;
    if (on) {
        value = onValue;
        Write(onValue);
    } else {
        value = offValue;
        if (MixerValue(onValue) != offValue) Write(offValue);
    }
    lastValue = value;
}

bool MixerControl::IsOn() const {
    // On means anything but offValue. With no mixer the fallback equals offValue, so this reads as
    // off, or on when inverted.
    bool differs = MixerValue(offValue) != offValue;
    return inverseToggle ? !differs : differs;
}

void MixerControl::Save() {
    if (!mixerPrefsKey.empty()) PersistentData::SetFloat(mixerPrefsKey, value);
}

void MixerControl::Update() {
    // Catches changes made to the field directly; SetValue, Toggle and Revert update lastValue
    // themselves, so their writes are not repeated here.
    if (value != lastValue) Write(value);
    lastValue = value;
}

void MixerControl::Reflect(TypeBuilder<MixerControl>& t) {
    t.Field("parameterName", &MixerControl::parameterName)
        .Field("value", &MixerControl::value)
        .Field("isToggle", &MixerControl::isToggle)
        .Field("onValue", &MixerControl::onValue)
        .Field("offValue", &MixerControl::offValue)
        .Field("inverseToggle", &MixerControl::inverseToggle)
        .Property("IsOn", &MixerControl::IsOn)
        .Method("Toggle", &MixerControl::Toggle)
        .Method("SetValue", &MixerControl::SetValue)
        .Method("Save", &MixerControl::Save)
        .Method("Revert", &MixerControl::Revert);
}

// ---- MixerSnapshotControl ----------------------------------------------------------------------

void MixerSnapshotControl::EnableSnapshot() {
    controls_.push_back(this);
    if (snapshot) snapshot->TransitionTo(transitionTime);
}

void MixerSnapshotControl::DisableSnapshot() {
    auto it = std::find(controls_.begin(), controls_.end(), this);
    if (it == controls_.end()) return;
    controls_.erase(it);
    // The newest remaining control takes over, with the leaving control's transition time. With A
    // then B enabled, disabling B returns to A; when none is left, no transition starts.
    if (!controls_.empty() && controls_.back()->snapshot)
        controls_.back()->snapshot->TransitionTo(transitionTime);
}

// ---- AudioPause --------------------------------------------------------------------------------

void AudioPause::OnEnable() {
    ++pauseCount_;
    AudioListener::SetPause(true);
}

void AudioPause::OnDisable() {
    // Keeps the count from going negative: at -1 the next enable would only reach 0 and its
    // disable -1 again, so the listener would stay paused.
    if (pauseCount_ <= 0) return;
    if (--pauseCount_ == 0) AudioListener::SetPause(false);
}

REGISTER_TYPE(MixerControl);
REGISTER_TYPE(MixerSnapshotControl);
REGISTER_TYPE(AudioPause);

}  // namespace Tarnwick::Audio
