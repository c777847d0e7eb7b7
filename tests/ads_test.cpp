// Rewarded videos: every request operation with and without a video (placement, preparation,
// pending reward, toast, missed-chance report, analytics), delivery on close exactly once to the
// owner of the reward kind (probe owners stand in for the line, the side games and the
// missions), a failed show that keeps the pending reward, the game-time freeze, the upgrade video
// buttons' first-refresh rule, the booster labels, the side buttons at start and the first
// rewarded video of a run.
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "ads/Tip.h"
#include "ads/UpBtnsAdManager.h"
#include "fixture.h"
#include "platform/analytics.h"
#include "platform/application.h"
#include "platform/publisher.h"
#include "services/services.h"
#include "shell/GameManager.h"
#include "shell/SdkInit.h"
#include "wallet/MissionCounters.h"
#include "wallet/SaveManager.h"

namespace {

// The defaulted comparison lets a test compare the whole list of deliveries at once, so a wrong
// kind, a wrong index, a wrong order or an extra payment all fail the same check.
struct Granted {
    RewardKind kind;
    int index;
    bool operator==(const Granted&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Granted. It makes a failed comparison print the reward's name and index.
void PrintTo(const Granted& g, std::ostream* os) { *os << RewardKindName(g.kind) << " [" << g.index << "]"; }

// A ready publisher, the director, the manager with its panels and buttons, the toast, and a
// probe that owns every reward kind and records what it was given.
class AdsTest : public EngineTest {
protected:
    // Builds the scene by hand and fills the manager's references before the first frames run. A
    // fatal assertion in here keeps the test body from running.
    void SetUp() override {
        EngineTest::SetUp();
        // The platform decides the booster's length: the label test expects 45 seconds on Desktop
        // and 30 on IPhone.
        Application::SetPlatform(RuntimePlatform::Desktop);
        Prefs::SetInt("Level_map", 1);
        GameObject::Create("Sdk")->AddComponent<SdkInit>();
        services::SetSdkReady();
        GameObject* managers = GameObject::Create("Managers");
        managers->AddComponent<SaveManager>();
        director = managers->AddComponent<GameManager>();
        ads = managers->AddComponent<UpBtnsAdManager>();
        panel = Make("panel", true);
        // The four offer panels and the other panel fields share one object, so a request test can
        // check a single panel whichever field the request hides.
        for (int k = 0; k < 4; ++k) ads->skillPopPanels.emplace_back(panel);
        for (int k = 0; k < 3; ++k)
            ads->skillRightBtns.emplace_back(Make("side" + std::to_string(k + 1), true));
        ads->胜利失败面板 = panel;
        ads->额外15秒面板 = panel;
        ads->数钱面板 = panel;
        ads->lineCupPanel = panel;
        // The cup button is an object of its own because the cup game's request hides it
        // separately from the panel.
        ads->lineCupBtn = Make("cupBtn", true);
        GameObject* toast = GameObject::CreateWith<RectTransform>("Toast");
        tip = toast->AddComponent<Tip>();
        tip->text = GameObject::CreateWith<RectTransform>("Text", toast->transform())->AddComponent<Text>();
        // Starts hidden, so finding it active later proves that a toast was shown.
        tip->tipobj = Make("tipobj", false);
        probe = GameObject::Create("probe");
        // Starts at 1, so kind 0 gets no owner. The test of unowned rewards relies on that when it
        // expects "nobody owns none".
        for (int k = 1; k < kRewardKinds; ++k) {
            const auto kind = static_cast<RewardKind>(k);
            // The probe is passed as the owner, so destroying it ends these claims. The kind is
            // captured by value because each callback outlives its loop turn.
            ads->Claim(kind, probe, [this, kind](int index) { granted.push_back({kind, index}); });
        }
        // Only the kind is kept and the value is ignored. The listener captures the fixture, and
        // MissionCounters.cpp registers the clearing of such listeners with the world reset.
        MissionCounters::added.Add([this](const std::string& kind, int) { missions.push_back(kind); });
        // The frames let the SDK component and the manager come up; the assertions that follow
        // make sure that both did.
        Frames(2);
        ASSERT_TRUE(SdkInit::instance && SdkInit::instance->initok);
        ASSERT_EQ(UpBtnsAdManager::instance, ads);
    }
    void TearDown() override {
        // A test can end with a video still up, as the last one does, so the time scale is put
        // back by hand.
        Time::SetTimeScale(1.0f);
        EngineTest::TearDown();
    }
    static GameObject* Make(const std::string& name, bool active) {
        GameObject* go = GameObject::Create(name);
        go->SetActive(active);
        return go;
    }
    static std::string LastPlacement() {
        for (auto it = Publisher::Reports().rbegin(); it != Publisher::Reports().rend(); ++it)
            if (it->kind == PublisherReport::Kind::RewardedShown) return it->placement;
        return "<none>";
    }
    // The player closes the video; its notification arrives at the next frame.
    static void Close() {
        // A fatal assertion leaves only this helper, so the calling test still goes on to its own
        // checks.
        ASSERT_TRUE(services::CloseAd());
        Frames(1);
    }

    GameManager* director = nullptr;
    UpBtnsAdManager* ads = nullptr;
    Tip* tip = nullptr;
    GameObject* panel = nullptr;
    GameObject* probe = nullptr;
    // Filled by the probe in order of delivery. Rewards that the director pays itself do not
    // appear here.
    std::vector<Granted> granted;
    std::vector<std::string> missions;
};

// ---- every request, with and without a video -------------------------------------------------

struct RequestCase {
    const char* name;
    // Receives the shared panel as well, for the requests that take the panel they came from as an
    // argument; the others ignore it.
    std::function<void(UpBtnsAdManager&, GameObject* panel)> ask;
    RewardKind kind;
    // Upgrade, skill and mission requests hand their own argument through. The cup, count-money
    // and cash requests take none and deliver a fixed index from 6 to 12.
    int index;
    const char* placement;
    bool hidesPanel;  // the request's preparation hides the panel it came from
    int showChance;   // "RewardVideo_ShowChance" events, sent with or without a video
};

void PrintTo(const RequestCase& c, std::ostream* os) { *os << c.name; }

// AdsTest already brings the GoogleTest base class, so only the parameter interface is added;
// TestWithParam would bring that base in a second time.
class RequestTest : public AdsTest, public ::testing::WithParamInterface<RequestCase> {};

// Follows one request through its three stages: right after asking, while the video is up, and
// after the close. The checks before Close matter because a reward paid early would look the same
// at the end.
TEST_P(RequestTest, WithAVideoItShowsThePlacementAndPaysTheOwnerOnClose) {
    const RequestCase& c = GetParam();
    c.ask(*ads, panel);
    EXPECT_EQ(LastPlacement(), c.placement);
    EXPECT_TRUE(ads->展示广告中);
    // Asking clears the closed flag and the close sets it again, which is how a later close
    // notification is told from the first.
    EXPECT_FALSE(ads->关闭了rv广告);
    EXPECT_EQ(panel->activeSelf(), !c.hidesPanel);
    EXPECT_EQ(Analytics::Count("RewardVideo_ShowChance"), c.showChance);
    // The freeze is checked after two frames, which also gives a reward paid too early the time to
    // show up.
    Frames(2);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.0f) << "game time stands while the video is up";
    EXPECT_TRUE(granted.empty()) << "nothing before the close";

    Close();
    // This kind pays through the director although the probe has claimed it, so the probe's list
    // must stay empty.
    if (c.kind == RewardKind::countPlay) {
        EXPECT_TRUE(director->countgameing) << "the director's free count-money entry";
        EXPECT_TRUE(granted.empty());
    } else {
        // Comparing the full list also proves that the reward came exactly once.
        EXPECT_EQ(granted, (std::vector<Granted>{{c.kind, c.index}}));
    }
    EXPECT_FALSE(ads->展示广告中);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
    EXPECT_EQ(Analytics::Count("RewardVideo_ShowSuccess"), 1);
}

// Runs the same requests with no video to show. Preparation such as hiding a panel must wait until
// a video is certain, or the player would lose the panel and get nothing for it.
TEST_P(RequestTest, WithoutAVideoItToastsAndChangesNothing) {
    const RequestCase& c = GetParam();
    // The fill is switched off and one frame runs before the request is made.
    services::SetFill(AdKind::Rewarded, false);
    Frames(1);
    c.ask(*ads, panel);
    EXPECT_EQ(tip->text->text(), "Ad is not ready!");
    EXPECT_TRUE(tip->tipobj->activeSelf());
    EXPECT_TRUE(panel->activeSelf()) << "panels stay";
    EXPECT_TRUE(ads->lineCupBtn->activeSelf());
    // Not even an empty placement may be reported, so the marker for no report at all is expected.
    EXPECT_EQ(LastPlacement(), "<none>");
    EXPECT_EQ(Publisher::CountReports(PublisherReport::Kind::MissedOpportunity), 1);
    EXPECT_FALSE(ads->展示广告中);
    // The chance is counted before the outcome is known, so the number equals that of the run with
    // a video.
    EXPECT_EQ(Analytics::Count("RewardVideo_ShowChance"), c.showChance);

    Ads::onRewardedClosed.Invoke();  // a stray close pays nothing
    Frames(1);
    EXPECT_TRUE(granted.empty());
    EXPECT_FALSE(director->countgameing);
    // The stray close must not enter "m_watchads" either, since no video was watched.
    EXPECT_TRUE(missions.empty());
}

// Fourteen rows run through both tests, which makes 28 cases. The name in each row becomes part of
// the test name, so it must be unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Requests, RequestTest,
    ::testing::Values(
        RequestCase{"merge_video", [](UpBtnsAdManager& a, GameObject*) { a.OnClickAd(1); },
                    RewardKind::upgrade, 1, "Merge_Dollar", false, 1},
        RequestCase{"income_video", [](UpBtnsAdManager& a, GameObject*) { a.OnClickAd(5); },
                    RewardKind::upgrade, 5, "Upgrade_Cash", false, 1},
        RequestCase{"upgrade_6_has_no_placement", [](UpBtnsAdManager& a, GameObject*) { a.OnClickAd(6); },
                    RewardKind::upgrade, 6, "", false, 1},
        RequestCase{"turbo_offer", [](UpBtnsAdManager& a, GameObject*) { a.OnClickSpecialSkillAccept(3); },
                    RewardKind::skill, 3, "Turbo_Mode", true, 1},
        RequestCase{"offline_triple", [](UpBtnsAdManager& a, GameObject*) { a.OnClickSpecialSkillAccept(4); },
                    RewardKind::skill, 4, "Offline_Reward", true, 1},
        RequestCase{"cup_double", [](UpBtnsAdManager& a, GameObject*) { a.当双倍领取杯子挑战(); },
                    RewardKind::cupDouble, 6, "GuessCup_Double", true, 1},
        RequestCase{"cup_play", [](UpBtnsAdManager& a, GameObject*) { a.当看广告开始杯子游戏(); },
                    RewardKind::cupPlay, 7, "GuessCup_PlayByRV", true, 1},
        RequestCase{"cup_exclude", [](UpBtnsAdManager& a, GameObject*) { a.点击移除一个错误(); },
                    RewardKind::cupExclude, 8, "GuessCup_Exclude", false, 0},
        RequestCase{"cup_again", [](UpBtnsAdManager& a, GameObject* p) { a.点击再选一次杯子(p); },
                    RewardKind::cupExtraChance, 9, "GuessCup_ExtraChance", true, 0},
        RequestCase{"count_15s", [](UpBtnsAdManager& a, GameObject*) { a.当数钱游戏内再来15秒(); },
                    RewardKind::countMoreTime, 10, "CountMoney_More15s", true, 1},
        RequestCase{"count_play", [](UpBtnsAdManager& a, GameObject*) { a.当AD玩数钱游戏(); },
                    RewardKind::countPlay, 11, "CountMoney_PlayByRV", true, 1},
        RequestCase{"cash_upgrade", [](UpBtnsAdManager& a, GameObject* p) { a.当点击升级钱(p); },
                    RewardKind::cashUpgrade, 12, "Upgrade_AddDollar", true, 0},
        RequestCase{"mission_refresh", [](UpBtnsAdManager& a, GameObject*) { a.当AD刷新任务(2); },
                    RewardKind::missionRefresh, 2, "Refresh_Mission", false, 0},
        RequestCase{"mission_double", [](UpBtnsAdManager& a, GameObject*) { a.当AD双倍领取钱(5); },
                    RewardKind::missionDouble, 5, "Double_Mission", false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The return value tells the caller whether a video was shown. Only a missed one enters the task
// counters.
TEST_F(AdsTest, TheMissionDoubleSaysWhetherItShowedAndCountsTheMissedOneByItsIndex) {
    EXPECT_TRUE(ads->当AD双倍领取钱(1));
    // Counts cannot be negative, so a sum of 0 means that both are 0.
    EXPECT_EQ(Analytics::Count("RV_DoubleTheTask1") + Analytics::Count("RV_DoubleTheTask2"), 0);
    Close();
    services::SetFill(AdKind::Rewarded, false);
    Frames(1);
    EXPECT_FALSE(ads->当AD双倍领取钱(3));
    EXPECT_FALSE(ads->当AD双倍领取钱(4));
    // The misses with index 3 and 4 land in different counters, one in each, so the number in the
    // event name is not the index itself.
    EXPECT_EQ(Analytics::Count("RV_DoubleTheTask1"), 1);
    EXPECT_EQ(Analytics::Count("RV_DoubleTheTask2"), 1);
    // One shown request and two missed ones: this event counts all three.
    EXPECT_EQ(Analytics::Count("RewardVideo_RefreshMission"), 3);
}

// ---- exactly once ------------------------------------------------------------------------------

TEST_F(AdsTest, TwoCloseNotificationsDeliverOnce) {
    ads->OnClickAd(3);
    Close();
    // Raised directly, past the ad service, as a repeated notification. The closed flag is already
    // set by then, so neither may pay again.
    Ads::onRewardedClosed.Invoke();
    Ads::onRewardedClosed.Invoke();
    EXPECT_EQ(granted, (std::vector<Granted>{{RewardKind::upgrade, 3}}));
    // The mission entry is held to the same rule: one watched video, one "m_watchads".
    EXPECT_EQ(missions, (std::vector<std::string>{"m_watchads"}));
    EXPECT_EQ(Analytics::Count("RewardVideo_ShowSuccess"), 1);
    EXPECT_TRUE(ads->关闭了rv广告);
    EXPECT_EQ(Log::Count("kkkrrrppp_RV 升级奖励回调 [3 ]"), 1u);
}

// A failed show ends the freeze and the showing state but does not discard the reward, so a close
// that arrives afterwards still pays it.
TEST_F(AdsTest, AFailedShowKeepsThePendingRewardForALaterClose) {
    ads->OnClickSpecialSkillAccept(2);
    Frames(1);
    // Only the event is raised and the ad service still has its video up, which is why Close can
    // succeed further down.
    Ads::onRewardedShowFailed.Invoke(AdError{AdError::kNotReady, "not ready"});
    EXPECT_FALSE(ads->展示广告中);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
    EXPECT_EQ(Analytics::Count("RewardVideo_ShowFail:520"), 1);
    EXPECT_TRUE(granted.empty());
    Close();
    EXPECT_EQ(granted, (std::vector<Granted>{{RewardKind::skill, 2}}));
    // The key starts at -1, so one watched booster brings it to 0.
    EXPECT_EQ(Prefs::GetInt("incomebooster_time"), 0) << "a booster video counts before the booster starts";
}

// The button is hidden as soon as the video is requested. The failure has to undo that, or the
// player could not ask for the cup game again.
TEST_F(AdsTest, TheCupVideoThatFailsToShowBringsTheCupButtonBack) {
    ads->当看广告开始杯子游戏();
    EXPECT_FALSE(ads->lineCupBtn->activeSelf());
    Ads::onRewardedShowFailed.Invoke(AdError{AdError::kAlreadyShowing, "showing"});
    EXPECT_TRUE(ads->lineCupBtn->activeSelf());
}

// ---- owners ------------------------------------------------------------------------------------

TEST_F(AdsTest, ARewardWithoutALiveOwnerIsLoggedAndDropped) {
    // A pair outside the table.
    ads->adtypes = 3;
    // These two fields identify the pending reward. The pair 3 and 5 maps to no kind, so the log
    // names "none" with index 5.
    ads->curAdIndex = 5;
    // Marks a video as not yet closed, so the close below is handled instead of being dropped as a
    // repeat.
    ads->关闭了rv广告 = false;
    Ads::onRewardedClosed.Invoke();
    EXPECT_TRUE(granted.empty());
    EXPECT_EQ(Log::Count("nobody owns none [5]"), 1u);

    // The owner went with its object.
    Destroy(probe);
    // The claim is checked after a frame, once the destruction has taken effect.
    Frames(1);
    EXPECT_FALSE(ads->Claimed(RewardKind::upgrade));
    ads->OnClickAd(2);
    Close();
    EXPECT_TRUE(granted.empty());
    EXPECT_EQ(Log::Count("nobody owns upgrade [2]"), 1u);
    // Two entries: one from the unknown pair and one from the upgrade whose owner is gone.
    // Counting a watched video does not depend on anyone taking the reward.
    EXPECT_EQ(missions, (std::vector<std::string>{"m_watchads", "m_watchads"})) << "a watched video counts";
}

// A second claim replaces the first instead of joining it; otherwise one video would pay two
// owners.
TEST_F(AdsTest, AKindHasOneOwnerTheLatestClaim) {
    GameObject* other = GameObject::Create("other");
    std::vector<int> theirs;
    ads->Claim(RewardKind::missionRefresh, other, [&theirs](int i) { theirs.push_back(i); });
    ads->当AD刷新任务(4);
    Close();
    EXPECT_EQ(theirs, std::vector<int>{4});
    EXPECT_TRUE(granted.empty()) << "the earlier claim is gone";
}

// ---- the upgrade video buttons -------------------------------------------------------------------

TEST_F(AdsTest, AnUpgradeVideoButtonSkipsItsFirstEligibleRefreshThenFollowsShow) {
    // The list counts from 0 but the buttons from 1, so entry 2 is the button that the calls below
    // name as 3.
    for (int i = 0; i < 5; ++i) ads->adBtns.emplace_back(Make("ad" + std::to_string(i + 1), false));
    GameObject* space = ads->adBtns[2].get();

    // Before the progress condition: hidden whatever is asked, and nothing remembered.
    Prefs::SetInt("mp_gao", 4);
    Prefs::SetInt("mixtime", 2);
    Prefs::SetInt("addspace", 0);
    // Switched on by hand, so finding it off afterwards proves that the refresh hid it.
    space->SetActive(true);
    ads->显示or隐藏(3, true, 100);
    EXPECT_FALSE(space->activeSelf());
    EXPECT_EQ(Prefs::GetInt("imp1st3"), 0);

    // The only key that changes between the two halves, so it alone makes the button eligible.
    Prefs::SetInt("addspace", 1);
    ads->显示or隐藏(3, true, 100);
    EXPECT_FALSE(space->activeSelf()) << "the first eligible refresh leaves it";
    // The first eligible refresh is remembered in the store under the button's number, and from
    // then on the button follows the show argument.
    EXPECT_EQ(Prefs::GetInt("imp1st3"), 1);
    ads->显示or隐藏(3, true, 100);
    EXPECT_TRUE(space->activeSelf());
    ads->显示or隐藏(3, false, 100);
    EXPECT_FALSE(space->activeSelf());
    EXPECT_EQ(Prefs::GetInt("imp1st1"), 0) << "each button has its own first refresh";

    // On level 2 the condition reads level 2's keys.
    Prefs::SetInt("Level_map", 2);
    // The keys set above belong to level 1, so on level 2 the condition fails again and the button
    // that was asked to show stays hidden.
    ads->levelMark = "_2_";
    ads->显示or隐藏(3, true, 100);
    EXPECT_FALSE(space->activeSelf());
    ads->显示or隐藏(0, true, 100);  // outside 1 ... 5: nothing
    ads->显示or隐藏(6, true, 100);
}

// ---- labels, side buttons, start-up --------------------------------------------------------------

TEST_F(AdsTest, TheBoosterLabelsShowTheNextBoostersMultiplier) {
    ads->双倍金币Text = GameObject::CreateWith<RectTransform>("offer")->AddComponent<Text>();
    ads->btntext = GameObject::CreateWith<RectTransform>("multiplier")->AddComponent<Text>();
    // The starting value is -1, not 0, and stands for no booster watched yet, which gives the
    // plain x2.
    ASSERT_EQ(Prefs::GetInt("incomebooster_time"), -1) << "written at start";
    ads->刷新双倍金币显示倍率();
    EXPECT_EQ(ads->双倍金币Text->text(), "Gain x2 Cash For\n45 SEC");
    EXPECT_EQ(ads->btntext->text(), "x2");
    Application::SetPlatform(RuntimePlatform::IPhone);
    ads->刷新双倍金币显示倍率();
    EXPECT_EQ(ads->双倍金币Text->text(), "Gain x2 Cash For\n30 SEC");
    // Put back because the last label check expects the 45 seconds of Desktop again.
    Application::SetPlatform(RuntimePlatform::Desktop);

    // Moves the count from -1 to 0, which raises the multiplier shown from 2 to 2.1.
    ads->OnClickSpecialSkillAccept(2);  // one booster watched
    Close();
    ads->刷新双倍金币显示倍率();
    EXPECT_EQ(ads->btntext->text(), "x2.1");
    EXPECT_EQ(ads->双倍金币Text->text(), "Gain x2.1 Cash For\n45 SEC");

    // "#.#": one decimal at most, none when it is zero.
    const std::pair<int, const char*> table[] = {{4, "2.5"}, {9, "3"}, {10, "3.1"}};
    // The expected texts fit 2 plus a tenth for each booster, counted from -1: 4 gives 2 + 0.5, 9
    // gives 2 + 1.0 printed as "3", and 10 gives "3.1".
    for (const auto& [times, text] : table)
        EXPECT_EQ(UpBtnsAdManager::BoosterMultiplier(times), text) << times;
}

TEST_F(AdsTest, DecliningAnOfferShowsItsSideButtonAndAcceptingHidesIt) {
    std::vector<int> declined;
    ads->offerDeclined.Add([&declined](int k) { declined.push_back(k); });
    GameObject* side2 = ads->skillRightBtns[1].get();
    // Hidden first, because SetUp creates it active and the check after declining would otherwise
    // prove nothing.
    side2->SetActive(false);
    ads->OnClickPanelnoThanks(2);
    EXPECT_TRUE(side2->activeSelf());
    EXPECT_FALSE(panel->activeSelf());
    // The choice is stored as well as shown, since a manager that starts later sets its side
    // buttons from these keys.
    EXPECT_EQ(Prefs::GetInt("spskillbtn_2"), 1);
    EXPECT_EQ(Publisher::CountReports(PublisherReport::Kind::MissedOpportunity), 1);
    EXPECT_EQ(declined, std::vector<int>{2});

    // Accepting hides the button and clears its key as soon as the video is requested; no close is
    // needed.
    ads->OnClickSpecialSkillAccept(2);
    EXPECT_FALSE(side2->activeSelf());
    EXPECT_EQ(Prefs::GetInt("spskillbtn_2"), 0);
}

TEST_F(AdsTest, AtStartTheSideButtonsFollowTheirKeysAndTheBoosterCountIsKept) {
    Prefs::SetInt("spskillbtn_1", 0);
    Prefs::SetInt("spskillbtn_3", 1);
    Prefs::SetInt("incomebooster_time", 4);
    GameObject* go = GameObject::Create("second");
    // The object is inactive while the component is added, so its button list can be filled before
    // it wakes and reads the keys.
    go->SetActive(false);
    auto* second = go->AddComponent<UpBtnsAdManager>();
    // Button 1 starts on and the others off, the opposite of what the keys ask for buttons 1 and
    // 3, so both have to be changed. Button 2, whose key is not written here, stays off.
    for (int k = 0; k < 3; ++k) second->skillRightBtns.emplace_back(Make("s" + std::to_string(k), k == 0));
    go->SetActive(true);  // wakes now
    EXPECT_FALSE(second->skillRightBtns[0]->activeSelf());
    EXPECT_FALSE(second->skillRightBtns[1]->activeSelf());
    EXPECT_TRUE(second->skillRightBtns[2]->activeSelf());
    // The -1 is written only when the count is missing, so progress from an earlier run is kept.
    EXPECT_EQ(Prefs::GetInt("incomebooster_time"), 4);
}

TEST_F(AdsTest, TheFirstRewardedVideoOfTheRunIsAnnouncedOnceAfterTheTutorial) {
    int announced = 0;
    ads->firstRewardedAvailable.Add([&announced] { ++announced; });
    // A video is already available here, so only the tutorial keys can hold the announcement back.
    Frames(3);
    EXPECT_EQ(announced, 0) << "before the tutorial's thickness and second seal";
    Prefs::SetInt("teach_addthink", 1);
    Prefs::SetInt("teach_adddallor_2", 1);
    // Switched off before any frame runs with the new keys, so the missing video is now the only
    // obstacle.
    services::SetFill(AdKind::Rewarded, false);
    Frames(3);
    EXPECT_EQ(announced, 0) << "no video yet";
    services::SetFill(AdKind::Rewarded, true);
    Frames(3);
    // Three frames pass with everything in place, so exactly 1 also shows that the event does not
    // repeat each frame.
    EXPECT_EQ(announced, 1);
    EXPECT_TRUE(ads->激励加载好了);
}

TEST_F(AdsTest, ATouchResetsTheNoTouchCountdownAndAVideoAllThreeTimers) {
    // The starting values differ from each other and from the expected 20 and 0, so a reset cannot
    // pass by accident. No frame runs in this test, so the timers do not count down between the
    // checks.
    ads->waittointad_time_notouch = 3;
    ads->waittointad_time = 50;
    ads->waittointad_time_sp = 10;
    director->点击加速();
    EXPECT_FLOAT_EQ(ads->waittointad_time_notouch, 20);
    EXPECT_FLOAT_EQ(ads->waittointad_time, 50);
    ads->OnClickAd(1);
    EXPECT_FLOAT_EQ(ads->waittointad_time, 0);
    EXPECT_FLOAT_EQ(ads->waittointad_time_sp, 0);
}

}  // namespace
