// Event<A...>: the one way a part of the game announces that something happened. The part that
// raises it lives below the parts that listen: it owns the Event (usually as a member of its
// component), and each listener subscribes with itself as owner.
//
//     // wallet (below):   Event<> balanceChanged;  ...  balanceChanged.Invoke();
//     // line (above):     if (SaveManager::instance)
//     //                       SaveManager::instance->balanceChanged.Add(this, [this] { 刷新所有按钮状态();
//     });
//
// Rules:
// - Main thread only. Work arriving on another thread is handed over first (MainThread::Post in
//   platform/main_thread.h, or the framework's Dispatcher) and raised from there.
// - Add(owner, fn): the listener drops by itself once `owner` is destroyed (checked by instance
//   id and generation, so a new object in the same slot is not mistaken for it). Add(fn) is
//   unowned and stays until Remove or Clear.
// - Invoke calls the live listeners in the order they were added. A listener added during an
//   Invoke is first called by an Invoke that starts after the outermost one has returned. A
//   listener removed (or cleared) during an Invoke is not called again, not even later in that
//   Invoke; a listener may remove itself. Invoke may be raised again from inside a listener.
// - Steady-state Invoke allocates nothing: listeners are called in place, and removed or dead
//   entries are compacted once the outermost Invoke returns.
// - Copying an event (Instantiate copies components) copies its live listeners.
#pragma once
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "platform/object.h"

template <class... A>
class Event {
public:
    using Fn = std::function<void(A...)>;
    using Id = int;  // 0 is never issued

    Event() = default;
    Event(const Event& o) : nextId_(o.nextId_) { o.CopyLiveTo(listeners_); }
    Event& operator=(const Event& o) {
        if (this == &o) return *this;
        std::vector<Listener> copy;
        o.CopyLiveTo(copy);
        Clear();
        if (depth_ == 0)
            listeners_ = std::move(copy);
        else
            for (auto& l : copy) pending_.push_back(std::move(l));
        nextId_ = o.nextId_;
        return *this;
    }

    // Returns the id for Remove.
    Id Add(Fn fn) { return Push(std::move(fn), nullptr); }
    Id Add(const Object* owner, Fn fn) { return Push(std::move(fn), owner); }
    // False when no live listener has this id.
    bool Remove(Id id) {
        if (id == 0) return false;
        for (auto* list : {&listeners_, &pending_})
            for (auto& l : *list)
                if (l.id == id) {
                    const bool live = Live(l);
                    Kill(l);
                    if (depth_ == 0) Settle();
                    return live;
                }
        return false;
    }
    void Clear() {
        for (auto& l : listeners_) Kill(l);
        for (auto& l : pending_) Kill(l);
        if (depth_ == 0) Settle();
    }
    // Listeners that would be called (removed ones and those of destroyed owners not counted).
    int count() const {
        int n = 0;
        for (const auto& l : listeners_) n += Live(l);
        for (const auto& l : pending_) n += Live(l);
        return n;
    }

    void Invoke(A... args) {
        const std::size_t n = listeners_.size();
        ++depth_;
        struct Leave {
            Event* e;
            ~Leave() {
                if (--e->depth_ == 0) e->Settle();
            }
        } leave{this};
        for (std::size_t i = 0; i < n; ++i) {
            Listener& l = listeners_[i];
            if (!Live(l)) {
                dirty_ = true;
                continue;
            }
            l.fn(args...);
        }
    }

private:
    struct Listener {
        Fn fn;
        Id id = 0;  // 0: removed
        bool owned = false;
        std::uint32_t slot = 0, gen = 0;
    };
    static bool Live(const Listener& l) { return l.id != 0 && (!l.owned || Object::IsAlive(l.slot, l.gen)); }

    Id Push(Fn fn, const Object* owner) {
        Listener l;
        l.fn = std::move(fn);
        l.id = nextId_++;
        if (nextId_ <= 0) nextId_ = 1;
        if (!l.fn) l.id = 0;  // an empty function is never called
        if (owner) {
            l.owned = true;
            l.slot = owner->GetInstanceID();
            l.gen = owner->generation();
        }
        const Id id = l.id;
        if (id != 0) (depth_ > 0 ? pending_ : listeners_).push_back(std::move(l));
        return id;
    }
    // Marks a listener removed; its function is destroyed only outside Invoke, since it may be
    // the one running.
    void Kill(Listener& l) {
        l.id = 0;
        dirty_ = true;
    }
    // Drops removed and dead entries and lets the pending ones in (outside Invoke only).
    void Settle() {
        if (dirty_) {
            std::erase_if(listeners_, [](const Listener& l) { return !Live(l); });
            std::erase_if(pending_, [](const Listener& l) { return !Live(l); });
            dirty_ = false;
        }
        if (!pending_.empty()) {
            for (auto& l : pending_) listeners_.push_back(std::move(l));
            pending_.clear();
        }
    }
    void CopyLiveTo(std::vector<Listener>& out) const {
        for (const auto* list : {&listeners_, &pending_})
            for (const auto& l : *list)
                if (Live(l)) out.push_back(l);
    }

    std::vector<Listener> listeners_;
    std::vector<Listener> pending_;  // added during an Invoke
    Id nextId_ = 1;
    int depth_ = 0;  // nested Invokes running
    bool dirty_ = false;
};
