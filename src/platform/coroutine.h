// Timed sequences as C++20 coroutines, owned by a component:
//     Co Blink() { while (true) { co_await WaitForSeconds(0.5f); Toggle(); } }
//     StartCoroutine(Blink());
// Waits: WaitForSeconds (scaled game time), WaitForSecondsRealtime, NextFrame, EndOfFrame,
// WaitUntil / WaitWhile (a predicate checked once per frame), and co_await of another Co.
// Coroutine frames come from a pooled allocator, so a steady state allocates nothing.
#pragma once
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <type_traits>
#include <utility>

namespace engine {
struct Routine;
void* AllocateFrame(std::size_t size);
void FreeFrame(void* p, std::size_t size);
enum class WaitKind : std::uint8_t { None, Seconds, Realtime, NextFrame, EndOfFrame, Predicate };
// Records what the routine's innermost coroutine waits for (called by the awaitables).
void SetWait(Routine* r, std::coroutine_handle<> leaf, WaitKind kind, double value,
             bool (*predicate)(const void*) = nullptr, const void* context = nullptr);
void RoutineFinished(Routine* r);
}  // namespace engine

class [[nodiscard]] Co {
public:
    struct promise_type {
        engine::Routine* routine = nullptr;
        std::coroutine_handle<> continuation;

        static void* operator new(std::size_t size) { return engine::AllocateFrame(size); }
        static void operator delete(void* p, std::size_t size) { engine::FreeFrame(p, size); }

        Co get_return_object() { return Co(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
                auto& p = h.promise();
                if (p.continuation) return p.continuation;
                if (p.routine) engine::RoutineFinished(p.routine);
                return std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Co() = default;
    explicit Co(Handle h) : handle_(h) {}
    Co(Co&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Co& operator=(Co&& o) noexcept {
        if (this != &o) {
            Reset();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Co(const Co&) = delete;
    Co& operator=(const Co&) = delete;
    ~Co() { Reset(); }

    Handle release() { return std::exchange(handle_, {}); }
    bool valid() const { return static_cast<bool>(handle_); }

    // co_await of a child sequence: it runs inside the same routine; the parent resumes when
    // the child ends.
    struct ChildAwaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
        std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> parent) noexcept {
            child.promise().routine = parent.promise().routine;
            child.promise().continuation = parent;
            return child;
        }
        void await_resume() noexcept {}
    };
    ChildAwaiter operator co_await() const& noexcept { return {handle_}; }
    ChildAwaiter operator co_await() const&& noexcept { return {handle_}; }

private:
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

namespace engine {
template <WaitKind K>
struct TimedAwaiter {
    double value;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Co::promise_type> h) noexcept {
        SetWait(h.promise().routine, h, K, value);
    }
    void await_resume() const noexcept {}
};
template <class F, bool Until>
struct PredicateAwaiter {
    F predicate;
    static bool Check(const void* self) {
        auto* me = static_cast<const PredicateAwaiter*>(self);
        return static_cast<bool>(me->predicate()) == Until;
    }
    bool await_ready() const { return static_cast<bool>(predicate()) == Until; }
    void await_suspend(std::coroutine_handle<Co::promise_type> h) noexcept {
        SetWait(h.promise().routine, h, WaitKind::Predicate, 0.0, &Check, this);
    }
    void await_resume() const noexcept {}
};
}  // namespace engine

// Seconds of scaled game time (a scale of 0 holds the wait).
inline engine::TimedAwaiter<engine::WaitKind::Seconds> WaitForSeconds(float seconds) { return {seconds}; }
// Real seconds, whatever the time scale.
inline engine::TimedAwaiter<engine::WaitKind::Realtime> WaitForSecondsRealtime(float seconds) {
    return {seconds};
}
// Resumes in the next frame, after the per-frame updates.
inline engine::TimedAwaiter<engine::WaitKind::NextFrame> NextFrame() { return {0.0}; }
// Resumes at the end of this frame, after everything else has run.
inline engine::TimedAwaiter<engine::WaitKind::EndOfFrame> EndOfFrame() { return {0.0}; }
// Resumes in the first frame in which the predicate holds (checked once per frame).
// g++ 12 destroys a lambda temporary of a co_await expression twice when the coroutine suspends
// there, so a predicate may capture only what needs no destructor (this, pointers, numbers):
// capture `[op = request.get()]`, and keep the owning shared_ptr as a local of the coroutine.
template <class F>
engine::PredicateAwaiter<F, true> WaitUntil(F f) {
    static_assert(std::is_trivially_destructible_v<F>,
                  "WaitUntil: capture only this, pointers or numbers (see coroutine.h)");
    return {f};
}
template <class F>
engine::PredicateAwaiter<F, false> WaitWhile(F f) {
    static_assert(std::is_trivially_destructible_v<F>,
                  "WaitWhile: capture only this, pointers or numbers (see coroutine.h)");
    return {f};
}
