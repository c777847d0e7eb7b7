// Tarnwick::Event: a list of argument-free subscribers. Subscribing and unsubscribing swap in a new
// list under a lock, so a raise works on a snapshot and handlers may (un)subscribe while it runs.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace Tarnwick {

class Event {
public:
    using Handler = std::function<void()>;
    using Id = std::uint64_t;

    Event() = default;
    Event(const Event& o) : list_(o.Snapshot()), nextId_(o.nextId_) {}
    Event& operator=(const Event& o) {
        if (this != &o) {
            auto l = o.Snapshot();
            std::lock_guard lock(mutex_);
            list_ = std::move(l);
        }
        return *this;
    }

    // Returns the id to pass to Remove.
    Id Add(Handler h) {
        std::lock_guard lock(mutex_);
        auto next = std::make_shared<List>(list_ ? *list_ : List{});
        Id id = ++nextId_;
        next->emplace_back(id, std::move(h));
        list_ = std::move(next);
        return id;
    }
    bool Remove(Id id) {
        std::lock_guard lock(mutex_);
        if (!list_) return false;
        auto next = std::make_shared<List>();
        for (const auto& e : *list_)
            if (e.first != id) next->push_back(e);
        bool removed = next->size() != list_->size();
        list_ = std::move(next);
        return removed;
    }
    void Clear() {
        std::lock_guard lock(mutex_);
        list_.reset();
    }
    std::size_t size() const {
        auto l = Snapshot();
        return l ? l->size() : 0;
    }
    void Invoke() const {
        auto l = Snapshot();
        if (!l) return;
        for (const auto& e : *l)
            if (e.second) e.second();
    }

private:
    using List = std::vector<std::pair<Id, Handler>>;
    std::shared_ptr<const List> Snapshot() const {
        std::lock_guard lock(mutex_);
        return list_;
    }
    mutable std::mutex mutex_;
    std::shared_ptr<const List> list_;
    Id nextId_ = 0;
};

}  // namespace Tarnwick
