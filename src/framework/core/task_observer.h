// Tarnwick::ITask and Tarnwick::TaskObserver: long-running work (the asset manager's loading)
// registers under a task key, and loading screens read completed steps out of total steps.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "framework/core/event.h"

namespace Tarnwick {

class ITask {
public:
    virtual ~ITask() = default;
    virtual std::string TaskKey() const = 0;
    virtual std::string TaskMessage() const = 0;
    virtual int TotalTasks() const = 0;
    virtual int CompletedTasks() const = 0;
};

class TaskObserver {
public:
    static constexpr const char* LOADING_GENERIC = "Loading";

    static inline Event<> OnTasksUpdated;

    static void RegisterTask(ITask* task);
    static void DeregisterTask(ITask* task);
    // The message of the first task under the key that is not finished; empty if none.
    static std::string GetTaskMessage(const std::string& key);
    // 1 with no task under the key (or when their totals add up to 0); else completed / total.
    static float GetLoadedPercent(const std::string& key);
    static int GetTaskCount(const std::string& key);

    static const std::map<std::string, std::vector<ITask*>>& tasks() { return tasks_; }
    // Forgets every task (a fresh world).
    static void Reset();

private:
    static std::vector<ITask*>& ListOf(const std::string& key);
    static inline std::map<std::string, std::vector<ITask*>> tasks_;
};

}  // namespace Tarnwick
