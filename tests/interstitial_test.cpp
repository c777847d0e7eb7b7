// The interstitial and banner cadence of the advertising service: the interval table, play time
// and its events, the main-mode play timer and no-touch countdown (real seconds at any game
// speed, held during boosts, ads and the count-money game, paused in the top room), the cup
// challenge's allowance, the interstitial request with and without one ready, the interstitial
// notifications, and the banner at the first and at later starts, its retry and notifications.
#include <ostream>
#include <string>

#include "ads/InterstitialCadence.h"
#include "ads/UpBtnsAdManager.h"
#include "fixture.h"
#include "line/DollorSpawnMove.h"
#include "platform/ads.h"
#include "platform/analytics.h"
#include "platform/application.h"
#include "platform/ui.h"
#include "services/services.h"
#include "shell/GameManager.h"
#include "shell/SdkInit.h"
#include "wallet/SaveManager.h"

// ---- rules -----------------------------------------------------------------------------------------

TEST(InterstitialInterval, ByStartUpOptionAndMinutesPlayed) {
    // The rows sit on both sides of each step for option 6: 60 s at 4 minutes, 45 at 5 and at 9,
    // 30 from 10 on. Option 5 stays at 120 however long the play. With startUp false the option is
    // 0 in each row and the interval falls from 90 to 60 to 50.
    struct Case {
        bool startUp;
        int gameOpt3, minutes;
        float seconds;
    } cases[] = {{true, 5, 0, 120}, {true, 5, 7, 120}, {true, 5, 30, 120}, {true, 6, 0, 60},
                 {true, 6, 4, 60},  {true, 6, 5, 45},  {true, 6, 9, 45},   {true, 6, 10, 30},
                 {true, 6, 99, 30}, {false, 0, 0, 90}, {false, 0, 5, 60},  {false, 0, 12, 50}};
    for (const Case& c : cases)
        EXPECT_EQ(InterstitialCadence::IntervalSeconds(c.startUp, c.gameOpt3, c.minutes), c.seconds)
            << c.startUp << " " << c.gameOpt3 << " " << c.minutes;
}

TEST(InterstitialPlayTime, HalfMinutesWithoutALeadingZero) {
    // The number counts half minutes, so 3 gives 1.5 and 20 gives 10. A zero whole part is
    // dropped, which turns 1 into ".5" and leaves 0 with no digits at all.
    const std::pair<int, const char*> cases[] = {{1, "PlayTime:.5mins"},    {2, "PlayTime:1mins"},
                                                 {3, "PlayTime:1.5mins"},   {20, "PlayTime:10mins"},
                                                 {21, "PlayTime:10.5mins"}, {0, "PlayTime:mins"}};
    for (auto [periods, text] : cases)
        EXPECT_EQ(InterstitialCadence::PlayTimeEvent(periods), text) << periods;
}

// ---- the cadence -----------------------------------------------------------------------------------

namespace {

// Stands in for the top room: the player is in it or not.
class RoomProbe : public Component, public TopRoomPresence {
    COMPONENT(RoomProbe)
public:
    // Set directly by the test; the service learns of it through InTopRoom.
    bool inside = false;
    bool InTopRoom() const override { return inside; }
    static void Reflect(TypeBuilder<RoomProbe>&) {}
};
REGISTER_TYPE(RoomProbe);

// A level scene's director and advertising service over a line without its belt (only its skill
// flags matter), the publisher made ready; Start() creates them, so a test sets the stored keys
// and the platform first. Interstitials are filled; each ask is counted by its
// "GameInst_ShowChance".
class Cadence : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Kept so that TearDown can undo the fill and remote settings a test changes.
        baseline_ = services::Baseline();
        Application::SetPlatform(RuntimePlatform::Desktop);
        Prefs::SetInt("Level_map", 1);
        Prefs::SetString("Money", "1000");
        for (const char* k : {"teach_adddallor_1", "teach_mix", "teach_adddallor_2", "teach_addthink"})
            Prefs::SetInt(k, 1);                     // the line's tutorial is done
        Prefs::SetInt("首次进入游戏加载banner", 1);  // not the first start after install
    }
    void TearDown() override {
        EngineTest::TearDown();
        services::Configure(baseline_);
        // Tests may end at scale 2 after tapping or at 0 under an open ad, and the scale is
        // global.
        Time::SetTimeScale(1.0f);
    }
    // Must be called after the test has set its stored keys, remote values and platform, since the
    // components read them while starting.
    void Start() {
        GameObject::Create("Sdk")->AddComponent<SdkInit>();
        services::SetSdkReady();
        line = GameObject::Create("Line")->AddComponent<DollorSpawnMove>();
        // Disabled so that the line does no work of its own; its skill flags can still be read and
        // written.
        line->SetEnabled(false);
        GameObject* managers = GameObject::Create("Managers");
        managers->AddComponent<SaveManager>();
        gm = managers->AddComponent<GameManager>();
        ads = managers->AddComponent<UpBtnsAdManager>();
        // Two frames let the components start and see the SDK as ready, which the checks below
        // confirm before any timing begins.
        Frames(2);
        ASSERT_TRUE(SdkInit::instance && SdkInit::instance->initok);
        ASSERT_TRUE(ads->okkkk);
    }
    // Counts asks, not ads shown: an ask with nothing loaded is included.
    static int Asks() { return Analytics::Count("GameInst_ShowChance"); }
    static bool InterstitialUp() {
        AdKind kind{};
        // kind has meaning only if an ad is showing, so the first operand must be tested first.
        return services::ShowingAd(kind) && kind == AdKind::Interstitial;
    }
    static void CloseInterstitial() {
        ASSERT_TRUE(InterstitialUp());
        ASSERT_TRUE(services::CloseAd());
        // One frame for the close notification to reach the service before the test looks at its
        // effects.
        Frames(1);
    }
    // Real seconds of play with a speed-up tap every 0.3 s (the line at time scale 2 throughout).
    void Tapping(double seconds) {
        // Runs whole 0.3 s steps and so may overshoot: Tapping(119) makes 397 taps and lasts 119.1
        // s. Callers need to leave room for that.
        for (double t = 0; t < seconds; t += 0.3) {
            gm->点击加速();
            Seconds(0.3);
        }
    }
    // Two timers count up from 0; the no-touch one counts down from 20, so its start value is 20.
    void HeldAtStart() const {
        EXPECT_EQ(ads->waittointad_time, 0.0f);
        EXPECT_EQ(ads->waittointad_time_sp, 0.0f);
        EXPECT_EQ(ads->waittointad_time_notouch, 20.0f);
    }

    services::Config baseline_;
    // Null until Start() has run.
    DollorSpawnMove* line = nullptr;
    GameManager* gm = nullptr;
    UpBtnsAdManager* ads = nullptr;
};

}  // namespace

TEST_F(Cadence, AnUntouchedLineAsksEveryTwentySecondsAndNotWhileTheAdIsUp) {
    Start();
    // Checked just before and just after 20 s, at 19.9 and 20.2, to pin down the moment of the
    // ask.
    Seconds(19.9);
    EXPECT_EQ(Asks(), 0);
    Seconds(0.3);
    EXPECT_EQ(Asks(), 1);
    // The ad appears in the frame after the ask.
    Frames(1);
    ASSERT_TRUE(InterstitialUp());
    EXPECT_TRUE(ads->展示广告中);
    EXPECT_EQ(Time::timeScale(), 0.0f);
    // Longer than two full countdowns, so a timer still running under the ad would have asked
    // again.
    Seconds(45);
    EXPECT_EQ(Asks(), 1) << "the timers wait while the interstitial is up";
    HeldAtStart();
    CloseInterstitial();
    EXPECT_FALSE(ads->展示广告中);
    EXPECT_EQ(Time::timeScale(), 1.0f);
    // The countdown starts afresh at the close: nothing after 19.8 s, the second ask by 20.2 s.
    Seconds(19.8);
    EXPECT_EQ(Asks(), 1);
    Seconds(0.4);
    EXPECT_EQ(Asks(), 2);
}

struct IntervalCase {
    const char* name;
    RuntimePlatform platform;
    int minutes;     // played in this run before the taps start
    double seconds;  // real seconds between the asks of a tapping player
};

void PrintTo(const IntervalCase& c, std::ostream* os) { *os << c.name; }

// Cadence is already a test fixture, so only the parameter interface is mixed in; TestWithParam
// would bring in a second Test base.
class TappingPlayer : public Cadence, public ::testing::WithParamInterface<IntervalCase> {};

TEST_P(TappingPlayer, IsAskedOncePerIntervalOfRealSecondsAtTimeScaleTwo) {
    const IntervalCase& c = GetParam();
    // Set before Start() because the platform decides which interval applies.
    Application::SetPlatform(c.platform);
    Start();
    // Written directly instead of played through, to enter the later interval steps at once.
    ads->playtime = c.minutes;
    // For the 120 s case this lasts 119.1 s; the 1.6 s below becomes six steps, 1.8 s, and carries
    // the total to 120.9.
    Tapping(c.seconds - 1.0);
    EXPECT_EQ(Asks(), 0)
        << "taps keep the no-touch countdown away; scaled time would ask at half the interval";
    EXPECT_EQ(Time::timeScale(), 2.0f);
    Tapping(1.6);
    EXPECT_EQ(Asks(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Platforms, TappingPlayer,
    ::testing::Values(IntervalCase{"android_every_120_s", RuntimePlatform::Android, 0, 120},
                      IntervalCase{"ios_first_minutes_every_60_s", RuntimePlatform::IPhone, 0, 60},
                      IntervalCase{"ios_from_5_minutes_every_45_s", RuntimePlatform::IPhone, 5, 45},
                      IntervalCase{"ios_from_10_minutes_every_30_s", RuntimePlatform::IPhone, 10, 30}),
    [](const auto& info) { return std::string(info.param.name); });

// Plain function pointers suffice, since the lambdas in the table capture nothing and get the line
// and the manager as arguments.
struct HoldCase {
    const char* name;
    void (*begin)(DollorSpawnMove&, GameManager&);
    void (*end)(DollorSpawnMove&, GameManager&);
};

void PrintTo(const HoldCase& c, std::ostream* os) { *os << c.name; }

class HeldTimers : public Cadence, public ::testing::WithParamInterface<HoldCase> {};

TEST_P(HeldTimers, StayAtTheirStartValuesAndRunAgainAfterwards) {
    Start();
    // Leaves the countdown near 5. If the hold merely paused it, the ask would come 5 s after the
    // end instead of 20.
    Seconds(15);
    GetParam().begin(*line, *gm);
    Seconds(60);
    EXPECT_EQ(Asks(), 0);
    HeldAtStart();
    GetParam().end(*line, *gm);
    Seconds(19.5);
    EXPECT_EQ(Asks(), 0) << "the countdown starts over at 20";
    Seconds(0.7);
    EXPECT_EQ(Asks(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Holds, HeldTimers,
    ::testing::Values(HoldCase{"auto_click", [](DollorSpawnMove& l, GameManager&) { l.技能1生效 = true; },
                               [](DollorSpawnMove& l, GameManager&) { l.技能1生效 = false; }},
                      HoldCase{"income_booster", [](DollorSpawnMove& l, GameManager&) { l.技能2生效 = true; },
                               [](DollorSpawnMove& l, GameManager&) { l.技能2生效 = false; }},
                      HoldCase{"turbo", [](DollorSpawnMove& l, GameManager&) { l.技能3生效 = true; },
                               [](DollorSpawnMove& l, GameManager&) { l.技能3生效 = false; }},
                      HoldCase{"count_money_game",
                               [](DollorSpawnMove&, GameManager& g) { g.GoToCountMoney_Game_Free(); },
                               [](DollorSpawnMove&, GameManager& g) {
                                   // The hold lasts until the scene is hidden, so that time is
                                   // used up here. About 0.05 s of it already belongs to the new
                                   // countdown, which makes 19.55 s at the first check and 20.25 s
                                   // at the second.
                                   g.BackToNormalGame_Count();
                                   engine::RunSeconds(1.25);  // the scene is hidden 1.2 s later
                               }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Cadence, TheTopRoomPausesTheNoTouchCountdownInTheIdleLayoutOnly) {
    // Set before Start() so that SdkInit takes it over, as the assertion below confirms.
    services::SetRemote("GameOpt5", 1);
    auto* room = GameObject::Create("Room")->AddComponent<RoomProbe>();
    room->inside = true;
    Start();
    ASSERT_EQ(SdkInit::instance->GameOpt5, 1);
    Seconds(30);
    EXPECT_EQ(Asks(), 0);
    // Still at the full 20, as the player was in the room from the first frame.
    EXPECT_EQ(ads->waittointad_time_notouch, 20.0f);
    EXPECT_NEAR(ads->waittointad_time, 30.0f, 0.05f) << "the play timer goes on";
    room->inside = false;
    Seconds(20.2);
    EXPECT_EQ(Asks(), 1);
    CloseInterstitial();
    // Changed on the live instance: the service looks at the option while running, not only at
    // start.
    SdkInit::instance->GameOpt5 = 0;
    room->inside = true;
    Seconds(20.2);
    EXPECT_EQ(Asks(), 2) << "without the idle layout the room does not count";
}

TEST_F(Cadence, TheCupChallengeAllowsOneAfterThirtySecondsUntilAnAdOrTheWayOut) {
    Start();
    gm->cuping = true;
    // Checked at 29.8 s and again at 30.1 s, around the 30 s at which the allowance is granted.
    Seconds(29.8);
    EXPECT_FALSE(ads->特殊玩法中可以播放);
    EXPECT_EQ(Asks(), 0) << "the main-mode timers are held in the cup challenge";
    EXPECT_EQ(ads->waittointad_time_notouch, 20.0f);
    Seconds(0.3);
    EXPECT_TRUE(ads->特殊玩法中可以播放);
    // The allowance neither lapses nor leads to an ask by itself; something else has to request
    // the ad.
    Seconds(20);
    EXPECT_TRUE(ads->特殊玩法中可以播放) << "kept until used";
    ads->播放插屏();
    Frames(2);
    ASSERT_TRUE(InterstitialUp());
    EXPECT_FALSE(ads->特殊玩法中可以播放) << "cleared while the ad is up";
    EXPECT_EQ(ads->waittointad_time_sp, 0.0f);
    CloseInterstitial();
    // Being shown an ad resets the special timer, so a second allowance needs another full 30 s.
    Seconds(31);
    EXPECT_TRUE(ads->特殊玩法中可以播放);
    gm->cuping = false;
    Frames(1);
    EXPECT_FALSE(ads->特殊玩法中可以播放) << "leaving clears it";
}

TEST_F(Cadence, AnAskWithNothingReadyStartsALoadAndShowsNothing) {
    // Before Start(), so that even the load made at the start finds nothing.
    services::SetFill(AdKind::Interstitial, false);
    Start();
    Seconds(20.2);
    EXPECT_EQ(Asks(), 1);
    EXPECT_FALSE(InterstitialUp());
    // The ask came at about 20 s and 0.2 s have passed since, so the value is near 19.8; the
    // tolerance allows for that.
    EXPECT_NEAR(ads->waittointad_time_notouch, 20.0f, 0.3f) << "the timers were reset by the ask";
    // Earlier loads have failed too, so only the difference counts.
    const std::size_t failed = Log::Count("InterstitialAdLoadFailedEvent 509");
    Seconds(1.2);
    EXPECT_EQ(Log::Count("InterstitialAdLoadFailedEvent 509"), failed + 1)
        << "the ask's load, failed for want of fill";
    services::SetFill(AdKind::Interstitial, true);
    // Together with the 1.2 s above this makes 20.2 s since the first ask, enough for the second.
    Seconds(19);
    EXPECT_EQ(Asks(), 2);
    Frames(1);
    EXPECT_FALSE(InterstitialUp()) << "this ask only loads one";
    EXPECT_GE(Log::Count("InterstitialAdReadyEvent"), 1u);
    Seconds(20.2);
    EXPECT_EQ(Asks(), 3);
    Frames(1);
    EXPECT_TRUE(InterstitialUp());
}

TEST_F(Cadence, InterstitialNotificationsFreezeAndReleaseTheGameAndAreReported) {
    Start();
    // Requested directly, without waiting for a timer.
    ads->播放插屏();
    Frames(1);
    ASSERT_TRUE(InterstitialUp());
    EXPECT_EQ(Time::timeScale(), 0.0f);
    EXPECT_EQ(Analytics::Count("GameInst_ShowSuccess"), 1);
    // The ad just shown was logged as ready as well, so the test compares with the count before
    // the close.
    const std::size_t readyBefore = Log::Count("InterstitialAdReadyEvent");
    CloseInterstitial();
    EXPECT_EQ(Time::timeScale(), 1.0f);
    Frames(1);
    EXPECT_GT(Log::Count("InterstitialAdReadyEvent"), readyBefore) << "the next one is loaded on close";

    // Puts the service in the state of showing an ad, then delivers a failure by hand: the flag
    // must be cleared and the game must run, or it would stay frozen with no ad to close.
    ads->展示广告中 = true;
    Ads::onInterstitialShowFailed.Invoke(AdError{AdError::kAlreadyShowing, "busy"});
    EXPECT_FALSE(ads->展示广告中);
    EXPECT_EQ(Time::timeScale(), 1.0f);
    const AnalyticsEvent* last = Analytics::Last();
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->id, "GameInst_ShowFail");
    // The error code travels as the value of the event.
    EXPECT_EQ(last->value, AdError::kAlreadyShowing);
}

TEST_F(Cadence, PlayTimeCountsRealSecondsAndReportsEveryHalfMinute) {
    // Half minutes stored by earlier runs. The first half minute of this run makes it 3, reported
    // as 1.5 minutes.
    Prefs::SetInt("totalTimes", 2);
    Start();
    Seconds(30.1);
    EXPECT_EQ(Prefs::GetInt("totalTimes"), 3);
    EXPECT_EQ(Analytics::Count("PlayTime:1.5mins"), 1);
    // playtime counts whole minutes of this run only: 0 after 30 s and 1 after 60, while the
    // stored total goes from 3 to 4.
    EXPECT_EQ(ads->playtime, 0);
    // An interstitial stops game time; play time goes on.
    ASSERT_TRUE(InterstitialUp());
    Seconds(30);
    EXPECT_EQ(Analytics::Count("PlayTime:2mins"), 1);
    EXPECT_EQ(ads->playtime, 1);
    EXPECT_EQ(Prefs::GetInt("totalTimes"), 4);
}

// A negative firstAt selects the branch that waits for the tutorial; 0 skips the check that the
// banner is still absent.
struct BannerCase {
    const char* name;
    bool installedBefore;  // "首次进入游戏加载banner" is there from an earlier start
    bool tutorialDone;
    double firstAt;  // seconds after the SDK is ready; negative: not before the tutorial
};

void PrintTo(const BannerCase& c, std::ostream* os) { *os << c.name; }

class BannerStart : public Cadence, public ::testing::WithParamInterface<BannerCase> {};

TEST_P(BannerStart, ComesAtItsTime) {
    const BannerCase& c = GetParam();
    // SetUp stores this key for the other tests, so a first start has to remove it again.
    if (!c.installedBefore) Prefs::DeleteKey("首次进入游戏加载banner");
    // The last of the four tutorial keys is enough to make the tutorial count as unfinished.
    if (!c.tutorialDone) Prefs::SetInt("teach_addthink", 0);
    Start();
    EXPECT_EQ(Prefs::GetInt("首次进入游戏加载banner"), 1) << "stored at the first ready start";
    if (c.firstAt >= 0) {
        if (c.firstAt > 0) {
            // For 3.0 the banner must be absent at 2.8 s and present at 3.2 s.
            Seconds(c.firstAt - 0.2);
            EXPECT_FALSE(services::BannerShown());
        }
        Seconds(0.4);
        EXPECT_TRUE(services::BannerShown());
        EXPECT_EQ(Log::Count("BannerAdLoadedEvent"), 1u);
        return;
    }
    // Well beyond the 3 s of a later start, so a banner on that timer would be up by now.
    Seconds(10);
    EXPECT_FALSE(services::BannerShown()) << "the first start's banner waits for the tutorial";
    Prefs::SetInt("teach_addthink", 1);
    // Finishing the tutorial is noticed while running, with no restart needed.
    Frames(2);
    EXPECT_TRUE(services::BannerShown());
    EXPECT_FALSE(ads->firstOpen);
}

INSTANTIATE_TEST_SUITE_P(
    Starts, BannerStart,
    ::testing::Values(BannerCase{"first_start_waits_for_the_tutorial", false, false, -1},
                      BannerCase{"first_start_after_the_tutorial_at_once", false, true, 0},
                      BannerCase{"later_start_after_3_s", true, true, 3.0},
                      BannerCase{"later_start_after_3_s_even_before_the_tutorial", true, false, 3.0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Cadence, AFailedBannerLoadIsLoggedAndTriedAgainAtOnce) {
    services::SetFill(AdKind::Banner, false);
    Start();
    // The 3 s wait of a later start plus time for the load to fail once; the retry's own failure
    // is not in yet, so exactly one is logged.
    Seconds(4.5);
    EXPECT_FALSE(services::BannerShown());
    EXPECT_EQ(Log::Count("BannerAdLoadFailedEvent 509"), 1u);
    services::SetFill(AdKind::Banner, true);
    Seconds(1.2);  // the retry made at the failure fails in its turn; its own retry is filled
    EXPECT_TRUE(services::BannerShown());
    EXPECT_EQ(Log::Count("BannerAdLoadedEvent"), 1u);
}

TEST_F(Cadence, BannerNotificationsAreLogged) {
    Start();
    // Just past the 3 s at which a later start shows its banner.
    Seconds(3.2);
    GameObject* strip = services::BannerObject();
    ASSERT_TRUE(strip && services::BannerShown());
    // One press yields two notifications: the click and the opening of the banner's page.
    ASSERT_TRUE(strip->GetComponent<Button>()->Press());
    Frames(1);
    EXPECT_EQ(Log::Count("BannerAdClickedEvent"), 1u);
    EXPECT_EQ(Log::Count("BannerAdScreenPresentedEvent"), 1u);
    // The page is a sibling of the strip, so the search begins at their common parent.
    Transform* visit = strip->transform()->parent()->Find("BannerPage/Visit");
    ASSERT_NE(visit, nullptr);
    // Visiting leaves the application and closes the page, so both notifications are expected from
    // this single press.
    ASSERT_TRUE(visit->gameObject()->GetComponent<Button>()->Press());
    Frames(1);
    EXPECT_EQ(Log::Count("BannerAdLeftApplicationEvent"), 1u);
    EXPECT_EQ(Log::Count("BannerAdScreenDismissedEvent"), 1u);
}
