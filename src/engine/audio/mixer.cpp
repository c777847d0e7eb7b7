// AudioMixer: groups, exposed parameters and snapshots. Every value the mixer holds (a group's
// volume, a free parameter) is one slot; a snapshot is one value per slot, and the mixer's
// current values move between snapshots over real time.
#include <algorithm>
#include <cmath>

#include "engine/audio/output.h"
#include "platform/audio.h"

namespace {
std::vector<AudioMixer*>& Mixers() {
    static auto* all = new std::vector<AudioMixer*>;  // outlives mixers destroyed at exit
    return *all;
}
float ClampDb(float db) { return std::clamp(db, AudioMixer::kMinDecibels, AudioMixer::kMaxDecibels); }
}  // namespace

// ---- AudioMixerGroup ---------------------------------------------------------------------------

std::string AudioMixerGroup::path() const { return parent_ ? parent_->path() + "/" + name_ : name_; }

// An override set through SetFloat wins here over whatever the snapshots say, because SlotValue
// decides between the two.
float AudioMixerGroup::volume() const { return mixer_->SlotValue(slot_); }

// Multiplies linear gains up the parent chain, which equals adding decibels: a group at -20 dB
// under a parent at -20 dB gives 0.1 * 0.1 = 0.01. One group at kMinDecibels has gain 0 and
// silences everything below it.
float AudioMixerGroup::gain() const {
    float g = 1.0f;
    for (const AudioMixerGroup* p = this; p; p = p->parent_) g *= AudioMixer::DbToLinear(p->volume());
    return g;
}

// ---- AudioMixerSnapshot ------------------------------------------------------------------------

void AudioMixerSnapshot::TransitionTo(float seconds) { mixer_->TransitionToSnapshot(this, seconds); }

// Edits the stored snapshot, not the live value; SnapshotChanged decides whether the edit is
// heard. Volumes are clamped, free parameters are kept as given.
bool AudioMixerSnapshot::SetFloat(std::string_view parameter, float value) {
    const AudioMixer::Parameter* p = mixer_->FindParameter(parameter);
    if (!p) return false;
    values_[static_cast<std::size_t>(p->slot)] = p->isVolume ? ClampDb(value) : value;
    mixer_->SnapshotChanged(this, p->slot);
    return true;
}

bool AudioMixerSnapshot::GetFloat(std::string_view parameter, float& value) const {
    const AudioMixer::Parameter* p = mixer_->FindParameter(parameter);
    if (!p) return false;
    value = values_[static_cast<std::size_t>(p->slot)];
    return true;
}

void AudioMixerSnapshot::SetGroupVolume(const AudioMixerGroup* group, float decibels) {
    if (!group || group->mixer_ != mixer_) return;
    values_[static_cast<std::size_t>(group->slot_)] = ClampDb(decibels);
    mixer_->SnapshotChanged(this, group->slot_);
}

// The 0 returned for a null or foreign group is 0 dB, which means full level rather than silence.
float AudioMixerSnapshot::GroupVolume(const AudioMixerGroup* group) const {
    if (!group || group->mixer_ != mixer_) return 0.0f;
    return values_[static_cast<std::size_t>(group->slot_)];
}

// ---- AudioMixer --------------------------------------------------------------------------------

AudioMixer::AudioMixer(std::string mixerName) : name(std::move(mixerName)) {
    // The Master group starts at 0 dB, a gain of 1. The first snapshot is made the target because
    // SnapshotChanged ignores edits to any other snapshot.
    int slot = AddSlot(0.0f);
    groups_.push_back(std::unique_ptr<AudioMixerGroup>(new AudioMixerGroup(this, nullptr, "Master", slot)));
    snapshots_.push_back(
        std::unique_ptr<AudioMixerSnapshot>(new AudioMixerSnapshot(this, "Snapshot", current_)));
    target_ = snapshots_.front().get();
    Mixers().push_back(this);
}

AudioMixer::~AudioMixer() {
    // Must run while the groups still exist: the members are destroyed after this body, and
    // sources have to let go before that.
    engine::audio::ForgetMixer(this);
    auto& all = Mixers();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

const std::vector<AudioMixer*>& AudioMixer::All() { return Mixers(); }

// A slot is one index into all five arrays and into every snapshot's values_, so they must grow
// together. Start, goal and current begin equal, so a slot added in the middle of a transition
// simply holds its value.
int AudioMixer::AddSlot(float initial) {
    current_.push_back(initial);
    start_.push_back(initial);
    goal_.push_back(initial);
    overridden_.push_back(0);
    override_.push_back(0.0f);
    for (auto& s : snapshots_) s->values_.push_back(initial);
    return static_cast<int>(current_.size()) - 1;
}

AudioMixerGroup* AudioMixer::AddGroup(std::string groupName, AudioMixerGroup* parent) {
    if (!parent || parent->mixer_ != this) parent = master();
    int slot = AddSlot(0.0f);
    groups_.push_back(
        std::unique_ptr<AudioMixerGroup>(new AudioMixerGroup(this, parent, std::move(groupName), slot)));
    return groups_.back().get();
}

// Names are tried across all groups before any path, and the group added first wins among
// duplicates.
AudioMixerGroup* AudioMixer::FindGroup(std::string_view nameOrPath) const {
    for (const auto& g : groups_)
        if (g->name_ == nameOrPath) return g.get();
    for (const auto& g : groups_)
        if (g->path() == nameOrPath) return g.get();
    return nullptr;
}

// Matches anywhere in the path, so "SFX" finds both "Master/SFX" and "Master/SFX/Steps"; an empty
// subPath matches every group.
std::vector<AudioMixerGroup*> AudioMixer::FindMatchingGroups(std::string_view subPath) const {
    std::vector<AudioMixerGroup*> found;
    for (const auto& g : groups_)
        if (g->path().find(subPath) != std::string::npos) found.push_back(g.get());
    return found;
}

// The parameter gets no slot of its own: it aliases the group's, so setting either one changes the
// same value. A name already in use is pointed at the new group.
void AudioMixer::ExposeParameter(std::string parameter, AudioMixerGroup* group) {
    if (!group || group->mixer_ != this) return;
    for (auto& p : parameters_)
        if (p.name == parameter) {
            p.slot = group->slot_;
            p.isVolume = true;
            return;
        }
    parameters_.push_back({std::move(parameter), group->slot_, true});
}

void AudioMixer::ExposeParameter(std::string parameter, float initialValue) {
    // The first definition stays; exposing the same name again does not reset its value.
    if (HasParameter(parameter)) return;
    int slot = AddSlot(initialValue);
    parameters_.push_back({std::move(parameter), slot, false});
}

// The pointer goes into parameters_ and can dangle once another parameter is exposed, so callers
// use it at once and don't keep it.
const AudioMixer::Parameter* AudioMixer::FindParameter(std::string_view parameter) const {
    for (const auto& p : parameters_)
        if (p.name == parameter) return &p;
    return nullptr;
}

bool AudioMixer::HasParameter(std::string_view parameter) const {
    return FindParameter(parameter) != nullptr;
}

// The override lies on top of current_ and leaves it alone. Transitions go on underneath, and
// ClearFloat uncovers the value they have reached by then.
bool AudioMixer::SetFloat(std::string_view parameter, float value) {
    const Parameter* p = FindParameter(parameter);
    if (!p) return false;
    auto slot = static_cast<std::size_t>(p->slot);
    overridden_[slot] = 1;
    override_[slot] = p->isVolume ? ClampDb(value) : value;
    return true;
}

bool AudioMixer::GetFloat(std::string_view parameter, float& value) const {
    const Parameter* p = FindParameter(parameter);
    if (!p) return false;
    value = SlotValue(p->slot);
    return true;
}

bool AudioMixer::ClearFloat(std::string_view parameter) {
    const Parameter* p = FindParameter(parameter);
    if (!p) return false;
    overridden_[static_cast<std::size_t>(p->slot)] = 0;
    return true;
}

float AudioMixer::SlotValue(int slot) const {
    auto s = static_cast<std::size_t>(slot);
    return overridden_[s] ? override_[s] : current_[s];
}

// Copies the values the snapshots have produced so far, in the middle of a transition too;
// overrides are not included.
AudioMixerSnapshot* AudioMixer::AddSnapshot(std::string snapshotName) {
    snapshots_.push_back(
        std::unique_ptr<AudioMixerSnapshot>(new AudioMixerSnapshot(this, std::move(snapshotName), current_)));
    return snapshots_.back().get();
}

AudioMixerSnapshot* AudioMixer::FindSnapshot(std::string_view snapshotName) const {
    for (const auto& s : snapshots_)
        if (s->name_ == snapshotName) return s.get();
    return nullptr;
}

void AudioMixer::SnapshotChanged(AudioMixerSnapshot* snapshot, int slot) {
    // Only a target reached through TransitionToSnapshot follows later edits. A weighted blend is
    // fixed when it starts, since its goal belongs to no single snapshot.
    if (snapshot != target_ || blendTarget_) return;
    auto s = static_cast<std::size_t>(slot);
    goal_[s] = snapshot->values_[s];
    // When idle the edit is heard at once; during a transition only the goal moves, and Advance
    // leads there.
    if (!inTransition()) current_[s] = goal_[s];
}

void AudioMixer::TransitionToSnapshot(AudioMixerSnapshot* snapshot, float seconds) {
    if (!snapshot || snapshot->mixer_ != this) return;
    TransitionToSnapshots({snapshot}, {1.0f}, seconds);
    // Has to follow the call, which sets the flag to true.
    blendTarget_ = false;
}

void AudioMixer::TransitionToSnapshots(const std::vector<AudioMixerSnapshot*>& snapshots,
                                       const std::vector<float>& weights, float seconds) {
    std::size_t n = std::min(snapshots.size(), weights.size());
    float total = 0.0f;
    AudioMixerSnapshot* heaviest = nullptr;
    float heaviestWeight = 0.0f;
    for (std::size_t i = 0; i < n; ++i) {
        if (!snapshots[i] || snapshots[i]->mixer_ != this || weights[i] <= 0.0f) continue;
        total += weights[i];
        if (weights[i] > heaviestWeight) {
            heaviestWeight = weights[i];
            heaviest = snapshots[i];
        }
    }
    // With no usable snapshot of positive weight the mixer keeps its state, and the division by
    // total below never sees zero.
    if (total <= 0.0f) return;
    // Weighted average in the slots' own units, decibels for volumes: weights 1 and 3 on 0 dB and
    // -20 dB give -15 dB.
    std::vector<float> goal(current_.size(), 0.0f);
    for (std::size_t i = 0; i < n; ++i) {
        if (!snapshots[i] || snapshots[i]->mixer_ != this || weights[i] <= 0.0f) continue;
        for (std::size_t s = 0; s < goal.size(); ++s)
            goal[s] += snapshots[i]->values_[s] * weights[i] / total;
    }
    // Starting from the present values lets a new transition interrupt a running one without a
    // jump.
    start_ = current_;
    goal_ = std::move(goal);
    target_ = heaviest;
    blendTarget_ = true;
    transitionTime_ = 0.0f;
    if (seconds > 0.0f) {
        transitionLength_ = seconds;
    } else {
        transitionLength_ = 0.0f;
        current_ = goal_;
    }
}

// Linear in the slot's units: from -20 dB to 0 dB over 2 seconds, 0.5 seconds give t = 0.25 and
// -15 dB. A length of 0 means that nothing is running.
void AudioMixer::Advance(float realSeconds) {
    if (transitionLength_ <= 0.0f) return;
    transitionTime_ += std::max(realSeconds, 0.0f);
    float t = std::min(transitionTime_ / transitionLength_, 1.0f);
    for (std::size_t s = 0; s < current_.size(); ++s) current_[s] = start_[s] + (goal_[s] - start_[s]) * t;
    if (t >= 1.0f) {
        transitionLength_ = 0.0f;
        // Lands exactly on the goal, free of the rounding in the interpolation.
        current_ = goal_;
    }
}

// The lower limit maps to true silence instead of a tiny gain. Within the limits, 0 dB gives 1 and
// 20 dB less gives a tenth.
float AudioMixer::DbToLinear(float decibels) {
    if (decibels <= kMinDecibels) return 0.0f;
    return std::pow(10.0f, std::min(decibels, kMaxDecibels) / 20.0f);
}

float AudioMixer::LinearToDb(float linear) {
    // The logarithm has no finite value at zero, so silence maps to the lower limit.
    if (linear <= 0.0f) return kMinDecibels;
    return ClampDb(20.0f * std::log10(linear));
}
