// Tarnwick::Dispatcher: runs work handed over by other threads on the main (game) thread, once
// per frame, and lets a worker wait until its action has run.
#pragma once
#include <functional>
#include <mutex>
#include <queue>
#include <thread>

#include "platform/object.h"

namespace Tarnwick {

class Dispatcher : public Component {
    COMPONENT(Dispatcher)
public:
    Dispatcher() = default;
    // A copy (Instantiate) starts with an empty queue and its own lock.
    Dispatcher(const Dispatcher& o) : Component(o) {}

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

    void OnEnable() override;
    void OnDestroy() override;
    void Update() override;

    std::thread::id mainThread;

private:
    static inline Ref<Dispatcher> localInstance;
    mutable std::mutex lockObject;
    std::queue<std::function<void()>> actions;
};

}  // namespace Tarnwick
