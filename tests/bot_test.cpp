// The autoplay bot and the simulator: the shopper's picks per strategy on hand-built views, the
// offers a full or busy grid leaves, the pace figures of a run read back from its files, the
// `sim` command line, the chart's axes and PNG, the bot playing fresh level-1 installs headless
// (taps, purchases, videos, the recorder's files), the arrival at a later level and the bot's
// rounds of the cup challenge there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/sim.h"
#include "bot/Arrival.h"
#include "bot/Autoplay.h"
#include "bot/Habits.h"
#include "bot/Plot.h"
#include "bot/Recorder.h"
#include "bot/Report.h"
#include "bot/Shopping.h"
#include "engine/physics/world.h"
#include "fixture.h"
#include "line/Dollor.h"
#include "line/PrintMachine.h"
#include "line/DollorSpawnMove.h"
#include "platform/analytics.h"
#include "platform/application.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "services/services.h"
#include "shell/GameManager.h"
#include "shell/SdkInit.h"
#include "sidegames/CupChallenge.h"
#include "wallet/KeyRegistry.h"
#include "wallet/SaveManager.h"

namespace {

using bot::Buy;
using bot::Choice;
using bot::Offer;

// ---- the shopper's pick ----

struct PickCase {
    // Becomes the test's name through the generator at the end of the suite, so it must be unique
    // and hold only letters, digits and underscores.
    const char* name;
    Choice choice;
    std::int64_t money;
    std::int64_t nextLevelPrice;  // 0: the next-level button is not shown
    // Matters only beside a next-level price: the missing money divided by it tells how many
    // seconds away the level is. The rows without a level leave it at 0.
    double incomePerSecond;
    std::vector<Offer> offers;
    // Expected: "level", the Buy name bought, "save:<wanted>" or "wait" (nothing, nothing wanted).
    std::string expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PickCase. Without it a failure would print the raw bytes of the struct.
void PrintTo(const PickCase& c, std::ostream* os) { *os << c.name; }

// Flattens a pick into one word the table can compare. The order of the tests matters: the level
// hides a purchase, and a purchase hides the offer the bot would rather have, so "save:" means
// that nothing was bought.
std::string Outcome(const bot::Pick& p) {
    if (p.nextLevel) return "level";
    if (p.buy) return std::string(bot::BuyName(p.buy->what));
    if (p.wanted) return "save:" + std::string(bot::BuyName(p.wanted->what));
    return "wait";
}

// Offers with price == cost; gain chosen so payback = price / gain.
Offer O(Buy what, std::int64_t price, double gain) { return Offer{what, price, price, gain, false}; }

class PickTest : public ::testing::TestWithParam<PickCase> {};

// The offers come straight from the case and not from bot::Offers, so a failure here points at the
// choice between offers and not at how they were worked out.
TEST_P(PickTest, ChoosesAsTheStrategySays) {
    const PickCase& c = GetParam();
    bot::LineView v;
    v.money = c.money;
    v.price[static_cast<std::size_t>(Buy::nextLevel)] = c.nextLevelPrice;
    // A price of 0 also hides the button, so the view never shows a next level that costs nothing.
    v.shown[static_cast<std::size_t>(Buy::nextLevel)] = c.nextLevelPrice > 0;
    EXPECT_EQ(Outcome(bot::Choose(v, c.offers, c.choice, c.incomePerSecond)), c.expected);
}

// In the bestValue rows, paybacks of 20/0.01 = 2000, 500/2 = 250 and 100/0.1 = 1000 make thickness
// win although it is the dearest. With 150 in hand the 500 thickness (payback 500) is out of
// reach: income at 130/0.2 = 650 is close enough to buy now, while 130/0.1 = 1300 is not, so the
// bot saves. With a level shown, 100 missing at 10 a second is 10 s away, too soon for income to
// pay back, but 99100 missing is 9910 s away, so income is bought.
INSTANTIATE_TEST_SUITE_P(
    Shopper, PickTest,
    ::testing::Values(
        PickCase{"TheNextLevelComesFirstWhenAffordable",
                 Choice::cheapest,
                 1000,
                 900,
                 1,
                 {O(Buy::seal, 10, 1.0)},
                 "level"},
        PickCase{"CheapestTakesTheLowestPriceItCanPay",
                 Choice::cheapest,
                 100,
                 0,
                 0,
                 {O(Buy::thickness, 80, 5.0), O(Buy::seal, 30, 0.1), O(Buy::income, 200, 0.1)},
                 "seal"},
        PickCase{"CheapestWaitsWhenNothingIsAffordable",
                 Choice::cheapest,
                 5,
                 0,
                 0,
                 {O(Buy::seal, 30, 1.0)},
                 "wait"},
        PickCase{"MergeFirstMergesOverABetterUpgrade",
                 Choice::mergeFirst,
                 500,
                 0,
                 0,
                 {O(Buy::thickness, 100, 10.0), O(Buy::merge, 400, 0.01)},
                 "merge"},
        PickCase{"MergeFirstFallsBackToBestValue",
                 Choice::mergeFirst,
                 500,
                 0,
                 0,
                 {O(Buy::thickness, 100, 10.0), O(Buy::merge, 600, 1.0)},
                 "thickness"},
        PickCase{"BestValueTakesTheShortestPayback",
                 Choice::bestValue,
                 1000,
                 0,
                 0,
                 {O(Buy::seal, 20, 0.01), O(Buy::thickness, 500, 2.0), O(Buy::income, 100, 0.1)},
                 "thickness"},
        PickCase{"BestValueTakesANearlyAsGoodOneItCanPayNow",
                 Choice::bestValue,
                 150,
                 0,
                 0,
                 {O(Buy::thickness, 500, 1.0), O(Buy::income, 130, 0.2)},
                 "income"},
        PickCase{"BestValueSavesForAFarBetterOne",
                 Choice::bestValue,
                 150,
                 0,
                 0,
                 {O(Buy::thickness, 500, 1.0), O(Buy::income, 130, 0.1)},
                 "save:thickness"},
        PickCase{"BestValueSavesForTheLevelWhenNothingPaysBackBeforeIt",
                 Choice::bestValue,
                 900,
                 1000,
                 10,
                 {O(Buy::income, 500, 0.1)},
                 "wait"},
        PickCase{"BestValueBuysWhenItPaysBackBeforeTheLevel",
                 Choice::bestValue,
                 900,
                 100000,
                 10,
                 {O(Buy::income, 500, 0.1)},
                 "income"},
        PickCase{
            "NoGainIsNeverWorthBuying", Choice::bestValue, 1000, 0, 0, {O(Buy::space, 10, 0.0)}, "wait"}),
    [](const ::testing::TestParamInfo<PickCase>& i) { return std::string(i.param.name); });

// ---- what the line offers ----

bot::LineView Grid(std::vector<int> seals) {
    // Builds a view one column wide with a row per seal, where a seal of 0 is an empty cell:
    // Grid({1, 0}) is a half-full grid and Grid({1, 1}) a full one.
    bot::LineView v;
    v.seals = std::move(seals);
    v.columns = 1;
    // Counts v.seals and not the parameter, which has just been moved from.
    v.rows = static_cast<int>(v.seals.size());
    v.money = 1000;
    for (int b = 0; b < bot::kBuys; ++b) {
        v.shown[static_cast<std::size_t>(b)] = true;
        // Gives each buy a price of its own, 10, 20, 30 and so on by its index, so that a cost
        // made of two prices can be told from either one alone.
        v.price[static_cast<std::size_t>(b)] = 10 * (b + 1);
    }
    return v;
}

// Returns a pointer into the caller's vector, or null when the buy is not offered. The pointer
// lasts only as long as that vector, so keep the offers in a variable unless the result is used
// within the same expression.
const Offer* Find(const std::vector<Offer>& offers, Buy b) {
    for (const Offer& o : offers)
        if (o.what == b) return &o;
    return nullptr;
}

// Covers three grids in turn: full, full of high seals, and half empty. What is offered, and what
// it counts as costing, depends on whether a new seal has a cell to go to.
TEST(ShopperOffers, AFullGridOffersNoSealAndCountsTheSealInMergesAndSpace) {
    const LevelRules rules;
    const bot::LineView full = Grid({1, 1});
    const auto offers = bot::Offers(full, rules);
    EXPECT_EQ(Find(offers, Buy::seal), nullptr);
    const Offer* merge = Find(offers, Buy::merge);
    ASSERT_NE(merge, nullptr);
    EXPECT_TRUE(merge->withSeal);
    // The button's price stays in price, while cost adds the seal that goes with the merge.
    // Paybacks have to use cost, or a merge on a full grid would look cheaper than it is.
    EXPECT_EQ(merge->cost, merge->price + full.price[static_cast<std::size_t>(Buy::seal)]);
    EXPECT_GT(merge->gain, 0);
    const Offer* space = Find(offers, Buy::space);
    ASSERT_NE(space, nullptr);
    EXPECT_TRUE(space->withSeal);

    // On a grid of grown seals, more room is worth a row of them, more than one new seal.
    bot::LineView grown = Grid({50, 50, 50, 50, 50, 50, 50, 50});
    // Grid made this one column of eight rows. Columns times rows must still equal the number of
    // seals, here 2 x 4 = 8.
    grown.columns = 2;
    grown.rows = 4;
    const auto later = bot::Offers(grown, rules);
    ASSERT_NE(Find(later, Buy::space), nullptr);
    // The eight seals of 50 add up to 400, so one new seal of level 1 would add 1/400 of that. The
    // space offer has to beat this share.
    EXPECT_GT(Find(later, Buy::space)->gain, 1.0 / 400);

    // One seal and one empty cell turn the first case around: a seal can be placed, and there is
    // no pair to merge.
    const auto open = bot::Offers(Grid({1, 0}), rules);
    ASSERT_NE(Find(open, Buy::seal), nullptr);
    EXPECT_EQ(Find(open, Buy::merge), nullptr);  // one seal: nothing to merge
    ASSERT_NE(Find(open, Buy::space), nullptr);
    EXPECT_EQ(Find(open, Buy::space)->gain, 0.0);  // room the grid does not need yet
}

// Each part changes a view that would otherwise have offers, so what goes missing is due to the
// changed field.
TEST(ShopperOffers, ABusySealMachineOrMaxedUpgradesOfferLess) {
    const LevelRules rules;
    bot::LineView busy = Grid({1, 1});
    // While a merge runs nothing is offered, not even the upgrades that have no part in it.
    busy.merging = true;
    EXPECT_TRUE(bot::Offers(busy, rules).empty());

    bot::LineView maxed = Grid({1, 0});
    maxed.spaceUps = rules.spaceLimit;
    // One past the highest thickness that can be bought. The test does not settle what happens at
    // exactly thicknessBuyMax.
    maxed.thickness = rules.thicknessBuyMax + 1;
    const auto offers = bot::Offers(maxed, rules);
    EXPECT_EQ(Find(offers, Buy::space), nullptr);
    EXPECT_EQ(Find(offers, Buy::thickness), nullptr);
    // Each income upgrade adds less, as a share, than the one before.
    bot::LineView later = maxed;
    later.incomeUps = 10;
    // The offers made inside this expression live until the expression ends, so the pointer from
    // Find is still good when the gain is read.
    EXPECT_LT(Find(bot::Offers(later, rules), Buy::income)->gain, Find(offers, Buy::income)->gain);
}

// ---- pace figures ----

struct WaitCase {
    const char* name;
    // Purchase times in seconds, in rising order in each of the cases below.
    std::vector<double> buys;
    double from, to, expected;
};
void PrintTo(const WaitCase& c, std::ostream* os) { *os << c.name; }

class LongestWaitTest : public ::testing::TestWithParam<WaitCase> {};

// The window's start and end act as if they were purchases, so a quiet beginning or end counts as
// a wait just like a gap in the middle.
TEST_P(LongestWaitTest, CountsTheWindowsEdges) {
    const WaitCase& c = GetParam();
    EXPECT_DOUBLE_EQ(bot::LongestWait(c.buys, c.from, c.to), c.expected);
}

// In TheGapBetweenTwo the stretches are 5, 5, 40, 5 and 5 seconds, so 40 wins. In the last case
// the purchase at 10 lies before the window from 60 to 160, which leaves 60 to 100, 100 to 130 and
// 130 to 160: the longest is 40, measured from the window's start and not from 10.
INSTANTIATE_TEST_SUITE_P(
    Pace, LongestWaitTest,
    ::testing::Values(WaitCase{"NoPurchaseIsTheWholeWindow", {}, 0, 60, 60},
                      WaitCase{"TheGapBetweenTwo", {5, 10, 50, 55}, 0, 60, 40},
                      WaitCase{"FromTheStartToTheFirst", {45, 50}, 0, 60, 45},
                      WaitCase{"FromTheLastToTheEnd", {1, 2}, 0, 60, 58},
                      WaitCase{"PurchasesBeforeTheWindowCountFromItsStart", {10, 100, 130}, 60, 160, 40}),
    [](const ::testing::TestParamInfo<WaitCase>& i) { return std::string(i.param.name); });

// Feeds Measure a run made by hand, with no files involved. Rows and events are set a little apart
// on purpose, which shows which of the two a figure is taken from.
TEST(Pace, MeasuresFirstPurchaseLevelsSealsAndPhases) {
    bot::Run run;
    run.columns = {"time_s", "real_level", "videos", "lifetime"};
    // The values stand in the order of run.columns. The last row also ends the run, so its time,
    // 1200, closes the last phase.
    run.rows = {{0, 1, 0, 30}, {300, 1, 0, 500}, {900, 2, 1, 9000}, {1200, 2, 2, 20000}};
    // Each event is time, level, kind, what and price, the same order as the columns of
    // events.csv.
    run.events = {{4, 1, "purchase", "seal", 20},   {30, 1, "purchase", "merge", 25},
                  {40, 1, "seal", "2", 0},          {50, 1, "seal", "5", 0},
                  {70, 1, "purchase", "income", 5}, {900, 1, "purchase", "level", 15000000},
                  {905, 2, "seal", "20", 0},        {906, 2, "video", "skill 1", 0}};
    const bot::Pace p = bot::Measure(run);
    EXPECT_DOUBLE_EQ(p.firstPurchase, 4);
    // The level bought at 900 counts as a purchase too, next to the seal, the merge and the income
    // upgrade.
    EXPECT_EQ(p.purchases, 4);
    // The events hold a single video, so this 2 can only come from the videos column of the
    // series.
    EXPECT_EQ(p.videos, 2);
    EXPECT_DOUBLE_EQ(p.lifetime, 20000);
    ASSERT_EQ(p.levelAt.count(2), 1u);
    EXPECT_DOUBLE_EQ(p.levelAt.at(2), 900);
    // A level that was not reached has no entry at all, so look it up with count or find before
    // using at.
    EXPECT_EQ(p.levelAt.count(3), 0u);
    // The outer key is the level being played and the inner one the seal's level: seal 5 on level
    // 1 at 50 s, seal 20 on level 2 at 905 s.
    EXPECT_DOUBLE_EQ(p.sealAt.at(1).at(5), 50);
    EXPECT_DOUBLE_EQ(p.sealAt.at(2).at(20), 905);
    ASSERT_EQ(p.phases.size(), 3u);  // 0-1 min, 1-10 min, 10-20 min (the run ends at 20)
    EXPECT_EQ(p.phases[0].purchases, 2);
    // The purchases at 4 and 30 are 26 seconds apart. The one at 70 already belongs to the next
    // phase.
    EXPECT_DOUBLE_EQ(p.phases[0].medianGap, 26);
    EXPECT_EQ(p.phases[1].purchases, 1);
    EXPECT_DOUBLE_EQ(p.phases[1].longestGap, 530);  // 70 to the end of the phase at 600
    // The phase is cut at the last row's time, so a short run is not padded with a wait it did not
    // have.
    EXPECT_DOUBLE_EQ(p.phases[2].to, 1200);
}

// Goes the whole way through the files: they are written by hand with flaws, read back, and turned
// into the summary table.
TEST(Pace, RunsReadBackFromTheirFilesAndSummarise) {
    // The process id keeps test processes that run at the same time out of each other's folders.
    const std::string dir = ::testing::TempDir() + "/mintline-bot-run-" + std::to_string(::getpid());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // The stream is a temporary, so it is closed at the end of this statement and the text is on
    // disk before ReadRun opens the file. The missing final newline does not cost the row: three
    // rows are expected below.
    std::ofstream(dir + "/series.csv")
        << "time_s,real_level,lifetime\n0,1,30\n5,1,40\n10,2,9";  // cut last line
    // The second line has none of the commas an event needs and is dropped without failing the
    // read, which leaves one event.
    std::ofstream(dir + "/events.csv") << "time_s,level,event,what,price\n3.5,1,purchase,seal,20\nbad line\n";
    std::string why;
    // The run's details are stored as text. Info("seed") below gives the number back, while Label
    // reads the "label" entry.
    ASSERT_TRUE(bot::WriteRunInfo(dir, {{"label", "greedy"}, {"seed", "7"}, {"wall_s", "0.5"}}, why)) << why;
    bot::Run run;
    ASSERT_TRUE(bot::ReadRun(dir, run, why)) << why;
    EXPECT_EQ(run.Label(), "greedy");
    EXPECT_EQ(run.Info("seed"), 7);
    EXPECT_EQ(run.rows.size(), 3u);
    ASSERT_EQ(run.events.size(), 1u);
    EXPECT_EQ(run.events[0].what, "seal");
    const std::string summary = bot::SummaryTable({run});
    EXPECT_NE(summary.find("| first purchase | 3.5 s |"), std::string::npos) << summary;
    // No level purchase is among the events, so this time comes from the series, where real_level
    // is first 2 in the row at 10 s.
    EXPECT_NE(summary.find("| level 2 reached | 10.0 s |"), std::string::npos) << summary;
    // The last row's 10 simulated seconds divided by wall_s, 0.5, give 20.
    EXPECT_NE(summary.find("| simulated per real second | 20x |"), std::string::npos) << summary;

    // A folder that is not there is an error with a reason, not an empty run, and the reason names
    // the file that could not be read.
    EXPECT_FALSE(bot::ReadRun(dir + "/missing", run, why));
    EXPECT_NE(why.find("series.csv"), std::string::npos);
}

// ---- the sim command line ----

struct SimArgsCase {
    const char* name;
    std::vector<std::string> args;
    std::string error;  // "" accepted; else a part of the message
};
void PrintTo(const SimArgsCase& c, std::ostream* os) { *os << c.name; }

class SimArgsTest : public ::testing::TestWithParam<SimArgsCase> {};

// Parse reports trouble only through Plan::error, so these cases need no process to be started and
// no folder to exist.
TEST_P(SimArgsTest, AcceptsOrExplains) {
    const SimArgsCase& c = GetParam();
    const sim::Plan p = sim::Parse(c.args);
    // The empty case needs a check of its own: find("") succeeds in any string, so the search
    // below would pass even when Parse had refused the arguments.
    if (c.error.empty())
        EXPECT_EQ(p.error, "");
    else
        EXPECT_NE(p.error.find(c.error), std::string::npos) << p.error;
}

// A refused row breaks one thing and keeps the rest valid, so the message has to name that one.
// The exception is AnOptionWithoutItsValue, which lacks --out as well: there the missing value
// must be reported first. The start level is tried on both sides of its range, with 4 accepted and
// 0 and 5 refused.
INSTANTIATE_TEST_SUITE_P(
    Sim, SimArgsTest,
    ::testing::Values(
        SimArgsCase{"SeveralStrategiesSeedsAndBothVideoChoices",
                    {"--bot", "greedy,idle", "--bot-ads", "no,yes", "--seed", "1-3,9", "--out", "d",
                     "--hours", "0.5"},
                    ""},
        SimArgsCase{"AnUnknownStrategy", {"--bot", "greedy,lazy", "--out", "d"}, "no strategy 'lazy'"},
        SimArgsCase{"NoOutputFolder", {"--bot", "idle"}, "--out"},
        SimArgsCase{"NoStrategy", {"--out", "d"}, "--bot"},
        SimArgsCase{"ABackwardSeedRange", {"--bot", "idle", "--out", "d", "--seed", "5-2"}, "--seed"},
        SimArgsCase{"ZeroHours", {"--bot", "idle", "--out", "d", "--hours", "0"}, "--hours"},
        SimArgsCase{"TooManyJobs", {"--bot", "idle", "--out", "d", "--jobs", "9"}, "--jobs"},
        SimArgsCase{
            "AVideoChoiceThatIsNeither", {"--bot", "idle", "--out", "d", "--bot-ads", "maybe"}, "--bot-ads"},
        SimArgsCase{"AnOptionWithoutItsValue", {"--bot"}, "needs a value"},
        SimArgsCase{"AReportOfAFolder", {"--report", "d"}, ""},
        SimArgsCase{"AReportWithAStrategy", {"--report", "d", "--bot", "idle"}, "only the folder"},
        SimArgsCase{
            "AChildWithTwoSeeds", {"--child", "--bot", "idle", "--out", "d", "--seed", "1,2"}, "one seed"},
        SimArgsCase{"AStartAtTheLastLevel", {"--bot", "idle", "--out", "d", "--start-level", "4"}, ""},
        SimArgsCase{
            "AStartPastTheLastLevel", {"--bot", "idle", "--out", "d", "--start-level", "5"}, "--start-level"},
        SimArgsCase{
            "AStartAtLevelZero", {"--bot", "idle", "--out", "d", "--start-level", "0"}, "--start-level"}),
    [](const ::testing::TestParamInfo<SimArgsCase>& i) { return std::string(i.param.name); });

// Ranges include both ends, and the seeds keep the order in which they were typed instead of being
// sorted: "3,1-2,10" gives 3, 1, 2, 10.
TEST(Sim, SeedListsExpand) {
    std::vector<unsigned long long> seeds;
    ASSERT_TRUE(sim::ParseSeeds("3,1-2,10", seeds));
    EXPECT_EQ(seeds, (std::vector<unsigned long long>{3, 1, 2, 10}));
    EXPECT_FALSE(sim::ParseSeeds("", seeds));
    EXPECT_FALSE(sim::ParseSeeds("1-", seeds));
    EXPECT_FALSE(sim::ParseSeeds("x", seeds));
}

// ---- charts ----

TEST(Plot, TicksAreRoundAndCoverTheRange) {
    const auto lin = bot::plot::LinearTicks(0, 87, 5);
    ASSERT_GE(lin.size(), 3u);
    const double step = lin[1] - lin[0];
    for (std::size_t i = 1; i < lin.size(); ++i) EXPECT_NEAR(lin[i] - lin[i - 1], step, 1e-9);
    // Strips the power of ten from the step: 20 becomes 20 / 10 = 2. Only 1, 2 and 5 count as
    // round.
    const double mant = step / std::pow(10.0, std::floor(std::log10(step)));
    EXPECT_TRUE(std::abs(mant - 1) < 1e-9 || std::abs(mant - 2) < 1e-9 || std::abs(mant - 5) < 1e-9) << step;
    EXPECT_LE(lin.front(), 0);
    EXPECT_GE(lin.back(), 80);

    const auto log = bot::plot::LogTicks(30, 2e7);
    ASSERT_FALSE(log.empty());
    // On a logarithmic axis each tick must be a whole power of ten, so its logarithm has to equal
    // its own rounding.
    for (double t : log) EXPECT_NEAR(std::log10(t), std::round(std::log10(t)), 1e-9) << t;
    EXPECT_LE(log.front(), 100);
    EXPECT_GE(log.back(), 1e7);

    EXPECT_EQ(bot::plot::TickLabel(0), "0");
    EXPECT_EQ(bot::plot::TickLabel(1500), "1.5K");
    EXPECT_EQ(bot::plot::TickLabel(2e7), "20M");
}

TEST(Plot, WritesAPngOfTheAskedSizeAndRefusesABadPath) {
    bot::plot::Chart c;
    c.title = "Lifetime earnings";
    c.logY = true;
    // The 0 among the values has no logarithm. The chart must still be written with logY on, since
    // a run can have a sample like this.
    c.lines.push_back({"greedy", bot::plot::Palette(0), {0, 1, 2, 3}, {30, 300, 0, 3e6}, false, 2.5f});
    c.lines.push_back({"idle", bot::plot::Palette(1), {0, 3}, {30, 1e4}, true, 2.5f});
    const std::string path = ::testing::TempDir() + "/mintline-plot-" + std::to_string(::getpid()) + ".png";
    std::string why;
    ASSERT_TRUE(bot::plot::Write(c, path, 320, 200, why)) << why;
    std::ifstream in(path, std::ios::binary);
    // These 24 bytes reach just past the image size: 8 of signature, 4 of length and 4 of type for
    // the first chunk, then the width at 16 and the height at 20.
    unsigned char head[24] = {};
    in.read(reinterpret_cast<char*>(head), sizeof head);
    ASSERT_TRUE(in);
    // The first byte of the signature is not a letter, so the comparison starts one byte in.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(head + 1), 3), "PNG");
    // PNG stores numbers with the highest byte first, whatever the machine's own order: 0, 0, 1,
    // 64 is 256 + 64 = 320.
    auto be32 = [&](int at) {
        return head[at] << 24 | head[at + 1] << 16 | head[at + 2] << 8 | head[at + 3];
    };
    EXPECT_EQ(be32(16), 320);
    EXPECT_EQ(be32(20), 200);
    EXPECT_FALSE(bot::plot::Write(c, "/nonexistent-dir/x.png", 320, 200, why));
    EXPECT_FALSE(why.empty());
}

// ---- the bot in the game ----

class BotPlays : public EngineTest {
protected:
    // Loads level 1 with the services ready and leaves the bot out, so that a test can note the
    // wallet before Play starts it. Besides GoogleTest, the greedy test calls this again halfway
    // to start over.
    void SetUp() override {
        EngineTest::SetUp();
        Application::SetPlatform(RuntimePlatform::Desktop);
        GameObject::Create("Sdk")->AddComponent<SdkInit>();
        services::SetSdkReady();
        services::SetFillAll(true);
        Prefs::SetInt("Level_map", 1);
        ASSERT_TRUE(SceneManager::LoadScene(1));
        Frames(2);
    }
    // The bot is ended before the engine is taken down, and the time scale goes back to 1 so that
    // the next test does not inherit the speed this one was left at.
    void TearDown() override {
        bot::Autoplay::End();
        Time::SetTimeScale(1.0f);
        EngineTest::TearDown();
    }
    // Plays `seconds` with the recorder writing into a fresh folder; returns the run read back.
    bot::Run Play(const char* strategy, bool ads, double seconds) {
        // Strategy and video choice are part of the name, so two runs within one test do not
        // overwrite each other's files.
        const std::string dir = ::testing::TempDir() + "/mintline-bot-" + strategy + (ads ? "-ads-" : "-") +
                                std::to_string(::getpid());
        std::filesystem::remove_all(dir);
        bot::Options o;
        o.strategy = bot::FindStrategy(strategy);
        o.ads = ads;
        // A fixed seed keeps the bot's random choices the same from run to run, which the
        // thresholds in the tests below lean on.
        o.seed = 3;
        bot::Autoplay* b = bot::Autoplay::Begin(o);
        std::string why;
        {
            // The inner block destroys the recorder before ReadRun opens its files.
            bot::Recorder rec;
            EXPECT_TRUE(rec.Open(dir, why)) << why;
            rec.Attach(b);
            // The times on record count from here and use unscaled time, so a change of the game's
            // time scale does not stretch or squeeze them.
            const double t0 = Time::unscaledTime();
            // Runs in steps of 5 seconds, rounding up: 180 gives 36 steps, while 12 would give 3
            // and so play 15 seconds.
            for (int k = 0; k < seconds / 5; ++k) {
                Seconds(5);
                rec.Poll(Time::unscaledTime() - t0);
                rec.Sample(Time::unscaledTime() - t0);
                // Checked at each step and not only at the end, because a wallet that dips below
                // zero could have recovered by then.
                EXPECT_GE(SaveManager::instance->MyMoney(), 0);
            }
        }
        bot::Run run;
        EXPECT_TRUE(bot::ReadRun(dir, run, why)) << why;
        return run;
    }
};

TEST_F(BotPlays, IdleBuysWithoutTappingAndItsPurchasesMatchTheWallet) {
    // Both figures are read before Play, since the bot may buy within its first seconds.
    const std::int64_t start = SaveManager::instance->MyMoney();
    const std::int64_t totalStart = SaveManager::instance->MyMoneyTotal();
    const bot::Run run = Play("idle", false, 180);
    const bot::Autoplay* b = bot::Autoplay::instance;
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->taps, 0);
    EXPECT_EQ(b->videos, 0);
    const bot::Pace p = bot::Measure(run);
    EXPECT_GE(p.purchases, 3);
    // Compares two separate counts: the purchases read back from the files and the ones the bot
    // counted itself.
    EXPECT_EQ(p.purchases, b->purchases);
    EXPECT_GE(p.firstPurchase, 0);
    EXPECT_LE(p.firstPurchase, 10);
    // Money now = start + earned - spent, the spending being what the events record.
    std::int64_t spent = 0;
    for (const bot::RunEvent& e : run.events)
        if (e.event == "purchase") spent += e.price;
    const std::int64_t earned = SaveManager::instance->MyMoneyTotal() - totalStart;
    // Holds only if the events list each purchase with the price that was really paid. A purchase
    // left out, or a wrong price, shows up as exactly that difference.
    EXPECT_EQ(SaveManager::instance->MyMoney(), start + earned - spent);
}

TEST_F(BotPlays, GreedyTapsTheLineAndOutEarnsIdle) {
    const bot::Run greedy = Play("greedy", false, 240);
    const bot::Autoplay* b = bot::Autoplay::instance;
    ASSERT_NE(b, nullptr);
    EXPECT_GT(b->taps, 100);
    // Whole-number division: of 101 taps at least 51 must land.
    EXPECT_GT(b->tapsLanded, b->taps / 2);  // its thumb finds the playfield
    const double greedyEarned = bot::Measure(greedy).lifetime;

    // The old bot has to go before the new world is set up. The pointer b is not used after this
    // line.
    bot::Autoplay::End();
    SetUp();  // a fresh install again
    const double idleEarned = bot::Measure(Play("idle", false, 240)).lifetime;
    // Leaves a margin of a fifth, so that tapping has to matter and not just edge ahead by chance.
    EXPECT_GT(greedyEarned, idleEarned * 1.2);
}

TEST_F(BotPlays, WithVideosOnItWatchesAndClosesThem) {
    const bot::Run run = Play("greedy", true, 600);
    const bot::Autoplay* b = bot::Autoplay::instance;
    ASSERT_NE(b, nullptr);
    EXPECT_GT(b->videos, 0);
    // Every ad it closed is on record, and the game's own counter of watched videos saw them.
    int watched = 0;
    // Adds the result of the comparison, 1 for a video event and 0 for any other.
    for (const bot::RunEvent& e : run.events) watched += e.event == "video";
    EXPECT_EQ(watched, b->videos);
    EXPECT_GT(bot::Measure(run).videos, 0);
}

// ---- the simulator's parked notes ----

struct ParkCase {
    // The grid and the stack height the line starts with. The four numbers also make up the test's
    // name, as in level1_3x3x6.
    int level, columns, rows, sheets;
};

void PrintTo(const ParkCase& c, std::ostream* os) {
    *os << "level " << c.level << ", " << c.columns << "x" << c.rows << "x" << c.sheets;
}

class SimParking : public EngineTest, public ::testing::WithParamInterface<ParkCase> {
protected:
    struct Played {
        std::vector<std::int64_t> earned;  // lifetime earnings every half second
        int credited = 0;
        long long simulated = 0;  // bodies awake in physics, summed over the steps
    };
    // A grown line of the case's level played for 40 s, the given layers parked.
    Played Play(std::uint32_t parked) {
        // Called twice by the same test, with and without parking. Each call sets the engine up
        // anew and writes the same saved values, so the layers are the only difference between the
        // two runs.
        const ParkCase& c = GetParam();
        EngineTest::SetUp();
        services::SetSdkReady();
        // A mask of layers, where 0 parks none. It is set before the scene loads, so the notes are
        // treated alike from the first frame on.
        physics::SetParkedLayers(parked);
        const std::string m = DollorSpawnMove::LevelMark(c.level);
        Prefs::SetInt("Level_map", c.level);
        Prefs::SetInt("real_level", c.level);
        for (const char* k :
             {"teach_adddallor_1", "teach_mix", "teach_adddallor_2", "teach_addthink", "tspeed_1"})
            Prefs::SetInt(k, 1);
        // These keys carry the level's mark at the end, so each level has a line of its own. They
        // must be written before LoadScene for the scene to start from them.
        Prefs::SetInt("mp_lie" + m, c.columns);
        Prefs::SetInt("mp_hang" + m, c.rows);
        Prefs::SetInt("mp_gao" + m, c.sheets);
        // The number of seals has to agree with the cells filled below: 4 x 3 makes 12 for the
        // level 2 case.
        Prefs::SetInt("addone" + m, c.columns * c.rows);
        Prefs::SetInt("machinesave" + m, 1);
        // Writes the whole grid the machine can have, with seals of level 3 inside the case's
        // columns and rows and 0 outside, so no cell keeps an earlier value.
        for (int r = 1; r <= PrintMachine::kRows; ++r)
            for (int col = 1; col <= PrintMachine::kColumns; ++col)
                Prefs::SetInt(PrintMachine::SealKey(r, col, m), r <= c.rows && col <= c.columns ? 3 : 0);
        Played p;
        EXPECT_TRUE(SceneManager::LoadScene(c.level));
        Frames(2);
        // 80 rounds of 60 frames, each round half a simulated second, make the 40 seconds and give
        // 80 samples of the earnings.
        for (int k = 0; k < 80; ++k) {
            for (int f = 0; f < 60; ++f) {
                // Goes one frame at a time because LastStats tells only about the latest step. A
                // jump of 60 frames would miss the others.
                Frames(1);
                p.simulated += physics::LastStats().awakeBodies;
            }
            p.earned.push_back(SaveManager::instance ? SaveManager::instance->MyMoneyTotal() : -1);
        }
        p.credited = DollorSpawnMove::instance ? DollorSpawnMove::instance->creditedStacks : -1;
        // This setting is not part of the world, so it is put back by hand before the next run or
        // test.
        physics::SetParkedLayers(0);
        return p;
    }
};

// The notes the simulator leaves unsimulated touch nothing the game reads: every credit comes as
// it would, to the frame, while physics has far less to do.
TEST_P(SimParking, LeavesEveryCreditAsItWas) {
    const Played full = Play(0);
    const Played parked = Play(sim::ParkedLayers());
    // Two lines that credited nothing would also be equal. This and the next check make sure that
    // there is something to compare.
    ASSERT_GT(full.credited, 3) << "the line credited stacks";
    EXPECT_GT(full.earned.back(), full.earned.front());
    EXPECT_EQ(parked.credited, full.credited);
    // Compares all 80 samples, so a credit that comes half a second late fails even when the
    // totals agree at the end.
    EXPECT_EQ(parked.earned, full.earned);
    // Parking has to save more than half of the awake bodies, or it would not be worth having.
    EXPECT_LT(parked.simulated * 2, full.simulated) << "the loose notes were parked";
}

INSTANTIATE_TEST_SUITE_P(Levels, SimParking,
                         ::testing::Values(ParkCase{1, 3, 3, 6}, ParkCase{2, 4, 3, 19}, ParkCase{3, 3, 3, 8},
                                           ParkCase{4, 3, 2, 16}),
                         [](const auto& info) {
                             const ParkCase& c = info.param;
                             return "level" + std::to_string(c.level) + "_" + std::to_string(c.columns) +
                                    "x" + std::to_string(c.rows) + "x" + std::to_string(c.sheets);
                         });

// ---- arriving at a later level, and the cup challenge there ----

class BotArrives : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Application::SetPlatform(RuntimePlatform::Desktop);
        GameObject::Create("Sdk")->AddComponent<SdkInit>();
        services::SetSdkReady();
        services::SetFillAll(true);
        // The cup test expects one exact count of an event, so events left over from earlier tests
        // must not be in memory.
        Analytics::ClearMemory();
    }
    void TearDown() override {
        bot::Autoplay::End();
        Time::SetTimeScale(1.0f);
        EngineTest::TearDown();
    }
    // Prepares the saved values first and then loads the scene, whose number is the level's. The
    // result is null when the scene brings no line, which the callers check before using it.
    DollorSpawnMove* Arrive(int level) {
        std::string why;
        EXPECT_TRUE(bot::ArriveAtLevel(level, why)) << why;
        EXPECT_TRUE(SceneManager::LoadScene(level));
        Frames(2);
        Seconds(1);
        return DollorSpawnMove::instance;
    }
};

class ArrivalTest : public BotArrives, public ::testing::WithParamInterface<int> {};

TEST_P(ArrivalTest, OpensTheLevelAsAnAdvanceLeavesIt) {
    const int level = GetParam();
    DollorSpawnMove* d = Arrive(level);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->level, level);
    EXPECT_EQ(Prefs::GetInt(keys::Level_map), level);
    EXPECT_EQ(Prefs::GetInt(keys::real_level), level);  // no shortcut further on
    EXPECT_FALSE(bot::Autoplay::OnScreen(d->goToLevel2Btn.get()));
    EXPECT_FALSE(bot::Autoplay::OnScreen(d->goToLevel3Btn.get()));
    // A fresh line of that level, paid for with what was left after the advance.
    EXPECT_EQ(SaveManager::instance->MyMoney(), 0);
    // Money is spent by the advance while gems survive it, so the wallet is not simply emptied.
    EXPECT_GT(SaveManager::instance->MyGems(), 0);
    EXPECT_EQ(Prefs::GetInt(keys::LevelKey(keys::mixtime, level)), 0);
    // What level 1 opened is open: both side games' buttons show.
    EXPECT_TRUE(bot::Autoplay::OnScreen(d->gussBtn.get()));
    EXPECT_TRUE(bot::Autoplay::OnScreen(d->btn2_countMoney.get()));
}

// Starts at 2, since an arrival follows an advance from an earlier level, and ends at 4, the last
// one there is.
INSTANTIATE_TEST_SUITE_P(Arrival, ArrivalTest, ::testing::Values(2, 3, 4),
                         [](const ::testing::TestParamInfo<int>& i) {
                             return "OnLevel" + std::to_string(i.param);
                         });

TEST(Arrival, RefusesALevelOutOfRangeAndTheSimPassesItOn) {
    std::string why;
    // One past the last level. The message below spells the number out, so adding a level means
    // changing the 5 here as well.
    EXPECT_FALSE(bot::ArriveAtLevel(bot::kArrivalLevels + 1, why));
    EXPECT_NE(why.find("no level 5"), std::string::npos) << why;
    EXPECT_FALSE(bot::ArriveAtLevel(0, why));
    const sim::Plan p = sim::Parse({"--bot", "idle", "--out", "d", "--start-level", "3"});
    EXPECT_EQ(p.error, "");
    // Checks only that the number gets from the command line into the plan. Nothing is played.
    EXPECT_EQ(p.startLevel, 3);
}

// One round of the cup challenge played by the greedy bot on arrival at level 2 with its stake
// in hand: the round it logs was paid into the wallet in one credit while the round closed.
struct CupCase {
    const char* name;
    bool ads;
};
void PrintTo(const CupCase& c, std::ostream* os) { *os << c.name; }

class CupRoundTest : public BotArrives, public ::testing::WithParamInterface<CupCase> {};

TEST_P(CupRoundTest, PlaysARoundAndIsPaidItsPrize) {
    ASSERT_NE(Arrive(2), nullptr);
    // The arrival leaves no money, as the test above shows, so without this the bot could not pay
    // a stake.
    SaveManager::instance->UpdateMoney(20000);
    bot::Options o;
    o.strategy = bot::FindStrategy("greedy");
    o.ads = GetParam().ads;
    o.seed = 5;
    bot::Autoplay* b = bot::Autoplay::Begin(o);
    std::int64_t biggestCredit = 0;
    // At most 6000 steps of 0.1 s, ten simulated minutes. The loop ends as soon as the round is
    // logged.
    for (int step = 0; step < 6000 && Log::Count("bot: cup round") == 0; ++step) {
        // Read before the step on purpose: when the round closes during these 0.1 seconds cuping
        // may already be off afterwards, and the prize paid in that step would be missed.
        const bool inRound = GameManager::instance && GameManager::instance->cuping;
        const std::int64_t before = SaveManager::instance->MyMoney();
        Seconds(0.1);
        if (inRound) biggestCredit = std::max(biggestCredit, SaveManager::instance->MyMoney() - before);
    }
    ASSERT_EQ(Log::Count("bot: cup round"), 1u) << "no round finished in ten minutes";
    // Start at -1, so a log line that no longer matches the pattern fails the checks below instead
    // of passing as zeros.
    long long staked = -1, paid = -1;
    int passed = -1;
    for (const std::string& line : Log::Lines())
        if (line.find("bot: cup round") != std::string::npos)
            std::sscanf(line.c_str() + line.find("staked"), "staked %lld, passed %d, paid %lld", &staked,
                        &passed, &paid);
    EXPECT_GT(staked, 0);  // paid for by money, not a video
    // Whether the bot passes a challenge depends on the seed. A change to the game's use of random
    // numbers can make this fail with nothing broken.
    ASSERT_GE(passed, 1) << "lost the first challenge: pick the seed again";
    // The same round pays twice the prize when the doubling video was watched: a prize of 500 is
    // paid as 1000.
    EXPECT_EQ(paid, CupChallenge::Prize(staked, passed) * (GetParam().ads ? 2 : 1));
    // Not an equality, because the line may earn in the same tenth of a second. A prize paid in
    // several smaller parts would fall short.
    EXPECT_GE(biggestCredit, paid);
    EXPECT_EQ(Analytics::Count(GetParam().ads ? "RewardVideo_DoubleClaim"
                                              : "Click_Settlement:" + std::to_string(passed)),
              1);
    if (GetParam().ads) {
        // At least one, since the bot may have watched other videos on its way to the round.
        EXPECT_GE(b->videos, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Cup, CupRoundTest,
                         ::testing::Values(CupCase{"TakesThePrize", false},
                                           CupCase{"DoublesThePrizeByVideo", true}),
                         [](const ::testing::TestParamInfo<CupCase>& i) {
                             return std::string(i.param.name);
                         });

}  // namespace
