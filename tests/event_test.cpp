// The owner-aware event: listeners that die with their owner, removal and additions while it is
// raised, raising it again from inside a listener, copies.
#include <string>
#include <vector>

#include "fixture.h"
#include "platform/event.h"

namespace {

class EventTest : public EngineTest {
protected:
    std::string log;
    // A listener that appends its tag.
    auto Write(const char* tag) {
        return [this, tag] { log += tag; };
    }
};

}  // namespace

TEST_F(EventTest, OwnedListenersDropWithTheirOwnerAndNotWithItsSuccessor) {
    Event<int> e;
    GameObject* owner = GameObject::Create("owner");
    int owned = 0, free = 0;
    e.Add(owner, [&](int v) { owned += v; });
    e.Add([&](int v) { free += v; });
    e.Invoke(2);
    EXPECT_EQ(owned, 2);
    EXPECT_EQ(e.count(), 2);

    Destroy(owner);
    Frames(1);
    EXPECT_EQ(e.count(), 1) << "counted live at once";
    // Whatever the engine puts in the freed slot next is not the owner.
    for (int i = 0; i < 4; ++i) GameObject::Create("successor");
    e.Invoke(3);
    EXPECT_EQ(owned, 2);
    EXPECT_EQ(free, 5);
}

TEST_F(EventTest, RemovalTakesEffectAtOnceAdditionsFromTheNextInvoke) {
    Event<> e;
    Event<>::Id b = 0, self = 0;
    e.Add([&] {
        log += "a";
        e.Remove(b);        // b comes later in this Invoke: not called
        e.Add(Write("n"));  // called from the next Invoke on
    });
    b = e.Add(Write("b"));
    self = e.Add([&] {
        log += "s";
        EXPECT_TRUE(e.Remove(self));  // a listener may remove itself while it runs
    });
    e.Invoke();
    EXPECT_EQ(log, "as");
    EXPECT_EQ(e.count(), 2);
    log.clear();
    e.Invoke();
    EXPECT_EQ(log, "an");
    EXPECT_FALSE(e.Remove(b)) << "already gone";
    EXPECT_FALSE(e.Remove(0));
}

TEST_F(EventTest, AListenerMayClearTheList) {
    Event<> e;
    e.Add(Write("a"));
    e.Add([&] {
        log += "c";
        e.Clear();
        e.Add(Write("x"));  // added after the clear: survives it
    });
    e.Add(Write("b"));
    e.Invoke();
    EXPECT_EQ(log, "ac");
    EXPECT_EQ(e.count(), 1);
    log.clear();
    e.Invoke();
    EXPECT_EQ(log, "x");
}

TEST_F(EventTest, InvokeMayBeRaisedAgainFromInsideAListener) {
    Event<int> e;
    std::vector<std::string> seen;
    Event<int>::Id late = 0;
    e.Add([&](int depth) {
        seen.push_back("outer" + std::to_string(depth));
        if (depth == 0) {
            late = e.Add([&](int d) { seen.push_back("late" + std::to_string(d)); });
            e.Invoke(1);
        }
    });
    Event<int>::Id second = e.Add([&](int depth) {
        seen.push_back("second" + std::to_string(depth));
        if (depth == 1) e.Remove(second);  // removed inside the nested Invoke
    });
    e.Invoke(0);
    EXPECT_EQ(seen, (std::vector<std::string>{"outer0", "outer1", "second1"}))
        << "the nested Invoke ran in the middle; the removal held for the rest of the outer one";
    EXPECT_EQ(e.count(), 2);
    seen.clear();
    e.Invoke(2);
    EXPECT_EQ(seen, (std::vector<std::string>{"outer2", "late2"}));
    EXPECT_TRUE(e.Remove(late));
}

TEST_F(EventTest, ACopyKeepsTheLiveListenersOnly) {
    Event<> e;
    GameObject* owner = GameObject::Create("owner");
    e.Add(Write("a"));
    Event<>::Id gone = e.Add(Write("g"));
    e.Add(owner, Write("o"));
    e.Remove(gone);
    Destroy(owner);
    Frames(1);
    Event<> copy = e;
    copy.Add(Write("c"));
    EXPECT_EQ(copy.count(), 2);
    copy.Invoke();
    e.Invoke();
    EXPECT_EQ(log, "aca");
}

TEST_F(EventTest, AnEmptyFunctionIsNeverAListener) {
    Event<> e;
    EXPECT_EQ(e.Add(nullptr), 0);
    EXPECT_EQ(e.count(), 0);
    e.Invoke();
}
