// Small generic pools (Object Pool pattern) for the interface effects: ObjectPool keeps idle
// objects on a stack, ListPool lends cleared std::vectors so per-rebuild work allocates nothing
// once the lists have grown.
#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "platform/log.h"

namespace Qvo {

template <class T>
class ObjectPool {
public:
    using Action = std::function<void(T&)>;

    ObjectPool(Action actionOnGet = {}, Action actionOnRelease = {})
        : m_ActionOnGet(std::move(actionOnGet)), m_ActionOnRelease(std::move(actionOnRelease)) {}

    int countAll() const { return countAll_; }
    int countInactive() const { return static_cast<int>(m_Stack.size()); }
    int countActive() const { return countAll_ - countInactive(); }

    // An idle object, or a new one. The pool owns every object it made; callers borrow them.
    T* Get() {
        T* element;
        if (m_Stack.empty()) {
            owned_.push_back(std::make_unique<T>());
            element = owned_.back().get();
            ++countAll_;
        } else {
            element = m_Stack.back();
            m_Stack.pop_back();
        }
        if (m_ActionOnGet) m_ActionOnGet(*element);
        return element;
    }

    // Returns an object. Releasing the object that sits on top again is logged (and still pushed).
    void Release(T* element) {
        if (!element) return;
        if (!m_Stack.empty() && m_Stack.back() == element)
            Log::Error("Internal error. Trying to destroy object that is already released to pool.");
        if (m_ActionOnRelease) m_ActionOnRelease(*element);
        m_Stack.push_back(element);
    }

private:
    std::vector<T*> m_Stack;
    std::vector<std::unique_ptr<T>> owned_;
    Action m_ActionOnGet, m_ActionOnRelease;
    int countAll_ = 0;
};

template <class T>
class ListPool {
public:
    using List = std::vector<T>;
    static List* Get() { return Pool().Get(); }
    static void Release(List* list) { Pool().Release(list); }
    static ObjectPool<List>& Pool() {
        // Made at first use; releasing empties the list but keeps its capacity.
        static ObjectPool<List> m_ListPool({}, [](List& l) { l.clear(); });
        return m_ListPool;
    }
};

}  // namespace Qvo
