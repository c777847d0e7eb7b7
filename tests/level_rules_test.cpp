// Level rules from the level files and what a damaged save or level file may not do: the shipped
// files load cleanly and match the prices the tests of the line expect; a bad field is named
// with its file and replaced by its default; a purchase never drives money below zero or wraps
// it; a stored grid or count past what the level reaches is corrected once and the level starts
// (and keeps running) as usual; the floating labels of a large grid never run out.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <ostream>
#include <string>

#include <nlohmann/json.hpp>

#include "fixture.h"
#include "framework/pooling/Pool.h"
#include "framework/pooling/PoolManager.h"
#include "line/DollorSpawnMove.h"
#include "line/LevelRules.h"
#include "line/NotePoolSizer.h"
#include "line/PrintMachine.h"
#include "scenes/level_files.h"
#include "shell/GameManager.h"
#include "wallet/KeyRegistry.h"
#include "wallet/SaveManager.h"

namespace {

// Drives the level rules, the line and the wallet through Prefs: a test writes keys as a save
// would hold them, loads the level's scene, and reads back what the line made of them in Prefs,
// the log and its own fields. Bad level data takes a shorter way, with a patched copy of a shipped
// file going straight to the parser. The keys must be written before the scene is loaded where the
// start is to correct them, and after it where the running line is to cope with them. The last
// test leaves the levels aside and fills a bare pool.
class LevelRulesTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        LevelRules::Reload();
        Prefs::SetInt(keys::Level_map, 1);
        Prefs::SetInt(keys::real_level, 1);
    }
    // Level_map is set to the level before its scene is loaded, and two frames run before the line
    // is handed out. The result can be null, so callers assert it first.
    static DollorSpawnMove* LoadLevel(int level) {
        Prefs::SetInt(keys::Level_map, level);
        EXPECT_TRUE(SceneManager::LoadScene(level));
        Frames(2);
        return DollorSpawnMove::instance;
    }
    // Hands out a copy, which the caller may patch without touching the loaded resource. A missing
    // resource gives an empty object, and the expectations on it fail instead of a null pointer
    // being followed.
    static nlohmann::json Shipped(int level) {
        const nlohmann::json* data = Resources::LoadJson("levels/level_" + std::to_string(level));
        return data ? *data : nlohmann::json::object();
    }
    // Without a SaveManager the answer is -1, a balance no test expects, so its absence shows as a
    // failed comparison and not as a crash.
    static std::int64_t Money() { return SaveManager::instance ? SaveManager::instance->MyMoney() : -1; }
    // The balance is kept as text, which holds 64-bit amounts such as the INT64_MAX - 1 used
    // below.
    static void SetMoney(std::int64_t v) { Prefs::SetString(keys::Money, std::to_string(v)); }
};

}  // namespace

TEST_F(LevelRulesTest, EveryShippedLevelFileLoadsWithoutAnError) {
    for (int level = 1; level <= LevelRules::kLevels; ++level) {
        // Emptied for each level, so that a hit is put down to the right file.
        Log::ClearMemory();
        const LevelRules& r = LevelRules::For(level);
        EXPECT_EQ(Log::Count("default is used"), 0u) << "level " << level;
        EXPECT_EQ(r.level, level);
        EXPECT_FALSE(r.升级cash2.empty()) << level;
        // Every reachable thickness has a price entry (the limit's own included).
        const int lastIndex = (r.maxThickness - 1) / r.thicknessPriceDivisor;
        // The price index is the thickness divided by the divisor, rounded down, and the list
        // needs one entry more than the last index in use. Say the maximum is 33, the buying limit
        // 30 and the divisor 5: the indices are 32 / 5 = 6 and 31 / 5 = 6, so seven entries are
        // needed.
        EXPECT_GE(static_cast<int>(r.升级厚度花钱2.size()),
                  std::min(lastIndex, (r.thicknessBuyMax + 1) / r.thicknessPriceDivisor) + 1)
            << level;
        // The largest grid the save may hold must fit the seal machine.
        EXPECT_LE(r.maxRows, PrintMachine::kRows);
        EXPECT_LE(r.maxColumns, PrintMachine::kColumns);
        EXPECT_LE(r.startColumns, r.maxColumns);
        EXPECT_LE(r.startRows, r.maxRows);
    }
}

// A site's money is kept under its id, a group's count under its key, whatever the level: two
// levels sharing one would share their progress.
TEST_F(LevelRulesTest, BuildSiteIdsAndGroupKeysAreTheirLevelsOwn) {
    std::vector<std::string> ids, groups;
    for (int level = 1; level <= LevelRules::kLevels; ++level) {
        const LevelRules& r = LevelRules::For(level);
        EXPECT_FALSE(r.siteGroups.empty()) << "level " << level << " has a top room";
        for (const LevelRules::SiteGroup& g : r.siteGroups) {
            // Looked up before it is added, so a repeat is caught within one level as well as
            // across levels.
            EXPECT_EQ(std::count(groups.begin(), groups.end(), g.key), 0) << g.key;
            groups.push_back(g.key);
            for (const LevelRules::BuildSite& site : g.sites) {
                EXPECT_EQ(std::count(ids.begin(), ids.end(), site.id), 0) << site.id;
                ids.push_back(site.id);
            }
        }
    }
}

TEST_F(LevelRulesTest, ShelvesOfTheDrumLevelServeEveryGridItsSpaceUpgradesReach) {
    const LevelRules& r = LevelRules::For(3);
    // The shelf numbers below mean something only for a drum press, so the test stops here if
    // level 3 has another one.
    ASSERT_EQ(r.press, LevelRules::Press::drum);
    int columns = r.startColumns, rows = r.startRows;
    // One entry for the starting grid and one after each space upgrade. The five shelves expected
    // below therefore also fix the level's limit at four upgrades.
    std::vector<int> shelves{r.ShelfFor(columns, rows)};
    for (int i = 0; i < r.spaceLimit; ++i) {
        r.Grow(columns, rows);
        shelves.push_back(r.ShelfFor(columns, rows));
    }
    EXPECT_EQ(shelves, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(r.ShelfFor(3, 6), 6);
    EXPECT_EQ(r.ShelfFor(4, 6), 6) << "the widest drum serves wider grids";
    EXPECT_EQ(r.ShelfFor(1, 7), 1) << "no drum for the grid: the first";
}

// ---- bad level data --------------------------------------------------------------------------

struct BadFieldCase {
    const char* name;
    // A JSON merge patch joins objects key by key but replaces arrays whole. {"prices":
    // {"advance": 1e30}} leaves the other prices as shipped, while a patched list drops every
    // shipped entry.
    const char* patch;  // merged into level 2's shipped data
    // Searched for as a part of the line, so it may be the end of a longer path, as "at[0]" is.
    const char* field;  // as the error line names it
    // The rules read back: true when the bad field took its default.
    bool (*tookDefault)(const LevelRules& read, const LevelRules& defaults);
};

void PrintTo(const BadFieldCase& c, std::ostream* os) { *os << c.name; }

// The sizes are compared first, so the index in the loop is valid for both lists. The cases with
// bad windows share this check, which asks for the default list as a whole.
bool SameWindows(const LevelRules& r, const LevelRules& d) {
    if (r.unlockWindows.size() != d.unlockWindows.size()) return false;
    for (std::size_t i = 0; i < r.unlockWindows.size(); ++i)
        if (r.unlockWindows[i].from != d.unlockWindows[i].from ||
            r.unlockWindows[i].window != d.unlockWindows[i].window)
            return false;
    return true;
}
// A bad build site leaves the level without sites (the default), not with part of them.
bool NoSites(const LevelRules& r, const LevelRules&) { return r.siteGroups.empty(); }

// Takes the parameter through WithParamInterface because the fixture already brings in
// testing::Test; TestWithParam would add it a second time.
class BadFieldTest : public LevelRulesTest, public ::testing::WithParamInterface<BadFieldCase> {};

TEST_P(BadFieldTest, ABadFieldIsNamedWithItsFileAndTakesItsDefault) {
    const BadFieldCase& c = GetParam();
    nlohmann::json data = Shipped(2);
    data.merge_patch(nlohmann::json::parse(c.patch));
    const LevelRules read = level_files::Parse(data, 2, "assets/levels/level_2.json");
    // An assert, because back() below needs a line to return. The count of one also rules out
    // follow-up errors from the same bad field.
    ASSERT_EQ(Log::Count("default is used"), 1u) << "one error line";
    const std::string& line = Log::Lines().back();
    EXPECT_NE(line.find("assets/levels/level_2.json"), std::string::npos) << line;
    EXPECT_NE(line.find(c.field), std::string::npos) << line;
    // A default-constructed LevelRules holds the defaults, so they are not repeated in the cases.
    EXPECT_TRUE(c.tookDefault(read, LevelRules{})) << line;
    // The rest of the file still counts.
    EXPECT_TRUE(read.coins);
    // No patch in the table touches coins or printFactor, so a parser that gave up on the whole
    // file at the first error would be noticed here.
    EXPECT_EQ(read.printFactor, 100);
}

// List indices count from zero, and one bad entry costs the whole list: for [1000, 1e30] the line
// names entry [1], and the list read back must equal the default, with the valid 1000 gone too. In
// [[0, 0], [50, 4], [20, 7]] it is entry [2] that is named, because 20 follows 50. A buyMax of 40
// is reported as thickness.max, since the fault lies between the two fields.
INSTANTIATE_TEST_SUITE_P(
    Fields, BadFieldTest,
    ::testing::Values(
        BadFieldCase{"AnIncomePriceOfTenToThe30", R"({"升级cash2": [1000, 1e30]})", "升级cash2[1]",
                     [](const LevelRules& r, const LevelRules& d) { return r.升级cash2 == d.升级cash2; }},
        BadFieldCase{
            "ANegativeThicknessPrice", R"({"升级厚度花钱2": [5000, -3]})", "升级厚度花钱2[1]",
            [](const LevelRules& r, const LevelRules& d) { return r.升级厚度花钱2 == d.升级厚度花钱2; }},
        BadFieldCase{"AFractionalPrice", R"({"升级cash2": [1000.5]})", "升级cash2[0]",
                     [](const LevelRules& r, const LevelRules& d) { return r.升级cash2 == d.升级cash2; }},
        BadFieldCase{
            "AnAdvancePriceOfTenToThe30", R"({"prices": {"advance": 1e30}})", "advance",
            [](const LevelRules& r, const LevelRules& d) { return r.advancePrice == d.advancePrice; }},
        BadFieldCase{"AFormulaCoefficientBeyondTheWallet", R"({"prices": {"seal": {"a": 1e20}}})", "seal: a",
                     [](const LevelRules& r, const LevelRules& d) {
                         // The formula falls back as a unit: the patch changes a alone, but kind
                         // and b are expected at their defaults as well.
                         return r.seal.kind == d.seal.kind && r.seal.a == d.seal.a && r.seal.b == d.seal.b;
                     }},
        BadFieldCase{"AStoppedBelt", R"({"moveSpeed": 0})", "moveSpeed",
                     [](const LevelRules& r, const LevelRules& d) { return r.moveSpeed == d.moveSpeed; }},
        BadFieldCase{"APriceListThatIsNoList", R"({"长度方面": "far"})", "长度方面",
                     [](const LevelRules& r, const LevelRules& d) { return r.长度方面 == d.长度方面; }},
        BadFieldCase{"AnUnknownCutter", R"({"cuttype": "saw"})", "cuttype",
                     [](const LevelRules& r, const LevelRules& d) { return r.cuttype == d.cuttype; }},
        BadFieldCase{"AGridThatShrinks", R"({"grid": [[4, 2], [2, 8]]})", "grid",
                     [](const LevelRules& r, const LevelRules& d) { return r.maxColumns == d.maxColumns; }},
        BadFieldCase{
            "AThicknessLimitPastItsMaximum", R"({"thickness": {"buyMax": 40}})", "thickness.max",
            [](const LevelRules& r, const LevelRules& d) { return r.thicknessBuyMax == d.thicknessBuyMax; }},
        BadFieldCase{"UnlockWindowsThatDoNotRise", R"({"unlockWindows": [[0, 0], [50, 4], [20, 7]]})",
                     "unlockWindows[2]", SameWindows},
        BadFieldCase{"AnUnlockWindowPastTheLadder", R"({"unlockWindows": [[0, 0], [11, 11]]})",
                     "unlockWindows[1]", SameWindows},
        BadFieldCase{"UnlockWindowsNotFromZero", R"({"unlockWindows": [[5, 0]]})", "unlockWindows[0]",
                     SameWindows},
        BadFieldCase{"ABuildSiteWithoutAPrice",
                     R"({"buildSites": [{"key": "g", "sites": [{"id": "a", "price": 5, "at": [0, 0]},
                                                               {"id": "b", "at": [1, 0]}]}]})",
                     "sites[1]: price", NoSites},
        BadFieldCase{"TwoBuildSitesWithOneId",
                     R"({"buildSites": [{"key": "g", "sites": [{"id": "a", "price": 5, "at": [0, 0]}]},
                                        {"key": "h", "sites": [{"id": "a", "price": 9, "at": [1, 0]}]}]})",
                     "sites[0].id", NoSites},
        BadFieldCase{
            "ABuildSiteIdThatIsNoKeyName",
            R"({"buildSites": [{"key": "g", "sites": [{"id": "a'; b", "price": 5, "at": [0, 0]}]}]})",
            "sites[0]: id", NoSites},
        BadFieldCase{"ABuildSiteOffTheFloor",
                     R"({"buildSites": [{"key": "g", "sites": [{"id": "a", "price": 5, "at": [9, 0]}]}]})",
                     "at[0]", NoSites},
        BadFieldCase{"TwoSiteGroupsWithOneKey",
                     R"({"buildSites": [{"key": "g", "sites": [{"id": "a", "price": 5, "at": [0, 0]}]},
                                        {"key": "g", "sites": [{"id": "b", "price": 9, "at": [1, 0]}]}]})",
                     "buildSites[1]: key", NoSites}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- purchases and the wallet ----------------------------------------------------------------

struct PurchaseCase {
    const char* name;
    std::int64_t price;  // the only entry of the income list
    std::int64_t money;
    bool bought;
};

void PrintTo(const PurchaseCase& c, std::ostream* os) { *os << c.name; }

class PurchaseTest : public LevelRulesTest, public ::testing::WithParamInterface<PurchaseCase> {};

// The price goes straight into the running line, past the parser, so the purchase itself has to
// refuse a price that no level file could bring in.
TEST_P(PurchaseTest, APurchaseNeverDrivesMoneyBelowZeroNorWrapsIt) {
    const PurchaseCase& c = GetParam();
    DollorSpawnMove* line = LoadLevel(1);
    ASSERT_NE(line, nullptr);
    // The list gets a single entry, and with no income upgrade bought yet that entry is the price
    // asked.
    line->升级cash2 = {c.price};
    SetMoney(c.money);
    line->增加收入();
    // The count and the balance move together: 200 with a price of 150 gives one upgrade and 50
    // left, while a refusal leaves both as they were.
    EXPECT_EQ(Prefs::GetInt(keys::addcash_time), c.bought ? 1 : 0);
    EXPECT_EQ(Money(), c.bought ? c.money - c.price : c.money);
    EXPECT_GE(Money(), 0);
}

// Comparing money with the price is not enough, since 150 is more than any negative price. Paying
// -5 would raise the balance to 155, and subtracting INT64_MIN from 150 would overflow. The last
// case is one short of its price at the top of the range, where careless arithmetic would wrap.
INSTANTIATE_TEST_SUITE_P(Prices, PurchaseTest,
                         ::testing::Values(PurchaseCase{"AffordableIsBought", 150, 200, true},
                                           PurchaseCase{"ExactlyAffordableLeavesZero", 150, 150, true},
                                           PurchaseCase{"TooDearIsRefused", 151, 150, false},
                                           // What 1e30 in a level file used to turn into.
                                           PurchaseCase{"TheSmallestInt64IsRefused", INT64_MIN, 150, false},
                                           PurchaseCase{"ANegativePriceIsRefused", -5, 150, false},
                                           PurchaseCase{"TheLargestInt64IsRefused", INT64_MAX, INT64_MAX - 1,
                                                        false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LevelRulesTest, PricesFromHugeStoredCountsStayWithinTheWallet) {
    DollorSpawnMove* line = LoadLevel(4);
    ASSERT_NE(line, nullptr);
    // Written after the start (a script, another build): the price formulas still saturate.
    Prefs::SetInt(keys::LevelKey(keys::mixtime, 4), INT_MAX);
    Prefs::SetInt(keys::LevelKey(keys::addspace, 4), INT_MAX);
    for (PurchaseKind kind : {PurchaseKind::merge, PurchaseKind::space}) {
        const std::int64_t price = line->Price(kind);
        EXPECT_GT(price, 0);
        // With the lower bound above, this catches both ways a huge count can go wrong: a product
        // that wraps to zero or below, and one that grows past what the wallet takes.
        EXPECT_LE(price, LevelRules::kMaxPrice);
    }
    // The space count stands at INT_MAX here, so the purchase has to be refused and the 1000 must
    // stay whole.
    SetMoney(1000);
    line->增加空间();
    EXPECT_EQ(Money(), 1000);
}

// ---- damaged saved state ---------------------------------------------------------------------

struct SavedCase {
    const char* name;
    int level;
    // A view that does not own its text; the table fills it with the constants from keys, which
    // outlive the cases.
    std::string_view key;  // level-scoped base
    int stored;
    // Not simply the nearest limit of one fixed range: it depends on the key and the level, so
    // columns come down to 3 in level 1 and to 7 in level 2.
    int corrected;
};

void PrintTo(const SavedCase& c, std::ostream* os) { *os << c.name; }

class SavedStateTest : public LevelRulesTest, public ::testing::WithParamInterface<SavedCase> {};

// Follows one damaged key through two starts: the first corrects it in Prefs and logs it, the line
// then runs on the corrected value, and the second start finds nothing to report.
TEST_P(SavedStateTest, AValuePastWhatTheLevelReachesIsCorrectedOnceAndTheLineRuns) {
    const SavedCase& c = GetParam();
    const std::string mark = keys::LevelMark(c.level);
    const std::string key = keys::LevelKey(c.key, c.level);
    // A level entered before: its keys exist, one of them damaged.
    Prefs::SetInt(keys::LevelKey(keys::mp_lie, c.level), LevelRules::For(c.level).startColumns);
    Prefs::SetInt(keys::LevelKey(keys::mp_hang, c.level), LevelRules::For(c.level).startRows);
    Prefs::SetInt(keys::LevelKey(keys::mp_gao, c.level), 1);
    Prefs::SetInt(keys::LevelKey(keys::addone, c.level), 1);
    // Written last, because the damaged key can be one of the four above; in the other order the
    // sound value would cover it and nothing would be left to correct.
    Prefs::SetInt(key, c.stored);

    DollorSpawnMove* line = LoadLevel(c.level);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(Prefs::GetInt(key), c.corrected);
    const std::string logged = "存档数值超出范围: " + key + " = " + std::to_string(c.stored);
    // The logged text carries the key and the stored number, so the count is for this correction
    // and not for others at the same start.
    EXPECT_EQ(Log::Count(logged), 1u);
    // The grid the line and the seal machine use is the corrected one.
    ASSERT_NE(PrintMachine::instance, nullptr);
    // The machine keeps one value per cell, so its list must be as long as columns times rows. A
    // machine that had read the grid before the correction would differ from the line here.
    EXPECT_EQ(static_cast<int>(PrintMachine::instance->面板values临时.size()),
              line->印刷列数量临时 * line->印刷行数量);
    EXPECT_EQ(line->印刷高度临时, Prefs::GetInt(keys::LevelKey(keys::mp_gao, c.level)));

    // The line keeps printing, and a second start has nothing left to correct.
    Seconds(20);
    EXPECT_GT(line->creditedStacks, 0);
    // The same level again in the same run: the log is not cleared, so a second correction would
    // raise the count to 2.
    EXPECT_TRUE(SceneManager::LoadScene(c.level));
    Frames(2);
    EXPECT_EQ(Log::Count(logged), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, SavedStateTest,
    ::testing::Values(SavedCase{"AMillionColumns", 1, keys::mp_lie, 1000000, 3},
                      SavedCase{"TheLargestIntOfColumns", 2, keys::mp_lie, INT_MAX, 7},
                      SavedCase{"AMillionSheets", 1, keys::mp_gao, 1000000, 33},
                      SavedCase{"TheLargestIntOfRows", 4, keys::mp_hang, INT_MAX, 8},
                      SavedCase{"NegativeRows", 3, keys::mp_hang, -4, 3},
                      SavedCase{"SpaceUpgradesPastTheLimit", 1, keys::addspace, 50, 7},
                      SavedCase{"TheLargestIntOfMerges", 2, keys::mixtime, INT_MAX, LevelRules::kMaxCount},
                      SavedCase{"TheLargestIntOfSeals", 1, keys::addone, INT_MAX, LevelRules::kMaxCount},
                      SavedCase{"ACashLevelPastTheFaces", 1, keys::addCashLevel, 500,
                                PrintMachine::kMaxCashLevel}),
    [](const auto& info) { return std::string(info.param.name); });

// The largest level reached is already INT_MAX, so adding one would overflow. It has to stay there
// while the current level still moves from 1 to 2.
TEST_F(LevelRulesTest, TheLevelAdvanceCountsOnFromTheLargestReachedLevelWithoutOverflow) {
    DollorSpawnMove* line = LoadLevel(1);
    ASSERT_NE(line, nullptr);
    Prefs::SetInt(keys::real_level, INT_MAX);
    // The price is asked for after real_level is set, so the balance matches what the advance
    // costs in that state. Having exactly that much makes a remaining 0 the proof that it was
    // paid.
    SetMoney(line->Price(PurchaseKind::nextLevel));
    line->NextLevel();
    EXPECT_EQ(Prefs::GetInt(keys::real_level), INT_MAX);
    EXPECT_EQ(Prefs::GetInt(keys::Level_map), 2);
    EXPECT_EQ(Money(), 0);
}

// ---- floating labels -------------------------------------------------------------------------

TEST_F(LevelRulesTest, TheLabelPoolFollowsTheGridSoNoLabelGoesMissing) {
    // A 2 x 3 grid of stacks of 4, every slot with a seal: 24 labels per print.
    Prefs::SetInt(keys::mp_lie, 2);
    Prefs::SetInt(keys::mp_hang, 3);
    Prefs::SetInt(keys::mp_gao, 4);
    Prefs::SetInt(keys::addone, 6);
    // Marks the seals as saved, so the ones written below are there at the start and the grid is
    // full from the first print.
    Prefs::SetInt(keys::machinesave, 1);
    Prefs::SetInt(keys::addCashLevel, 1);
    for (int r = 1; r <= PrintMachine::kRows; ++r)
        for (int c = 1; c <= PrintMachine::kColumns; ++c)
            Prefs::SetInt(keys::SealKey(r, c, ""), r <= 3 && c <= 2 ? 1 : 0);
    DollorSpawnMove* line = LoadLevel(1);
    ASSERT_NE(line, nullptr);
    ASSERT_NE(GameManager::instance, nullptr);
    Seconds(25);
    // A print of this grid makes 2 * 3 = 6 stacks, so more than 12 means that a third print has
    // begun to be credited.
    EXPECT_GT(line->creditedStacks, 12) << "a few prints were credited";
    EXPECT_EQ(Log::Count("has reached its max size"), 0u);
    auto* pool = Tarnwick::Pooling::PoolManager::GetPool(GameManager::instance->poolableText.get());
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->desiredSize, 30) << "24 labels and a quarter more";
    // The bound uses 3 columns and 33 sheets, the values to which the cases above correct a
    // damaged level 1, so the pool has room for growth far beyond the current 2 x 3 grid.
    EXPECT_GE(pool->maxSize, NotePoolSizer::LabelsNeeded(3, 8, 33)) << "room for the level's largest grid";
}

// A grown grid raises the desired size; the sizer fills the pool to it a few copies a frame,
// counting the copies out on the line, and stops there.
TEST(NotePoolSizerFill, APoolReachesItsSizeSoonAndStops) {
    // This test has no fixture, so it sets up the headless engine and an empty world itself and
    // clears the world again at its end.
    engine::EnsureHeadless();
    engine::ResetWorld();
    GameObject* tpl = Resources::CreateTemplate("Sheet");
    auto* poolable = tpl->AddComponent<Tarnwick::Pooling::Poolable>();
    engine::BeginBuild();
    GameObject* host = GameObject::Create("SheetPool");
    auto* pool = host->AddComponent<Tarnwick::Pooling::Pool>();
    pool->poolableTemplate = poolable;
    pool->desiredSize = 4;
    pool->maxSize = 1000;
    // The sizer is given its pool, and the pool its sizes, before the first frame runs, so that
    // frame already works towards 4 copies.
    host->AddComponent<NotePoolSizer>()->pool = pool;
    engine::EndBuild();
    engine::RunFrames(1);
    ASSERT_EQ(pool->TotalPoolableCount(), 4);

    std::vector<Tarnwick::Pooling::Poolable*> out;
    // Three of the four copies leave the pool but still belong to it, so the total stays at 4
    // while one lies idle.
    for (int i = 0; i < 3; ++i) out.push_back(pool->Spawn(std::nullopt, std::nullopt));
    pool->desiredSize = 60;
    engine::RunFrames(1);
    EXPECT_EQ(pool->TotalPoolableCount(), 4 + NotePoolSizer::kFillPerFrame) << "a few a frame, no hitch";
    // 56 copies were missing at the start, so even one a frame would be enough to reach 60 by now.
    engine::RunFrames(60);
    EXPECT_EQ(pool->TotalPoolableCount(), 60) << "the copies on the line count";
    // 60 in all less the 3 still out. A sizer that counted just the idle copies would have gone on
    // to 60 here and 63 in total.
    EXPECT_EQ(static_cast<int>(pool->pool.size()), 57);
    // The copies come back to a pool that already counted them, so the total must not move, and
    // the 200 frames that follow give the sizer time to overshoot if it would.
    for (auto* p : out) pool->KillPoolable(p);
    engine::RunFrames(200);
    EXPECT_EQ(pool->TotalPoolableCount(), 60) << "and no more once there";
    engine::ResetWorld();
}
