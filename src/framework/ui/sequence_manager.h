// Tarnwick::SequenceManager: shows queued items (popups, sequence displays) one at a time by
// priority. The first entry is the one running; it leaves only through StartNext. A new item goes
// before the first waiting entry of lower priority; equal priorities keep arrival order.
// Tarnwick::SequenceDisplay is a panel that takes part in the queue.
#pragma once
#include <vector>

#include "framework/core/singleton.h"
#include "framework/ui/display.h"
#include "platform/coroutine.h"

namespace Tarnwick {

class ISequenced {
public:
    virtual ~ISequenced() = default;
    virtual int Priority() const = 0;
    virtual bool Complete() const = 0;
    virtual void BeforeTask() = 0;
    virtual void SkipTask() = 0;
    // The item's stepwise task; it runs on the sequence manager.
    virtual Co StartTask() = 0;
};

class SequenceManager : public Singleton<SequenceManager> {
    COMPONENT(SequenceManager)
public:
    static constexpr const char* kFullName = "Tarnwick.SequenceManager";

    std::vector<ISequenced*> queue;  // items outlive their time in the queue

    void Queue(ISequenced* item);
    // Ends `previous` (when it is the running one) and starts the next.
    void StartNext(ISequenced* previous);
    void OnDestroy() override;
    static void Reflect(TypeBuilder<SequenceManager>& t);

private:
    void Begin(ISequenced* item);
};

class SequenceDisplay : public Display, public ISequenced {
    COMPONENT(SequenceDisplay)
public:
    bool complete = false;
    int priority = 0;
    float showTime = 0.5f;

    int Priority() const override { return priority; }
    bool Complete() const override { return complete; }
    // Deactivates the panel until its turn.
    void BeforeTask() override;
    void SkipTask() override {}
    // Shows the panel for showTime seconds of game time, then reports Complete (the queue moves
    // on when someone calls StartNext).
    Co StartTask() override;
    static void Reflect(TypeBuilder<SequenceDisplay>& t);
};

}  // namespace Tarnwick
