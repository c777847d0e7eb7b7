// The game shell: booting through the loading scene (first-launch keys, the saved level, the SDK
// that never gets ready), the splash and canvas choices, the mode director (haptic gate, tap
// speed-up and its time scales, the tap hint, side-game entries and cool-downs, the count-money
// panel lock, the review prompt, level jumps, floating labels) and the settings panel.
#include <optional>
#include <string>
#include <vector>

#include "fixture.h"
#include "line/DollorSpawnMove.h"
#include "shell/Waiting.h"
#include "platform/input.h"
#include "scenes/avatar_scene.h"
#include "scenes/shell_ui.h"
#include "platform/ads.h"
#include "platform/analytics.h"
#include "platform/application.h"
#include "platform/publisher.h"
#include "platform/ui.h"
#include "scenes/line_assets.h"
#include "services/services.h"
#include "shell/AutoCanvasScale.h"
#include "shell/AutoSplashScreen.h"
#include "shell/GameManager.h"
#include "shell/MultiHaptic.h"
#include "shell/OptionManager.h"
#include "shell/ProgressBar.h"
#include "shell/SdkInit.h"
#include "wallet/SaveManager.h"
#include "wallet/MissionCounters.h"

namespace {

// Level scenes the loader may be asked for; a stand-in is registered for those not built yet.
void EnsureLevelScene(int level) {
    // An already registered level is left alone, so a test that calls this runs against the real
    // scene wherever there is one. The level number serves as the scene's index and also gives its
    // name, for example 3 and "Level_3".
    std::string name = "Level_" + std::to_string(level);
    if (SceneManager::Exists(name)) return;
    SceneManager::Register(level, name, [name](Scene&) { GameObject::Create(name + " stand-in"); });
}

// Base of the shell fixtures. Platform, screen size, render scale, time scale and service
// configuration are process-wide, so every value a test may change here has to be put back in
// TearDown, or it would leak into whichever test runs next.
class ShellTest : public EngineTest {
protected:
    // The baseline is read before the test body can configure anything, so it holds the
    // configuration to return to. A 720 by 1280 desktop is the common starting point; tests that
    // depend on another platform or size set it themselves.
    void SetUp() override {
        EngineTest::SetUp();
        baseline_ = services::Baseline();
        Application::SetPlatform(RuntimePlatform::Desktop);
        Screen::SetSize(720, 1280);
    }
    void TearDown() override {
        EngineTest::TearDown();
        services::Configure(baseline_);
        // One test switches this off to make a lone level go through the loading scene. The other
        // tests load or build levels directly and rely on it being true.
        SdkInit::headlessLevelsStandAlone = true;
        Application::SetPlatform(RuntimePlatform::Desktop);
        Application::SetRenderScale(1.0f);
        Screen::SetSize(720, 1280);
        Time::SetTimeScale(1.0f);
    }
    static std::string ActiveScene() { return SceneManager::GetActiveScene().name; }
    // Runs frames until the active scene is `name`; false after `seconds` of real time.
    static bool RunUntilScene(const std::string& name, double seconds) {
        // Time is counted in frames at 120 per second, so 3.0 seconds allows 360 frames. The name
        // is tested before each frame, which means the loop stops on the very frame the scene
        // becomes active, and the timing checks in the waiting tests depend on that.
        for (int i = 0; i < static_cast<int>(seconds * 120) && ActiveScene() != name; ++i) Frames(1);
        return ActiveScene() == name;
    }
    // Tests that need other settings copy this, change the copy and configure the services with
    // it. The member itself must stay unchanged, because TearDown restores from it.
    services::Config baseline_;
};

}  // namespace

// ---- start-up and loading ------------------------------------------------------------------------

struct BootCase {
    const char* name;
    std::optional<int> savedLevel;  // "Level_map" before the launch; none: first launch
    const char* scene;
    int realLevel;  // "real_level" after
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to live in the same
// namespace as the type. Without it a failing case would be printed as raw bytes instead of its
// name.
void PrintTo(const BootCase& c, std::ostream* os) { *os << c.name; }

class BootTest : public ShellTest, public ::testing::WithParamInterface<BootCase> {};

// Covers the two normal launches. With nothing saved, the start-up code must write 1 to both keys.
// With level 3 saved, both values must come through the launch unchanged and decide which scene
// follows the loading scene.
TEST_P(BootTest, TheLoaderBringsInTheSavedLevel) {
    const BootCase& c = GetParam();
    // Both cases register level 3, though only the saved one loads it; the first launch must still
    // choose level 1 with the other scene available.
    EnsureLevelScene(3);
    if (c.savedLevel) {
        Prefs::SetInt("Level_map", *c.savedLevel);
        Prefs::SetInt("real_level", 3);
    }
    ASSERT_TRUE(SceneManager::LoadScene(0));
    Frames(1);
    ASSERT_NE(SdkInit::instance, nullptr);
    // One frame after loading scene 0 the key must already exist: the stored level if there was
    // one, otherwise 1.
    EXPECT_EQ(Prefs::GetInt("Level_map"), c.savedLevel.value_or(1));
    EXPECT_EQ(Prefs::GetInt("real_level"), c.realLevel);
    EXPECT_EQ(Time::targetFrameRate(), 120);
    ASSERT_TRUE(RunUntilScene(c.scene, 3.0)) << "still in " << ActiveScene();
    ASSERT_NE(SdkInit::instance, nullptr) << "the start-up component survives the load";
    // Being alive is not enough: the object has to belong to the persistent scene, since the
    // objects of the loading scene go away when the level replaces it.
    EXPECT_EQ(SdkInit::instance->gameObject()->scene(), &SceneManager::Persistent());
    EXPECT_EQ(engine::FindByPath("LoadingUI"), nullptr) << "the loading scene is gone";
}

// The last argument turns the case name into the test's suffix. GoogleTest accepts only letters,
// digits and underscores there, and each suffix must be unique within the suite.
INSTANTIATE_TEST_SUITE_P(Launches, BootTest,
                         ::testing::Values(BootCase{"first", std::nullopt, "Level_1", 1},
                                           BootCase{"level3", 3, "Level_3", 3}),
                         [](const auto& info) { return std::string(info.param.name); });

// A saved level that names no scene once kept the game on the loading screen for ever.
struct BadLevelCase {
    const char* name;
    // A plain function pointer is enough because the lambdas below capture nothing. Each one
    // writes the key in its own way, which lets one case store a string under a key that is
    // otherwise an integer.
    void (*store)();
};

void PrintTo(const BadLevelCase& c, std::ostream* os) { *os << c.name; }

class BadLevelTest : public ShellTest, public ::testing::WithParamInterface<BadLevelCase> {};

// Each bad value must end in level 1 within the time limit, with the key repaired to 1 so that the
// next launch starts from a valid level.
TEST_P(BadLevelTest, TheLoaderFallsBackToLevelOne) {
    GetParam().store();
    Prefs::SetInt("real_level", 3);
    ASSERT_TRUE(SceneManager::LoadScene(0));
    ASSERT_TRUE(RunUntilScene("Level_1", 3.0)) << "still in " << ActiveScene();
    EXPECT_EQ(Prefs::GetInt("Level_map"), 1);
    // Only the scene choice is repaired. The separate progress value keeps its 3, so a damaged
    // level key does not cost the player that number.
    EXPECT_EQ(Prefs::GetInt("real_level"), 3);
    // Exactly one message: the fallback must be reported, but not again on every frame the loader
    // spends waiting.
    EXPECT_EQ(Log::Count("names no level scene; loading Level_1"), 1u);
}

INSTANTIATE_TEST_SUITE_P(SavedLevels, BadLevelTest,
                         ::testing::Values(BadLevelCase{"zero", [] { Prefs::SetInt("Level_map", 0); }},
                                           BadLevelCase{"seven", [] { Prefs::SetInt("Level_map", 7); }},
                                           BadLevelCase{"minus_one", [] { Prefs::SetInt("Level_map", -1); }},
                                           BadLevelCase{"text", [] { Prefs::SetString("Level_map", "3"); }}),
                         [](const auto& info) { return std::string(info.param.name); });

// One combination of platform and SDK delay with the wait it should cause. The wait is measured
// from the full bar and not from the start of loading, so it does not include the time the bar
// takes to fill.
struct WaitCase {
    const char* name;
    RuntimePlatform platform;
    double sdkDelay;      // negative: never ready
    double waitAfterBar;  // seconds from the full bar to the level
    bool ready;
};

void PrintTo(const WaitCase& c, std::ostream* os) { *os << c.name; }

class SdkWaitTest : public ShellTest, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(SdkWaitTest, TheLevelStartsWhenTheSdkIsReadyOrAfterTheLongestWait) {
    const WaitCase& c = GetParam();
    services::Config config = baseline_;
    config.sdkReadyDelay = c.sdkDelay;
    services::Configure(config);
    Application::SetPlatform(c.platform);
    ASSERT_TRUE(SceneManager::LoadScene(0));
    Frames(1);
    Ref<ProgressBar> bar = FindObjectOfType<ProgressBar>();
    ASSERT_TRUE(bar);

    // The bar steps one percent per frame after a wait of 0.2 s.
    double full = -1;
    int percentFrames = 0;
    float lastFill = 0;
    // About 0.2 s of waiting and 100 one-percent steps at 120 frames per second fill the bar after
    // roughly 1.03 s. The limit of 600 frames is 5 s, so a bar that hangs fails the check below
    // instead of looping for ever.
    for (int i = 0; i < 600 && full < 0 && bar; ++i) {
        Frames(1);
        // The frame just run may have unloaded the loading scene, and the bar with it. The
        // reference has to be tested again before the path lookup, whose result is dereferenced
        // without a check.
        if (!bar) break;
        auto* fill = engine::FindByPath("LoadingUI/LoadingBar/Fill")->GetComponent<Image>();
        if (fill->fillAmount != lastFill) ++percentFrames;
        // Two steps of 0.01 plus a small margin for float rounding.
        EXPECT_LE(fill->fillAmount - lastFill, 0.0201f) << "at most two steps in the first frame, one after";
        lastFill = fill->fillAmount;
        if (bar->cangogo) {
            // The moment is taken on the first frame that shows the flag, and it also ends the
            // loop, because full is no longer negative.
            full = Time::realtimeSinceStartup();
            EXPECT_EQ(bar->levelStr, "Level_1");
        }
    }
    ASSERT_GE(full, 0.0) << "the bar never filled";
    // Close to 100 separate changes are expected. The allowance of two covers a first frame that
    // takes two steps, while a bar that jumps to the end would still fail.
    EXPECT_GE(percentFrames, 98);
    EXPECT_FLOAT_EQ(lastFill, 1.0f);

    ASSERT_TRUE(RunUntilScene("Level_1", 3.0));
    // Both moments are seen only at frame boundaries, so the tolerance is two and a half frames,
    // about 0.021 s. That is far less than the half second between the desktop and phone waits.
    EXPECT_NEAR(Time::realtimeSinceStartup() - full, c.waitAfterBar, 2.5 / 120.0);
    ASSERT_NE(SdkInit::instance, nullptr);
    EXPECT_EQ(SdkInit::instance->initok, c.ready);
    EXPECT_EQ(SdkInit::instance->initMark, c.ready);
    // The start of the level is reported only with a ready SDK. Entering the level through the
    // time-out must not send the report.
    EXPECT_EQ(Publisher::CountReports(PublisherReport::Kind::LevelStarted), c.ready ? 1 : 0);
    if (c.ready) {
        ASSERT_FALSE(Publisher::Reports().empty());
        EXPECT_EQ(Publisher::Reports().front().level, 1);
    }
    // The director skips its SDK reports too: a cup round without a ready SDK reports nothing.
    if (!c.ready && GameManager::instance) {
        // Enters and leaves the cup round in one go, then gives the director two frames. The list
        // of reports must stay empty after both the way in and the way out.
        GameManager::instance->GoToCupChallengeFree();
        GameManager::instance->BackToNormalGame();
        Frames(2);
        EXPECT_EQ(Publisher::Reports().size(), 0u);
    }
}

// The two phone platforms share one limit and the desktop has a shorter one. In the last case the
// SDK is ready at 0.3 s, while the bar needs about a second, so no extra wait is left.
INSTANTIATE_TEST_SUITE_P(
    Platforms, SdkWaitTest,
    ::testing::Values(WaitCase{"phone_never_ready", RuntimePlatform::Android, -1, 1.0, false},
                      WaitCase{"iphone_never_ready", RuntimePlatform::IPhone, -1, 1.0, false},
                      WaitCase{"desktop_never_ready", RuntimePlatform::Desktop, -1, 0.5, false},
                      // Ready long before the bar is full: the level comes in on the next frame.
                      WaitCase{"phone_ready_early", RuntimePlatform::Android, 0.3, 1.0 / 120.0, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The time-out lets the level start without the SDK, but the start-up component goes on watching
// for it. When it becomes ready during play, the delayed report and the remote value must still
// arrive.
TEST_F(ShellTest, SdkReadyLaterStillReportsAndReadsTheRemoteOption) {
    services::Config config = baseline_;
    config.sdkReadyDelay = -1;
    config.remote["GameOpt5"] = 1;
    services::Configure(config);
    Application::SetPlatform(RuntimePlatform::IPhone);
    ASSERT_TRUE(SceneManager::LoadScene(0));
    ASSERT_TRUE(RunUntilScene("Level_1", 3.0));
    SdkInit* sdk = SdkInit::instance;
    ASSERT_NE(sdk, nullptr);
    // Before the SDK is ready the options hold their local defaults. The remote configuration
    // already contains 1 for the last one, so reading 0 here shows that it has not been fetched
    // early.
    EXPECT_EQ(sdk->GameOpt, 1);
    EXPECT_EQ(sdk->GameOpt3, 6);
    EXPECT_EQ(sdk->GameOpt4, 5);
    EXPECT_EQ(sdk->GameOpt5, 0);
    services::SetSdkReady();
    Frames(2);
    EXPECT_TRUE(sdk->initok);
    EXPECT_EQ(sdk->GameOpt5, 1);
    EXPECT_EQ(Publisher::CountReports(PublisherReport::Kind::LevelStarted), 1);
}

// With the flag off, a level loaded with no start-up component present must go back to the loading
// scene, which creates the component and then brings the level in again.
TEST_F(ShellTest, ALevelStartedAloneBootsThroughTheLoadingScene) {
    SdkInit::headlessLevelsStandAlone = false;
    ASSERT_TRUE(SceneManager::LoadScene(1));
    Frames(2);
    EXPECT_EQ(ActiveScene(), "Loading");
    EXPECT_NE(SdkInit::instance, nullptr);
    EXPECT_TRUE(RunUntilScene("Level_1", 3.0));
    EXPECT_NE(GameManager::instance, nullptr);
}

struct CanvasCase {
    int w, h;
    Vector2 expected;
};

void PrintTo(const CanvasCase& c, std::ostream* os) { *os << c.w << "x" << c.h; }

class CanvasScaleTest : public ShellTest, public ::testing::WithParamInterface<CanvasCase> {};

// The height divided by the width decides. Below 1.48 the canvas takes the screen's own size as
// its reference: 1560/1080 is about 1.44 and 2048/1536 about 1.33. 2340/1080 is about 2.17 and
// keeps the 1080 by 1920 it was created with.
TEST_P(CanvasScaleTest, WideScreensUseTheirOwnResolution) {
    const CanvasCase& c = GetParam();
    Screen::SetSize(c.w, c.h);
    Canvas* canvas = UI::CreateCanvas("UI", {1080, 1920}, 0.5f);
    auto* scale = canvas->gameObject()->AddComponent<AutoCanvasScale>();
    // The scaler is assigned before the first frame runs, so the component has it when it makes
    // its choice.
    scale->canvasScaler = canvas->GetComponent<CanvasScaler>();
    Frames(1);
    EXPECT_EQ(scale->canvasScaler->referenceResolution, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Screens, CanvasScaleTest,
                         ::testing::Values(CanvasCase{1080, 1560, {1080, 1560}},
                                           CanvasCase{1080, 2340, {1080, 1920}},
                                           CanvasCase{1536, 2048, {1536, 2048}},
                                           CanvasCase{1000, 1480, {1080, 1920}}));  // exactly 1.48 keeps it

// Tests the pure choice of an index first, then the component that shows the picture. The two
// differ on duplicates: the index is that of the first winner, while the picture shown belongs to
// the last entry with the same value.
TEST_F(ShellTest, SplashPicksTheClosestRatioAndTheFirstOnTies) {
    struct Case {
        std::vector<float> ratios;
        float ratio;
        int index;
    } cases[] = {{{1.5f, 2.0f}, 1.75f, 0},
                 {{2.0f, 1.5f}, 1.75f, 0},
                 {{1.333f, 1.777f, 2.166f}, 2.1f, 2},
                 {{1.333f, 1.777f, 2.166f}, 0.5f, 0},
                 {{}, 1.0f, -1}};
    // 1.75 lies 0.25 from both 1.5 and 2.0, so index 0 must win whichever of them comes first. For
    // 2.1 the nearest entry is 2.166, at index 2. An empty list gives -1, which callers must not
    // use as an index.
    for (const Case& c : cases) EXPECT_EQ(AutoSplashScreen::Closest(c.ratios, c.ratio), c.index) << c.ratio;

    // The loading scene's splash for this screen, and every entry equal to the winner shown.
    Screen::SetSize(1080, 2340);
    ASSERT_TRUE(SceneManager::LoadScene(0));
    Frames(1);
    auto* splash = engine::FindByPath("LoadingUI/Splash")->GetComponent<AutoSplashScreen>();
    ASSERT_NE(splash, nullptr);
    ASSERT_TRUE(splash->splashImg->sprite);
    // 2340/1080 is about 2.167, which selects the third picture.
    EXPECT_EQ(splash->splashImg->sprite->name, "splash_3");
    Frames(3);
    EXPECT_FLOAT_EQ(splash->splashImg->color.a, 1.0f) << "faded in";
    // The ratios are replaced while the pictures stay, so the entries still match pictures one to
    // three by position. At 1.75 all three are 0.25 away; at 1.6 the middle entry is nearest, with
    // a distance of 0.1.
    splash->arrayfloats = {2.0f, 1.5f, 2.0f};
    splash->InitSplash(1.75f);
    EXPECT_EQ(splash->splashImg->sprite->name, "splash_3")
        << "entries 1 and 3 hold the winning 2.0; the last shows";
    splash->InitSplash(1.6f);
    EXPECT_EQ(splash->splashImg->sprite->name, "splash_2");
}

// ---- the mode director ---------------------------------------------------------------------------

namespace {

// The smallest level the director can drive: a wallet, a (stopped) line, the director with its
// interface objects, and hooks that record what the director asked of the others.
class DirectorTest : public ShellTest {
protected:
    // Stored values are written before the components are created, and the interface references
    // are filled before the first frame, so the director has everything when it starts. Derived
    // tests begin one frame later, with the line found and the pulse count at zero.
    void SetUp() override {
        ShellTest::SetUp();
        Prefs::SetInt("Level_map", 1);
        // The balance is kept as text, not as an integer. 1000 is the starting sum that the entry
        // price checks subtract from.
        Prefs::SetString("Money", "1000");
        GameObject* lineGo = GameObject::Create("Line");
        line = lineGo->AddComponent<DollorSpawnMove>();
        line->SetEnabled(false);  // no belt: only its skill flags matter here
        GameObject* managers = GameObject::Create("Managers");
        wallet = managers->AddComponent<SaveManager>();
        gm = managers->AddComponent<GameManager>();
        // Each object starts in the state it has during normal play on the line: side games, their
        // cameras and their panels off; the ordinary interface and the entry buttons on.
        auto object = [](const char* name, bool active) {
            GameObject* go = GameObject::Create(name);
            go->SetActive(active);
            return go;
        };
        gm->taptospeed = object("taptospeed", false);
        gm->cupGame = object("cupGame", false);
        gm->countGame = object("countGame", false);
        gm->cutUI = object("cutUI", true);
        gm->cupgameUI = object("cupgameUI", false);
        gm->countgameUI = object("countgameUI", false);
        gm->cupCam = object("cupCam", false);
        gm->countCam = object("countCam", false);
        gm->付玩法 = object("付玩法", false);
        gm->数钱btn = object("数钱btn", true);
        gm->countPanel = object("countPanel", false);
        gm->countGame_adBtn = object("adBtn", false);
        gm->countGame_freeBtn = object("freeBtn", true);
        gm->countUnlocV = object("countUnlocV", true);
        gm->upgradebtns = object("upgradebtns", true);
        gm->text2 = GameObject::Create("text2")->AddComponent<Text>();
        gm->text3 = GameObject::Create("text3")->AddComponent<Text>();
        gm->animCupIcon = GameObject::Create("cupIcon")->AddComponent<Animator>();
        gm->countImg = GameObject::Create("countImg")->AddComponent<Image>();
        gm->countSps = {UI::SolidSprite(Color::black()), UI::SolidSprite(Color::white())};

        // These listeners only record. They answer no request, so a test that needs a price or a
        // permission adds its own handler.
        gm->cupRoundStarted.Add([this](std::int64_t price) { cupStakes.push_back(price); });
        gm->tapHintShown.Add([this] { ++tapHints; });
        gm->cupAvailableAgain.Add([this] { ++cupAgain; });
        MissionCounters::added.Add([this](const std::string& kind, int) { missions.push_back(kind); });
        Frames(1);
        ASSERT_EQ(GameManager::instance, gm);
        // The test never assigns this reference, so a match proves that the director found the
        // line by itself.
        ASSERT_EQ(gm->dollorSpawnMove.get(), line);
        MultiHaptic::ResetPulses();
    }
    static bool Active(const Ref<GameObject>& go) { return go && go->activeSelf(); }

    DollorSpawnMove* line = nullptr;
    SaveManager* wallet = nullptr;
    GameManager* gm = nullptr;
    std::vector<std::int64_t> cupStakes;
    std::vector<std::string> missions;
    int tapHints = 0, cupAgain = 0;
};

}  // namespace

// Hours are dropped, not carried into the minutes: 3725 s is 1 h 2 min 5 s and shows as 02:05, and
// a full hour shows as 00:00. Fractions are cut off, so 179.99 is still 02:59.
TEST(ToTimeFormat, MinutesAndSecondsWithoutHours) {
    struct Case {
        float seconds;
        const char* text;
    } cases[] = {{3725, "02:05"}, {185, "03:05"},  {180, "03:00"},  {179.99f, "02:59"},
                 {0, "00:00"},    {3600, "00:00"}, {59.5f, "00:59"}};
    for (const Case& c : cases) EXPECT_EQ(GameManager::ToTimeFormat(c.seconds), c.text) << c.seconds;
}

struct StartCase {
    RuntimePlatform platform;
    int height;
    float scale;
    float barY;
};

void PrintTo(const StartCase& c, std::ostream* os) {
    *os << "platform " << static_cast<int>(c.platform) << ", height " << c.height;
}

class DirectorStartTest : public ShellTest, public ::testing::WithParamInterface<StartCase> {};

// Builds a director with only the references this start-up needs. Render scale depends on platform
// and screen height, the height of the button bar on platform alone.
TEST_P(DirectorStartTest, RenderScaleAndButtonBarFollowThePlatform) {
    const StartCase& c = GetParam();
    Application::SetPlatform(c.platform);
    Screen::SetSize(c.height / 2, c.height);
    // Set before the director exists, because the unlocked picture is chosen at start from this
    // key.
    Prefs::SetInt("unlock50", 1);
    GameObject* bar = GameObject::Create("upgradebtns");
    auto* gm = GameObject::Create("Managers")->AddComponent<GameManager>();
    gm->upgradebtns = bar;
    gm->countImg = GameObject::Create("countImg")->AddComponent<Image>();
    gm->countSps = {UI::SolidSprite(Color::black()), UI::SolidSprite(Color::white())};
    Frames(1);
    EXPECT_FLOAT_EQ(gm->ratesize, c.scale);
    EXPECT_FLOAT_EQ(Application::renderScale(), c.scale);
    EXPECT_FLOAT_EQ(bar->transform()->localPosition().y, c.barY);
    EXPECT_EQ(gm->countImg->sprite, gm->countSps[1]) << "unlocked look";
    // The default of -1 tells a key written as 0 from a key that is missing, so this checks that
    // the start creates it.
    EXPECT_EQ(Prefs::GetInt("pingjia_1", -1), 0);
    EXPECT_EQ(Time::targetFrameRate(), 120);
}

// The Android heights lie on both sides of the step from 0.8 to 0.65, and the iPhone heights on
// both sides of the step from 0.9 to 0.75.
INSTANTIATE_TEST_SUITE_P(Platforms, DirectorStartTest,
                         ::testing::Values(StartCase{RuntimePlatform::Desktop, 1280, 0.8f, -85},
                                           StartCase{RuntimePlatform::Android, 3000, 0.8f, -85},
                                           StartCase{RuntimePlatform::Android, 3200, 0.65f, -85},
                                           StartCase{RuntimePlatform::IPhone, 2436, 0.9f, -17},
                                           StartCase{RuntimePlatform::IPhone, 3001, 0.75f, -17}));

// One frame is about 0.0083 s. The first pulse locks the gate for 0.05 s, or 6 frames, and the
// second for 0.1 s, or 12 frames, so the calls are placed just inside and just outside each lock.
TEST_F(DirectorTest, HapticGateFiresAtMostOncePerLockTime) {
    gm->Haptic(1);
    gm->Haptic(1);
    EXPECT_EQ(MultiHaptic::Pulses(), 1);
    Frames(4);  // 0.033 s: the first lock lasts 0.05 s
    // This refused call must not restart the lock. The next one comes 8 frames after the first
    // pulse but only 4 after this call, and it has to get through.
    gm->Haptic(1);
    EXPECT_EQ(MultiHaptic::Pulses(), 1);
    Frames(4);
    gm->Haptic(1);
    EXPECT_EQ(MultiHaptic::Pulses(), 2);
    Frames(10);  // 0.083 s of the 0.1 s lock
    gm->Haptic(1);
    EXPECT_EQ(MultiHaptic::Pulses(), 2);
    Frames(4);
    gm->Haptic(1);
    EXPECT_EQ(MultiHaptic::Pulses(), 3);

    // Silent during the cup challenge, and with vibration off (here and everywhere else).
    Frames(20);
    gm->cuping = true;
    gm->Haptic(1);
    EXPECT_EQ(MultiHaptic::Pulses(), 3);
    gm->cuping = false;
    Prefs::SetInt("Haptic", 0);
    gm->Haptic(1);
    gm->点击加速();
    // This call goes round the director's gate, so it shows that the pulse itself checks the
    // setting.
    MultiHaptic::HapTic(2);
    EXPECT_EQ(MultiHaptic::Pulses(), 3);
}

struct TapCase {
    const char* name;
    bool turbo;
    float tapScale;
    float afterScale;
};

void PrintTo(const TapCase& c, std::ostream* os) { *os << c.name; }

class TapSpeedTest : public DirectorTest, public ::testing::WithParamInterface<TapCase> {};

// 0.4 real seconds are 48 frames. The second tap comes after 30 of them; 46 frames later the
// speed-up must still run, although 76 have passed since the first tap, and at 50 frames it must
// be over.
TEST_P(TapSpeedTest, ATapSpeedsUpForPointFourRealSeconds) {
    const TapCase& c = GetParam();
    line->技能3生效 = c.turbo;
    // The turbo case starts at 3.5, the scale it must keep throughout. A tap must not lower it to
    // 2, and the end of the tap must not reset it to 1.
    if (c.turbo) Time::SetTimeScale(3.5f);
    gm->点击加速();
    EXPECT_TRUE(gm->speedUping);
    EXPECT_FLOAT_EQ(Time::timeScale(), c.tapScale);
    EXPECT_EQ(MultiHaptic::Pulses(), 1);
    Frames(30);  // 0.25 real s; a second tap restarts the 0.4 s, it does not add up
    gm->点击加速();
    // A tap sets the remaining time to 0.4 again. Adding it to what was left would give about
    // 0.55.
    EXPECT_FLOAT_EQ(gm->当前剩余增速时长, 0.4f);
    Frames(46);
    EXPECT_TRUE(gm->speedUping) << "0.383 real s after the last tap";
    EXPECT_FLOAT_EQ(Time::timeScale(), c.tapScale);
    Frames(4);
    EXPECT_FALSE(gm->speedUping);
    EXPECT_FLOAT_EQ(Time::timeScale(), c.afterScale);
}

INSTANTIATE_TEST_SUITE_P(Skills, TapSpeedTest,
                         ::testing::Values(TapCase{"plain", false, 2.0f, 1.0f},
                                           TapCase{"turbo", true, 3.5f, 3.5f}),
                         [](const auto& info) { return std::string(info.param.name); });

struct IgnoredTapCase {
    const char* name;
    int blocker;  // 0 count-money game, 1 auto click, 2 rewarded video on screen
};

void PrintTo(const IgnoredTapCase& c, std::ostream* os) { *os << c.name; }

class IgnoredTapTest : public DirectorTest, public ::testing::WithParamInterface<IgnoredTapCase> {};

// Each blocker must make a tap have no effect at all: no speed-up, no change of time scale and no
// pulse.
TEST_P(IgnoredTapTest, TapsLeaveTheTimeScaleAlone) {
    switch (GetParam().blocker) {
        case 0:
            gm->countgameing = true;
            break;
        case 1:
            line->技能1生效 = true;
            break;
        case 2:
            Ads::ShowRewardedVideo("test");
            // The video counts as being on screen only after a frame has run, so the assertion
            // makes sure the blocker is really in place before the tap.
            Frames(1);
            ASSERT_TRUE(Ads::IsShowingFullScreen());
            Time::SetTimeScale(0.0f);  // the video freezes the game
            break;
    }
    float before = Time::timeScale();
    gm->点击加速();
    EXPECT_FALSE(gm->speedUping);
    EXPECT_FLOAT_EQ(Time::timeScale(), before);
    EXPECT_EQ(MultiHaptic::Pulses(), 0);
    // The director also manages the time scale from frame to frame. With the video case's scale of
    // 0, these ten frames would reveal an update that sets it back to 1.
    Frames(10);
    EXPECT_FLOAT_EQ(Time::timeScale(), before) << "and the director does not take it back either";
}

INSTANTIATE_TEST_SUITE_P(Blockers, IgnoredTapTest,
                         ::testing::Values(IgnoredTapCase{"count_money_game", 0},
                                           IgnoredTapCase{"auto_click", 1},
                                           IgnoredTapCase{"ad_on_screen", 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// Checks both sides of the limit, at 24.9 s and 25.1 s. The hint is announced once when it
// appears, and a tap hides it and puts the idle time back to zero.
TEST_F(DirectorTest, TheTapHintComesAfterTwentyFiveSecondsWithoutATap) {
    Seconds(24.9);
    EXPECT_FALSE(Active(gm->taptospeed));
    Seconds(0.2);
    EXPECT_TRUE(Active(gm->taptospeed));
    EXPECT_EQ(tapHints, 1) << "announced with it: the line pops its auto-click offer";
    Seconds(30);
    EXPECT_EQ(tapHints, 1) << "no count while the hint shows";
    gm->点击加速();
    EXPECT_FALSE(Active(gm->taptospeed));
    EXPECT_FLOAT_EQ(gm->tipTime, 0.0f);
}

// 40 s in the cup challenge is well beyond the 25 s limit, so a count that went on during the side
// game would show the hint here.
TEST_F(DirectorTest, TheTapHintWaitsWhileASideGameIsOnScreen) {
    gm->GoToCupChallengeFree();
    Seconds(40);
    EXPECT_FALSE(Active(gm->taptospeed));
    EXPECT_EQ(tapHints, 0);
    gm->BackToNormalGame();
    // The way out takes time, and the cup flag drops only at its end. The wait has to pass that
    // point, since the count runs on the line.
    Seconds(1.5);
    EXPECT_FALSE(gm->cuping);
    Seconds(25);
    EXPECT_TRUE(Active(gm->taptospeed)) << "counted again on the line";
    EXPECT_EQ(tapHints, 1);
}

// The price is what the listener answers, the stake what the round must really start with. A stake
// of 0 marks a refused entry, and then the interface delay is not used.
struct CupCase {
    const char* name;
    bool paid;
    bool canPlay;
    std::int64_t price;
    std::int64_t stake;  // 0: no round
    float uiAfter;
};

void PrintTo(const CupCase& c, std::ostream* os) { *os << c.name; }

class CupEntryTest : public DirectorTest, public ::testing::WithParamInterface<CupCase> {};

// A paid entry asks the listeners for permission and a price. A price of zero or below is replaced
// by 100, which is both charged and staked; a refusal leaves money, interface and mode as they
// were. The free entry starts even when the listener answers no, stakes 100 and charges nothing.
TEST_P(CupEntryTest, EntryTakesThePriceOrOneHundred) {
    const CupCase& c = GetParam();
    // The listener answers by changing the request it is given by reference, and the director then
    // acts on the changed fields. Capturing the case by reference is fine because the parameter
    // outlives the test body.
    gm->cupEntryRequested.Add([&c](CupEntryRequest& r) {
        r.allowed = c.canPlay;
        r.price = c.price;
    });
    if (c.paid)
        gm->GoToCupChallenge();
    else
        gm->GoToCupChallengeFree();
    if (c.stake == 0) {
        EXPECT_FALSE(gm->cuping);
        EXPECT_TRUE(cupStakes.empty());
        EXPECT_EQ(wallet->MyMoney(), 1000);
        EXPECT_TRUE(Active(gm->cutUI));
        return;
    }
    EXPECT_EQ(cupStakes, std::vector<std::int64_t>{c.stake});
    // From 1000, a price of 156 leaves 844 and a replaced price leaves 900. The free entry leaves
    // the full sum although its round has a stake of 100.
    EXPECT_EQ(wallet->MyMoney(), c.paid ? 1000 - c.stake : 1000);
    EXPECT_TRUE(gm->cuping);
    EXPECT_FALSE(Active(gm->cutUI));
    EXPECT_TRUE(Active(gm->cupGame));
    EXPECT_TRUE(Active(gm->cupCam));
    EXPECT_FLOAT_EQ(gm->animCupIcon->speed, 0.0f);
    EXPECT_EQ(Analytics::Count("Enter_NewMode"), 1);
    EXPECT_EQ(MultiHaptic::Pulses(), c.paid ? 1 : 0);
    // Looks 0.05 s before and 0.05 s after the expected moment, so the round's interface may
    // appear neither early nor late: at about 2.0 s for a paid entry and 1.1 s for a free one.
    Seconds(c.uiAfter - 0.05);
    EXPECT_FALSE(Active(gm->cupgameUI));
    Seconds(0.1);
    EXPECT_TRUE(Active(gm->cupgameUI));
}

INSTANTIATE_TEST_SUITE_P(Prices, CupEntryTest,
                         ::testing::Values(CupCase{"paid_zero_price", true, true, 0, 100, 2.0f},
                                           CupCase{"paid_negative_price", true, true, -7, 100, 2.0f},
                                           CupCase{"paid_price", true, true, 156, 156, 2.0f},
                                           CupCase{"paid_not_allowed", true, false, 156, 0, 0},
                                           CupCase{"free_without_the_line", false, false, 0, 100, 1.1f}),
                         [](const auto& info) { return std::string(info.param.name); });

// The way out uses game time and the cool-down real time, so the test slows the game to half speed
// to tell them apart. The cool-down is 180 real seconds from the call that leaves, not from the
// moment the scene is hidden.
TEST_F(DirectorTest, LeavingTheCupChallengeStartsItsRealTimeCoolDown) {
    gm->GoToCupChallengeFree();
    Seconds(1.5);
    Time::SetTimeScale(0.5f);  // the cool-down counts real time whatever the scale
    line->技能3生效 = true;    // keeps the director from resetting the scale
    gm->BackToNormalGame();
    EXPECT_TRUE(gm->cupcolding);
    // Camera and round interface go off at once, while the cup objects and the flag stay until the
    // hiding is finished.
    EXPECT_FALSE(Active(gm->cupCam));
    EXPECT_FALSE(Active(gm->cupgameUI));
    EXPECT_TRUE(gm->cuping) << "until the scene is hidden";
    Seconds(2.5);  // 1.25 s of game time
    EXPECT_FALSE(gm->cuping);
    EXPECT_TRUE(Active(gm->cutUI));
    EXPECT_FALSE(Active(gm->cupGame));
    EXPECT_EQ(missions, std::vector<std::string>{"m_playcups"});
    // 180 minus 2.5 is 177.5, shown as 02:57. Counted in game time, only 1.25 s would have gone
    // and the label would read 02:58.
    EXPECT_EQ(gm->text2->text(), "02:57");
    // This brings the total to 179.5 s, just short of the end. The next second passes it, clears
    // the label and announces the cup once.
    Seconds(177.0);
    EXPECT_TRUE(gm->cupcolding);
    EXPECT_EQ(cupAgain, 0);
    Seconds(1.0);
    EXPECT_FALSE(gm->cupcolding);
    EXPECT_EQ(gm->text2->text(), "");
    EXPECT_EQ(cupAgain, 1);
    EXPECT_FLOAT_EQ(gm->animCupIcon->speed, 3.5f);
}

// The panel stays shut only when level 1 meets a missing unlock. Either the unlock or a later
// level is enough to open it.
struct CountPanelCase {
    int level;
    int unlock50;
    bool opens;
};

void PrintTo(const CountPanelCase& c, std::ostream* os) {
    *os << "level " << c.level << ", unlock50 " << c.unlock50;
}

class CountPanelTest : public DirectorTest, public ::testing::WithParamInterface<CountPanelCase> {};

// A locked panel must do nothing visible or countable: no objects switched on, no event sent and
// no pulse.
TEST_P(CountPanelTest, TheCountMoneyPanelIsLockedOnLevelOneOnly) {
    const CountPanelCase& c = GetParam();
    Prefs::SetInt("Level_map", c.level);
    Prefs::SetInt("unlock50", c.unlock50);
    gm->打开数钱面板();
    EXPECT_EQ(Active(gm->countPanel), c.opens);
    EXPECT_EQ(Active(gm->countGame), c.opens);
    EXPECT_EQ(Analytics::Count("C_CountingMoney"), c.opens ? 1 : 0);
    EXPECT_EQ(MultiHaptic::Pulses(), c.opens ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Levels, CountPanelTest,
                         ::testing::Values(CountPanelCase{1, 0, false}, CountPanelCase{1, 1, true},
                                           CountPanelCase{2, 0, true}, CountPanelCase{4, 0, true}));

// Follows one whole round: free entry, play, return, cool-down and free entry again. During the
// cool-down the free button is replaced by the video button and the label counts down from 180 s,
// starting when the player leaves.
TEST_F(DirectorTest, AfterTheCountMoneyGameOnlyTheVideoEntryUntilTheCoolDownEnds) {
    Prefs::SetInt("unlock50", 1);
    Prefs::SetInt("Level_map", 2);
    // Starts at -1 so that an announcement of false, stored as 0, differs from no announcement at
    // all.
    int gaming = -1;
    gm->countMoneyModeChanged.Add([&gaming](bool on) { gaming = on; });
    // The stored keys were changed after the director started, so it needs a frame to show the
    // unlocked state.
    Frames(1);
    EXPECT_EQ(gm->text3->text(), "Play");
    EXPECT_FALSE(Active(gm->countUnlocV));
    gm->打开数钱面板();
    gm->GoToCountMoney_Game_Free();
    EXPECT_TRUE(gm->countgameing);
    EXPECT_EQ(gaming, 1);
    EXPECT_FALSE(Active(gm->countPanel));
    EXPECT_TRUE(Active(gm->countGame));
    EXPECT_FALSE(Active(gm->cutUI));
    EXPECT_FALSE(Active(gm->数钱btn));
    EXPECT_EQ(Analytics::Count("Free_CountingMoney"), 1);
    EXPECT_EQ(Analytics::Count("Enter_CountMoney"), 1);
    Seconds(1.25);
    EXPECT_TRUE(Active(gm->countgameUI));

    gm->BackToNormalGame_Count();
    Seconds(1.25);
    EXPECT_FALSE(gm->countgameing);
    EXPECT_EQ(gaming, 0);
    EXPECT_TRUE(Active(gm->cutUI));
    EXPECT_FALSE(Active(gm->countGame));
    EXPECT_EQ(missions, std::vector<std::string>{"m_playcounts"});
    EXPECT_FALSE(Active(gm->countGame_freeBtn));
    EXPECT_TRUE(Active(gm->countGame_adBtn));
    Seconds(170);
    EXPECT_FALSE(Active(gm->countGame_freeBtn)) << "still cooling down";
    // 1.25 s and 170 s have passed since leaving, so 180 minus 171.25 leaves 8.75, shown as 00:08.
    // The following 9 s go past the end.
    EXPECT_EQ(gm->text3->text(), "00:08");
    Seconds(9);
    EXPECT_TRUE(Active(gm->countGame_freeBtn));
    EXPECT_FALSE(Active(gm->countGame_adBtn));
    EXPECT_EQ(gm->text3->text(), "Play");

    // The video entry sends its events whether or not a video is there.
    gm->GoToCountMoney_Game_AD();
    EXPECT_EQ(Analytics::Count("RV_CountingMoney"), 1);
    EXPECT_EQ(Analytics::Count("Enter_CountMoney"), 2);
}

// Ordinary cash labels are dropped while the count-money game runs, and that game has its own
// call, which still shows one. The two also differ in scale, 0.6 against 0.8.
TEST_F(DirectorTest, FloatingLabelsStayAwayFromTheCountMoneyGame) {
    gm->poolableText = line_assets::CashLabelTemplate();
    Transform* note = GameObject::Create("note")->transform();
    // Collects the labels anew on each call, so the counts reflect what exists at that moment.
    auto labels = [] {
        std::vector<Waiting*> all;
        FindObjectsOfType(all);
        return all;
    };
    gm->AddCashAndShowUI(note, "5");
    ASSERT_EQ(labels().size(), 1u);
    EXPECT_EQ(labels()[0]->label->text(), "$5");
    EXPECT_FLOAT_EQ(labels()[0]->transform()->localScale().x, 0.6f);
    gm->countgameing = true;
    gm->AddCashAndShowUI(note, "5");
    EXPECT_EQ(labels().size(), 1u);
    gm->AddCashAndShowUI_CountGame(note, "20");
    auto all = labels();
    ASSERT_EQ(all.size(), 2u);
    // The lookup's order is not relied on, so the new label is recognised by its text.
    Waiting* counted = all[0]->label->text() == "$20" ? all[0] : all[1];
    EXPECT_FLOAT_EQ(counted->transform()->localScale().x, 0.8f);
    // The game's own labels use a fixed offset and no jitter, so each appears at the same place
    // relative to its note.
    EXPECT_EQ(counted->offset, (Vector3{0.2f, 0.9f, 0}));
    EXPECT_EQ(counted->jitter, Vector3{});
}

// Results for the two steps of the review flow: asking for it and then launching it. The second
// result matters only if the first succeeded.
struct ReviewCase {
    const char* name;
    ReviewErrorCode request, launch;
};

void PrintTo(const ReviewCase& c, std::ostream* os) { *os << c.name; }

class ReviewTest : public DirectorTest, public ::testing::WithParamInterface<ReviewCase> {};

// The prompt is due at 600 s of play time. An advert on screen postpones it by setting the counter
// back to 550; once the prompt has been tried, the stored key ends it for good, and this holds for
// a failed request or launch as well.
TEST_P(ReviewTest, PlayTimePromptWaitsForTheAdAndComesOnce) {
    const ReviewCase& c = GetParam();
    const bool ok = c.request == ReviewErrorCode::NoError && c.launch == ReviewErrorCode::NoError;
    services::SetReviewFailure(c.request, c.launch);
    Ads::ShowRewardedVideo("test");
    Frames(1);
    ASSERT_TRUE(Ads::IsShowingFullScreen());
    // One frame takes 599.995 past 600 with the advert still showing. The counter is set to
    // exactly 550, not lowered by 50, and the second frame then adds 1/120.
    gm->gametimess = 599.995f;
    Frames(2);
    EXPECT_FLOAT_EQ(gm->gametimess, 550.0f + 1.0f / 120.0f) << "refused: the next try is 50 s later";
    EXPECT_EQ(Prefs::GetInt("pingjia_1"), 0);
    ASSERT_TRUE(services::CloseAd());
    // From about 550, 49 s stay just below the limit and the next 2 s cross it, so the key must
    // change between these two checks.
    Seconds(49.0);
    EXPECT_EQ(Prefs::GetInt("pingjia_1"), 0);
    Seconds(2.0);
    // All three cases expect 1 here, including the failing ones: the key records the attempt, not
    // a finished rating.
    EXPECT_EQ(Prefs::GetInt("pingjia_1"), 1);
    Frames(5);
    EXPECT_EQ(services::ReviewDialogShown(),
              c.request == ReviewErrorCode::NoError && c.launch == ReviewErrorCode::NoError);
    if (services::ReviewDialogShown()) {
        EXPECT_TRUE(services::AnswerReview(5));
    }
    // Gives the flow some frames after the answer, since its closing message is logged only when
    // the launch has ended without an error.
    Frames(5);
    EXPECT_EQ(Log::Count("open review over !"), ok ? 1u : 0u);
    EXPECT_EQ(Log::Count("requestFlowOperation:"), c.request != ReviewErrorCode::NoError ? 1u : 0u);
    if (c.request == ReviewErrorCode::ServiceUnavailable) {
        EXPECT_EQ(Log::Count("requestFlowOperation:ServiceUnavailable"), 1u);
    }
    // 700 more seconds are longer than the whole 600 s limit. An unchanged counter shows that
    // counting itself has stopped, not merely that the prompt is suppressed.
    float counted = gm->gametimess;
    Seconds(700);
    EXPECT_FLOAT_EQ(gm->gametimess, counted) << "once shown it never comes back";
    EXPECT_EQ(Prefs::GetInt("pingjia_1"), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Flows, ReviewTest,
    ::testing::Values(ReviewCase{"rated", ReviewErrorCode::NoError, ReviewErrorCode::NoError},
                      ReviewCase{"request_failed", ReviewErrorCode::ServiceUnavailable,
                                 ReviewErrorCode::NoError},
                      ReviewCase{"launch_failed", ReviewErrorCode::NoError, ReviewErrorCode::Internal}),
    [](const auto& info) { return std::string(info.param.name); });

// The start-up component is added by hand here, without the loading scene. The side-mode entry
// must stay hidden until the SDK reports ready, even though the component already exists.
TEST_F(DirectorTest, SdkReadyShowsTheSideModeEntryOnce) {
    GameObject* sdkGo = GameObject::Create("SdkInit");
    SdkInit* sdk = sdkGo->AddComponent<SdkInit>();
    Frames(1);
    EXPECT_FALSE(gm->abok);
    EXPECT_FALSE(Active(gm->付玩法));
    services::SetSdkReady();
    Frames(2);
    ASSERT_TRUE(sdk->initok);
    EXPECT_TRUE(gm->abok);
    EXPECT_TRUE(Active(gm->付玩法));
    // Reports go out once the SDK is ready.
    gm->GoToCountMoney_Game_Free();
    gm->BackToNormalGame_Count();
    EXPECT_EQ(Publisher::CountReports(PublisherReport::Kind::LevelCompleted), 1);
    // The saved level is 1 in this test, so the 3 is a number of the count-money round's own and
    // not the player's level.
    EXPECT_EQ(Publisher::Reports().back().level, 3);
}

// The key and the flag change at once, inside the call, while the scene changes only with the next
// frame. The start-up component must be the same object afterwards, not a new one made by the
// level.
TEST_F(DirectorTest, LevelJumpsWriteTheLevelAndClearTheReloadFlag) {
    EnsureLevelScene(3);
    SdkInit* sdk = GameObject::Create("SdkInit")->AddComponent<SdkInit>();
    sdk->threeLevelNoPop = true;
    gm->回到第三关();
    EXPECT_EQ(Prefs::GetInt("Level_map"), 3);
    EXPECT_FALSE(sdk->threeLevelNoPop);
    Frames(1);
    EXPECT_EQ(ActiveScene(), "Level_3");
    EXPECT_EQ(SdkInit::instance, sdk);
}

// The pulse comes immediately, but the page is looked for one frame later.
TEST_F(DirectorTest, PrivacyOpensThePublisherPage) {
    gm->ShowYINSI();
    EXPECT_EQ(MultiHaptic::Pulses(), 1);
    Frames(1);
    EXPECT_TRUE(Publisher::IsPrivacySettingsShown());
}

// A single listener is enough to replace the default: it is asked once and the publisher's page
// must stay closed.
TEST_F(DirectorTest, APrivacyListenerTakesThePageOverFromThePublisher) {
    int asked = 0;
    gm->privacyRequested.Add([&asked] { ++asked; });
    gm->ShowYINSI();
    Frames(1);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(Publisher::IsPrivacySettingsShown());
}

// Whoever sits above the director hears each step of a mode change, in the order of the steps,
// with the director's flags as they are at that moment.
TEST_F(DirectorTest, SideGameStepsAreAnnouncedInOrder) {
    std::vector<std::string> heard;
    // Adds the director's flags to each entry at the moment of the call, so the expected list also
    // fixes whether a flag changes before or after its announcement.
    auto note = [&](std::string what) {
        heard.push_back(what + (gm->cuping ? " cuping" : "") + (gm->countgameing ? " counting" : ""));
    };
    gm->playfieldTapped.Add([&] { note("tapped"); });
    gm->playerTouched.Add([&] { note("touched"); });
    // Only the paid flag tells the listener which kind of entry it is. The price of 40 becomes
    // both the stake announced below and the sum charged.
    gm->cupEntryRequested.Add([&](CupEntryRequest& r) {
        note(r.paid ? "cup asked paid" : "cup asked free");
        r.allowed = true;
        r.price = 40;
    });
    gm->cupEntered.Add([&](bool paid) { note(paid ? "cup entered paid" : "cup entered free"); });
    gm->cupRoundStarted.Add([&](std::int64_t stake) { note("round " + std::to_string(stake)); });
    gm->cupSceneHiding.Add([&] { note("cup hiding"); });
    gm->cupSceneHidden.Add([&] { note("cup hidden"); });
    gm->countMoneyPanelShown.Add([&](bool open) { note(open ? "panel open" : "panel closed"); });
    gm->countMoneyVideoRequested.Add([&] { note("count video"); });
    gm->countMoneyModeChanged.Add([&](bool on) { note(on ? "count on" : "count off"); });
    gm->countMoneyRoundStarted.Add([&] { note("count round"); });
    wallet->balanceChanged.Add([&] { note("paid"); });

    // One tap must give two announcements, first the playfield and then the player.
    gm->点击加速();
    gm->GoToCupChallenge();
    gm->BackToNormalGame();
    Seconds(1.3);
    // The unlock key is not set here, so the level has to be above 1 or the panel would stay shut
    // and its steps would be missing from the list.
    Prefs::SetInt("Level_map", 2);
    gm->打开数钱面板();
    // Nobody grants the video in this test, so this adds only the request to the list. The free
    // entry that follows is what closes the panel and starts the round.
    gm->GoToCountMoney_Game_AD();
    gm->GoToCountMoney_Game_Free();
    gm->BackToNormalGame_Count();
    Seconds(1.3);
    // The cup is entered, the round is announced and only then is the price taken, all before the
    // cup flag is up. It is still up while the scene is hiding and down once it is hidden. The
    // counting flag is already up at "count on" and already down at "count off".
    EXPECT_EQ(heard, (std::vector<std::string>{"tapped", "touched",  // a tap
                                               "cup asked paid", "cup entered paid", "round 40",
                                               "paid",                             // the entry
                                               "cup hiding cuping", "cup hidden",  // the way back
                                               "panel open", "count video", "panel closed",
                                               "count on counting", "count round counting", "count off"}));
    EXPECT_EQ(wallet->MyMoney(), 960);
    EXPECT_EQ(missions, (std::vector<std::string>{"m_playcups", "m_playcounts"}));
}

// ---- settings ------------------------------------------------------------------------------------

TEST_F(DirectorTest, VibrationSwitchWritesTheKeyAndPulsesOnlyWhenOn) {
    Prefs::DeleteKey("Sound");
    Prefs::DeleteKey("Haptic");
    GameObject* panel = GameObject::Create("panel");
    panel->SetActive(false);
    // The keys are checked without running a frame, so the component has to create them as soon as
    // it is added.
    auto* options = gm->gameObject()->AddComponent<OptionManager>();
    EXPECT_EQ(OptionManager::instance, options);
    EXPECT_EQ(Prefs::GetInt("Sound"), 1);
    EXPECT_EQ(Prefs::GetInt("Haptic"), 1);
    options->popDownPanel = panel;
    options->greenToogle = GameObject::Create("switch")->AddComponent<Image>();
    options->whitedot = GameObject::Create("knob")->transform();

    options->OnClickOption();
    EXPECT_TRUE(panel->activeSelf());
    // The knob rests at 36 when vibration is on and at -36 when it is off, with the second and
    // first colour to match.
    EXPECT_FLOAT_EQ(options->whitedot->localPosition().x, 36.0f);
    EXPECT_EQ(options->greenToogle->color, options->colors[1]);
    EXPECT_EQ(MultiHaptic::Pulses(), 1);
    MultiHaptic::ResetPulses();
    // About 0.17 s, so that a gate lock left by opening the panel cannot swallow a pulse counted
    // later.
    Frames(20);

    options->OnClickHaptic();
    EXPECT_EQ(Prefs::GetInt("Haptic"), 0);
    EXPECT_EQ(Analytics::Count("Vibrationswitch_close"), 1);
    EXPECT_EQ(MultiHaptic::Pulses(), 0);
    // The knob slides to its new side, so its position is read only after the movement has had
    // time to finish.
    Seconds(0.2);
    EXPECT_FLOAT_EQ(options->whitedot->localPosition().x, -36.0f);
    EXPECT_EQ(options->greenToogle->color, options->colors[0]);

    options->OnClickHaptic();
    EXPECT_EQ(Prefs::GetInt("Haptic"), 1);
    EXPECT_EQ(Analytics::Count("Vibrationswitch_open"), 1);
    EXPECT_EQ(MultiHaptic::Pulses(), 1);
    Seconds(0.2);
    EXPECT_FLOAT_EQ(options->whitedot->localPosition().x, 36.0f);

    // The sound button pulses through the gate and flips the sound switch.
    options->OnClickSound();
    EXPECT_EQ(MultiHaptic::Pulses(), 2);
    EXPECT_EQ(Prefs::GetInt("Sound"), 0);

    // With this flag set, the panel leaves towards x -200 and is switched off only after the
    // slide. Opening it again must put it back at 0 at once, or it would appear off to the side.
    options->左侧 = true;
    options->HidePanel();
    Seconds(0.3);
    EXPECT_FLOAT_EQ(panel->transform()->localPosition().x, -200.0f);
    EXPECT_FALSE(panel->activeSelf());
    options->OnClickOption();
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_FLOAT_EQ(panel->transform()->localPosition().x, 0.0f);
}

// The pulse and the switch read a missing "Haptic" alike: as on, the value it is created with.
TEST_F(DirectorTest, AMissingHapticKeyIsOnForThePulseAndTheSwitchAlike) {
    Prefs::SetInt("Sound", 1);
    Prefs::DeleteKey("Haptic");
    auto* options = gm->gameObject()->AddComponent<OptionManager>();
    EXPECT_FALSE(Prefs::HasKey("Haptic"));
    options->greenToogle = GameObject::Create("switch")->AddComponent<Image>();
    options->whitedot = GameObject::Create("knob")->transform();
    MultiHaptic::ResetPulses();

    MultiHaptic::HapTic(0);
    EXPECT_EQ(MultiHaptic::Pulses(), 1);
    options->InitSoundAndHaptic();
    EXPECT_FLOAT_EQ(options->whitedot->localPosition().x, 36.0f);
    EXPECT_EQ(options->greenToogle->color, options->colors[1]);

    // The first press must count the missing key as on and write 0. Reading it as off would write
    // 1, and the press would seem to do nothing.
    options->OnClickHaptic();  // on -> off
    // With -1 as the default, a 0 here can only come from a written key.
    EXPECT_EQ(Prefs::GetInt("Haptic", -1), 0);
    EXPECT_EQ(Analytics::Count("Vibrationswitch_close"), 1);
    MultiHaptic::HapTic(0);
    EXPECT_EQ(MultiHaptic::Pulses(), 1);
}

// Uses the interface built by the scene code in place of the fixture's bare objects, and drives it
// through pointer input and button presses. This checks the wiring between the widgets and the
// director.
TEST_F(DirectorTest, TheShellInterfaceTapsTheLineAndOpensTheSettings) {
    Canvas* canvas = UI::CreateCanvas("UIRoot", {1080, 1920}, 0.5f);
    // Kept only to compare addresses: the build must replace the director's hint object with its
    // own and leave that one hidden.
    GameObject* old = gm->taptospeed.get();
    shell_ui::Build(canvas->rectTransform(), gm);
    avatar_scene::BuildPlayfield(canvas->rectTransform());
    Frames(1);
    EXPECT_TRUE(canvas->CompareTag("UIRoot"));
    ASSERT_NE(OptionManager::instance, nullptr);
    EXPECT_NE(gm->taptospeed.get(), old);
    EXPECT_FALSE(Active(gm->taptospeed));
    EXPECT_TRUE(Active(gm->settingBtn));

    // A tap on the playfield speeds the line up.
    Vector2 centre{Screen::width() * 0.5f, Screen::height() * 0.3f};
    // The press and the release each get a frame of their own, so that the input handling sees
    // both halves of the tap.
    Input::PointerDown(0, centre);
    Frames(1);
    Input::PointerUp(0, centre);
    Frames(1);
    EXPECT_TRUE(gm->speedUping);
    EXPECT_FLOAT_EQ(Time::timeScale(), 2.0f);

    // The settings button opens the panel; its switch turns vibration off.
    Frames(60);
    ASSERT_TRUE(gm->settingBtn->GetComponent<Button>()->Press());
    GameObject* panel = engine::FindByPath("UIRoot/SettingPanel");
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->activeSelf());
    ASSERT_TRUE(engine::FindByPath("UIRoot/SettingPanel/Vibration/Switch")->GetComponent<Button>()->Press());
    EXPECT_EQ(Prefs::GetInt("Haptic"), 0);
    ASSERT_TRUE(engine::FindByPath("UIRoot/SettingPanel/Close")->GetComponent<Button>()->Press());
    // Closing slides the panel away before switching it off, so its state is checked after 0.3 s
    // and not straight after the press.
    Seconds(0.3);
    EXPECT_FALSE(panel->activeSelf());
}
