// Animator state machines, clip sampling, pose offsets on objects, the game's ready-made clips
// and controllers, and the Animate-phase step of every running animator.
#include "platform/animation.h"

#include <algorithm>
#include <cmath>

#include "engine/runtime.h"
#include "platform/graphics.h"
#include "platform/log.h"
#include "platform/time.h"

// Once per Animate phase each registered, enabled animator advances its clock, fires the clip
// events it passed, takes at most one transition, samples the current clip into an AnimationPose
// and lays that pose over its object. Controllers hold parameters, states and transitions, and
// their ready-made instances are shared between animators; what differs per animator lives in rt_.
// Bind ties rt_ to the controller and must succeed before parameter values or states are indexed.
// The pose is an offset: the object's own values are remembered as a base and put back when a
// channel ends, on disable and on Rebind.
REGISTER_TYPE(Animator);

namespace {
constexpr float kTau = 6.2831853f;

// An animator's rt_.slot is its index in list, or -1 when it is not listed. OnEnable, OnDisable
// and the Reset hook must keep the two in step.
struct Running {
    std::vector<Animator*> list;
    std::vector<Animator*> scratch;  // the frame's copy (callbacks may change the list)
};
Running& Run() {
    static Running r;
    return r;
}

void StepAll() {
    Running& r = Run();
    r.scratch.assign(r.list.begin(), r.list.end());
    for (Animator* a : r.scratch) {
        // An animator may have been disabled by an earlier one's callback in this same pass. It is
        // still in the copy, but its slot is already -1, so it is skipped.
        if (a->rt_.slot < 0 || !a->isActiveAndEnabled()) continue;
        a->Step(a->updateMode == AnimatorUpdateMode::UnscaledTime ? Time::unscaledDeltaTime()
                                                                  : Time::deltaTime());
    }
}

// The constant exists for its initialiser, which registers both hooks during static
// initialisation. The comma expression discards their results and yields true.
const bool kHooked = (engine::AddHook(engine::Phase::Animate, StepAll),
                      engine::AddHook(engine::Phase::Reset,
                                      [] {
                                          // Slots are cleared before the list. An animator that
                                          // kept slot 3 would make a later OnDisable index an
                                          // empty list, and OnEnable would take it as already
                                          // registered.
                                          for (Animator* a : Run().list) a->rt_.slot = -1;
                                          Run().list.clear();
                                      }),
                      true);

// One way to reach an object's colour. `get` returns false when the object has no such colour, and
// ApplyTint then tries the next binding.
struct ColorBinding {
    std::function<bool(GameObject*, Color&)> get;
    std::function<void(GameObject*, const Color&)> set;
};
// Built on first use, so AddColorBinding also works during static initialisation. Order is
// priority: an object with both a sprite and a mesh renderer is tinted through the sprite. Active
// tints store an index into this vector, so entries must not be removed or reordered.
std::vector<ColorBinding>& Bindings() {
    static std::vector<ColorBinding> b = [] {
        std::vector<ColorBinding> v;
        v.push_back({[](GameObject* go, Color& c) {
                         auto* sr = go->GetComponent<SpriteRenderer>();
                         if (!sr) return false;
                         c = sr->color;
                         return true;
                     },
                     [](GameObject* go, const Color& c) {
                         if (auto* sr = go->GetComponent<SpriteRenderer>()) sr->color = c;
                     }});
        v.push_back({[](GameObject* go, Color& c) {
                         auto* mr = go->GetComponent<MeshRenderer>();
                         if (!mr || !mr->material()) return false;
                         c = mr->material()->color;
                         return true;
                     },
                     [](GameObject* go, const Color& c) {
                         auto* mr = go->GetComponent<MeshRenderer>();
                         if (!mr || !mr->material()) return;
                         // A shared material is copied first so the tint stays on this object.
                         if (mr->materials.front().use_count() > 1)
                             mr->materials.front() = std::make_shared<Material>(*mr->materials.front());
                         mr->materials.front()->color = c;
                     }});
        return v;
    }();
    return b;
}

// Eases in and out with zero slope at both ends. Input outside 0..1 is clamped, so callers may
// pass a ramp that has not begun: 0.25 gives 0.156, 0.5 gives 0.5, and -2 gives 0.
float Smooth01(float x) {
    x = mathf::Clamp01(x);
    return x * x * (3.0f - 2.0f * x);
}
}  // namespace

// ---- AnimationClip -----------------------------------------------------------------------------

std::shared_ptr<AnimationClip> AnimationClip::Make(std::string clipName, float seconds, bool looping) {
    return std::make_shared<AnimationClip>(std::move(clipName), seconds, looping);
}

// `t` is a fraction of the clip's length, not seconds. Curves without keys leave their channel
// unset in the pose, which lets Apply return that channel to its base. The procedural function
// runs last, after the curves have written.
void AnimationClip::Sample(float t, AnimationPose& pose) const {
    if (!position.empty()) pose.Move(position.Evaluate(t));
    if (!scale.empty()) pose.Scale(scale.Evaluate(t));
    if (!rotation.empty()) pose.Rotate(rotation.Evaluate(t));
    if (!tint.empty()) pose.Tint(tint.Evaluate(t));
    if (procedural) procedural(t, pose);
}

// ---- AnimatorController ------------------------------------------------------------------------

AnimatorController& AnimatorController::AddParameter(std::string parameter, AnimatorParameterType type,
                                                     float initial) {
    // Adding a known name changes the entry in place, so its index stays valid. Animators already
    // bound keep their current value; the new default reaches them at their next reset.
    for (auto& p : parameters_)
        if (p.name == parameter) {
            p.type = type;
            p.defaultValue = initial;
            return *this;
        }
    parameters_.push_back({std::move(parameter), type, initial});
    return *this;
}
AnimatorController& AnimatorController::AddTrigger(std::string p) {
    return AddParameter(std::move(p), AnimatorParameterType::Trigger, 0);
}
AnimatorController& AnimatorController::AddBool(std::string p, bool v) {
    return AddParameter(std::move(p), AnimatorParameterType::Bool, v ? 1.0f : 0.0f);
}
AnimatorController& AnimatorController::AddFloat(std::string p, float v) {
    return AddParameter(std::move(p), AnimatorParameterType::Float, v);
}
AnimatorController& AnimatorController::AddInt(std::string p, int v) {
    return AddParameter(std::move(p), AnimatorParameterType::Int, static_cast<float>(v));
}

AnimatorStateDef& AnimatorController::AddState(std::string state, std::shared_ptr<const AnimationClip> clip,
                                               float speed) {
    // A known name gets a new clip and speed but keeps its index, so running animators that store
    // this index stay in the state.
    int existing = FindState(state);
    if (existing >= 0) {
        auto& s = states_[static_cast<std::size_t>(existing)];
        s.clip = std::move(clip);
        s.speed = speed;
        return s;
    }
    states_.push_back({std::move(state), std::move(clip), speed});
    // The first state added becomes the default until SetDefaultState picks another. An unknown
    // name passed there leaves the default unchanged.
    if (defaultState_ < 0) defaultState_ = 0;
    return states_.back();
}

void AnimatorController::SetDefaultState(std::string_view state) {
    int i = FindState(state);
    if (i >= 0) defaultState_ = i;
}

// The returned reference points into the vector and is good only until the next transition is
// added, so conditions should be chained on at once. State names are not checked here; Step looks
// them up when it evaluates or fires the transition.
AnimatorTransition& AnimatorController::AddTransition(std::string from, std::string to) {
    AnimatorTransition t;
    t.from = std::move(from);
    t.to = std::move(to);
    transitions_.push_back(std::move(t));
    return transitions_.back();
}

AnimatorTransition& AnimatorController::AddAnyStateTransition(std::string to) {
    // An empty `from` is the mark for "any state", which Step tests in its first pass.
    return AddTransition("", std::move(to));
}

// Wires up a one-shot: a trigger, a state of the same name, and a transition into it from any
// state. Without `stay`, a second transition leads back once the clip has played through. The
// default state should be added first, because otherwise this state becomes the default and gets
// no way back.
AnimatorController& AnimatorController::AddTriggerState(std::string trigger,
                                                        std::shared_ptr<const AnimationClip> clip,
                                                        bool stay) {
    AddTrigger(trigger);
    AddState(trigger, std::move(clip));
    AddAnyStateTransition(trigger).When(trigger);
    if (!stay && defaultState_ >= 0 && states_[static_cast<std::size_t>(defaultState_)].name != trigger)
        AddTransition(trigger, states_[static_cast<std::size_t>(defaultState_)].name).ExitTime(1.0f);
    return *this;
}

int AnimatorController::FindParameter(std::string_view parameter) const {
    for (std::size_t i = 0; i < parameters_.size(); ++i)
        if (parameters_[i].name == parameter) return static_cast<int>(i);
    return -1;
}

int AnimatorController::FindState(std::string_view state) const {
    for (std::size_t i = 0; i < states_.size(); ++i)
        if (states_[i].name == state) return static_cast<int>(i);
    return -1;
}

// The controller is built on the first call and the same object is returned afterwards, so a
// change made through one caller's pointer affects all its users. The other ready-made controllers
// work alike.
std::shared_ptr<AnimatorController> AnimatorController::MoneyCounter() {
    static auto c = [] {
        auto m = std::make_shared<AnimatorController>("MoneyCounter");
        m->AddState("Idle");
        m->AddTriggerState("s", AnimationClips::MoneyShake());
        return m;
    }();
    return c;
}

std::shared_ptr<AnimatorController> AnimatorController::FlyIcon() {
    static auto c = [] {
        auto m = std::make_shared<AnimatorController>("FlyIcon");
        m->AddState("Idle");
        m->AddTriggerState("jump", AnimationClips::Jump());
        return m;
    }();
    return c;
}

std::shared_ptr<AnimatorController> AnimatorController::Cup() {
    static auto c = [] {
        auto m = std::make_shared<AnimatorController>("Cup");
        m->AddState("Idle");
        // With `stay` set there is no way back to Idle, so the clip's last pose is held until the
        // animator is rebound, reset or sent to another state.
        m->AddTriggerState("shake", AnimationClips::CupShake(), true);
        return m;
    }();
    return c;
}

std::shared_ptr<AnimatorController> AnimatorController::Avatar() {
    static auto c = [] {
        auto m = std::make_shared<AnimatorController>("Avatar");
        m->AddBool("Walk").AddBool("Hold");
        m->AddState("Idle");
        m->AddState("Walk", AnimationClips::Walk());
        m->AddState("Hold", AnimationClips::Hold());
        m->AddState("HoldWalk", AnimationClips::HoldWalk());
        // The two bools select exactly one of four states, for example Walk and Hold both true
        // give HoldWalk. Bools are not consumed by a transition, so NoSelf is needed: without it
        // the matching transition would fire on each step and hold the clip at time 0.
        m->AddAnyStateTransition("Idle").WhenNot("Walk").WhenNot("Hold").NoSelf();
        m->AddAnyStateTransition("Walk").When("Walk").WhenNot("Hold").NoSelf();
        m->AddAnyStateTransition("Hold").WhenNot("Walk").When("Hold").NoSelf();
        m->AddAnyStateTransition("HoldWalk").When("Walk").When("Hold").NoSelf();
        return m;
    }();
    return c;
}

std::shared_ptr<AnimatorController> AnimatorController::Opponent() {
    static auto c = [] {
        auto m = std::make_shared<AnimatorController>("Opponent");
        m->AddState("Idle", AnimationClips::OpponentIdle());
        m->AddTriggerState("in", AnimationClips::OpponentIn());
        // The loop limits match the ranges that OpponentSad and OpponentHappy clamp to. Raising a
        // limit alone would only add states that repeat the last variant.
        for (int i = 1; i <= 3; ++i)
            m->AddTriggerState("sad_" + std::to_string(i), AnimationClips::OpponentSad(i));
        for (int i = 1; i <= 2; ++i)
            m->AddTriggerState("happy_" + std::to_string(i), AnimationClips::OpponentHappy(i));
        return m;
    }();
    return c;
}

// ---- ready-made clips --------------------------------------------------------------------------

namespace AnimationClips {

std::shared_ptr<AnimationClip> MoneyShake() {
    auto c = AnimationClip::Make("s", 0.25f, false);
    // Key times are fractions of the clip: 0.3 of 0.25 s puts the largest scale at 0.075 s. Scale
    // ends at 1 and rotation at 0, so leaving the state causes no jump.
    c->Scale({{0.0f, {1, 1, 1}}, {0.3f, {1.25f, 1.25f, 1}}, {0.65f, {0.95f, 0.95f, 1}}, {1.0f, {1, 1, 1}}})
        .Rotation({{0.0f, {0, 0, 0}}, {0.25f, {0, 0, -4}}, {0.55f, {0, 0, 3}}, {1.0f, {0, 0, 0}}});
    return c;
}

std::shared_ptr<AnimationClip> Jump() {
    // Canvas units (pixels on a screen canvas): up 60 and back, squashed at take-off and landing.
    auto c = AnimationClip::Make("jump", 0.45f, false);
    c->Procedural([](float t, AnimationPose& p) {
        // `air` runs from 0 to 1 while t goes from 0.15 to 0.85 and is clamped outside, so the
        // height is zero during both squashes. At t = 0.5 the icon is 60 up with scale (0.94,
        // 1.12); at t = 0.075 it is on the ground with scale (1.2, 0.75).
        float air = mathf::Clamp01((t - 0.15f) / 0.7f);
        p.Move({0, 60.0f * std::sin(air * mathf::PI), 0});
        float squash = t < 0.15f ? std::sin(t / 0.15f * mathf::PI)
                                 : (t > 0.85f ? std::sin((t - 0.85f) / 0.15f * mathf::PI) : 0.0f);
        float stretch = (t >= 0.15f && t <= 0.85f) ? std::sin(air * mathf::PI) * 0.12f : 0.0f;
        p.Scale({1.0f + 0.2f * squash - stretch * 0.5f, 1.0f - 0.25f * squash + stretch, 1});
    });
    return c;
}

std::shared_ptr<AnimationClip> CupShake() {
    auto c = AnimationClip::Make("shake", 0.7f, false);
    c->Procedural([](float t, AnimationPose& p) {
        // Three swings fade from 10 degrees to nothing over the first half. The lift starts at
        // 0.35, before they end, so the two motions overlap. The clip finishes 1.5 up and tilted
        // by 20 degrees rather than at neutral.
        float wobble = t < 0.5f ? std::sin(t / 0.5f * 3.0f * kTau) * 10.0f * (1.0f - t / 0.5f) : 0.0f;
        float lift = Smooth01((t - 0.35f) / 0.65f);
        p.Move({0, 1.5f * lift, 0});
        p.Rotate({0, 0, wobble + 20.0f * lift});
    });
    return c;
}

std::shared_ptr<AnimationClip> Walk() {
    auto c = AnimationClip::Make("Walk", 0.5f, true);
    c->Procedural([](float t, AnimationPose& p) {
        // The absolute sine gives two bounces per cycle while the roll swings once, so each bounce
        // leans to the other side: t = 0.25 rolls by 4 degrees, t = 0.75 by -4, both 0.06 up.
        // Start and end agree, so the loop has no seam.
        p.Move({0, 0.06f * std::fabs(std::sin(t * kTau)), 0});
        p.Rotate({4.0f, 0, 4.0f * std::sin(t * kTau)});
    });
    return c;
}

std::shared_ptr<AnimationClip> Hold() {
    auto c = AnimationClip::Make("Hold", 1.2f, true);
    c->Procedural([](float t, AnimationPose& p) {
        p.Move({0, 0.02f * std::sin(t * kTau), 0});
        // The backward tilt is constant from the first sample; only the small bob moves with time.
        p.Rotate({-6.0f, 0, 0});
    });
    return c;
}

std::shared_ptr<AnimationClip> HoldWalk() {
    auto c = AnimationClip::Make("HoldWalk", 0.5f, true);
    c->Procedural([](float t, AnimationPose& p) {
        p.Move({0, 0.04f * std::fabs(std::sin(t * kTau)), 0});
        p.Rotate({-4.0f, 0, 2.5f * std::sin(t * kTau)});
    });
    return c;
}

std::shared_ptr<AnimationClip> OpponentIdle() {
    auto c = AnimationClip::Make("Idle", 2.0f, true);
    c->Procedural([](float t, AnimationPose& p) {
        float b = std::sin(t * kTau);
        // Width shrinks as height grows, which keeps the volume nearly constant: at b = 1 the
        // scale is (0.99, 1.02, 0.99), a product of about 1.0.
        p.Scale({1.0f - 0.01f * b, 1.0f + 0.02f * b, 1.0f - 0.01f * b});
    });
    return c;
}

std::shared_ptr<AnimationClip> OpponentIn() {
    auto c = AnimationClip::Make("in", 0.6f, false);
    // The drop ends at 0.6, and scale has a key of 1 at that same time so that the squash starts
    // only on landing. Without that key the body would already deform in the air.
    c->Position({{0.0f, {0, 1.5f, 0}}, {0.6f, {0, 0, 0}}})
        .Scale({{0.0f, {1, 1, 1}}, {0.6f, {1, 1, 1}}, {0.75f, {1.15f, 0.85f, 1.15f}}, {1.0f, {1, 1, 1}}});
    return c;
}

std::shared_ptr<AnimationClip> OpponentSad(int kind) {
    // Out-of-range kinds use the nearest variant, so 0 plays the first and 7 the third. Each
    // variant ends at neutral with a white tint, which multiplies the base colour by one, so the
    // return to Idle does not jump.
    kind = std::clamp(kind, 1, 3);
    const Color blue{0.7f, 0.75f, 1.0f, 1.0f}, white = Color::white();
    if (kind == 1) {  // slump forward
        auto c = AnimationClip::Make("sad_1", 1.2f, false);
        c->Rotation({{0.0f, {0, 0, 0}}, {0.25f, {15, 0, 0}}, {0.8f, {15, 0, 0}}, {1.0f, {0, 0, 0}}})
            .Scale({{0.0f, {1, 1, 1}},
                    {0.25f, {1.03f, 0.9f, 1.03f}},
                    {0.8f, {1.03f, 0.9f, 1.03f}},
                    {1.0f, {1, 1, 1}}})
            .Tint({{0.0f, white}, {0.25f, blue}, {0.8f, blue}, {1.0f, white}});
        return c;
    }
    if (kind == 2) {  // head shake
        auto c = AnimationClip::Make("sad_2", 1.0f, false);
        c->Procedural([](float t, AnimationPose& p) {
            // Full strength until 0.8, then down to zero at 1.0, for example 0.5 at t = 0.9. It
            // scales nod and shake alike, so the head is straight at the end.
            float fade = t < 0.8f ? 1.0f : 1.0f - (t - 0.8f) / 0.2f;
            p.Rotate({8.0f * fade, 20.0f * std::sin(t * 3.0f * kTau) * fade, 0});
        });
        c->Tint({{0.0f, white}, {0.2f, blue}, {0.8f, blue}, {1.0f, white}});
        return c;
    }
    auto c = AnimationClip::Make("sad_3", 1.4f, false);  // sink down
    c->Position({{0.0f, {0, 0, 0}}, {0.3f, {0, -0.3f, 0}}, {0.85f, {0, -0.3f, 0}}, {1.0f, {0, 0, 0}}})
        .Scale({{0.0f, {1, 1, 1}},
                {0.3f, {0.92f, 0.9f, 0.92f}},
                {0.85f, {0.92f, 0.9f, 0.92f}},
                {1.0f, {1, 1, 1}}})
        .Tint({{0.0f, white}, {0.3f, blue}, {0.85f, blue}, {1.0f, white}});
    return c;
}

std::shared_ptr<AnimationClip> OpponentHappy(int kind) {
    kind = std::clamp(kind, 1, 2);
    const Color warm{1.0f, 0.95f, 0.7f, 1.0f}, white = Color::white();
    if (kind == 1) {  // two jumps
        auto c = AnimationClip::Make("happy_1", 1.0f, false);
        c->Procedural([](float t, AnimationPose& p) {
            // Peaks at t = 0.25 and 0.75 give the two jumps, each 0.5 high, with the body
            // stretched most at the top.
            float hop = std::fabs(std::sin(t * kTau));
            p.Move({0, 0.5f * hop, 0});
            p.Scale({1.0f - 0.05f * hop, 1.0f + 0.1f * hop, 1.0f - 0.05f * hop});
        });
        c->Tint({{0.0f, white}, {0.2f, warm}, {0.8f, warm}, {1.0f, white}});
        return c;
    }
    auto c = AnimationClip::Make("happy_2", 1.0f, false);  // hop and spin
    c->Procedural([](float t, AnimationPose& p) {
        p.Move({0, 0.4f * std::sin(t * mathf::PI), 0});
        // The eased turn is half done at the top of the hop, t = 0.5, and ends at 360 degrees,
        // which is the starting orientation again.
        p.Rotate({0, 360.0f * Smooth01(t), 0});
    });
    c->Tint({{0.0f, white}, {0.2f, warm}, {0.8f, warm}, {1.0f, white}});
    return c;
}

}  // namespace AnimationClips

// ---- Animator ----------------------------------------------------------------------------------

void Animator::AddColorBinding(std::function<bool(GameObject*, Color&)> get,
                               std::function<void(GameObject*, const Color&)> set) {
    Bindings().push_back({std::move(get), std::move(set)});
}

// Attaches rt_ to the current controller on demand, so parameters can be set before the first
// Step. It is const because getters need it too. State -1 means "not entered yet", and Step then
// enters the default state.
bool Animator::Bind() const {
    if (!controller) {
        rt_.bound = nullptr;
        return false;
    }
    // The size test catches parameters added after binding: with 2 stored values and 3 parameters
    // everything is reset, including the current state. Swapping the controller resets in the same
    // way. Pose channels are untouched, so the next Apply still knows their bases.
    if (rt_.bound == controller.get() && rt_.values.size() == controller->parameters().size()) return true;
    rt_.bound = controller.get();
    rt_.values.clear();
    for (const auto& p : controller->parameters()) rt_.values.push_back(p.defaultValue);
    rt_.state = -1;
    rt_.stateTime = 0;
    rt_.lastNormalized = 0;
    return true;
}

int Animator::Param(std::string_view parameter, AnimatorParameterType want) const {
    int i = Bind() ? controller->FindParameter(parameter) : -1;
    // A parameter of another type is treated like a missing one: SetBool on a trigger logs this
    // warning and changes nothing, and the getters return false or zero.
    if (i < 0 || controller->parameters()[static_cast<std::size_t>(i)].type != want) {
        Log::Warning("Animator on " + (gameObject() ? gameObject()->name : std::string("?")) +
                     ": parameter '" + std::string(parameter) + "' does not exist");
        return -1;
    }
    return i;
}

void Animator::SetTrigger(const std::string& p) {
    int i = Param(p, AnimatorParameterType::Trigger);
    // The trigger stays set until a transition that tests it fires or ResetTrigger clears it, so
    // one set too early waits for its chance.
    if (i >= 0) rt_.values[static_cast<std::size_t>(i)] = 1.0f;
}
void Animator::ResetTrigger(const std::string& p) {
    int i = Param(p, AnimatorParameterType::Trigger);
    if (i >= 0) rt_.values[static_cast<std::size_t>(i)] = 0.0f;
}
void Animator::SetBool(const std::string& p, bool v) {
    int i = Param(p, AnimatorParameterType::Bool);
    if (i >= 0) rt_.values[static_cast<std::size_t>(i)] = v ? 1.0f : 0.0f;
}
bool Animator::GetBool(const std::string& p) const {
    int i = Param(p, AnimatorParameterType::Bool);
    return i >= 0 && rt_.values[static_cast<std::size_t>(i)] != 0.0f;
}
void Animator::SetFloat(const std::string& p, float v) {
    int i = Param(p, AnimatorParameterType::Float);
    if (i >= 0) rt_.values[static_cast<std::size_t>(i)] = v;
}
float Animator::GetFloat(const std::string& p) const {
    int i = Param(p, AnimatorParameterType::Float);
    return i >= 0 ? rt_.values[static_cast<std::size_t>(i)] : 0.0f;
}
void Animator::SetInteger(const std::string& p, int v) {
    int i = Param(p, AnimatorParameterType::Int);
    // All parameter types share float storage. Whole numbers are exact up to 16777216; 16777217
    // would read back as 16777216.
    if (i >= 0) rt_.values[static_cast<std::size_t>(i)] = static_cast<float>(v);
}
int Animator::GetInteger(const std::string& p) const {
    int i = Param(p, AnimatorParameterType::Int);
    return i >= 0 ? static_cast<int>(rt_.values[static_cast<std::size_t>(i)]) : 0;
}
// Unlike the setters and getters this accepts any type and logs nothing, so it suits an optional
// parameter.
bool Animator::HasParameter(std::string_view p) const { return Bind() && controller->FindParameter(p) >= 0; }

void Animator::Enter(int state, float normalized) {
    rt_.state = state;
    float len = 0;
    if (state >= 0) {
        const auto& clip = controller->states()[static_cast<std::size_t>(state)].clip;
        len = clip ? clip->length : 0.0f;
    }
    // A state without a clip has length 0 and starts at time 0 whatever `normalized` says. State
    // -1 is accepted too and leaves the animator unentered.
    rt_.stateTime = normalized * len;
    rt_.lastNormalized = normalized - 1e-6f;  // events at the entry time still fire
}

void Animator::Play(const std::string& state, float normalized) {
    if (!Bind()) {
        Log::Warning("Animator on " + (gameObject() ? gameObject()->name : std::string("?")) +
                     " has no controller");
        return;
    }
    int i = controller->FindState(state);
    if (i < 0) {
        Log::Warning("Animator on " + (gameObject() ? gameObject()->name : std::string("?")) + ": state '" +
                     state + "' does not exist");
        return;
    }
    // Enters at once without looking at transitions, and restarts the state if it is already
    // current. Pending triggers are kept, and the object's pose changes only at the next Step.
    Enter(i, normalized);
}

const std::string& Animator::currentState() const {
    static const std::string none;
    if (!Bind()) return none;
    // Before the first step the default state's name is reported, although nothing has been
    // entered. `none` is static because the function returns a reference.
    int s = rt_.state >= 0 ? rt_.state : controller->defaultState();
    return s >= 0 ? controller->states()[static_cast<std::size_t>(s)].name : none;
}

float Animator::normalizedTime() const {
    if (!Bind() || rt_.state < 0) return 0.0f;
    const auto& clip = controller->states()[static_cast<std::size_t>(rt_.state)].clip;
    if (!clip || clip->length <= 0.0f) return 1.0f;  // an empty state is over at once
    // Not wrapped for looping clips: 1.25 s into a 0.5 s loop gives 2.5. Exit times and event
    // checks depend on this running count, and Step wraps it only for sampling.
    return rt_.stateTime / clip->length;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo() const {
    AnimatorStateInfo info;
    info.name = currentState();
    info.normalizedTime = normalizedTime();
    // Before a state is entered or when it has no clip, length and loop keep the defaults of the
    // struct.
    if (Bind() && rt_.state >= 0) {
        const auto& clip = controller->states()[static_cast<std::size_t>(rt_.state)].clip;
        if (clip) {
            info.length = clip->length;
            info.loop = clip->loop;
        }
    }
    return info;
}

// All conditions must hold, so an empty list is true and leaves the decision to the exit time. The
// caller must have bound first, since values are indexed here by the controller's parameter order.
// Equals and NotEqual compare floats exactly.
bool Animator::ConditionsHold(const AnimatorTransition& t) const {
    for (const auto& c : t.conditions) {
        int i = controller->FindParameter(c.parameter);
        // A condition on an unknown parameter blocks its transition, even when the mode is IfNot.
        if (i < 0) return false;
        float v = rt_.values[static_cast<std::size_t>(i)];
        bool ok = false;
        switch (c.mode) {
            case AnimatorCondition::Mode::If:
                ok = v != 0.0f;
                break;
            case AnimatorCondition::Mode::IfNot:
                ok = v == 0.0f;
                break;
            case AnimatorCondition::Mode::Greater:
                ok = v > c.threshold;
                break;
            case AnimatorCondition::Mode::Less:
                ok = v < c.threshold;
                break;
            case AnimatorCondition::Mode::Equals:
                ok = v == c.threshold;
                break;
            case AnimatorCondition::Mode::NotEqual:
                ok = v != c.threshold;
                break;
        }
        if (!ok) return false;
    }
    return true;
}

// Fires the events in the interval after `from` up to and including `to`, so consecutive steps
// neither repeat nor miss one. In a loop, the floor counts how often the event time was passed:
// for an event at 0.25, going from 0.9 to 1.3 compares 1 with 0 and fires. A step that spans
// several loops still fires each event once.
void Animator::FireEvents(const AnimationClip& clip, float from, float to) {
    for (const auto& e : clip.events) {
        bool passed =
            clip.loop ? std::floor(to - e.time) > std::floor(from - e.time) : (from < e.time && e.time <= to);
        if (!passed || !gameObject()) continue;
        bool received = false;
        // A called method may add or remove components, so size and element are looked up again on
        // each round; an iterator could be left dangling.
        for (std::size_t i = 0; i < gameObject()->components().size(); ++i) {
            Component* c = gameObject()->components()[i].get();
            const TypeInfo::Method* m = c->GetType().FindMethod(e.method);
            // Only instance methods without arguments can receive an event. The search goes on
            // after a match, so each component with such a method is called.
            if (!m || m->isStatic || m->arity != 0) continue;
            std::string result, err;
            m->call(c, {}, result, err);
            received = true;
        }
        if (!received)
            Log::Warning("Animation event '" + e.method + "' of clip " + clip.name + " has no receiver on " +
                         gameObject()->name);
    }
}

void Animator::Step(float deltaTime) {
    if (!Bind() || controller->states().empty()) return;
    if (rt_.state < 0) Enter(controller->defaultState(), 0.0f);
    if (rt_.state < 0) return;

    {
        const AnimatorStateDef& st = controller->states()[static_cast<std::size_t>(rt_.state)];
        // Both speeds multiply: a 0.1 s frame with animator speed 2 and state speed 0.5 advances
        // 0.1 s.
        rt_.stateTime += deltaTime * speed * st.speed;
        float now = normalizedTime();
        if (st.clip && !st.clip->events.empty()) FireEvents(*st.clip, rt_.lastNormalized, now);
        rt_.lastNormalized = now;
    }
    // An event method may have called Rebind or disabled this animator, leaving no state or no
    // bound controller. Indexing the states below with -1 would then be out of range.
    if (rt_.state < 0 || !rt_.bound) return;

    // One transition per step: from any state first, then from the current one, in the order added.
    const std::string& current = controller->states()[static_cast<std::size_t>(rt_.state)].name;
    float now = normalizedTime();
    const AnimatorTransition* fire = nullptr;
    for (int pass = 0; pass < 2 && !fire; ++pass)
        for (const auto& t : controller->transitions()) {
            bool any = t.from.empty();
            // Pass 0 accepts only any-state transitions and pass 1 only named ones. When a clip
            // ends in the same step as a new trigger arrives, the trigger wins over the return to
            // the default state.
            if ((pass == 0) != any) continue;
            if (!any && t.from != current) continue;
            if (any && t.to == current && !t.canTransitionToSelf) continue;
            if (t.hasExitTime && now < t.exitTime) continue;
            if (!ConditionsHold(t)) continue;
            fire = &t;
            break;
        }
    if (fire) {
        // Only triggers named by the fired transition are used up. Others stay pending for later
        // steps, and bools and numbers keep their values.
        for (const auto& c : fire->conditions) {
            int i = controller->FindParameter(c.parameter);
            if (i >= 0 &&
                controller->parameters()[static_cast<std::size_t>(i)].type == AnimatorParameterType::Trigger)
                rt_.values[static_cast<std::size_t>(i)] = 0.0f;
        }
        int to = controller->FindState(fire->to);
        // The switch is immediate, with no blending and no carried-over time: the new state is
        // sampled at 0 in this same step.
        if (to >= 0) Enter(to, 0.0f);
    }

    AnimationPose pose;
    const AnimatorStateDef& st = controller->states()[static_cast<std::size_t>(rt_.state)];
    if (st.clip) {
        float n = normalizedTime();
        // A loop keeps just the fraction, so 2.25 samples at 0.25. Other clips are clamped and
        // hold their last pose for as long as the state lasts.
        float t = st.clip->loop ? n - std::floor(n) : mathf::Clamp01(n);
        st.clip->Sample(t, pose);
    }
    // Called even when the state has no clip, because the empty pose is what returns earlier
    // offsets to their base.
    Apply(pose);
}

namespace {

// One transform channel of a pose. The channel keeps the object's own value as its base; if
// someone else changed the value since the last write, that becomes the new base. `read` and
// `write` reach the transform; `combine` lays the pose's value over the base.
template <class Channel, class Value, class Read, class Write, class Combine>
void ApplyChannel(Channel& ch, bool has, const Value& pose, Read read, Write write, Combine combine) {
    if (has) {
        auto cur = read();
        // Without the comparison offsets would pile up. With base height 2 and offset 0.06 it
        // writes 2.06; the next frame reads 2.06, knows its own value and keeps base 2. If a
        // script set 5 in between, 5 becomes the base.
        if (!ch.active || !(cur == ch.written)) ch.base = cur;
        write(combine(ch.base, pose));
        // Read back instead of storing the computed value, so the next comparison uses exactly
        // what the transform returns, even if its setter adjusts the value.
        ch.written = read();
        ch.active = true;
    } else if (ch.active) {
        if (read() == ch.written) write(ch.base);  // back to the base unless someone moved it
        ch.active = false;
    }
}

}  // namespace

// Position adds to the base, scale multiplies it per axis, and rotation is applied after the base
// so that it turns about the object's own axes. Channels are independent, so a clip that only
// moves an object leaves its scale and rotation alone.
void Animator::Apply(const AnimationPose& pose) {
    Transform* tr = transform();
    if (!tr) return;
    auto& r = rt_;
    ApplyChannel(
        r.position, pose.hasPosition, pose.position, [tr] { return tr->localPosition(); },
        [tr](const Vector3& v) { tr->SetLocalPosition(v); },
        [](const Vector3& b, const Vector3& p) { return b + p; });
    ApplyChannel(
        r.scale, pose.hasScale, pose.scale, [tr] { return tr->localScale(); },
        [tr](const Vector3& v) { tr->SetLocalScale(v); },
        [](const Vector3& b, const Vector3& p) { return Vector3::Scale(b, p); });
    ApplyChannel(
        r.rotation, pose.hasRotation, pose.rotation, [tr] { return tr->localRotation(); },
        [tr](const Quaternion& q) { tr->SetLocalRotation(q); },
        [](const Quaternion& b, const Vector3& p) { return b * Quaternion::Euler(p); });
    ApplyTint(pose);
}

// The tint goes through the first colour binding the object has, found when the tint starts.
void Animator::ApplyTint(const AnimationPose& pose) {
    auto& r = rt_;
    GameObject* go = gameObject();
    auto& bindings = Bindings();
    if (pose.hasTint) {
        if (!r.tint.active) {
            // The search runs once per tint. If nothing matches, -1 stays and the tint still
            // counts as active, so later frames skip the search; a renderer added meanwhile is
            // tinted only when a new tint starts.
            r.tint.binding = -1;
            Color c;
            for (std::size_t i = 0; i < bindings.size(); ++i)
                if (bindings[i].get(go, c)) {
                    r.tint.binding = static_cast<int>(i);
                    r.tint.base = c;
                    r.tint.written = c;
                    break;
                }
        }
        if (r.tint.binding >= 0) {
            const auto& b = bindings[static_cast<std::size_t>(r.tint.binding)];
            Color cur;
            if (b.get(go, cur)) {
                // Same rule as for the transform: a colour changed by someone else becomes the new
                // base. The tint then multiplies it, so red 0.5 under a tint of 0.7 is written as
                // 0.35.
                if (r.tint.active && !(cur == r.tint.written)) r.tint.base = cur;
                r.tint.written = r.tint.base * pose.tint;
                b.set(go, r.tint.written);
            }
        }
        r.tint.active = true;
    } else if (r.tint.active) {
        if (r.tint.binding >= 0) {
            const auto& b = bindings[static_cast<std::size_t>(r.tint.binding)];
            Color cur;
            if (b.get(go, cur) && cur == r.tint.written) b.set(go, r.tint.base);
        }
        r.tint.active = false;
    }
}

// Takes the offsets off without a new pose. A value that no longer equals what was last written
// belongs to someone else and is left as it is. Clearing the flags makes the next Apply read fresh
// bases.
void Animator::RestorePose() {
    Transform* tr = transform();
    auto& r = rt_;
    if (tr) {
        if (r.position.active && tr->localPosition() == r.position.written)
            tr->SetLocalPosition(r.position.base);
        if (r.scale.active && tr->localScale() == r.scale.written) tr->SetLocalScale(r.scale.base);
        if (r.rotation.active && tr->localRotation() == r.rotation.written)
            tr->SetLocalRotation(r.rotation.base);
    }
    if (r.tint.active && r.tint.binding >= 0 && gameObject()) {
        const auto& b = Bindings()[static_cast<std::size_t>(r.tint.binding)];
        Color cur;
        if (b.get(gameObject(), cur) && cur == r.tint.written) b.set(gameObject(), r.tint.base);
    }
    r.position.active = r.scale.active = r.rotation.active = r.tint.active = false;
}

void Animator::Rebind() {
    RestorePose();
    // Clearing the pointer forces Bind to reset values and state even though the controller is the
    // same.
    rt_.bound = nullptr;
    Bind();
}

void Animator::OnEnable() {
    Running& run = Run();
    // The slot check keeps a second call from listing the animator twice, which would step it
    // twice per frame.
    if (rt_.slot < 0) {
        rt_.slot = static_cast<int>(run.list.size());
        run.list.push_back(this);
    }
}

void Animator::OnDisable() {
    Running& run = Run();
    if (rt_.slot >= 0) {
        auto i = static_cast<std::size_t>(rt_.slot);
        // Removal in constant time: the last entry fills the gap and takes over its index.
        // Disabling A in [A, B, C] gives [C, B] with C at slot 0. If this animator is itself the
        // last, it is assigned to itself, so its slot must be set to -1 only afterwards.
        run.list[i] = run.list.back();
        run.list[i]->rt_.slot = static_cast<int>(i);
        run.list.pop_back();
        rt_.slot = -1;
    }
    RestorePose();
    // With keepStateOnDisable, parameters and state survive, but the pose has been taken off above
    // and returns at the next Step.
    if (!keepStateOnDisable) rt_.bound = nullptr;  // parameters and state start over
}

// The reflected name "Play" is bound to PlayState, not to the two-argument Play, so changes to
// either signature must take the other into account.
void Animator::Reflect(TypeBuilder<Animator>& t) {
    t.Field("speed", &Animator::speed)
        .Field("keepStateOnDisable", &Animator::keepStateOnDisable)
        .Property("state", &Animator::currentState)
        .Property("normalizedTime", &Animator::normalizedTime)
        .Method("SetTrigger", &Animator::SetTrigger)
        .Method("ResetTrigger", &Animator::ResetTrigger)
        .Method("SetBool", &Animator::SetBool)
        .Method("GetBool", &Animator::GetBool)
        .Method("SetFloat", &Animator::SetFloat)
        .Method("GetFloat", &Animator::GetFloat)
        .Method("SetInteger", &Animator::SetInteger)
        .Method("GetInteger", &Animator::GetInteger)
        .Method("Play", &Animator::PlayState)
        .Method("Rebind", &Animator::Rebind);
}
