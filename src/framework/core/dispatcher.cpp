// Dispatcher: the main-thread queue, its per-frame drain and the workers' mailboxes.
#include "framework/core/dispatcher.h"

#include <atomic>
#include <chrono>
#include <exception>
#include <string>

#include "platform/log.h"

namespace Tarnwick {

// Lets any thread hand closures to the main thread. All posting goes through a Mailbox, which
// shares the Inbox with the component, so the lock, the queue and the open flag outlive the
// component while a handle remains. OnEnable records the main thread id, InvokeAsync runs or
// queues by comparing against it, Update drains the queue, and OnDestroy closes the inbox, which
// also releases waiting Invoke callers.
Dispatcher::Dispatcher() : inbox_(std::make_shared<Inbox>()) {}

Dispatcher::Dispatcher(const Dispatcher& o) : Component(o), inbox_(std::make_shared<Inbox>()) {}

Dispatcher* Dispatcher::Instance() {
    if (!localInstance)
        Log::Error(std::string("No instance of type ") + kTypeName +
                   " exists in the scene, you must add one manually.");
    return localInstance.get();
}

void Dispatcher::OnEnable() {
    localInstance = this;
    mainThread = std::this_thread::get_id();
    std::lock_guard lock(inbox_->lockObject);
    inbox_->mainThread = mainThread;
}

void Dispatcher::OnDestroy() {
    // Only the current instance clears the static reference; a dispatcher enabled later has
    // already replaced it and must stay reachable.
    if (localInstance.get() == this) localInstance = nullptr;
    std::lock_guard lock(inbox_->lockObject);
    inbox_->open = false;
    std::queue<std::function<void()>>().swap(inbox_->actions);
}

bool Dispatcher::Mailbox::IsMainThread() const {
    if (!inbox_) return false;
    std::lock_guard lock(inbox_->lockObject);
    return std::this_thread::get_id() == inbox_->mainThread;
}

bool Dispatcher::Mailbox::InvokeAsync(std::function<void()> action) const {
    if (!inbox_ || !action) return false;
    {
        std::lock_guard lock(inbox_->lockObject);
        if (!inbox_->open) return false;
        // Until OnEnable has run, the stored id is a default one that matches no running thread,
        // so every call queues.
        if (std::this_thread::get_id() != inbox_->mainThread) {
            inbox_->actions.push(std::move(action));
            return true;
        }
    }
    action();
    return true;
}

bool Dispatcher::Mailbox::Invoke(std::function<void()> action) const {
    struct Done {
        std::atomic<bool> flag{false};
        std::atomic<bool> ok{true};
    };
    // Owned jointly by the closure and the waiter, so neither relies on the other still being
    // around.
    auto done = std::make_shared<Done>();
    bool queued = InvokeAsync([done, action = std::move(action)] {
        try {
            if (action) action();
        } catch (const std::exception& e) {
            done->ok = false;
            Log::Error(std::string("Dispatcher action failed: ") + e.what());
        } catch (...) {
            done->ok = false;
            Log::Error("Dispatcher action failed");
        }
        // Set last, so a waiter that sees the flag also reads the final value of ok.
        done->flag = true;
    });
    if (!queued) return false;
    while (!done->flag) {
        {
            // Update holds this lock for the whole drain, so a poll made during one blocks here
            // until the drain ends.
            std::lock_guard lock(inbox_->lockObject);
            if (!inbox_->open) return false;  // destroyed with the action still queued
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done->ok;
}

void Dispatcher::InvokeAsync(std::function<void()> action) { mailbox().InvokeAsync(std::move(action)); }

bool Dispatcher::Invoke(std::function<void()> action) { return mailbox().Invoke(std::move(action)); }

std::size_t Dispatcher::Pending() const {
    std::lock_guard lock(inbox_->lockObject);
    return inbox_->actions.size();
}

void Dispatcher::Update() {
    // The lock stays held while the actions run: a worker queueing meanwhile waits, and what the
    // drained actions queue themselves (on this thread they run at once) is handled this frame.
    std::lock_guard lock(inbox_->lockObject);
    while (!inbox_->actions.empty()) {
        // Taken out of the queue before it runs, because the action may itself empty the queue
        // through OnDestroy.
        auto action = std::move(inbox_->actions.front());
        inbox_->actions.pop();
        action();
    }
}

REGISTER_TYPE(Dispatcher);

}  // namespace Tarnwick
