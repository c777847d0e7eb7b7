// Tweens: values that move over time along an easing curve, and sequences of them.
//
//   Tween::Move(transform(), Vector3{0, 2, 0}, 0.5f)
//       .SetEase(EaseType::SineEaseIn).SetDelay(0.1f).OnComplete([this] { Land(); });
//
// Rules:
// - Every call returns a small value handle (slot + generation). It stays safe to keep and call
//   after its tween ended or its slot was reused: calls on a dead handle do nothing.
// - Start values are read when a tween starts, that is at its first update after its delay.
// - Tweens run on game time (scaled delta, a time scale of 0 freezes them) unless
//   SetRealtime(true); they advance in the frame's Animate phase, after Update.
// - The default ease is out-quad; a sequence's own default ease is Linear (its ease warps the
//   timeline as a whole, so a Linear sequence plays its children at their own pace).
// - A tween with a target (the transform of a transform tween, or SetTarget) is dropped without
//   any callback once its target is destroyed (already when Destroy is called, not only at the
//   end of the frame); Tween::Kill(target) ends it on demand and runs OnKill. Resetting the
//   world drops every tween without callbacks.
// - Rotations interpolate Euler angles axis by axis (Quaternion::Euler order z, x, y), by the
//   shortest way per axis unless RotateMode::AsGiven or relative mode.
// - Tweens live in a pool; after warm-up, creating, running and finishing tweens allocates
//   nothing, as long as each callback's captures fit Callback's inline buffer (48 bytes).
// - Configure a tween fully before adding it to a sequence; a tween inside a sequence is played
//   by the sequence on the sequence's clock (its own delay counts as part of its place, its
//   Pause/Play/Restart/Complete do nothing, Kill mutes it). Callbacks inside a sequence run when
//   the playhead passes them going forward: once per pass, none on the way back of a yoyo.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <string_view>
#include <type_traits>
#include <utility>

#include "platform/easing.h"
#include "platform/math.h"
#include "platform/object.h"

class Material;

namespace Tween {

enum class LoopType : std::uint8_t {
    Restart,      // every loop plays from the start
    Yoyo,         // odd loops play backwards
    Incremental,  // every loop continues from where the last ended (sequences: as Restart)
};

enum class RotateMode : std::uint8_t {
    Shortest,  // each Euler axis takes its shortest way (at most 180 degrees)
    AsGiven,   // each axis goes from its current angle to the given number (720 spins twice)
};

inline constexpr EaseType kDefaultEase = EaseType::QuadEaseOut;

namespace detail {

// Owns one small object of any movable type: inside its own buffer when it fits, else on the
// heap (one allocation).
class Box {
public:
    static constexpr std::size_t kCapacity = 48;

    Box() noexcept = default;
    Box(Box&& other) noexcept { TakeFrom(other); }
    Box& operator=(Box&& other) noexcept {
        if (this != &other) {
            Reset();
            TakeFrom(other);
        }
        return *this;
    }
    Box(const Box&) = delete;
    Box& operator=(const Box&) = delete;
    ~Box() { Reset(); }

    template <class T, class... A>
    T* Emplace(A&&... args) {
        Reset();
        T* p;
        if constexpr (kInline<T>) {
            p = ::new (static_cast<void*>(buffer_)) T(std::forward<A>(args)...);
            manage_ = &ManageInline<T>;
        } else {
            p = new T(std::forward<A>(args)...);
            manage_ = &ManageHeap<T>;
        }
        object_ = p;
        return p;
    }
    void* get() const noexcept { return object_; }
    bool empty() const noexcept { return object_ == nullptr; }
    void Reset() noexcept {
        if (manage_) manage_(Op::Destroy, this, nullptr);
        manage_ = nullptr;
        object_ = nullptr;
    }
    // Whether T is stored without touching the heap.
    template <class T>
    static constexpr bool kInline =
        sizeof(T) <= kCapacity &&
        alignof(T) <= alignof(std::max_align_t) && std::is_nothrow_move_constructible_v<T>;

private:
    enum class Op { Destroy, Move };
    using Manager = void (*)(Op, Box* self, Box* from);

    template <class T>
    static void ManageInline(Op op, Box* self, Box* from) {
        if (op == Op::Destroy) {
            static_cast<T*>(self->object_)->~T();
        } else {
            T* src = static_cast<T*>(from->object_);
            self->object_ = ::new (static_cast<void*>(self->buffer_)) T(std::move(*src));
            src->~T();
        }
    }
    template <class T>
    static void ManageHeap(Op op, Box* self, Box* from) {
        if (op == Op::Destroy)
            delete static_cast<T*>(self->object_);
        else
            self->object_ = from->object_;
    }
    void TakeFrom(Box& other) noexcept {
        if (!other.manage_) return;
        manage_ = other.manage_;
        manage_(Op::Move, this, &other);
        other.manage_ = nullptr;
        other.object_ = nullptr;
    }

    alignas(std::max_align_t) unsigned char buffer_[kCapacity];
    Manager manage_ = nullptr;
    void* object_ = nullptr;
};

template <class T>
struct IsStdFunction : std::false_type {};
template <class S>
struct IsStdFunction<std::function<S>> : std::true_type {};

}  // namespace detail

// A move-only callable with a small inline buffer (no heap for captures up to 48 bytes).
template <class Sig>
class Callback;

template <class R, class... A>
class Callback<R(A...)> {
public:
    Callback() noexcept = default;
    Callback(std::nullptr_t) noexcept {}
    template <class F, class D = std::decay_t<F>,
              class = std::enable_if_t<!std::is_same_v<D, Callback> && std::is_invocable_r_v<R, D&, A...>>>
    Callback(F&& f) {
        if constexpr (std::is_pointer_v<D> || std::is_member_pointer_v<D> ||
                      detail::IsStdFunction<D>::value) {
            if (!f) return;
        }
        box_.template Emplace<D>(std::forward<F>(f));
        call_ = [](void* p, A... args) -> R { return (*static_cast<D*>(p))(std::forward<A>(args)...); };
    }
    Callback(Callback&& o) noexcept : box_(std::move(o.box_)), call_(o.call_) { o.call_ = nullptr; }
    Callback& operator=(Callback&& o) noexcept {
        box_ = std::move(o.box_);
        call_ = o.call_;
        o.call_ = nullptr;
        return *this;
    }
    explicit operator bool() const noexcept { return call_ != nullptr; }
    R operator()(A... args) const { return call_(box_.get(), std::forward<A>(args)...); }
    void Reset() noexcept {
        box_.Reset();
        call_ = nullptr;
    }

private:
    detail::Box box_;
    R (*call_)(void*, A...) = nullptr;
};

using Action = Callback<void()>;

// Identity of a tween in the pool.
struct Id {
    std::uint32_t slot = 0;
    std::uint32_t generation = 0;  // 0 is never a live generation
    constexpr bool operator==(const Id&) const = default;
};

class TweenRef;

namespace detail {

enum class Event : std::uint8_t { Start, Update, StepComplete, Complete, Kill };

// Reads and writes the animated value as up to four floats (a Tween::To getter and setter pair).
struct Accessor {
    Box box;
    void (*get)(void*, float*) = nullptr;
    void (*set)(void*, const float*) = nullptr;
};

// How a value type maps to float lanes.
template <class T>
struct Lanes {
    static constexpr int kCount = 0;
};
template <>
struct Lanes<float> {
    static constexpr int kCount = 1;
    static void Store(float v, float* o) { o[0] = v; }
    static float Load(const float* i) { return i[0]; }
};
template <>
struct Lanes<Vector2> {
    static constexpr int kCount = 2;
    static void Store(const Vector2& v, float* o) {
        o[0] = v.x;
        o[1] = v.y;
    }
    static Vector2 Load(const float* i) { return {i[0], i[1]}; }
};
template <>
struct Lanes<Vector3> {
    static constexpr int kCount = 3;
    static void Store(const Vector3& v, float* o) {
        o[0] = v.x;
        o[1] = v.y;
        o[2] = v.z;
    }
    static Vector3 Load(const float* i) { return {i[0], i[1], i[2]}; }
};
template <>
struct Lanes<::Color> {
    static constexpr int kCount = 4;
    static void Store(const ::Color& v, float* o) {
        o[0] = v.r;
        o[1] = v.g;
        o[2] = v.b;
        o[3] = v.a;
    }
    static ::Color Load(const float* i) { return {i[0], i[1], i[2], i[3]}; }
};

template <class G>
using ValueOf = std::decay_t<std::invoke_result_t<G&>>;

// Engine entry points behind the handles (engine/tween.cpp).
bool IsActive(Id id);
bool IsPlaying(Id id);
bool IsComplete(Id id);
float Elapsed(Id id, bool includeLoops);
float Duration(Id id, bool includeLoops);
int CompletedLoops(Id id);
void Pause(Id id);
void Play(Id id);
void Restart(Id id);
void Complete(Id id);
void Kill(Id id, bool complete);
void SetEase(Id id, EaseType ease);
void SetDelay(Id id, float seconds);
void SetLoops(Id id, int loops, LoopType type);
void SetRealtime(Id id, bool realtime);
void SetAutoKill(Id id, bool autoKill);
void SetTarget(Id id, Object* target);
void SetRelative(Id id, bool relative);
void SetFrom(Id id, bool relative);
void SetCallback(Id id, Event event, Action&& action);
Id NewCustom(int lanes, const float* end, float duration, Accessor&& accessor);
void SeqAppend(Id seq, Id tween);
void SeqJoin(Id seq, Id tween);
void SeqInsert(Id seq, float at, Id tween);
void SeqInterval(Id seq, float seconds);
void SeqCallback(Id seq, float at, Action&& action);  // at < 0: at the current end
float SeqEnd(Id seq);

}  // namespace detail

// What every handle can do: queries and playback control.
class TweenRef {
public:
    constexpr TweenRef() = default;
    constexpr explicit TweenRef(Id id) : id_(id) {}

    Id id() const { return id_; }
    bool IsActive() const { return detail::IsActive(id_); }    // alive and not killed
    bool IsPlaying() const { return detail::IsPlaying(id_); }  // active, not paused, not complete
    bool IsComplete() const { return detail::IsComplete(id_); }
    explicit operator bool() const { return IsActive(); }
    // Seconds played after the delay (all loops, or within the current loop).
    float Elapsed(bool includeLoops = true) const { return detail::Elapsed(id_, includeLoops); }
    // Seconds of one loop, or of all loops (infinity with loops -1); without the delay.
    float Duration(bool includeLoops = true) const { return detail::Duration(id_, includeLoops); }
    int CompletedLoops() const { return detail::CompletedLoops(id_); }

    void Restart() const { detail::Restart(id_); }    // back to the start values, delay included
    void Complete() const { detail::Complete(id_); }  // jump to the end (endless loops: this loop's)
    void Kill(bool complete = false) const { detail::Kill(id_, complete); }

    bool operator==(const TweenRef& o) const { return id_ == o.id_; }

protected:
    Id id_;
};

// Chainable options shared by single tweens and sequences.
template <class Self>
class Chain : public TweenRef {
public:
    using TweenRef::TweenRef;

    Self SetEase(EaseType ease) const {
        detail::SetEase(id_, ease);
        return self();
    }
    Self SetDelay(float seconds) const {
        detail::SetDelay(id_, seconds);
        return self();
    }
    // loops: 1 plays once, -1 forever.
    Self SetLoops(int loops, LoopType type = LoopType::Restart) const {
        detail::SetLoops(id_, loops, type);
        return self();
    }
    // Real time ignores the time scale (runs on Time::unscaledDeltaTime).
    Self SetRealtime(bool realtime = true) const {
        detail::SetRealtime(id_, realtime);
        return self();
    }
    // Kill when complete (default); otherwise the tween stays for Restart until killed.
    Self SetAutoKill(bool autoKill = true) const {
        detail::SetAutoKill(id_, autoKill);
        return self();
    }
    // The object whose destruction ends the tween and that Tween::Kill(target) matches.
    Self SetTarget(Object* target) const {
        detail::SetTarget(id_, target);
        return self();
    }
    Self Pause() const {
        detail::Pause(id_);
        return self();
    }
    Self Play() const {
        detail::Play(id_);
        return self();
    }

    // Callbacks (one of each kind; setting one again replaces it).
    template <class F>
    Self OnStart(F&& f) const {
        return On(detail::Event::Start, std::forward<F>(f));
    }
    template <class F>
    Self OnUpdate(F&& f) const {
        return On(detail::Event::Update, std::forward<F>(f));
    }
    template <class F>
    Self OnStepComplete(F&& f) const {
        return On(detail::Event::StepComplete, std::forward<F>(f));
    }
    template <class F>
    Self OnComplete(F&& f) const {
        return On(detail::Event::Complete, std::forward<F>(f));
    }
    template <class F>
    Self OnKill(F&& f) const {
        return On(detail::Event::Kill, std::forward<F>(f));
    }

private:
    Self self() const { return Self(id_); }
    template <class F>
    Self On(detail::Event e, F&& f) const {
        detail::SetCallback(id_, e, Action(std::forward<F>(f)));
        return self();
    }
};

// A single tween.
class Handle : public Chain<Handle> {
public:
    using Chain<Handle>::Chain;
    // The end value is an offset from the start value.
    Handle SetRelative(bool relative = true) const {
        detail::SetRelative(id_, relative);
        return *this;
    }
    // Play from the given value to the current one (relative: from current + value).
    Handle From(bool relative = false) const {
        detail::SetFrom(id_, relative);
        return *this;
    }
};

// A timeline of tweens, intervals and callbacks; itself a tween (loops, delay, realtime, ease,
// callbacks). Nested tweens with endless loops play once.
class Sequence : public Chain<Sequence> {
public:
    using Chain<Sequence>::Chain;
    // At the current end of the timeline.
    Sequence Append(const TweenRef& t) const {
        detail::SeqAppend(id_, t.id());
        return *this;
    }
    // At the start time of the tween appended, joined or inserted last.
    Sequence Join(const TweenRef& t) const {
        detail::SeqJoin(id_, t.id());
        return *this;
    }
    Sequence Insert(float at, const TweenRef& t) const {
        detail::SeqInsert(id_, at, t.id());
        return *this;
    }
    Sequence AppendInterval(float seconds) const {
        detail::SeqInterval(id_, seconds);
        return *this;
    }
    template <class F>
    Sequence AppendCallback(F&& f) const {
        detail::SeqCallback(id_, -1.0f, Action(std::forward<F>(f)));
        return *this;
    }
    template <class F>
    Sequence InsertCallback(float at, F&& f) const {
        detail::SeqCallback(id_, at < 0 ? 0.0f : at, Action(std::forward<F>(f)));
        return *this;
    }
    // Length of one pass of the timeline so far.
    float End() const { return detail::SeqEnd(id_); }
};

// ---- transforms -------------------------------------------------------------------------------

Handle Move(Transform* t, const Vector3& to, float duration);  // world position
Handle LocalMove(Transform* t, const Vector3& to, float duration);
Handle MoveX(Transform* t, float to, float duration);  // one world axis
Handle MoveY(Transform* t, float to, float duration);
Handle MoveZ(Transform* t, float to, float duration);
Handle LocalMoveX(Transform* t, float to, float duration);  // one local axis
Handle LocalMoveY(Transform* t, float to, float duration);
Handle LocalMoveZ(Transform* t, float to, float duration);
Handle Scale(Transform* t, const Vector3& to, float duration);  // local scale
Handle Scale(Transform* t, float to, float duration);           // uniform
// To Euler angles in degrees, world or local (local is what most callers want).
Handle Rotate(Transform* t, const Vector3& euler, float duration, RotateMode mode = RotateMode::Shortest);
Handle LocalRotate(Transform* t, const Vector3& euler, float duration,
                   RotateMode mode = RotateMode::Shortest);

// Punch: an elastic swing towards start + punch and back, ending exactly at the start.
// vibrato: half swings after the first; elasticity 0..1: how far it swings past the start.
// Position and rotation act on the local placement.
Handle PunchPosition(Transform* t, const Vector3& punch, float duration, int vibrato = 10,
                     float elasticity = 1.0f);
Handle PunchScale(Transform* t, const Vector3& punch, float duration, int vibrato = 10,
                  float elasticity = 1.0f);
Handle PunchRotation(Transform* t, const Vector3& punch, float duration, int vibrato = 10,
                     float elasticity = 1.0f);

// Shake: `vibrato` random offsets of fading strength, ending exactly at the start. Each offset's
// direction turns from the opposite of the last by up to `randomness` degrees. Drawn from the
// game's Random when the shake starts, so the same seed gives the same shake. A strength with
// z = 0 shakes in the xy plane only. Position and rotation act on the local placement.
Handle ShakePosition(Transform* t, float duration, const Vector3& strength, int vibrato = 10,
                     float randomness = 90.0f);
Handle ShakePosition(Transform* t, float duration, float strength = 1.0f, int vibrato = 10,
                     float randomness = 90.0f);
Handle ShakeScale(Transform* t, float duration, const Vector3& strength, int vibrato = 10,
                  float randomness = 90.0f);
Handle ShakeScale(Transform* t, float duration, float strength = 1.0f, int vibrato = 10,
                  float randomness = 90.0f);
Handle ShakeRotation(Transform* t, float duration, const Vector3& strength, int vibrato = 10,
                     float randomness = 90.0f);
Handle ShakeRotation(Transform* t, float duration, float strength = 90.0f, int vibrato = 10,
                     float randomness = 90.0f);

// ---- materials ----------------------------------------------------------------------------------
// The tween ends silently when the material is released. A missing property is created with
// the material's fallback (white, 0). Tween::Kill(material.get()) ends them; SetTarget adds an
// owner object (e.g. the renderer).

Handle Color(const std::shared_ptr<Material>& m, const ::Color& to, float duration);  // its `color`
Handle Color(const std::shared_ptr<Material>& m, std::string_view property, const ::Color& to,
             float duration);
Handle Fade(const std::shared_ptr<Material>& m, float alpha, float duration);
Handle Fade(const std::shared_ptr<Material>& m, std::string_view property, float alpha, float duration);
Handle Float(const std::shared_ptr<Material>& m, std::string_view property, float to, float duration);

// ---- any value ----------------------------------------------------------------------------------
// float, Vector2, Vector3 or Color through a getter and a setter. Give the object the lambdas
// reach as target (SetTarget or the first argument) so the tween dies with it.

template <class G, class S>
Handle To(G getter, S setter, detail::ValueOf<G> end, float duration) {
    using T = detail::ValueOf<G>;
    static_assert(detail::Lanes<T>::kCount > 0, "Tween::To animates float, Vector2, Vector3 or Color");
    static_assert(std::is_invocable_v<S&, const T&>, "the setter must take the getter's value type");
    struct Pair {
        G get;
        S set;
    };
    detail::Accessor a;
    a.box.template Emplace<Pair>(Pair{std::move(getter), std::move(setter)});
    a.get = [](void* p, float* out) { detail::Lanes<T>::Store(static_cast<Pair*>(p)->get(), out); };
    a.set = [](void* p, const float* in) { static_cast<Pair*>(p)->set(detail::Lanes<T>::Load(in)); };
    float lanes[4] = {0, 0, 0, 0};
    detail::Lanes<T>::Store(end, lanes);
    return Handle(detail::NewCustom(detail::Lanes<T>::kCount, lanes, duration, std::move(a)));
}
template <class G, class S>
Handle To(Object* target, G getter, S setter, detail::ValueOf<G> end, float duration) {
    return To(std::move(getter), std::move(setter), end, duration).SetTarget(target);
}
// From a fixed start value to an end value, handing each step to `setter`.
template <class T, class S>
Handle Value(const T& from, const std::type_identity_t<T>& to, float duration, S setter) {
    return To([from] { return from; }, std::move(setter), to, duration);
}

// ---- sequences and the whole set ----------------------------------------------------------------

Sequence NewSequence();

// Kills the tweens whose target is `target` (for a GameObject also those of its transform);
// tweens inside a sequence are muted. complete: jump them to their end first (callbacks run).
// Returns how many were found.
int Kill(Object* target, bool complete = false);
int Kill(const Material* material, bool complete = false);
int KillAll(bool complete = false);
bool IsTweening(const Object* target);
int ActiveCount();  // top-level tweens and sequences not yet killed

}  // namespace Tween
