// The scheduler: timed sequences (coroutines), delayed calls by name and delayed destroys.
// Routine records and coroutine frames are pooled: a steady state allocates nothing.
#include <array>
#include <cstdlib>
#include <memory>
#include <utility>

#include "engine/runtime.h"
#include "engine/world_internal.h"
#include "platform/coroutine.h"
#include "platform/log.h"
#include "platform/time.h"

// ---- coroutine frame pool ----------------------------------------------------------------------

namespace {
// Runs timed work from the frame loop: coroutines, calls by method name and delayed destroys, with
// a memory pool for coroutine frames. StartCoroutine takes a record and runs the body at once up
// to its first wait, which SetWait notes in the record; RunScheduler and RunEndOfFrame later
// resume the routines whose wait is over. Stopping and cancelling mostly set flags, and a later
// pass removes the entries, so callbacks can do either while the lists are being walked. Owners
// are checked by slot and generation before they are used.
constexpr std::size_t kGranule = 64;
constexpr std::size_t kClasses = 64;  // frames up to 4 KiB are pooled
// The link sits in the free block itself, so the free lists need no extra memory; the smallest
// block, 64 bytes, has ample room for it.
struct FreeNode {
    FreeNode* next;
};
// Entry cls - 1 heads the free blocks of cls * 64 bytes. There is no lock, so frames must be
// allocated and freed on one thread.
std::array<FreeNode*, kClasses> g_freeFrames{};
}  // namespace

void* engine::AllocateFrame(std::size_t size) {
    // Rounds up to whole granules: 200 bytes gives 263 / 64 = 4, a 256-byte block from list 3. At
    // 4097 bytes the class is 65, and the request goes to the heap.
    std::size_t cls = (size + kGranule - 1) / kGranule;
    if (cls == 0 || cls > kClasses) return ::operator new(size);
    FreeNode*& head = g_freeFrames[cls - 1];
    if (head) {
        FreeNode* n = head;
        head = n->next;
        return n;
    }
    // Allocates the full class size, not just the request, so the block can later serve any frame
    // of its class.
    return ::operator new(cls* kGranule);
}

void engine::FreeFrame(void* p, std::size_t size) {
    // The class is worked out again from size, so it must be the size given to AllocateFrame;
    // another would put the block in the wrong list.
    std::size_t cls = (size + kGranule - 1) / kGranule;
    if (cls == 0 || cls > kClasses) {
        ::operator delete(p);
        return;
    }
    auto* n = static_cast<FreeNode*>(p);
    n->next = g_freeFrames[cls - 1];
    g_freeFrames[cls - 1] = n;
}

// ---- routines ----------------------------------------------------------------------------------

namespace engine {

struct Routine {
    std::uint32_t id = 0;
    Component* owner = nullptr;
    // Identify the owner even after it is gone: a changed generation shows that the slot now
    // belongs to another object.
    std::uint32_t ownerSlot = 0, ownerGen = 0;
    // The outermost frame, which this record owns and Release destroys.
    std::coroutine_handle<> root;
    // The coroutine to resume next. It starts equal to root, and SetWait moves it to whichever
    // coroutine is waiting.
    std::coroutine_handle<> leaf;
    WaitKind kind = WaitKind::None;
    double wake = 0;
    long long waitFrame = 0;
    bool (*predicate)(const void*) = nullptr;
    const void* context = nullptr;
    bool done = false, stopped = false, running = false;
};

namespace {
struct Scheduler {
    // Every record ever made, owned here: the lists below only point into it, so a record can
    // never be lost between them (and goes with the process).
    std::vector<std::unique_ptr<Routine>> records;
    std::vector<Routine*> active;  // in start order; null holes compacted each pass
    std::vector<Routine*> spare;
    std::uint32_t nextId = 1;
    // True while Pass walks the active list; StopRoutinesOf then only sets flags and leaves the
    // releasing to the pass.
    bool passing = false;

    struct Invoke {
        Component* owner;
        std::uint32_t slot, gen;
        const TypeInfo::Method* method;
        double due;
        float rate;
        bool cancelled;
    };
    std::vector<Invoke> invokes;

    struct DelayedDestroy {
        Object* target;
        std::uint32_t slot, gen;
        double due;
    };
    std::vector<DelayedDestroy> destroys;
};
Scheduler& S() {
    static Scheduler s;
    return s;
}

// Uses only the numbers kept in the record, because the owner pointer may already dangle.
bool OwnerAlive(const Routine* r) { return Object::IsAlive(r->ownerSlot, r->ownerGen); }

// Back to the spare list, then the frame goes. Destroying the frame runs the destructors of its
// locals, which may start or stop routines: the record is already clean by then, and no caller
// iterates a list while it releases.
void Release(Routine* r) {
    std::coroutine_handle<> root = r->root;
    *r = Routine{};
    S().spare.push_back(r);
    if (root) root.destroy();
}

bool Ready(const Routine* r) {
    // A wait lasts at least until the next frame, even one of zero seconds, so a routine cannot be
    // resumed twice in the same frame by ordinary waits.
    if (FrameNumber() <= r->waitFrame) return false;
    switch (r->kind) {
        case WaitKind::Seconds:
            return Time::time() >= r->wake;
        case WaitKind::Realtime:
            return Time::realtimeSinceStartup() >= r->wake;
        case WaitKind::NextFrame:
            return true;
        case WaitKind::Predicate:
            return r->predicate(r->context);
        default:
            return false;
    }
}

void Resume(Routine* r) {
    // Cleared before resuming, since the body sets its next wait through SetWait while it runs.
    r->kind = WaitKind::None;
    r->running = true;
    std::coroutine_handle<> leaf = r->leaf;
    leaf.resume();
    r->running = false;
}

// Runs the routines whose wait `kind` matches (or every time-based wait when kind is None).
void Pass(bool endOfFrame) {
    Scheduler& s = S();
    s.passing = true;
    std::size_t n = s.active.size();  // routines started during the pass wait for the next one
    for (std::size_t i = 0; i < n; ++i) {
        Routine* r = s.active[i];
        if (!r) continue;
        if (!r->stopped && !r->done) {
            Component* o = r->owner;
            // An inactive object ends its routines for good; they do not pick up again when it is
            // reactivated.
            if (!OwnerAlive(r) || EngineAccess::State(o).destroying ||
                !o->gameObject()->activeInHierarchy()) {
                r->stopped = true;
            } else if (endOfFrame ? r->kind == WaitKind::EndOfFrame
                                  : (r->kind != WaitKind::EndOfFrame && Ready(r))) {
                Resume(r);
            }
        }
        // Checked after the resume, so a routine that has just finished is released in the same
        // pass.
        if (r->stopped || r->done) {
            // Leaves a hole instead of erasing, which keeps the indices valid, and does so before
            // Release, whose destructors may append new routines to the list.
            s.active[i] = nullptr;
            Release(r);
        }
    }
    s.passing = false;
    std::erase(s.active, nullptr);
}
}  // namespace

void SetWait(Routine* r, std::coroutine_handle<> leaf, WaitKind kind, double value,
             bool (*predicate)(const void*), const void* context) {
    if (!r) return;
    r->leaf = leaf;
    r->kind = kind;
    r->waitFrame = FrameNumber();
    r->predicate = predicate;
    r->context = context;
    // Stores an absolute time on the clock that Ready compares with: game time for Seconds, real
    // time for Realtime.
    if (kind == WaitKind::Seconds)
        r->wake = Time::time() + value;
    else if (kind == WaitKind::Realtime)
        r->wake = Time::realtimeSinceStartup() + value;
}

// Only sets the flag. The frame may still be executing here, so a later step in the scheduler
// destroys it.
void RoutineFinished(Routine* r) { r->done = true; }

void RunScheduler() {
    Scheduler& s = S();
    // Delayed calls due by now, in the order they were made.
    std::size_t n = s.invokes.size();
    for (std::size_t i = 0; i < n; ++i) {
        Scheduler::Invoke& inv = s.invokes[i];
        if (inv.cancelled || Time::time() < inv.due) continue;
        if (!Object::IsAlive(inv.slot, inv.gen) || EngineAccess::State(inv.owner).destroying) {
            inv.cancelled = true;
            continue;
        }
        // Counts from the previous due time, so lateness does not add up: due at 1.0 with a rate
        // of 0.5 and called at 1.02, the next is due at 1.5. After a long frame, missed calls are
        // made up one per frame.
        if (inv.rate > 0)
            inv.due += inv.rate;
        else
            inv.cancelled = true;
        std::string result, err;
        static const std::vector<std::string> kNoArgs;
        // Copied out because the called method may add invokes and reallocate the list, leaving
        // inv dangling. Changes to inv are finished by this point for the same reason.
        Component* owner = inv.owner;
        const TypeInfo::Method* m = inv.method;
        if (!m->call(owner, kNoArgs, result, err))
            Log::Error("Invoke " + owner->GetType().name() + "." + m->name + " failed: " + err);
    }
    std::erase_if(s.invokes, [](const Scheduler::Invoke& inv) { return inv.cancelled; });
    Pass(false);
}

void RunEndOfFrame() { Pass(true); }

RoutineCounts CountRoutines() {
    const Scheduler& s = S();
    RoutineCounts c;
    c.records = s.records.size();
    c.spare = s.spare.size();
    for (const Routine* r : s.active) c.active += r != nullptr;
    return c;
}

void StopRoutinesOf(const Component* owner) {
    Scheduler& s = S();
    for (Routine* r : s.active)
        if (r && r->owner == owner && OwnerAlive(r)) r->stopped = true;
    if (s.passing) return;  // the pass releases them
    // Collects first and releases afterwards, because Release may start routines and change the
    // active list. A running routine is left out, as its frame cannot be destroyed from within;
    // its flag lets the next pass release it. Routines flagged earlier for other owners go too.
    std::vector<Routine*> stopped;
    for (Routine*& r : s.active)
        if (r && r->stopped && !r->running) stopped.push_back(std::exchange(r, nullptr));
    std::erase(s.active, nullptr);
    for (Routine* r : stopped) Release(r);
}

void CancelInvokesOf(const Component* owner) {
    for (auto& inv : S().invokes)
        if (inv.owner == owner) inv.cancelled = true;
}

void ScheduleDestroy(Object* object, float seconds) {
    S().destroys.push_back({object, object->GetInstanceID(), object->generation(), Time::time() + seconds});
}

void RunDelayedDestroys() {
    auto& d = S().destroys;
    std::size_t n = d.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (Time::time() < d[i].due) continue;
        // The target may have been destroyed by other means while it waited, so it is checked
        // before use.
        if (Object::IsAlive(d[i].slot, d[i].gen)) Destroy(d[i].target);
        d[i].target = nullptr;
    }
    std::erase_if(d, [](const Scheduler::DelayedDestroy& x) { return x.target == nullptr; });
}

void ResetScheduler() {
    Scheduler& s = S();
    // Frames destroyed here may start routines of their own: those go in the next round.
    for (int round = 0; round < 16 && !s.active.empty(); ++round) {
        std::vector<Routine*> batch;
        batch.swap(s.active);
        for (Routine* r : batch)
            if (r) Release(r);
    }
    for (Routine* r : s.active)  // still starting routines after 16 rounds: their frames are dropped
        if (r) {
            *r = Routine{};
            s.spare.push_back(r);
        }
    s.active.clear();
    s.invokes.clear();
    s.destroys.clear();
}

}  // namespace engine

// ---- Component side ----------------------------------------------------------------------------

using engine::Routine;

Coroutine Component::StartCoroutine(Co routine) {
    if (!routine.valid()) return {};
    if (!gameObject_ || !gameObject_->activeInHierarchy() || engine_.destroying) {
        Log::Warning("Coroutine couldn't be started because the game object '" +
                     (gameObject_ ? gameObject_->name : std::string("?")) + "' is inactive!");
        return {};
    }
    auto& s = engine::S();
    Routine* r;
    if (!s.spare.empty()) {
        r = s.spare.back();
        s.spare.pop_back();
    } else {
        s.records.push_back(std::make_unique<Routine>());
        r = s.records.back().get();
    }
    // Ownership of the frame passes to the record here; from now on Release must destroy it.
    Co::Handle h = routine.release();
    r->id = s.nextId++;
    // Skips 0 when the counter wraps, since 0 is the id of a clean record.
    if (s.nextId == 0) s.nextId = 1;
    r->owner = this;
    r->ownerSlot = GetInstanceID();
    r->ownerGen = generation();
    r->root = h;
    r->leaf = h;
    // Linked and listed before the first resume, because the body runs at once and may wait,
    // finish or be stopped during it.
    h.promise().routine = r;
    s.active.push_back(r);
    engine::Resume(r);
    return {r->id};
}

// Ignores handles of routines owned by another component. Only the flag is set, so a routine can
// stop itself and runs on to its next suspension.
void Component::StopCoroutine(Coroutine handle) {
    if (!handle) return;
    for (Routine* r : engine::S().active)
        if (r && r->id == handle.id && r->owner == this) r->stopped = true;
}

void Component::StopAllCoroutines() {
    for (Routine* r : engine::S().active)
        if (r && r->owner == this) r->stopped = true;
}

// A rate of zero makes RunScheduler cancel the entry as it makes the call, so it runs once.
void Component::Invoke(std::string_view method, float seconds) { InvokeRepeating(method, seconds, 0.0f); }

void Component::InvokeRepeating(std::string_view method, float seconds, float repeatRate) {
    const TypeInfo::Method* m = GetType().FindMethod(method);
    // Only instance methods without parameters qualify, since RunScheduler calls them with an
    // empty argument list.
    if (!m || m->isStatic || m->arity != 0) {
        Log::Warning("Trying to Invoke method: " + GetType().name() + "." + std::string(method) +
                     " couldn't be called.");
        return;
    }
    engine::S().invokes.push_back(
        {this, GetInstanceID(), generation(), m, Time::time() + seconds, repeatRate, false});
}

void Component::CancelInvoke(std::string_view method) {
    for (auto& inv : engine::S().invokes)
        if (inv.owner == this && inv.method->name == method) inv.cancelled = true;
}

void Component::CancelInvoke() { engine::CancelInvokesOf(this); }

// A single call is flagged before its method runs, so from inside that method it no longer counts
// as pending.
bool Component::IsInvoking(std::string_view method) const {
    for (const auto& inv : engine::S().invokes)
        if (inv.owner == this && !inv.cancelled && inv.method->name == method) return true;
    return false;
}

bool Component::IsInvoking() const {
    for (const auto& inv : engine::S().invokes)
        if (inv.owner == this && !inv.cancelled) return true;
    return false;
}
