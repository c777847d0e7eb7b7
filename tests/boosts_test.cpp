// The line's boosts and side-game entrances in a level scene with a ready publisher: the skills'
// time scales and real-second timers (standing still during a video), the offers with the skipped
// first booster and the shared cool-down, a declined offer's side buttons, the rewarded upgrades
// after their real-time wait, the cup price per level, the cup button's faces, the tip panel in
// pay and video modes, the star animations, and the video buttons a new player can press.
#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "ads/UpBtnsAdManager.h"
#include "engine/runtime.h"
#include "fixture.h"
#include "progress_fixture.h"
#include "line/DollorSpawnMove.h"
#include "line/PrintMachine.h"
#include "platform/analytics.h"
#include "platform/application.h"
#include "platform/publisher.h"
#include "services/services.h"
#include "shell/GameManager.h"
#include "shell/SdkInit.h"
#include "wallet/MissionCounters.h"
#include "wallet/SaveManager.h"

namespace {

// Shared ground for the tests below: SetUp makes the publisher ready, Load brings up a level and
// takes hold of its components. State the scene must start with is written to Prefs before Load; a
// later change needs a refresh call before the buttons show it.
class BoostsTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Application::SetPlatform(RuntimePlatform::Desktop);
        GameObject::Create("Sdk")->AddComponent<SdkInit>();
        services::SetSdkReady();
        // Keeps the kind of each counted mission in order and drops the amount. The listener holds
        // `this`, so it is valid only as long as this test object lives.
        MissionCounters::added.Add([this](const std::string& kind, int) { missions.push_back(kind); });
    }
    void TearDown() override {
        // Tests leave with skills running or a scale set by hand; the next test's timings count on
        // scale 1.
        Time::SetTimeScale(1.0f);
        EngineTest::TearDown();
    }
    // Opens the level whose number is both the stored "Level_map" and the scene index, then runs
    // two frames before taking the instances. The checks are EXPECT because gtest's ASSERT macros
    // need a void function; after a failure the test goes on with a null pointer.
    DollorSpawnMove* Load(int level) {
        Prefs::SetInt("Level_map", level);
        EXPECT_TRUE(SceneManager::LoadScene(level));
        Frames(2);
        line = DollorSpawnMove::instance;
        ads = UpBtnsAdManager::instance;
        EXPECT_NE(line, nullptr);
        EXPECT_NE(ads, nullptr);
        return line;
    }
    // Money is stored as decimal text, which carries the full 64 bits. Writing it here redraws
    // nothing, so a test can put the wallet out of step with the buttons on purpose.
    static void SetMoney(std::int64_t v) { Prefs::SetString("Money", std::to_string(v)); }
    // Without a SaveManager this gives -1, which cannot be mistaken for an empty wallet.
    static std::int64_t Money() { return SaveManager::instance ? SaveManager::instance->MyMoney() : -1; }
    // Looks at the object's own flag and not at its parents'. A null reference counts as not
    // shown, and so does an index past the end in the overload below.
    static bool Shown(const Ref<GameObject>& go) { return go && go->activeSelf(); }
    static bool Shown(const std::vector<Ref<GameObject>>& list, std::size_t i) {
        return i < list.size() && Shown(list[i]);
    }
    // Fires the button's handler directly, so whatever lies over the button does not matter here;
    // its parents must be active, though. A failed ASSERT leaves only this helper, and the calling
    // test carries on.
    static void Click(const std::string& path) {
        GameObject* go = engine::FindByPath(path);
        ASSERT_NE(go, nullptr) << path;
        ASSERT_TRUE(go->activeInHierarchy()) << path;
        go->GetComponent<Button>()->onClick.Invoke();
    }
    // Walks the reports from the newest back and skips other kinds, so an interstitial in between
    // does not hide the last rewarded placement.
    static std::string LastPlacement() {
        for (auto it = Publisher::Reports().rbegin(); it != Publisher::Reports().rend(); ++it)
            if (it->kind == PublisherReport::Kind::RewardedShown) return it->placement;
        return "<none>";
    }
    static void CloseVideo() {
        // CloseAd must report success, so this fails when no ad is up. The frame after it lets the
        // reward's callback take effect before the caller checks.
        ASSERT_TRUE(services::CloseAd());
        Frames(1);
    }
    // A granted skill: its video closed, then the 0.4 real seconds.
    void Grant(int skill) {
        // Calls the reward directly, with no video shown. The wait is 0.05 s longer than the
        // delay, so the skill has already used about 0.05 s on return.
        line->RvAdBack_Special(skill);
        Seconds(0.45);
    }

    // Set by Load and null until then. They do not own the components, and another Load replaces
    // them.
    DollorSpawnMove* line = nullptr;
    UpBtnsAdManager* ads = nullptr;
    std::vector<std::string> missions;
};

// ---- skills --------------------------------------------------------------------------------------

TEST_F(BoostsTest, AutoClickWithTurboRunsAt3Point5AndTurboAloneAt2ForRealSeconds) {
    StoreProgressedLevel(1);
    Load(1);
    line->RvAdBack_Special(1);
    Seconds(0.35);
    EXPECT_FALSE(line->技能1生效) << "the grant waits 0.4 s of real time";
    Seconds(0.1);
    ASSERT_TRUE(line->技能1生效);
    EXPECT_FLOAT_EQ(Time::timeScale(), 2.0f);
    EXPECT_TRUE(Shown(line->自动点击动画));
    EXPECT_FALSE(Shown(line->gussBtn)) << "a skill hides the cup button";
    EXPECT_EQ(Log::Count("kkkrrrppp_RV奖励发放：[Auto click]"), 1u);
    EXPECT_EQ(Analytics::Count("RewardVideo_30click"), 1);

    // About 3.05 s are used by now, which leaves 26.95. Counted in game time at scale 2 it would
    // be 6.1 s used and about 23.9 left, well outside the tolerance.
    Seconds(3);  // at scale 2: 3 real seconds of the 30
    EXPECT_NEAR(line->skill1_time, 27.0f, 0.1f);
    EXPECT_TRUE(Shown(line->skillTimePanel, 0));
    // The label shows whole seconds: 26.95 reads as 27.
    EXPECT_EQ(line->skillTimeText[0]->text(), "27s");

    Seconds(6.5);
    Grant(3);  // turbo from 10.4 s
    // Two skills of scale 2 give 3.5 together, not the 4 that multiplying them would give.
    EXPECT_FLOAT_EQ(Time::timeScale(), 3.5f);
    // The clock goes from 10.4 s to 31.2 s. Turbo began at 10.35 s, has run for 20.85 s and so has
    // 9.15 s left.
    Seconds(20.8);  // auto click ends at 30.4 s
    EXPECT_FALSE(line->技能1生效);
    EXPECT_TRUE(line->技能3生效);
    EXPECT_FLOAT_EQ(Time::timeScale(), 2.0f) << "turbo alone";
    EXPECT_FALSE(Shown(line->自动点击动画));
    EXPECT_FALSE(Shown(line->skillTimePanel, 0));
    EXPECT_TRUE(line->IsInvoking("开启自动点击侧边按钮")) << "the auto-click side button comes back later";
    EXPECT_NEAR(line->skill3_time, 9.15f, 0.1f) << "turbo counted real seconds under 3.5 too";

    // Turbo ends at 40.35 s and the clock now reads 41.7 s, so both skills are over and the scale
    // falls back to 1.
    Seconds(10.5);
    EXPECT_FALSE(line->技能3生效);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
    EXPECT_TRUE(Shown(line->gussBtn)) << "back once no skill runs";
}

TEST_F(BoostsTest, NoSkillTimeIsUsedWhileAVideoIsUp) {
    StoreProgressedLevel(1);
    Load(1);
    Grant(2);
    ASSERT_TRUE(line->技能2生效);
    // Taken after the skill has started, so the exact comparison below shows that not even one
    // frame was charged during the video.
    const float left = line->skill2_time;
    ads->OnClickAd(4);
    Seconds(4);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.0f);
    EXPECT_FLOAT_EQ(line->skill2_time, left);
    CloseVideo();
    Seconds(1);
    // One second of play costs one second of skill; the tolerance takes in the frame that
    // CloseVideo runs.
    EXPECT_NEAR(line->skill2_time, left - 1.0f, 0.05f);
    // Skill 2 is still running here, so it does not change the time scale, unlike skills 1 and 3.
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
}

// ---- offers ----------------------------------------------------------------------------------------

TEST_F(BoostsTest, OffersWaitForTheTutorialSkipTheFirstBoosterAndShareASixtySecondCoolDown) {
    StoreProgressedLevel(1);
    // Both marks are cleared because either one lets offers through. Below, "teach_addthink" alone
    // is set, and that is enough.
    Prefs::SetInt("teach_addthink", 0);
    Prefs::SetInt("teach_adddallor_2", 0);
    Load(1);
    // Offers are numbered from 1 and the panel lists from 0, so offer 3 is index 2. The side
    // buttons and skill timers are listed the same way.
    line->展示三种技能面板中的一种(3);
    EXPECT_FALSE(Shown(line->skillPopPanels, 2)) << "not before the tutorial's thickness or second seal";
    Prefs::SetInt("teach_addthink", 1);

    line->展示三种技能面板中的一种(2);
    EXPECT_FALSE(Shown(line->skillPopPanels, 1)) << "the first booster offer ever is only remembered";
    // The skipped call leaves its mark in "show_sk2" and starts no cool-down, which is why the
    // very next call can show the offer. Tests that want the booster at once store this mark
    // beforehand.
    EXPECT_EQ(Prefs::GetInt("show_sk2"), 1);
    EXPECT_FALSE(line->panelCold);
    line->展示三种技能面板中的一种(2);
    EXPECT_TRUE(Shown(line->skillPopPanels, 1));
    EXPECT_EQ(line->pop2Nums, 1);
    EXPECT_EQ(Analytics::Count("Show_window_30returns"), 1);
    Click("UIRoot/LinePanels/Offer2/Box/NoThanks");

    line->展示三种技能面板中的一种(3);
    EXPECT_FALSE(Shown(line->skillPopPanels, 2)) << "within 60 s of the last offer";
    // The refused call just before this must not restart the cool-down. Counted from the booster
    // offer, 59 s is still too early and 60.1 s is enough; a restart at either refusal would keep
    // the last call shut.
    Seconds(59);
    line->展示三种技能面板中的一种(3);
    EXPECT_FALSE(Shown(line->skillPopPanels, 2));
    Seconds(1.1);
    line->展示三种技能面板中的一种(3);
    EXPECT_TRUE(Shown(line->skillPopPanels, 2));
    EXPECT_FALSE(Shown(line->skillPopPanels, 1)) << "one offer at a time";
    Click("UIRoot/LinePanels/Offer3/Box/NoThanks");

    Grant(1);
    ASSERT_TRUE(line->技能1生效);
    // Lifts the cool-down of offer 3 by hand, so the running skill is the one thing left that can
    // refuse.
    line->panelCold = false;
    line->展示三种技能面板中的一种(3);
    EXPECT_FALSE(Shown(line->skillPopPanels, 2)) << "not while a skill runs";
    // Still 1 from the offer shown earlier: a refused offer is not counted.
    EXPECT_EQ(line->pop3Nums, 1);
}

TEST_F(BoostsTest, DecliningTheBoosterShowsItsSideButtonAndLaterTheAutoClickOne) {
    StoreProgressedLevel(1);
    Prefs::SetInt("show_sk2", 1);
    Load(1);
    line->展示三种技能面板中的一种(2);
    ASSERT_TRUE(Shown(line->skillPopPanels, 1));
    Click("UIRoot/LinePanels/Offer2/Box/NoThanks");
    EXPECT_FALSE(Shown(line->skillPopPanels, 1));
    // Index 1 is skill 2, the one declined. Its Prefs mark is set together with the button, while
    // the auto-click button at index 0 comes on a delay of its own.
    EXPECT_TRUE(Shown(line->skillRightBtns, 1));
    EXPECT_EQ(Prefs::GetInt("spskillbtn_2"), 1);
    EXPECT_FALSE(Shown(line->skillRightBtns, 0));
    Seconds(9.9);
    EXPECT_FALSE(Shown(line->skillRightBtns, 0)) << "10 to 25 s later";
    // The clock passes 20 s here (9.9 + 10.3 = 20.2). The ad has to be closed first: with game
    // time stopped, the delayed side button would not come.
    Seconds(10.3);  // 20 s untouched: an interstitial, with game time stopped until it is closed
    ASSERT_TRUE(services::CloseAd());
    Frames(1);
    // About 5 s more of game time take the wait past its longest, 25 s, so the button is due
    // whichever delay was drawn.
    Seconds(5.2);
    EXPECT_TRUE(Shown(line->skillRightBtns, 0));

    // The side button asks for the same video, not as an offer.
    Click("UIRoot/Upgrades/Boosts/Side/Skill2");
    EXPECT_EQ(LastPlacement(), "Extra_Cash");
    // The side button and its mark go at the click, before the video is closed.
    EXPECT_EQ(Prefs::GetInt("spskillbtn_2"), 0);
    EXPECT_FALSE(Shown(line->skillRightBtns, 1));
    CloseVideo();
    // The window event belongs to videos started from an offer panel; the next test shows the
    // counterpart, where the count is 1.
    EXPECT_EQ(Analytics::Count("Reward_window_30returns"), 0);
    Seconds(0.5);
    EXPECT_TRUE(line->技能2生效);
}

TEST_F(BoostsTest, AnOfferWatchedToTheEndStartsItsSkillAndCountsAsAWindowReward) {
    StoreProgressedLevel(1);
    Load(1);
    line->展示三种技能面板中的一种(3);
    Click("UIRoot/LinePanels/Offer3/Box/Watch");
    EXPECT_EQ(LastPlacement(), "Turbo_Mode");
    EXPECT_FALSE(Shown(line->skillPopPanels, 2));
    CloseVideo();
    // The event is counted as the video closes, while the skill itself starts only after the 0.4 s
    // delay.
    EXPECT_EQ(Analytics::Count("Reward_window_30speed"), 1);
    EXPECT_FALSE(line->技能3生效);
    Seconds(0.5);
    EXPECT_TRUE(line->技能3生效);
    // Exactly one mission step, for the video watched; starting the skill adds none.
    EXPECT_EQ(missions, (std::vector<std::string>{"m_watchads"}));
}

// Every object under `root` in drawing order (parents before children, siblings in order).
void DrawOrder(Transform* t, std::vector<Transform*>& out) {
    // Entering a parent before going into its children makes an object's index its place in the
    // drawing order: a higher index is drawn later and lies on top.
    out.push_back(t);
    for (int i = 0; i < t->childCount(); ++i) DrawOrder(t->GetChild(i), out);
}

// Runs on levels 1 and 2, whose scenes must both keep this order.
class OfferOverTheLineTest : public BoostsTest, public ::testing::WithParamInterface<int> {};

// The line's buttons and the tap hint draw under an offer's dim, and the dim takes the touches.
TEST_P(OfferOverTheLineTest, TheSideButtonsAndTheTapHintLieUnderTheOffersDim) {
    StoreProgressedLevel(GetParam());
    Prefs::SetInt("show_sk2", 1);
    Load(GetParam());
    line->展示三种技能面板中的一种(3);
    ASSERT_TRUE(Shown(line->skillPopPanels, 2));
    // The hint is switched on by hand where the level has one, so that it takes part as it would
    // in play.
    if (GameManager::instance && GameManager::instance->taptospeed)
        GameManager::instance->taptospeed->SetActive(true);
    Frames(1);
    GameObject* ui = GameObject::Find("UIRoot");
    GameObject* dim = engine::FindByPath("UIRoot/LinePanels/Offer3/Dim");
    ASSERT_NE(ui, nullptr);
    ASSERT_NE(dim, nullptr);
    std::vector<Transform*> order;
    DrawOrder(ui->transform(), order);
    // A transform outside the tree gives order.size(), past every real index, so a control that is
    // not under UIRoot fails the comparison.
    const auto at = [&order](Transform* t) {
        return std::find(order.begin(), order.end(), t) - order.begin();
    };
    for (const char* path : {"UIRoot/SettingBtn", "UIRoot/SliceGame", "UIRoot/TapToSpeed", "UIRoot/RankBtn",
                             "UIRoot/MissionBtn", "UIRoot/Upgrades"}) {
        GameObject* control = engine::FindByPath(path);
        ASSERT_NE(control, nullptr) << path;
        EXPECT_LT(at(control->transform()), at(dim->transform())) << path << " draws over the offer";
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, OfferOverTheLineTest, ::testing::Values(1, 2),
                         [](const auto& info) { return "level" + std::to_string(info.param); });

// ---- rewarded upgrades -------------------------------------------------------------------------------

struct RewardCase {
    // Also used as the suffix of the generated test's name, so it must be unique and made of
    // letters, digits and underscores.
    const char* name;
    int level;
    // The number handed to RvAdBack: 1 merge, 2 seal, 3 space, 4 thickness, 5 income.
    int index;
    const char* key;  // the level-scoped count the reward raises
    int before, after;
    const char* event;
    const char* log;
    const char* mission;  // nullptr: none
};

// gtest finds this overload through the argument's namespace and prints the case name on failure
// instead of the raw bytes of the struct.
void PrintTo(const RewardCase& c, std::ostream* os) { *os << c.name; }

class RewardedUpgradeTest : public BoostsTest, public ::testing::WithParamInterface<RewardCase> {};

TEST_P(RewardedUpgradeTest, ComesFourTenthsOfARealSecondAfterTheVideo) {
    const RewardCase& c = GetParam();
    StoreProgressedLevel(c.level);
    // Counts are kept per level: the mark is appended to the key, for example to "mp_gao".
    const std::string m = DollorSpawnMove::LevelMark(c.level);
    Prefs::SetInt(c.key + m, c.before);
    Prefs::SetInt("part_1_2" + m, 2);  // a pair to merge
    Load(c.level);
    // Drops whatever loading the level counted, so the list below holds the reward's mission
    // alone.
    missions.clear();
    const std::int64_t money = Money();
    // At scale 0.25 the 0.45 real seconds are only about 0.11 game seconds. A delay counted in
    // game time would not be over, and the count would still read `before`.
    Time::SetTimeScale(0.25f);  // the wait is real time
    line->RvAdBack(c.index);
    Seconds(0.35);
    EXPECT_EQ(Prefs::GetInt(c.key + m), c.before);
    Seconds(0.1);
    EXPECT_EQ(Prefs::GetInt(c.key + m), c.after);
    EXPECT_EQ(Analytics::Count(c.event), 1);
    EXPECT_EQ(Log::Count(c.log), 1u);
    // With a null mission the list is left unchecked, as in the income case.
    if (c.mission) {
        EXPECT_EQ(missions, std::vector<std::string>{c.mission});
    }
    EXPECT_EQ(Money(), money) << "rewards cost nothing";
}

// Thickness rises by 3 on each level tested: 12 to 15, 3 to 6, 5 to 8. On level 2 a stored 20
// would become 23 but stops at the limit of 21.
INSTANTIATE_TEST_SUITE_P(
    Rewards, RewardedUpgradeTest,
    ::testing::Values(
        RewardCase{"merge", 1, 1, "mixtime", 2, 3, "RewardVideo_merge_seals", "[合成]", "m_merges"},
        RewardCase{"seal", 1, 2, "addone", 3, 4, "RewardVideo_add_seal", "[加一个dollar]", "m_adddollars"},
        RewardCase{"space", 1, 3, "addspace", 2, 3, "RewardVideo_add_area", "[加space]", "m_upspaces"},
        RewardCase{"thickness_level1", 1, 4, "mp_gao", 12, 15, "RewardVideo_add_thinckness", "[增加thick]",
                   "m_upthicks"},
        RewardCase{"thickness_level2_adds_3_not_2", 2, 4, "mp_gao", 3, 6, "RewardVideo_add_thinckness",
                   "[增加thick]", "m_upthicks"},
        RewardCase{"thickness_level4_adds_3_not_2", 4, 4, "mp_gao", 5, 8, "RewardVideo_add_thinckness",
                   "[增加thick]", "m_upthicks"},
        RewardCase{"thickness_stops_at_the_levels_limit", 2, 4, "mp_gao", 20, 21,
                   "RewardVideo_add_thinckness", "[增加thick]", "m_upthicks"},
        RewardCase{"income", 1, 5, "addcash_time", 2, 3, "Click_addcash:3", "[增加cash]", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BoostsTest, RewardedUpgradesBringTheirLayoutSealsAndSheets) {
    StoreProgressedLevel(2);
    Load(2);
    SetMoney(30);
    line->RvAdBack(4);
    Seconds(0.45);
    // The stored level starts at thickness 4, and 4 + 3 = 7. The rewards below follow in the same
    // scene, each waiting out its own delay.
    EXPECT_EQ(line->印刷高度临时, 7) << "the next paper comes 3 sheets thicker";
    line->RvAdBack(2);
    Seconds(0.45);
    // Slot 0 holds the stored seal, so index 1 is the first empty one.
    EXPECT_EQ(PrintMachine::instance->面板values临时[1], 1)
        << "a seal of the cash level in the first empty slot";
    line->RvAdBack(3);
    Seconds(0.45);
    // The grid goes from 8 parts to 12, so one reward for space adds four parts at once.
    EXPECT_EQ(PrintMachine::instance->machineParts临时.size(), 12u) << "2 x 4 grew a column on level 2";
    line->RvAdBack(6);
    Seconds(0.45);
    // An index past the five rewards is reported in the log after the same delay.
    EXPECT_EQ(Log::Count("rewarded upgrade 6 does not exist"), 1u);
}

// ---- the cup price and button -------------------------------------------------------------------------

struct CupPriceCase {
    int level;
    // These are seal values, and 0 is an empty slot. The price adds up the values and does not
    // count the seals.
    std::vector<int> seals;  // row 1, columns 1 ...
    int thickness;
    // 64 bits wide, like the money it is compared with.
    std::int64_t price;
};

void PrintTo(const CupPriceCase& c, std::ostream* os) {
    *os << "level " << c.level << ", " << c.seals.size() << " seals, thickness " << c.thickness << ": "
        << c.price;
}

class CupPriceTest : public BoostsTest, public ::testing::WithParamInterface<CupPriceCase> {};

// The price is the sum of the seals times the thickness times the level's rate, plus the level's
// fixed part. Level 1: (2 + 1) x 4 x 7 + 100 = 184. Level 2: (1 + 1 + 1) x 1 x 462 + 6600 = 7986.
// The extra 1 in each sum is the seal stored far outside the grid.
TEST_P(CupPriceTest, OneRoundCostsTheSealsTimesTheThicknessAtTheLevelsRate) {
    const CupPriceCase& c = GetParam();
    const std::string m = DollorSpawnMove::LevelMark(c.level);
    Prefs::SetInt("Level_map", c.level);
    Prefs::SetInt("machinesave" + m, 1);
    Prefs::SetInt("mp_lie" + m, 2);  // a stored grid: not the first entry
    Prefs::SetInt("mp_gao" + m, c.thickness);
    for (std::size_t i = 0; i < c.seals.size(); ++i)
        Prefs::SetInt("part_1_" + std::to_string(i + 1) + m, c.seals[i]);
    Prefs::SetInt("part_39_19" + m, 1);  // a stored seal outside the grid counts too
    // Two bare components without a scene and without a frame run, so the starting price stays
    // until the explicit refresh.
    GameObject* go = GameObject::Create("line");
    go->AddComponent<SaveManager>();
    auto* d = go->AddComponent<DollorSpawnMove>();
    EXPECT_EQ(d->当前玩一次杯子need, 10000000) << "until the first refresh";
    d->刷新玩一次所需的钱();
    EXPECT_EQ(d->当前玩一次杯子need, c.price);
}

INSTANTIATE_TEST_SUITE_P(Levels, CupPriceTest,
                         ::testing::Values(CupPriceCase{1, {2}, 4, 3 * 4 * 7 + 100},  // 2 and the far 1
                                           CupPriceCase{2, {1, 1}, 1, 3 * 462 + 6600},
                                           CupPriceCase{3, {5, 0}, 7, 6 * 7 * 46200 + 660000},
                                           CupPriceCase{4, {2, 2}, 3, 5 * 3 * 4662000LL + 66600000}),
                         [](const auto& info) { return "level" + std::to_string(info.param.level); });

TEST_F(BoostsTest, OneSealOfTwoAtThicknessFourCosts156AndPromises32Times) {
    StoreProgressedLevel(1);
    Load(1);
    SetMoney(1000);
    line->挑战过此数值的_cupchanllenge = true;
    line->刷新cup按钮();
    // One seal of 2 at thickness 4: 2 x 4 x 7 + 100 = 156.
    EXPECT_EQ(line->当前玩一次杯子need, 156);
    EXPECT_EQ(line->cupNeedText->text(), "156");
    EXPECT_TRUE(line->canPlayCup);
    line->点击显示面板();
    EXPECT_EQ(line->needText->text(), "$156");
    // 32 x 156 = 4992, passed through the game's own number format so that the check does not
    // depend on its spelling.
    EXPECT_EQ(line->total32GetText->text(), SaveManager::NumDispose(4992, 1));

    // The price holds until the next cool-down ends, whatever is bought meanwhile.
    Prefs::SetInt("mp_gao", 7);
    line->刷新cup按钮();
    EXPECT_EQ(line->当前玩一次杯子need, 156);
    // Raises the event that ends a cool-down without waiting for one. Only now is thickness 7
    // read: 2 x 7 x 7 + 100 = 198.
    GameManager::instance->cupAvailableAgain.Invoke();
    EXPECT_EQ(line->当前玩一次杯子need, 2 * 7 * 7 + 100);
}

struct CupFaceCase {
    const char* name;
    int level;
    int thickness;
    int record;       // the level's "MaxCashValue"
    int firstRecord;  // level 1's (the count-money button, the tip panel)
    bool cooling;
    // What must be seen: the whole button, its two faces (cupBtnsShow 0 and 1), the count-money
    // button, and whether a press opens the tip panel.
    bool cup, notYet, priced, countMoney, panelOpens;
};

void PrintTo(const CupFaceCase& c, std::ostream* os) { *os << c.name; }

class CupFaceTest : public BoostsTest, public ::testing::WithParamInterface<CupFaceCase> {};

TEST_P(CupFaceTest, TheCupButtonShowsTheFaceItsLevelAllows) {
    const CupFaceCase& c = GetParam();
    StoreProgressedLevel(c.level, 2, c.record);
    Prefs::SetInt("mp_gao" + DollorSpawnMove::LevelMark(c.level), c.thickness);
    // On level 1 this is the same key as the level's own record, so the level 1 rows carry the
    // same number twice. On level 2 the two are separate.
    Prefs::SetInt("MaxCashValue", c.firstRecord);
    Load(c.level);
    // Far above the prices here (156 on level 1 at thickness 4, 7524 on level 2 at thickness 1),
    // so a face that is missing is not missing for lack of money.
    SetMoney(1000000);
    GameManager::instance->cupcolding = c.cooling;
    line->刷新所有按钮状态();
    EXPECT_EQ(Shown(line->gussBtn), c.cup);
    EXPECT_EQ(Shown(line->cupBtnsShow, 0), c.notYet);
    EXPECT_EQ(Shown(line->cupBtnsShow, 1), c.priced);
    EXPECT_EQ(Shown(line->btn2_countMoney), c.countMoney);
    if (c.notYet) {
        EXPECT_FALSE(line->canPlayCup);
        EXPECT_EQ(line->guessImg->sprite, line->guessSps[0]);
    }
    // The priced face uses sprite 1; a cooling button without a price uses sprite 0. The row that
    // shows no cup has neither and is left out.
    if (c.cooling || c.priced) {
        EXPECT_EQ(line->guessImg->sprite, line->guessSps[c.priced ? 1 : 0]) << "greyed while cooling";
    }
    line->点击显示面板();
    EXPECT_EQ(Shown(line->提示面板), c.panelOpens);
    GameManager::instance->cupcolding = false;
}

// In the first row a record of 50 does not help, as thickness 1 hides both buttons. At thickness 4
// a record of 5 gives the not-yet face and 20 gives the price. On level 2 a record of 2 is enough
// for the price, while the count-money button follows level 1's record: 20 shows it, 10 does not.
INSTANTIATE_TEST_SUITE_P(
    Faces, CupFaceTest,
    ::testing::Values(
        CupFaceCase{"level1_thickness1_nothing", 1, 1, 50, 50, false, false, false, false, false, true},
        CupFaceCase{"level1_record5_not_yet", 1, 4, 5, 5, false, true, true, false, false, false},
        CupFaceCase{"level1_record20_priced", 1, 4, 20, 20, false, true, false, true, true, true},
        CupFaceCase{"level2_cool_down_no_face", 2, 1, 2, 20, true, true, false, false, true, true},
        CupFaceCase{"level2_priced_from_the_start", 2, 1, 2, 10, false, true, false, true, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the tip panel -------------------------------------------------------------------------------------

TEST_F(BoostsTest, TheTipPanelAsksForAVideoOnceMoneyFellBelowThePrice) {
    StoreProgressedLevel(1);
    Load(1);
    SetMoney(1000);
    line->刷新所有按钮状态();
    ASSERT_TRUE(line->canPlayCup);
    // canPlayCup stays true from the refresh, but 100 no longer covers the price of 156. The press
    // has to look at the money again to choose the video.
    SetMoney(100);  // spent after the button was drawn
    Click("UIRoot/Upgrades/CupEntry/Cup/Button");
    EXPECT_TRUE(Shown(line->提示面板));
    // 2 stands for a round by video and 1 for a paid one, as the next test shows.
    EXPECT_EQ(line->huaorFree, 2);
    EXPECT_TRUE(Shown(line->广告玩));
    EXPECT_FALSE(Shown(line->花钱玩));

    // An empty object is enough of a root for the round to be entered.
    GameManager::instance->cupGame = GameObject::Create("cupGame");  // the cup challenge's root
    Click("UIRoot/LinePanels/CupTip/Box/Video");
    EXPECT_EQ(LastPlacement(), "GuessCup_PlayByRV");
    // Counted when the video is asked for, before it has been closed.
    EXPECT_EQ(Analytics::Count("RewardVideo_EnterLevel"), 1);
    EXPECT_FALSE(Shown(line->提示面板));
    EXPECT_FALSE(Shown(line->gussBtn));
    CloseVideo();
    EXPECT_TRUE(GameManager::instance->cuping) << "a free round";
    EXPECT_EQ(Money(), 100);
}

TEST_F(BoostsTest, TheTipPanelPaysForARoundWhenMoneyCoversIt) {
    StoreProgressedLevel(1);
    Load(1);
    SetMoney(1000);
    line->刷新所有按钮状态();
    Click("UIRoot/Upgrades/CupEntry/Cup/Button");
    EXPECT_EQ(line->huaorFree, 1);
    EXPECT_TRUE(Shown(line->花钱玩));

    // Without the cup challenge in the scene nothing is entered and nothing paid.
    Ref<GameObject> cupGame = GameManager::instance->cupGame;
    ASSERT_TRUE(cupGame) << "the level scene has its cup challenge";
    // The reference saved above lets the test put the challenge back for the second half.
    GameManager::instance->cupGame = nullptr;
    Click("UIRoot/LinePanels/CupTip/Box/Pay");
    EXPECT_FALSE(GameManager::instance->cuping);
    EXPECT_EQ(Money(), 1000);
    EXPECT_EQ(Log::Count("cup challenge: not in this scene"), 1u);

    GameManager::instance->cupGame = cupGame;
    line->点击显示面板();
    Click("UIRoot/LinePanels/CupTip/Box/Pay");
    EXPECT_TRUE(GameManager::instance->cuping);
    // The 156 is taken once, on the press that really enters the round: 1000 - 156 = 844.
    EXPECT_EQ(Money(), 1000 - 156);
    EXPECT_FALSE(Shown(line->提示面板));
}

// ---- stars ---------------------------------------------------------------------------------------------

TEST_F(BoostsTest, TheStarsHoldTheCupButtonUntilTheyLandAndTheSecondUnlocksCountMoney) {
    StoreProgressedLevel(1);
    Load(1);
    line->星星动画解锁();
    // Hidden by hand so that the refresh would have to show it again; that it stays hidden proves
    // the hold.
    line->gussBtn->SetActive(false);
    line->刷新cup按钮();
    EXPECT_FALSE(Shown(line->gussBtn)) << "held while the star flies";
    GameObject* star = GameObject::Create("star");
    // The flight ends between 0.1 s and 0.2 s. Landing itself brings the cup button back, with no
    // refresh called from here.
    line->AnimStarr(star);
    Seconds(0.1);
    EXPECT_TRUE(line->starAinm);
    Seconds(0.1);
    EXPECT_FALSE(line->starAinm);
    EXPECT_FALSE(star->activeSelf());
    EXPECT_TRUE(Shown(line->gussBtn));

    GameObject* star2 = GameObject::Create("star2");
    line->AnimStarr2(star2);
    // The unlock is written when the star lands and not when it takes off.
    EXPECT_EQ(Prefs::GetInt("unlock50"), 0);
    Seconds(0.2);
    EXPECT_EQ(Prefs::GetInt("unlock50"), 1);
    EXPECT_FALSE(star2->activeSelf());
}

// ---- what a new player presses ---------------------------------------------------------------------------

TEST_F(BoostsTest, TheUpgradeVideoButtonsAndTheCashUpgradeVideoPayOut) {
    StoreProgressedLevel(1);
    Load(1);
    // The scene's first refresh was the first eligible one and left the video hidden; the
    // refresh of the start-up step (the publisher is ready) offers it.
    const std::string space = "UIRoot/Upgrades/BarAnchor/Bar/Space/Video";
    EXPECT_EQ(Prefs::GetInt("imp1st3"), 1);
    EXPECT_TRUE(engine::FindByPath(space)->activeSelf());
    // With no money the video must still be offered after a refresh, since Click fails on a hidden
    // button.
    SetMoney(0);
    line->刷新所有按钮状态();
    Click(space);
    EXPECT_EQ(LastPlacement(), "Upgrade_Space");
    CloseVideo();
    Seconds(0.5);
    EXPECT_EQ(Prefs::GetInt("addspace"), 3);

    // The cash-upgrade panel's FREE button and the side CASH UP button.
    PrintMachine::instance->升级钱面板->SetActive(true);
    // Panel and button are switched on by hand because Click needs the whole chain of parents
    // active.
    PrintMachine::instance->panelVideoButton->SetActive(true);
    Click("UIRoot/SealControls/CashUpPanel/Box/VideoBtn");
    EXPECT_EQ(LastPlacement(), "Upgrade_AddDollar");
    EXPECT_FALSE(PrintMachine::instance->升级钱面板->activeSelf());
    CloseVideo();
    // Checked straight after the video: this reward has no 0.4 s delay, unlike the upgrade above.
    // The side button then raises the level once more, to 3.
    EXPECT_EQ(Prefs::GetInt("addCashLevel"), 2);
    PrintMachine::instance->升级钱按钮->SetActive(true);
    Click("UIRoot/SealControls/CashUpBtn");
    CloseVideo();
    EXPECT_EQ(Prefs::GetInt("addCashLevel"), 3);
}

TEST_F(BoostsTest, WithoutFillEveryLineVideoButtonOnlyToasts) {
    StoreProgressedLevel(1);
    Load(1);
    // Takes the fill away after loading, and the frame lets the change reach the scene before the
    // press.
    services::SetFill(AdKind::Rewarded, false);
    Frames(1);
    line->展示三种技能面板中的一种(1);
    Click("UIRoot/LinePanels/Offer1/Box/Watch");
    EXPECT_TRUE(Shown(line->skillPopPanels, 0)) << "the offer stays";
    EXPECT_EQ(engine::FindByPath("UIRoot/Toast/Tip/Text")->GetComponent<Text>()->text(), "Ad is not ready!");
    EXPECT_TRUE(engine::FindByPath("UIRoot/Toast/Tip")->activeSelf());
    Seconds(2.5);
    EXPECT_FALSE(engine::FindByPath("UIRoot/Toast/Tip")->activeSelf()) << "the toast goes by itself";
    EXPECT_FALSE(line->技能1生效);
    // No rewarded video was shown at any point in this test, so the search through the reports
    // ends empty.
    EXPECT_EQ(LastPlacement(), "<none>");
}

}  // namespace
