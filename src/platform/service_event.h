// What the outside-service interfaces share: notification lists and the hand-over of work to the
// main thread. Every service notification (publisher, ads, review) reaches game code on the main
// thread, between frames' input and update, never from inside the call that caused it.
#pragma once
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "platform/object.h"

// A list of listeners of one notification. A listener added with an owner (a component, say) is
// dropped by itself once the owner is destroyed, so components may subscribe at creation without
// unsubscribing. Listeners added or removed during Invoke take effect from the next Invoke.
template <class... A>
class ServiceEvent {
public:
    using Fn = std::function<void(A...)>;

    // Returns an id for Remove.
    int Add(Fn fn) { return Push(std::move(fn), nullptr); }
    int Add(const Object* owner, Fn fn) { return Push(std::move(fn), owner); }
    void Remove(int id) {
        for (auto& l : listeners_)
            if (l.id == id) l.fn = nullptr;
    }
    void Clear() { listeners_.clear(); }
    // Live listeners (owners destroyed or removed ones not counted).
    int count() const {
        int n = 0;
        for (const auto& l : listeners_)
            if (l.fn && Live(l)) ++n;
        return n;
    }
    void Invoke(A... args) {
        std::size_t n = listeners_.size();
        for (std::size_t i = 0; i < n && i < listeners_.size(); ++i) {
            if (!listeners_[i].fn || !Live(listeners_[i])) continue;
            Fn fn = listeners_[i].fn;  // a listener may remove itself or clear the list
            fn(args...);
        }
        std::erase_if(listeners_, [](const Listener& l) { return !l.fn || !Live(l); });
    }

private:
    struct Listener {
        int id = 0;
        Fn fn;
        bool owned = false;
        std::uint32_t slot = 0, gen = 0;
    };
    static bool Live(const Listener& l) { return !l.owned || Object::IsAlive(l.slot, l.gen); }
    int Push(Fn fn, const Object* owner) {
        Listener l;
        const int id = nextId_++;
        l.id = id;
        l.fn = std::move(fn);
        if (owner) {
            l.owned = true;
            l.slot = owner->GetInstanceID();
            l.gen = owner->generation();
        }
        listeners_.push_back(std::move(l));
        return id;
    }
    std::vector<Listener> listeners_;
    int nextId_ = 1;
};

class MainThread {
public:
    // Queues `fn` to run on the main thread at the start of the next frame (in the input phase,
    // before any Update), in the order posted. Safe to call from any thread; what is posted while
    // the queue is being run waits for the next frame.
    static void Post(std::function<void()> fn);
    // Runs everything queued now (the services' frame hook does it; tests may too).
    static void Drain();
    static std::size_t Pending();
};
