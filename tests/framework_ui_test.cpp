// The framework's screen layer: panels that show and hide with automatic follow-ups, popups
// filled from their data, the priority queue of popup builders, sequence displays, the padded
// text display with its formats and typewriter reveal, and the shared wait cache.
#include <stdexcept>

#include "fixture.h"
#include "framework/core/key.h"
#include "framework/core/yielder.h"
#include "framework/ui/display.h"
#include "framework/ui/popup.h"
#include "framework/ui/popup_builder.h"
#include "framework/ui/sequence_manager.h"
#include "framework/ui/ui_display.h"

using namespace Tarnwick;
using Tarnwick::UI::Popup;
using Tarnwick::UI::PopupBuilder;
using Tarnwick::UI::UIDisplay;

namespace {

// Builds panels and popups from bare engine components and steps the clock to see when they show,
// hide and move on. Popup data comes from PopupBuilder objects: Show puts a builder in the
// SequenceManager's queue, the popup whose popupType matches displays the one at the head, and
// pressing a button or hiding it lets the next one start. A popup therefore has to exist before
// its builder is shown. The text displays and the wait cache are tested on their own, without that
// queue.
std::shared_ptr<AnimatorController> ShowingController() {
    auto c = std::make_shared<AnimatorController>("Panel");
    // These names must equal the keys Display uses to drive its animator. Showing reads the first
    // one back to tell whether a panel is up.
    c->AddBool("Showing");
    c->AddTrigger("Show");
    c->AddTrigger("Hide");
    c->AddState("Idle");
    return c;
}

class DisplayTest : public EngineTest {
protected:
    template <class T = Display>
    T* MakePanel(const std::string& name) {
        GameObject* go = GameObject::Create(name);
        engine::BeginBuild();
        // The animator and its controller are in place before the display is added, and nothing
        // starts up until EndBuild.
        auto* a = go->AddComponent<Animator>();
        a->controller = ShowingController();
        auto* d = go->AddComponent<T>();
        engine::EndBuild();
        return d;
    }
    static bool Showing(Display* d) { return d->GetComponent<Animator>()->GetBool("Showing"); }
};

TEST_F(DisplayTest, AutoHideShownTwiceHidesShowDurationAfterTheSecondShow) {
    Display* d = MakePanel("Toast");
    d->autoHide = true;
    d->showDuration = 1.0f;
    // The hide at start happens in the first frame, so the panel has to go through it before Show
    // means anything.
    Frames(1);
    EXPECT_FALSE(d->gameObject()->activeSelf());  // hidden at start
    d->Show();
    EXPECT_TRUE(d->gameObject()->activeSelf());
    EXPECT_TRUE(Showing(d));
    // The first show would hide the panel at 1.0 s. Showing it again at 0.6 s moves that to 1.6 s,
    // so it is still up at 1.2 s and gone at 1.7 s.
    Seconds(0.6);
    d->Show();
    Seconds(0.6);  // 1.2 s after the first show
    EXPECT_TRUE(Showing(d));
    Seconds(0.5);  // 1.1 s after the second
    EXPECT_FALSE(Showing(d));
    EXPECT_TRUE(d->gameObject()->activeSelf());  // hidden, still active: no autoDeactivate
}

TEST_F(DisplayTest, HideDeactivatesAfterItsDelayUnlessShownAgain) {
    Display* d = MakePanel("Panel");
    // Set before the first frame runs, because that is when a new panel would hide itself.
    d->hideOnCreate = false;
    d->autoDeactivate = true;
    d->deactivateDelay = 0.5f;
    d->showWithTriggers = true;
    Frames(1);
    EXPECT_TRUE(d->gameObject()->activeSelf());
    auto* group = d->gameObject()->AddComponent<CanvasGroup>();
    d->canvasGroup = group;
    d->Hide();
    // Input is cut off as soon as Hide is called, not when the deactivation follows half a second
    // later.
    EXPECT_FALSE(group->interactable);
    Seconds(0.3);
    d->Show();  // cancels the pending deactivation
    EXPECT_TRUE(group->interactable);
    // This passes the first Hide's deadline: it was due at 0.5 s, and the clock now stands at 0.8
    // s.
    Seconds(0.5);
    EXPECT_TRUE(d->gameObject()->activeSelf());
    d->Hide();
    Seconds(0.6);
    EXPECT_FALSE(d->gameObject()->activeSelf());

    // The panel is inactive here, so the wait has to go on without its object being active. It is
    // still hidden at 0.2 s and shown by 0.5 s.
    d->ShowAfterSeconds(0.4f);
    Seconds(0.2);
    EXPECT_FALSE(d->gameObject()->activeSelf());
    Seconds(0.3);
    EXPECT_TRUE(d->gameObject()->activeSelf());
    // This deactivates the panel at once and does not wait for deactivateDelay.
    d->HideIfActive();
    EXPECT_FALSE(d->gameObject()->activeSelf());
}

// ---- popups and the queue ----------------------------------------------------------------------

class PopupTest : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        // The key registry is separate from the world and is not emptied with it. Clearing it
        // before and after each test lets every test use the small ids again.
        Key::ResetRegistry();
        popup = MakePopup("Notice");
    }
    void TearDown() override {
        DisplayTest::TearDown();
        Key::ResetRegistry();
    }
    Popup* MakePopup(const std::string& type) {
        GameObject* go = GameObject::Create("Popup " + type);
        engine::BeginBuild();
        auto* a = go->AddComponent<Animator>();
        a->controller = ShowingController();
        auto* p = go->AddComponent<Popup>();
        p->popupType = type;
        p->autoDeactivate = true;
        p->deactivateDelay = 0.1f;
        p->title = ::UI::CreateText("Title", go->transform(), {100, 20}, "");
        p->message = ::UI::CreateText("Message", go->transform(), {100, 20}, "");
        p->icon = ::UI::CreateImage("Icon", go->transform(), {10, 10});
        // Both buttons hang under one row object, so a popup that offers neither can hide the
        // whole row.
        GameObject* row = GameObject::Create("Buttons");
        row->transform()->SetParent(go->transform(), false);
        p->confirmButton = ::UI::CreateButton("Confirm", row->transform(), {10, 10}, "OK");
        p->cancelButton = ::UI::CreateButton("Cancel", row->transform(), {10, 10}, "Later");
        GameObject* extra = GameObject::Create("Extra");
        extra->transform()->SetParent(go->transform(), false);
        p->additionalContentParent = extra->transform();
        engine::EndBuild();
        // One frame gets the popup's own hide at start out of the way, before a test shows it.
        Frames(1);
        return p;
    }
    std::shared_ptr<PopupBuilder> Builder(int id, const std::string& title, int priority) {
        auto b = std::make_shared<PopupBuilder>(id, title);
        b->popupType = "Notice";
        b->title = title;
        b->priority = priority;
        b->showCancel = false;
        // The fixture keeps a reference, so a builder shown straight from this call outlives the
        // statement while it waits in the queue.
        builders.push_back(b);
        return b;
    }
    // Presses the popup's OK and lets it deactivate and the queue move on.
    void Confirm() {
        // A failed ASSERT leaves only this helper. The test itself goes on after the call.
        ASSERT_TRUE(popup->confirmButton->gameObject()->activeInHierarchy());
        popup->confirmButton->Press();
        // Longer than the popup's 0.1 s deactivateDelay, so the popup has gone away and the next
        // builder has been started when this returns.
        Seconds(0.2);
    }
    GameObject* Row() const { return popup->confirmButton->transform()->parent()->gameObject(); }
    Popup* popup = nullptr;
    std::vector<std::shared_ptr<PopupBuilder>> builders;
};

TEST_F(PopupTest, HigherPriorityShowsNextThenEqualOnesInArrivalOrder) {
    std::vector<std::string> shown;
    Popup::OnShowPopupEvent.Add([&](const IPopupData* d) { shown.push_back(d->Title()); });
    Builder(1, "running", 1)->Show();
    EXPECT_EQ(popup->title->text(), "running");
    Builder(2, "first one", 1)->Show();
    Builder(3, "second one", 1)->Show();
    // Priority 5 passes the two that are waiting but does not interrupt the one on screen.
    Builder(4, "urgent", 5)->Show();
    builders[0]->Show();  // the running head is not queued twice
    // The running builder stays in the queue until it completes: one running and three waiting
    // make 4, and the repeated Show added nothing.
    EXPECT_EQ(SequenceManager::Instance()->queue.size(), 4u);
    for (int i = 0; i < 4; ++i) Confirm();
    EXPECT_EQ(shown, (std::vector<std::string>{"running", "urgent", "first one", "second one"}));
    EXPECT_TRUE(SequenceManager::Instance()->queue.empty());
    EXPECT_FALSE(popup->gameObject()->activeSelf());
}

TEST_F(PopupTest, ButtonsShowOnlyForTheActionsOfferedAndRunThemOnce) {
    auto none = Builder(1, "no buttons", 1);
    // Builder already turns cancel off, so with confirm off as well there is no button left to
    // show.
    none->showConfirm = false;
    none->Show();
    EXPECT_TRUE(popup->gameObject()->activeSelf());
    EXPECT_FALSE(Row()->activeSelf());
    EXPECT_EQ(popup->message->text(), "Relevant user information goes here");
    EXPECT_TRUE(popup->message->gameObject()->activeSelf());
    EXPECT_FALSE(popup->icon->gameObject()->activeSelf());  // no picture
    // Without buttons, only the builder itself can take the popup down.
    none->Hide();
    Seconds(0.2);
    EXPECT_FALSE(popup->gameObject()->activeSelf());

    auto ok = Builder(2, "confirm only", 1);
    // An empty message hides the message object. The builder above kept its default text, so its
    // message was shown.
    ok->message = "";
    int confirmed = 0, cancelled = 0;
    ok->confirmAction.Add([&] { ++confirmed; });
    // A listener alone does not bring up the cancel button, since showCancel is still false.
    ok->cancelAction.Add([&] { ++cancelled; });
    // The content is a template. The popup puts one child under additionalContentParent and
    // removes it again when it goes away.
    GameObject* extra = Resources::CreateTemplate("Extra content");
    ok->additionalContent = extra;
    ok->Show();
    EXPECT_TRUE(Row()->activeSelf());
    EXPECT_TRUE(popup->confirmButton->gameObject()->activeSelf());
    EXPECT_FALSE(popup->cancelButton->gameObject()->activeSelf());
    EXPECT_FALSE(popup->message->gameObject()->activeSelf());
    ASSERT_EQ(popup->additionalContentParent->childCount(), 1);
    Confirm();
    EXPECT_EQ(confirmed, 1);
    EXPECT_EQ(cancelled, 0);
    EXPECT_FALSE(popup->gameObject()->activeSelf());
    // Going away resets the popup: extra content gone, no listeners, nothing current.
    Frames(1);
    EXPECT_EQ(popup->additionalContentParent->childCount(), 0);
    // Listeners left on the button would run the old builder's action when the next popup is
    // confirmed.
    EXPECT_EQ(popup->confirmButton->onClick.listenerCount(), 0);
    EXPECT_EQ(popup->current, nullptr);
}

TEST_F(PopupTest, BuildersWithoutTheirPopupAndBuilderEdgesDoNotBlockTheQueue) {
    auto lost = Builder(1, "lost", 1);
    lost->popupType = "Nowhere";
    auto next = Builder(2, "next", 1);
    lost->Show();
    EXPECT_EQ(Log::Count("No popup of type Nowhere to show lost"), 1u);
    // The builder with no matching popup was logged and did not stay at the head, so this one
    // shows at once.
    next->Show();
    EXPECT_EQ(popup->title->text(), "next");
    // A builder used directly as a sequence item has no completion to report, and asking for it
    // throws.
    EXPECT_THROW(next->Complete(), std::logic_error);
    // A hide for data that is not current is ignored.
    lost->Hide();
    Seconds(0.2);
    EXPECT_TRUE(popup->gameObject()->activeSelf());
    EXPECT_EQ(Popup::GetPopup("Notice"), popup);
    EXPECT_EQ(Popup::GetPopup("Nowhere"), nullptr);
}

TEST_F(PopupTest, APatchedBuilderTakesTheNewTextsAndButtons) {
    auto live = Builder(10, "Old", 1);
    // Registers the live builder under its id. The patch below has the same id, 10, and that is
    // how ApplyPatch finds its target.
    Key::InitializeKeys({live});
    PopupBuilder patch(10, "(Notices) Fresh");
    patch.title = "Fresh title";
    patch.message = "Fresh message";
    patch.priority = 7;
    patch.showConfirm = false;
    EXPECT_TRUE(patch.ApplyPatch());
    // The part in parentheses is left out of the name: "(Notices) Fresh" reads as "Fresh".
    EXPECT_EQ(live->Name(), "Fresh");
    EXPECT_EQ(live->title, "Fresh title");
    EXPECT_EQ(live->message, "Fresh message");
    EXPECT_EQ(live->priority, 7);
    // The patch turned confirm off, so the live builder no longer offers that action.
    EXPECT_FALSE(live->ConfirmAction());
}

TEST_F(DisplayTest, ASequenceDisplayShowsForItsTimeThenReportsComplete) {
    auto* panel = MakePanel<SequenceDisplay>("Banner");
    panel->hideOnCreate = false;
    panel->showTime = 0.5f;
    Frames(1);
    SequenceManager::Instance()->Queue(panel);
    EXPECT_TRUE(panel->gameObject()->activeSelf());  // deactivated before, shown by the task
    EXPECT_TRUE(Showing(panel));
    EXPECT_FALSE(panel->Complete());
    // showTime is 0.5 s, so the display is complete by now. It only reports that, and stays in the
    // queue until StartNext is called with it.
    Seconds(0.6);
    EXPECT_TRUE(panel->Complete());
    EXPECT_EQ(SequenceManager::Instance()->queue.size(), 1u);  // leaves only through StartNext
    SequenceManager::Instance()->StartNext(panel);
    EXPECT_TRUE(SequenceManager::Instance()->queue.empty());
}

// ---- text displays -----------------------------------------------------------------------------

struct FormatCase {
    const char* format;
    double value;
    const char* shown;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FormatCase. Failures then name the format and the value, not raw bytes.
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.format << " of " << c.value; }

// Formatting needs no engine world, so this does not build on EngineTest.
class FormatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatTest, NumbersComeOutAsTheFormatSays) {
    std::string out;
    Tarnwick::UI::AppendFormatted(out, GetParam().format, GetParam().value);
    EXPECT_EQ(out, GetParam().shown);
}

// Edge cases: -0.001 rounds to zero and loses its sign, "#" drops trailing zeros where "0" keeps
// them, N1 groups thousands and rounds 1234.56 to 1,234.6, and text outside the slot is copied as
// it is.
INSTANTIATE_TEST_SUITE_P(
    Formats, FormatTest,
    ::testing::Values(FormatCase{"{0:0.00}", 3.14159, "3.14"}, FormatCase{"{0:0.00}", 2.0, "2.00"},
                      FormatCase{"{0:0.00}", -0.001, "0.00"}, FormatCase{"{0:0.##}", 2.5, "2.5"},
                      FormatCase{"{0:0.##}", 7.0, "7"}, FormatCase{"{0:#,##0}", 1234567.0, "1,234,567"},
                      FormatCase{"{0:00}", 5.0, "05"}, FormatCase{"{0}", 3.14159, "3.14159"},
                      FormatCase{"Cash: {0:N1} $", 1234.56, "Cash: 1,234.6 $"},
                      FormatCase{"{0:F0}", 9.6, "10"}, FormatCase{"x{0:0.0}", -12.34, "x-12.3"},
                      FormatCase{"no slot", 1.0, "no slot"}),
    [](const ::testing::TestParamInfo<FormatCase>& info) {
        // Test names may hold only letters, digits and underscores and must be unique. The index
        // keeps apart the cases that share a format, such as the three with "{0:0.00}".
        std::string n = std::string(info.param.format) + "_" + std::to_string(info.index);
        for (char& c : n)
            if (!isalnum(static_cast<unsigned char>(c))) c = '_';
        return n;
    });

class UIDisplayTest : public EngineTest {
protected:
    UIDisplay* Make(int capacity = 10) {
        GameObject* go = GameObject::Create("Score");
        engine::BeginBuild();
        label = go->AddComponent<Text>();
        auto* d = go->AddComponent<UIDisplay>();
        // The capacity is set before EndBuild, so the display starts up with it.
        d->capacity = capacity;
        engine::EndBuild();
        return d;
    }
    Text* label = nullptr;
};

TEST_F(UIDisplayTest, ValuesAndTextsKeepTheLabelPaddedToItsCapacity) {
    UIDisplay* d = Make();
    d->SetDisplayText(3.14159);
    EXPECT_EQ(d->Visible(), "3.14");
    EXPECT_EQ(label->text().size(), 10u);
    // The rest of the label is filled with NUL characters: four visible ones and six NULs make 10.
    // Visible leaves the padding out, while length counts it.
    EXPECT_EQ(label->text(), std::string("3.14") + std::string(6, '\0'));
    EXPECT_EQ(d->length, 10);
    // The 22 characters exceed the capacity, and the label grows instead of cutting them. The next
    // short text is padded to 10 again, not to 22.
    d->SetDisplayText(std::string_view("a longer text than ten"));
    EXPECT_EQ(label->text(), "a longer text than ten");
    d->SetDisplayText(std::string_view("short"));
    EXPECT_EQ(label->text(), std::string("short") + std::string(5, '\0'));
    d->format = "{0:#,##0}";
    d->SetDisplayText(98765.0);
    EXPECT_EQ(d->Visible(), "98,765");
}

TEST_F(UIDisplayTest, TheTypewriterRevealsOneCharacterPerFrame) {
    UIDisplay* d = Make(4);
    // The é takes two bytes, C3 A9. The reveal must move by whole characters, or one frame would
    // show half of it as invalid UTF-8.
    d->AnimateText("Hé!");  // four bytes, three characters
    EXPECT_TRUE(d->Animating());
    EXPECT_EQ(label->text(), "H");
    Frames(1);
    EXPECT_EQ(label->text(), "H\xC3\xA9");
    Frames(1);
    EXPECT_EQ(label->text(), "Hé!");
    // The full text is already on the label, but the reveal needs further frames to notice that it
    // has finished.
    Frames(2);
    EXPECT_FALSE(d->Animating());

    d->AnimateText("Done");
    Frames(1);
    // The jump comes after one frame, with only part of the word shown. It has to write the whole
    // text and stop the running reveal.
    d->AnimateJump();
    EXPECT_FALSE(d->Animating());
    EXPECT_EQ(label->text(), "Done");
    Frames(3);
    EXPECT_EQ(label->text(), "Done");  // the stopped reveal writes no more
}

TEST(YielderTest, OneCachedWaitPerDuration) {
    auto& a = Yielder::Wait(0.125f);
    // Counted after the first call, so waits cached by earlier tests in the same process make no
    // difference.
    std::size_t count = Yielder::CachedCount();
    EXPECT_EQ(&Yielder::Wait(0.125f), &a);
    EXPECT_EQ(Yielder::CachedCount(), count);
    // The scaled and the realtime wait of equal length are separate entries, so the count rises by
    // one below. The casts allow the two addresses to be compared whatever their types are.
    EXPECT_NE(static_cast<void*>(&Yielder::WaitRealtime(0.125f)), static_cast<void*>(&a));
    EXPECT_EQ(Yielder::CachedCount(), count + 1);
    EXPECT_EQ(&Yielder::NextFrame(), &Yielder::NextFrame());
}

}  // namespace
