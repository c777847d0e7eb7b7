// Prices and upgrades of the line: the price of every purchase kind per level (fixed first
// prices of level 1, single-precision formulas, list indexes), the thickness steps and limits,
// button texts and greyed looks, the tutorial arrows and side buttons, the press animation, the
// out-of-money check with its booster offer, early-progress tracking, and the first entry's
// keys reaching the store in one commit.
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "engine/prefs_store.h"
#include "fixture.h"
#include "line/DollorSpawnMove.h"
#include "line/PrintMachine.h"
#include "platform/analytics.h"
#include "shell/GameManager.h"
#include "wallet/SaveManager.h"
#include "wallet/MissionCounters.h"

namespace {

class UpgradesTest : public EngineTest {
protected:
    // Both level keys are set, so a test starts on level 1 unless it asks for another. LoadLevel
    // and Director overwrite Level_map before they create anything.
    void SetUp() override {
        EngineTest::SetUp();
        Prefs::SetInt("Level_map", 1);
        Prefs::SetInt("real_level", 1);
    }
    // Loads the real scene of a level and returns its director. Level_map goes first, as the line
    // reads its level from the store. A failed load is reported with EXPECT, since ASSERT cannot
    // be used in a function that returns a value; callers therefore check the pointer themselves.
    static DollorSpawnMove* LoadLevel(int level) {
        Prefs::SetInt("Level_map", level);
        EXPECT_TRUE(SceneManager::LoadScene(level));
        Frames(2);
        return DollorSpawnMove::instance;
    }
    // A director on its own (no scene), with its level's first-entry keys written.
    static DollorSpawnMove* Director(int level) {
        // The wallet is added before the director, so money is available when the director wakes.
        // There are no buttons, texts or seal machine; a test that needs a text creates it.
        Prefs::SetInt("Level_map", level);
        GameObject* go = GameObject::Create("line");
        go->AddComponent<SaveManager>();
        return go->AddComponent<DollorSpawnMove>();
    }
    // Returns -1 without a wallet, a value no test here expects, so a missing wallet cannot pass
    // for an empty one.
    static std::int64_t Money() { return SaveManager::instance ? SaveManager::instance->MyMoney() : -1; }
    // Writes the stored balance directly instead of calling UpdateMoney, so a test can set any
    // amount; MyMoney returns it right away.
    static void SetMoney(std::int64_t v) { Prefs::SetString("Money", std::to_string(v)); }
    static std::string Text(const Ref<::Text>& t) { return t ? t->text() : "<none>"; }
    // Tells the object's own switch, not whether its parents are active, and counts a missing
    // object as hidden.
    static bool Shown(const Ref<GameObject>& go) { return go && go->activeSelf(); }
};

// ---- prices ----------------------------------------------------------------------------------

enum class Buy { Merge, Seal, Space, Thickness, Next, Income, Kind7 };

// One purchase and its expected price. Next and Kind7 depend on no counter, so their count is 0
// and merely completes the test name.
struct PriceCase {
    int level;
    Buy buy;
    int count;  // "mixtime", "addone", "addspace", "mp_gao" or "addcash_time" as the kind needs
    std::int64_t price;
};

// Declared ahead of the tests so GoogleTest can see it for this type; the body comes after
// BuyName, which it uses.
void PrintTo(const PriceCase& c, std::ostream* os);

class PriceTest : public UpgradesTest, public ::testing::WithParamInterface<PriceCase> {};

TEST_P(PriceTest, PriceOfAPurchase) {
    const PriceCase& c = GetParam();
    // The stored counters are written after this call, over the first-entry values the director
    // has already put there.
    DollorSpawnMove* line = Director(c.level);
    // Lists whose entries tell their index: thickness 1000 + i, income (i + 1) x 100.
    line->升级厚度花钱2.clear();
    // Eleven entries, indexes 0 to 10. A price of 1003 therefore says that entry 3 was read, which
    // checks the index calculation apart from any level's real price data.
    for (int i = 0; i <= 10; ++i) line->升级厚度花钱2.push_back(1000 + i);
    line->升级cash2 = {100, 200, 300, 400, 500};
    // The suffix that keeps the levels' counters apart: empty on level 1 ("mp_gao"), "_2_" on
    // level 2 ("mp_gao_2_").
    const std::string mark = DollorSpawnMove::LevelMark(c.level);
    std::int64_t price = 0;
    switch (c.buy) {
        case Buy::Merge:
            Prefs::SetInt("mixtime" + mark, c.count);
            price = line->MergePrice();
            break;
        case Buy::Seal:
            Prefs::SetInt("addone" + mark, c.count);
            price = line->SealPrice();
            break;
        case Buy::Space:
            Prefs::SetInt("addspace" + mark, c.count);
            price = line->GetCurrentNeedValue(3);
            break;
        case Buy::Thickness:
            Prefs::SetInt("mp_gao" + mark, c.count);
            price = line->GetCurrentNeedValue(4);
            break;
        case Buy::Next:
            price = line->GetCurrentNeedValue(5);
            break;
        case Buy::Income:
            Prefs::SetInt("addcash_time" + mark, c.count);
            price = line->GetCurrentNeedValue(6);
            break;
        case Buy::Kind7:
            // Seven lies past the last purchase kind; the lookup then gives the fallback price of
            // 100.
            price = line->GetCurrentNeedValue(7);
            break;
    }
    EXPECT_EQ(price, c.price);
}

// The result becomes part of a test name, so it may hold letters, digits and underscores only, and
// must differ for each kind.
const char* BuyName(Buy b) {
    switch (b) {
        case Buy::Merge:
            return "merge";
        case Buy::Seal:
            return "seal";
        case Buy::Space:
            return "space";
        case Buy::Thickness:
            return "thickness";
        case Buy::Next:
            return "next";
        case Buy::Income:
            return "income";
        default:
            return "kind7";
    }
}

// Used in failure messages; the third seal case reads "level 1 seal at count 2: 39".
void PrintTo(const PriceCase& c, std::ostream* os) {
    *os << "level " << c.level << " " << BuyName(c.buy) << " at count " << c.count << ": " << c.price;
}

// The rows sit where a rule changes: the last fixed price and the first one from the formula, as
// with seals at 3 (59) and 4 (54 x 4 - 69 = 147). The single-precision rows pin the rounding:
// floats near 479465000 are 32 apart and the nearest is 479464992. Computing in double or in
// integers would fail them. Thickness 12 gives 11 / 3 = 3 in whole numbers, the same entry as 10.
INSTANTIATE_TEST_SUITE_P(
    Prices, PriceTest,
    ::testing::Values(
        // Level 1 seals: 20, 39, 59, then 54 n - 69.
        PriceCase{1, Buy::Seal, 0, 20}, PriceCase{1, Buy::Seal, 1, 20}, PriceCase{1, Buy::Seal, 2, 39},
        PriceCase{1, Buy::Seal, 3, 59}, PriceCase{1, Buy::Seal, 4, 147}, PriceCase{1, Buy::Seal, 5, 201},
        // Level 1 merges: 25, 75, 125, then 125 m - 200.
        PriceCase{1, Buy::Merge, 0, 25}, PriceCase{1, Buy::Merge, 1, 75}, PriceCase{1, Buy::Merge, 2, 125},
        PriceCase{1, Buy::Merge, 3, 175}, PriceCase{1, Buy::Merge, 4, 300},
        // Level 1 space: (s + 1)^4 x 42 + 27.
        PriceCase{1, Buy::Space, 0, 69}, PriceCase{1, Buy::Space, 1, 699}, PriceCase{1, Buy::Space, 2, 3429},
        PriceCase{1, Buy::Space, 3, 10779},
        // Other levels: no fixed first prices.
        PriceCase{2, Buy::Merge, 0, 2210}, PriceCase{2, Buy::Merge, 3, 5360},
        PriceCase{2, Buy::Seal, 1, 2480}, PriceCase{2, Buy::Space, 8, 9845000},
        PriceCase{3, Buy::Seal, 1, 4 * 15960 + 266000},
        // Single precision, truncated: the exact products would be 479465000, 1029834960 and
        // 17095155000.
        PriceCase{3, Buy::Space, 6, 479464992}, PriceCase{4, Buy::Seal, 30, 1029835008},
        PriceCase{4, Buy::Space, 5, 17095154688LL},
        // Thickness: the list indexed by the stored thickness, (g - 1) / 3 or / 2 on level 2.
        PriceCase{1, Buy::Thickness, 1, 1000}, PriceCase{1, Buy::Thickness, 4, 1001},
        PriceCase{1, Buy::Thickness, 10, 1003}, PriceCase{1, Buy::Thickness, 12, 1003},
        PriceCase{1, Buy::Thickness, 32, 1010}, PriceCase{2, Buy::Thickness, 3, 1001},
        PriceCase{2, Buy::Thickness, 19, 1009}, PriceCase{3, Buy::Thickness, 14, 1004},
        PriceCase{4, Buy::Thickness, 3, 1000}, PriceCase{4, Buy::Thickness, 5, 1001},
        PriceCase{4, Buy::Thickness, 25, 1008},
        // Income: the list, then its last entry again.
        PriceCase{1, Buy::Income, 0, 100}, PriceCase{1, Buy::Income, 4, 500},
        PriceCase{1, Buy::Income, 5, 500}, PriceCase{3, Buy::Income, 40, 500},
        // Level advance.
        PriceCase{1, Buy::Next, 0, 15000000}, PriceCase{2, Buy::Next, 0, 1000000000},
        PriceCase{3, Buy::Next, 0, 150000000000LL}, PriceCase{4, Buy::Next, 0, 680000000000000LL},
        PriceCase{1, Buy::Kind7, 0, 100}),
    [](const auto& info) {
        // Level, kind and count together must be unique, as in "level1_seal2", or GoogleTest
        // refuses the list.
        const PriceCase& c = info.param;
        return "level" + std::to_string(c.level) + "_" + BuyName(c.buy) + std::to_string(c.count);
    });

TEST_F(UpgradesTest, ALevelOutsideOneToFourPricesEverythingAtOneHundred) {
    DollorSpawnMove* line = Director(1);
    // The level is changed on a finished director, so this tests the price lookup alone and not
    // how a line starts on an unknown level.
    line->level = 5;
    for (int kind = 1; kind <= 6; ++kind) EXPECT_EQ(line->GetCurrentNeedValue(kind), 100) << kind;
}

TEST_F(UpgradesTest, EveryLevelsDataHasAPriceForEveryReachableThickness) {
    // 0 ... 10 on levels 1-3 and 0 ... 8 on level 4, rewarded +3 sheets included.
    const int needed[] = {11, 11, 11, 9};
    // Uses the data of the real scenes, unlike the price cases, which replace the lists. The
    // needed sizes follow from the index rule: thickness 32 on level 1 leads to (32 - 1) / 3 = 10,
    // so 11 entries; 25 on level 4 leads to 24 / 3 = 8, so 9.
    for (int level = 1; level <= 4; ++level) {
        DollorSpawnMove* line = LoadLevel(level);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(static_cast<int>(line->升级厚度花钱2.size()), needed[level - 1]) << level;
        EXPECT_FALSE(line->升级cash2.empty()) << level;
        // One entry for each number of space upgrades, from none up to the limit, hence the extra
        // one.
        EXPECT_EQ(static_cast<int>(line->长度方面.size()), DollorSpawnMove::SpaceLimit(level) + 1) << level;
        // Starts at 1 to compare each price with the one before; thickness must get dearer with
        // every entry.
        for (std::size_t i = 1; i < line->升级厚度花钱2.size(); ++i)
            EXPECT_GT(line->升级厚度花钱2[i], line->升级厚度花钱2[i - 1]) << level << " " << i;
    }
}

// ---- thickness -------------------------------------------------------------------------------

struct ThicknessCase {
    // Thickness starts at 1. Levels 1 and 3 add 3 up to 10 and then 2 up to 32; levels 2 and 4 add
    // 2 all the way. The last entry of steps is also the limit the test checks.
    int level;
    std::vector<int> steps;  // stored thickness after each purchase, up to the limit
};

void PrintTo(const ThicknessCase& c, std::ostream* os) {
    *os << "level " << c.level << ", " << c.steps.size() << " thickness upgrades";
}

class ThicknessTest : public UpgradesTest, public ::testing::WithParamInterface<ThicknessCase> {};

TEST_P(ThicknessTest, ThicknessGrowsByTheLevelsStepsUpToItsLimit) {
    const ThicknessCase& c = GetParam();
    const std::string mark = DollorSpawnMove::LevelMark(c.level);
    DollorSpawnMove* line = LoadLevel(c.level);
    ASSERT_NE(line, nullptr);
    // Far more than all steps cost together, yet below the largest 64-bit value, so money never
    // decides the outcome.
    SetMoney(900000000000000000LL);
    std::vector<int> seen;
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
        line->增加厚度();
        seen.push_back(Prefs::GetInt("mp_gao" + mark));
    }
    EXPECT_EQ(seen, c.steps);
    // The line keeps the thickness in memory as well as in the store, and both must hold the same
    // value after the last purchase.
    EXPECT_EQ(line->印刷高度临时, c.steps.back());
    EXPECT_EQ(Text(line->cashShowText[3]), "MAX");
    EXPECT_TRUE(line->IsGreyed(DollorSpawnMove::kThicknessButton));
    const std::int64_t money = Money();
    // One press beyond the limit. Thickness and money stay as they were, and the analytics count
    // of 1 shows that the refused press sent no second event for the final height.
    line->增加厚度();
    EXPECT_EQ(Prefs::GetInt("mp_gao" + mark), c.steps.back());
    EXPECT_EQ(Money(), money);
    EXPECT_EQ(Analytics::Count("Click_addthickness:" + std::to_string(c.steps.back()) + "height"), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, ThicknessTest,
    ::testing::Values(ThicknessCase{1, {4, 7, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30, 32}},
                      ThicknessCase{2, {3, 5, 7, 9, 11, 13, 15, 17, 19}},
                      ThicknessCase{3, {4, 7, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30, 32}},
                      ThicknessCase{4, {3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25}}),
    [](const auto& info) { return "level" + std::to_string(info.param.level); });

// ---- buttons ---------------------------------------------------------------------------------

TEST_F(UpgradesTest, ANewPlayersButtonsShowTheFirstPricesAndWhatTheyCanAfford) {
    DollorSpawnMove* line = LoadLevel(1);
    ASSERT_NE(line, nullptr);
    // Checked with ASSERT because the lines below index up to 4 without a further check.
    ASSERT_EQ(line->cashShowText.size(), 5u);
    EXPECT_EQ(Text(line->cashShowText[1]), "$20");
    EXPECT_EQ(Text(line->cashShowText[2]), "$69");
    EXPECT_EQ(Text(line->cashShowText[3]), "$35");
    EXPECT_EQ(Text(line->cashShowText[4]), "$40");
    EXPECT_EQ(Text(line->nextLevelCash), "$15M");
    EXPECT_EQ(Text(line->addCashShowText), "Income x1.1");
    // A new player has 30: enough for the seal at 20, short of the thickness at 35, the income at
    // 40 and the space at 69.
    EXPECT_FALSE(line->IsGreyed(DollorSpawnMove::kSealButton)) << "30 buys the first seal";
    EXPECT_TRUE(line->IsGreyed(DollorSpawnMove::kSpaceButton));
    EXPECT_TRUE(line->IsGreyed(DollorSpawnMove::kThicknessButton));
    EXPECT_TRUE(line->IsGreyed(DollorSpawnMove::kNextLevelButton));
    EXPECT_TRUE(line->IsGreyed(DollorSpawnMove::kIncomeButton));
    // Side buttons wait for the progress condition on level 1.
    EXPECT_FALSE(Shown(line->addCashBtn));
    EXPECT_FALSE(Shown(line->nextlevelBtn));

    // Money arriving refreshes the buttons through the wallet.
    SaveManager::instance->UpdateMoney(70);
    EXPECT_FALSE(line->IsGreyed(DollorSpawnMove::kSpaceButton));
    EXPECT_FALSE(line->IsGreyed(DollorSpawnMove::kThicknessButton));
}

// A counter at the top of the int range stays there instead of wrapping negative.
TEST_F(UpgradesTest, ACounterAtTheTopOfItsRangeStaysThere) {
    DollorSpawnMove* line = LoadLevel(1);
    ASSERT_NE(line, nullptr);
    Prefs::SetInt("addcash_time", std::numeric_limits<int>::max());
    // The gem purchase takes no money, so the counter is the only thing that could hold it back. A
    // plain increment of the largest int would overflow.
    line->GemBackAddCash();
    EXPECT_EQ(Prefs::GetInt("addcash_time"), std::numeric_limits<int>::max());
}

TEST_F(UpgradesTest, AFullSealGridShowsNoSpaceAndIgnoresPresses) {
    DollorSpawnMove* line = LoadLevel(1);
    ASSERT_NE(line, nullptr);
    std::vector<std::pair<std::string, int>> missions;
    MissionCounters::added.Add(
        line, [&missions](const std::string& kind, int v) { missions.emplace_back(kind, v); });
    // The first seal costs 20 of the 30. A new line starts with one seal and one free place, so
    // this purchase fills the grid, and the button then says so instead of showing a price.
    line->增加一个现金();
    EXPECT_EQ(Prefs::GetInt("addone"), 2);
    EXPECT_EQ(Money(), 10);
    EXPECT_EQ(PrintMachine::instance->面板values临时, (std::vector<int>{1, 1}));
    EXPECT_EQ(Analytics::Count("Click_addseal:2times"), 1);
    EXPECT_EQ(std::count(missions.begin(), missions.end(), std::make_pair(std::string("m_adddollars"), 1)),
              1);
    EXPECT_EQ(Text(line->cashShowText[1]), "  NO SPACE  ");
    EXPECT_TRUE(line->IsGreyed(DollorSpawnMove::kSealButton));

    // Now there is money to spare, so the unchanged counter, balance and event list can only come
    // from the full grid.
    SetMoney(1000);
    const std::size_t events = Analytics::Events().size();
    line->增加一个现金();
    EXPECT_EQ(Prefs::GetInt("addone"), 2);
    EXPECT_EQ(Money(), 1000);
    EXPECT_EQ(Analytics::Events().size(), events);

    // Space opens a slot: the button shows the next price again (the second seal: 39).
    line->增加空间();
    EXPECT_EQ(Text(line->cashShowText[1]), "$39");
    EXPECT_EQ(Text(line->cashShowText[2]), "$699");
}

TEST_F(UpgradesTest, IncomeUpgradesRaiseTheMultiplierAndRepeatTheLastPrice) {
    DollorSpawnMove* line = LoadLevel(1);
    ASSERT_NE(line, nullptr);
    // Five known prices replace the scene's own; they are short enough to run past the end, where
    // the last entry repeats for the sixth and seventh purchase.
    line->升级cash2 = {10, 20, 30, 40, 50};
    SetMoney(1000);
    std::vector<std::int64_t> paid;
    for (int i = 0; i < 7; ++i) {
        std::int64_t before = Money();
        line->增加收入();
        paid.push_back(before - Money());
        if (i == 2) {
            // The shown factor is 1.1 plus 0.1 for each upgrade: 1.4 after three, and 1.9 after
            // the eighth at the end of this test.
            EXPECT_EQ(Text(line->addCashShowText), "Income x1.4") << "after three upgrades";
        }
    }
    EXPECT_EQ(paid, (std::vector<std::int64_t>{10, 20, 30, 40, 50, 50, 50}));
    EXPECT_EQ(Prefs::GetInt("addcash_time"), 7);
    EXPECT_EQ(Text(line->cashShowText[4]), "$50");
    EXPECT_EQ(Analytics::Count("Click_addcash:7"), 1);
    // Not enough for one more: nothing happens.
    SetMoney(49);
    // One short of the price of 50: the purchase must neither count nor take the 49.
    line->增加收入();
    EXPECT_EQ(Prefs::GetInt("addcash_time"), 7);
    EXPECT_EQ(Money(), 49);
    // Bought with gems: no money taken.
    line->GemBackAddCash();
    // The gem path raises the same counter, text and event as a paid upgrade, even though 49 would
    // not have been enough.
    EXPECT_EQ(Prefs::GetInt("addcash_time"), 8);
    EXPECT_EQ(Money(), 49);
    EXPECT_EQ(Analytics::Count("Click_addcash:8"), 1);
    EXPECT_EQ(Text(line->addCashShowText), "Income x1.9");
}

// The cash level picks a value from 1, 2, 5, 10, 20 and so on, which the level then scales by 1,
// 100, 10,000 or 1,000,000. Level 2 with cash level 3 gives 5 x 100 = "$500", level 4 with 5 gives
// 20 million. Past the last value, 13 on level 1 and 10 on level 2, the text falls back to the
// first amount.
TEST_F(UpgradesTest, SealPanelTextsFollowTheCashLevelAndTheLevelsScale) {
    struct Case {
        int level, cashLevel;
        const char* add;
    } cases[] = {{1, 1, "Add $1"},    {1, 4, "Add $10"},  {1, 12, "Add $5K"},
                 {1, 13, "Add $1"},   {2, 3, "Add $500"}, {2, 9, "Add $50K"},
                 {2, 10, "Add $100"}, {3, 2, "Add $20K"}, {4, 5, "Add $20M"}};
    for (const Case& c : cases) {
        DollorSpawnMove* line = Director(c.level);
        // A director without a scene has no panel, so the three texts are created and attached by
        // hand before the refresh fills them.
        line->增加的具体金额 = GameObject::CreateWith<RectTransform>("add")->AddComponent<::Text>();
        line->具体等级 = GameObject::CreateWith<RectTransform>("lv")->AddComponent<::Text>();
        line->具体等级按钮显示 = GameObject::CreateWith<RectTransform>("lvBtn")->AddComponent<::Text>();
        Prefs::SetInt("addCashLevel" + DollorSpawnMove::LevelMark(c.level), c.cashLevel);
        line->刷新所有按钮状态();
        EXPECT_EQ(Text(line->增加的具体金额), c.add) << c.level << " " << c.cashLevel;
        EXPECT_EQ(Text(line->具体等级), "Lv." + std::to_string(c.cashLevel));
        EXPECT_EQ(Text(line->具体等级按钮显示), "Lv." + std::to_string(c.cashLevel));
        // The frame lets the destruction take effect, so the next round does not find the old
        // director still in the world.
        Destroy(line->gameObject());
        Frames(1);
    }
}

TEST_F(UpgradesTest, SideButtonsAppearWithProgress) {
    DollorSpawnMove* line = LoadLevel(1);
    ASSERT_NE(line, nullptr);
    // Thickness above 2, more than one merge, one space upgrade: all three needed.
    Prefs::SetInt("mp_gao", 4);
    Prefs::SetInt("mixtime", 2);
    line->刷新所有按钮状态();
    EXPECT_FALSE(Shown(line->nextlevelBtn));
    Prefs::SetInt("addspace", 1);
    line->刷新所有按钮状态();
    EXPECT_TRUE(Shown(line->nextlevelBtn));
    EXPECT_TRUE(Shown(line->addCashBtn));

    // Levels 2 to 4 always show income; the advance waits for progress.
    line = LoadLevel(2);
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(Shown(line->addCashBtn));
    EXPECT_FALSE(Shown(line->nextlevelBtn));
}

// Walks through the tutorial in order. Progress lives in the teach_ keys, and each finished step
// hides its arrow and shows the next one, so the order of the purchases below matters.
TEST_F(UpgradesTest, TheTutorialArrowsLeadFromSealToMergeToSealToThickness) {
    DollorSpawnMove* line = LoadLevel(1);
    ASSERT_NE(line, nullptr);
    ASSERT_TRUE(line->addArrow && line->mixArrow && line->addMoneyArrow);
    EXPECT_TRUE(Shown(line->addArrow));
    EXPECT_FALSE(Shown(line->mixArrow));

    // The first seal costs 20 and leaves 10. It also fills the grid, so the next thing to do is a
    // merge, and the arrow moves there.
    line->增加一个现金();
    EXPECT_EQ(Prefs::GetInt("teach_adddallor_1"), 1);
    EXPECT_FALSE(Shown(line->addArrow));
    EXPECT_TRUE(Shown(line->mixArrow));
    EXPECT_FALSE(Shown(line->addMoneyArrow));
    if (GameManager::instance && GameManager::instance->taptospeed) {
        EXPECT_TRUE(GameManager::instance->taptospeed->activeSelf()) << "the first seal shows the tap hint";
    }

    // The first merge (the seal machine writes these) frees a slot.
    Prefs::SetInt("teach_mix", 1);
    Prefs::SetInt("mixtime", 1);
    Prefs::SetInt(PrintMachine::SealKey(2, 1, ""), 0);
    PrintMachine::instance->根据印刷机模型model(1, 2);
    line->刷新所有按钮状态();
    EXPECT_TRUE(Shown(line->addArrow));

    // After the first seal only 10 were left, but the second costs 39 and the thickness after it
    // 35. With 100 both steps can be paid.
    SetMoney(100);
    line->增加一个现金();
    EXPECT_EQ(Prefs::GetInt("teach_adddallor_2"), 1);
    EXPECT_FALSE(Shown(line->addArrow));
    EXPECT_TRUE(Shown(line->addMoneyArrow));
    EXPECT_EQ(Prefs::GetInt("tspeed_1"), 1);

    // The last arrow goes away with the first thickness upgrade, which on level 1 leads from 1 to
    // 4.
    line->增加厚度();
    EXPECT_EQ(Prefs::GetInt("teach_addthink"), 1);
    EXPECT_FALSE(Shown(line->addMoneyArrow));
    EXPECT_EQ(Prefs::GetInt("mp_gao"), 4);
}

TEST_F(UpgradesTest, ThePressAnimationScalesTheButtonsHolderOnRealTime) {
    DollorSpawnMove* line = Director(1);
    GameObject* holder = GameObject::CreateWith<RectTransform>("holder");
    Image* image =
        GameObject::CreateWith<RectTransform>("Button", holder->transform())->AddComponent<Image>();
    // The list is indexed by button: the merge entry is left null on purpose and the seal entry
    // holds the image.
    line->btnImgs = {nullptr, image};
    line->defaultBtnSize = {1, 1, 1};
    Time::SetTimeScale(0);  // game time stands still; the press still plays
    line->DoBtnSize(DollorSpawnMove::kSealButton);
    // Frames are 1/120 s long, so nine make 0.075 s. After eleven more, about 0.17 s in total, the
    // holder is back at exactly its default size.
    Frames(9);  // 0.075 s: near the top of 1.22
    EXPECT_NEAR(holder->transform()->localScale().x, 1.22f, 0.02f);
    Frames(11);
    EXPECT_FLOAT_EQ(holder->transform()->localScale().x, 1.0f);
    EXPECT_FLOAT_EQ(image->transform()->localScale().x, 1.0f) << "the holder scales, not the image";
    // A button without an image must be skipped quietly; reaching the next line is the check.
    line->DoBtnSize(DollorSpawnMove::kMergeButton);  // no image there: nothing to do
    // The time scale is global, so it is put back to normal before the test ends.
    Time::SetTimeScale(1);
}

// ---- out of money ----------------------------------------------------------------------------

TEST_F(UpgradesTest, TheFirstBoosterOfferComesOnTheThirdOutOfMoneyCheckAfterTheTutorial) {
    DollorSpawnMove* line = Director(1);
    SetMoney(0);
    std::vector<int> offers;
    // Collects the value each offer carries; an empty list means none has been made.
    line->boostOfferDue.Add([&offers](int k) { offers.push_back(k); });

    // Before the third tutorial step nothing is offered.
    for (int i = 0; i < 6; ++i) line->判断是否没钱();
    EXPECT_TRUE(line->runoutoffmoney);
    Seconds(2);
    EXPECT_TRUE(offers.empty());
    EXPECT_EQ(line->time2xindex, 2);

    Prefs::SetInt("teach_adddallor_2", 1);
    // The counter starts at 2 and an offer comes when it reaches 5, so three checks are needed: 3,
    // 4, 5.
    line->判断是否没钱();
    line->判断是否没钱();
    Seconds(2);
    EXPECT_TRUE(offers.empty()) << "first and second check";
    line->判断是否没钱();
    // 1.4 s is just short of the delay and the further 0.2 s goes past it, which pins the wait
    // from both sides.
    Seconds(1.4);
    EXPECT_TRUE(offers.empty()) << "the offer waits 1.5 s";
    Seconds(0.2);
    EXPECT_EQ(offers, (std::vector<int>{2}));

    // Then every fifth check.
    for (int i = 0; i < 4; ++i) line->判断是否没钱();
    Seconds(2);
    EXPECT_EQ(offers.size(), 1u);
    line->判断是否没钱();
    Seconds(2);
    EXPECT_EQ(offers, (std::vector<int>{2, 2}));

    // With money for any one upgrade the player is not out of money, and nothing is counted.
    SetMoney(20);
    line->判断是否没钱();
    EXPECT_FALSE(line->runoutoffmoney);
    EXPECT_EQ(line->time2xindex, 0);
}

TEST_F(UpgradesTest, EarlyProgressTrackingStartsAfterTheSecondSpaceAndSendsSixEvents) {
    DollorSpawnMove* line = LoadLevel(1);
    ASSERT_NE(line, nullptr);
    // Covers every purchase below, so each press is a real one and sends its event.
    SetMoney(100000000);
    line->增加空间();
    EXPECT_EQ(Prefs::GetInt("starttrack"), 0);
    // The second space upgrade only switches tracking on; its own event has been handled by then,
    // so the numbering starts with the third one.
    line->增加空间();
    EXPECT_EQ(Prefs::GetInt("starttrack"), 1);
    EXPECT_EQ(Prefs::GetInt("track_times"), 0) << "switched on after this purchase's event";
    line->增加空间();
    EXPECT_EQ(Analytics::Count("area2:1:area"), 1);
    line->增加厚度();
    EXPECT_EQ(Analytics::Count("area2:2:thinck"), 1);
    line->增加一个现金();
    EXPECT_EQ(Analytics::Count("area2:3:seal"), 1);
    // Three events have been sent before this. Of these six purchases only the first three may
    // still be tracked, which brings the total to six.
    for (int i = 0; i < 6; ++i) line->增加厚度();
    EXPECT_EQ(Prefs::GetInt("track_times"), 6);
    int tracked = 0;
    // Looks for the prefix at position 0, so an event that merely contains the text further on is
    // not counted.
    for (const auto& e : Analytics::Events())
        if (e.id.rfind("area2:", 0) == 0) ++tracked;
    EXPECT_EQ(tracked, 6);
}

// ---- the store ---------------------------------------------------------------------------------

// Runs a probe at the end of a frame, just before the store commits it.
std::function<void()>& EndOfFrameProbe() {
    // Hooks are added once and stay for the whole process, so the hook calls whatever function is
    // stored here. A test sets it and later assigns nullptr, which turns the hook into a no-op.
    static std::function<void()> probe;
    // A static initialiser runs a single time, however often the function is called, which keeps
    // the hook from being added twice.
    static const bool hooked = (engine::AddHook(engine::Phase::EndOfFrame,
                                                [] {
                                                    if (probe) probe();
                                                }),
                                true);
    (void)hooked;
    return probe;
}

// Rows of the store file with one of `keys`, read through a connection of our own.
int RowsInFile(const std::string& path, const std::vector<std::string>& keys) {
    // A connection of its own sees committed data only; what the game's connection has written but
    // not committed stays invisible. That is what makes the row count a test of the commit.
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // SQLite may hand out a handle even when opening fails, so it is closed here too. The
        // result -1 tells an unreadable file apart from one without the keys.
        sqlite3_close(db);
        return -1;
    }
    int rows = 0;
    for (const std::string& key : keys) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM prefs WHERE key = ?", -1, &st, nullptr) ==
            SQLITE_OK) {
            // Parameters are numbered from 1. SQLITE_TRANSIENT makes SQLite keep its own copy of
            // the key text.
            sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(st) == SQLITE_ROW) rows += sqlite3_column_int(st, 0);
        }
        // Each statement is finalised before the connection closes, since SQLite does not close a
        // connection with open statements. On a null statement the call does nothing.
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return rows;
}

TEST_F(UpgradesTest, TheFirstEntrysKeysLandInTheStoreInOneCommit) {
    namespace fs = std::filesystem;
    // The process id in the name keeps test processes running side by side out of each other's
    // files; leftovers under the same name are removed first.
    const fs::path dir = fs::temp_directory_path() / ("mintline-first-entry-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string file = (dir / "prefs.sqlite3").string();
    ASSERT_TRUE(engine::PrefsStore::Open(file));
    // Stored and committed a frame before the scene loads, so the file exists with its table and
    // the first probe counts rows in a real store.
    Prefs::SetInt("Level_map", 2);
    Frames(1);  // an empty store with the level mark

    // All the keys a first entry to level 2 writes: seven counters with the level's suffix and
    // four tutorial keys shared by the levels.
    const std::vector<std::string> keys = {"mp_lie_2_",         "mp_hang_2_",        "mp_gao_2_",
                                           "addone_2_",         "addspace_2_",       "mixtime_2_",
                                           "addcash_time_2_",   "teach_adddallor_1", "teach_mix",
                                           "teach_adddallor_2", "teach_addthink"};
    std::vector<int> seen;
    // Runs just before each commit, so a value shows what the frames before it had committed. It
    // refers to locals of this test and is cleared right after the two frames.
    EndOfFrameProbe() = [&] { seen.push_back(RowsInFile(file, keys)); };
    ASSERT_TRUE(SceneManager::LoadScene(2));
    Frames(2);
    EndOfFrameProbe() = nullptr;
    // The frame that woke the line wrote them all before its commit; the next frame finds all.
    ASSERT_EQ(seen.size(), 2u);
    // Zero and then all eleven means a single commit. Had the keys been spread over several, a
    // number in between would appear here, and a game stopped at that point would restart with
    // half of them.
    EXPECT_EQ(seen[0], 0);
    EXPECT_EQ(seen[1], static_cast<int>(keys.size()));

    // Closing first matters: DeleteAll then clears the values in memory and the file keeps its
    // rows. Whatever is read after reopening must come from disk.
    engine::PrefsStore::Close();
    Prefs::DeleteAll();
    ASSERT_TRUE(engine::PrefsStore::Open(file));
    // The first-entry values themselves: a grid of 2 by 2 in the two size keys, thickness 1 and
    // one seal.
    EXPECT_EQ(Prefs::GetInt("mp_lie_2_"), 2);
    EXPECT_EQ(Prefs::GetInt("mp_hang_2_"), 2);
    EXPECT_EQ(Prefs::GetInt("mp_gao_2_"), 1);
    EXPECT_EQ(Prefs::GetInt("addone_2_"), 1);
    for (const std::string& key : keys) EXPECT_TRUE(Prefs::HasKey(key)) << key;
    // The store is closed before its directory is removed, and the values in memory are cleared so
    // that later tests do not start with them.
    engine::PrefsStore::Close();
    Prefs::DeleteAll();
    fs::remove_all(dir);
}

}  // namespace
