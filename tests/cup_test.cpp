// The cup challenge: its rules (prize ladder, cost figures, coin counts, spacing, shuffles, arcs,
// prompt, camera depth), its level data, and whole rounds played headless through the director
// on the level scene's own cup scene: picks, pick again, remove one wrong cup, the reveals, the
// panels, the payouts, the coin shower, the events, the review prompt and the interstitials.
#include <algorithm>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "fixture.h"
#include "ads/Tip.h"
#include "ads/UpBtnsAdManager.h"
#include "platform/ads.h"
#include "platform/analytics.h"
#include "platform/application.h"
#include "platform/camera.h"
#include "platform/input.h"
#include "platform/physics.h"
#include "platform/ui.h"
#include "scenes/cup_assets.h"
#include "scenes/cup_scene.h"
#include "services/services.h"
#include "shell/GameManager.h"
#include "shell/SdkInit.h"
#include "sidegames/BallOrCashBag.h"
#include "sidegames/CashShow.h"
#include "sidegames/Cup.h"
#include "sidegames/CupChallenge.h"
#include "wallet/SaveManager.h"

// ---- rules -----------------------------------------------------------------------------------------

struct LadderCase {
    // Number of challenges passed so far. The cases run from -1 to 7 so that both sides of the
    // valid range are covered.
    int lev;
    std::int64_t prize;
    std::int32_t cost;
    std::int32_t coins;
};

// GoogleTest finds this overload through the argument's type and prints its text when a case
// fails, instead of dumping the raw bytes of the struct.
void PrintTo(const LadderCase& c, std::ostream* os) { *os << "after " << c.lev << " passes"; }

class PrizeLadder : public ::testing::TestWithParam<LadderCase> {};

// The prize is the stake shifted left by the passes, so five passes give 1000 << 5 = 32000. The
// cost is half the stake, doubled for each pass after the first: 500, 1000, 2000, 4000. The cost
// ladder ends at four passes while the prize ladder goes on to six, which is why the cases for 5
// and 6 pair a real prize with a cost of 100.
TEST_P(PrizeLadder, WithAStakeOfAThousand) {
    const LadderCase& c = GetParam();
    EXPECT_EQ(CupChallenge::Prize(1000, c.lev), c.prize);
    EXPECT_EQ(CupChallenge::Cost(1000, c.lev), c.cost);
    EXPECT_EQ(CupChallenge::获取获得数值掉落(c.lev), c.coins);
}

// Past the ladder every figure is a plain 100, not scaled by the stake.
INSTANTIATE_TEST_SUITE_P(Passes, PrizeLadder,
                         ::testing::Values(LadderCase{0, 100, 100, 100}, LadderCase{1, 2000, 500, 5},
                                           LadderCase{2, 4000, 1000, 10}, LadderCase{3, 8000, 2000, 15},
                                           LadderCase{4, 16000, 4000, 20}, LadderCase{5, 32000, 100, 32},
                                           LadderCase{6, 64000, 100, 32}, LadderCase{7, 100, 100, 100},
                                           LadderCase{-1, 100, 100, 100}),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores in a case
                             // name, so a minus sign from lev -1 would be rejected. Adding one
                             // keeps the number non-negative and the suffix says how to read it:
                             // lev -1 becomes "lev_0_minus_1".
                             return "lev_" + std::to_string(info.param.lev + 1) + "_minus_1";
                         });

// A shift done in 32 bits would lose the high part of these stakes. Here 3,000,000,000 << 1 gives
// 6,000,000,000, and << 6 gives 192,000,000,000.
TEST(CupRules, ThePrizeIsASixtyFourBitShift) {
    const std::int64_t stake = 3'000'000'000;  // past 32 bits
    EXPECT_EQ(CupChallenge::Prize(stake, 1), 6'000'000'000);
    EXPECT_EQ(CupChallenge::Prize(stake, 6), 192'000'000'000);
}

// The stake is turned into a float first, then multiplied by 0.5 and by the power of two, and the
// result is cut to an int32. Large stakes therefore lose precision, and results past the int32
// range collapse to the smallest integer instead of wrapping or saturating upwards.
TEST(CupRules, CostFiguresAreSinglePrecisionTruncatedToThirtyTwoBits) {
    // 16777217 has no float: it becomes 16777216 before the halving.
    EXPECT_EQ(CupChallenge::Cost(16'777'217, 1), 8'388'608);
    EXPECT_EQ(CupChallenge::Cost(999, 1), 499) << "499.5 truncated";
    EXPECT_EQ(CupChallenge::Cost(536'870'912, 4), std::numeric_limits<std::int32_t>::min())
        << "2^29 x 0.5 x 8 = 2^31 is past the range: the smallest 32-bit integer, as +infinity gives";
    // Rounding up to 2^29 happens before the multiplication, so the result is 2^29 x 0.5 x 4 =
    // 2^30, one of the largest powers of two that still fits.
    EXPECT_EQ(CupChallenge::Cost(536'870'911, 3), 1'073'741'824) << "float(2^29 - 1) is 2^29";
    // The largest int64 rounds to 2^63 as a float. Times 0.5 and 8 that is 2^65, far out of range,
    // and it must give the same smallest integer as a result that overflows by just one.
    EXPECT_EQ(CupChallenge::Cost(std::numeric_limits<std::int64_t>::max(), 4),
              std::numeric_limits<std::int32_t>::min());
}

// Counts from 2 to 10 have a spacing that shrinks as the row grows, down to 0.6. Counts outside
// that range, such as 0, 1 and 11, fall back to a spacing of 1.0 for cups and balls alike.
TEST(CupRules, SpacingTablesEndAtTenObjects) {
    struct Case {
        int n;
        float cup, ball;
    } cases[] = {{2, 1.3f, 1.0f},  {3, 1.0f, 0.9f}, {4, 0.85f, 0.8f}, {5, 0.7f, 0.7f}, {6, 0.6f, 0.6f},
                 {10, 0.6f, 0.6f}, {1, 1.0f, 1.0f}, {11, 1.0f, 1.0f}, {0, 1.0f, 1.0f}};
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(CupChallenge::通过数量获取杯子间距(c.n), c.cup) << c.n;
        EXPECT_FLOAT_EQ(CupChallenge::通过数量获取小球间距(c.n), c.ball) << c.n;
    }
    // A centred row: three cups at -1, 0, 1; two balls at -0.5, 0.5.
    EXPECT_FLOAT_EQ(CupChallenge::RowX(0, 3, 1.0f), -1.0f);
    // The position is the index minus half of (count - 1), times the spacing: (2 - 1) x 1.0 = 1
    // for the last of three, and (1 - 0.5) x 1.0 = 0.5 for the second of two.
    EXPECT_FLOAT_EQ(CupChallenge::RowX(2, 3, 1.0f), 1.0f);
    EXPECT_FLOAT_EQ(CupChallenge::RowX(1, 2, 1.0f), 0.5f);
}

// The shuffle works in place and must return a permutation. The empty and one-item lists are
// checked apart because they have nothing to swap and must come back unchanged.
TEST(CupRules, OutOfOrderKeepsEveryItemAndLeavesOneAlone) {
    // A fixed seed makes the shuffles below repeatable from run to run.
    Random::InitState(7);
    std::vector<int> one{42};
    CupChallenge::OutOfOrder(one);
    EXPECT_EQ(one, std::vector<int>{42});
    std::vector<int> none;
    CupChallenge::OutOfOrder(none);
    EXPECT_TRUE(none.empty());

    std::vector<int> list{0, 1, 2, 3, 4, 5, 6, 7};
    // One shuffle may legally give back the sorted order, so a change is asked for somewhere in
    // twenty rounds, not in each of them.
    bool moved = false;
    for (int round = 0; round < 20; ++round) {
        CupChallenge::OutOfOrder(list);
        std::vector<int> sorted = list;
        std::sort(sorted.begin(), sorted.end());
        // Sorting a copy and comparing it with the original values catches lost and duplicated
        // items at once. The list itself stays shuffled and feeds the next round.
        ASSERT_EQ(sorted, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
        moved = moved || list != sorted;
    }
    EXPECT_TRUE(moved);
}

// Both arcs move in a straight line from a to b and add a bump of 4 x height x t x (1 - t), which
// is zero at both ends and equals the height halfway. Throw adds it to y and Throw2 to z: at t =
// 0.5 the z of Throw2 is -0.5 + (-0.5) = -1.
TEST(CupRules, ArcsBumpTheirAxisAndClampTheWay) {
    const Vector3 a{0, 0, 0}, b{2, 0, -1};
    EXPECT_EQ(CupChallenge::Throw(a, b, 0.65f, 0.5f), (Vector3{1, 0.65f, -0.5f}));
    EXPECT_EQ(CupChallenge::Throw2(a, b, -0.5f, 0.5f), (Vector3{1, 0, -1.0f}));
    EXPECT_EQ(CupChallenge::Throw(a, b, 0.65f, 1.0f), b);
    EXPECT_EQ(CupChallenge::Throw2(a, b, 0.5f, 0.0f), a);
    // Past the end the way stays at the end; the bump does not.
    Vector3 past = CupChallenge::Throw(a, b, 1.0f, 1.5f);
    // With t = 1.5 the straight part is held at b, so x is 2. The bump still uses the raw t and
    // gives 4 x 1 x 1.5 x (1 - 1.5) = -3, so a caller that wants the arc to end on b must stop at
    // t = 1.
    EXPECT_FLOAT_EQ(past.x, 2.0f);
    EXPECT_FLOAT_EQ(past.y, -3.0f);
}

// Channels are written as two upper-case hex digits with leading zeros, so 9 becomes "09". The
// flag decides whether alpha is appended.
TEST(CupRules, ColoursAsHexDigits) {
    EXPECT_EQ(CupChallenge::Color2Hex(Color::FromBytes(235, 64, 9), false), "EB4009");
    EXPECT_EQ(CupChallenge::Color2Hex(Color::FromBytes(235, 64, 9, 128), true), "EB400980");
    // Channels are clamped to 0..1 before scaling, so 2 gives FF and -1 gives 00. A half is 127.5
    // and is rounded up to 128, which is 80 in hex.
    EXPECT_EQ(CupChallenge::Color2Hex(Color{2, -1, 0.5f, 1}, false), "FF0080");
}

// ---- level data ------------------------------------------------------------------------------------

TEST(CupLevelData, TheShippedChallengesKeepTheirInvariantsAndGetHarder) {
    // Registration has to come first: the level data below is loaded by resource path.
    cup_assets::RegisterAll();
    const std::vector<float> depths = cup_assets::CameraDepths();
    const auto& colors = cup_assets::BallColors();
    const std::vector<int> order = cup_assets::ColorOrder();
    ASSERT_EQ(colors.size(), cup_assets::BallColorNames().size());
    // Holds the previous challenge for the comparisons below. It is empty on the first turn, so
    // challenge 1 is checked against its own limits only.
    std::shared_ptr<CupChallengeData> before;
    for (int n = 1; n <= CupChallenge::kChallenges; ++n) {
        auto data =
            Resources::LoadShared<CupChallengeData>("CupChallenge/LevelData/" + std::to_string(n) + "/1");
        ASSERT_TRUE(data) << n;
        EXPECT_GE(data->cupNums, 2);
        EXPECT_LE(data->cupNums, 10);
        EXPECT_LE(data->ballNums, data->cupNums) << n;
        // The cup count is used directly as an index into the depths, so the table needs one entry
        // more than the largest count. A count equal to the size would read past its end.
        EXPECT_LT(static_cast<std::size_t>(data->cupNums), depths.size()) << "a camera depth per cup count";
        ASSERT_GE(order.size(), static_cast<std::size_t>(data->ballNums));
        // The colour order holds indexes into the colour table. The entries a challenge can use,
        // one per ball, must all point inside it.
        for (int i = 0; i < data->ballNums; ++i) EXPECT_LT(static_cast<std::size_t>(order[i]), colors.size());
        if (before) {
            EXPECT_GE(data->cupNums, before->cupNums) << n;
            EXPECT_GE(data->ballNums, before->ballNums) << n;
            // Swap counts must rise strictly and the swap time below must fall strictly, whereas
            // the cup and ball counts may repeat from one challenge to the next.
            EXPECT_GT(data->捣乱次数, before->捣乱次数) << n;
            EXPECT_LT(data->运动快慢, before->运动快慢) << "swaps get quicker at " << n;
        }
        before = data;
    }
    // The first colour in the order is the one a round with a single ball gets, and the prompt
    // test relies on it being White.
    EXPECT_EQ(cup_assets::BallColorNames()[static_cast<std::size_t>(order[0])], "White");
}

struct BadDataCase {
    const char* name;
    const char* json;
    const char* field;  // named in the error line
};

void PrintTo(const BadDataCase& c, std::ostream* os) { *os << c.name; }

class CupBadLevelData : public EngineTest, public ::testing::WithParamInterface<BadDataCase> {};

// A bad value must yield no data at all, not data with a default filled in, and log one line that
// starts with the file's name and goes on with the field at fault.
TEST_P(CupBadLevelData, IsRefusedNamingTheField) {
    const BadDataCase& c = GetParam();
    auto data = cup_assets::ParseLevelData(nlohmann::json::parse(c.json), "assets/x.json");
    EXPECT_FALSE(data);
    EXPECT_EQ(Log::Count(std::string("assets/x.json: ") + c.field), 1u);
}

// The arguments are string literals that the compiler joins into one JSON text. Passing "3"
// therefore writes a number, while passing "\"3\"" writes a JSON string, which is how the
// text_swaps case gets a value of the wrong type.
#define CUP_FIELDS(cups, balls, swaps, pause, move, cover)                                               \
    "{\"cupNums\": " cups ", \"ballNums\": " balls ", \"捣乱次数\": " swaps ", \"捣乱时间间隔\": " pause \
    ", \"运动快慢\": " move ", \"杯子遮挡时间\": " cover "}"

INSTANTIATE_TEST_SUITE_P(
    Files, CupBadLevelData,
    ::testing::Values(
        BadDataCase{"one_cup", CUP_FIELDS("1", "1", "3", "0.1", "0.4", "0.4"), "cupNums"},
        BadDataCase{"eleven_cups", CUP_FIELDS("11", "1", "3", "0.1", "0.4", "0.4"), "cupNums"},
        BadDataCase{"half_a_ball", CUP_FIELDS("3", "1.5", "3", "0.1", "0.4", "0.4"), "ballNums"},
        BadDataCase{"no_ball", CUP_FIELDS("3", "0", "3", "0.1", "0.4", "0.4"), "ballNums"},
        BadDataCase{"text_swaps", CUP_FIELDS("3", "1", "\"3\"", "0.1", "0.4", "0.4"), "捣乱次数"},
        BadDataCase{"negative_pause", CUP_FIELDS("3", "1", "3", "-0.1", "0.4", "0.4"), "捣乱时间间隔"},
        BadDataCase{"instant_swap", CUP_FIELDS("3", "1", "3", "0.1", "0", "0.4"), "运动快慢"},
        BadDataCase{"missing_cover",
                    "{\"cupNums\": 3, \"ballNums\": 1, \"捣乱次数\": 3, "
                    "\"捣乱时间间隔\": 0.1, \"运动快慢\": 0.4}",
                    "杯子遮挡时间"},
        BadDataCase{"not_an_object", "[3, 1]", "(file)"}),
    [](const auto& info) { return std::string(info.param.name); });

// The parser checks fields one at a time and does not compare balls with cups. This also pins down
// that zero swaps and a zero pause are accepted, unlike a zero swap time, which the bad-data cases
// refuse.
TEST(CupLevelData, MoreBallsThanCupsIsData) {
    auto data =
        cup_assets::ParseLevelData(nlohmann::json::parse(CUP_FIELDS("2", "3", "0", "0", "0.3", "0.3")), "f");
    ASSERT_TRUE(data) << "refused at the tap, not when read";
    EXPECT_EQ(data->cupNums, 2);
    EXPECT_EQ(data->ballNums, 3);
    EXPECT_EQ(data->捣乱次数, 0);
}

// ---- rounds --------------------------------------------------------------------------------------

namespace {

// A level scene's cup challenge without the line: a ready publisher, the director, the
// advertising service, the wallet with its money counter under a "UIRoot" canvas, a main camera
// (so the payout's fly effect runs), and the cup scene as the level scenes build it.
class CupRound : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Saved before anything below changes the service configuration, so that TearDown can put
        // it back for the next test.
        baseline_ = services::Baseline();
        Application::SetPlatform(RuntimePlatform::Desktop);
        Screen::SetSize(720, 1280);
        SdkInit::headlessLevelsStandAlone = true;
        // Stored before the wallet component is created. The money checks count from this balance:
        // 49000 after a paid entry, 50000 after a free one.
        Prefs::SetString("Money", "50000");
        Prefs::SetInt("Level_map", 1);
        GameObject::Create("Sdk")->AddComponent<SdkInit>();
        services::SetSdkReady();
        GameObject* main = GameObject::Create("Main Camera");
        main->tag = "MainCamera";
        main->AddComponent<Camera>();
        Canvas* ui = UI::CreateCanvas("UIRoot", {1080, 1920}, 0.5f);
        ui->gameObject()->tag = "UIRoot";
        uiRoot = ui->rectTransform();
        GameObject* managers = GameObject::Create("Managers");
        wallet = managers->AddComponent<SaveManager>();
        wallet->moneyText = UI::CreateText("MoneyText", uiRoot, {400, 100}, "");
        // The counter lies on the same canvas the taps go through. An element that takes the
        // pointer would swallow a tap, as the test with a tap over the interface shows.
        wallet->moneyText->raycastTarget = false;
        UI::RectOf(wallet->moneyText)->SetAnchoredPosition({0, 880});
        gm = managers->AddComponent<GameManager>();
        ads = managers->AddComponent<UpBtnsAdManager>();
        // Covers the whole canvas, as the tap area of the line does. Entering a challenge must
        // switch it off and leaving must bring it back.
        playfield = UI::CreateImage("Playfield", uiRoot, {1080, 1920})->gameObject();
        cup_scene::Build(gm, wallet, ads);
        // Stands in for the line's decision: entry is granted at the current stake. The handler
        // reads the member when it is called, so a test can change the stake as long as it does so
        // before entering.
        gm->cupEntryRequested.Add([this](CupEntryRequest& r) {
            r.allowed = true;
            r.price = stake;
        });
        // The challenge is looked up only after the new components have had two frames to run.
        Frames(2);
        cc = CupChallenge::instance;
        ASSERT_TRUE(cc);
        ASSERT_TRUE(SdkInit::instance && SdkInit::instance->initok);
    }
    // A test may end with an ad still up, and game time stands still under a video, so the time
    // scale is set back here. Otherwise a scale of zero could carry over into the next test.
    void TearDown() override {
        EngineTest::TearDown();
        services::Configure(baseline_);
        Time::SetTimeScale(1.0f);
    }

    // An empty reference counts as hidden. The state in the hierarchy is used, so an active object
    // under an inactive parent is hidden as well.
    static bool Shown(const Ref<GameObject>& go) { return go && go->activeInHierarchy(); }
    std::int64_t Money() const { return wallet->MyMoney(); }
    // Counts the direct children of the canvas by name; each match adds one because a bool
    // converts to 1.
    int FlyIcons() const {
        int n = 0;
        for (Transform* t : uiRoot->children()) n += t->gameObject()->name == "FlyCash";
        return n;
    }
    // Steps one frame at a time, 120 to the second, and tests the condition before each step, so a
    // condition that already holds costs no frames. The last test decides the result: with 3
    // seconds it gives up after 360 frames and returns false if the condition still fails.
    template <class F>
    bool RunUntil(F done, double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 120) && !done(); ++i) Frames(1);
        return done();
    }
    // Press and release get a frame each, so that both are seen as separate input states.
    void Tap(Vector2 at) {
        Input::PointerDown(0, at);
        Frames(1);
        Input::PointerUp(0, at);
        Frames(1);
    }
    // Laid out, tapped, covered and shuffled: the cups may be picked.
    void ToThePick() {
        // The order matters: a tap before the balls are laid out would not start the round. The
        // first cup's flag then stands for the whole row being open for picking.
        ASSERT_TRUE(RunUntil([this] { return cc->clickToStart; }, 10)) << "laid out";
        Tap({360, 200});
        ASSERT_TRUE(RunUntil([this] { return cc->cupsAll[0] && cc->cupsAll[0]->canClick; }, 30))
            << "shuffled";
    }
    // Picks and waits for the judgement (the reaction comes 1.2 s after the press).
    void Pick(int index) {
        // A negative index means that no fitting cup was found, and must not reach PressCup.
        ASSERT_GE(index, 0);
        // Calls the pick directly, without the pointer, so that tests do not depend on where a cup
        // stands on screen. The wait of 1.3 s ends just after the judgement.
        cc->PressCup(index);
        Seconds(1.3);
    }
    void Pass() {
        ToThePick();
        Pick(cc->RightCup());
        // Passing the last challenge brings up the result panel in place of the next-level panel,
        // so either one ends the wait.
        ASSERT_TRUE(RunUntil([this] { return Shown(cc->下一关面板) || Shown(cc->胜利失败面板); }, 3));
    }
    void Continue() { ASSERT_TRUE(Click("CupUI/NextPanel/Card/Continue")); }
    // Gives false when the object is missing, has no button, or the button does not take the
    // press. Tests assert on it, so a renamed or blocked button shows up at the click and not at
    // some later check.
    bool Click(const char* path) {
        GameObject* go = GameObject::Find(path);
        Button* b = go ? go->GetComponent<Button>() : nullptr;
        return b && b->Press();
    }
    // Loses the challenge: a wrong pick, and the pick again refused when it is offered.
    void Lose() {
        ToThePick();
        Pick(cc->WrongCup());
        // Whether the wrong pick is offered again depends on how many cups are left, so both
        // panels are accepted here and the offer is declined only when it is up.
        ASSERT_TRUE(RunUntil([this] { return Shown(cc->再选一次) || Shown(cc->胜利失败面板); }, 4));
        if (Shown(cc->再选一次)) {
            ASSERT_TRUE(Click("CupUI/ChooseAgain/Card/NoThanks"));
        }
        ASSERT_TRUE(RunUntil([this] { return Shown(cc->胜利失败面板); }, 4));
    }
    // Inside this class the method hides the component type of the same name, which is why the
    // type is written with a leading ::.
    std::string Text(const char* path) {
        GameObject* go = GameObject::Find(path);
        ::Text* t = go ? go->GetComponent<::Text>() : nullptr;
        // A marker that differs from an empty string, so a missing object is not mistaken for a
        // blank text.
        return t ? t->text() : "<none>";
    }

    services::Config baseline_;
    RectTransform* uiRoot = nullptr;
    SaveManager* wallet = nullptr;
    GameManager* gm = nullptr;
    UpBtnsAdManager* ads = nullptr;
    CupChallenge* cc = nullptr;
    GameObject* playfield = nullptr;
    // Price of the entry and base of the prizes. A free entry leaves the wallet alone but still
    // counts its prizes from this amount.
    std::int64_t stake = 1000;
};

}  // namespace

// Follows the money through a full run: 50000 - 1000 at the entry, then a prize that doubles with
// each pass to 32000, paid once at the end for a balance of 81000.
TEST_F(CupRound, AWonRunPaysThirtyTwoStakesOnOk) {
    gm->GoToCupChallenge();
    EXPECT_EQ(Money(), 49000);
    EXPECT_EQ(cc->allNeedBase, 1000);
    EXPECT_FALSE(playfield->activeSelf()) << "the line's tap area is put away";
    for (int pass = 1; pass <= 5; ++pass) {
        Pass();
        // The prize on offer is replaced at each pass, not added up: 2000, 4000, 8000, 16000,
        // 32000.
        EXPECT_EQ(cc->当前获得的钱, 1000 << pass);
        if (pass < 5) {
            EXPECT_TRUE(Shown(cc->下一关面板));
            Continue();
            EXPECT_EQ(Analytics::Count("Next_Level" + std::to_string(pass)), 1);
        }
    }
    // The level counter goes one past the last challenge after the fifth pass.
    EXPECT_EQ(cc->curLevel, 6);
    EXPECT_TRUE(Shown(cc->胜利失败面板));
    EXPECT_EQ(Text("CupUI/ResultPanel/Card/Headline"), "You Win!");
    EXPECT_EQ(Text("CupUI/ResultPanel/Card/Line"), "You passed all");
    EXPECT_EQ(Text("CupUI/ResultPanel/Card/Challenges"), "5 challenges !");
    EXPECT_EQ(Text("CupUI/ResultPanel/Card/Prize"), "$32K");
    EXPECT_EQ(cc->显示双倍领取的钱text->text(), "64K");
    EXPECT_TRUE(Shown(cc->cashIcon));
    EXPECT_FALSE(Shown(cc->cryIcon));
    EXPECT_TRUE(Shown(cc->haveMoneyShow));
    EXPECT_FALSE(Shown(cc->noMoneyShow));
    // Index 4 is the fifth challenge. With the run over, its marker must be off in the top bar and
    // in the panel.
    EXPECT_FALSE(cc->topX2Showicon[4]->activeSelf());
    EXPECT_FALSE(cc->panelX2Showicon2[4]->activeSelf());
    Seconds(4);
    EXPECT_EQ(cc->coinsInBank(), 5 + 10 + 15 + 20 + 32) << "every shower of the run stays in the bank";

    ASSERT_TRUE(Click("CupUI/ResultPanel/Card/HaveMoney/OK"));
    EXPECT_FALSE(Shown(cc->胜利失败面板)) << "the button hides its panel";
    // The number of flying icons varies between runs, so only its range is checked.
    EXPECT_GE(FlyIcons(), 15);
    EXPECT_LE(FlyIcons(), 19);
    // This wait and the 0.1 s one below bracket the payout at 0.9 s: nothing at 0.85 s, all of it
    // at 0.95 s.
    Seconds(0.85);
    EXPECT_EQ(Money(), 49000) << "paid 0.9 s after the button";
    Seconds(0.1);
    EXPECT_EQ(Money(), 49000 + 32000);
    // The number in the event is the count of challenges passed, not the one being played: 5 here,
    // 0 for a loss at the first and 2 for a loss at the third.
    EXPECT_EQ(Analytics::Count("Click_Settlement:5"), 1);
    EXPECT_EQ(Prefs::GetInt("乐观评价_1"), 1) << "the review prompt: more than three challenges reached";
    Seconds(0.5);
    EXPECT_FALSE(gm->cuping);
    EXPECT_EQ(cc->coinsInBank(), 0) << "emptied with the scene";
    EXPECT_TRUE(playfield->activeSelf());
    EXPECT_EQ(cc->cupsAll.size(), 0u);
}

// The double claim takes the place of the OK button: the money comes only once the video is
// closed, and its own event is sent instead of the settlement event.
TEST_F(CupRound, TheDoubleClaimPaysSixtyFourStakesAfterItsVideo) {
    gm->GoToCupChallengeFree();
    for (int pass = 1; pass <= 5; ++pass) {
        Pass();
        if (pass < 5) Continue();
    }
    ASSERT_TRUE(Click("CupUI/ResultPanel/Card/HaveMoney/DoubleClaim"));
    Frames(2);
    EXPECT_FALSE(Shown(cc->胜利失败面板)) << "hidden when the video starts";
    // Hiding the panel is not the payment; the balance must not move while the video is still up.
    EXPECT_EQ(Money(), 50000);
    ASSERT_TRUE(services::CloseAd());
    Frames(2);
    Seconds(1.0);
    EXPECT_EQ(Money(), 50000 + 64000);
    EXPECT_EQ(Analytics::Count("RewardVideo_DoubleClaim"), 1);
    EXPECT_EQ(Analytics::Count("Click_Settlement:5"), 0);
}

TEST_F(CupRound, TheVideosRemoveAWrongCupAndPickAgain) {
    // In test mode the round uses the cup, ball and swap counts set on the challenge itself in
    // place of those in the level data, so they must be set before entering.
    cc->testMode = true;
    cc->杯子数量 = 5;
    cc->小球数量 = 1;
    cc->捣乱次数 = 1;
    gm->GoToCupChallengeFree();
    ToThePick();
    // The removal button appears 0.7 s after the prompt, so this wait ends just after it.
    Seconds(0.8);
    ASSERT_TRUE(Shown(cc->移除一个错误));

    // Without fill the click is still accepted, but no video can play. The removal must stay
    // available, ready for the second try below.
    services::SetFill(AdKind::Rewarded, false);
    ASSERT_TRUE(Click("CupUI/RemoveWrong"));
    Frames(2);
    EXPECT_EQ(cc->当前查看答案次数, 0) << "no video, nothing removed";
    EXPECT_TRUE(Shown(cc->移除一个错误));

    services::SetFill(AdKind::Rewarded, true);
    ASSERT_TRUE(Click("CupUI/RemoveWrong"));
    Frames(2);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.0f) << "game time stands still under the video";
    EXPECT_EQ(cc->当前查看答案次数, 0) << "paid on close";
    ASSERT_TRUE(services::CloseAd());
    Frames(2);
    EXPECT_EQ(cc->当前查看答案次数, 1);
    EXPECT_EQ(Analytics::Count("RewardVideo_RemoveWrong"), 1);
    int opened = 0;
    for (const Ref<Cup>& cup : cc->cupsAll) opened += cup->opened;
    // The removal must open one cup and no more.
    EXPECT_EQ(opened, 1);

    Pick(cc->WrongCup());
    // Of five cups, one was removed and one was picked wrongly, which leaves three closed, enough
    // for the offer to appear.
    ASSERT_TRUE(RunUntil([this] { return Shown(cc->再选一次); }, 2));
    ASSERT_TRUE(Click("CupUI/ChooseAgain/Card/PickAgain"));
    Frames(2);
    EXPECT_FALSE(Shown(cc->再选一次)) << "hidden when the video starts";
    ASSERT_TRUE(services::CloseAd());
    Frames(2);
    EXPECT_EQ(Analytics::Count("RewardVideo_TryAgain"), 1);
    EXPECT_TRUE(Shown(cc->tipToFindText));
    // Picking again frees the closed cups only. The removed cup and the wrongly picked one stay
    // out of play.
    for (const Ref<Cup>& cup : cc->cupsAll) EXPECT_EQ(cup->canClick, !cup->opened);
    Pick(cc->RightCup());
    // A right pick after a bought second try counts as a normal pass.
    EXPECT_EQ(cc->curLevel, 2);
}

TEST_F(CupRound, ALossAtTheFirstChallengePaysNothing) {
    // A prize left from an earlier run must not be paid, not even doubled.
    cc->当前获得的钱 = 8000;
    gm->GoToCupChallenge();
    Lose();
    EXPECT_EQ(Text("CupUI/ResultPanel/Card/Headline"), "Game Over");
    EXPECT_EQ(Text("CupUI/ResultPanel/Card/Line"), "You failed at");
    EXPECT_EQ(Text("CupUI/ResultPanel/Card/Challenges"), "challenge:1");
    EXPECT_EQ(Text("CupUI/ResultPanel/Card/Prize"), "$0");
    EXPECT_FALSE(Shown(cc->cashIcon));
    EXPECT_TRUE(Shown(cc->cryIcon));
    EXPECT_FALSE(Shown(cc->haveMoneyShow)) << "no double claim without a prize";
    EXPECT_TRUE(Shown(cc->noMoneyShow));
    EXPECT_FALSE(cc->topX2Showicon[0]->activeSelf());
    EXPECT_EQ(cc->coinsInBank(), 0);
    ASSERT_TRUE(Click("CupUI/ResultPanel/Card/NoMoney/OK"));
    EXPECT_EQ(FlyIcons(), 0);
    // The wait runs well past the 0.9 s at which a prize would be paid, so an unchanged balance
    // shows that none was on its way.
    Seconds(2);
    EXPECT_EQ(Money(), 49000);
    EXPECT_EQ(Analytics::Count("Click_Settlement:0"), 1);
    EXPECT_FALSE(gm->cuping);
}

// Two passes secure 1000 << 2 = 4000, and losing the third challenge does not take it away.
TEST_F(CupRound, ALossAtTheThirdChallengePaysFourStakes) {
    gm->GoToCupChallenge();
    Pass();
    Continue();
    Pass();
    Continue();
    Lose();
    EXPECT_EQ(Text("CupUI/ResultPanel/Card/Challenges"), "challenge:3");
    EXPECT_EQ(Text("CupUI/ResultPanel/Card/Prize"), "$4K");
    EXPECT_TRUE(Shown(cc->haveMoneyShow));
    EXPECT_FALSE(cc->panelX2Showicon[2]->activeSelf());
    ASSERT_TRUE(Click("CupUI/ResultPanel/Card/HaveMoney/OK"));
    EXPECT_GE(FlyIcons(), 15);
    Seconds(1);
    EXPECT_EQ(Money(), 49000 + 4000);
    EXPECT_EQ(Prefs::GetInt("乐观评价_1"), 0) << "three challenges reached: no review prompt";
    EXPECT_EQ(Analytics::Count("Click_Settlement:2"), 1);
}

TEST_F(CupRound, TheNextLevelPanelShowsThePrizeTheCostAndFiveCoins) {
    gm->GoToCupChallengeFree();
    Pass();
    EXPECT_EQ(Text("CupUI/NextPanel/Card/Prize"), "$2K");
    EXPECT_EQ(Text("CupUI/NextPanel/Card/Cost"), "cost:500");
    EXPECT_FALSE(Shown(cc->topBar));
    // After one second all five coins have dropped but none has come to rest. The falling and the
    // landed checks depend on this moment and on the further three seconds below.
    Seconds(1);
    EXPECT_EQ(cc->coinsInBank(), 5);
    EXPECT_TRUE(cc->panelX2Showicon[1]->activeSelf()) << "the second challenge is next";
    EXPECT_FALSE(cc->panelX2Showicon[0]->activeSelf());
    // Index 0 is the challenge just passed and index 2 is one still ahead of the next, so the two
    // carry different sprites.
    EXPECT_EQ(cc->panelX2ShowImg[0]->sprite, cc->threeTypeImgs[1]);
    EXPECT_EQ(cc->panelX2ShowImg[2]->sprite, cc->threeTypeImgs[2]);
    for (Transform* coin : cc->pigCashParent->children())
        EXPECT_FALSE(coin->GetComponent<Rigidbody>()->isKinematic) << "still falling";
    Seconds(3);
    EXPECT_NEAR(cc->panrlBar->fillAmount, 0.25f, 0.02f);
    for (Transform* coin : cc->pigCashParent->children()) {
        EXPECT_TRUE(coin->GetComponent<Rigidbody>()->isKinematic) << "landed coins lie still";
        EXPECT_GT(coin->position().y, cc->pigSpawnPos->position().y - 2.2f) << "in the bank, above its floor";
    }
    Continue();
    EXPECT_FALSE(Shown(cc->下一关面板));
    EXPECT_TRUE(Shown(cc->topBar));
    EXPECT_EQ(cc->curLevel, 2);
    EXPECT_EQ(Analytics::Count("Next_Level1"), 1);
    // The second challenge has two balls, which is what makes the prompt name a colour.
    ToThePick();
    EXPECT_EQ(cc->杯子数量, 3);
    EXPECT_EQ(cc->小球数量, 2);
    // Searching backwards from position 0 can match only at the start of the text, so this is a
    // test for the prefix.
    EXPECT_TRUE(cc->text->text().rfind("Find the <color=\"#", 0) == 0) << cc->text->text();
}

TEST_F(CupRound, AStakePastThirtyTwoBitsReadsAsItsCostFigure) {
    // Set before entering, since the price is read at the entry. The free entry is used because
    // the wallet's 50000 could not cover it.
    stake = 5'000'000'000;
    gm->GoToCupChallengeFree();
    Pass();
    EXPECT_EQ(Text("CupUI/NextPanel/Card/Prize"), "$10B");
    EXPECT_EQ(Text("CupUI/NextPanel/Card/Cost"), "cost:2.5B");
}

// Stopping on the next-level panel pays what two passes have secured, 4000, and then ends the run.
TEST_F(CupRound, StoppingPaysTheSecuredPrizeWithoutASettlementEvent) {
    gm->GoToCupChallenge();
    Pass();
    Continue();
    Pass();
    ASSERT_TRUE(Click("CupUI/NextPanel/Card/Stop"));
    EXPECT_FALSE(Shown(cc->下一关面板));
    Seconds(1);
    EXPECT_EQ(Money(), 49000 + 4000);
    // All possible pass counts are checked, so an event sent with an unexpected number would be
    // caught too.
    for (int n = 0; n <= 5; ++n) EXPECT_EQ(Analytics::Count("Click_Settlement:" + std::to_string(n)), 0);
    EXPECT_EQ(Prefs::GetInt("乐观评价_1"), 0) << "only OK and the double claim ask for a review";
}

// The stored preference is what holds the event back, so a second run in the same install must
// leave the count at one. The loss in between is just the quickest way to finish a run.
TEST_F(CupRound, FirstEnterIsSentOncePerInstall) {
    gm->GoToCupChallengeFree();
    EXPECT_EQ(Analytics::Count("FirstEnter_cupchallenge"), 1);
    EXPECT_EQ(Prefs::GetInt("FirstEnter_cupchallenge"), 1);
    Lose();
    ASSERT_TRUE(Click("CupUI/ResultPanel/Card/NoMoney/OK"));
    Seconds(2);
    gm->GoToCupChallengeFree();
    EXPECT_EQ(cc->curLevel, 1);
    EXPECT_EQ(Analytics::Count("FirstEnter_cupchallenge"), 1);
}

TEST_F(CupRound, PressesCountOnlyOnceTheCupsStopAndOnlyOnACup) {
    gm->GoToCupChallengeFree();
    ASSERT_TRUE(RunUntil([this] { return cc->clickToStart; }, 10));
    Tap({360, 200});
    ASSERT_TRUE(RunUntil([this] { return cc->moveing; }, 1));
    Seconds(2.6);  // the shuffle is under way
    for (int i = 0; i < static_cast<int>(cc->cupsAll.size()); ++i) {
        // The position is asked for anew for each cup because the cups are moving and the taps
        // themselves take frames. The direct call afterwards shows that the pick itself refuses,
        // not just the pointer handling.
        Tap({static_cast<float>(cc->CupScreenX(i)), static_cast<float>(cc->CupScreenY(i))});
        cc->PressCup(i);
    }
    for (const Ref<Cup>& cup : cc->cupsAll) EXPECT_FALSE(cup->opened);
    EXPECT_FALSE(cc->oping);
    ASSERT_TRUE(RunUntil([this] { return cc->cupsAll[0]->canClick; }, 10));
    Tap({360, 100});  // the table's edge: no cup
    // At 120 frames to the second this is about 1.7 s, longer than the 1.2 s a judgement takes, so
    // a pick made by mistake would have shown by now.
    Frames(200);
    EXPECT_FALSE(cc->oping);
    // The pointer going down on the right cup's collider picks it.
    const int right = cc->RightCup();
    Tap({static_cast<float>(cc->CupScreenX(right)), static_cast<float>(cc->CupScreenY(right))});
    // The cup opens at the press itself; only the judgement comes later.
    EXPECT_TRUE(cc->cupsAll[static_cast<std::size_t>(right)]->opened);
    for (const Ref<Cup>& cup : cc->cupsAll) EXPECT_FALSE(cup->canClick) << "one pick";
    Seconds(1.3);
    EXPECT_EQ(cc->curLevel, 2);
}

// With one ball the other cups cover nothing. Picking one must be judged as wrong and not skipped
// for having no ball to compare.
TEST_F(CupRound, AnEmptyCupIsAWrongPick) {
    gm->GoToCupChallengeFree();
    ToThePick();
    ASSERT_EQ(cc->小球数量, 1);
    int empty = -1;
    for (std::size_t i = 0; i < cc->cupsAll.size(); ++i)
        if (!cc->cupsAll[i]->hideball) empty = static_cast<int>(i);
    ASSERT_GE(empty, 0);
    Pick(empty);
    EXPECT_EQ(cc->当前选择次数, 1);
    // A wrong pick adds to the picks made but leaves the challenge number where it was.
    EXPECT_EQ(cc->curLevel, 1);
    EXPECT_TRUE(cc->oping);
}

// The pick-again offer and the removal limit, on laid-out rounds of three and five cups.
struct OfferCase {
    const char* name;
    int cups;
    int removals;  // before the wrong picks
    int wrongs;
    bool offered;  // the pick-again panel after the last wrong pick
};

void PrintTo(const OfferCase& c, std::ostream* os) { *os << c.name; }

class CupOffers : public CupRound, public ::testing::WithParamInterface<OfferCase> {};

// The offer appears while at least two cups stay closed, the right one and one wrong one: cups -
// removals - wrong picks >= 2. Five cups with three wrong picks leave 2 and offer; five with two
// removals and two wrong picks leave 1 and lose.
TEST_P(CupOffers, PickAgainWhileWrongPicksAndRemovalsLeaveACupToSpare) {
    const OfferCase& c = GetParam();
    cc->testMode = true;
    cc->杯子数量 = c.cups;
    cc->小球数量 = 2;
    cc->捣乱次数 = 2;
    gm->GoToCupChallengeFree();
    ToThePick();
    for (int k = 0; k < c.removals; ++k) {
        // Calls the reward of the video directly. The event is sent from within that method, so it
        // is counted here even though no video played.
        cc->移除一个错误答案();
        EXPECT_EQ(Analytics::Count("RewardVideo_RemoveWrong"), k + 1);
    }
    for (int w = 0; w < c.wrongs; ++w) {
        Pick(cc->WrongCup());
        // The last wrong pick is left unanswered, because what follows it is what the case checks.
        if (w + 1 < c.wrongs) {
            ASSERT_TRUE(RunUntil([this] { return Shown(cc->再选一次); }, 2));
            cc->再选一次杯子();  // the video's reward
            EXPECT_FALSE(Shown(cc->再选一次));
            EXPECT_TRUE(Shown(cc->tipToFindText));
        }
    }
    // Together with the 1.3 s inside Pick this gives the offer time to appear. The longer wait
    // below covers the loss path, where the reveal comes before the result.
    Seconds(1.1);
    EXPECT_EQ(Shown(cc->再选一次), c.offered);
    Seconds(2.5);
    EXPECT_EQ(Shown(cc->胜利失败面板), !c.offered) << "lost: the right cup is revealed, then the result";
    if (!c.offered) {
        EXPECT_TRUE(cc->cupsAll[static_cast<std::size_t>(cc->RightCup())]->opened);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cups, CupOffers,
    ::testing::Values(OfferCase{"three_cups_first_wrong_pick_offers", 3, 0, 1, true},
                      OfferCase{"three_cups_second_wrong_pick_loses", 3, 0, 2, false},
                      OfferCase{"three_cups_after_a_removal_one_wrong_pick_loses", 3, 1, 1, false},
                      OfferCase{"five_cups_three_wrong_picks_offer", 5, 0, 3, true},
                      OfferCase{"five_cups_fourth_wrong_pick_loses", 5, 0, 4, false},
                      OfferCase{"five_cups_two_removals_two_wrong_picks_lose", 5, 2, 2, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct RemovalCase {
    int cups;
    int offers;  // removals after which the button comes back
};

void PrintTo(const RemovalCase& c, std::ostream* os) { *os << c.cups << " cups"; }

class CupRemovals : public CupRound, public ::testing::WithParamInterface<RemovalCase> {};

// With three cups there are two wrong ones, so the first removal leaves one and the button stays
// away. With five there are four: it returns after the first and second removal, with 3 and 2
// left, and not after the third.
TEST_P(CupRemovals, TheRemovalComesBackWhileTwoWrongCupsStayClosed) {
    const RemovalCase& c = GetParam();
    cc->testMode = true;
    cc->杯子数量 = c.cups;
    cc->小球数量 = 1;
    cc->捣乱次数 = 1;
    gm->GoToCupChallengeFree();
    ToThePick();
    Seconds(0.8);
    ASSERT_TRUE(Shown(cc->移除一个错误)) << "offered 0.7 s after the prompt";
    int removed = 0;
    // The cup count bounds the loop, so a button that kept coming back would fail the count below
    // instead of running forever.
    while (Shown(cc->移除一个错误) && removed < c.cups) {
        // Read before the removal, which opens this cup; asked afterwards, the answer would be
        // another cup.
        const int wrong = cc->WrongCup();
        cc->移除一个错误答案();
        ++removed;
        EXPECT_FALSE(Shown(cc->移除一个错误));
        EXPECT_TRUE(cc->cupsAll[static_cast<std::size_t>(wrong)]->opened);
        EXPECT_TRUE(cc->cupsAll[static_cast<std::size_t>(wrong)]->canClick) << "its flag is left alone";
        // Gives the button time to come back before the loop looks at it again.
        Seconds(1.3);
    }
    // The first removal is the one offered at the start, and each return of the button allows one
    // more: 0 + 1 for three cups and 2 + 1 for five.
    EXPECT_EQ(removed, c.offers + 1);
    EXPECT_FALSE(cc->cupsAll[static_cast<std::size_t>(cc->RightCup())]->opened);
    EXPECT_GE(cc->WrongCup(), 0) << "a wrong cup is left closed";
}

INSTANTIATE_TEST_SUITE_P(Cups, CupRemovals, ::testing::Values(RemovalCase{3, 0}, RemovalCase{5, 2}),
                         [](const auto& info) { return std::to_string(info.param.cups) + "_cups"; });

TEST_F(CupRound, PromptsNameTheTargetColourWithTwoBallsOrMore) {
    cc->testMode = true;
    cc->杯子数量 = 3;
    cc->小球数量 = 1;
    gm->GoToCupChallengeFree();
    ASSERT_TRUE(RunUntil([this] { return cc->clickToStart; }, 10));
    EXPECT_EQ(cc->PromptText(), "Find the ball!");
    auto* only = cc->ballsAll[0]->GetComponent<BallOrCashBag>();
    EXPECT_EQ(only->colorStr, "White") << "one ball keeps the colour order";
    EXPECT_TRUE(only->imRightOne);

    // Changes the count and lays out the round again without leaving the challenge, so both prompt
    // forms are checked in one run.
    cc->小球数量 = 2;
    cc->Init(100);
    ASSERT_TRUE(RunUntil([this] { return cc->clickToStart; }, 10));
    ASSERT_EQ(cc->ballsAll.size(), 2u);
    auto* target = cc->ballsAll[static_cast<std::size_t>(cc->rightBallIndex)]->GetComponent<BallOrCashBag>();
    // With two balls the indexes are 0 and 1, so 1 minus the right one is the other.
    auto* other =
        cc->ballsAll[static_cast<std::size_t>(1 - cc->rightBallIndex)]->GetComponent<BallOrCashBag>();
    EXPECT_TRUE(target->imRightOne);
    EXPECT_FALSE(other->imRightOne);
    EXPECT_NE(target->colorStr, other->colorStr);
    // With a shared material, painting one ball would repaint the other, and the colour shown
    // would no longer match the one the prompt names.
    EXPECT_EQ(target->ren->material()->color, target->color) << "each ball has its own material";
    EXPECT_EQ(cc->PromptText(), "Find the <color=\"#" + CupChallenge::Color2Hex(target->color, false) +
                                    "\"><size=78>" + target->colorStr + "</size></color> ball!");
}

// The bag takes the place of the ball in the same list, so hiding, shuffling and judging follow
// the usual path with it as the only target.
TEST_F(CupRound, TheCashBagVariantHidesTheBagAsTheOneTarget) {
    cc->扣钱 = true;
    gm->GoToCupChallengeFree();
    ToThePick();
    EXPECT_EQ(cc->小球数量, 1);
    ASSERT_EQ(cc->ballsAll.size(), 1u);
    EXPECT_EQ(cc->ballsAll[0].get(), cc->curCashBag.get());
    auto* label = cc->curCashBag->GetComponent<CashShow>();
    ASSERT_TRUE(label && label->label);
    // The label shows what passing this challenge is worth: 1000 << 1 = 2000.
    EXPECT_EQ(label->value(), "$2K");
    EXPECT_FALSE(label->label->gameObject()->activeSelf()) << "covered with its bag";
    Pick(cc->RightCup());
    EXPECT_TRUE(label->label->gameObject()->activeInHierarchy()) << "shown again with its bag";
    EXPECT_EQ(cc->curLevel, 2);
}

TEST_F(CupRound, MoreBallsThanCupsRefusesTheRoundAtTheTap) {
    cc->testMode = true;
    cc->杯子数量 = 2;
    cc->小球数量 = 3;
    gm->GoToCupChallengeFree();
    ASSERT_TRUE(RunUntil([this] { return cc->clickToStart; }, 10));
    // Checked before the tap as well, to pin down that laying out the round does not refuse it.
    EXPECT_EQ(Log::Count("小球数量超出！"), 0u);
    Tap({360, 200});
    EXPECT_GE(Log::Count("小球数量超出！"), 1u);
    Seconds(2);
    EXPECT_FALSE(cc->moveing);
    EXPECT_TRUE(Shown(cc->taptostart)) << "the tap prompt stays";
}

TEST_F(CupRound, ATapOverTheInterfaceDoesNotStart) {
    gm->GoToCupChallengeFree();
    ASSERT_TRUE(RunUntil([this] { return cc->clickToStart; }, 10));
    // A 300 by 300 element in the middle of the canvas, right under the tap at the centre of the
    // 720 by 1280 screen.
    Image* element = UI::CreateImage("Element", uiRoot, {300, 300});
    Tap({360, 640});
    Frames(10);
    EXPECT_FALSE(cc->moveing);
    EXPECT_TRUE(Shown(cc->taptostart));
    element->gameObject()->SetActive(false);
    // The same tap with the element switched off must start the round. This shows that the element
    // blocked it earlier, and not the chosen position.
    Tap({360, 640});
    EXPECT_TRUE(cc->moveing);
    EXPECT_FALSE(Shown(cc->taptostart));
}

TEST_F(CupRound, MissingLevelDataStopsTheLayoutAndOffersTheWayOut) {
    const std::string assets = Resources::AssetDir();
    const std::string empty = ::testing::TempDir() + "cup_no_assets";
    std::filesystem::create_directories(empty);
    Resources::SetAssetDir(empty);
    // Registered again after the switch so that the level data is looked for in the empty
    // directory. The same pair of calls brings the real data back below.
    cup_assets::RegisterLevelData();
    gm->GoToCupChallenge();
    // Restored before the first check, so a failed assertion cannot leave later tests without
    // their assets.
    Resources::SetAssetDir(assets);
    cup_assets::RegisterLevelData();
    EXPECT_EQ(Log::Count("缺少关卡难度配制文件！"), 1u);
    Seconds(3);
    EXPECT_EQ(cc->ballsAll.size(), 0u);
    EXPECT_EQ(cc->cupsAll.size(), 0u);
    EXPECT_FALSE(cc->clickToStart);
    // The result panel is the way out for the player: its OK button must lead back although no
    // round was ever laid out.
    EXPECT_TRUE(Shown(cc->胜利失败面板));
    ASSERT_TRUE(Click("CupUI/ResultPanel/Card/NoMoney/OK"));
    Seconds(2);
    EXPECT_FALSE(gm->cuping) << "back on the line";
}

TEST_F(CupRound, TheCameraStandsBackForWideRowsAndTallScreens) {
    cc->杯子数量 = 3;
    EXPECT_FLOAT_EQ(cc->CameraDepth(720, 1280), cc->camRnage[3]);
    // The limit is height divided by width: 1000 / 400 is exactly 2.5 and moves the camera back by
    // 2.5, while 1000 / 401 is about 2.49 and does not.
    EXPECT_FLOAT_EQ(cc->CameraDepth(400, 1000), cc->camRnage[3] - 2.5f) << "2.5: tall";
    EXPECT_FLOAT_EQ(cc->CameraDepth(401, 1000), cc->camRnage[3]);
    cc->杯子数量 = 6;
    // A smaller depth is farther away, so six cups need a lower value than three.
    EXPECT_LT(cc->CameraDepth(720, 1280), cc->camRnage[3]);
    gm->GoToCupChallengeFree();
    Frames(2);
    EXPECT_FLOAT_EQ(cc->offset->offset.z, cc->camRnage[3]) << "challenge 1 has three cups";
}

TEST_F(CupRound, NoInterstitialBeforeThirtySecondsThenTheNextRightPickOrTheLossRevealShowsOne) {
    for (const char* k : {"teach_addthink", "teach_adddallor_2"}) Prefs::SetInt(k, 1);  // the cadence runs
    // The kind is compared as well, because a rewarded video also counts as an ad being shown.
    auto interstitialUp = [] {
        AdKind kind{};
        return services::ShowingAd(kind) && kind == AdKind::Interstitial;
    };
    gm->GoToCupChallenge();
    Pass();
    ASSERT_FALSE(ads->特殊玩法中可以播放) << "a pass within the first 30 s";
    // Longer than the 0.6 s after which a right pick would show the ad, so a count of zero means
    // that it was held back.
    Seconds(1);
    EXPECT_EQ(Analytics::Count("GameInst_ShowChance"), 0);
    Continue();
    ASSERT_TRUE(RunUntil([this] { return ads->特殊玩法中可以播放; }, 30));
    ToThePick();
    Pick(cc->RightCup());
    EXPECT_TRUE(RunUntil(interstitialUp, 1.5)) << "0.6 s after the right pick";
    EXPECT_EQ(Analytics::Count("GameInst_ShowChance"), 1);
    Frames(1);  // its "opened" notification
    EXPECT_FALSE(ads->特殊玩法中可以播放) << "used up while the interstitial is up";
    // Closing the ad lets the round go on to its next-level panel.
    ASSERT_TRUE(services::CloseAd());
    ASSERT_TRUE(RunUntil([this] { return Shown(cc->下一关面板); }, 3));
    Continue();
    ASSERT_TRUE(RunUntil([this] { return ads->特殊玩法中可以播放; }, 35));
    ToThePick();
    Pick(cc->WrongCup());
    ASSERT_TRUE(RunUntil([this] { return Shown(cc->再选一次) || Shown(cc->胜利失败面板); }, 4));
    if (Shown(cc->再选一次)) {
        // Longer than the 1.5 s after which a loss shows its ad. An open offer is not yet a loss,
        // so the count must stay at one until the offer is declined.
        Seconds(2);
        EXPECT_EQ(Analytics::Count("GameInst_ShowChance"), 1) << "the pick-again offer shows none";
        ASSERT_TRUE(Click("CupUI/ChooseAgain/Card/NoThanks"));
    }
    EXPECT_TRUE(RunUntil(interstitialUp, 4)) << "1.5 s after the reveal of the loss";
    EXPECT_EQ(Analytics::Count("GameInst_ShowChance"), 2);
}

// Cups, balls and coins are reused from run to run: after a run with a pass, a wrong
// pick and a reveal, the next run's cups are closed and hide only what they covered this time,
// and its coins fall before they settle.
TEST_F(CupRound, ASecondRunStartsFromFreshCupsAndCoins) {
    gm->GoToCupChallenge();
    Pass();
    Continue();
    // The pass before this loss secures a prize and drops coins, so the run ends with something in
    // the bank that has to be cleared.
    Lose();
    Seconds(3);
    ASSERT_GT(cc->coinsInBank(), 0);
    ASSERT_TRUE(Click("CupUI/ResultPanel/Card/HaveMoney/OK"));
    Seconds(2);
    ASSERT_FALSE(gm->cuping);
    ASSERT_EQ(cc->coinsInBank(), 0);

    gm->GoToCupChallenge();
    ToThePick();
    ASSERT_EQ(cc->cupsAll.size(), 3u);
    // Counted over the row, since the shuffle decides which cup is right. A mark or a ball left
    // over from the first run would push a count above one.
    int targets = 0, covering = 0;
    for (const Ref<Cup>& cup : cc->cupsAll) {
        EXPECT_FALSE(cup->opened);
        EXPECT_TRUE(cup->canClick);
        EXPECT_TRUE(cup->gameObject()->activeSelf());
        targets += cup->正确目标;
        covering += cup->hideball ? 1 : 0;
    }
    EXPECT_EQ(targets, 1);
    EXPECT_EQ(covering, 1) << "one ball: the other cups are empty";
    Pick(cc->RightCup());
    ASSERT_TRUE(RunUntil([this] { return Shown(cc->下一关面板); }, 3));
    Seconds(1);
    ASSERT_EQ(cc->coinsInBank(), 5);
    for (Transform* coin : cc->pigCashParent->children()) {
        // Landed coins are made kinematic so that they lie still. A reused coin that kept that
        // state would hang at the spawn point instead of falling.
        EXPECT_FALSE(coin->GetComponent<Rigidbody>()->isKinematic) << "falling again";
        EXPECT_LT(coin->position().y, cc->pigSpawnPos->position().y) << "dropped from the spawn point";
    }
    Seconds(3);
    for (Transform* coin : cc->pigCashParent->children())
        EXPECT_TRUE(coin->GetComponent<Rigidbody>()->isKinematic) << "landed";
}
