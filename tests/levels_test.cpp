// The four level scenes: each starts from its first-entry grid and prints; the grid grows as the
// level's space upgrades say; the layout places the line around the grid (a new level 1, level 3
// with seven rows); the level-3 drum prints each row with its own seals; the camera distance
// follows the space upgrades; the level advance, its wrap from level 4 and the level shortcuts.
#include <cmath>
#include <ostream>
#include <utility>
#include <vector>

#include "fixture.h"
#include "platform/physics.h"
#include "line/Dollor.h"
#include "line/DollorSpawnMove.h"
#include "line/PrintMachine.h"
#include "platform/analytics.h"
#include "shell/GameManager.h"
#include "shell/SdkInit.h"
#include "wallet/SaveManager.h"

namespace {

// Each test writes saved values, loads a real level scene and then checks the line object, the
// scene and the stored keys. Saved values are the only way in: the line reads them while its scene
// starts, so a test must write them before calling LoadLevel, or reload afterwards. A scene load
// replaces the line object, so the old raw pointer is dead and tests fetch
// DollorSpawnMove::instance again. Time moves only through Frames and Seconds, which lets a test
// check what a call changes at once and what needs a few frames.
class LevelsTest : public EngineTest {
protected:
    // Both keys start at 1, which stands for a player who has been no further than level 1. Tests
    // about shortcuts or the wrap raise real_level themselves.
    void SetUp() override {
        EngineTest::SetUp();
        Prefs::SetInt("Level_map", 1);
        Prefs::SetInt("real_level", 1);
    }
    // Loads a level scene (its objects wake at the end of the frame) and starts it.
    static DollorSpawnMove* LoadLevel(int level) {
        // The stored level is written before the load so that it agrees with the scene. The scene
        // index equals the level number. The returned pointer holds only until the next scene
        // load.
        Prefs::SetInt("Level_map", level);
        // An EXPECT, because the ASSERT macros can only be used in functions returning void.
        // Callers check the returned pointer for null themselves.
        EXPECT_TRUE(SceneManager::LoadScene(level));
        Frames(2);
        return DollorSpawnMove::instance;
    }
    // Reads the stored grid as columns first (mp_lie), then rows (mp_hang), the order used by all
    // the case tables. The mark goes at the end of the key. It is empty for level 1, so that level
    // uses the bare names.
    static std::pair<int, int> Grid(int level) {
        const std::string mark = DollorSpawnMove::LevelMark(level);
        return {Prefs::GetInt("mp_lie" + mark), Prefs::GetInt("mp_hang" + mark)};
    }
    // -1 marks a missing save manager, so it can't be mistaken for an empty purse.
    static std::int64_t Money() { return SaveManager::instance ? SaveManager::instance->MyMoney() : -1; }
    // A missing transform gives -99 on each axis, far from every expected position, so the check
    // fails with a readable number instead of a crash.
    static Vector3 Local(const Ref<Transform>& t) { return t ? t->localPosition() : Vector3{-99, -99, -99}; }
    // A missing object counts as not shown. Only the object's own active flag is read, so a hidden
    // parent makes no difference.
    static bool Shown(const Ref<GameObject>& go) { return go && go->activeSelf(); }
};

// One row of the first-entry table. The face count leaves out the blank renderer, which the test
// adds itself.
struct FirstEntryCase {
    int level;
    int columns, rows;
    int faces;  // face renderers of the note template
    bool coin;
};

// GoogleTest finds this by argument type and uses it to describe the case in a failure message, so
// it has to stay in the same namespace as the struct.
void PrintTo(const FirstEntryCase& c, std::ostream* os) {
    *os << "level " << c.level << ": " << c.columns << " x " << c.rows << ", " << c.faces << " faces"
        << (c.coin ? ", coins" : "");
}

// LevelsTest already brings the test base class, so only the parameter interface is added;
// TestWithParam would bring in a second one.
class FirstEntryTest : public LevelsTest, public ::testing::WithParamInterface<FirstEntryCase> {};

TEST_P(FirstEntryTest, LevelStartsFromItsFirstEntryGridAndCreditsAPrintedStack) {
    const FirstEntryCase& c = GetParam();
    const std::string mark = DollorSpawnMove::LevelMark(c.level);
    DollorSpawnMove* line = LoadLevel(c.level);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(SceneManager::GetActiveScene().name, "Level_" + std::to_string(c.level));
    EXPECT_EQ(line->level, c.level);
    EXPECT_EQ(line->levelMark, mark);

    // The seven grid and upgrade keys, and the tutorial keys once.
    EXPECT_EQ(Grid(c.level), std::make_pair(c.columns, c.rows));
    EXPECT_EQ(Prefs::GetInt("mp_gao" + mark), 1);
    EXPECT_EQ(Prefs::GetInt("addone" + mark), 1);
    // These counters must be stored as 0, not merely absent, so presence is checked as well as the
    // value.
    for (const char* key : {"addspace", "mixtime", "addcash_time"}) {
        EXPECT_TRUE(Prefs::HasKey(key + mark)) << key;
        EXPECT_EQ(Prefs::GetInt(key + mark), 0) << key;
    }
    for (const char* key : {"teach_adddallor_1", "teach_mix", "teach_adddallor_2", "teach_addthink"}) {
        EXPECT_TRUE(Prefs::HasKey(key)) << key;
        EXPECT_EQ(Prefs::GetInt(key), 0) << key;
    }
    // Other levels' keys are their own.
    for (int other = 1; other <= 4; ++other)
        if (other != c.level) {
            // The column key alone is used as the sign that another level's set was written.
            EXPECT_FALSE(Prefs::HasKey("mp_lie" + DollorSpawnMove::LevelMark(other))) << other;
        }
    EXPECT_EQ(line->印刷列数量, c.columns);
    EXPECT_EQ(line->印刷行数量, c.rows);

    // The note template: blank plus one entry per face; coins on level 2.
    ASSERT_TRUE(line->poolableTemplate);
    Dollor* note = line->poolableTemplate->GetComponent<Dollor>();
    ASSERT_NE(note, nullptr);
    // The extra one is the blank: 15 faces on level 1 need 16 renderers, 9 on level 2 need 10.
    EXPECT_EQ(static_cast<int>(note->meshRenderers.size()), c.faces + 1);
    EXPECT_EQ(note->isCoin, c.coin);

    // It prints: within a minute a stack under a starting seal reaches the cash box.
    const std::int64_t start = Money();
    // A frame is 1/120 s, so 120 * 60 frames are one minute. The guard ends the loop if nothing is
    // ever credited, and the assert after it reports that.
    int guard = 0;
    while (line->creditedStacks == 0 && guard++ < 120 * 60) Frames(1);
    ASSERT_GT(line->creditedStacks, 0) << "no stack credited within a minute";
    Frames(2);
    const std::int64_t earned = Money() - start;
    EXPECT_GT(earned, 0);
    // The number of notes credited by now isn't fixed, so the test asks only for a whole multiple
    // of the level's face scale. Any count of notes worth 1 face each meets that.
    EXPECT_EQ(earned % DollorSpawnMove::FaceScale(c.level), 0) << "starting seals are worth 1 face each";
}

// The fields are level, columns, rows, faces and coins: {2, 2, 2, 9, true} is level 2 with a 2 x 2
// grid, 9 faces and coins. The lambda names the cases level1 to level4; such names must be unique
// and contain no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(Levels, FirstEntryTest,
                         ::testing::Values(FirstEntryCase{1, 1, 2, 15, false},
                                           FirstEntryCase{2, 2, 2, 9, true},
                                           FirstEntryCase{3, 1, 3, 15, false},
                                           FirstEntryCase{4, 2, 2, 15, false}),
                         [](const auto& info) { return "level" + std::to_string(info.param.level); });

TEST_F(LevelsTest, ALaterEntryKeepsTheStoredLine) {
    // This first load creates the level's keys, which makes the second load a later entry. The
    // values changed in between must survive it.
    LoadLevel(1);
    Prefs::SetInt("mp_hang", 5);
    Prefs::SetInt("mp_lie", 2);
    Prefs::SetInt("teach_mix", 1);
    DollorSpawnMove* line = LoadLevel(1);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(Grid(1), std::make_pair(2, 5));
    EXPECT_EQ(Prefs::GetInt("teach_mix"), 1) << "tutorial keys are written only when missing";
    EXPECT_EQ(line->印刷行数量, 5);
    EXPECT_EQ(line->印刷列数量临时, 2);
}

// ---- grid growth -----------------------------------------------------------------------------

struct GrowthCase {
    int level;
    // The first-entry grid is not in the list: level 1 starts at 1 x 2, so its list begins with
    // {1, 3}.
    std::vector<std::pair<int, int>> grids;  // (columns, rows) after each space upgrade
};

void PrintTo(const GrowthCase& c, std::ostream* os) {
    *os << "level " << c.level << ", " << c.grids.size() << " space upgrades";
}

class GridGrowthTest : public LevelsTest, public ::testing::WithParamInterface<GrowthCase> {};

TEST_P(GridGrowthTest, SpaceUpgradesGrowTheGridUpToTheLimit) {
    const GrowthCase& c = GetParam();
    const std::string mark = DollorSpawnMove::LevelMark(c.level);
    DollorSpawnMove* line = LoadLevel(c.level);
    ASSERT_NE(line, nullptr);
    // Enough to pay for every upgrade in the table. It is stored as text because it is far beyond
    // a 32-bit integer, though still within 64 bits.
    Prefs::SetString("Money", "900000000000000000");
    std::vector<std::pair<int, int>> seen;
    for (std::size_t i = 0; i < c.grids.size(); ++i) {
        // A Ref turns false once its object is destroyed, which a raw pointer can't show. It is
        // taken before the upgrade so that the level-3 reload can be detected.
        Ref<DollorSpawnMove> before = line;
        line->增加空间();
        // Read straight after the call and before any frame runs: the new grid is stored at once,
        // even on level 3 where the scene is rebuilt later.
        seen.push_back(Grid(c.level));
        if (c.level == 3) {
            // Level 3 starts again around the new grid.
            Frames(2);
            ASSERT_FALSE(before) << "level 3 reloads after a space upgrade";
            line = DollorSpawnMove::instance;
            ASSERT_NE(line, nullptr);
        }
        EXPECT_EQ(line->印刷行数量, seen.back().second);
        EXPECT_EQ(line->印刷列数量临时, seen.back().first);
        ASSERT_NE(PrintMachine::instance, nullptr);
        // One seal per cell, so the last level-1 grid of 3 x 7 needs 21 entries.
        EXPECT_EQ(PrintMachine::instance->面板values临时.size(),
                  static_cast<std::size_t>(seen.back().first * seen.back().second))
            << "seal grid rebuilt for the new grid";
    }
    EXPECT_EQ(seen, c.grids);
    // The loop buys one upgrade per listed grid, so each list must be exactly as long as its
    // level's limit: 7, 9, 4 and 6.
    EXPECT_EQ(Prefs::GetInt("addspace" + mark), DollorSpawnMove::SpaceLimit(c.level));

    // At the limit: "MAX", greyed, and a press changes nothing.
    line->刷新所有按钮状态();
    EXPECT_EQ(line->cashShowText[2]->text(), "MAX");
    EXPECT_TRUE(line->IsGreyed(DollorSpawnMove::kSpaceButton));
    const std::int64_t money = Money();
    // The event count is kept too, because a refused press must not report anything either.
    const int events = static_cast<int>(Analytics::Events().size());
    line->增加空间();
    // A level-3 reload takes two frames, so an unwanted one would have happened by the checks
    // below.
    Frames(2);
    EXPECT_EQ(Grid(c.level), c.grids.back());
    EXPECT_EQ(Money(), money);
    EXPECT_EQ(static_cast<int>(Analytics::Events().size()), events);
}

// Every step adds exactly one row or one column. Level 1 goes from 1 x 2 to 1 x 3 by a row, then
// to 2 x 3 by a column. A new step must keep to this and also needs the level's limit raised.
INSTANTIATE_TEST_SUITE_P(
    Levels, GridGrowthTest,
    ::testing::Values(GrowthCase{1, {{1, 3}, {2, 3}, {2, 4}, {2, 5}, {3, 5}, {3, 6}, {3, 7}}},
                      GrowthCase{2, {{3, 2}, {4, 2}, {4, 3}, {5, 3}, {5, 4}, {6, 4}, {6, 5}, {7, 5}, {7, 6}}},
                      GrowthCase{3, {{1, 4}, {2, 4}, {2, 5}, {3, 5}}},
                      GrowthCase{4, {{2, 3}, {3, 3}, {3, 4}, {4, 4}, {4, 5}, {5, 5}}}),
    [](const auto& info) { return "level" + std::to_string(info.param.level); });

// ---- layout ----------------------------------------------------------------------------------

TEST_F(LevelsTest, ANewLevelOneLineIsLaidOutAroundOneColumnOfTwoRows) {
    DollorSpawnMove* line = LoadLevel(1);
    ASSERT_NE(line, nullptr);
    Seconds(0.5);  // the press parts' 0.1 s moves
    // The back parts move -0.415 per row, so two rows give -0.83. The leading 2 in this group of
    // checks is the row count.
    EXPECT_FLOAT_EQ(Local(line->后边平台).z, 2 * -0.415f);
    EXPECT_FLOAT_EQ(Local(line->后边平台cashBox).z, 2 * -0.415f);
    EXPECT_FLOAT_EQ(Local(line->传送带).z, 2 * -0.02f - 0.307f);
    EXPECT_FLOAT_EQ(Local(line->传送带侧边).z, 2 * -0.415f + 2.169f);
    EXPECT_FLOAT_EQ(Local(line->后边平台).x, 0);
    EXPECT_FLOAT_EQ(line->前边平台->localScale().x, 1);
    EXPECT_FLOAT_EQ(line->出口->localScale().y, 1);
    EXPECT_FLOAT_EQ(line->you印刷杆->position().x, 1.307f);
    // The lift counts only the layers above the first, so a new line with height 1 has none.
    EXPECT_FLOAT_EQ(Local(line->下压gan).y, 0);
    EXPECT_FLOAT_EQ(Local(line->下压gan).z, 0);
    EXPECT_FLOAT_EQ(Local(line->脚本组件).z, -0.45f);
    ASSERT_EQ(line->cashBox.size(), 3u);
    EXPECT_TRUE(Shown(line->cashBox[0]));
    EXPECT_FALSE(Shown(line->cashBox[1]));
    EXPECT_FALSE(Shown(line->cashBox[2]));
    EXPECT_TRUE(Shown(line->cashBoxBuy[0]));
    EXPECT_FALSE(Shown(line->cashBoxBuy[1]));
    // Two platform extensions, one knife between the rows (knife style), no lasers.
    ASSERT_GE(line->objects->增加平台组.size(), 3u);
    // One extension per row and one cutter fewer than rows: two rows show two extensions and a
    // single knife.
    EXPECT_TRUE(Shown(line->objects->增加平台组[0]));
    EXPECT_TRUE(Shown(line->objects->增加平台组[1]));
    EXPECT_FALSE(Shown(line->objects->增加平台组[2]));
    EXPECT_TRUE(Shown(line->objects->切割刀组2[0]));
    EXPECT_FALSE(Shown(line->objects->切割刀组2[1]));
    for (auto& laser : line->objects->切割刀组) EXPECT_FALSE(Shown(laser));
    // The distance table is indexed by the number of space upgrades bought, here none, and level 1
    // adds 3.
    EXPECT_FLOAT_EQ(line->cameraTarget, line->长度方面[0] + 3);

    // A thicker stack lifts the press and the knife and stretches the exit.
    Prefs::SetString("Money", "100000");
    // One thickness upgrade takes the height from 1 to 4. The formulas below use height minus one,
    // so 3: the press rises 0.06, the exit scale becomes 1.15 and the knife stands at 0.49.
    line->增加厚度();
    Seconds(0.5);
    EXPECT_EQ(line->印刷高度临时, 4);
    EXPECT_NEAR(Local(line->下压gan).y, 0.02f * 3, 1e-5);
    EXPECT_NEAR(Local(line->下压pa).y, 0.02f * 3, 1e-5);
    EXPECT_FLOAT_EQ(line->出口->localScale().y, 3 * 0.05f + 1);
    EXPECT_FLOAT_EQ(Local(line->objects->切割刀[0]).y, 3 * 0.03f + 0.4f);
}

TEST_F(LevelsTest, LevelThreeWithSevenRowsLiftsThePressRodByHalfAUnitPlusTheStack) {
    const std::string m = DollorSpawnMove::LevelMark(3);
    // All seven keys are written before the load, so the level treats this as a later entry and
    // keeps them. The space upgrades on level 3 end at 3 x 5, so seven rows can only be set up
    // this way.
    Prefs::SetInt("mp_lie" + m, 1);
    Prefs::SetInt("mp_hang" + m, 7);
    Prefs::SetInt("mp_gao" + m, 10);
    Prefs::SetInt("addone" + m, 1);
    // The row count drives the layout, while this value picks the camera distance: entry 2 of the
    // table, checked at the end.
    Prefs::SetInt("addspace" + m, 2);
    Prefs::SetInt("mixtime" + m, 0);
    Prefs::SetInt("addcash_time" + m, 0);
    DollorSpawnMove* line = LoadLevel(3);
    ASSERT_NE(line, nullptr);
    Seconds(0.5);
    // Height 10 leaves 9 layers above the first: 0.5 + 0.18 = 0.68.
    EXPECT_NEAR(Local(line->下压gan).y, 0.5f + 0.02f * 9, 1e-5);
    // 5 is the seven rows less two, which agrees with the zero offset of the two-row line on level
    // 1. The result is 1.075.
    EXPECT_NEAR(Local(line->下压gan).z, 0.43f * 5 * 0.5f, 1e-5);
    EXPECT_FLOAT_EQ(Local(line->下压pa).y, 0) << "level 3 leaves the press plate";
    EXPECT_FLOAT_EQ(Local(line->后边平台).z, 7 * -0.415f);
    EXPECT_FLOAT_EQ(Local(line->隐藏墙体).z, 5 * 0.415f);
    // The index runs to 7 on purpose: the eighth extension must stay hidden with seven rows.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(Shown(line->objects->增加平台组[static_cast<std::size_t>(i)]), i < 7) << i;
    // Laser style on level 3: six lasers between seven rows.
    for (std::size_t i = 0; i < line->objects->切割刀组.size(); ++i)
        EXPECT_EQ(Shown(line->objects->切割刀组[i]), i < 6) << i;
    for (auto& knife : line->objects->切割刀组2) EXPECT_FALSE(Shown(knife));
    EXPECT_FLOAT_EQ(line->cameraTarget, line->长度方面[2] + 3);
}

TEST_F(LevelsTest, LevelTwoLayoutUsesItsNarrowColumns) {
    DollorSpawnMove* line = LoadLevel(2);
    ASSERT_NE(line, nullptr);
    Prefs::SetInt("mp_gao_2_", 5);
    // The layout is called directly, without a reload, so the live height is set along with the
    // stored one.
    line->印刷高度临时 = 5;
    line->更新相机位置和平台模型_level2();
    Seconds(0.5);
    // C = 2, R = 2, H = 5.
    EXPECT_FLOAT_EQ(Local(line->脚本组件).x, 0.215f + 0.25f);
    // The front platform widens by an extra factor of 1.08, giving 0.77, while the back one comes
    // to 0.75.
    EXPECT_FLOAT_EQ(line->前边平台->localScale().x, 0.25f * 1.08f + 0.5f);
    EXPECT_FLOAT_EQ(line->后边平台->localScale().x, 0.25f + 0.5f);
    EXPECT_FLOAT_EQ(Local(line->后边平台).z, 2 * -0.43f);
    EXPECT_FLOAT_EQ(line->侧边右->position().x, 0.43f - 0.174f);
    EXPECT_FLOAT_EQ(line->you印刷杆->position().x, 0.43f + 1.167f);
    // Four layers above the first give 1.2. The press below rises 0.05 per layer on this level, so
    // 0.2, against 0.02 per layer on level 1.
    EXPECT_FLOAT_EQ(line->出口->localScale().y, 4 * 0.05f + 1);
    EXPECT_NEAR(Local(line->下压gan).y, 0.05f * 4, 1e-5);
    EXPECT_NEAR(Local(line->objects->切割刀[0]).y, 4 * 0.046f - 0.2f, 1e-5);
    // Level 2 adds 3.5 to the table value where levels 1 and 3 add 3.
    EXPECT_FLOAT_EQ(line->cameraTarget, line->长度方面[0] + 3.5f);
}

// The cut frames' outline pieces have a layer of their own that meets only itself: neighbouring
// frames still remove the pieces they share, and nothing else on the line is offered to them.
TEST_F(LevelsTest, LevelTwoCutFramesMeetOnlyEachOther) {
    DollorSpawnMove* line = LoadLevel(2);  // 2 columns x 2 rows
    ASSERT_NE(line, nullptr);
    ASSERT_NE(PrintMachine::instance, nullptr);
    Seconds(0.5);
    const auto& frames = PrintMachine::instance->第二关切割刀;
    ASSERT_EQ(frames.size(), 4u);
    int pieces = 0;
    for (const auto& f : frames) {
        ASSERT_TRUE(f);
        for (Transform* t : f->transform()->children()) {
            EXPECT_EQ(t->gameObject()->layer(), CoinCutterCheck::kLayer) << t->gameObject()->path();
            ++pieces;
        }
    }
    // The outline of a 2 x 2 block has eight edges, two per frame. On the four inner borders the
    // pieces of both neighbours are gone.
    EXPECT_EQ(pieces, 8) << "each frame kept the two edges it shares with no neighbour";
    // True means the pair is ignored, so the frames can't touch anything on these layers.
    for (int layer : {0, Dollor::kLayerLine, Dollor::kLayerLeader, Dollor::kLayerFalling})
        EXPECT_TRUE(Physics::GetIgnoreLayerCollision(CoinCutterCheck::kLayer, layer)) << layer;
    // The layer must still meet itself, otherwise neighbouring frames would never find their
    // shared pieces.
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(CoinCutterCheck::kLayer, CoinCutterCheck::kLayer));
}

TEST_F(LevelsTest, TheCameraPullsBackWithEverySpaceUpgrade) {
    DollorSpawnMove* line = LoadLevel(1);
    ASSERT_NE(line, nullptr);
    ASSERT_TRUE(line->followCamera);
    Prefs::SetString("Money", "100000");
    line->增加空间();
    const float goal = line->长度方面[1] + 3;
    EXPECT_FLOAT_EQ(line->cameraTarget, goal);
    EXPECT_FLOAT_EQ(line->followCamera->offsetGoal.z, goal);
    // Each frame closes clamp(3 x dt, 0, 1) of the distance, dt in real time: at game speed 2
    // half a real second leaves 0.975^60 of it.
    if (GameManager::instance) GameManager::instance->SetEnabled(false);  // it resets the speed
    // Speed 2 tells real time from game time. With real time about 0.22 of the distance is left
    // after 60 frames; with game time each step would double and leave about 0.05.
    Time::SetTimeScale(2);
    const float before = goal - line->followCamera->offset.z;
    // The ratio below divides by this distance, so it must not be close to zero.
    ASSERT_GT(std::abs(before), 0.1f);
    Frames(60);
    const float after = goal - line->followCamera->offset.z;
    EXPECT_NEAR(after / before, std::pow(1.0f - 3.0f / 120.0f, 60.0f), 0.005f);
    // The time scale is global, so it goes back to normal for whatever runs next.
    Time::SetTimeScale(1);
}

TEST_F(LevelsTest, WithTheShowcaseOptionTheLineStepsAsideAndTheCameraComesCloser) {
    // The component is created before the first load because the line looks at its option while
    // starting. It stays alive through the scene loads that follow.
    GameObject* startup = GameObject::Create("SdkInit");
    auto* sdk = startup->AddComponent<SdkInit>();
    ASSERT_EQ(SdkInit::instance, sdk);
    sdk->GameOpt5 = 1;
    DollorSpawnMove* line = LoadLevel(2);
    ASSERT_NE(line, nullptr);
    EXPECT_FLOAT_EQ(line->transform()->localPosition().z, 0.17f);
    // The option takes 0.8 off the usual distance, so level 2 adds 2.7 and level 1 adds 2.2.
    EXPECT_FLOAT_EQ(line->cameraTarget, line->长度方面[0] + 3.5f - 0.8f);
    line = LoadLevel(1);
    ASSERT_NE(line, nullptr);
    EXPECT_FLOAT_EQ(line->transform()->localPosition().z, -0.25f);
    EXPECT_FLOAT_EQ(line->cameraTarget, line->长度方面[0] + 3.0f - 0.8f);

    // A space upgrade on level 3 marks the in-place reload for the start-up component.
    line = LoadLevel(3);
    ASSERT_NE(line, nullptr);
    EXPECT_FALSE(sdk->threeLevelNoPop);
    Prefs::SetString("Money", "100000000");
    line->增加空间();
    // Checked before any frame runs: the mark has to be in place before the scene is loaded again.
    EXPECT_TRUE(sdk->threeLevelNoPop);
    Frames(2);
    EXPECT_EQ(SceneManager::GetActiveScene().name, "Level_3");
    // Scene loads don't remove this object, so it is destroyed here to keep its option out of
    // later tests.
    Destroy(startup);
}

// ---- the level-3 drum ------------------------------------------------------------------------

TEST_F(LevelsTest, TheLevelThreeDrumPrintsEveryRowWithItsOwnSeals) {
    const std::string m = DollorSpawnMove::LevelMark(3);
    // Three rows, one column: seals 1, 5 and 2 from the front row back.
    Prefs::SetInt("addCashLevel" + m, 1);
    Prefs::SetInt("machinesave" + m, 1);
    Prefs::SetInt("MaxCashValue" + m, 5);
    // The key takes the row first, then the column. With one column the seal grid is simply the
    // rows in order, hence 1, 5, 2.
    Prefs::SetInt(PrintMachine::SealKey(1, 1, m), 1);
    Prefs::SetInt(PrintMachine::SealKey(2, 1, m), 5);
    Prefs::SetInt(PrintMachine::SealKey(3, 1, m), 2);
    DollorSpawnMove* line = LoadLevel(3);
    ASSERT_NE(line, nullptr);
    ASSERT_NE(PrintMachine::instance, nullptr);
    EXPECT_EQ(PrintMachine::instance->面板values临时, (std::vector<int>{1, 5, 2}));
    ASSERT_EQ(line->第三关传送点.size(), 8u);
    // Three prints in a row, each stack checked once the block is handed on.
    int prints = 0, guard = 0;
    bool wasPrinting = false;
    while (prints < 3 && guard++ < 120 * 60) {
        Frames(1);
        // Only the frame where printing turns on counts, so a print lasting many frames is checked
        // once. With one column there is one stack per row, and the first note's value shows which
        // seal printed it.
        if (line->printing && !wasPrinting) {
            ASSERT_EQ(line->所有印刷完的钱组.size(), 3u);
            std::vector<int> values;
            for (auto& stack : line->所有印刷完的钱组) values.push_back(stack.front()->value);
            EXPECT_EQ(values, (std::vector<int>{1, 5, 2})) << "print " << prints;
            ++prints;
        }
        wasPrinting = line->printing;
    }
    EXPECT_EQ(prints, 3);
    Seconds(10);
    // One print yields three stacks, so more than three means that stacks from at least two prints
    // reached the cash box.
    EXPECT_GT(line->creditedStacks, 3);
}

// ---- level advance ---------------------------------------------------------------------------

TEST_F(LevelsTest, NextLevelWithoutTheMoneyChangesNothing) {
    // Held as a Ref so that a reload of the same scene would show, even though the scene index
    // would still be 1.
    Ref<DollorSpawnMove> line = LoadLevel(1);
    ASSERT_TRUE(line);
    // One short of the level-1 price of 15000000.
    Prefs::SetString("Money", "14999999");
    line->NextLevel();
    // A load takes effect only after frames have run, so a wrongly started one would be visible
    // now.
    Frames(2);
    EXPECT_TRUE(line) << "the scene stays";
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex, 1);
    EXPECT_EQ(Prefs::GetInt("Level_map"), 1);
    EXPECT_EQ(Prefs::GetInt("real_level"), 1);
    EXPECT_EQ(Money(), 14999999);
    EXPECT_EQ(Analytics::Count("Click_Newmap"), 0);
    EXPECT_EQ(Analytics::Count("GoTo_NextLevel:1"), 0);
}

TEST_F(LevelsTest, NextLevelPaysSendsItsEventsAndLoadsTheNextLevel) {
    DollorSpawnMove* line = LoadLevel(1);
    ASSERT_NE(line, nullptr);
    // The price plus 7: the remainder shows that exactly the price was taken.
    Prefs::SetString("Money", "15000007");
    line->NextLevel();
    // Payment, keys and events are all settled inside the call. The scene itself changes only in
    // the frames after it, and then line is no longer valid.
    EXPECT_EQ(Money(), 7);
    EXPECT_EQ(Prefs::GetInt("Level_map"), 2);
    EXPECT_EQ(Prefs::GetInt("real_level"), 2);
    EXPECT_EQ(Analytics::Count("Click_Newmap"), 1);
    EXPECT_EQ(Analytics::Count("GoTo_NextLevel:1"), 1);
    Frames(2);
    EXPECT_EQ(SceneManager::GetActiveScene().name, "Level_2");
    ASSERT_NE(DollorSpawnMove::instance, nullptr);
    EXPECT_EQ(DollorSpawnMove::instance->level, 2);
    EXPECT_EQ(Grid(2), std::make_pair(2, 2));
}

TEST_F(LevelsTest, NextLevelFromLevelFourReturnsToLevelOneWithItsSavedLine) {
    // Level 1 as a player left it.
    LoadLevel(1);
    Prefs::SetInt("mp_lie", 2);
    Prefs::SetInt("mp_hang", 5);
    Prefs::SetInt("addspace", 4);
    // Level 1 has an empty mark, so the seal keys get an empty string.
    Prefs::SetInt(PrintMachine::SealKey(1, 1, ""), 20);
    Prefs::SetInt(PrintMachine::SealKey(1, 2, ""), 50);
    Prefs::SetInt("real_level", 4);
    DollorSpawnMove* line = LoadLevel(4);
    ASSERT_NE(line, nullptr);
    Prefs::SetString("Money", "680000000000001");
    line->NextLevel();
    EXPECT_EQ(Analytics::Count("GoTo_NextLevel:4"), 1);
    Frames(2);
    EXPECT_EQ(SceneManager::GetActiveScene().name, "Level_1");
    EXPECT_EQ(Prefs::GetInt("Level_map"), 1);
    // The two keys part here: the level to load wraps to 1, while real_level keeps counting from 4
    // to 5.
    EXPECT_EQ(Prefs::GetInt("real_level"), 5);
    EXPECT_EQ(Money(), 1);
    line = DollorSpawnMove::instance;
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->level, 1);
    EXPECT_EQ(Grid(1), std::make_pair(2, 5));
    EXPECT_EQ(line->印刷行数量, 5);
    EXPECT_EQ(line->印刷列数量临时, 2);
    ASSERT_NE(PrintMachine::instance, nullptr);
    // Five rows of two columns, stored row by row: index 0 is row 1 column 1, and index 1 is row 1
    // column 2.
    ASSERT_EQ(PrintMachine::instance->面板values临时.size(), 10u);
    EXPECT_EQ(PrintMachine::instance->面板values临时[0], 20);
    EXPECT_EQ(PrintMachine::instance->面板values临时[1], 50);
}

// ---- level shortcuts -------------------------------------------------------------------------

TEST_F(LevelsTest, AfterReachingLevelTwoLevelOneShowsTheShortcutInsteadOfTheAdvancePanel) {
    DollorSpawnMove* line = LoadLevel(1);
    ASSERT_NE(line, nullptr);
    ASSERT_TRUE(line->nextlCanvas);
    EXPECT_FALSE(Shown(line->goToLevel2Btn)) << "a new player has not been further";
    // Alpha only controls visibility. The other two flags decide whether the panel reacts and
    // whether it catches touches, so a hidden panel needs all three off or it could block the
    // buttons behind it.
    EXPECT_FLOAT_EQ(line->nextlCanvas->alpha, 1);
    EXPECT_TRUE(line->nextlCanvas->interactable);
    EXPECT_TRUE(line->nextlCanvas->blocksRaycasts);

    // The choice between shortcut and panel is made while the level starts, so the new value needs
    // a reload.
    Prefs::SetInt("real_level", 2);
    line = LoadLevel(1);
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(Shown(line->goToLevel2Btn));
    EXPECT_FLOAT_EQ(line->nextlCanvas->alpha, 0);
    EXPECT_FALSE(line->nextlCanvas->interactable);
    EXPECT_FALSE(line->nextlCanvas->blocksRaycasts);

    // The shortcut takes the player there without paying.
    Prefs::SetString("Money", "100");
    ASSERT_TRUE(line->goToLevel2Btn->GetComponent<Button>()->Press());
    Frames(2);
    EXPECT_EQ(SceneManager::GetActiveScene().name, "Level_2");
    EXPECT_EQ(Prefs::GetInt("Level_map"), 2);
    EXPECT_EQ(Money(), 100);
    // A shortcut moves only the current level; progress stays as it was.
    EXPECT_EQ(Prefs::GetInt("real_level"), 2);
}

TEST_F(LevelsTest, ShortcutsPerLevel) {
    Prefs::SetInt("real_level", 4);
    DollorSpawnMove* line = LoadLevel(3);
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(Shown(line->goToLevel3Btn));
    // The reference itself is tested, not Shown: the button must not exist here at all, which is
    // stricter than being hidden.
    EXPECT_FALSE(line->goToLevel2Btn) << "level 3 has only its own shortcut";
    line = LoadLevel(4);
    ASSERT_NE(line, nullptr);
    EXPECT_FALSE(line->goToLevel2Btn);
    EXPECT_FALSE(line->goToLevel3Btn);
    EXPECT_FLOAT_EQ(line->nextlCanvas->alpha, 1) << "level 4 always offers the advance";
}

}  // namespace
