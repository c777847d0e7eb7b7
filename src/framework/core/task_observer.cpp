// Task lists per key and their progress.
#include "framework/core/task_observer.h"

#include <algorithm>

#include "platform/world_reset.h"

namespace Tarnwick {

namespace {
// Keeps raw task pointers in a list per key and polls them whenever a message or percentage is
// asked for. The lists own nothing, so a task must deregister before it dies. OnTasksUpdated fires
// when a list changes, not when a task advances.
const bool kResetWithTheWorld [[maybe_unused]] = (WorldReset::Add([] { TaskObserver::Reset(); }), true);
}

std::vector<ITask*>& TaskObserver::ListOf(const std::string& key) { return tasks_[key]; }

void TaskObserver::RegisterTask(ITask* task) {
    if (!task) return;
    ListOf(task->TaskKey()).push_back(task);
    OnTasksUpdated.Invoke();
}

void TaskObserver::DeregisterTask(ITask* task) {
    if (!task) return;
    // TaskKey must still return the key used at registration, or the task is not found.
    auto& list = ListOf(task->TaskKey());
    auto it = std::find(list.begin(), list.end(), task);
    if (it == list.end()) return;
    list.erase(it);
    OnTasksUpdated.Invoke();
}

std::string TaskObserver::GetTaskMessage(const std::string& key) {
    for (const ITask* t : ListOf(key))
        if (t->CompletedTasks() != t->TotalTasks()) return t->TaskMessage();
    return {};
}

float TaskObserver::GetLoadedPercent(const std::string& key) {
    const auto& list = ListOf(key);
    if (list.empty()) return 1.0f;
    long long done = 0, total = 0;
    for (const ITask* t : list) {
        // Steps are summed across tasks, so 1 of 1 plus 0 of 3 gives 0.25.
        done += t->CompletedTasks();
        total += t->TotalTasks();
    }
    if (total <= 0) return 1.0f;  // nothing to wait for
    return std::clamp(static_cast<float>(static_cast<double>(done) / static_cast<double>(total)), 0.0f, 1.0f);
}

int TaskObserver::GetTaskCount(const std::string& key) { return static_cast<int>(ListOf(key).size()); }

void TaskObserver::Reset() {
    tasks_.clear();
    OnTasksUpdated.Clear();
}

}  // namespace Tarnwick
