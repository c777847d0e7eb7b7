// The print cycle: a first-start level 1 run headless, the timeline of one print, crediting
// values per level, dwell times and when a thickness change reaches the press.
#include <algorithm>
#include <cmath>
#include <functional>
#include <ostream>
#include <vector>

#include "fixture.h"
#include "framework/pooling/Poolable.h"
#include "line/Dollor.h"
#include "line/DollorSpawnMove.h"
#include "line/PrintMachine.h"
#include "shell/GameManager.h"
#include "wallet/SaveManager.h"

namespace {

class LineTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Prefs::SetInt("Level_map", 1);
    }
    // Loads a level scene and runs frames until its belt is filled.
    DollorSpawnMove* LoadLevel(int level) {
        Prefs::SetInt("Level_map", level);
        EXPECT_TRUE(SceneManager::LoadScene(level));
        Frames(1);
        DollorSpawnMove* line = DollorSpawnMove::instance;
        EXPECT_NE(line, nullptr);
        return line;
    }
    static std::int64_t Money() { return SaveManager::instance ? SaveManager::instance->MyMoney() : -1; }
};

}  // namespace

TEST_F(LineTest, FirstStartOfLevelOnePrintsTwoRowsAndCreditsOnePerNote) {
    DollorSpawnMove* line = LoadLevel(1);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->印刷列数量, 1);
    EXPECT_EQ(line->印刷行数量, 2);
    EXPECT_EQ(line->印刷高度, 1);
    // The initial spawn lays R + 10 rows, one column per frame.
    Frames(20);
    ASSERT_NE(PrintMachine::instance, nullptr);
    EXPECT_EQ(PrintMachine::instance->面板values临时, (std::vector<int>{1, 0}))
        << "one seal of 1 at row 1, column 1";
    EXPECT_EQ(static_cast<int>(line->白纸数量dollors.size()), 12);
    EXPECT_FALSE(line->spawing);

    // Run until the first print has taken its block.
    std::int64_t start = Money();
    int guard = 0;
    while (line->所有印刷完的钱组.empty() && guard++ < 120 * 10) Frames(1);
    ASSERT_FALSE(line->所有印刷完的钱组.empty()) << "no print within 10 s";
    EXPECT_EQ(line->所有印刷完的钱组.size(), 2u) << "two rows of one stack each";
    EXPECT_EQ(line->所有印刷完的钱组[0][0]->value, 1);
    EXPECT_EQ(line->所有印刷完的钱组[1][0]->value, 0) << "the row under the empty slot stays blank";

    // Let several prints pass: every credited stack earns exactly its one note of 1.
    Seconds(30);
    std::int64_t earned = Money() - start;
    EXPECT_GT(line->creditedStacks, 3);
    EXPECT_EQ(earned, line->creditedStacks) << "one per note, blank stacks never credited";
}

struct TimelineCase {
    float scale;
};

void PrintTo(const TimelineCase& c, std::ostream* os) { *os << "time scale " << c.scale; }

class PrintTimelineTest : public LineTest, public ::testing::WithParamInterface<TimelineCase> {};

TEST_P(PrintTimelineTest, OneStampingPrintFollowsItsTimeline) {
    DollorSpawnMove* line = LoadLevel(1);
    ASSERT_NE(line, nullptr);
    float scale = GetParam().scale;
    // The mode director puts the scale back to 1 every frame unless a speed-up holds it.
    if (GameManager::instance) GameManager::instance->SetEnabled(false);
    Time::SetTimeScale(scale);
    // Wait for the stop trigger.
    int guard = 0;
    while (!line->printing && guard++ < 120 * 20) Frames(1);
    ASSERT_TRUE(line->printing);
    double t0 = Time::time();
    Vector3 headStart = line->下压->localPosition();
    float printStart = line->printtrans->position().z;

    double pressAt = -1, printedAt = -1, carryAt = -1, hiddenAt = -1, handedAt = -1, cutAt = -1,
           restartAt = -1, cutMoveAt = -1;
    while (Time::time() - t0 < 6.0) {
        Frames(1);
        double t = Time::time() - t0;
        if (pressAt < 0 && line->下压->localPosition().y != headStart.y) pressAt = t;
        if (printedAt < 0 && !line->所有印刷完的钱组.empty() && line->所有印刷完的钱组[0][0]->被印刷了)
            printedAt = t;
        if (carryAt < 0 && line->printtrans->position().z != printStart) carryAt = t;
        if (hiddenAt < 0 && !line->tuiq->activeSelf()) hiddenAt = t;
        if (handedAt < 0 && !line->dollors.empty() && line->dollors[0] &&
            line->dollors[0]->transform()->parent() == line->cuttrans.get())
            handedAt = t;
        if (cutAt < 0 && !line->所有准备掉落的钱组.empty() && line->所有准备掉落的钱组[0][0]->dieing)
            cutAt = t;
        if (cutAt >= 0 && restartAt < 0 && !line->printing) restartAt = t;
        if (restartAt >= 0 && cutMoveAt < 0 && line->cutmoveing) cutMoveAt = t;
    }
    ASSERT_FLOAT_EQ(Time::timeScale(), scale);
    // Game-time checkpoints, within two frames of game time.
    const double tol = 2.0 / 120.0 * scale + 1e-6;
    const int R = 2;
    EXPECT_NEAR(pressAt, 0.5, tol);
    EXPECT_NEAR(printedAt, 0.72, tol);
    EXPECT_NEAR(carryAt, 0.92, tol);
    EXPECT_NEAR(hiddenAt, 1.52 + (R - 2) * 0.3, tol);
    EXPECT_NEAR(handedAt, 1.52 + 0.55, tol);
    EXPECT_NEAR(cutAt, 1.52 + 0.55 + 0.2, tol);
    // 0.16 x H - 0.3 is negative for H = 1: the conveyor restarts at the next frame.
    EXPECT_NEAR(restartAt, cutAt, tol);
    EXPECT_NEAR(cutMoveAt, restartAt + 0.68, tol);
}

INSTANTIATE_TEST_SUITE_P(Scales, PrintTimelineTest, ::testing::Values(TimelineCase{1.0f}, TimelineCase{2.0f}),
                         [](const auto& info) {
                             return "scale" + std::to_string(static_cast<int>(info.param.scale));
                         });

// Crediting through a director on its own: a stack of notes with a face value.
struct CreditCase {
    int level;
    int face;
    int incomeUpgrades;
    bool booster;
    int notes;
    std::int64_t expected;
};

void PrintTo(const CreditCase& c, std::ostream* os) {
    *os << "level " << c.level << ", face " << c.face << ", " << c.incomeUpgrades << " income upgrades"
        << (c.booster ? ", booster" : "") << ", " << c.notes << " notes: " << c.expected;
}

class CreditTest : public LineTest, public ::testing::WithParamInterface<CreditCase> {};

TEST_P(CreditTest, AStackCreditsFaceTimesLevelFactorTimesIncome) {
    const CreditCase& c = GetParam();
    Prefs::SetInt("Level_map", c.level);
    GameObject* go = GameObject::Create("line");
    go->AddComponent<SaveManager>();
    auto* line = go->AddComponent<DollorSpawnMove>();  // writes the level's first-entry keys
    Prefs::SetInt("addcash_time" + DollorSpawnMove::LevelMark(c.level), c.incomeUpgrades);
    Prefs::SetInt("incomebooster_time", 0);
    Prefs::SetString("Money", "0");
    line->技能2生效 = c.booster;
    std::vector<Ref<Dollor>> stack;
    for (int i = 0; i < c.notes; ++i) {
        auto* d = GameObject::Create("note")->AddComponent<Dollor>();
        d->value = c.face;
        d->被印刷了 = true;
        stack.emplace_back(d);
    }
    line->所有准备掉落的钱组 = {stack};
    line->掉落同组的钱(0);
    EXPECT_EQ(SaveManager::instance->MyMoney(), c.expected);
    line->掉落同组的钱(5);  // no such stack: only counted
    EXPECT_EQ(line->dropNums, 2);
    EXPECT_EQ(SaveManager::instance->MyMoney(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, CreditTest,
    ::testing::Values(CreditCase{1, 1, 0, false, 1, 1}, CreditCase{1, 10, 3, false, 1, 13},
                      CreditCase{1, 10, 3, true, 1, 26},
                      // (1 + 0.1 x 11) x 50 is 104.99999 in single precision.
                      CreditCase{1, 50, 11, false, 1, 104}, CreditCase{1, 5, 0, false, 4, 20},
                      CreditCase{2, 500, 0, false, 1, 500},  // level 2 notes carry 100 x the seal already
                      CreditCase{3, 20, 0, false, 1, 200000}, CreditCase{4, 2, 0, false, 1, 2000000}),
    [](const auto& info) {
        const CreditCase& c = info.param;
        return "level" + std::to_string(c.level) + "_face" + std::to_string(c.face) + "_income" +
               std::to_string(c.incomeUpgrades) + (c.booster ? "_booster" : "") + "_notes" +
               std::to_string(c.notes);
    });

TEST(DwellTime, ShrinksAsTheGridGrows) {
    struct Case {
        int n;
        float seconds;
    } cases[] = {{1, 12}, {23, 12}, {24, 9}, {119, 9}, {120, 7}, {500, 7}, {501, 5}};
    for (const Case& c : cases) EXPECT_EQ(DollorSpawnMove::DwellTime(c.n), c.seconds) << c.n;
}

TEST_F(LineTest, FaceIndexPerLevel) {
    GameObject* go = GameObject::Create("line");
    auto* line = go->AddComponent<DollorSpawnMove>();
    line->level = 1;
    EXPECT_EQ(line->GetIndexByValue(1), 0);
    EXPECT_EQ(line->GetIndexByValue(2), 1);
    EXPECT_EQ(line->GetIndexByValue(50000), 14);
    line->level = 2;
    EXPECT_EQ(line->GetIndexByValue(100), 0);
    EXPECT_EQ(line->GetIndexByValue(500), 2) << "a level-2 seal of 5 prints 500: entry 3";
    EXPECT_EQ(line->GetIndexByValue(50000), 8);
}

TEST_F(LineTest, AThicknessChangeReachesThePressOnlyWithNewPaper) {
    DollorSpawnMove* line = LoadLevel(1);
    ASSERT_NE(line, nullptr);
    Frames(20);
    // The upgrade changes the paper spawned from now on.
    line->印刷高度临时 = 4;
    Prefs::SetInt("mp_gao", 4);
    int guard = 0;
    while (line->所有印刷完的钱组.empty() && guard++ < 120 * 10) Frames(1);
    ASSERT_FALSE(line->所有印刷完的钱组.empty());
    EXPECT_EQ(line->所有印刷完的钱组[0].size(), 1u) << "old paper still has stacks of one";
    EXPECT_EQ(line->印刷高度, 1);
    // Keep printing until the first thick paper reaches the press.
    guard = 0;
    while (line->印刷高度 != 4 && guard++ < 120 * 120) Frames(1);
    EXPECT_EQ(line->印刷高度, 4) << "new paper arrived within two minutes";
    guard = 0;
    while (guard++ < 120 * 60) {
        Frames(1);
        if (!line->所有印刷完的钱组.empty() && line->所有印刷完的钱组[0].size() == 4u) break;
    }
    ASSERT_FALSE(line->所有印刷完的钱组.empty());
    EXPECT_EQ(line->所有印刷完的钱组[0].size(), 4u);
}

// A note keeps one body for all its uses: off and still while in the pool, on again (dynamic or
// kinematic) when it is cut, dropped or made a leader, falling from rest each time.
TEST_F(LineTest, AReturnedNoteKeepsItsBodyOffAndStillForItsNextUse) {
    GameObject* go = GameObject::Create("Note");
    go->transform()->SetPosition({0, 50, 0});
    go->AddComponent<BoxCollider>()->size = {0.3f, 0.02f, 0.15f};
    auto* note = go->AddComponent<Dollor>();
    note->value = 5;
    note->被印刷了 = true;
    note->掉落(100.0f, nullptr);
    Rigidbody* body = go->GetComponent<Rigidbody>();
    ASSERT_NE(body, nullptr);
    EXPECT_FALSE(body->isKinematic);
    Frames(60);
    ASSERT_LT(body->velocity().y, -2.0f) << "falls";

    note->OnKill();
    EXPECT_FALSE(body->enabled());
    EXPECT_EQ(body->velocity(), Vector3::zero());
    EXPECT_EQ(go->GetComponent<BoxCollider>()->attachedRigidbody(), nullptr);

    struct Use {
        const char* name;
        std::function<void()> act;
        bool kinematic;
    } uses[] = {
        {"cut loose", [&] { note->被切割瞬间(true); }, false},
        {"made a leader", [&] { note->设置为触发Leader(3); }, true},
    };
    for (const Use& u : uses) {
        SCOPED_TRACE(u.name);
        note->value = 5;
        float y = go->transform()->position().y;
        u.act();
        std::vector<Rigidbody*> bodies;
        go->GetComponents(bodies);
        EXPECT_EQ(bodies.size(), 1u) << "the same body again";
        EXPECT_TRUE(body->enabled());
        EXPECT_EQ(body->isKinematic.get(), u.kinematic);
        Frames(3);
        if (u.kinematic) {
            EXPECT_EQ(go->transform()->position().y, y);
        } else {
            EXPECT_GT(body->velocity().y, -1.0f) << "falls from rest, not with its old speed";
            EXPECT_LT(go->transform()->position().y, y);
        }
        note->OnKill();
    }
}
