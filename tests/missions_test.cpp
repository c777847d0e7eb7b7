// Missions: the hand-out order and the random range (also for short lists), counting once per
// slot of a kind, claims over and under the target, gem and cash rewards with their fly icons,
// the big mission's rewards by count, doubled claims and rest skips by video, the 480 s rest in
// real time, the red dot, and the data asset's checks.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "ads/Tip.h"
#include "ads/UpBtnsAdManager.h"
#include "fixture.h"
#include "meta/MissionSystem.h"
#include "platform/analytics.h"
#include "platform/camera.h"
#include "platform/resources.h"
#include "scenes/mission_assets.h"
#include "services/services.h"
#include "shell/SdkInit.h"
#include "wallet/MissionCounters.h"
#include "wallet/SaveManager.h"

namespace {

using T = Missions::TYPES;

// Builds one entry in field order: kind, target count, gem reward or not, and reward amount, which
// keeps each mission list in the tests down to a few short lines.
Missions M(T type, std::int64_t nums, bool gem, std::int64_t give) { return {type, nums, gem, give}; }

// `count` missions: kinds in turn (merges, seals, watched videos), target 5, cash 100 + index.
std::shared_ptr<MissionData> Listed(int count) {
    // Entry i gets kind i % 3, so the first three entries are of different kinds and the three
    // starting slots share no counter. Entry 4, for example, is an m_adddollars mission that pays
    // 104. Every reward here is cash, so with an unchanged list gems can come only from the big
    // mission.
    auto d = std::make_shared<MissionData>();
    d->bigMissionGive = {10, 20, 30};
    const T kinds[] = {T::m_merges, T::m_adddollars, T::m_watchads};
    for (int i = 0; i < count; ++i) d->missions.push_back(M(kinds[i % 3], 5, false, 100 + i));
    return d;
}

// A ready publisher, the wallet, the video manager, a camera and the "UIRoot" canvas for the fly
// icons, and the missions with the panel parts the tests look at.
class MissionTest : public EngineTest {
protected:
    // Puts in place what has to exist before Start adds the managers. Both balances begin at "0",
    // stored as strings, so a balance that a test reads later is exactly what its claims paid out.
    void SetUp() override {
        EngineTest::SetUp();
        GameObject::Create("Sdk")->AddComponent<SdkInit>();
        services::SetSdkReady();
        GameObject::Create("Main Camera")->AddComponent<Camera>();
        Canvas* canvas = UI::CreateCanvas("UIRoot", {1080, 1920}, 0.5f);
        canvas->gameObject()->tag = "UIRoot";
        ui = canvas->rectTransform();
        fly = GameObject::CreateWith<RectTransform>("Fly", ui)->transform();
        GameObject* toast = GameObject::CreateWith<RectTransform>("Toast", ui);
        Tip* tip = toast->AddComponent<Tip>();
        tip->text = GameObject::CreateWith<RectTransform>("Text", toast->transform())->AddComponent<Text>();
        tip->tipobj = GameObject::Create("tipobj");
        Prefs::SetString("Money", "0");
        Prefs::SetString("Gems", "0");
    }
    void TearDown() override {
        // The time scale is global and not part of the fixture, so a test that raised it would
        // speed up whatever test runs next.
        Time::SetTimeScale(1.0f);
        EngineTest::TearDown();
    }

    // The level scene's managers with `data` (none: the asset is missing).
    void Start(std::shared_ptr<const MissionData> data) {
        // The components are added first and their fields filled in afterwards, which works
        // because no frame runs in between. The first hand-out happens during Frames(2) below, so
        // the data, panels and texts must all be in place by then.
        GameObject* managers = GameObject::Create("Managers");
        wallet = managers->AddComponent<SaveManager>();
        ads = managers->AddComponent<UpBtnsAdManager>();
        ms = managers->AddComponent<MissionSystem>();
        ms->missionData = std::move(data);
        ms->misPanel = GameObject::Create("panel");
        ms->redDot = GameObject::Create("dot");
        // These lists are indexed from 0 while slots count from 1, so slot 2 uses element 1 of
        // each.
        for (int i = 0; i < 3; ++i) {
            ms->timeHidePanels.emplace_back(Hidden("rest"));
            ms->adrefashBtns.emplace_back(Hidden("skip"));
            ms->restTimeTexts.emplace_back(
                GameObject::CreateWith<RectTransform>("time", ui)->AddComponent<Text>());
        }
        for (int i = 0; i < 4; ++i) {
            // There are four buttons for three ordinary slots because claims also accept slot 4,
            // the big mission. Both lists hold the same objects, so a button hidden through one
            // list is hidden for the other as well.
            ms->doubleGetBtns.emplace_back(Hidden("double"));
            ms->点击广告成功后需要立即隐藏的按钮.emplace_back(ms->doubleGetBtns.back());
        }
        ms->startpos = GameObject::CreateWith<RectTransform>("from", ui)->transform();
        ms->endpos = GameObject::CreateWith<RectTransform>("cash", ui)->transform();
        ms->endpos2 = GameObject::CreateWith<RectTransform>("gems", ui)->transform();
        // The icons are created as children of this transform, and that is what lets Icons() count
        // them.
        ms->parenttrans = fly;
        Frames(2);
        // A failed ASSERT in a helper returns only from the helper, so the calling test would
        // carry on after it.
        ASSERT_TRUE(SdkInit::instance && SdkInit::instance->initok);
    }
    // Because the object starts inactive, a test that later finds it active knows that the mission
    // system switched it on.
    GameObject* Hidden(const std::string& name) {
        GameObject* go = GameObject::Create(name);
        go->SetActive(false);
        return go;
    }
    // The index in the mission list of the mission the slot holds, or -1 while the slot rests or
    // was never given one.
    static int Mark(int slot) { return Prefs::GetInt("m_" + std::to_string(slot) + "_mark"); }
    // Slot 1 stores its title under a key of a different form from the others: "mis_1_title_new"
    // against, for example, "mis_2_title". A resting slot has an empty title.
    static std::string Title(int slot) {
        return Prefs::GetString(slot == 1 ? "mis_1_title_new" : "mis_" + std::to_string(slot) + "_title");
    }
    // Finishes the mission in `slot` (its counter to its target), claims it and ends the rest.
    void ClaimAndSkip(int slot) {
        // The slot must hold a mission here. A mark of -1 would turn into a huge index after the
        // cast and read outside the list.
        const Missions& m = ms->missionData->missions[static_cast<std::size_t>(Mark(slot))];
        // The counter goes straight into the store, bypassing MissionCounters, so it lands exactly
        // on the target even when two slots share the kind.
        Prefs::SetInt(Missions::Name(m.type), static_cast<int>(ms->Target(slot)));
        ms->当领取时(slot);
        ASSERT_TRUE(ms->Resting(slot));
        // Calls the step that follows a watched video directly, so no video has to be opened and
        // closed. The test of the 480 s rest covers the route through the video manager.
        ms->当广告重置任务(slot);
    }
    int Icons() const { return fly->childCount(); }
    // Copies the whole preference store with values as text, so two moments can be compared key by
    // key and an unexpected write shows up too.
    static std::map<std::string, std::string> Dump() {
        std::map<std::string, std::string> all;
        Prefs::ForEach([&all](const std::string& k, Prefs::Kind, const std::string& v) { all[k] = v; });
        return all;
    }

    // Plain pointers into the engine's world, which owns the objects. Those set in Start stay null
    // until a test calls it.
    RectTransform* ui = nullptr;
    Transform* fly = nullptr;
    SaveManager* wallet = nullptr;
    UpBtnsAdManager* ads = nullptr;
    MissionSystem* ms = nullptr;
};

// ---- hand-out order ----------------------------------------------------------------------------

TEST_F(MissionTest, TheFirstStartHandsOutTheFirstThreeThenTheRandomRangeUpToTheSecondLast) {
    Start(Listed(30));
    EXPECT_EQ(Mark(1), 0);
    EXPECT_EQ(Mark(2), 1);
    EXPECT_EQ(Mark(3), 2);
    EXPECT_EQ(Prefs::GetInt("misIndex"), 3);
    EXPECT_EQ(Title(1), "Merge 5 times");
    EXPECT_EQ(Title(2), "Add 5 times dollars");
    EXPECT_EQ(Title(3), "Watch 5 reward ads");
    EXPECT_EQ(Prefs::GetInt("m1_give"), 100) << "the reward is fixed when first shown";

    std::vector<int> order;
    // The first 27 claims walk through indices 3 to 29. The other 173 move in rounds of at most
    // five claims (25 to 29), so there are at least 35 jumps, enough for all four landing points
    // to turn up.
    for (int n = 0; n < 200; ++n) {
        ClaimAndSkip(1);
        order.push_back(Mark(1));
    }
    for (int i = 0; i < 27; ++i) EXPECT_EQ(order[static_cast<std::size_t>(i)], i + 3) << "in order first";
    // Past the last entry the index jumps to 25 ... 28 (the second-last) and walks on from there.
    std::set<int> jumps;
    for (std::size_t i = 27; i < order.size(); ++i) {
        // Only a step that follows index 29 may jump; every other step must go up by exactly one.
        if (order[i - 1] == 29)
            jumps.insert(order[i]);
        else
            EXPECT_EQ(order[i], order[i - 1] + 1);
    }
    EXPECT_EQ(jumps, (std::set<int>{25, 26, 27, 28}));
}

// A type of its own instead of a bare int, so that PrintTo can give failure messages a readable
// text.
struct ShortList {
    int count;
};
void PrintTo(const ShortList& c, std::ostream* os) { *os << c.count << " missions"; }

class ShortListTest : public MissionTest, public ::testing::WithParamInterface<ShortList> {};

// With no room for the random range the whole list keeps being handed out.
TEST_P(ShortListTest, KeepsHandingOutFromTheWholeList) {
    const int count = GetParam().count;
    Start(Listed(count));
    std::set<int> seen;
    // Slot 1 moves on to index 3 first if the list is that long, so entries 0 to 2 are reached
    // only when the list comes round again. The 600 claims leave ample room for that, even with 26
    // entries.
    for (int n = 0; n < 600; ++n) {
        ClaimAndSkip(1);
        ASSERT_GE(Mark(1), 0);
        ASSERT_LT(Mark(1), count);
        seen.insert(Mark(1));
    }
    EXPECT_EQ(static_cast<int>(seen.size()), count);
}

// In a list of 26 the second-last index is 24, below 25 where the random range begins, so the
// range is empty. A list of 4 has one entry more than there are slots, and a list of 1 has fewer
// entries than slots.
INSTANTIATE_TEST_SUITE_P(Lists, ShortListTest, ::testing::Values(ShortList{1}, ShortList{4}, ShortList{26}),
                         [](const auto& info) { return std::to_string(info.param.count) + "Missions"; });

// ---- counting and claims --------------------------------------------------------------------------

TEST_F(MissionTest, ACounterGrowsOncePerSlotOfItsKindAndNotAtAllWithoutOne) {
    auto d = Listed(0);
    // Exactly three entries, so after the start all three slots are filled and the kinds in play
    // are known: two merge missions and one m_adddollars mission.
    d->missions = {M(T::m_merges, 5, false, 100), M(T::m_merges, 3, true, 7),
                   M(T::m_adddollars, 2, false, 50)};
    Start(d);
    MissionCounters::Add("m_merges", 1);
    EXPECT_EQ(Prefs::GetInt("m_merges"), 2) << "two slots of the kind count every merge twice";
    MissionCounters::Add("m_playcups", 1);
    EXPECT_EQ(Prefs::GetInt("m_playcups"), 0) << "no slot holds a cup mission";
    // Income is the event behind m_earncashs missions. No slot holds one, so the counter must stay
    // at 0 even though money came in.
    wallet->UpdateMoney(500);
    EXPECT_EQ(Prefs::GetInt("m_earncashs"), 0);
}

TEST_F(MissionTest, AnOverTargetCounterIsClaimableAndTheClaimResetsItsKindForBothSlots) {
    auto d = Listed(0);
    d->missions = {M(T::m_merges, 5, false, 100), M(T::m_adddollars, 2, false, 50),
                   M(T::m_merges, 10, true, 7), M(T::m_upthicks, 2, false, 10)};
    Start(d);
    // Writing to the store directly tells nobody, so the refresh on the next line is needed for
    // the red dot. A counter of 7 gives 7 / 5 = 1.4 in slot 1 and 7 / 10 = 0.7 in slot 3, so the
    // fill is not cut off at 1.
    Prefs::SetInt("m_merges", 7);
    ms->刷新任务();
    EXPECT_FLOAT_EQ(ms->Fill(1), 1.4f);
    EXPECT_FLOAT_EQ(ms->Fill(3), 0.7f);
    EXPECT_TRUE(ms->redDot->activeSelf());

    // Pays the plain 100 however far the counter went past its target. The red dot then goes out,
    // as no slot is at its target and the big mission has only one of its four finished missions.
    ms->当领取时(1);
    EXPECT_EQ(wallet->MyMoney(), 100);
    EXPECT_EQ(Prefs::GetInt("m_merges"), 0);
    EXPECT_FLOAT_EQ(ms->Fill(3), 0.0f) << "the other merge mission starts over too";
    EXPECT_TRUE(ms->Resting(1));
    EXPECT_EQ(Mark(1), -1);
    EXPECT_EQ(Title(1), "");
    EXPECT_EQ(Prefs::GetInt("misfin4"), 1);
    EXPECT_TRUE(ms->timeHidePanels[0]->activeSelf());
    EXPECT_TRUE(ms->adrefashBtns[0]->activeSelf());
    EXPECT_FALSE(ms->redDot->activeSelf());
}

TEST_F(MissionTest, AnUnfinishedClaimOnlyCountsThePress) {
    Start(Listed(30));
    Prefs::SetInt("m_merges", 4);
    // Taken after the counter is set, so the only differences left are those made by the claim
    // itself.
    const auto before = Dump();
    ms->当领取时(1);
    auto after = Dump();
    EXPECT_EQ(Prefs::GetInt("finishNums"), 1);
    EXPECT_EQ(Analytics::Count("MissionFinish:1times"), 1);
    // The key is erased from both maps, because it may not have existed at all before the press.
    after.erase("finishNums");
    auto expected = before;
    expected.erase("finishNums");
    EXPECT_EQ(after, expected) << "nothing else changed";
    EXPECT_FALSE(ms->Resting(1));
    EXPECT_EQ(Icons(), 0);
}

// One reward and the icons it should send out. The count is a range because larger rewards fly a
// random number of icons; equal bounds ask for an exact count.
struct RewardCase {
    const char* name;
    bool gem;
    int amount;
    int minIcons, maxIcons;
    const char* icon;
};
void PrintTo(const RewardCase& c, std::ostream* os) { *os << c.name; }

class RewardTest : public MissionTest, public ::testing::WithParamInterface<RewardCase> {};

TEST_P(RewardTest, PaysTheRewardAndFliesItsIcons) {
    const RewardCase& c = GetParam();
    auto d = Listed(30);
    // With a target of 1 and slot 1 as the only holder of the kind, a single Add finishes the
    // mission through the normal counting path.
    d->missions[0] = M(T::m_merges, 1, c.gem, c.amount);
    Start(d);
    MissionCounters::Add("m_merges", 1);
    ms->当领取时(1);
    EXPECT_EQ(c.gem ? wallet->MyGems() : wallet->MyMoney(), c.amount);
    EXPECT_EQ(c.gem ? wallet->MyMoney() : wallet->MyGems(), 0);
    EXPECT_GE(Icons(), c.minIcons);
    EXPECT_LE(Icons(), c.maxIcons);
    // Fatal, unlike the checks around it, because the next line reads the first child and needs
    // one to exist.
    ASSERT_GT(Icons(), 0);
    EXPECT_NE(fly->GetChild(0)->gameObject()->name.find(c.icon), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Rewards, RewardTest,
    ::testing::Values(RewardCase{"GemsOf25FlyFifteenToNineteen", true, 25, 15, 19, "FlyGem"},
                      RewardCase{"GemsBelowTwentyFlyOneEach", true, 5, 5, 5, "FlyGem"},
                      RewardCase{"CashFliesFifteenToNineteen", false, 1000, 15, 19, "FlyCash"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MissionTest, TheBigMissionPaysItsEntryByCountAndTheLastEntryFromThenOn) {
    Start(Listed(30));
    ms->当领取时(4);
    EXPECT_EQ(wallet->MyGems(), 0) << "not before four missions are done";
    EXPECT_EQ(Prefs::GetInt("finbigcounts"), 0);
    std::vector<std::int64_t> paid;
    for (int k = 0; k < 5; ++k) {
        // Uses slots 1, 2, 3 and 1 again. It doesn't matter which slots the four finished missions
        // come from, as they all raise the same misfin4.
        for (int n = 0; n < 4; ++n) ClaimAndSkip(1 + n % 3);
        EXPECT_TRUE(ms->redDot->activeSelf());
        const std::int64_t before = wallet->MyGems();
        ms->当领取时(4);
        // The gain is measured per round because gems add up: the balance after the third payout
        // is 10 + 20 + 30 = 60. The next two rounds go past the end of the three-entry list and
        // repeat its last value, 30.
        paid.push_back(wallet->MyGems() - before);
        EXPECT_EQ(Prefs::GetInt("misfin4"), 0);
    }
    EXPECT_EQ(paid, (std::vector<std::int64_t>{10, 20, 30, 30, 30}));
    EXPECT_EQ(Prefs::GetInt("finbigcounts"), 5);
}

// ---- videos ---------------------------------------------------------------------------------------

TEST_F(MissionTest, ADoubledClaimByVideoPaysTwiceOnClose) {
    auto d = Listed(30);
    d->missions[0] = M(T::m_merges, 2, false, 1000);
    Start(d);
    Prefs::SetInt("m_merges", 2);
    ms->刷新任务();
    ms->当领取双倍时(1);
    EXPECT_TRUE(ms->clickCold);
    EXPECT_FALSE(ms->doubleGetBtns[0]->activeSelf()) << "hidden at once while the video runs";
    // A plain claim at this moment would pay 1000 and start the rest while the doubled payout is
    // still to come, so clickCold has to block it.
    ms->当领取时(1);
    EXPECT_EQ(wallet->MyMoney(), 0) << "claims wait while the video is asked for";
    // CloseAd reports whether a video was open to close, and the payout is looked for one frame
    // later. The mission's 1000 is paid as 2000 but still counts as one finished mission.
    ASSERT_TRUE(services::CloseAd());
    Frames(1);
    EXPECT_EQ(wallet->MyMoney(), 2000);
    EXPECT_FALSE(ms->clickCold);
    EXPECT_TRUE(ms->Resting(1));
    EXPECT_EQ(Prefs::GetInt("finishNums"), 1);
    EXPECT_EQ(Prefs::GetInt("misfin4"), 1);

    // A second close pays nothing; a late payout for a slot that holds no mission neither.
    ASSERT_FALSE(services::CloseAd());
    // Calls the payout step directly on a resting slot, which holds no mission, so there is
    // nothing to double and nothing to count.
    ms->当广告双倍领取(1);
    EXPECT_EQ(wallet->MyMoney(), 2000);
    EXPECT_EQ(Prefs::GetInt("misfin4"), 1);
}

TEST_F(MissionTest, WithoutAVideoTheDoubleClaimChangesNothing) {
    Start(Listed(30));
    Prefs::SetInt("m_merges", 5);
    ms->刷新任务();
    // With no video to show, clickCold must not stay set, or the plain claim further down would be
    // blocked for good. The press is still reported to analytics.
    services::SetFillAll(false);
    ms->当领取双倍时(1);
    EXPECT_FALSE(ms->clickCold);
    EXPECT_EQ(wallet->MyMoney(), 0);
    EXPECT_EQ(Analytics::Count("RV_DoubleTheTask1"), 1);
    ms->当领取时(1);
    EXPECT_EQ(wallet->MyMoney(), 100) << "the plain claim still works";
}

TEST_F(MissionTest, ARestLasts480RealSecondsOrEndsWithAVideo) {
    Start(Listed(30));
    ClaimAndSkip(1);
    EXPECT_EQ(Mark(1), 3) << "the video ended the rest: the next mission at once";
    EXPECT_FALSE(ms->timeHidePanels[0]->activeSelf());

    Prefs::SetInt("m_adddollars", 5);
    ms->当领取时(2);
    ASSERT_TRUE(ms->Resting(2));
    Time::SetTimeScale(2.0f);  // a boost: the rest still counts real seconds
    // One second of 480 leaves 479, shown as 07:59. Counted in scaled time it would already be two
    // seconds.
    Seconds(1.0);
    EXPECT_EQ(ms->restTimeTexts[1]->text(), "07:59");
    // 478.5 s have passed in total, so the slot still rests; the next two seconds bring it to
    // 480.5 and over the end. In scaled time the rest would have ended after 240 s.
    Seconds(477.5);
    EXPECT_TRUE(ms->Resting(2));
    EXPECT_EQ(Title(2), "");
    Seconds(2.0);
    EXPECT_FALSE(ms->Resting(2));
    EXPECT_EQ(Mark(2), 4);
    EXPECT_FALSE(ms->timeHidePanels[1]->activeSelf());
    EXPECT_FALSE(ms->adrefashBtns[1]->activeSelf());

    // The skip by video goes through the rewarded-video manager.
    Time::SetTimeScale(1.0f);
    // Slot 3 still holds its first mission, index 2. Slots 1 and 2 have taken 3 and 4 in the
    // meantime, so the skip must hand out 5.
    Prefs::SetInt("m_watchads", 5);
    ms->当领取时(3);
    ms->当点击广告(3);
    ASSERT_TRUE(services::CloseAd());
    Frames(1);
    EXPECT_FALSE(ms->Resting(3));
    EXPECT_EQ(Mark(3), 5);
}

// ---- the data asset -------------------------------------------------------------------------------

TEST_F(MissionTest, WithoutItsDataNothingIsHandedOut) {
    Start(nullptr);
    EXPECT_EQ(Log::Count("任务数据加载失败！"), 1u);
    EXPECT_EQ(Mark(1), -1);
    MissionCounters::Add("m_merges", 1);
    EXPECT_EQ(Prefs::GetInt("m_merges"), 0);
}

TEST(MissionAssets, TheShippedListCoversEveryKindAndBadEntriesAreLeftOut) {
    // This test uses no fixture, so it has to bring up the engine itself before it loads anything.
    engine::EnsureHeadless();
    auto shipped = mission_assets::Load("missionData/missionData");
    ASSERT_NE(shipped, nullptr);
    EXPECT_GE(shipped->missions.size(), 30u);
    std::set<T> kinds, randomKinds;
    for (std::size_t i = 0; i < shipped->missions.size(); ++i) {
        kinds.insert(shipped->missions[i].type);
        // Index 25 is where the random range starts once the list has been walked through, so
        // these are the kinds a long-time player keeps getting.
        if (i >= 25) randomKinds.insert(shipped->missions[i].type);
    }
    EXPECT_EQ(kinds.size(), 8u);
    EXPECT_GE(randomKinds.size(), 6u) << "the random range mixes the kinds";
    EXPECT_FALSE(shipped->bigMissionGive.empty());

    const std::string dir = ::testing::TempDir() + "/mission_assets";
    std::filesystem::create_directories(dir + "/m");
    // Of the six entries only the first and last survive: the others have an unknown kind, a
    // target of 0, a negative reward and a fractional target. The last leaves out isGem, which
    // then counts as false. The temporary stream closes at the end of the statement, so the file
    // is complete before it is loaded.
    std::ofstream(dir + "/m/bad.json") << R"({"bigMissionGive": [5, -1, "x"], "missions": [
        {"type": "m_merges", "nums": 3, "isGem": true, "giveNums": 9},
        {"type": "m_fly", "nums": 3, "giveNums": 9},
        {"type": "m_merges", "nums": 0, "giveNums": 9},
        {"type": "m_merges", "nums": 2, "giveNums": -4},
        {"type": "m_merges", "nums": 2.5, "giveNums": 4},
        {"type": "m_upthicks", "nums": 2, "giveNums": 4}]})";
    // The big mission's list is valid here, but no usable mission remains, and that alone makes
    // the load return null.
    std::ofstream(dir + "/m/empty.json") << R"({"bigMissionGive": [5], "missions": [{"type": "m_fly"}]})";
    const std::string before = Resources::AssetDir();
    Resources::SetAssetDir(dir);
    auto bad = mission_assets::Load("m/bad");
    auto empty = mission_assets::Load("m/empty");
    auto missing = mission_assets::Load("m/none");
    // The asset directory is global. It is restored before the first ASSERT, since a failing one
    // leaves the test at once and later tests would look in the wrong place.
    Resources::SetAssetDir(before);
    ASSERT_NE(bad, nullptr);
    ASSERT_EQ(bad->missions.size(), 2u);
    EXPECT_EQ(bad->missions[0].type, T::m_merges);
    EXPECT_TRUE(bad->missions[0].isGem);
    EXPECT_EQ(bad->missions[1].type, T::m_upthicks);
    EXPECT_FALSE(bad->missions[1].isGem);
    EXPECT_EQ(bad->bigMissionGive, (std::vector<int>{5}));
    EXPECT_EQ(empty, nullptr);
    EXPECT_EQ(missing, nullptr);
}

// Cash targets and rewards follow the level's face scale, fixed when the mission is handed out.
TEST_F(MissionTest, CashAmountsGrowWithTheLevelAndStayWithTheirSlot) {
    auto d = Listed(30);
    d->missions[0] = M(T::m_earncashs, 500, false, 200);
    d->missions[1] = M(T::m_merges, 3, true, 8);
    // Starting without data keeps the slots empty. With data, the missions would be handed out
    // before levelScale could be set, and their amounts would be fixed at the wrong scale. Start
    // is therefore called again by hand once scale and data are in place.
    Start(nullptr);
    ms->levelScale = 100;
    ms->missionData = d;
    ms->Start();
    // 500 x 100 gives the target of 50000 and 200 x 100 the reward of 20000.
    EXPECT_EQ(Title(1), "Earn $50K");
    EXPECT_EQ(ms->Target(1), 50000);
    EXPECT_EQ(Prefs::GetInt("m1_give"), 20000);
    EXPECT_EQ(ms->Target(2), 3) << "counts do not scale";
    EXPECT_EQ(Prefs::GetInt("m2_give"), 8) << "gems do not scale";
    ms->levelScale = 1000000;
    ms->刷新任务();
    EXPECT_EQ(ms->Target(1), 50000) << "a slot keeps the scale it was handed out with";
}

}  // namespace
