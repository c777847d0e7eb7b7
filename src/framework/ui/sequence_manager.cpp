// The priority queue of sequenced items and the sequence display's task.
#include "framework/ui/sequence_manager.h"

#include <algorithm>

#include "framework/core/yielder.h"

namespace Tarnwick {

// Runs queued items one after another: Begin starts the front item's task, and StartNext removes
// that item and begins the new front. The queue holds plain pointers and does not own the items.
void SequenceManager::Begin(ISequenced* item) {
    item->BeforeTask();
    StartCoroutine(item->StartTask());
}

void SequenceManager::Queue(ISequenced* item) {
    if (!item) return;
    if (!queue.empty() && queue.front() == item) return;
    if (queue.empty()) {
        // Entered before it starts, because a task that ends in its first step must find itself at
        // the front to be removed.
        queue.push_back(item);
        Begin(item);
        return;
    }
    // The search skips the running front entry. With waiting priorities 5, 3, 1, a new 3 goes
    // before the 1; a 9 goes before the 5 but does not interrupt the running item.
    auto at = std::find_if(queue.begin() + 1, queue.end(), [item](const ISequenced* waiting) {
        return waiting->Priority() < item->Priority();
    });
    queue.insert(at, item);
}

void SequenceManager::StartNext(ISequenced* previous) {
    if (!queue.empty() && queue.front() == previous) queue.erase(queue.begin());
    if (!queue.empty()) Begin(queue.front());
}

void SequenceManager::OnDestroy() {
    Singleton<SequenceManager>::OnDestroy();
    queue.clear();
}

void SequenceManager::Reflect(TypeBuilder<SequenceManager>& t) {
    t.Property("count", [](SequenceManager* m) { return static_cast<int>(m->queue.size()); });
}

// Begin calls this directly before StartTask, so a panel already visible goes off and on again.
void SequenceDisplay::BeforeTask() { gameObject()->SetActive(false); }

Co SequenceDisplay::StartTask() {
    Ref<SequenceDisplay> self(this);
    complete = false;
    Show();
    co_await Yielder::Wait(showTime);
    if (self) self->complete = true;
}

void SequenceDisplay::Reflect(TypeBuilder<SequenceDisplay>& t) {
    t.Base<Display>()
        .Field("priority", &SequenceDisplay::priority)
        .Field("showTime", &SequenceDisplay::showTime);
}

REGISTER_TYPE(SequenceManager);
REGISTER_TYPE(SequenceDisplay);

}  // namespace Tarnwick
