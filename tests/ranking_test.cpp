// The ranking board: first-launch seeding, the offline drop, passing places at and above the
// bottom, the growth of the invented entries on the real-time check, the wallet's slot, and the
// name generator's syllable and ending rules.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "fixture.h"
#include "meta/RankingManager.h"
#include "meta/ranking_ui.h"
#include "platform/ui.h"
#include "wallet/SaveManager.h"
namespace {

// Amounts are stored as decimal text and can exceed an int, hence 64 bits. A missing key counts as
// 0; text that is not a number makes stoll throw and fails the test.
std::int64_t Cash(const char* key) { return std::stoll(Prefs::GetString(key, "0")); }

class RankingTest : public EngineTest {
protected:
    // Wallet and board on one object, with the labels the board writes.
    RankingManager* Make(const char* moneyTotal) {
        // The amount is stored before the components exist, and the wallet is added before the
        // board, which subscribes to the wallet's balanceChanged when it is created.
        Prefs::SetString("MoneyTotal", moneyTotal);
        GameObject* go = GameObject::Create("Board");
        go->AddComponent<SaveManager>();
        auto* rm = go->AddComponent<RankingManager>();
        auto label = [go](const char* name) {
            return GameObject::Create(name, go->transform())->AddComponent<Text>();
        };
        rm->nickName_999 = label("n999");
        rm->nickName_1000 = label("n1000");
        rm->moy_999Text = label("m999");
        rm->moy_1000Text = label("m1000");
        rm->btn_sortShow = label("sort");
        rm->后三名排名数字_1 = label("p1");
        rm->后三名排名数字_3 = label("p3");
        rm->animArrow = GameObject::Create("arrow", go->transform());
        // Starts hidden, so a test that finds it active knows the board switched it on.
        rm->animArrow->SetActive(false);
        return rm;
    }
    // Stores a ready-made board, to be called before Make. The 998 and 999 keys hold the
    // neighbours above and below the player at any place, not only at the bottom: for place 200
    // they are still the two next to the player.
    void Board(int place, std::int64_t above, std::int64_t below) {
        Prefs::SetString("nick_1", "Top");
        Prefs::SetInt("curIndex", place);
        Prefs::SetString("no998_cash", std::to_string(above));
        Prefs::SetString("no999_cash", std::to_string(below));
        Prefs::SetString("nick_998", "Above");
        Prefs::SetString("nick_999", "Below");
    }
};

TEST_F(RankingTest, FirstLaunchSeedsFromAFloorOfOneHundred) {
    RankingManager* rm = Make("0");
    Frames(1);
    EXPECT_EQ(Prefs::GetInt("curIndex"), 1000);
    rm->通过离线时间来确定初始化(-1);
    EXPECT_EQ(Prefs::GetInt("curIndex"), 1000);
    // Bands, not exact amounts. With a score of 0 the floor of 100 is the base, so these entries
    // lie about 25 and 15 percent above it.
    EXPECT_GE(Cash("no998_cash"), 124);
    EXPECT_LE(Cash("no998_cash"), 125);
    EXPECT_GE(Cash("no999_cash"), 114);
    EXPECT_LE(Cash("no999_cash"), 115);
    EXPECT_GE(Cash("no1_cash"), 662000);
    EXPECT_LE(Cash("no1_cash"), 668300);
    EXPECT_GT(Cash("no2_cash"), Cash("no3_cash"));
    for (const char* k : {"nick_1", "nick_2", "nick_3", "nick_998", "nick_999"})
        EXPECT_FALSE(Prefs::GetString(k).empty()) << k;
    EXPECT_EQ(rm->nickName_1000->text(), "You");
    EXPECT_EQ(rm->nickName_999->text(), Prefs::GetString("nick_999"));
    // At place 1000 the three bottom rows are 998, 999 and the player, so the first row shows 998.
    EXPECT_EQ(rm->后三名排名数字_1->text(), "998");
    EXPECT_EQ(rm->btn_sortShow->text(), "#1000");
}

TEST_F(RankingTest, TimeAwaySelectsKeepReseedOrDrop) {
    struct Case {
        double seconds;
        int place, expectedPlace;
        bool renamed;
    };
    const Case cases[] = {
        {7200, 200, 760, true},                         // 200 + truncate(800 x 0.7)
        {3601, 999, 999, true},                         // truncate(1 x 0.7) is 0
        {3600, 200, 200, false},                        // an hour exactly keeps the board
        {30, 500, 500, false},   {-1, 200, 200, true},  // first launch: no drop
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        // World and prefs both outlive a loop pass, so each case clears them to keep the previous
        // board from leaking in.
        engine::ResetWorld();
        Prefs::DeleteAll();
        // The entry above is far out of reach of 5000 and the one below is already passed, so a
        // change of place can come only from the time away.
        Board(c.place, 1'000'000'000, 1);
        // A marker name: if it is gone afterwards, the board was seeded again; if it is still
        // there, the board was kept.
        Prefs::SetString("nick_1", "Keep");
        RankingManager* rm = Make("5000");
        Frames(1);
        rm->通过离线时间来确定初始化(c.seconds);
        EXPECT_EQ(Prefs::GetInt("curIndex"), c.expectedPlace);
        EXPECT_EQ(Prefs::GetString("nick_1") != "Keep", c.renamed);
        // The baseline for measuring earnings is the current score in every case, whether the
        // board was kept or made anew.
        EXPECT_EQ(rm->lastValue, 5000.0f);
        if (c.renamed && c.expectedPlace < 1000) {
            EXPECT_LT(Cash("no999_cash"), 5000);  // below the player
        }
    }
}

TEST_F(RankingTest, PassingPlacesOneAtATime) {
    // At the bottom the player passes 999 without renaming anyone.
    Board(1000, 900, 400);
    // A score of 500 beats the 400 below but not the 900 above, so the player climbs exactly one
    // place.
    RankingManager* rm = Make("500");
    Frames(1);
    EXPECT_EQ(Prefs::GetInt("curIndex"), 999);
    EXPECT_EQ(Prefs::GetString("nick_998"), "Above");
    EXPECT_EQ(Prefs::GetString("nick_999"), "Below");
    // The player now takes the middle row and the passed entry moves to the bottom one, while the
    // stored names stay as they were.
    EXPECT_EQ(rm->nickName_999->text(), "You");
    EXPECT_EQ(rm->nickName_1000->text(), "Below");
    EXPECT_EQ(rm->moy_1000Text->text(), "$ 400");
    EXPECT_EQ(rm->后三名排名数字_1->text(), "998");
    EXPECT_EQ(rm->后三名排名数字_3->text(), "1000");
    EXPECT_TRUE(rm->animArrow->activeSelf());

    // From 999 on, passing shifts the entry above down and invents a new one about 15 % ahead.
    SaveManager::instance->UpdateMoney(500);  // score 1000 passes 900
    EXPECT_EQ(Prefs::GetInt("curIndex"), 998);
    EXPECT_EQ(Prefs::GetString("nick_999"), "Above");
    EXPECT_NE(Prefs::GetString("nick_998"), "Above");
    EXPECT_EQ(Cash("no999_cash"), 900);
    // The new entry is placed from the player's score, not from the one just passed: 1000 x 1.15
    // is 1150, with a little room for rounding.
    EXPECT_GE(Cash("no998_cash"), 1148);
    EXPECT_LE(Cash("no998_cash"), 1150);
    EXPECT_EQ(rm->btn_sortShow->text(), "#998");

    // Not yet enough for the next place: nothing moves.
    SaveManager::instance->UpdateMoney(100);
    // The score is now 1100, still short of the new entry's 1148 or more.
    EXPECT_EQ(Prefs::GetInt("curIndex"), 998);
}

// A stored place outside the board once overflowed the neighbours' numbers and the drop.
TEST_F(RankingTest, AStoredPlaceOutsideTheBoardIsReadAsItsNearestEnd) {
    struct Case {
        int stored;
        const char* shown;
    } cases[] = {
        {std::numeric_limits<int>::min(), "#1"}, {0, "#1"}, {std::numeric_limits<int>::max(), "#1000"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        engine::ResetWorld();
        Prefs::DeleteAll();
        // Both neighbours are far richer than the player, so no passing moves the place and only
        // the handling of the stored number is tested.
        Board(c.stored, 1'000'000'000'000, 1'000'000'000'000);
        RankingManager* rm = Make("5000");
        Frames(1);
        EXPECT_EQ(rm->btn_sortShow->text(), c.shown);
        // A drop computed from the raw smallest int would overflow; the result must land within 1
        // to 1000 for every case.
        rm->通过离线时间来确定初始化(7200);  // the drop after a long absence
        EXPECT_GE(Prefs::GetInt("curIndex"), 1);
        EXPECT_LE(Prefs::GetInt("curIndex"), 1000);
    }
}

TEST_F(RankingTest, OthersGrowAtTheLastObservedPaceInRealTime) {
    Board(999, 1'000'000, 0);
    Prefs::SetString("no1_cash", "0");
    RankingManager* rm = Make("1000");
    Frames(1);
    // Sets the baseline by hand, so the later rise to 2000 is measured as exactly 1000.
    rm->lastValue = 1000.0f;
    Seconds(2.1);  // no change yet: nobody grows
    EXPECT_EQ(Cash("no1_cash"), 0);
    // Written straight to the pref, bypassing UpdateMoney, so the timed check is what notices the
    // rise.
    Prefs::SetString("MoneyTotal", "2000");
    Time::SetTimeScale(2.0f);  // the check counts real seconds
    Seconds(2.0);
    Time::SetTimeScale(1.0f);
    EXPECT_FLOAT_EQ(rm->短时间内增长, 1000.0f);
    // base 600: 2100, 1500, 900, 240, 90 once per check; the pace holds without new earnings.
    const std::int64_t once[] = {2100, 1500, 900, 240, 90};
    const char* keys[] = {"no1_cash", "no2_cash", "no3_cash", "no998_cash", "no999_cash"};
    const std::int64_t start[] = {0, 0, 0, 1'000'000, 0};
    // More than one check may fall in the time simulated so far, so their number is taken from the
    // first entry: 4200 would mean two. The others must match that same number.
    std::int64_t checks = Cash("no1_cash") / 2100;
    ASSERT_GE(checks, 1);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Cash(keys[i]), start[i] + once[i] * checks) << keys[i];
    Seconds(2.05);
    // Exactly one more step although nothing was earned: the last pace is kept, not reset to 0.
    EXPECT_EQ(Cash("no1_cash"), 2100 * (checks + 1));
}

TEST_F(RankingTest, TheBoardHearsTheWalletUntilItIsDestroyed) {
    RankingManager* rm = Make("30");
    ASSERT_EQ(SaveManager::instance->balanceChanged.count(), 1);
    // 30 + 70 gives 100, and the label is checked with no frame in between, so the board must
    // react within the call itself.
    SaveManager::instance->UpdateMoney(70);
    EXPECT_EQ(rm->moy_1000Text->text(), "$ 100");  // an unseeded board keeps the player at 1000
    Frames(1);
    EXPECT_EQ(SaveManager::instance->balanceChanged.count(), 1) << "subscribed once, at creation";
    // Only the board is destroyed; the wallet lives on, and a subscription left behind would call
    // into a dead component. The removal is checked after a frame has run.
    Destroy(rm);
    Frames(1);
    EXPECT_EQ(SaveManager::instance->balanceChanged.count(), 0);
}

TEST_F(RankingTest, PanelOpensClosesAndShowsTheBoard) {
    Canvas* canvas = UI::CreateCanvas("UIRoot", {1080, 1920}, 0.5f);
    Board(1000, 900, 400);
    Prefs::SetString("nick_998", "Above");
    GameObject* go = GameObject::Create("Board");
    go->AddComponent<SaveManager>();
    // 100 is below the 400 of the entry beneath the top neighbour, so the player stays at place
    // 1000.
    Prefs::SetString("MoneyTotal", "100");
    auto* rm = go->AddComponent<RankingManager>();
    // Here the panel builder supplies the labels that Make creates by hand in the other tests.
    ranking_ui::Build(UI::RectOf(canvas), rm);
    Frames(1);
    GameObject* panel = engine::FindByPath("UIRoot/RankPanel");
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_EQ(rm->nickName_998->text(), "Above");
    EXPECT_EQ(rm->nickName_1000->text(), "You");
    // The button shows the amount without a space after the dollar sign, unlike the rows of the
    // panel.
    EXPECT_EQ(rm->btn_moyShow->text(), "$100");
    EXPECT_EQ(rm->btn_sortShow->text(), "#1000");
    EXPECT_EQ(rm->moy_999Text->text(), "$ 400");
    EXPECT_EQ(rm->lastImg->color.r, rm->colors[1].r);
    engine::FindByPath("UIRoot/RankBtn/Button")->GetComponent<Button>()->Press();
    EXPECT_TRUE(panel->activeSelf());
    engine::FindByPath("UIRoot/RankPanel/Close")->GetComponent<Button>()->Press();
    EXPECT_FALSE(panel->activeSelf());
}

// Plays back the draws of one name; fails the test if the generator asks for more or out of range.
struct Script {
    std::vector<int> draws;
    std::size_t next = 0;
    // Stands in for a random draw from 0 to n - 1. When the script runs out it records a failure
    // and returns 0, so the generator can still finish.
    int operator()(int n) {
        if (next >= draws.size()) {
            ADD_FAILURE() << "more draws than scripted";
            return 0;
        }
        int v = draws[next++];
        EXPECT_LT(v, n);
        return v;
    }
};

TEST(GenerateSurname, ScriptedDraws) {
    // Lists: V "a"=0 "e"=5 "o"=19 "ee"=24; C1 "s"=0 "t"=4 "sh"=16; C2 "b"=4; C3 "ck"=5.
    struct Case {
        const char* what;
        std::vector<int> draws;
        const char* name;
    };
    // The numbers pick from the lists above. In the fourth case 4, 0, 5 and 5 choose t, a, ck and
    // e, and the final 0 adds s, which gives Tackes. Numbers such as 800 or 900 settle yes-or-no
    // choices along the way.
    const Case cases[] = {
        {"two syllables even when the stop draw says go on",
         {0, /*s1*/ 0, 4, 0, /*s2*/ 0, 0, 0, 900, /*ending*/ 0},
         "Tasa"},
        {"short name ending in ee becomes Mc", {0, 0, 16, 24, 0, 900}, "McShee"},
        {"long name without a matching ending gets ez", {0, 0, 16, 0, 0, 4, 19, 900, 0, 999}, "Shatoez"},
        {"inner cluster only after the first syllable, C1 ending",
         {6, 0, 4, 0, 800, 5, 5, 100, 600, 0},
         "Tackes"},
        {"initial consonant, son ending", {0, 900, 4, 5, 0, 0, 0, 100, 805}, "Besason"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Script s{c.draws};
        // Passed by reference so that the draws advance this very object; a copy would leave next
        // at 0 and break the check below.
        EXPECT_EQ(RankingManager::GenerateSurnameWith(std::ref(s)), c.name);
        // Catches a generator that asks for fewer draws than scripted, the case the script itself
        // cannot notice.
        EXPECT_EQ(s.next, c.draws.size());
    }
}

TEST(GenerateSurname, FreshNamesAreCapitalisedAndVary) {
    std::vector<std::string> names;
    for (int i = 0; i < 50; ++i) names.push_back(RankingManager::GenerateSurname());
    for (const auto& n : names) {
        ASSERT_GE(n.size(), 4u);
        EXPECT_TRUE(n[0] >= 'A' && n[0] <= 'Z') << n;
    }
    std::sort(names.begin(), names.end());
    // unique merges only neighbours, hence the sort. More than 10 different names out of 50 is a
    // loose bound, so chance repeats do not fail the test.
    EXPECT_GT(std::unique(names.begin(), names.end()) - names.begin(), 10);
}

}  // namespace
