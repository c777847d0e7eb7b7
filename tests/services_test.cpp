// The local service stand-ins: publisher start-up and remote options, rewarded videos,
// interstitials and the banner with their notifications, analytics lines, the store review
// dialog, the unbiased clock against a moved wall clock, haptic pulses, fakes, the settings file
// and command line, and the console commands.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/app.h"
#include "engine/console/commands.h"
#include "fixture.h"
#include "platform/analytics.h"
#include "platform/application.h"
#include "platform/clock.h"
#include "platform/haptics.h"
#include "platform/publisher.h"
#include "platform/review.h"
#include "platform/ui.h"
#include "services/services.h"

namespace fs = std::filesystem;

namespace {

// The directory carries the process id, so two test processes running at once do not share files.
// It is wiped before it is created: a call starts from an empty directory, and a second call with
// the same name deletes what the first one left.
std::string TempDir(const std::string& name) {
    auto dir = fs::temp_directory_path() / ("mintline-services-test-" + std::to_string(getpid())) / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir.string();
}

// A missing file gives an empty vector, because the stream fails at once. The newline that ends
// the last record adds no empty entry, so the size can be compared directly with the number of
// records written.
std::vector<std::string> ReadLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

// Every ad notification as a word, in arrival order.
struct AdLog {
    std::vector<std::string> seen;
    // The listeners capture this, so a log must not be copied or moved, and it must outlive the
    // events raised while they are registered. Words are appended as events arrive, which lets one
    // comparison check both the set of notifications and their order.
    AdLog() {
        // The name is captured as a bare pointer, which is enough because the callers pass string
        // literals.
        auto on = [this](Event<>& e, const char* name) { e.Add([this, name] { seen.push_back(name); }); };
        // Failures carry their code after a colon, so a test can tell a refusal for lack of fill
        // from one for an ad that is already up.
        auto onError = [this](Event<const AdError&>& e, const char* name) {
            e.Add([this, name](const AdError& err) {
                seen.push_back(std::string(name) + ":" + std::to_string(err.code));
            });
        };
        on(Ads::onRewardedOpened, "opened");
        on(Ads::onRewardedClosed, "closed");
        on(Ads::onRewardedStarted, "started");
        on(Ads::onRewardedEnded, "ended");
        Ads::onRewardedRewarded.Add([this](const AdPlacement& p) { seen.push_back("rewarded:" + p.name); });
        Ads::onRewardedClicked.Add([this](const AdPlacement& p) { seen.push_back("clicked:" + p.name); });
        onError(Ads::onRewardedShowFailed, "showfailed");
        Ads::onRewardedAvailabilityChanged.Add(
            [this](bool a) { seen.push_back(a ? "available" : "unavailable"); });
        on(Ads::onInterstitialReady, "i-ready");
        onError(Ads::onInterstitialLoadFailed, "i-loadfailed");
        on(Ads::onInterstitialOpened, "i-opened");
        on(Ads::onInterstitialClosed, "i-closed");
        on(Ads::onInterstitialShowSucceeded, "i-succeeded");
        onError(Ads::onInterstitialShowFailed, "i-showfailed");
        on(Ads::onInterstitialClicked, "i-clicked");
        on(Ads::onBannerLoaded, "b-loaded");
        onError(Ads::onBannerLoadFailed, "b-loadfailed");
        on(Ads::onBannerClicked, "b-clicked");
        on(Ads::onBannerScreenPresented, "b-presented");
        on(Ads::onBannerScreenDismissed, "b-dismissed");
        on(Ads::onBannerLeftApplication, "b-left");
    }
    // The notifications since the last call, availability changes left out.
    std::vector<std::string> Take() {
        // Clearing drops the availability words too, so they cannot turn up in a later call. A
        // test that cares about them reads seen directly, as NoFillMeansNotAvailable does.
        std::vector<std::string> out;
        for (auto& s : seen)
            if (s != "available" && s != "unavailable") out.push_back(s);
        seen.clear();
        return out;
    }
};

using Words = std::vector<std::string>;

class ServicesTest : public EngineTest {
protected:
    void TearDown() override {
        // The base class tears down first, while the test's own configuration is still in force.
        // The default Config then replaces the data directory, delays and remote values the test
        // chose, so they do not leak into the next test of this process.
        EngineTest::TearDown();
        services::Configure(services::Config{});  // back to the test baseline: no files
    }
    // Forcing readiness before Initialize skips the start-up delay, and the one frame delivers the
    // notifications that were posted. A log created before this call therefore already holds
    // "available".
    static void ReadyPublisher() {
        services::SetSdkReady();
        Publisher::Initialize();
        Frames(1);
    }
    // Null counts as not active, so the result of a path lookup can be passed straight in; a panel
    // that was never built and one that is hidden both give false.
    static bool Active(GameObject* go) { return go && go->activeInHierarchy(); }
    // Gives null when the path leads nowhere, which lets a test assert on the button before it
    // presses it.
    static Button* ButtonAt(const std::string& path) {
        GameObject* go = engine::FindByPath(path);
        return go ? go->GetComponent<Button>() : nullptr;
    }
};

// ---- publisher ----

TEST_F(ServicesTest, PublisherBecomesReadyAfterItsDelayInRealTime) {
    // Delays are crossed with time scales to show that the wait is measured in real time. On
    // scaled time, the 0.3 s wait would never end at scale 0 and would be over after 0.075 s at
    // scale 4.
    struct Case {
        double delay;
        float timeScale;
    } cases[] = {{0.3, 1.0f}, {0.3, 0.0f}, {0.3, 4.0f}, {1.0, 0.5f}, {0.0, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE("delay " + std::to_string(c.delay) + " scale " + std::to_string(c.timeScale));
        // The counters below live for one iteration and are captured by reference, so the previous
        // case's listeners have to be gone before the next case runs.
        services::Reset();
        services::Config cfg;
        cfg.sdkReadyDelay = c.delay;
        services::Configure(cfg);
        int loaded = 0, ready = 0;
        Publisher::onLoaded.Add([&] { ++loaded; });
        Publisher::onReady.Add([&] { ++ready; });
        Time::SetTimeScale(c.timeScale);
        Publisher::Initialize();
        Publisher::Initialize();  // a second call changes nothing
        EXPECT_EQ(loaded, 0);     // listeners never run inside the call
        // Rounded rather than truncated, because the division can land just under a whole number.
        // With a step of 1/60 s, for instance, 0.3 s gives 18: after 17 frames the publisher must
        // still be waiting, and the 18th makes it ready.
        const long long frames = std::llround(c.delay / engine::HeadlessStep());
        // The zero delay gives 0 frames and skips this block, since there is no moment before
        // readiness to look at. One frame must then be enough for it to become ready.
        if (frames > 1) {
            Frames(frames - 1);
            EXPECT_EQ(loaded, 1);
            EXPECT_FALSE(Publisher::IsReady());
            EXPECT_EQ(ready, 0);
        }
        Frames(1);
        EXPECT_TRUE(Publisher::IsReady());
        EXPECT_EQ(ready, 1);
        // Running well past the delay shows that neither event repeats, even though Initialize was
        // called twice.
        Frames(200);
        EXPECT_EQ(loaded, 1);
        EXPECT_EQ(ready, 1);
        Time::SetTimeScale(1);
    }
}

TEST_F(ServicesTest, NeverReadyUntilForced) {
    services::Config cfg;
    cfg.sdkReadyDelay = -1;  // --sdk never
    services::Configure(cfg);
    int ready = 0;
    Publisher::onReady.Add([&] { ++ready; });
    Publisher::Initialize();
    // Far longer than the default delay of 0.3 s, so a negative delay that was treated as zero or
    // replaced by the default would show up here.
    Seconds(10);
    EXPECT_FALSE(Publisher::IsReady());
    EXPECT_EQ(ready, 0);
    EXPECT_FALSE(Publisher::IsRewardedVideoAvailable());  // no ads from a publisher that is not ready
    services::SetSdkReady();                              // console "sdk ready"
    // The state flips inside the call, while onReady waits for the next frame. Code that polls
    // IsReady can therefore see the change before the listeners do.
    EXPECT_TRUE(Publisher::IsReady());
    EXPECT_EQ(ready, 0);
    Frames(1);
    EXPECT_EQ(ready, 1);
}

// Forcing readiness early is only remembered: IsReady stays false until the game initialises the
// publisher. After that one frame is enough, with no start-up delay.
TEST_F(ServicesTest, ReadyForcedBeforeInitializeWaitsForIt) {
    services::SetSdkReady();
    Frames(5);
    EXPECT_FALSE(Publisher::IsReady());
    int ready = 0;
    Publisher::onReady.Add([&] { ++ready; });
    Publisher::Initialize();
    Frames(1);
    EXPECT_EQ(ready, 1);
}

TEST_F(ServicesTest, RemoteOptionsAndReports) {
    services::Config cfg;
    cfg.remote["GameOpt5"] = 1;
    services::Configure(cfg);
    EXPECT_EQ(Publisher::GetRemoteInt("GameOpt5", 0), 1);
    // An unknown key gives the caller's fallback, here 7.
    EXPECT_EQ(Publisher::GetRemoteInt("Other", 7), 7);
    // A value set at run time is laid over the configuration without becoming part of it, which is
    // why the Reset at the end of this test brings the fallback back.
    services::SetRemote("Other", -3);
    EXPECT_EQ(Publisher::GetRemoteInt("Other", 7), -3);

    int done = 0;
    Publisher::ReportLevelStarted(2, [&] { ++done; });
    Publisher::ReportLevelCompleted(2, [&] { ++done; });
    Publisher::ReportMissedOpportunity([&] { ++done; });
    // A report without a callback is still recorded. That makes four reports but only three
    // callbacks, and level 2 and level 3 are the two counted as started.
    Publisher::ReportLevelStarted(3);  // no callback
    EXPECT_EQ(done, 0);
    Frames(1);
    EXPECT_EQ(done, 3);
    ASSERT_EQ(Publisher::Reports().size(), 4u);
    EXPECT_EQ(Publisher::CountReports(PublisherReport::Kind::LevelStarted), 2);
    EXPECT_EQ(Publisher::Reports()[1].kind, PublisherReport::Kind::LevelCompleted);
    EXPECT_EQ(Publisher::Reports()[1].level, 2);

    // A long session keeps a bounded window of the newest reports.
    for (int level = 1; level <= 12000; ++level) Publisher::ReportLevelStarted(level);
    // The size is checked as a range, so the test does not fix how many old reports are dropped at
    // a time, only that between 7500 and 10000 remain.
    EXPECT_LE(Publisher::Reports().size(), 10000u);
    EXPECT_GE(Publisher::Reports().size(), 7500u);
    EXPECT_EQ(Publisher::Reports().back().level, 12000);
    // The levels rise by one, so the oldest one kept follows from the size. With 10000 kept it is
    // 2001, with 7500 it is 4501; another value would mean a gap or a wrong end trimmed. The four
    // reports made earlier have long left the window.
    EXPECT_EQ(Publisher::Reports().front().level, 12001 - static_cast<int>(Publisher::Reports().size()));

    services::Reset();  // back to the configured baseline
    EXPECT_EQ(Publisher::GetRemoteInt("GameOpt5", 0), 1);
    EXPECT_EQ(Publisher::GetRemoteInt("Other", 7), 7);
    EXPECT_TRUE(Publisher::Reports().empty());
}

TEST_F(ServicesTest, PrivacyPanelAndCrossPromotion) {
    EXPECT_FALSE(Publisher::IsPrivacySettingsShown());
    Publisher::ShowPrivacySettings();
    ASSERT_TRUE(Publisher::IsPrivacySettingsShown());
    GameObject* body = engine::FindByPath("ServicesOverlay/Privacy/Box/Body");
    ASSERT_NE(body, nullptr);
    // The panel has to name the file in which the analytics lines are stored.
    EXPECT_NE(body->GetComponent<Text>()->text().find("analytics.jsonl"), std::string::npos);
    // The overlay draws above the game's canvases.
    EXPECT_GE(
        services::PrivacyPanel()->transform()->parent()->gameObject()->GetComponent<Canvas>()->sortingOrder,
        10000);
    Button* close = ButtonAt("ServicesOverlay/Privacy/Box/Close");
    ASSERT_NE(close, nullptr);
    // Closing goes through the button in the panel rather than a service call, so the wiring
    // between the two is tested as well.
    EXPECT_TRUE(close->Press());
    EXPECT_FALSE(Publisher::IsPrivacySettingsShown());
    Publisher::ShowPrivacySettings();  // again, the same panel
    EXPECT_TRUE(Publisher::IsPrivacySettingsShown());

    Publisher::ShowCrossPromo();
    EXPECT_TRUE(Publisher::IsCrossPromoShown());
    // The flag and the object in the scene are checked separately, since one could change without
    // the other.
    EXPECT_TRUE(Active(services::CrossPromoPanel()));
    Publisher::HideCrossPromo();
    EXPECT_FALSE(Publisher::IsCrossPromoShown());

    // The panels survive a scene load.
    SceneManager::Register(90, "ServicesTestScene", [](Scene&) { GameObject::Create("Thing"); });
    SceneManager::LoadScene("ServicesTestScene");
    Frames(1);
    EXPECT_TRUE(Publisher::IsPrivacySettingsShown());
}

// ---- rewarded videos ----

TEST_F(ServicesTest, RewardedVideoRunsItsCountdownThenRewardsAndClosesOnce) {
    // The video lasts 5 s. Closing at 5.1 s comes after the countdown, so "ended" and the reward
    // have already arrived and only "closed" is left. Closing at 2.5 s has to produce "ended"
    // itself, and no reward.
    struct Case {
        double closeAfter;  // real seconds after the show
        Words beforeClose, afterClose;
    } cases[] = {
        {5.1, {"ended", "rewarded:Merge_Dollar"}, {"closed"}},
        {2.5, {}, {"ended", "closed"}},  // closed early: no reward notification
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.closeAfter);
        // The previous iteration's log is gone by now, so its listeners must be dropped before
        // another ad notification is raised.
        services::Reset();
        AdLog log;
        ReadyPublisher();
        ASSERT_TRUE(Publisher::IsRewardedVideoAvailable());
        Publisher::ShowRewardedVideo("Merge_Dollar");
        EXPECT_TRUE(log.Take().empty());  // nothing inside the call
        Time::SetTimeScale(0);            // the game freezes while an ad is up
        Frames(1);
        EXPECT_EQ(log.Take(), (Words{"opened", "started"}));
        EXPECT_TRUE(Ads::IsShowingFullScreen());
        EXPECT_FALSE(Publisher::IsRewardedVideoAvailable());
        // The player gets no Close button until the countdown has run out.
        EXPECT_FALSE(Active(engine::FindByPath("ServicesOverlay/AdVideo/Close")));
        // One frame has run since the show, so one step is gone from the 5 s. The time scale is 0
        // here, which proves that the countdown uses real time.
        EXPECT_NEAR(services::AdSecondsLeft(), 5.0 - engine::HeadlessStep(), 1e-6);
        // The frame already run is subtracted, so that the total time since the show comes to
        // closeAfter.
        Seconds(c.closeAfter - engine::HeadlessStep());
        EXPECT_EQ(log.Take(), c.beforeClose);
        // A finished video is closed by its own button. In the early case that button is still
        // hidden, so the test closes the ad through the service instead.
        if (c.closeAfter > 5) {
            Button* close = ButtonAt("ServicesOverlay/AdVideo/Close");
            ASSERT_TRUE(close && Active(close->gameObject()));
            EXPECT_TRUE(close->Press());
        } else {
            // At 2.5 s there are 2.5 s left and the label reads 3: the countdown rounds up, so it
            // does not show 0 while time remains.
            EXPECT_EQ(engine::FindByPath("ServicesOverlay/AdVideo/Countdown")->GetComponent<Text>()->text(),
                      "3");
            EXPECT_TRUE(services::CloseAd());
        }
        EXPECT_FALSE(services::CloseAd());  // only one close
        Frames(1);
        EXPECT_EQ(log.Take(), c.afterClose);
        EXPECT_FALSE(Ads::IsShowingFullScreen());
        EXPECT_FALSE(Active(services::AdOverlay()));
        // Longer than a whole video. If the countdown went on after an early close, its reward
        // would arrive in this stretch.
        Seconds(6);
        EXPECT_TRUE(log.Take().empty());
        Time::SetTimeScale(1);
    }
}

TEST_F(ServicesTest, RewardedCreativeClickAndRefusals) {
    AdLog log;
    ReadyPublisher();
    Publisher::ShowRewardedVideo("Turbo_Mode");
    Frames(1);
    // Throws away "opened" and "started", so the comparison below sees only the click and the
    // refusal.
    log.Take();
    ASSERT_TRUE(ButtonAt("ServicesOverlay/AdVideo/Creative")->Press());
    Publisher::ShowRewardedVideo("Again");  // one at a time
    Frames(1);
    // The click names the placement of the video that is up. The second request changes nothing on
    // screen and is answered with an error code, in the order in which the two happened.
    EXPECT_EQ(log.Take(),
              (Words{"clicked:Turbo_Mode", "showfailed:" + std::to_string(AdError::kAlreadyShowing)}));
}

TEST_F(ServicesTest, NoFillMeansNotAvailable) {
    AdLog log;
    ReadyPublisher();
    // Reads seen instead of calling Take, because the availability words are the subject of this
    // test.
    EXPECT_EQ(log.seen, (Words{"available"}));
    log.seen.clear();
    services::SetFill(AdKind::Rewarded, false);
    EXPECT_FALSE(Publisher::IsRewardedVideoAvailable());
    EXPECT_FALSE(Ads::IsRewardedVideoAvailable());
    Publisher::ShowRewardedVideo("Extra_Cash");
    Frames(1);
    // The refusal was posted by the call, the availability change by the frame after it.
    EXPECT_EQ(log.seen, (Words{"showfailed:" + std::to_string(AdError::kNoFill), "unavailable"}));
    EXPECT_FALSE(Ads::IsShowingFullScreen());
    // A refused show does not even build the overlay.
    EXPECT_EQ(services::AdOverlay(), nullptr);
}

// ---- interstitials and the banner ----

TEST_F(ServicesTest, InterstitialLoadsShowsAndFailsWithoutFill) {
    AdLog log;
    services::SetFill(AdKind::Interstitial, false);
    Ads::LoadInterstitial();
    Ads::LoadInterstitial();  // one pending load, one failure
    Frames(1);
    EXPECT_TRUE(log.Take().empty());  // a failure takes as long as a network would
    // With the single frame above, this is the time within which the failure must arrive. Two load
    // calls while one is pending give one word, not two.
    Seconds(1.0);
    EXPECT_EQ(log.Take(), (Words{"i-loadfailed:" + std::to_string(AdError::kNoFill)}));
    EXPECT_FALSE(Ads::IsInterstitialReady());
    // Showing without a loaded interstitial fails with kNotReady, while the load itself failed
    // with kNoFill. Fill decides whether a load succeeds, and a show depends on that load.
    Ads::ShowInterstitial();
    Frames(1);
    EXPECT_EQ(log.Take(), (Words{"i-showfailed:" + std::to_string(AdError::kNotReady)}));

    services::SetFill(AdKind::Interstitial, true);
    // A failed load does not block the next one. With fill on, the result arrives on the following
    // frame instead of after the simulated network delay.
    Ads::LoadInterstitial();
    Frames(1);
    EXPECT_EQ(log.Take(), (Words{"i-ready"}));
    ASSERT_TRUE(Ads::IsInterstitialReady());
    Ads::ShowInterstitial("auto");
    // The loaded ad is spent inside the call, before "i-opened" is delivered, so a second show in
    // the same frame would find nothing ready.
    EXPECT_FALSE(Ads::IsInterstitialReady());  // used up
    Frames(1);
    EXPECT_EQ(log.Take(), (Words{"i-opened", "i-succeeded"}));
    // By now the Close button must be there, earlier than the 5 s of a rewarded video. The empty
    // log also shows that an interstitial sends no "ended" word.
    Seconds(3.0);
    EXPECT_TRUE(Active(engine::FindByPath("ServicesOverlay/AdVideo/Close")));
    EXPECT_TRUE(log.Take().empty());  // no reward for an interstitial
    EXPECT_TRUE(services::CloseAd());
    Frames(1);
    EXPECT_EQ(log.Take(), (Words{"i-closed"}));
}

TEST_F(ServicesTest, BannerStripAtTheBottom) {
    AdLog log;
    services::SetFill(AdKind::Banner, false);
    Ads::LoadBanner();
    Seconds(1.05);
    EXPECT_EQ(log.Take(), (Words{"b-loadfailed:" + std::to_string(AdError::kNoFill)}));
    // Displaying after a failed load leaves the strip hidden.
    Ads::DisplayBanner();
    EXPECT_FALSE(services::BannerShown());

    services::SetFill(AdKind::Banner, true);
    // Loading and displaying are separate steps, and the strip needs both: after the load alone it
    // is reported as loaded but stays off the screen.
    Ads::LoadBanner(BannerSize::Smart, BannerPosition::Bottom);
    Frames(1);
    EXPECT_EQ(log.Take(), (Words{"b-loaded"}));
    EXPECT_FALSE(services::BannerShown());  // loaded, not yet displayed
    Ads::DisplayBanner();
    ASSERT_TRUE(services::BannerShown());
    // The rectangle is in screen pixels with y counted from the bottom edge, so a strip at the
    // bottom starts at 0 and spans the full width. Its height is only bounded, more than 20 pixels
    // and less than a tenth of the screen, so the layout can change within that.
    Rect r = static_cast<RectTransform*>(services::BannerObject()->transform())->screenRect();
    EXPECT_NEAR(r.y, 0, 0.5f);
    EXPECT_NEAR(r.width, static_cast<float>(Screen::width()), 0.5f);
    EXPECT_GT(r.height, 20);
    EXPECT_LT(r.height, Screen::height() * 0.1f);

    // The strip is pressed first, then the Visit button on the banner's page. The notifications
    // wait for the frame and then arrive together, in the order click, page presented, application
    // left, page dismissed.
    ASSERT_TRUE(ButtonAt("ServicesOverlay/Banner")->Press());
    ASSERT_TRUE(ButtonAt("ServicesOverlay/BannerPage/Visit")->Press());
    Frames(1);
    EXPECT_EQ(log.Take(), (Words{"b-clicked", "b-presented", "b-left", "b-dismissed"}));
    Ads::HideBanner();
    EXPECT_FALSE(services::BannerShown());
    Ads::DisplayBanner();
    EXPECT_TRUE(services::BannerShown());
    // Hiding keeps the loaded banner, so DisplayBanner brings it back. Destroying discards it, and
    // DisplayBanner then does nothing until another load succeeds.
    Ads::DestroyBanner();
    Ads::DisplayBanner();
    EXPECT_FALSE(services::BannerShown());
}

// ---- analytics ----

TEST_F(ServicesTest, AnalyticsLinesLandInTheDataDirectory) {
    std::string dir = TempDir("analytics");
    services::Config cfg;
    cfg.dataDir = dir;
    services::Configure(cfg);
    Analytics::DesignEvent("Click_addseal:3times");
    Analytics::DesignEvent("GameInst_ShowFail", 509);
    // Quotes, a line break and non-ASCII text must all survive the trip to the file. An unescaped
    // line break would split this record and make five lines instead of four.
    Analytics::DesignEvent("Say \"hi\"\n金币", -0.5);
    // Configuring again also empties the events held in memory, which is why the counts at the end
    // know only the event sent after it.
    services::Configure(cfg);  // a restart appends to the same file
    Analytics::DesignEvent("GoTo_NextLevel:2");

    std::vector<std::string> lines = ReadLines(dir + "/analytics.jsonl");
    ASSERT_EQ(lines.size(), 4u);
    struct Expected {
        const char* id;
        bool hasValue;
        double value;
    } expected[] = {{"Click_addseal:3times", false, 0},
                    {"GameInst_ShowFail", true, 509},
                    {"Say \"hi\"\n金币", true, -0.5},
                    {"GoTo_NextLevel:2", false, 0}};
    // The stamps come from the same clock as the game's time. They are compared with a tolerance
    // of 60 s, because the events were written a little before this reading.
    double now = UnbiasedClock::Now();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        // With exceptions turned off, a bad line gives a discarded value, so it fails the
        // assertion on the next line instead of throwing out of the test.
        nlohmann::json j = nlohmann::json::parse(lines[i], nullptr, false);
        ASSERT_FALSE(j.is_discarded());
        // A record has three keys, id, time and value. An event without a value writes null rather
        // than leaving the key out, so readers of the file can rely on one shape.
        EXPECT_EQ(j.size(), 3u);
        EXPECT_EQ(j["id"], expected[i].id);
        ASSERT_TRUE(j["time"].is_number());
        EXPECT_NEAR(j["time"].get<double>(), now, 60);
        if (expected[i].hasValue)
            EXPECT_EQ(j["value"].get<double>(), expected[i].value);
        else
            EXPECT_TRUE(j["value"].is_null());
    }
    // In memory since the last reset: the one event after the restart.
    EXPECT_EQ(Analytics::Count("GoTo_NextLevel:2"), 1);
    EXPECT_EQ(Analytics::Count("GameInst_ShowFail"), 0);
    ASSERT_NE(Analytics::Last(), nullptr);
    EXPECT_EQ(Analytics::Last()->id, "GoTo_NextLevel:2");
    EXPECT_FALSE(Analytics::Last()->value.has_value());
}

TEST_F(ServicesTest, AnalyticsWithoutDataDirectoryStaysInMemory) {
    std::string dir = TempDir("analytics-none");
    // The process moves into the empty directory, so a file written to a relative path would be
    // caught by the is_empty check below.
    fs::current_path(dir);  // nothing may land in the working directory either
    Analytics::DesignEvent("A");
    Analytics::DesignEvent("A", 2);
    EXPECT_EQ(Analytics::Count("A"), 2);
    EXPECT_EQ(Analytics::Events()[1].value, 2.0);
    EXPECT_TRUE(fs::is_empty(dir));
    // The working directory is shared by the whole process, so it is moved off the test's own
    // directory before other tests run.
    fs::current_path(fs::temp_directory_path());
}

// A long session: memory holds a bounded window of the newest events, the file every one.
TEST_F(ServicesTest, AnalyticsMemoryStaysBoundedWhileTheFileGetsEveryEvent) {
    std::string dir = TempDir("analytics-long");
    services::Config cfg;
    cfg.dataDir = dir;
    services::Configure(cfg);
    // Two and a half times the limit of 10000, so the window has to be trimmed while events keep
    // coming. The value of an event is its index, which makes gaps and wrong order visible.
    constexpr int kEvents = 25000;
    for (int i = 0; i < kEvents; ++i) Analytics::DesignEvent("PlayTime", i);

    const auto& kept = Analytics::Events();
    EXPECT_LE(kept.size(), 10000u);
    EXPECT_GE(kept.size(), 7500u);
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(kept.back().value, kEvents - 1.0);
    // Starts at 1 because entries are compared with their predecessor. ASSERT stops at the first
    // gap instead of printing thousands of failures.
    for (std::size_t i = 1; i < kept.size(); ++i)
        ASSERT_EQ(*kept[i].value, *kept[i - 1].value + 1) << "the newest, in order, none missing";
    EXPECT_EQ(ReadLines(dir + "/analytics.jsonl").size(), static_cast<std::size_t>(kEvents));
}

// ---- review ----

TEST_F(ServicesTest, ReviewFlowSucceedsThroughTheDialogOrFails) {
    // The cases cover the two steps of the flow: the request, which hands out a ticket, and the
    // launch, which spends it. The dialog appears only when both succeed with a fresh ticket.
    struct Case {
        const char* name;
        ReviewErrorCode requestError, launchError;
        bool staleInfo;  // launch with a ticket that was used already
        ReviewErrorCode expectLaunch;
        bool dialog;
    } cases[] = {
        {"success", ReviewErrorCode::NoError, ReviewErrorCode::NoError, false, ReviewErrorCode::NoError,
         true},
        {"request fails", ReviewErrorCode::ServiceUnavailable, ReviewErrorCode::NoError, false,
         ReviewErrorCode::NoError, false},
        {"launch fails", ReviewErrorCode::NoError, ReviewErrorCode::Internal, false,
         ReviewErrorCode::Internal, false},
        {"stale ticket", ReviewErrorCode::NoError, ReviewErrorCode::NoError, true,
         ReviewErrorCode::InvalidInfo, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        services::Reset();
        // Set after Reset, which would otherwise put the failures back to their baseline.
        services::SetReviewFailure(c.requestError, c.launchError);
        int completed = 0;
        auto request = StoreReview::RequestReviewFlow();
        // The callback can be attached after the request has been made, because completion comes
        // on a later frame and not inside the call.
        request->completed = [&] { ++completed; };
        EXPECT_FALSE(request->isDone);
        Frames(1);
        ASSERT_TRUE(request->isDone);
        EXPECT_EQ(completed, 1);
        EXPECT_EQ(request->error, c.requestError);
        // Without a ticket there is nothing to launch, so the case ends here.
        if (c.requestError != ReviewErrorCode::NoError) {
            EXPECT_FALSE(request->info.has_value());
            EXPECT_FALSE(services::ReviewDialogShown());
            continue;
        }
        ASSERT_TRUE(request->info.has_value());
        ReviewInfo info = *request->info;
        // Spends the ticket on a complete flow first. The dialog is answered and a frame run, so
        // the launch below is refused for its used ticket and not because a dialog is still open.
        if (c.staleInfo) {
            StoreReview::LaunchReviewFlow(info);
            services::AnswerReview(0);
            Frames(1);
        }
        auto launch = StoreReview::LaunchReviewFlow(info);
        // The dialog is up, or absent, as soon as the call returns; only the completion of the
        // launch waits for a frame.
        EXPECT_EQ(services::ReviewDialogShown(), c.dialog);
        Frames(1);
        if (c.dialog) {
            EXPECT_FALSE(launch->isDone);  // waits for the player
            GameObject* title = engine::FindByPath("ServicesOverlay/Review/Box/Title");
            ASSERT_NE(title, nullptr);
            EXPECT_EQ(title->GetComponent<Text>()->text(), "Rate mintline");
            // The press closes the dialog and records the four stars at once, while the launch
            // completes one frame later.
            ASSERT_TRUE(ButtonAt("ServicesOverlay/Review/Box/Star4")->Press());
            EXPECT_FALSE(services::ReviewDialogShown());
            EXPECT_EQ(services::LastReviewStars(), 4);
            Frames(1);
        }
        ASSERT_TRUE(launch->isDone);
        EXPECT_EQ(launch->error, c.expectLaunch);
    }
    EXPECT_STREQ(ReviewErrorName(ReviewErrorCode::ServiceUnavailable), "ServiceUnavailable");
}

TEST_F(ServicesTest, ReviewDialogNotNowAndOneAtATime) {
    auto r1 = StoreReview::RequestReviewFlow();
    // A second unused ticket, so that the second launch can be refused only because a dialog is
    // already showing.
    auto r2 = StoreReview::RequestReviewFlow();
    Frames(1);
    auto first = StoreReview::LaunchReviewFlow(*r1->info);
    auto second = StoreReview::LaunchReviewFlow(*r2->info);
    Frames(1);
    ASSERT_TRUE(second->isDone);
    EXPECT_EQ(second->error, ReviewErrorCode::AlreadyShowing);
    // Declining completes the flow without an error and records 0 stars.
    ASSERT_TRUE(ButtonAt("ServicesOverlay/Review/Box/NotNow")->Press());
    Frames(1);
    ASSERT_TRUE(first->isDone);
    EXPECT_EQ(first->error, ReviewErrorCode::NoError);  // the game is not told whether it was rated
    EXPECT_EQ(services::LastReviewStars(), 0);
}

// ---- unbiased clock ----

class ClockTest : public ServicesTest {
protected:
    // The order matters: the data directory is configured first, then the fake sources go in, and
    // only after that may a test read the clock. An earlier reading would be anchored to the
    // machine's real time.
    void SetUp() override {
        ServicesTest::SetUp();
        dir_ = TempDir("clock");
        services::Config cfg;
        cfg.dataDir = dir_;
        services::Configure(cfg);
        Sources();
    }
    // The sources read the members at the moment of the call, so a test moves time simply by
    // assigning to them. They must be installed again after a Configure, as the reboot test does.
    void Sources() {
        services::SetWallClockSource([this] { return wall_; });
        services::SetBootClockSource([this] { return boot_; });
        services::SetBootIdSource([this] { return bootId_; });
    }
    // Time passes: `seconds` on the boot clock, the wall clock moved to `wall`.
    void Pass(double seconds, double wall) {
        // The boot clock advances by a difference, while the wall clock is set outright. This lets
        // a test have ten seconds pass while the wall clock jumps back an hour.
        boot_ += seconds;
        wall_ = wall;
    }
    std::string dir_;
    double wall_ = 1'700'000'000, boot_ = 500;
    std::string bootId_ = "boot-a";
};

TEST_F(ClockTest, MovingTheWallClockChangesNothingWithinABoot) {
    const double start = 1'700'000'000;
    // The first reading has no earlier anchor and takes the wall clock as it stands.
    EXPECT_DOUBLE_EQ(UnbiasedClock::Now(), start);
    struct Step {
        const char* what;
        double elapsed, wall;
        bool restart;
        double expected;  // seconds after start
    } steps[] = {
        {"an hour back", 10, start - 3600, false, 10},
        {"a day forward", 10, start + 86400, false, 20},
        {"back to a year ago", 0, start - 365 * 86400.0, false, 20},
        {"restart, wall far ahead", 5, start + 10 * 86400, true, 25},
        {"restart, wall far behind", 5, start - 10 * 86400, true, 30},
        {"advance one hour", 0, start, false, 3630},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        Pass(s.elapsed, s.wall);
        // A restart goes back to the anchor in the file. The boot id has not changed, so the boot
        // clock can still be compared with it and the wall clock stays out of the result.
        if (s.restart) services::RestartClock();
        if (std::string(s.what) == "advance one hour") services::AdvanceClock(3600);
        EXPECT_NEAR(UnbiasedClock::Now() - start, s.expected, 1e-6);
    }
    EXPECT_TRUE(fs::exists(dir_ + "/clock.json"));
}

TEST_F(ClockTest, AcrossARebootItNeverRunsBackwards) {
    const double start = wall_;
    // The first reading sets the anchor from which the later ones are measured.
    UnbiasedClock::Now();
    Pass(100, start + 100);
    EXPECT_NEAR(UnbiasedClock::Now() - start, 100, 1e-6);
    services::SaveClock();  // as on pause or quit

    // Reboot with the wall clock moved an hour back: held at the last saved time.
    bootId_ = "boot-b";
    // The boot clock starts over after a reboot, so 20 cannot be compared with the 600 of the
    // previous boot. What remains is the later of the saved time and the wall clock: 100 against
    // -3600, counted from start, gives 100.
    boot_ = 20;
    wall_ = start - 3600;
    services::RestartClock();
    EXPECT_NEAR(UnbiasedClock::Now() - start, 100, 1e-6);
    // From the held value, time moves on with the boot clock again, so 30 s later the reading is
    // 130, although the wall clock is still behind.
    Pass(30, start - 3570);
    EXPECT_NEAR(UnbiasedClock::Now() - start, 130, 1e-6);
    services::SaveClock();

    // Reboot with a wall clock ahead: taken as it is (time passed while the machine was off).
    bootId_ = "boot-c";
    boot_ = 10;
    // Now the wall clock is the later of the two, 7200 against the saved 130, and is taken over.
    wall_ = start + 7200;
    services::RestartClock();
    EXPECT_NEAR(UnbiasedClock::Now() - start, 7200, 1e-6);

    // A new process in the same boot finds the anchor in the file.
    services::Configure(services::Current());
    Sources();
    // The boot id is still boot-c and its clock went from 10 to 11, so the result is 7200 + 1. The
    // wall clock, set back to start, is ignored.
    Pass(1, start);
    EXPECT_NEAR(UnbiasedClock::Now() - start, 7201, 1e-6);
}

TEST_F(ClockTest, UnreadableAnchorFileStartsAfresh) {
    // The temporary stream closes at the end of this statement, so the broken text is on disk
    // before the clock reads it.
    std::ofstream(dir_ + "/clock.json") << "{ not json";
    services::RestartClock();
    EXPECT_DOUBLE_EQ(UnbiasedClock::Now(), wall_);
    EXPECT_EQ(Log::Count("clock.json unreadable"), 1u);
    // The broken file has been replaced by a valid anchor for the current boot, so the next start
    // will find it readable.
    nlohmann::json j = nlohmann::json::parse(std::ifstream(dir_ + "/clock.json"), nullptr, false);
    EXPECT_EQ(j["boot_id"], "boot-a");
}

// A tick is 100 ns, ten million to the second, and the Unix epoch lies 621355968000000000 ticks
// after year one. Half a second therefore adds 5000000 ticks, and a day before 1970 takes off
// 864000000000. Times before the epoch must convert as well.
TEST(UnbiasedClockTicks, ConvertsToTicksSinceYearOne) {
    struct Case {
        double unix;
        std::int64_t ticks;
    } cases[] = {
        {0, 621'355'968'000'000'000},
        {946'684'800, 630'822'816'000'000'000},  // 2000-01-01
        {946'684'800.5, 630'822'816'005'000'000},
        {-86400, 621'355'104'000'000'000},  // 1969-12-31
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UnbiasedClock::ToTicks(c.unix), c.ticks) << c.unix;
        EXPECT_DOUBLE_EQ(UnbiasedClock::FromTicks(c.ticks), c.unix);
    }
}

// The zone's offset is one reading in whole seconds: no clock time slips into it between reads.
TEST(UnbiasedClockTicks, LocalOffsetIsTheZonesOffsetInWholeSeconds) {
    const char* before = std::getenv("TZ");
    // Copied before the loop, because setenv may invalidate the pointer that getenv returned.
    // Afterwards that pointer serves only to tell an unset variable from an empty one.
    const std::string saved = before ? before : "";
    // In a POSIX TZ string the sign is reversed: hours are positive west of Greenwich. IST-5:30 is
    // thus ahead of UTC by 5.5 * 3600 = 19800 s, and NST3:30 is behind it by 12600 s.
    struct Case {
        const char* tz;
        std::int64_t seconds;
    } cases[] = {{"UTC0", 0}, {"IST-5:30", 19800}, {"NST3:30", -12600}};
    for (const Case& c : cases) {
        ::setenv("TZ", c.tz, 1);
        ::tzset();
        EXPECT_EQ(UnbiasedClock::LocalOffsetTicks(), c.seconds * UnbiasedClock::kTicksPerSecond) << c.tz;
        // The two functions read the clock one after the other, so their difference may be off by
        // the moment between them and gets a second of tolerance. The offset above is a single
        // reading and must match exactly.
        EXPECT_NEAR(static_cast<double>(UnbiasedClock::LocalNowTicks() - UnbiasedClock::UtcNowTicks()),
                    static_cast<double>(c.seconds * UnbiasedClock::kTicksPerSecond),
                    1.0 * UnbiasedClock::kTicksPerSecond)
            << c.tz;
    }
    // Puts the process's zone back, so that later tests see the environment they started with. A
    // variable that was not set is removed rather than set to an empty string.
    if (before)
        ::setenv("TZ", saved.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
}

// ---- haptics, fakes and listeners ----

struct FakeHaptics : HapticsBackend {
    // The count lives in the test, not in the backend. Install takes ownership of the backend, so
    // the test needs a counter it can still read after Reset has replaced it.
    int* pulses;
    explicit FakeHaptics(int* p) : pulses(p) {}
    void Pulse() override { ++*pulses; }
    void Vibrate(int) override {}
    void Cancel() override {}
};

TEST_F(ServicesTest, HapticPulsesAreCountedAndReachTheBackend) {
    Haptics::Pulse();  // headless: counted only
    EXPECT_EQ(Haptics::Pulses(), 1);
    int fake = 0;
    Haptics::Install(std::make_unique<FakeHaptics>(&fake));
    Haptics::Pulse();
    Haptics::Pulse();
    EXPECT_EQ(fake, 2);
    // The first pulse, made before the fake was installed, is included: the count is kept in front
    // of the backend, which itself saw only two.
    EXPECT_EQ(Haptics::Pulses(), 3);
    Haptics::ResetCount();
    EXPECT_EQ(Haptics::Pulses(), 0);
    services::Reset();  // the local backend again
    Haptics::Pulse();
    // The pulse after Reset no longer reaches the fake, so its count stays at 2.
    EXPECT_EQ(fake, 2);
}

struct FakePublisher : PublisherBackend {
    bool ready = false;
    void Initialize() override {
        // Posts instead of invoking directly, to keep the rule that listeners do not run inside
        // the call. The posted work uses this, so the backend must stay installed until the next
        // frame.
        MainThread::Post([this] {
            ready = true;
            Publisher::onReady.Invoke();
        });
    }
    bool IsReady() override { return ready; }
    // Ignores both key and fallback. Reading 42 in the test therefore proves that the call went to
    // this backend.
    int GetRemoteInt(std::string_view, int) override { return 42; }
    void ReportLevelStarted(int, std::function<void()>) override {}
    void ReportLevelCompleted(int, std::function<void()>) override {}
    bool IsRewardedVideoAvailable() override { return true; }
    void ShowRewardedVideo(const std::string&) override {
        MainThread::Post([] { Ads::onRewardedClosed.Invoke(); });
    }
    void ReportMissedOpportunity(std::function<void()>) override {}
    void ShowPrivacySettings() override {}
    bool IsPrivacySettingsShown() override { return false; }
    void ShowCrossPromo() override {}
    void HideCrossPromo() override {}
    bool IsCrossPromoShown() override { return false; }
};

TEST_F(ServicesTest, AFakePublisherTakesOverUntilReset) {
    Publisher::Install(std::make_unique<FakePublisher>());
    int ready = 0, closed = 0;
    Publisher::onReady.Add([&] { ++ready; });
    Ads::onRewardedClosed.Add([&] { ++closed; });
    Publisher::Initialize();
    Frames(1);
    EXPECT_EQ(ready, 1);
    EXPECT_EQ(Publisher::GetRemoteInt("GameOpt5", 0), 42);
    Publisher::ShowRewardedVideo("x");
    Frames(1);
    EXPECT_EQ(closed, 1);
    // The fake records nothing itself, so this entry was added in front of the backend, where it
    // is counted whichever backend is installed.
    EXPECT_EQ(Publisher::CountReports(PublisherReport::Kind::RewardedShown), 1);
    services::Reset();
    // Reset undoes the whole takeover: the fake is gone, remote values are back to the fallback,
    // and the listeners, which point at this test's locals, are dropped.
    EXPECT_FALSE(Publisher::IsInitialized());
    EXPECT_EQ(Publisher::GetRemoteInt("GameOpt5", 0), 0);
    EXPECT_EQ(Publisher::onReady.count(), 0);
}

// An empty component that exists only so that a listener can be tied to its lifetime.
class ServicesTestOwner : public Component {
    COMPONENT(ServicesTestOwner)
};

TEST_F(ServicesTest, ListenersOfADestroyedOwnerAreDropped) {
    GameObject* go = GameObject::Create("Owner");
    auto* owner = go->AddComponent<ServicesTestOwner>();
    int owned = 0, free = 0, removed = 0;
    Ads::onRewardedClosed.Add(owner, [&] { ++owned; });
    Ads::onRewardedClosed.Add([&] { ++free; });
    int id = Ads::onRewardedClosed.Add([&] { ++removed; });
    Ads::onRewardedClosed.Remove(id);
    // Three were added and one was taken out by its id, which leaves the owned listener and the
    // free one.
    EXPECT_EQ(Ads::onRewardedClosed.count(), 2);
    Ads::onRewardedClosed.Invoke();
    Destroy(go);
    // The frame lets the destruction take effect. The second Invoke then reaches only the free
    // listener, so it ends at 2 while the owned one stays at 1.
    Frames(1);
    Ads::onRewardedClosed.Invoke();
    EXPECT_EQ(owned, 1);
    EXPECT_EQ(free, 2);
    EXPECT_EQ(removed, 0);
    EXPECT_EQ(Ads::onRewardedClosed.count(), 1);
}

TEST_F(ServicesTest, PostedWorkRunsOnTheNextFrameInOrder) {
    std::vector<int> order;
    MainThread::Post([&] {
        order.push_back(1);
        // Work posted by running work must wait a frame. Otherwise a job that posts itself again
        // would keep the same frame from ever ending.
        MainThread::Post([&] { order.push_back(3); });  // posted while running: next frame
    });
    MainThread::Post([&] { order.push_back(2); });
    EXPECT_TRUE(order.empty());
    Frames(1);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    Frames(1);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

// ---- settings file and command line ----

TEST(ServicesSettings, FileIsReadOrIgnoredWhole) {
    std::string dir = TempDir("settings");
    // The bad inputs cover broken syntax, a wrong top level, wrong value types, unknown keys both
    // nested and at the top, and numbers out of range. The expected reason is only a part of the
    // message, so the rest of its wording may change.
    struct Case {
        const char* text;
        bool ok;
        const char* why;  // part of the reason when not ok
    } cases[] = {
        {R"({"sdk_ready_delay": 1.5, "remote": {"GameOpt5": 1, "X": -2}, "fill": {"banner": false},
            "rewarded_seconds": 2, "review": {"request_error": 1}})",
         true, ""},
        {"{}", true, ""},
        {"{\"remote\": {\"GameOpt5\": 1,}}", false, "not valid JSON"},
        {"[1, 2]", false, "top level"},
        {R"({"remote": {"GameOpt5": "1"}})", false, "GameOpt5 must be an integer"},
        {R"({"remote": {"GameOpt5": 1.5}})", false, "GameOpt5 must be an integer"},
        {R"({"fill": {"rewarded": 1}})", false, "true or false"},
        {R"({"fill": {"video": true}})", false, "unknown key \"fill\".video"},
        {R"({"sdk_delay": 1})", false, "unknown key \"sdk_delay\""},
        {R"({"rewarded_seconds": -1})", false, "seconds"},
        {R"({"review": {"launch_error": 9}})", false, "error code"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::ofstream(dir + "/services.json") << c.text;
        services::Config cfg;
        // A marker that is in the Config before the read. If a rejected file had been applied in
        // part, the map would not still hold exactly this one entry.
        cfg.remote["Keep"] = 3;
        std::string why;
        EXPECT_EQ(services::ReadSettings(dir + "/services.json", cfg, why), c.ok);
        if (!c.ok) {
            EXPECT_NE(why.find(c.why), std::string::npos) << why;
            EXPECT_EQ(cfg.remote.size(), 1u);  // unchanged
            EXPECT_DOUBLE_EQ(cfg.sdkReadyDelay, 0.3);
        }
    }
    std::ofstream(dir + "/services.json") << cases[0].text;
    // Also fills in the data directory, which the file itself does not mention.
    services::Config cfg = services::LoadSettings(dir);
    EXPECT_EQ(cfg.dataDir, dir);
    EXPECT_DOUBLE_EQ(cfg.sdkReadyDelay, 1.5);
    EXPECT_EQ(cfg.remote.at("GameOpt5"), 1);
    EXPECT_EQ(cfg.remote.at("X"), -2);
    // The file names only the banner under "fill", so the rewarded setting keeps its default.
    EXPECT_TRUE(cfg.fillRewarded);
    EXPECT_FALSE(cfg.fillBanner);
    EXPECT_DOUBLE_EQ(cfg.rewardedSeconds, 2);
    EXPECT_EQ(cfg.reviewRequestError, ReviewErrorCode::ServiceUnavailable);

    fs::remove(dir + "/services.json");
    // A missing file counts as success and leaves the defaults in place. Only a file that exists
    // but cannot be used is an error.
    std::string why;
    services::Config untouched;
    EXPECT_TRUE(services::ReadSettings(dir + "/services.json", untouched, why));  // no file: defaults
}

TEST(ServicesCommandLine, SdkRemoteAndAdsOptions) {
    struct Case {
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        {{"--sdk", "never", "--remote", "GameOpt5=1", "--remote", "B=-4", "--ads", "none"}, ""},
        {{"--sdk", "soon"}, "--sdk needs never or seconds from 0 to 86400"},
        {{"--sdk", "-1"}, "--sdk needs never or seconds from 0 to 86400"},
        {{"--remote", "GameOpt5"}, "--remote needs KEY=VALUE with an integer value"},
        {{"--remote", "=1"}, "--remote needs KEY=VALUE with an integer value"},
        {{"--remote", "A=1.5"}, "--remote needs KEY=VALUE with an integer value"},
        {{"--ads", "some"}, "--ads needs none or all"},
        {{"--ads"}, "--ads needs a value"},
    };
    // A negative number is refused although "never" is stored as a negative delay, so the word is
    // the only way to ask for it.
    for (const Case& c : cases) EXPECT_EQ(app::Parse(c.args).error, c.error) << c.args[0];
    app::CommandLine c = app::Parse(cases[0].args);
    EXPECT_TRUE(c.sdkGiven);
    EXPECT_LT(c.sdkDelay, 0);
    ASSERT_EQ(c.remote.size(), 2u);
    // Repeated options are kept in the order given.
    EXPECT_EQ(c.remote[1], (std::pair<std::string, int>{"B", -4}));
    EXPECT_EQ(c.ads, "none");
    EXPECT_DOUBLE_EQ(app::Parse({"--sdk", "0.5"}).sdkDelay, 0.5);
    // sdkGiven records that the option was present, which the delay value alone could not tell.
    EXPECT_FALSE(app::Parse({}).sdkGiven);
}

// The executable applies services.json and the options over it.
TEST(ServicesCommandLine, GameRunAppliesTheSettings) {
    std::string dir = TempDir("game");
    std::ofstream(dir + "/services.json") << R"({"remote": {"GameOpt5": 2, "Y": 5}})";
    std::string script = dir + "/s.mls";
    std::ofstream(script) << "expect sdk remote GameOpt5 == 1\n"
                             "expect sdk remote Y == 5\n"
                             "expect sdk remote Z 9 == 9\n"
                             "ads show rewarded\n"
                             "ads fill on\n"
                             "ads show rewarded Merge_Dollar\n"
                             "expect ads showing == rewarded\n";
    // Runs the real executable, so the path from file and options to services is tested as a
    // whole. Standard error is dropped because only the script's answers on standard output are
    // compared.
    std::string cmd = std::string(MINTLINE_EXE) + " --headless --quiet --data-dir " + dir +
                      " --remote GameOpt5=1 --ads none --script " + script + " 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[512];
    while (fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
    // One answer for each of the seven script lines. The number after ERROR is the script line,
    // here the fourth, and the script carries on after it.
    EXPECT_EQ(out, "ok\nok\nok\nERROR 4: no rewarded video available (fill off)\nok\nok\nok\n");

    // A broken settings file must not stop the game. It runs on defaults, so GameOpt5 reads 0, and
    // the reason goes to the log in the data directory.
    std::ofstream(dir + "/services.json") << "{oops";
    std::ofstream(script) << "expect sdk remote GameOpt5 == 0\n";
    cmd = std::string(MINTLINE_EXE) + " --headless --quiet --data-dir " + dir + " --script " + script +
          " 2>/dev/null";
    p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    out.clear();
    while (fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
    EXPECT_EQ(out, "ok\n");
    std::ifstream log(dir + "/mintline.log");
    std::string all((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(all.find("services.json ignored: not valid JSON"), std::string::npos);
}

// ---- console ----

TEST_F(ServicesTest, ConsoleCommands) {
    console::Interpreter in = console::MakeInterpreter();
    Analytics::DesignEvent("Enter_NewMode");
    Analytics::DesignEvent("Enter_NewMode");
    Analytics::DesignEvent("GameInst_ShowFail", 509);
    Haptics::Pulse();
    Haptics::Pulse();
    // The steps share one interpreter and one set of services, so they depend on their order: fill
    // turned off by one step is what makes the next two fail. The ad commands work here even
    // though the publisher still reports "not ready".
    struct Step {
        const char* line;
        const char* out;
    } steps[] = {
        {"analytics count Enter_NewMode", "2"},
        {"analytics count Nothing", "0"},
        {"analytics last", "GameInst_ShowFail 509"},
        {"analytics", "ERROR 4: usage: analytics count ID | analytics last"},
        {"haptics count", "2"},
        {"haptics reset", "ok"},
        {"haptics count", "0"},
        {"sdk", "not ready"},
        {"ads fill off", "ok"},
        {"ads show rewarded", "ERROR 10: no rewarded video available (fill off)"},
        {"ads show interstitial", "ERROR 11: no interstitial available (fill off)"},
        {"ads fill rewarded on", "ok"},
        {"ads show rewarded Double_Mission", "ok"},
        {"ads showing", "rewarded"},
        {"ads show interstitial", "ERROR 15: an ad is showing already"},
        {"ads close", "ok"},
        {"ads showing", "none"},
        {"ads close", "ERROR 18: no video or interstitial is showing"},
        {"ads fill interstitial on", "ok"},
        {"ads show interstitial", "ok"},
        {"ads showing", "interstitial"},
        {"ads close", "ok"},
        {"ads fill video on",
         "ERROR 23: usage: ads fill [rewarded|interstitial|banner] on|off | ads show "
         "rewarded|interstitial [PLACEMENT] | ads showing | ads close"},
        {"sdk ready", "ok"},
        {"sdk remote GameOpt5", "0"},
        {"clock advance -5", "ERROR 26: usage: clock advance SECONDS (0 or more) | clock now"},
        {"clock advance 3600", "ok"},
    };
    int n = 0;
    const double before = UnbiasedClock::Now();
    // The running number is passed as the line number and comes back in the error texts: "ads
    // close" with nothing showing is the 18th step, hence ERROR 18. Inserting a step shifts the
    // numbers of the later errors.
    for (const Step& s : steps) EXPECT_EQ(in.Execute(s.line, ++n), s.out) << s.line;
    EXPECT_GE(UnbiasedClock::Now() - before, 3600);
    // The advance accounts for 3600 s, and the remaining 100 s leave room for the time the steps
    // themselves take.
    EXPECT_LT(UnbiasedClock::Now() - before, 3700);
    // "sdk ready" before the game initialises the publisher: ready at once when it does.
    Publisher::Initialize();
    Frames(1);
    EXPECT_TRUE(Publisher::IsReady());
}

}  // namespace

// A full disk once left clock.json empty: the write went unchecked before the rename.
TEST_F(ClockTest, AFailedSaveKeepsTheFileBefore) {
    UnbiasedClock::Now();  // anchors and saves
    const std::string path = dir_ + "/clock.json";
    std::ifstream before(path);
    const std::string kept{std::istreambuf_iterator<char>(before), std::istreambuf_iterator<char>()};
    // Without this, two empty strings would compare equal below and the test would prove nothing.
    ASSERT_FALSE(kept.empty());
    // The temporary of the next save lands on a device that is always full.
    std::filesystem::create_symlink("/dev/full", path + ".tmp");
    // Forgets earlier log lines, so the count below covers this one save.
    Log::ClearMemory();
    services::AdvanceClock(60);  // saves
    std::ifstream after(path);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(after), std::istreambuf_iterator<char>()), kept);
    EXPECT_EQ(Log::Count("clock: cannot save"), 1u);
    // A rename after the failed write would have put the link itself in the place of clock.json.
    EXPECT_FALSE(std::filesystem::is_symlink(path));
    // exists follows links and /dev/full is there, so a link left behind would be noticed. It has
    // to be removed, or the next save would write to the full device again.
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    services::SaveClock();  // the disk has room again
    std::ifstream later(path);
    nlohmann::json j = nlohmann::json::parse(later, nullptr, false);
    // is_object is tested first because indexing a discarded value by key would throw.
    EXPECT_TRUE(j.is_object() && j["boot_id"] == "boot-a");
}
