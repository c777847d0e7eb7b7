// The slice game: shown percentages and progress, ratings, the random source, authored and
// random levels, missed cuts, steering, and the finish screen's xp pour and tap.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "fixture.h"
#include "platform/input.h"
#include "platform/resources.h"
#include "platform/scene.h"
#include "scenes/slice_assets.h"
#include "slice/Cutter.h"
#include "slice/ExlusiveRandom.h"
#include "slice/GameManager.h"
#include "slice/HPManager.h"
#include "slice/InputManager.h"
#include "slice/LevelsManager.h"
#include "slice/SliceMeshes.h"
#include "slice/UI.h"

namespace {

using Carvelon::Cutter;
using Carvelon::HPManager;
using Carvelon::LevelsManager;
using Rating = Carvelon::UI::SlicePercantage::Rating;

// One cut: the two areas that go in, and the percentages, progress and rating that must come out.
// In these rows the shown numbers are the whole-number share moved up to two points towards the
// middle, stopping at 50. So 72 to 28 shows 70/30, and 0 to 5 shows 2/98. Progress is the smaller
// shown number.
struct ShareCase {
    const char* name;
    double lowerArea, upperArea;
    int left, right, progress;
    Rating rating;
};

// gtest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// ShareCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const ShareCase& c, std::ostream* os) { *os << c.name; }

// The rows around 59 and 60 pin a rating border, which is judged on the shown numbers: 57/43 is
// still NotBad and 58/42 is Bad. On the other side 51/49 is Awesome and 53/47 is NotBad. A change
// to the shift towards the middle therefore moves the ratings too.
const ShareCase kShares[] = {
    {"Raw48To52ShowsEvenAndEarnsFull", 48, 52, 50, 50, 50, Rating::Awesome},
    {"EvenStaysEven", 1, 1, 50, 50, 50, Rating::Awesome},
    {"Raw10To90ShowsTwelveToEightyEight", 10, 90, 12, 88, 12, Rating::Bad},
    {"Raw90To10LeansTheOtherWay", 90, 10, 88, 12, 12, Rating::Bad},
    {"Raw72To28ShowsSeventyToThirty", 72, 28, 70, 30, 30, Rating::Bad},
    {"Raw55To45IsNotBad", 55, 45, 53, 47, 47, Rating::NotBad},
    {"Raw59To41IsStillNotBad", 59, 41, 57, 43, 43, Rating::NotBad},
    {"Raw60To40IsBad", 60, 40, 58, 42, 42, Rating::Bad},
    {"Raw53To47IsAwesome", 53, 47, 51, 49, 49, Rating::Awesome},
    {"NothingBelowShowsTwoToNinetyEight", 0, 5, 2, 98, 2, Rating::Bad},
    {"TruncatesTheRawShare", 49.9, 50.1, 50, 50, 50, Rating::Awesome},
};

class SliceShares : public ::testing::TestWithParam<ShareCase> {};

TEST_P(SliceShares, ShownPercentagesProgressAndRating) {
    const ShareCase& c = GetParam();
    // -1 is not an expected value in any row, so an output that Percentages leaves unset fails the
    // checks.
    int left = -1, right = -1;
    Cutter::Percentages(c.lowerArea, c.upperArea, left, right);
    EXPECT_EQ(left, c.left);
    EXPECT_EQ(right, c.right);
    // Progress and rating are fed with the computed percentages, not the expected ones, so the
    // three functions are tested as a chain. One wrong percentage can make the later checks fail
    // as well.
    EXPECT_EQ(HPManager::ProgressFor(left, right), c.progress);
    EXPECT_EQ(Carvelon::UI::SlicePercantage::RatingOf(left, right), c.rating);
}

INSTANTIATE_TEST_SUITE_P(Cuts, SliceShares, ::testing::ValuesIn(kShares),
                         [](const ::testing::TestParamInfo<ShareCase>& info) {
                             // The case name becomes part of the test name, so names in the table
                             // must be unique and made of letters and digits.
                             return std::string(info.param.name);
                         });

class SliceAssets : public EngineTest {
protected:
    // The asset directory is set through a static call and would outlast the test. Restoring it
    // here rather than at the end of a test also covers a test that an ASSERT cuts short.
    void TearDown() override {
        Resources::SetAssetDir(MINTLINE_ASSET_DIR);
        EngineTest::TearDown();
    }
};

TEST_F(SliceAssets, BrokenLevelFilesGiveNothingOrWhatTheyHold) {
    const auto dir = std::filesystem::temp_directory_path() / "mintline-slice-assets";
    std::filesystem::create_directories(dir / "slice");
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before LoadLevels reads it. It also truncates a file left by an earlier run.
    auto write = [&](const char* name, const char* text) { std::ofstream(dir / "slice" / name) << text; };
    // This text breaks off in the middle of a value and is not valid JSON. The next one is valid,
    // but has the key "level" where the loader needs "levels".
    write("garbage.json", "{\"levels\": [ {\"meshes\": ");
    write("nolevels.json", "{\"level\": []}");
    // The first level holds nothing but an unknown mesh. The second mixes an unknown mesh, a
    // rotation with a string in it, a bare number and one good entry, of which lemon and star must
    // survive.
    write("mixed.json", R"({"levels": [
        {"meshes": [{"mesh": "durian"}]},
        {"meshes": [{"mesh": "durian"}, {"mesh": "lemon", "rotation": [0, "x", 0]}, 7,
                    {"mesh": "star", "rotation": [10, 20, 30]}]}
    ]})");
    Resources::SetAssetDir(dir.string());
    EXPECT_EQ(slice_assets::LoadLevels("slice/missing"), nullptr);
    EXPECT_EQ(slice_assets::LoadLevels("slice/garbage"), nullptr);
    EXPECT_EQ(slice_assets::LoadLevels("slice/nolevels"), nullptr);
    auto mixed = slice_assets::LoadLevels("slice/mixed");
    ASSERT_TRUE(mixed);
    ASSERT_EQ(mixed->levels.size(), 1u) << "the level of unknown meshes only is left out";
    const auto& level = mixed->levels[0];
    EXPECT_EQ(level.name, "Level 1");
    ASSERT_EQ(level.meshes.size(), 2u);
    EXPECT_EQ(level.meshes[0].mesh->name, "lemon");
    // A bad rotation does not cost the mesh its place in the level; it comes in with a zero
    // rotation.
    EXPECT_EQ(level.meshes[0].rotation, Vector3{});
    EXPECT_EQ(level.meshes[1].rotation, (Vector3{10, 20, 30}));
    // durian stands once in each of the two levels, and each mention is logged, also in the level
    // that is then left out.
    EXPECT_EQ(Log::Count("Slice level mesh not found: durian"), 2u);
    std::filesystem::remove_all(dir);
}

TEST_F(SliceAssets, TheShippedLevelsAreThreeOfFruitBottlesAndBlocks) {
    auto levels = slice_assets::LoadLevels("slice/LevelsSettings");
    ASSERT_TRUE(levels);
    ASSERT_GE(levels->levels.size(), 3u);
    std::set<std::string> used;
    for (const auto& level : levels->levels)
        for (const auto& m : level.meshes) used.insert(m.mesh->name);
    for (const char* kind : {"apple", "wine", "ublock"}) EXPECT_TRUE(used.count(kind)) << kind;
    EXPECT_EQ(Log::Count("Slice"), 0u) << "no entry was dropped";
}

class ExlusiveRandomTest : public EngineTest {};

TEST_F(ExlusiveRandomTest, EveryPassHandsOutEachElementOnceAndTheFirstKeepsTheOrder) {
    Carvelon::ExlusiveRandom<int> r({1, 2, 3, 4, 5, 6});
    std::vector<int> first;
    for (int i = 0; i < 6; ++i) first.push_back(r.GetNext());
    EXPECT_EQ(first, (std::vector<int>{1, 2, 3, 4, 5, 6}));
    // One shuffle of six elements may by chance give back the same order, about once in 720. The
    // test therefore asks only that at least one of five passes differs.
    bool reordered = false;
    for (int pass = 0; pass < 5; ++pass) {
        std::vector<int> got;
        for (int i = 0; i < 6; ++i) got.push_back(r.GetNext());
        // This has to come before the sort, which would wipe out the order being compared. The
        // sorted copy can then be checked against the first pass because that one is ascending.
        reordered |= got != first;
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, first) << "pass " << pass;
    }
    EXPECT_TRUE(reordered) << "later passes are shuffled";
    // With no elements to hand out, GetNext gives a default value instead of failing.
    EXPECT_EQ(Carvelon::ExlusiveRandom<int>{}.GetNext(), 0);
}

// The slice scene, loaded and settled on its start screen.
class SliceScene : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_TRUE(SceneManager::LoadScene("Slice"));
        Frames(3);
        // A fatal failure in SetUp keeps gtest from running the test body, so the tests can use
        // these instances without checking them again.
        ASSERT_TRUE(Cutter::instance && LevelsManager::instance && HPManager::instance);
        cutter = Cutter::instance;
    }
    // Press and release fall in separate frames, so the game gets to see both. The call moves time
    // on by two frames, and while playing it is the release that cuts.
    static void Tap() {
        Input::PointerDown(0, {360, 640});
        Frames(1);
        Input::PointerUp(0, {360, 640});
        Frames(1);
    }
    // Taps to start and waits for the first object to be cuttable.
    void StartPlaying() {
        Tap();
        Seconds(0.6);
        // A failed ASSERT in a helper returns from the helper only; the calling test carries on.
        ASSERT_TRUE(cutter->canCut);
    }
    // Copies the object's z and leaves the knife's height alone. The object must already be in
    // place, so call this after StartPlaying or a finished cut.
    void AimAtObject() {
        cutter->cutter->SetLocalPosition(
            {0, cutter->cutter->localPosition().y, cutter->objectToSlice->transform()->localPosition().z});
    }
    // Cuts the current object through its middle and waits until the next one can be cut.
    void CutThrough() {
        AimAtObject();
        Tap();
        Seconds(2.5);
    }
    static Carvelon::UI::Finish* FinishPanel() { return FindObjectOfType<Carvelon::UI::Finish>(true); }
    Cutter* cutter = nullptr;
};

TEST_F(SliceScene, TheFirstTapStartsTheLevelWithItsFirstAuthoredObject) {
    EXPECT_FALSE(Carvelon::GameManager::isGameStarted);
    EXPECT_FALSE(cutter->objectToSlice->activeSelf());
    EXPECT_EQ(LevelsManager::s_levels.size(), 3u);
    StartPlaying();
    EXPECT_TRUE(Carvelon::GameManager::isGameStarted);
    EXPECT_EQ(cutter->objectMesh(), "apple");
    EXPECT_EQ(HPManager::maxProgress, 3 * HPManager::XpForSlicedObject);
    const float z = cutter->objectToSlice->transform()->localPosition().z;
    // Only the range is checked, because the object does not stand at one fixed z.
    EXPECT_GE(z, cutter->objectToSliceMinLocalPosZ);
    EXPECT_LE(z, cutter->objectToSliceMaxLocalPosZ);
}

TEST_F(SliceScene, AMissedCutLeavesTheObjectWholeAndLetsThePlayerCutAgain) {
    StartPlaying();
    GameObject* obj = cutter->objectToSlice;
    // Far beside the object (it stands within z -0.5..0.5, about 0.56 wide).
    cutter->cutter->SetLocalPosition({0, cutter->cutter->localPosition().y, cutter->maxCutterLocalPosZ});
    // Picks the rail end on the far side of the object. At z 0.3 the knife goes to the minimum
    // end; at -0.3 it stays at the maximum end set above.
    if (obj->transform()->localPosition().z > 0)
        cutter->cutter->SetLocalPosition({0, cutter->cutter->localPosition().y, cutter->minCutterLocalPosZ});
    Tap();
    EXPECT_FALSE(cutter->canCut) << "the knife is on its way down";
    Seconds(2.0);
    EXPECT_EQ(cutter->missedCuts, 1);
    EXPECT_EQ(cutter->cuts, 0);
    EXPECT_TRUE(cutter->canCut);
    EXPECT_TRUE(obj->activeSelf());
    EXPECT_EQ(cutter->objectMesh(), "apple");
    EXPECT_EQ(HPManager::currentProgress, 0);

    CutThrough();
    EXPECT_EQ(cutter->cuts, 1);
    EXPECT_GT(HPManager::currentProgress, 0);
    // The total equals the progress of this single cut, which shows that the miss added nothing.
    EXPECT_EQ(HPManager::currentProgress, HPManager::ProgressFor(cutter->lastLeft, cutter->lastRight));
    EXPECT_EQ(cutter->objectMesh(), "crate") << "the next object came in";
}

TEST_F(SliceScene, ACutShowsItsRatingAndSplitsTheObjectIntoTwoPiecesThatGoAway) {
    StartPlaying();
    AimAtObject();
    Tap();
    Seconds(0.9);  // the knife is through
    std::vector<MeshFilter*> pieces;
    FindObjectsOfType(pieces);
    int halves = 0;
    // rfind with start 0 can match only at the beginning of the name, so this is a prefix test.
    for (MeshFilter* f : pieces)
        if (f->gameObject()->name.rfind("ObjectToSlice_", 0) == 0) {
            ++halves;
            ASSERT_TRUE(f->mesh);
            EXPECT_EQ(f->mesh->subMeshCount(), 2);
        }
    EXPECT_EQ(halves, 2);
    EXPECT_FALSE(cutter->objectToSlice->activeSelf());
    auto* rating = FindObjectOfType<Carvelon::UI::SlicePercantage>(true);
    ASSERT_TRUE(rating && rating->text);
    // The text is the rating word, a line break and then the two percentages, as in "12/88". The
    // checks below split it at the break.
    const std::string shown = rating->text->text();
    const std::string numbers = std::to_string(cutter->lastLeft) + "/" + std::to_string(cutter->lastRight);
    EXPECT_EQ(shown.substr(shown.find('\n') + 1), numbers);
    // There is no branch for the bad list: a cut through the middle should come out near even, and
    // a bad word fails the test.
    const auto& words =
        Carvelon::UI::SlicePercantage::RatingOf(cutter->lastLeft, cutter->lastRight) == Rating::Awesome
            ? rating->awesome
            : rating->notBad;
    EXPECT_NE(std::find(words.begin(), words.end(), shown.substr(0, shown.find('\n'))), words.end()) << shown;
    Seconds(1.5);
    // Drops the pointers from the first search, since those pieces should be destroyed by now.
    pieces.clear();
    FindObjectsOfType(pieces);
    for (MeshFilter* f : pieces)
        EXPECT_NE(f->gameObject()->name.rfind("ObjectToSlice_", 0), 0u) << "pieces are gone";
}

TEST_F(SliceScene, AResetWhilePiecesFlyClearsThem) {
    StartPlaying();
    AimAtObject();
    Tap();
    Seconds(1.0);
    auto countPieces = [] {
        std::vector<MeshFilter*> filters;
        FindObjectsOfType(filters);
        return std::count_if(filters.begin(), filters.end(), [](MeshFilter* f) {
            return f->gameObject()->name.rfind("ObjectToSlice_", 0) == 0;
        });
    };
    // Makes sure the reset happens while both pieces exist; otherwise the zero afterwards would
    // prove nothing.
    ASSERT_EQ(countPieces(), 2);
    Carvelon::GameManager::instance->ResetGame();
    Frames(1);
    EXPECT_EQ(countPieces(), 0);
    EXPECT_FALSE(cutter->canCut);
    EXPECT_FALSE(cutter->objectToSlice->activeSelf());
}

TEST_F(SliceScene, ARatingFromTheBadListForALopsidedCut) {
    auto* rating = FindObjectOfType<Carvelon::UI::SlicePercantage>(true);
    ASSERT_TRUE(rating && rating->text);
    // Calls the panel directly, so no level has to be started and the percentages are fixed.
    rating->ShowRating(12, 88);
    const std::string shown = rating->text->text();
    // Without a line break, npos + 1 would wrap to 0 and the substr below would return the whole
    // text.
    ASSERT_NE(shown.find('\n'), std::string::npos);
    EXPECT_EQ(shown.substr(shown.find('\n') + 1), "12/88");
    const std::string word = shown.substr(0, shown.find('\n'));
    EXPECT_NE(std::find(rating->bad.begin(), rating->bad.end(), word), rating->bad.end()) << word;
}

TEST_F(SliceScene, DraggingSteersTheKnifeWithinItsRail) {
    StartPlaying();
    cutter->cutter->SetLocalPosition({0, cutter->cutter->localPosition().y, 0});
    Input::PointerDown(0, {200, 300});
    Frames(1);
    // 10 px to pass the drag threshold, then 100 px to the right over four frames.
    Input::PointerMove(0, {210, 300});
    Frames(1);
    // Taken after the threshold has been passed, so only the four steps of 25 px that follow
    // count. They add up to 100 px and move the knife by 0.1, or 0.001 per pixel.
    const float before = cutter->cutter->localPosition().z;
    for (int x = 235; x <= 310; x += 25) {
        Input::PointerMove(0, {static_cast<float>(x), 300});
        Frames(1);
    }
    EXPECT_NEAR(cutter->cutter->localPosition().z, before - 0.1f, 1e-4f) << "right moves the knife to -z";
    Frames(1);
    EXPECT_EQ(Carvelon::InputManager::horizontal, 0.0f) << "a frame without a drag moves nothing";
    // Another 2690 px to the right, worth about 2.69 units at that rate, which must end exactly at
    // the rail's minimum.
    for (int x = 400; x <= 3000; x += 200) {
        Input::PointerMove(0, {static_cast<float>(x), 300});
        Frames(1);
    }
    EXPECT_FLOAT_EQ(cutter->cutter->localPosition().z, cutter->minCutterLocalPosZ);
    Input::PointerUp(0, {3000, 300});
    Frames(1);
    EXPECT_FALSE(cutter->canCut) << "lifting the finger cuts";
}

TEST_F(SliceScene, ThePassedLevelPoursItsProgressIntoXpAndTapsWaitForIt) {
    // A start value other than zero shows that the pour adds to the stored xp rather than
    // replacing it.
    Prefs::SetInt("xp", 40);
    StartPlaying();
    CutThrough();
    CutThrough();
    // The last cut is made by hand because CutThrough waits 2.5 seconds, and the timing below
    // counts from a 2.0 second wait.
    AimAtObject();
    Tap();
    Seconds(2.0);  // the last pieces are gone and the finish screen is dimmed; the pour waits
    // Must be read before the pour, which drains currentProgress down to zero.
    const int earned = HPManager::currentProgress;
    EXPECT_EQ(cutter->cuts, 3);
    EXPECT_GT(earned, 0);
    Carvelon::UI::Finish* finish = FinishPanel();
    ASSERT_TRUE(finish);
    EXPECT_TRUE(finish->isVisible());
    // The next level is already stored when the finish screen shows, before any tap.
    EXPECT_EQ(Prefs::GetInt("level"), 1);

    // Mid-pour: part of the progress has moved, and a tap does nothing.
    Seconds(0.9);
    EXPECT_FALSE(finish->isHpFilled);
    const int xpMid = Prefs::GetInt("xp");
    EXPECT_GT(xpMid, 40);
    EXPECT_LT(xpMid, 40 + earned);
    // Nothing is lost or doubled on the way. With 150 earned, xp at 100 must leave 90 in progress,
    // since both sums are 190.
    EXPECT_EQ(HPManager::currentProgress + xpMid, 40 + earned);
    Tap();
    Seconds(1.2);
    EXPECT_TRUE(finish->isHpFilled);
    EXPECT_EQ(Prefs::GetInt("xp"), 40 + earned);
    EXPECT_EQ(HPManager::currentProgress, 0);
    EXPECT_TRUE(Carvelon::GameManager::isGameStarted) << "the early tap went nowhere";

    // Now a tap leads through the splash to the start screen of the next level.
    Tap();
    Seconds(1.2);
    EXPECT_FALSE(Carvelon::GameManager::isGameStarted);
    EXPECT_EQ(LevelsManager::currentLevelIndex, 1);
    EXPECT_FALSE(finish->isVisible());
    auto* start = FindObjectOfType<Carvelon::UI::Start>(true);
    ASSERT_TRUE(start && start->levelText && start->hpText);
    // The label counts from one while the stored index counts from zero, so index 1 reads as level
    // 2.
    EXPECT_EQ(start->levelText->text(), "level: 2");
    EXPECT_EQ(start->hpText->text(), "xp: " + std::to_string(40 + earned));
    StartPlaying();
    EXPECT_EQ(cutter->objectMesh(), "wine");
}

TEST_F(SliceScene, LevelsPastTheAuthoredOnesDrawFourOrFiveRandomObjectsFirstInOrder) {
    // The three authored levels have indices 0 to 2, so 3 is the first random one. The stored
    // value takes effect through ResetGame.
    Prefs::SetInt("level", 3);
    auto* gm = Carvelon::GameManager::instance;
    ASSERT_TRUE(gm);
    gm->ResetGame();
    LevelsManager* levels = LevelsManager::instance;
    ASSERT_TRUE(levels->IsRandomLevel());
    const auto& names = Carvelon::SliceMeshes::Names();
    std::vector<std::string> drawn;
    // TakeNext fills this in and returns false once the level has no objects left, which ends the
    // loop.
    Carvelon::MeshInfo info;
    while (levels->TakeNext(info)) drawn.push_back(info.mesh->name);
    ASSERT_TRUE(drawn.size() == 4 || drawn.size() == 5) << drawn.size();
    // The first random level follows the order of Names(), like the unshuffled first pass of
    // ExlusiveRandom.
    EXPECT_EQ(drawn,
              std::vector<std::string>(names.begin(), names.begin() + static_cast<long>(drawn.size())));

    std::set<int> counts;
    // 36 levels are enough that both object counts should turn up, and the set comparison below
    // also rejects any other count.
    for (int level = 4; level < 40; ++level) {
        Prefs::SetInt("level", level);
        gm->ResetGame();
        EXPECT_TRUE(levels->IsRandomLevel());
        counts.insert(levels->ObjectCount());
        EXPECT_EQ(HPManager::maxProgress, levels->ObjectCount() * HPManager::XpForSlicedObject);
    }
    EXPECT_EQ(counts, (std::set<int>{4, 5}));
}

}  // namespace
