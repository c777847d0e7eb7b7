// Dispatcher: the main-thread queue and its per-frame drain.
#include "framework/core/dispatcher.h"

#include <atomic>
#include <chrono>
#include <exception>
#include <memory>
#include <string>

#include "platform/log.h"

namespace Tarnwick {

Dispatcher* Dispatcher::Instance() {
    if (!localInstance)
        Log::Error(std::string("No instance of type ") + kTypeName +
                   " exists in the scene, you must add one manually.");
    return localInstance.get();
}

void Dispatcher::OnEnable() {
    localInstance = this;
    mainThread = std::this_thread::get_id();
}

void Dispatcher::OnDestroy() {
    if (localInstance.get() == this) localInstance = nullptr;
}

void Dispatcher::InvokeAsync(std::function<void()> action) {
    if (!action) return;
    if (IsMainThread()) {
        action();
        return;
    }
    std::lock_guard lock(lockObject);
    actions.push(std::move(action));
}

bool Dispatcher::Invoke(std::function<void()> action) {
    struct Done {
        std::atomic<bool> flag{false};
        std::atomic<bool> ok{true};
    };
    auto done = std::make_shared<Done>();
    InvokeAsync([done, action = std::move(action)] {
        try {
            if (action) action();
        } catch (const std::exception& e) {
            done->ok = false;
            Log::Error(std::string("Dispatcher action failed: ") + e.what());
        } catch (...) {
            done->ok = false;
            Log::Error("Dispatcher action failed");
        }
        done->flag = true;
    });
    while (!done->flag) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return done->ok;
}

std::size_t Dispatcher::Pending() const {
    std::lock_guard lock(lockObject);
    return actions.size();
}

void Dispatcher::Update() {
    // The lock stays held while the actions run: a worker queueing meanwhile waits, and what the
    // drained actions queue themselves (on this thread they run at once) is handled this frame.
    std::lock_guard lock(lockObject);
    while (!actions.empty()) {
        auto action = std::move(actions.front());
        actions.pop();
        action();
    }
}

REGISTER_TYPE(Dispatcher);

}  // namespace Tarnwick
