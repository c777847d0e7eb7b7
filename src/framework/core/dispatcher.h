// Tarnwick::Dispatcher: runs work handed over by other threads on the main (game) thread, once
// per frame, and lets a worker wait until its action has run. A worker that may outlive the
// dispatcher keeps a Mailbox instead of the component: work posted after the dispatcher is gone
// is dropped, never run.
#pragma once
#include <functional>
#include <memory>
#include <mutex>
#include <queue>
#include <thread>

#include "platform/object.h"

namespace Tarnwick {

class Dispatcher : public Component {
    COMPONENT(Dispatcher)

private:
    struct Inbox;

public:
    // A thread-safe handle to one dispatcher's queue; copyable, safe to use from any thread and
    // after the dispatcher has been destroyed (then it drops the work and reports false).
    class Mailbox {
    public:
        Mailbox() = default;
        // Queues `action` for the main thread (runs it at once when called there); false when the
        // dispatcher is gone or the mailbox is empty.
        bool InvokeAsync(std::function<void()> action) const;
        // Runs on the main thread and blocks the caller (polling every 5 ms) until it has run.
        // False when the action threw or the dispatcher went away before running it.
        bool Invoke(std::function<void()> action) const;
        bool IsMainThread() const;
        explicit operator bool() const { return static_cast<bool>(inbox_); }

    private:
        friend class Dispatcher;
        explicit Mailbox(std::shared_ptr<Inbox> inbox) : inbox_(std::move(inbox)) {}
        std::shared_ptr<Inbox> inbox_;
    };

    Dispatcher();
    // A copy (Instantiate) starts with an empty queue and its own lock.
    Dispatcher(const Dispatcher& o);

    // The enabled dispatcher of the scene; logs an error and returns null without one.
    static Dispatcher* Instance();

    bool IsMainThread() const { return std::this_thread::get_id() == mainThread; }
    // Runs at once on the main thread, else queues for the next drain.
    void InvokeAsync(std::function<void()> action);
    // Runs on the main thread and blocks the caller (polling every 5 ms) until it has run.
    // False when the action threw; the failure is logged on the main thread.
    bool Invoke(std::function<void()> action);
    // Queued actions waiting for the main thread.
    std::size_t Pending() const;
    // The handle a worker keeps (take it on the main thread, before the work starts).
    Mailbox mailbox() const { return Mailbox(inbox_); }

    void OnEnable() override;
    void OnDestroy() override;
    void Update() override;

    std::thread::id mainThread;

private:
    struct Inbox {
        // Recursive: actions run with it held, and may queue or destroy from there.
        std::recursive_mutex lockObject;
        std::queue<std::function<void()>> actions;
        std::thread::id mainThread;
        bool open = true;
    };
    static inline Ref<Dispatcher> localInstance;
    std::shared_ptr<Inbox> inbox_;
};

}  // namespace Tarnwick
