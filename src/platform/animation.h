// Animators: a small state machine per object that plays procedural clips.
//
// - A clip is a length, a loop flag and what it does at each normalised time: keyframed
//   offsets of the local position (added), scale (multiplied), rotation (Euler degrees, after
//   the object's own) and colour (a tint multiplied in), plus an optional function for motion
//   that keys do not express well. Offsets apply on top of wherever the object is, so tweens
//   and scripts that move the same object keep working; a channel the clip stops driving goes
//   back to the object's own value.
// - An AnimatorController, built in code and shared by every copy of a template, holds the
//   parameters (triggers, bools, floats, ints), the states with their clips and the
//   transitions (on parameters, with an optional exit time). The first state is the default.
// - Animators advance after Update on scaled game time (Animator speed; UnscaledTime mode for
//   real time). A trigger stays set until a transition consumes it or ResetTrigger clears it.
#pragma once
#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"
#include "platform/object.h"

template <class V>
struct Keyframe {
    float time;  // normalised 0..1
    V value;
};

enum class CurveBlend { Linear, Smooth, Step };

// Values keyed over normalised time; before the first key the first value holds, after the
// last the last.
template <class V>
struct Curve {
    std::vector<Keyframe<V>> keys;
    CurveBlend blend = CurveBlend::Smooth;

    Curve() = default;
    Curve(std::initializer_list<Keyframe<V>> k, CurveBlend b = CurveBlend::Smooth) : keys(k), blend(b) {}
    bool empty() const { return keys.empty(); }
    V Evaluate(float t) const {
        if (keys.empty()) return V{};
        if (t <= keys.front().time) return keys.front().value;
        for (std::size_t i = 1; i < keys.size(); ++i) {
            const Keyframe<V>& b = keys[i];
            if (t > b.time) continue;
            const Keyframe<V>& a = keys[i - 1];
            float span = b.time - a.time;
            float u = span > 0.0f ? (t - a.time) / span : 1.0f;
            if (blend == CurveBlend::Step)
                u = u >= 1.0f ? 1.0f : 0.0f;
            else if (blend == CurveBlend::Smooth)
                u = u * u * (3.0f - 2.0f * u);
            return a.value + (b.value - a.value) * u;
        }
        return keys.back().value;
    }
};

// What a clip sets at one moment; the animator applies it to its object.
struct AnimationPose {
    Vector3 position{};      // added to the local position
    Vector3 scale{1, 1, 1};  // multiplies the local scale
    Vector3 rotation{};      // Euler degrees after the local rotation
    Color tint{1, 1, 1, 1};  // multiplies the colour
    bool hasPosition = false, hasScale = false, hasRotation = false, hasTint = false;

    void Move(const Vector3& by) {
        position += by;
        hasPosition = true;
    }
    void Scale(const Vector3& by) {
        scale = Vector3::Scale(scale, by);
        hasScale = true;
    }
    void Rotate(const Vector3& euler) {
        rotation += euler;
        hasRotation = true;
    }
    void Tint(const Color& c) {
        tint = tint * c;
        hasTint = true;
    }
};

class AnimationClip {
public:
    AnimationClip(std::string clipName, float seconds, bool looping)
        : name(std::move(clipName)), length(seconds), loop(looping) {}

    std::string name;
    float length;  // seconds
    bool loop;
    Curve<Vector3> position, scale, rotation;  // offsets as in AnimationPose
    Curve<Color> tint;
    std::function<void(float t, AnimationPose& pose)> procedural;  // t normalised
    // Methods called by name (registered, no arguments) on the object's components when the
    // clip passes their time.
    struct Event {
        float time;
        std::string method;
    };
    std::vector<Event> events;

    void Sample(float normalizedTime, AnimationPose& pose) const;

    // Chained set-up: AnimationClip::Make("s", 0.3f, false)->Scale({...}).Event(1, "Done")
    static std::shared_ptr<AnimationClip> Make(std::string name, float seconds, bool looping);
    AnimationClip& Position(Curve<Vector3> c) {
        position = std::move(c);
        return *this;
    }
    AnimationClip& Scale(Curve<Vector3> c) {
        scale = std::move(c);
        return *this;
    }
    AnimationClip& Rotation(Curve<Vector3> c) {
        rotation = std::move(c);
        return *this;
    }
    AnimationClip& Tint(Curve<Color> c) {
        tint = std::move(c);
        return *this;
    }
    AnimationClip& Procedural(std::function<void(float, AnimationPose&)> f) {
        procedural = std::move(f);
        return *this;
    }
    AnimationClip& Event(float time, std::string method) {
        events.push_back({time, std::move(method)});
        return *this;
    }
};

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type;
    float defaultValue = 0;  // ints and bools as numbers
};

struct AnimatorCondition {
    enum class Mode { If, IfNot, Greater, Less, Equals, NotEqual };
    std::string parameter;
    Mode mode;
    float threshold = 0;
};

struct AnimatorTransition {
    std::string from;  // empty: from any state
    std::string to;
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1.0f;            // normalised time of the source state, counting loops
    bool canTransitionToSelf = true;  // for any-state transitions

    // Trigger set, or bool true.
    AnimatorTransition& When(std::string parameter) {
        return Add(std::move(parameter), AnimatorCondition::Mode::If, 0);
    }
    AnimatorTransition& WhenNot(std::string parameter) {
        return Add(std::move(parameter), AnimatorCondition::Mode::IfNot, 0);
    }
    AnimatorTransition& Greater(std::string parameter, float v) {
        return Add(std::move(parameter), AnimatorCondition::Mode::Greater, v);
    }
    AnimatorTransition& Less(std::string parameter, float v) {
        return Add(std::move(parameter), AnimatorCondition::Mode::Less, v);
    }
    AnimatorTransition& Equals(std::string parameter, int v) {
        return Add(std::move(parameter), AnimatorCondition::Mode::Equals, static_cast<float>(v));
    }
    AnimatorTransition& NotEqual(std::string parameter, int v) {
        return Add(std::move(parameter), AnimatorCondition::Mode::NotEqual, static_cast<float>(v));
    }
    AnimatorTransition& ExitTime(float normalized) {
        hasExitTime = true;
        exitTime = normalized;
        return *this;
    }
    AnimatorTransition& NoSelf() {
        canTransitionToSelf = false;
        return *this;
    }

private:
    AnimatorTransition& Add(std::string p, AnimatorCondition::Mode m, float v) {
        conditions.push_back({std::move(p), m, v});
        return *this;
    }
};

struct AnimatorStateDef {
    std::string name;
    std::shared_ptr<const AnimationClip> clip;  // null: an empty state (rest pose)
    float speed = 1.0f;
};

class AnimatorController {
public:
    explicit AnimatorController(std::string controllerName = "Controller")
        : name(std::move(controllerName)) {}
    std::string name;

    AnimatorController& AddTrigger(std::string parameter);
    AnimatorController& AddBool(std::string parameter, bool initial = false);
    AnimatorController& AddFloat(std::string parameter, float initial = 0);
    AnimatorController& AddInt(std::string parameter, int initial = 0);
    // The first state added is the default one. The references returned stay valid.
    AnimatorStateDef& AddState(std::string state, std::shared_ptr<const AnimationClip> clip = nullptr,
                               float speed = 1.0f);
    void SetDefaultState(std::string_view state);
    AnimatorTransition& AddTransition(std::string from, std::string to);
    AnimatorTransition& AddAnyStateTransition(std::string to);
    // A trigger of the same name that plays `clip` from any state, then returns to the default
    // state when the clip ends (or stays on its last frame with `stay`).
    AnimatorController& AddTriggerState(std::string trigger, std::shared_ptr<const AnimationClip> clip,
                                        bool stay = false);

    int FindParameter(std::string_view parameter) const;
    int FindState(std::string_view state) const;
    int defaultState() const { return defaultState_; }
    const std::vector<AnimatorParameter>& parameters() const { return parameters_; }
    const std::deque<AnimatorStateDef>& states() const { return states_; }
    const std::deque<AnimatorTransition>& transitions() const { return transitions_; }

    // Ready-made controllers of the game's animated parts (one shared instance each).
    static std::shared_ptr<AnimatorController> MoneyCounter();  // trigger "s": a scale punch
    static std::shared_ptr<AnimatorController> FlyIcon();       // trigger "jump": a hop
    static std::shared_ptr<AnimatorController> Cup();           // trigger "shake": wobble, lift, stay open
    static std::shared_ptr<AnimatorController> Avatar();        // bools "Walk" and "Hold"
    static std::shared_ptr<AnimatorController> Opponent();  // "in", "sad_1".."sad_3", "happy_1", "happy_2"

private:
    AnimatorController& AddParameter(std::string parameter, AnimatorParameterType type, float initial);
    std::vector<AnimatorParameter> parameters_;
    std::deque<AnimatorStateDef> states_;  // deques: references handed out stay valid
    std::deque<AnimatorTransition> transitions_;
    int defaultState_ = -1;
};

// The clips behind the ready-made controllers.
namespace AnimationClips {
std::shared_ptr<AnimationClip> MoneyShake();             // 0.25 s scale punch with a small twist
std::shared_ptr<AnimationClip> Jump();                   // 0.45 s hop up with squash and stretch
std::shared_ptr<AnimationClip> CupShake();               // 0.7 s wobble, then lifted up and tilted
std::shared_ptr<AnimationClip> Walk();                   // 0.5 s loop: bob and sway
std::shared_ptr<AnimationClip> Hold();                   // 1.2 s loop: leaning back, slow bob
std::shared_ptr<AnimationClip> HoldWalk();               // 0.5 s loop: carrying while walking
std::shared_ptr<AnimationClip> OpponentIdle();           // 2 s loop: breathing
std::shared_ptr<AnimationClip> OpponentIn();             // 0.6 s: drops in and settles
std::shared_ptr<AnimationClip> OpponentSad(int kind);    // 1..3: slump, head shake, sink
std::shared_ptr<AnimationClip> OpponentHappy(int kind);  // 1..2: jumps, spin
}  // namespace AnimationClips

enum class AnimatorUpdateMode { Normal, UnscaledTime };

struct AnimatorStateInfo {
    std::string name;
    float normalizedTime = 0;  // counts loops
    float length = 0;          // seconds
    bool loop = false;
    bool IsName(std::string_view n) const { return name == n; }
};

class Animator : public Component {
    COMPONENT(Animator)
public:
    std::shared_ptr<AnimatorController> controller;
    float speed = 1.0f;
    AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;
    // When false (the default) re-enabling starts over in the default state with the
    // parameters' initial values.
    bool keepStateOnDisable = false;

    // Unknown names log a warning and change nothing.
    void SetTrigger(const std::string& parameter);
    void ResetTrigger(const std::string& parameter);
    void SetBool(const std::string& parameter, bool value);
    bool GetBool(const std::string& parameter) const;
    void SetFloat(const std::string& parameter, float value);
    float GetFloat(const std::string& parameter) const;
    void SetInteger(const std::string& parameter, int value);
    int GetInteger(const std::string& parameter) const;
    bool HasParameter(std::string_view parameter) const;

    // Switches to `state` at once, at the given normalised time.
    void Play(const std::string& state, float normalizedTime = 0.0f);
    void PlayState(const std::string& state) { Play(state, 0.0f); }
    const std::string& currentState() const;
    bool IsInState(std::string_view state) const { return currentState() == state; }
    float normalizedTime() const;
    AnimatorStateInfo GetCurrentAnimatorStateInfo() const;
    // Back to the default state and initial parameters; the object gets its own pose back.
    void Rebind();

    // Advances by `deltaTime` seconds before speed (the engine calls it every frame).
    void Step(float deltaTime);

    void OnEnable() override;
    void OnDisable() override;
    static void Reflect(TypeBuilder<Animator>& t);

    // How clips reach an object's colour. SpriteRenderer and MeshRenderer are built in; the
    // interface toolkit adds its graphics. `get` returns false when the object has no such part.
    static void AddColorBinding(std::function<bool(GameObject*, Color&)> get,
                                std::function<void(GameObject*, const Color&)> set);

    // Engine bookkeeping.
    struct Runtime {
        Runtime() = default;
        Runtime(const Runtime&) {}
        Runtime& operator=(const Runtime&) { return *this; }
        const AnimatorController* bound = nullptr;
        std::vector<float> values;  // one per controller parameter
        int state = -1;
        float stateTime = 0;
        float lastNormalized = 0;
        struct V3 {
            bool active = false;
            Vector3 base, written;
        };
        struct Rot {
            bool active = false;
            Quaternion base, written;
        };
        struct Col {
            bool active = false;
            int binding = -1;
            Color base, written;
        };
        V3 position, scale;
        Rot rotation;
        Col tint;
        int slot = -1;  // in the engine's list of running animators
    };
    mutable Runtime rt_;

private:
    bool Bind() const;
    int Param(std::string_view parameter, AnimatorParameterType want) const;
    void Enter(int state, float normalizedTime);
    bool ConditionsHold(const AnimatorTransition& t) const;
    void Apply(const AnimationPose& pose);
    void ApplyTint(const AnimationPose& pose);
    void RestorePose();
    void FireEvents(const AnimationClip& clip, float from, float to);
};
