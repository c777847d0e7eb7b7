// Offline earnings: the 60 s threshold, the amount (capped at 40 minutes, scaled by the level
// reached), plain and tripled claims, the tutorial condition, the ranking board seeded from the
// time away (also on the first launch), the stamps a killed process leaves behind, a wall clock
// moved while the game runs, and the whole path through the real executable run twice.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>

#include <unistd.h>

#include "ads/Tip.h"
#include "ads/UpBtnsAdManager.h"
#include "fixture.h"
#include "meta/RankingManager.h"
#include "platform/camera.h"
#include "platform/clock.h"
#include "services/services.h"
#include "shell/GameManager.h"
#include "shell/OfflineMgr.h"
#include "shell/SdkInit.h"
#include "wallet/SaveManager.h"

namespace {

// The unbiased clock as the test sets it.
struct FakeClock final : ClockBackend {
    // Holds a pointer to the test's own variable, not a copy, so a test can still move time after
    // the clock has been handed over. The variable must outlive the installed clock.
    explicit FakeClock(double* now) : now(now) {}
    double Now() override { return *now; }
    double* now;
};

// Each Launch is a start of the game on the same preference store: the start-up component waits
// for the publisher (as the loading scene does), then the level scene's managers and panels.
class OfflineTest : public EngineTest {
public:
    void SetUp() override {
        EngineTest::SetUp();
        Prefs::SetInt("Level_map", 1);
        Prefs::SetInt("real_level", 1);
        Prefs::SetString("Money", "0");
        SetTutorial(true);
        // Every test begins with seals worth 10 and a thickness of 3, the basis of the amounts
        // expected below.
        SetSeals(10, 3);
    }
    void TearDown() override {
        Time::SetTimeScale(1.0f);
        EngineTest::TearDown();
    }
    static void SetTutorial(bool done) {
        Prefs::SetInt("teach_addthink", done ? 1 : 0);
        Prefs::SetInt("teach_adddallor_2", done ? 1 : 0);
    }
    // Seal values summing to `sum` on the first level's grid and the thickness.
    static void SetSeals(int sum, int thickness, const std::string& mark = "") {
        // Splits the sum over two cells so that both must be added up; an odd sum loses nothing,
        // as 7 becomes 4 and 3. The mark is appended to each key and selects the level, with an
        // empty one for the first level.
        Prefs::SetInt("part_1_1" + mark, sum - sum / 2);
        Prefs::SetInt("part_2_3" + mark, sum / 2);
        Prefs::SetInt("mp_gao" + mark, thickness);
    }
    // A process ends: destroyed without a quit unless `quit` (a kill otherwise).
    void End(bool quit) {
        // Only a quit reaches OnApplicationQuit, which leaves the final stamp. In both cases the
        // world is then destroyed, while the preferences stay for the next Launch.
        if (quit && OfflineMgr::instance) OfflineMgr::instance->OnApplicationQuit();
        engine::ResetWorld();
    }
    void Launch(bool localClock = false) {
        engine::ResetWorld();  // also a new process for the clock: it reads its anchor again
        // The local clock reads its sources through these lambdas, so changes to wall and boot
        // take effect while the game runs. The boot id is the same on every launch, which makes
        // two launches count as one uptime of the device.
        if (localClock) {
            services::SetWallClockSource([this] { return wall; });
            services::SetBootClockSource([this] { return boot; });
            services::SetBootIdSource([] { return std::string("boot-a"); });
        } else {
            UnbiasedClock::Install(std::make_unique<FakeClock>(&now));
        }
        services::SetFillAll(fillVideos);
        services::SetSdkReady();
        GameObject::Create("Sdk")->AddComponent<SdkInit>();
        // The start-up component needs these frames to see the publisher as ready. The managers
        // come later, as they do when the level scene follows the loading scene.
        Frames(2);
        ASSERT_TRUE(SdkInit::instance && SdkInit::instance->initMark);
        GameObject::Create("Main Camera")->AddComponent<Camera>();
        Canvas* canvas = UI::CreateCanvas("UIRoot", {1080, 1920}, 0.5f);
        canvas->gameObject()->tag = "UIRoot";
        GameObject* toast = GameObject::CreateWith<RectTransform>("Toast", canvas->rectTransform());
        Tip* tip = toast->AddComponent<Tip>();
        tip->text = GameObject::CreateWith<RectTransform>("Text", toast->transform())->AddComponent<Text>();
        tip->tipobj = GameObject::Create("tipobj");
        GameObject* managers = GameObject::Create("Managers");
        wallet = managers->AddComponent<SaveManager>();
        managers->AddComponent<GameManager>();
        offline = managers->AddComponent<OfflineMgr>();
        board = managers->AddComponent<RankingManager>();
        ads = managers->AddComponent<UpBtnsAdManager>();
        panel = GameObject::Create("OfflinePanel");
        panel->SetActive(false);
        offline->offlinePanel = panel;
        // The panel becomes the fourth entry, at index 3. Accepting skill number 4 closes it, so
        // the three empty places before it have to be there.
        ads->skillPopPanels.assign(3, nullptr);
        ads->skillPopPanels.emplace_back(panel);
        ads->upshowText =
            GameObject::CreateWith<RectTransform>("one", canvas->rectTransform())->AddComponent<Text>();
        ads->threeText =
            GameObject::CreateWith<RectTransform>("three", canvas->rectTransform())->AddComponent<Text>();
        ads->startpos = GameObject::CreateWith<RectTransform>("from", canvas->rectTransform())->transform();
        ads->endpos = GameObject::CreateWith<RectTransform>("to", canvas->rectTransform())->transform();
        fly = GameObject::CreateWith<RectTransform>("fly", canvas->rectTransform())->transform();
        ads->parents = fly;
        // The line pays the tripled claim through its boost-skill reward (index 4).
        ads->Claim(RewardKind::skill, managers, [this](int index) {
            if (index == 4) ads->Offlinevvv();
        });
        // The fixture lives through several launches, so the count starts again for each one. The
        // listener has to be added before the frames below, in which the time away is measured.
        measuredTimes = 0;
        offline->measured.Add([this](double) { ++measuredTimes; });
        Frames(3);
    }

    // Fake time stands still unless a test moves it, so expected times away can be compared
    // exactly.
    double now = 1.7e9;
    double wall = 1.7e9, boot = 1000;  // the local clock's sources
    bool fillVideos = true;
    SaveManager* wallet = nullptr;
    OfflineMgr* offline = nullptr;
    RankingManager* board = nullptr;
    UpBtnsAdManager* ads = nullptr;
    GameObject* panel = nullptr;
    Transform* fly = nullptr;
    int measuredTimes = 0;
};

// ---- the threshold and the amount --------------------------------------------------------------

struct AwayCase {
    const char* name;
    double seconds;
    bool panel;
    const char* one;
    const char* three;
};
void PrintTo(const AwayCase& c, std::ostream* os) { *os << c.name; }

class AwayTest : public OfflineTest, public ::testing::WithParamInterface<AwayCase> {};

TEST_P(AwayTest, ThePanelOpensFromAMinuteAwayWithTheAmounts) {
    const AwayCase& c = GetParam();
    Launch();
    End(true);
    now += c.seconds;
    Launch();
    EXPECT_EQ(measuredTimes, 1);
    EXPECT_EQ(panel->activeSelf(), c.panel);
    // Below the threshold there are no amounts to compare, and the two texts in such a case are
    // left empty.
    if (!c.panel) return;
    // Despite its name, giveMoney holds the seconds away, before the cap: 18000 for five hours.
    // The cap of 40 minutes shows only in the amounts.
    EXPECT_DOUBLE_EQ(offline->giveMoney, c.seconds);
    EXPECT_EQ(ads->upshowText->text(), c.one);
    EXPECT_EQ(ads->threeText->text(), c.three);
}

// Seals 10 x thickness 3 over 60 s give $27, which is 0.45 a second. Five hours are cut to 2400 s,
// so 2400 x 0.45 = 1080, shown as $1.1K, and three times that is 3240, shown as $3.2K.
INSTANTIATE_TEST_SUITE_P(Away, AwayTest,
                         ::testing::Values(AwayCase{"FiftyNineSecondsNoPanel", 59, false, "", ""},
                                           AwayCase{"SixtySecondsAPanel", 60, true, "$27", "$81"},
                                           AwayCase{"FiveHoursPayFortyMinutes", 5 * 3600, true, "$1.1K",
                                                    "$3.2K"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Keeps the highest level reached apart from the level whose grid is read, because the first sets
// the scale and the second the seals.
struct AmountCase {
    const char* name;
    int realLevel;
    int level;
    double expected;
};
void PrintTo(const AmountCase& c, std::ostream* os) { *os << c.name; }

class AmountTest : public OfflineTest, public ::testing::WithParamInterface<AmountCase> {};

TEST_P(AmountTest, FiveHoursPayTheSealsTimesThicknessForFortyMinutesScaledByTheLevelReached) {
    const AmountCase& c = GetParam();
    // Removes the values written by SetUp, so that only the two grids below are in the store. No
    // launch is needed, since the earnings are worked out from the preferences alone.
    Prefs::DeleteAll();
    const std::string mark = c.level == 1 ? "" : "_" + std::to_string(c.level) + "_";
    SetSeals(10, 3, mark);
    // A decoy worth 9000 against the real 30, so reading the wrong level's keys would miss the
    // expected amount by far.
    SetSeals(1000, 9, c.level == 1 ? "_2_" : "");  // another level's grid does not count
    Prefs::SetInt("real_level", c.realLevel);
    EXPECT_DOUBLE_EQ(OfflineMgr::OfflineEarnings(5 * 3600, mark), c.expected);
    EXPECT_DOUBLE_EQ(OfflineMgr::OfflineEarnings(0, mark), 0.0);
}

// Each level reached multiplies the base of 1080 by 100: 108000 at two, 10800000 at three,
// 1080000000 at four. The third case reads the first level's grid with level three reached, which
// shows that the scale follows real_level and not the grid.
INSTANTIATE_TEST_SUITE_P(Levels, AmountTest,
                         ::testing::Values(AmountCase{"FirstLevel", 1, 1, 1080},
                                           AmountCase{"ReachedTwo", 2, 2, 108000},
                                           AmountCase{"ReachedThree", 3, 1, 10800000},
                                           AmountCase{"ReachedFour", 4, 4, 1080000000}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OfflineTest, ThePlainClaimPaysAtOnceTheTripledOne1point3SecondsAfterItsVideo) {
    Launch();
    End(true);
    now += 5 * 3600;
    Launch();
    ASSERT_TRUE(panel->activeSelf());
    ads->ClimbOffline();
    EXPECT_EQ(wallet->MyMoney(), 1080);
    EXPECT_GE(fly->childCount(), 15);
    EXPECT_LE(fly->childCount(), 19);

    // Opened again by hand so that the second way of claiming can be tried in the same launch. The
    // amount is still the one measured at the start.
    panel->SetActive(true);
    ads->OnClickSpecialSkillAccept(4);
    EXPECT_FALSE(panel->activeSelf()) << "the video's claim closes the panel";
    ASSERT_TRUE(services::CloseAd());
    Frames(1);
    // Probes both sides of the 1.3 s delay: nothing has been added after 1.2 s, and 3 x 1080 =
    // 3240 has arrived 0.2 s later.
    Seconds(1.2);
    EXPECT_EQ(wallet->MyMoney(), 1080);
    Seconds(0.2);
    EXPECT_EQ(wallet->MyMoney(), 1080 + 3240);
}

TEST_F(OfflineTest, ThePanelWaitsForAVideoToOffer) {
    // Launch applies this flag, so both starts run without a video. The second one measures 600 s,
    // well over the threshold, and still has to hold the panel back.
    fillVideos = false;
    Launch();
    End(true);
    now += 600;
    Launch();
    EXPECT_TRUE(offline->waitToShowOffline);
    EXPECT_FALSE(panel->activeSelf());
    // Nothing is launched again here: the waiting manager has to notice the video by itself within
    // two frames.
    services::SetFillAll(true);
    Frames(2);
    EXPECT_TRUE(panel->activeSelf());
}

// ---- the tutorial, the board, the first launch ----------------------------------------------------

TEST_F(OfflineTest, BeforeTheTutorialNoPanelAndEveryLevelSceneMeasuresAgain) {
    SetTutorial(false);
    Launch();
    End(true);
    now += 3 * 3600;
    Launch();
    EXPECT_EQ(measuredTimes, 1) << "the board still hears the time away";
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_TRUE(SdkInit::instance->initMark) << "left for the next level scene";
    now += 120;
    // A second manager in the same world stands in for the next level scene. It measures again
    // because initMark was left set.
    GameObject* again = GameObject::Create("again");
    OfflineMgr* second = again->AddComponent<OfflineMgr>();
    // A start value that is no sensible time away, so a listener that never ran can't pass the
    // check.
    double seen = -2;
    second->measured.Add([&seen](double t) { seen = t; });
    Frames(2);
    // The stamp was written by a running game, so it proves absence only from one heartbeat later,
    // and that heartbeat is taken off the 120 s.
    EXPECT_DOUBLE_EQ(seen, 120 - OfflineMgr::kHeartbeat)
        << "from the moment the last measurement stored, which the running game wrote";
}

TEST_F(OfflineTest, TheFirstLaunchSeedsTheBoardWithoutTheDropAndALongAbsenceDropsIt) {
    Launch();
    // On the very first launch no earlier stamp exists. The launch writes one, and the board is
    // filled with names and the starting place 1000, with nothing taken off for an absence.
    EXPECT_TRUE(Prefs::HasKey("lastOffline"));
    EXPECT_FALSE(Prefs::GetString("nick_1").empty()) << "seeded";
    EXPECT_EQ(Prefs::GetInt("curIndex"), 1000);
    EXPECT_FALSE(panel->activeSelf());
    // A good place that leaves room to fall: two hours away move it from 200 to 760, a higher
    // number being a worse place.
    Prefs::SetInt("curIndex", 200);
    End(true);
    now += 2 * 3600;
    Launch();
    EXPECT_EQ(Prefs::GetInt("curIndex"), 760);
}

// ---- stamps -------------------------------------------------------------------------------------

struct StampCase {
    const char* name;
    // Takes the fixture by reference to move its clock and end its process. These lambdas are
    // written outside the class, which is why the fixture's members are public.
    std::function<void(OfflineTest&)> leave;  // from the first launch to the end of the process
    double expected;                          // seconds paid after 300 s away
};
void PrintTo(const StampCase& c, std::ostream* os) { *os << c.name; }

class StampTest : public OfflineTest, public ::testing::WithParamInterface<StampCase> {};

// A process that ends without a quit finds the last pause or the running game's last stamp; the
// latter only proves the game was gone one heartbeat after it.
TEST_P(StampTest, PaysOnlyForTheTimeItCanProveAway) {
    Launch();
    GetParam().leave(*this);
    now += 300;
    Launch();
    EXPECT_DOUBLE_EQ(offline->giveMoney, GetParam().expected);
}

// The expected values use kHeartbeat itself, not its number, so they stay right if the interval
// changes.
INSTANTIATE_TEST_SUITE_P(Ends, StampTest,
                         ::testing::Values(StampCase{"Quit", [](OfflineTest& t) { t.End(true); }, 300},
                                           StampCase{"KilledWhilePaused",
                                                     [](OfflineTest& t) {
                                                         // The pause stamps at 0 and proves the player gone
                                                         // from then on, so the 100 s paused and the 300 s
                                                         // afterwards are all paid, 400 in total. Frames that
                                                         // run during the pause must not write a newer stamp.
                                                         engine::SendPause(true);
                                                         t.now += 100;  // paused: no heartbeat
                                                         engine::RunFrames(5);
                                                         t.End(false);
                                                     },
                                                     400},
                                           StampCase{"KilledWhileRunning",
                                                     [](OfflineTest& t) {
                                                         // The last stamp is 20 s old at the kill, which
                                                         // makes 320 s by the next start. One heartbeat is
                                                         // taken off, as the game may have been running for
                                                         // that long after the stamp.
                                                         t.now += 45;  // a heartbeat stamps at 45 s ...
                                                         engine::RunFrames(2);
                                                         t.now += 20;  // ... the kill comes 20 s later
                                                         engine::RunFrames(2);
                                                         t.End(false);
                                                     },
                                                     300 + 20 - OfflineMgr::kHeartbeat},
                                           StampCase{"KilledAfterAResume",
                                                     [](OfflineTest& t) {
                                                         // The resume has to replace the pause stamp with one
                                                         // of a running game. If the old stamp stayed, the
                                                         // 1000 s of the pause would be paid now, 1305 s in
                                                         // total, although the player had already come back.
                                                         engine::SendPause(true);
                                                         t.now += 1000;
                                                         engine::SendPause(false);
                                                         t.now += 5;
                                                         engine::RunFrames(2);
                                                         t.End(false);
                                                     },
                                                     300 + 5 - OfflineMgr::kHeartbeat}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OfflineTest, AStampThatCannotBeReadPaysNothingAndALocalOneIsReadInUniversalTime) {
    // The top two bits of the stored number tell the kind of time and the lower 62 hold the ticks.
    // In 123 the top bits are both 0, which is not accepted as a kind.
    EXPECT_FALSE(OfflineMgr::Decode(123).has_value()) << "no kind of time";
    const std::int64_t ticks = UnbiasedClock::ToTicks(1.7e9);
    EXPECT_DOUBLE_EQ(*OfflineMgr::Decode(OfflineMgr::Encode(ticks)), 1.7e9);
    const std::int64_t offset = UnbiasedClock::LocalOffsetTicks();
    // Builds a local stamp by hand with kind 2 in the top bits. The shift is done unsigned because
    // 2 << 62 doesn't fit a signed 64-bit number. Decode has to take the local offset off again to
    // arrive at 1.7e9.
    const auto local =
        static_cast<std::int64_t>((std::uint64_t{2} << 62) | static_cast<std::uint64_t>(ticks + offset));
    EXPECT_NEAR(*OfflineMgr::Decode(local), 1.7e9, 1e-3);

    // The stamp is stored as decimal text, so a word can't be parsed at all. It must be logged
    // once and treated as no time away, without stopping the launch.
    Prefs::SetString("lastOffline", "yesterday");
    Launch();
    EXPECT_EQ(Log::Count("离线时间无法读取"), 1u);
    EXPECT_FALSE(panel->activeSelf());
    // stoll throws on text that isn't a number, so this line also fails if the old word is still
    // stored.
    EXPECT_TRUE(OfflineMgr::Decode(std::stoll(Prefs::GetString("lastOffline"))).has_value())
        << "stamped anew";
}

struct WallCase {
    const char* name;
    double wallShift;
};
void PrintTo(const WallCase& c, std::ostream* os) { *os << c.name; }

// The clock keeps its anchor in a data directory, as the game's does between two processes.
class WallClockTest : public OfflineTest, public ::testing::WithParamInterface<WallCase> {
public:
    void SetUp() override {
        OfflineTest::SetUp();
        // The configuration is shared by the whole test program, so the old one is kept and put
        // back in TearDown.
        saved = services::Baseline();
        services::Config c = saved;
        // The process id keeps test programs that run side by side apart. An old directory of the
        // same name is removed, so that no anchor from an earlier run is picked up.
        c.dataDir = ::testing::TempDir() + "/offline_wall_clock-" + std::to_string(::getpid());
        std::filesystem::remove_all(c.dataDir);
        std::filesystem::create_directories(c.dataDir);
        services::Configure(c);
    }
    void TearDown() override {
        services::Configure(saved);
        OfflineTest::TearDown();
    }
    services::Config saved;
};

TEST_P(WallClockTest, MovingTheWallClockWhileTheGameRunsCreatesNoOfflineTime) {
    Launch(true);
    Prefs::SetInt("curIndex", 200);
    // The wall clock jumps by five hours while the boot clock moves only 10 s. If the second
    // process took its time from the wall clock again, it would read 1.7e9 + 18000 against a stamp
    // of about 1.7e9 + 10, nearly five hours away.
    wall += GetParam().wallShift;
    boot += 10;
    Frames(2);
    End(true);
    // Only the boot clock moves between the two processes, so the 20 s away can be learned from
    // nowhere else. They are below the threshold of 60 s, so no panel may open.
    boot += 20;  // the next start, within the same boot
    Launch(true);
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_EQ(measuredTimes, 1);
    EXPECT_EQ(Prefs::GetInt("curIndex"), 200) << "no drop: the board saw 20 s away, not hours";
}

INSTANTIATE_TEST_SUITE_P(Shifts, WallClockTest,
                         ::testing::Values(WallCase{"ForwardFiveHours", 5 * 3600.0},
                                           WallCase{"BackFiveHours", -5 * 3600.0}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the real executable ------------------------------------------------------------------------

std::string RunGame(const std::string& dir, const std::string& script) {
    // Runs the game in its own process, with a fixed seed so that runs can be repeated. Error
    // output is thrown away, which leaves only standard output for the callers to search.
    const std::string cmd = std::string(MINTLINE_EXE) + " --headless --quiet --seed 1 --data-dir " + dir +
                            " --script " + script + " 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return "popen failed";
    std::string out;
    char buf[512];
    while (fgets(buf, sizeof buf, p)) out += buf;
    // The number is the raw wait status, not the plain exit code; 0 still means a normal exit with
    // code 0. It is added as the last line, so callers can check output and outcome in one string.
    const int status = pclose(p);
    out += "status " + std::to_string(status) + "\n";
    return out;
}

// Ends with a slash, so a script's name can be appended directly.
std::string Scripts() { return std::string(MINTLINE_TEST_DIR) + "/scripts/offline/"; }

// The search is case-sensitive and covers the whole output, so one failed check anywhere in a
// script is enough to fail the test.
bool Clean(const std::string& out) {
    return out.find("FAIL") == std::string::npos && out.find("ERROR") == std::string::npos;
}

// The player leaves (a quit), the clock moves five hours, the game starts again on the same data.
TEST(OfflineGame, AQuitAndARestartFiveHoursLaterOfferTheOfflineReward) {
    // Both runs use the same directory, which carries the preferences from the first to the
    // second. It is emptied beforehand so that the first run finds no older stamp.
    const std::string dir = ::testing::TempDir() + "/offline_game_quit-" + std::to_string(::getpid());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string first = RunGame(dir, Scripts() + "leave.mls");
    // The output is attached to the check, since the messages of the script are the only sign of
    // what went wrong in the other process.
    EXPECT_TRUE(Clean(first)) << first;
    EXPECT_NE(first.find("status 0"), std::string::npos) << first;
    const std::string second = RunGame(dir, Scripts() + "return.mls");
    EXPECT_TRUE(Clean(second)) << second;
    EXPECT_NE(second.find("status 0"), std::string::npos) << second;
}

// Killed 10 s after the running game's last stamp, back 300 s later: paid at least for the time
// after the next heartbeat would have come, never for more than the time away.
TEST(OfflineGame, AKilledProcessIsPaidOnlyForTheTimeItCanProve) {
    const std::string dir = ::testing::TempDir() + "/offline_game_kill-" + std::to_string(::getpid());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string first = RunGame(dir, Scripts() + "killed.mls");
    EXPECT_TRUE(Clean(first)) << first;
    // Here a normal end would be the failure: status 0 would mean that the game left through a
    // quit and could write its final stamp, so the kill would not have been tested.
    EXPECT_EQ(first.find("status 0"), std::string::npos) << "killed, no quit: " << first;
    const std::string second = RunGame(dir, Scripts() + "after_kill.mls");
    EXPECT_TRUE(Clean(second)) << second;
    EXPECT_NE(second.find("status 0"), std::string::npos) << second;
}

}  // namespace
