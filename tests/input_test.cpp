// Input: queued events applied once per frame without losing a tap, touches and the mouse,
// several fingers, keys and their names, focus loss, and the console commands that inject input.
#include <string>
#include <vector>

#include "engine/console/commands.h"
#include "fixture.h"
#include "platform/application.h"
#include "platform/input.h"

namespace {

// Feeds pointer, key and text events into Input, runs single frames and compares what a reader
// sees with a one-line summary. Events are queued by the injecting calls and take effect in the
// next frame, so the tests inject first, step, and then look. Step serves tests that run their own
// frames; for console commands, which run frames inside Execute, the InputRecorder component
// stores a summary per frame in g_frames. A hook registered for the whole process, active only
// while armed, does the same for readers in the Input phase.
char PhaseLetter(TouchPhase p) {
    switch (p) {
        case TouchPhase::Began:
            return 'B';
        case TouchPhase::Moved:
            return 'M';
        case TouchPhase::Stationary:
            return 'S';
        case TouchPhase::Ended:
            return 'E';
        case TouchPhase::Canceled:
            return 'C';
    }
    // Reached only for a value outside the enumerators; the switch has no default.
    return '?';
}

// What a frame's reader sees, in one line: "touches=[0B] mouse=down,held events=[D0]".
std::string Summary() {
    std::string s = "touches=[";
    for (int i = 0; i < Input::touchCount(); ++i) {
        Touch t = Input::GetTouch(i);
        if (i) s += ' ';
        // Finger id, then phase letter: finger 3 beginning gives "3B".
        s += std::to_string(t.fingerId) + PhaseLetter(t.phase);
    }
    s += "] mouse=";
    std::vector<std::string> m;
    // A press frame reports both down and held, giving "down,held", while a release frame reports
    // only "up".
    if (Input::GetMouseButtonDown(0)) m.push_back("down");
    if (Input::GetMouseButton(0)) m.push_back("held");
    if (Input::GetMouseButtonUp(0)) m.push_back("up");
    for (std::size_t i = 0; i < m.size(); ++i) s += (i ? "," : "") + m[i];
    s += " events=[";
    const auto& ev = Input::pointerEventsThisFrame();
    for (std::size_t i = 0; i < ev.size(); ++i) {
        if (i) s += ' ';
        s += ev[i].kind == PointerEvent::Down ? 'D' : ev[i].kind == PointerEvent::Move ? 'M' : 'U';
        // The mark goes between letter and id, so a canceled release of finger 1 reads "U!1".
        if (ev[i].canceled) s += '!';
        s += std::to_string(ev[i].id);
    }
    return s + "]";
}

// Filled by InputRecorder and emptied in InputTest::SetUp, so indexes count frames since the start
// of the test.
std::vector<std::string> g_frames;

// Writes the summary of every frame it sees, for commands that run frames themselves.
class InputRecorder : public Component {
    COMPONENT(InputRecorder)
public:
    void Update() override {
        g_frames.push_back(Summary());
        if (Input::GetKeyDown(KeyCode::Space)) g_frames.back() += " space=down";
        if (Input::GetKeyUp(KeyCode::Space)) g_frames.back() += " space=up";
        // GetKey is also true in the press frame, so "held" is written only when "down" was not.
        if (Input::GetKeyDown(KeyCode::W))
            g_frames.back() += " w=down";
        else if (Input::GetKey(KeyCode::W))
            g_frames.back() += " w=held";
        if (Input::GetKeyUp(KeyCode::W)) g_frames.back() += " w=up";
        // Appended flat over all frames. An index into touches equals a frame index only while
        // each frame has exactly one touch, as in the tap and drag tests.
        for (int i = 0; i < Input::touchCount(); ++i) touches.push_back(Input::GetTouch(i));
    }
    std::vector<Touch> touches;
    static void Reflect(TypeBuilder<InputRecorder>&) {}
};
REGISTER_TYPE(InputRecorder);

// An Input-phase reader besides the engine's own: whatever the hook order, it must see this
// frame's events.
bool g_hookArmed = false;
std::vector<std::string> g_hookSaw;
// The comma operator lets a namespace-scope constant register the hook during static
// initialization, before any test runs. It stays registered for the whole process, which is why it
// needs the arming flag.
const bool kHook [[maybe_unused]] = (engine::AddHook(engine::Phase::Input,
                                                     [] {
                                                         if (g_hookArmed) g_hookSaw.push_back(Summary());
                                                     }),
                                     true);

class InputTest : public EngineTest {
protected:
    // The base goes first; the globals are cleared here because they outlive each fixture object.
    void SetUp() override {
        EngineTest::SetUp();
        g_frames.clear();
        g_hookSaw.clear();
        g_hookArmed = false;
    }
    void TearDown() override {
        g_hookArmed = false;
        // Screen size and platform are process-wide and changed by some tests. Others rely on
        // these exact values, such as the one expecting width 720 after bad commands.
        Screen::SetSize(720, 1280);
        Application::SetPlatform(RuntimePlatform::Desktop);
        EngineTest::TearDown();
    }
    // Runs one frame and returns what it showed.
    static std::string Step() {
        // The summary is taken after the frame has finished and shows the state it left behind.
        Frames(1);
        return Summary();
    }
};

TEST_F(InputTest, PressAndReleaseBetweenTwoFramesGiveOneFrameEach) {
    struct Case {
        int id;
        const char* began;
        const char* ended;
    };
    // Pointer 0 is the mouse; a lone finger drives mouse button 0 as well.
    const Case cases[] = {
        {0, "touches=[0B] mouse=down,held events=[D0]", "touches=[0E] mouse=up events=[U0]"},
        {3, "touches=[3B] mouse=down,held events=[D3]", "touches=[3E] mouse=up events=[U3]"},
    };
    // Both cases share one world. The third Step of a case leaves no touch behind, so the next
    // starts clean.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Input::PointerDown(c.id, {100, 200});
        Input::PointerUp(c.id, {100, 200});
        EXPECT_EQ(Input::touchCount(), 0) << "applied only by the next frame";
        // Both events were queued together, but the release is held back one frame, otherwise a
        // reader polling once per frame would miss the tap.
        EXPECT_EQ(Step(), c.began);
        EXPECT_EQ(Input::GetTouch(0).position, (Vector2{100, 200}));
        EXPECT_EQ(Step(), c.ended);
        EXPECT_EQ(Step(), "touches=[] mouse= events=[]");
    }
}

TEST_F(InputTest, HeldPointerIsDownOnceThenStationaryAndMovesWithADelta) {
    Input::PointerDown(0, {10, 10});
    EXPECT_EQ(Step(), "touches=[0B] mouse=down,held events=[D0]");
    EXPECT_EQ(Step(), "touches=[0S] mouse=held events=[]");
    EXPECT_EQ(Step(), "touches=[0S] mouse=held events=[]");
    // Two moves in one batch stay two events but make a single Moved touch. Its delta spans the
    // frame: from (10,10) to (15,20) is (5,10), not the last step alone.
    Input::PointerMove(0, {14, 7});
    Input::PointerMove(0, {15, 20});
    EXPECT_EQ(Step(), "touches=[0M] mouse=held events=[M0 M0]");
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, (Vector2{5, 10}));
    EXPECT_EQ(Input::mousePosition(), (Vector2{15, 20}));
    EXPECT_EQ(Step(), "touches=[0S] mouse=held events=[]");
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, (Vector2{0, 0}));
    // The release point counts as movement too: (15,20) to (16,20) leaves a delta of (1,0) in the
    // Ended frame.
    Input::PointerUp(0, {16, 20});
    EXPECT_EQ(Step(), "touches=[0E] mouse=up events=[U0]");
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, (Vector2{1, 0}));
}

TEST_F(InputTest, DownMoveAndUpInOneBatchKeepThePressPointAndEndNextFrame) {
    Input::PointerDown(2, {1, 1});
    Input::PointerMove(2, {5, 5});
    Input::PointerUp(2, {9, 9});
    // A press closes the frame for its pointer: the later move and release wait, so the touch
    // still shows the press point (1,1).
    EXPECT_EQ(Step(), "touches=[2B] mouse=down,held events=[D2]");
    EXPECT_EQ(Input::GetTouch(0).position, (Vector2{1, 1}));
    // The move and the release may share a frame. The delta is measured from the last reported
    // point, (9,9) minus (1,1).
    EXPECT_EQ(Step(), "touches=[2E] mouse=up events=[M2 U2]");
    EXPECT_EQ(Input::GetTouch(0).position, (Vector2{9, 9}));
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, (Vector2{8, 8}));
}

TEST_F(InputTest, ReleaseAndPressAgainInOneBatchEndThenBeginAnew) {
    Input::PointerDown(0, {1, 1});
    Step();
    Input::PointerUp(0, {1, 1});
    Input::PointerDown(0, {50, 60});
    // The new press waits behind the release. Were both applied at once, the end of the first
    // touch would be lost.
    EXPECT_EQ(Step(), "touches=[0E] mouse=up events=[U0]");
    EXPECT_EQ(Step(), "touches=[0B] mouse=down,held events=[D0]");
    EXPECT_EQ(Input::GetTouch(0).position, (Vector2{50, 60}));
}

TEST_F(InputTest, SeveralFingersKeepTheirIdsAndOnlyTheFirstDrivesTheMouse) {
    Input::PointerDown(1, {10, 10});
    Input::PointerDown(2, {300, 400});
    EXPECT_EQ(Step(), "touches=[1B 2B] mouse=down,held events=[D1 D2]");
    EXPECT_EQ(Input::mousePosition(), (Vector2{10, 10}));
    Input::PointerMove(2, {310, 400});
    Input::PointerUp(1, {12, 10});
    // Touches are listed in order of pressing, events in order of arrival: the move was queued
    // first, hence "M2 U1".
    EXPECT_EQ(Step(), "touches=[1E 2M] mouse=up events=[M2 U1]");
    EXPECT_EQ(Input::mousePosition(), (Vector2{12, 10})) << "a second finger does not move the mouse";
    EXPECT_EQ(Step(), "touches=[2S] mouse= events=[]");
    // With finger 1 gone, finger 2 moves to index 0, so an index must not be used as a finger id
    // across frames.
    EXPECT_EQ(Input::GetTouch(0).fingerId, 2);
    EXPECT_EQ(Input::GetTouch(0).position, (Vector2{310, 400}));
    // While finger 2 is held, a new finger does not take the mouse either.
    Input::PointerDown(3, {5, 5});
    EXPECT_EQ(Step(), "touches=[2S 3B] mouse= events=[D3]");
    Input::PointerUp(2, {310, 400});
    Input::PointerUp(3, {5, 5});
    EXPECT_EQ(Step(), "touches=[2E 3E] mouse= events=[U2 U3]");
    // Once all fingers are up, the next one drives the mouse again, whatever its id.
    Input::PointerDown(4, {7, 7});
    EXPECT_EQ(Step(), "touches=[4B] mouse=down,held events=[D4]");
}

TEST_F(InputTest, TheMouseHoversWithoutATouchAndOtherButtonsAreSeparate) {
    // A move without a press updates the mouse position and yields an event, but creates no touch.
    Input::PointerMove(0, {33, 44});
    EXPECT_EQ(Step(), "touches=[] mouse= events=[M0]");
    EXPECT_EQ(Input::mousePosition(), (Vector2{33, 44}));
    Vector2 p;
    // False means the pointer is not pressed, yet the hover position is still written to p for the
    // mouse.
    EXPECT_FALSE(Input::GetPointer(0, p));
    EXPECT_EQ(p, (Vector2{33, 44}));
    EXPECT_FALSE(Input::GetPointer(5, p));

    // Press and release in one batch are spread over two frames for other buttons as well.
    Input::MouseButton(1, true, {40, 40});
    Input::MouseButton(1, false, {40, 40});
    Step();
    EXPECT_TRUE(Input::GetMouseButtonDown(1));
    EXPECT_TRUE(Input::GetMouseButton(1));
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_EQ(Input::touchCount(), 0) << "only button 0 is a touch";
    // Mouse buttons count as keys here.
    EXPECT_TRUE(Input::anyKeyDown());
    Step();
    EXPECT_TRUE(Input::GetMouseButtonUp(1));
    EXPECT_FALSE(Input::GetMouseButton(1));

    // Button 0 through MouseButton is pointer 0.
    Input::MouseButton(0, true, {8, 9});
    EXPECT_EQ(Step(), "touches=[0B] mouse=down,held events=[D0]");
    EXPECT_TRUE(Input::GetPointer(0, p));
    EXPECT_EQ(p, (Vector2{8, 9}));
    // A button number outside the usual ones reads as not held.
    EXPECT_FALSE(Input::GetMouseButton(7));
}

TEST_F(InputTest, KeyNamesResolveInAnyCaseAndRoundTrip) {
    struct Case {
        const char* name;
        KeyCode key;
    };
    // Covers aliases (Enter and Return, esc and Escape), bare digits for the Alpha keys, and names
    // to reject: one past the last function key, a doubled letter, and Count, which is an
    // enumerator but no key.
    const Case cases[] = {
        {"F1", KeyCode::F1},
        {"f12", KeyCode::F12},
        {"Escape", KeyCode::Escape},
        {"esc", KeyCode::Escape},
        {"Enter", KeyCode::Return},
        {"return", KeyCode::Return},
        {"a", KeyCode::A},
        {"Z", KeyCode::Z},
        {"1", KeyCode::Alpha1},
        {"Alpha0", KeyCode::Alpha0},
        {"`", KeyCode::BackQuote},
        {"space", KeyCode::Space},
        {"LeftShift", KeyCode::LeftShift},
        {"PageDown", KeyCode::PageDown},
        {"", KeyCode::None},
        {"F13", KeyCode::None},
        {"AA", KeyCode::None},
        {"Count", KeyCode::None},
        {"?", KeyCode::None},
    };
    for (const Case& c : cases) EXPECT_EQ(Input::KeyFromName(c.name), c.key) << '"' << c.name << '"';
    // Each value from 1 up to Count must have a name that leads back to it, so a new key whose
    // name is absent or resolves to another key fails here.
    for (int k = 1; k < static_cast<int>(KeyCode::Count); ++k) {
        KeyCode key = static_cast<KeyCode>(k);
        EXPECT_EQ(Input::KeyFromName(Input::KeyName(key)), key) << Input::KeyName(key);
    }
}

TEST_F(InputTest, KeyPressedAndReleasedBetweenFramesIsDownThenUp) {
    Input::Key(KeyCode::Space, true);
    Input::Key(KeyCode::Space, false);
    // Queued after the release of Space, which is held over to the second frame; A must still go
    // down in the first.
    Input::Key(KeyCode::A, true);
    Step();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Space));
    EXPECT_TRUE(Input::GetKey(KeyCode::Space));
    EXPECT_FALSE(Input::GetKeyUp(KeyCode::Space));
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::A)) << "other keys do not wait behind Space";
    EXPECT_TRUE(Input::anyKeyDown());
    Input::Key(KeyCode::A, true);  // a repeat while held is not a new press
    Step();
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Space));
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Space));
    EXPECT_FALSE(Input::GetKey(KeyCode::Space));
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::A));
    EXPECT_TRUE(Input::GetKey(KeyCode::A));
    EXPECT_FALSE(Input::anyKeyDown());
    Step();
    EXPECT_FALSE(Input::GetKeyUp(KeyCode::Space));
    EXPECT_FALSE(Input::GetKey(KeyCode::None));
}

TEST_F(InputTest, TypedTextLastsOneFrame) {
    Input::Text("ab");
    // A multi-byte character, queued separately: the pieces are joined in order within the frame.
    Input::Text("汉");
    Step();
    EXPECT_EQ(Input::inputString(), "ab汉");
    Step();
    EXPECT_EQ(Input::inputString(), "");
}

TEST_F(InputTest, ClearCancelsHeldPointersOnceAndReleasesKeysAtOnce) {
    Input::PointerDown(1, {5, 5});
    Input::Key(KeyCode::B, true);
    Step();
    Input::PointerUp(1, {5, 5});  // queued, then dropped by the focus loss
    Input::Clear();
    // Mouse button and key are already released before any frame runs. Only the touch lives on for
    // one more frame, to report its cancellation.
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::GetKey(KeyCode::B));
    // One canceled release and no plain "U1", which shows that the queued PointerUp was thrown
    // away.
    EXPECT_EQ(Step(), "touches=[1C] mouse= events=[U!1]");
    EXPECT_EQ(Step(), "touches=[] mouse= events=[]");
}

TEST_F(InputTest, WorldResetForgetsEverything) {
    Input::PointerDown(0, {5, 5});
    Step();
    // Finger 4 and key C are still queued when the world is reset, while pointer 0 is already
    // held; both kinds of state must go.
    Input::PointerDown(4, {1, 1});
    Input::Key(KeyCode::C, true);
    engine::ResetWorld();
    // Unlike Clear, a reset reports no Canceled phase, neither at once nor in the next frame.
    EXPECT_EQ(Summary(), "touches=[] mouse= events=[]");
    EXPECT_EQ(Step(), "touches=[] mouse= events=[]");
    EXPECT_FALSE(Input::GetKey(KeyCode::C));
}

TEST_F(InputTest, OtherInputHooksSeeThisFramesEvents) {
    g_hookArmed = true;
    Input::PointerDown(6, {1, 2});
    Frames(1);
    Input::PointerUp(6, {1, 2});
    Frames(1);
    // Exactly one entry per frame. A hook running ahead of the engine's own would see each event a
    // frame late if events were not applied before all of the hooks.
    ASSERT_EQ(g_hookSaw.size(), 2u);
    EXPECT_EQ(g_hookSaw[0], "touches=[6B] mouse=down,held events=[D6]");
    EXPECT_EQ(g_hookSaw[1], "touches=[6E] mouse=up events=[U6]");
}

TEST_F(InputTest, TouchSupportFollowsThePlatform) {
    EXPECT_FALSE(Input::touchSupported());
    Application::SetPlatform(RuntimePlatform::Android);
    EXPECT_TRUE(Input::touchSupported());
}

// ---- console ------------------------------------------------------------------------------

class InputConsoleTest : public InputTest {
protected:
    // The base has emptied g_frames and set up the world, so the recorder created here sees each
    // frame the commands run.
    void SetUp() override {
        InputTest::SetUp();
        recorder = GameObject::Create("recorder")->AddComponent<InputRecorder>();
    }
    console::Interpreter console = console::MakeInterpreter();
    InputRecorder* recorder = nullptr;
};

TEST_F(InputConsoleTest, TapRunsAPressFrameAndAReleaseFrame) {
    // The second argument is the command's number, which comes back in error replies as "ERROR 9:
    // ".
    EXPECT_EQ(console.Execute("tap 120 340", 1), "ok");
    // Execute runs the frames itself and returns when the release frame is over.
    ASSERT_EQ(g_frames.size(), 2u);
    EXPECT_EQ(g_frames[0], "touches=[0B] mouse=down,held events=[D0]");
    EXPECT_EQ(g_frames[1], "touches=[0E] mouse=up events=[U0]");
    EXPECT_EQ(recorder->touches[0].position, (Vector2{120, 340}));
    // The optional third value is the pointer id, and coordinates may be fractional. g_frames goes
    // on growing, so this press is at index 2.
    EXPECT_EQ(console.Execute("tap 1.5 2 7", 2), "ok");
    EXPECT_EQ(g_frames[2], "touches=[7B] mouse=down,held events=[D7]");
}

TEST_F(InputConsoleTest, DragMovesPointerZeroOverTheGivenSeconds) {
    // 0.05 s at 1/120 s per frame: a press frame, six moving frames, a release frame.
    EXPECT_EQ(console.Execute("drag 10 20 110 220 0.05", 1), "ok");
    ASSERT_EQ(g_frames.size(), 8u);
    EXPECT_EQ(g_frames.front(), "touches=[0B] mouse=down,held events=[D0]");
    // Indexes 1 to 6 are the six moving frames, 0.05 times 120, each with a single move.
    for (std::size_t i = 1; i < 7; ++i) EXPECT_EQ(g_frames[i], "touches=[0M] mouse=held events=[M0]") << i;
    EXPECT_EQ(g_frames.back(), "touches=[0E] mouse=up events=[U0]");
    ASSERT_EQ(recorder->touches.size(), 8u);
    EXPECT_EQ(recorder->touches.front().position, (Vector2{10, 20}));
    // Three of six steps is halfway: 10 + 100 * 3/6 = 60 and 20 + 200 * 3/6 = 120.
    EXPECT_EQ(recorder->touches[3].position, (Vector2{60, 120}));
    EXPECT_EQ(recorder->touches[6].position, (Vector2{110, 220}));
    // The sixth move already reached the end point, so the release adds no movement.
    EXPECT_EQ(recorder->touches.back().position, (Vector2{110, 220}));
}

TEST_F(InputConsoleTest, KeyPressesAndReleasesTheNamedKey) {
    EXPECT_EQ(console.Execute("key space", 1), "ok");
    ASSERT_EQ(g_frames.size(), 2u);
    // Searched for as a substring because each entry starts with the pointer summary.
    EXPECT_NE(g_frames[0].find("space=down"), std::string::npos);
    EXPECT_NE(g_frames[1].find("space=up"), std::string::npos);
}

TEST_F(InputConsoleTest, KeyHeldForSecondsStaysDownOverThoseFrames) {
    // 0.05 s at 1/120 s per frame: six frames down, then the release frame.
    EXPECT_EQ(console.Execute("key w 0.05", 1), "ok");
    ASSERT_EQ(g_frames.size(), 7u);
    EXPECT_NE(g_frames[0].find("w=down"), std::string::npos) << g_frames[0];
    // The press frame is the first of the six, so "held" covers indexes 1 to 5 and the release is
    // at 6.
    for (std::size_t i = 1; i < 6; ++i)
        EXPECT_NE(g_frames[i].find("w=held"), std::string::npos) << g_frames[i];
    EXPECT_NE(g_frames[6].find("w=up"), std::string::npos) << g_frames[6];
}

TEST_F(InputConsoleTest, PlatformAndScreenPretendToBeAPhone) {
    EXPECT_EQ(console.Execute("platform ios", 1), "ok");
    EXPECT_EQ(Application::platform(), RuntimePlatform::IPhone);
    // Without an argument, platform and screen report the current value, in the spelling the
    // command accepts.
    EXPECT_EQ(console.Execute("platform", 2), "ios");
    EXPECT_EQ(console.Execute("platform android", 3), "ok");
    EXPECT_TRUE(Application::isMobilePlatform());
    EXPECT_EQ(console.Execute("platform desktop", 4), "ok");
    EXPECT_FALSE(Application::isMobilePlatform());
    EXPECT_EQ(console.Execute("screen 1080 2400", 5), "ok");
    EXPECT_EQ(Screen::width(), 1080);
    EXPECT_EQ(Screen::height(), 2400);
    EXPECT_EQ(console.Execute("screen", 6), "1080x2400");
}

TEST_F(InputConsoleTest, BadArgumentsAreErrorsAndInjectNothing) {
    // Covers missing, surplus and non-numeric values, a negative pointer id, durations that are
    // negative, NaN or far too long, unknown key and platform names, and a zero screen width.
    const char* lines[] = {
        "tap",          "tap 1",           "tap x 2",          "tap 1 2 -1", "tap 1 2 3 4",
        "drag 1 2 3 4", "drag 1 2 3 4 -1", "drag 1 2 3 4 nan", "key",        "key NoSuchKey",
        "key a b",      "key a -1",        "key a 1e9",        "key a 1 2",  "platform windows",
        "screen 0 100", "screen 100",      "screen a b",
    };
    // rfind with position 0 matches only at the start, so it works as a prefix test.
    for (const char* line : lines) EXPECT_EQ(console.Execute(line, 9).rfind("ERROR 9: ", 0), 0u) << line;
    EXPECT_TRUE(g_frames.empty()) << "no frames ran";
    // A command must check its arguments before changing anything: "screen 0 100" leaves the size
    // as it was.
    EXPECT_EQ(Screen::width(), 720);
    EXPECT_EQ(Application::platform(), RuntimePlatform::Desktop);
}

TEST_F(InputConsoleTest, HelpStatesThePixelOrigin) {
    int withOrigin = 0;
    for (const std::string& u : console.Usage())
        if ((u.rfind("tap ", 0) == 0 || u.rfind("drag ", 0) == 0) &&
            u.find("origin bottom-left") != std::string::npos)
            ++withOrigin;
    EXPECT_EQ(withOrigin, 2);
}

}  // namespace
