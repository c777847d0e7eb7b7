// The seal machine: a new level's grid, merges (pair choice, top values, landing slot, timing,
// mission counts, new records), the cash upgrade and its panel, the seal under a note, the
// level-3 shelves, the cut-frame outlines of levels 2 and 4, and the seal faces.
#include <algorithm>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "ads/AbGemBuyOrNot.h"
#include "fixture.h"
#include "line/Dollor.h"
#include "line/DollorSpawnMove.h"
#include "line/PrintMachine.h"
#include "platform/analytics.h"
#include "platform/physics.h"
#include "platform/publisher.h"
#include "platform/ui.h"
#include "scenes/line_assets.h"
#include "scenes/seal_sprites.h"
#include "shell/MultiHaptic.h"
#include "shell/SdkInit.h"
#include "wallet/SaveManager.h"
#include "wallet/MissionCounters.h"

namespace {

// Row and column count from 1, as the store's seal keys do. A slot that no Seal names comes up as
// 0, which stands for an empty slot.
struct Seal {
    int row, column, value;
};

// The registered builder does nothing but tag the new root, so a test can find the machine's
// effects by that tag and count them.
GameObject* EffectTemplate(const std::string& path, const std::string& tag) {
    Resources::RegisterTemplate(path, [tag](GameObject* root) { root->tag = tag; });
    return Resources::Load<GameObject>(path);
}

// Counts the tagged objects present at this moment. Effects that have run out are no longer found,
// so a count of 0 proves that they were cleaned up.
int CountTagged(const std::string& tag) {
    std::vector<GameObject*> found;
    GameObject::FindGameObjectsWithTag(tag, found);
    return static_cast<int>(found.size());
}

// A seal machine on its own: slots from the line's slot template, test effects, a wallet and
// the pieces of the cash-upgrade panel. Seals are seeded into the store before it wakes.
class SealTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        seal_sprites::RegisterAll();
        // Sums the reported values by kind. A merge that is reported twice therefore reads 2,
        // which is how the tests tell a rewarded merge from a paid one.
        MissionCounters::added.Add([this](const std::string& kind, int value) { missions[kind] += value; });
    }

    // Writes a saved game for one level. Call it before the machine is made: the machine reads the
    // store on entry, and seals written later would not be in its grid.
    static void Seed(int level, const std::vector<Seal>& seals, int maxCash = 1, int cashLevel = 1) {
        std::string mark = DollorSpawnMove::LevelMark(level);
        // This mark tells the machine that the level has been entered before. Without it the
        // first-entry setup would write its own starting seals over the ones below.
        Prefs::SetInt("machinesave" + mark, 1);
        Prefs::SetInt("MaxCashValue" + mark, maxCash);
        Prefs::SetInt("addCashLevel" + mark, cashLevel);
        for (const Seal& s : seals) Prefs::SetInt(PrintMachine::SealKey(s.row, s.column, mark), s.value);
    }

    // Builds the machine with its wallet, gem offers and upgrade panel, then lays out columns x
    // rows slots. Objects are wired between BeginBuild and EndBuild, and the layout call comes
    // last because it needs the slot template and the anchor.
    PrintMachine* Make(int level, int columns, int rows) {
        Prefs::SetInt("Level_map", level);
        // Only a default: a test that wants a certain balance sets "Money" before it calls Make.
        if (!Prefs::HasKey("Money")) Prefs::SetString("Money", "10000");
        engine::BeginBuild();
        GameObject::Create("Wallet")->AddComponent<SaveManager>();
        offers = GameObject::Create("GemOffers")->AddComponent<AbGemBuyOrNot>();
        // Gem prices of the cash upgrade, starting at cash level 3. Level 3 costs entry 0, which
        // is 20, and level 4 would cost entry 1, which is 30.
        offers->升级加等级按钮 = {20, 30, 40, 60, 80};
        offers->upAddObj = GameObject::CreateWith<RectTransform>("gemCashUp");
        // Starts hidden, so that finding it active later shows that the machine offered the
        // upgrade for gems.
        offers->upAddObj->SetActive(false);
        GameObject* go = GameObject::Create("Seals");
        auto* m = go->AddComponent<PrintMachine>();
        // The slots are laid out from this point. Flying needs the anchor too, to skip it when it
        // looks for a merging seal among the machine's children.
        anchor = GameObject::Create("anchor", go->transform())->transform();
        m->印刷框 = line_assets::SealSlotTemplate(1.0f, 0.43f);
        m->印刷框点位 = anchor;
        m->xrage = 1.0f;
        m->zrage = 0.43f;
        m->bornEfx = EffectTemplate("Test/Born", "TestBorn");
        m->mixEfx = EffectTemplate("Test/Mix", "TestMix");
        // The video and gem buttons are children of the panel, but the tests read activeSelf, so
        // each button's own switch is checked whether or not the panel is open.
        GameObject* panel = GameObject::CreateWith<RectTransform>("panel");
        GameObject* video = GameObject::CreateWith<RectTransform>("video", panel->transform());
        GameObject* gem = GameObject::CreateWith<RectTransform>("gem", panel->transform());
        m->升级钱面板 = panel;
        m->panelVideoButton = video;
        m->升级钱按钮_Gem = gem;
        m->面板升级按钮img = gem->AddComponent<Image>();
        m->upBtnGemText =
            GameObject::CreateWith<RectTransform>("price", gem->transform())->AddComponent<Text>();
        m->升级钱按钮 = GameObject::CreateWith<RectTransform>("cashUp");
        // The order matters: image 0 shows the face of the current cash level and image 1 the face
        // of the next.
        for (const char* n : {"now", "next"})
            m->updownImgs.emplace_back(
                GameObject::CreateWith<RectTransform>(n, panel->transform())->AddComponent<Image>());
        // One face for each cash level from 1 to 11, the highest level. The list starts at 0, so
        // cash level n is found at index n - 1.
        for (int cashLevel = 1; cashLevel <= 11; ++cashLevel) {
            auto s = std::make_shared<Sprite>();
            s->name = "face" + std::to_string(cashLevel);
            m->所有升级时现实的面值.push_back(s);
        }
        // Sprite 0 is for too few gems and sprite 1 for enough. They are separate objects, so
        // comparing pointers tells which one the button shows.
        m->sps = {std::make_shared<Sprite>(), std::make_shared<Sprite>()};
        // The panel and its buttons are switched off before the machine runs, so whatever is
        // active afterwards was switched on by the machine.
        panel->SetActive(false);
        video->SetActive(false);
        gem->SetActive(false);
        m->升级钱按钮->SetActive(false);
        engine::EndBuild();
        m->根据印刷机模型model(columns, rows);
        return m;
    }

    // The faces on the slots, row by row. A lost slot reads -99, a value no seal has, so the
    // comparison fails with a readable list instead of crashing.
    static std::vector<int> Values(PrintMachine* m) {
        std::vector<int> v;
        for (auto& p : m->machineParts临时) v.push_back(p ? p->value : -99);
        return v;
    }
    // The same order as Values, but read from the store. Comparing both with one expected list
    // shows that the grid and the saved game agree.
    static std::vector<int> Keys(int level, int columns, int rows) {
        std::vector<int> v;
        for (int r = 1; r <= rows; ++r)
            for (int c = 1; c <= columns; ++c)
                v.push_back(Prefs::GetInt(PrintMachine::SealKey(r, c, DollorSpawnMove::LevelMark(level))));
        return v;
    }
    static std::int64_t Money() { return SaveManager::instance->MyMoney(); }
    // The merged seal in flight: the active copy of a slot beside the grid's anchor.
    MachinePart* Flying(PrintMachine* m) const {
        for (Transform* t : m->transform()->children())
            if (t != anchor.get() && t->gameObject()->activeSelf())
                if (auto* p = t->gameObject()->GetComponent<MachinePart>()) return p;
        return nullptr;
    }
    // Runs until the merge animation clears `merging`; game seconds it took.
    static double RunMerge(PrintMachine* m) {
        double t0 = Time::time();
        // Frames run at 120 a second, so the guard gives up after 5 game seconds. A merge that
        // never ends then fails the caller's checks instead of hanging the run. After a rewarded
        // merge this returns too early for the landing, because `merging` clears first.
        for (int guard = 0; m->merging && guard < 120 * 5; ++guard) Frames(1);
        return Time::time() - t0;
    }
    // Stands in for a finished start-up with the given option. Call it before Make; a test that
    // needs an unfinished start-up clears initok on the returned object.
    static SdkInit* StartUp(int gameOpt) {
        auto* sdk = GameObject::Create("SdkInit")->AddComponent<SdkInit>();
        sdk->initok = true;
        sdk->GameOpt = gameOpt;
        return sdk;
    }

    Ref<Transform> anchor;
    Ref<AbGemBuyOrNot> offers;
    // Mission counts by kind, added up since the test began or since it last cleared the map.
    std::map<std::string, int> missions;
};

}  // namespace

// ---- creation -----------------------------------------------------------------------------------

TEST_F(SealTest, FirstEntryWritesEveryLevelsStartingSeals) {
    struct Case {
        int level;
        std::vector<std::pair<int, int>> seals;  // the slots holding a 1
    } cases[] = {{1, {{1, 1}}}, {2, {{1, 1}, {1, 2}}}, {3, {{1, 1}, {2, 1}}}, {4, {{1, 1}, {1, 2}}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        // Both the store and the world are emptied for each case. A leftover "machinesave" mark
        // would suppress the first-entry setup that is being tested.
        Prefs::DeleteAll();
        engine::ResetWorld();
        Prefs::SetInt("Level_map", c.level);
        // A bare component is enough: the starting seals are written when the machine wakes,
        // before any slot template or layout exists.
        GameObject::Create("m")->AddComponent<PrintMachine>();
        std::string mark = DollorSpawnMove::LevelMark(c.level);
        EXPECT_EQ(Prefs::GetInt("addCashLevel" + mark), 1);
        EXPECT_EQ(Prefs::GetInt("machinesave" + mark), 1);
        EXPECT_EQ(Prefs::GetInt("MaxCashValue" + mark), 1);
        // Walks the whole saved grid of 39 rows by 19 columns, 741 keys. `keys` shows that empty
        // slots are written too, and `ones` that no seal sits outside the expected slots.
        int keys = 0, ones = 0;
        for (int r = 1; r <= 39; ++r)
            for (int col = 1; col <= 19; ++col) {
                std::string key = PrintMachine::SealKey(r, col, mark);
                keys += Prefs::HasKey(key);
                ones += Prefs::GetInt(key) == 1;
            }
        EXPECT_EQ(keys, 741);
        EXPECT_EQ(ones, static_cast<int>(c.seals.size()));
        for (auto [r, col] : c.seals)
            EXPECT_EQ(Prefs::GetInt(PrintMachine::SealKey(r, col, mark)), 1) << r << "," << col;
    }
}

TEST_F(SealTest, ANewLevelOneHasOneSealAndNothingToMerge) {
    Prefs::SetString("Money", "1000");
    PrintMachine* m = Make(1, 1, 2);
    EXPECT_EQ(Values(m), (std::vector<int>{1, 0}));
    EXPECT_EQ(m->machineParts临时[0]->h, 1);
    EXPECT_EQ(m->machineParts临时[0]->l, 1);
    // Level 1 keys carry no level suffix, so the plain names used here and below read that level's
    // values.
    EXPECT_EQ(Prefs::GetInt("MaxCashValue"), 1);
    EXPECT_FALSE(m->刷新是否可以合成(m->TopValue()));
    // The balance of 1000 would cover the first merge, so the refusal can only come from the
    // missing pair. It must leave the money, the merge count and the grid alone.
    m->点击合成按钮();
    EXPECT_FALSE(m->merging);
    EXPECT_EQ(Money(), 1000) << "no pair: no charge";
    EXPECT_EQ(Prefs::GetInt("mixtime"), 0);
    EXPECT_EQ(Values(m), (std::vector<int>{1, 0}));
}

TEST_F(SealTest, KeepsTheStoredGridAcrossEntries) {
    // With three columns, slot (2,3) has index (2 - 1) * 3 + (3 - 1) = 5, the last of the six
    // values below.
    Seed(2, {{1, 1, 20}, {2, 3, 5}});
    PrintMachine* m = Make(2, 3, 2);
    EXPECT_EQ(Values(m), (std::vector<int>{20, 0, 0, 0, 0, 5}));
    // The key is made of the row, the column and the level's mark, here "_2_".
    EXPECT_EQ(Prefs::GetInt("part_1_1_2_"), 20) << "not rewritten";
}

// ---- buying -------------------------------------------------------------------------------------

TEST_F(SealTest, ASealGoesToTheFirstEmptySlotWithABirthUntilTheGridIsFull) {
    // The only seal sits in the second slot, so filling has to go round it: 1 takes the first
    // slot, then 2 and 10 take the third and fourth.
    Seed(1, {{1, 2, 5}});
    PrintMachine* m = Make(1, 2, 2);
    EXPECT_FALSE(m->是否满了());
    EXPECT_EQ(m->获取空位(), m->machineParts临时[0]->transform());
    for (int v : {1, 2, 10}) m->增加一个面值存储(v);
    EXPECT_EQ(Values(m), (std::vector<int>{1, 5, 2, 10}));
    // The machine keeps the faces in three places: on the slots, in this working list and in the
    // store. A purchase has to update all three, or later merges and the saved game would disagree
    // with the screen.
    EXPECT_EQ(m->面板values临时, (std::vector<int>{1, 5, 2, 10}));
    EXPECT_EQ(Keys(1, 2, 2), (std::vector<int>{1, 5, 2, 10}));
    EXPECT_EQ(CountTagged("TestBorn"), 3);
    EXPECT_TRUE(m->是否满了());
    EXPECT_EQ(m->获取空位(), nullptr);
    m->增加一个面值存储(50);  // full: nothing happens
    EXPECT_EQ(Values(m), (std::vector<int>{1, 5, 2, 10}));
    EXPECT_EQ(CountTagged("TestBorn"), 3);
    Seconds(2.1);
    EXPECT_EQ(CountTagged("TestBorn"), 0) << "birth effects go after 2 s";
}

// ---- merging ------------------------------------------------------------------------------------

TEST_F(SealTest, TwoOnesMergeIntoATwoThatLandsInTheFirstEmptySlot) {
    // Row-major: (1,1) 5, (1,2) empty, (2,1) 1, (2,2) 1.
    Seed(1, {{1, 1, 5}, {2, 1, 1}, {2, 2, 1}});
    PrintMachine* m = Make(1, 2, 2);
    // Read before the press, so the flight can be checked against the slot that was empty at that
    // time.
    Vector3 landing = m->machineParts临时[1]->transform()->position();
    // Pulses is a running total, so only the difference after the merge counts.
    std::int64_t pulses = MultiHaptic::Pulses();

    m->点击合成按钮();
    EXPECT_TRUE(m->merging);
    EXPECT_EQ(Values(m), (std::vector<int>{5, 0, 0, 0})) << "both seals leave at once";
    // The store loses both seals at the press, while the new one is stored only on landing. In
    // between, the saved grid is two seals short.
    EXPECT_EQ(Keys(1, 2, 2), (std::vector<int>{5, 0, 0, 0}));
    EXPECT_EQ(Prefs::GetInt("mixtime"), 1);
    EXPECT_EQ(Prefs::GetInt("teach_mix"), 1);
    EXPECT_EQ(Analytics::Count("Click_mergeseals:1times"), 1);
    m->点击合成按钮();  // ignored while merging
    EXPECT_EQ(Prefs::GetInt("mixtime"), 1);

    // This moment lies between the landing at 1.7 s and the end at 1.84 s, the short span in which
    // the new seal is already in the grid and its flying copy still exists.
    Seconds(1.72);  // the flight to the slot ends at 1.7 s
    MachinePart* flying = Flying(m);
    ASSERT_NE(flying, nullptr);
    EXPECT_EQ(flying->value, 2) << "the copy shows the new face";
    EXPECT_LT(Vector3::Distance(flying->transform()->position(), landing), 0.01f);
    EXPECT_EQ(Values(m), (std::vector<int>{5, 2, 0, 0})) << "stored when it lands";
    EXPECT_EQ(Prefs::GetInt("part_1_2"), 2);
    EXPECT_EQ(Prefs::GetInt("MaxCashValue"), 2) << "a new record";
    EXPECT_TRUE(m->merging);
    double left = RunMerge(m);
    // The 1.72 s already run are added to the rest, and two frames of tolerance cover the rounding
    // to whole frames.
    EXPECT_NEAR(1.72 + left, 1.84, 2.0 / 120.0) << "merging ends 1.84 s after the press";
    EXPECT_EQ(Flying(m), nullptr);
    EXPECT_EQ(missions["m_merges"], 1) << "a paid merge counts once";
    EXPECT_EQ(MultiHaptic::Pulses() - pulses, 2) << "a strong pulse at the merge, a light one at the landing";
    EXPECT_EQ(Analytics::Count("Click_newseal:2"), 1);
    EXPECT_EQ(CountTagged("TestMix"), 1);
    // The merge effect outlives the animation and is still there when `merging` clears, so it gets
    // extra time before the count must be 0.
    Seconds(5);
    EXPECT_EQ(CountTagged("TestMix"), 0);
}

// Two equal seals on one level and the face they should become.
struct TopCase {
    int level;
    int value;
    int merged;  // 0: never merges
};

void PrintTo(const TopCase& c, std::ostream* os) {
    *os << "level " << c.level << ", two seals of " << c.value << " -> " << c.merged;
}

class TopValueTest : public SealTest, public ::testing::WithParamInterface<TopCase> {};

// The level's top value limits the seals that go in, not the one that comes out: on level 2 two
// 200s still become the top value 500, while two 500s stay, although the step table has a 1000
// after 500.
TEST_P(TopValueTest, TopValuesNeverMerge) {
    const TopCase& c = GetParam();
    Seed(c.level, {{1, 1, c.value}, {1, 2, c.value}});
    PrintMachine* m = Make(c.level, 2, 1);
    EXPECT_EQ(m->刷新是否可以合成(m->TopValue()), c.merged != 0);
    // The rewarded merge takes no money, so the wallet plays no part in the result.
    m->AdMix();
    // Longer than the whole animation of 1.84 s, so the merged seal has landed.
    Seconds(2);
    if (c.merged == 0) {
        EXPECT_EQ(Values(m), (std::vector<int>{c.value, c.value}));
    } else {
        // Both slots are empty once the pair has left, so the merged seal lands in the first.
        EXPECT_EQ(Values(m), (std::vector<int>{c.merged, 0}));
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, TopValueTest,
                         ::testing::Values(TopCase{2, 500, 0}, TopCase{2, 200, 500}, TopCase{1, 5000, 0},
                                           TopCase{1, 2000, 5000}, TopCase{4, 5000, 0}),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // name is put together from plain words and numbers.
                             return "level" + std::to_string(info.param.level) + "_two" +
                                    std::to_string(info.param.value);
                         });

TEST(MergeStep, EveryFaceStepsToTheNextOne) {
    const int faces[] = {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000, 50000};
    // The step depends on its argument alone, so a machine without slots or a game object will do.
    PrintMachine m;
    for (int i = 0; i + 1 < 15; ++i) EXPECT_EQ(m.获取合成后的值(faces[i]), faces[i + 1]);
    // 0 means that there is no next face, both after the last one and for a number that is not a
    // face at all.
    EXPECT_EQ(m.获取合成后的值(50000), 0);
    EXPECT_EQ(m.获取合成后的值(3), 0);
}

// ---- which pair -----------------------------------------------------------------------------------

struct PairCase {
    // Slot values in walk order. i and j are positions in that list, counted from 0, and both are
    // -1 when nothing can merge.
    std::vector<int> values;
    bool highest;
    int i, j;
};

void PrintTo(const PairCase& c, std::ostream* os) {
    *os << (c.highest ? "highest pair of" : "last pair of");
    for (int v : c.values) *os << " " << v;
}

// Needs no engine fixture, because PickPair is static and works on a plain list of values.
class PickPairTest : public ::testing::TestWithParam<PairCase> {};

TEST_P(PickPairTest, PicksTheHighestOrTheLastPairOfTheWalk) {
    const PairCase& c = GetParam();
    // 5000 is passed as the top value, so a pair of that face must be passed over.
    EXPECT_EQ(PrintMachine::PickPair(c.values, 5000, c.highest), std::make_pair(c.i, c.j));
}

// In 5 2 5 2 the walk meets the 5s at (0,2) and then the 2s at (1,3), so `highest` gives the first
// pair and the other order the second. In 5000 5000 0 0 the only faces are at the top value, and
// two empty slots do not count as a pair.
INSTANTIATE_TEST_SUITE_P(
    Orders, PickPairTest,
    ::testing::Values(PairCase{{2, 5, 2, 5}, true, 1, 3}, PairCase{{2, 5, 2, 5}, false, 1, 3},
                      PairCase{{5, 2, 5, 2}, true, 0, 2}, PairCase{{5, 2, 5, 2}, false, 1, 3},
                      PairCase{{1, 1, 1}, false, 1, 2},  // the walk's last pair
                      PairCase{{1, 1, 1}, true, 0, 1},   // the first of equal highs
                      PairCase{{5000, 5000, 0, 0}, false, -1, -1}, PairCase{{1, 2, 5}, true, -1, -1}),
    [](const auto& info) {
        std::string name = info.param.highest ? "highest" : "last";
        for (int v : info.param.values) name += "_" + std::to_string(v);
        return name;
    });

// The highest pair is taken only when start-up is complete and the option is 1. If either is
// missing, the machine falls back to the last pair of the walk.
TEST_F(SealTest, GameOptOneTakesTheHighestPairOnceStartUpIsComplete) {
    struct Case {
        bool startUp;
        int gameOpt;
        // Taking the 5s leaves 0 2 0 2 and taking the 2s leaves 5 0 5 0, so the remaining values
        // tell which pair was chosen.
        std::vector<int> after;  // 5, 2, 5, 2 in a row
    } cases[] = {{true, 1, {0, 2, 0, 2}}, {true, 0, {5, 0, 5, 0}}, {false, 1, {5, 0, 5, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.startUp << " " << c.gameOpt);
        Prefs::DeleteAll();
        engine::ResetWorld();
        SdkInit* sdk = StartUp(c.gameOpt);
        // StartUp has already set this to true, so the case overrides it before the machine is
        // made.
        sdk->initok = c.startUp;
        Seed(1, {{1, 1, 5}, {1, 2, 2}, {1, 3, 5}, {1, 4, 2}});
        PrintMachine* m = Make(1, 4, 1);
        // More than a query: it also takes the two seals out of the working list, as the next
        // check shows. Calling it just to ask whether a merge is possible would lose them.
        std::vector<MachinePart*> pair = m->存在可以合成的(m->TopValue());
        ASSERT_EQ(pair.size(), 2u);
        EXPECT_EQ(m->面板values临时, c.after);
        // Either choice lies two columns apart, columns 1 and 3 for the 5s or 2 and 4 for the 2s,
        // so one check covers each case.
        EXPECT_EQ(pair[0]->l + 2, pair[1]->l) << "first slot first";
    }
}

// ---- rewarded merge and the mission counter -------------------------------------------------------

// A rewarded merge clears `merging` at 1.5 s, before its seal lands: a seal bought in that gap
// must not take the last empty slot, or the merged seal would have nowhere to land.
TEST_F(SealTest, ASealBoughtBeforeARewardedMergeLandsLeavesTheMergedSealItsSlot) {
    // The last pair of the walk is the two 2s, so slots 3 and 4 become empty and the merged seal
    // will be a 5.
    Seed(1, {{1, 1, 1}, {1, 2, 1}, {1, 3, 2}, {1, 4, 2}});
    PrintMachine* m = Make(1, 4, 1);
    m->AdMix();
    // Between 1.5 s, when `merging` clears, and 1.7 s, when the seal lands.
    Seconds(1.55);
    ASSERT_FALSE(m->merging);
    EXPECT_FALSE(m->是否满了()) << "two empty slots, one of them kept for the merged seal";
    m->增加一个面值存储(1);  // the bought seal
    EXPECT_TRUE(m->是否满了()) << "the last empty slot waits for the merged seal";
    Seconds(0.5);
    std::vector<int> values = Values(m);
    // Sorted because the test is about no seal being lost, not about which of the two slots the 5
    // takes.
    std::sort(values.begin(), values.end());
    EXPECT_EQ(values, (std::vector<int>{1, 1, 1, 5})) << "the two 2s became a 5 beside the bought 1";
    EXPECT_TRUE(m->是否满了());
}

TEST_F(SealTest, ARewardedMergeCountsTwiceAPaidOneOnce) {
    Prefs::SetString("Money", "500");
    Seed(1, {{1, 1, 1}, {1, 2, 1}, {1, 3, 2}, {1, 4, 2}});
    PrintMachine* m = Make(1, 4, 1);
    m->AdMix();
    EXPECT_TRUE(m->merging);
    EXPECT_EQ(missions["m_merges"], 1) << "counted at once";
    // 1.45 s and then 0.1 s more put one check on each side of the 1.5 s limit.
    Seconds(1.45);
    EXPECT_TRUE(m->merging);
    Seconds(0.1);
    EXPECT_FALSE(m->merging) << "cleared after 1.5 s";
    // Brings the total to 2.05 s, past the end of the animation, where the second count is made.
    Seconds(0.5);
    EXPECT_EQ(missions["m_merges"], 2) << "and again when the animation ends";
    EXPECT_EQ(Money(), 500);
    // A rewarded merge raises the line's merge counter just as a paid one does, although it costs
    // nothing.
    EXPECT_EQ(Prefs::GetInt("mixtime"), 1);

    // The grid is now 1 1 5 0. The paid merge turns the two 1s into a 2 in the first slot and
    // leaves 2 0 5 0, so the rewarded merge after it finds no pair.
    missions.clear();
    m->点击合成按钮();
    RunMerge(m);
    EXPECT_EQ(missions["m_merges"], 1);

    missions.clear();
    m->AdMix();  // no pair left: counted all the same
    EXPECT_FALSE(m->merging);
    EXPECT_EQ(missions["m_merges"], 1);
}

// ---- new records ----------------------------------------------------------------------------------

TEST_F(SealTest, ANewRecordIsStoredReportedAndMayOfferTheCashUpgrade) {
    SdkInit* sdk = StartUp(0);
    (void)sdk;
    // The last pair is the two 5s, so the first merge gives a 10 that only equals the stored
    // record. That leaves 10 10 10 0, and the second merge gives the 20 that beats it.
    Seed(1, {{1, 1, 10}, {1, 2, 10}, {1, 3, 5}, {1, 4, 5}}, /*maxCash=*/10);
    PrintMachine* m = Make(1, 4, 1);
    // Reports add up over time, so the test compares with the count before the merges.
    int reports = Publisher::CountReports(PublisherReport::Kind::LevelCompleted);
    m->AdMix();  // 5 + 5 = 10: no record
    Seconds(2);
    EXPECT_EQ(Prefs::GetInt("MaxCashValue"), 10);
    EXPECT_EQ(Publisher::CountReports(PublisherReport::Kind::LevelCompleted), reports);
    EXPECT_FALSE(m->waittopopUpCash);

    m->AdMix();  // 10 + 10 = 20
    // The record is stored and reported by this point, well before the seal lands at 1.7 s. It
    // does not wait for the grid to change.
    Seconds(0.81);
    EXPECT_EQ(Prefs::GetInt("MaxCashValue"), 20);
    EXPECT_EQ(Publisher::CountReports(PublisherReport::Kind::LevelCompleted), reports + 1);
    EXPECT_TRUE(m->waittopopUpCash);
    EXPECT_FALSE(m->升级钱面板->activeSelf());
    Seconds(2.0);
    EXPECT_TRUE(m->升级钱面板->activeSelf()) << "2 s after the record";
}

// Three conditions are tried one after the other: too low a record, a cash-upgrade panel on its
// way, and neither. Only the last may leave a trace in the store.
TEST_F(SealTest, TurboIsOfferedOnlyFromTheSecondTimeAndWithARecordOfTen) {
    Seed(1, {}, /*maxCash=*/5);
    PrintMachine* m = Make(1, 1, 1);
    m->弹出涡轮模式();
    EXPECT_FALSE(Prefs::HasKey("waitometime")) << "record below 10";
    Prefs::SetInt("MaxCashValue", 10);
    // Set by hand to look like a panel waiting for its delay, which spares the test a real record
    // merge.
    m->waittopopUpCash = true;
    m->弹出涡轮模式();
    EXPECT_FALSE(Prefs::HasKey("waitometime")) << "a cash-upgrade panel is scheduled";
    m->waittopopUpCash = false;
    m->弹出涡轮模式();
    EXPECT_EQ(Prefs::GetInt("waitometime"), 1) << "the first time only remembers";
}

// ---- the cash upgrade -----------------------------------------------------------------------------

struct PanelCase {
    // The record and the cash level together decide whether the panel comes. The delay in seconds
    // depends on the record: 5 for a 50, 2 for a 20 or a 100.
    int record;
    int cashLevel;
    float delay;  // < 0: no panel
};

void PrintTo(const PanelCase& c, std::ostream* os) {
    *os << "record " << c.record << " at cash level " << c.cashLevel;
}

class CashPanelTest : public SealTest, public ::testing::WithParamInterface<PanelCase> {};

TEST_P(CashPanelTest, TheCashUpgradePanelIsScheduledAfterARecord) {
    const PanelCase& c = GetParam();
    Seed(1, {}, c.record, c.cashLevel);
    PrintMachine* m = Make(1, 1, 1);
    // Called directly with the record, so the delay is measured from here without the time of a
    // merge animation.
    m->刷新弹窗(c.record);
    EXPECT_EQ(m->waittopopUpCash, c.delay > 0);
    if (c.delay < 0) {
        // Longer than the longest delay of 5 s, so a panel scheduled by mistake would have opened
        // by now.
        Seconds(6);
        EXPECT_FALSE(m->升级钱面板->activeSelf());
        return;
    }
    // The two waits stop 0.05 s before and 0.05 s after the delay, so a panel that opens too early
    // or too late fails.
    Seconds(c.delay - 0.05);
    EXPECT_FALSE(m->升级钱面板->activeSelf());
    Seconds(0.1);
    EXPECT_TRUE(m->升级钱面板->activeSelf());
    // The flag must drop when the panel opens, because the turbo offer is held back for as long as
    // it is set.
    EXPECT_FALSE(m->waittopopUpCash);
    // At cash level 1 these are faces 0 and 1 of the list, the current one and the one the upgrade
    // leads to.
    EXPECT_EQ(m->updownImgs[0]->sprite, m->所有升级时现实的面值[static_cast<std::size_t>(c.cashLevel - 1)]);
    EXPECT_EQ(m->updownImgs[1]->sprite, m->所有升级时现实的面值[static_cast<std::size_t>(c.cashLevel)]);
    EXPECT_TRUE(m->panelVideoButton->activeSelf()) << "video below cash level 3";
    EXPECT_FALSE(m->升级钱按钮_Gem->activeSelf());
}

// The record's index in the list of faces, counted from 0, minus the cash level must be greater
// than 2. A 20 has index 4, and 4 - 1 = 3 opens the panel; a 10 has index 3, and 3 - 1 = 2 does
// not.
INSTANTIATE_TEST_SUITE_P(Records, CashPanelTest,
                         ::testing::Values(PanelCase{20, 1, 2.0f}, PanelCase{50, 1, 5.0f},
                                           PanelCase{100, 1, 2.0f}, PanelCase{10, 1, -1},
                                           PanelCase{20, 2, -1},     // index 4 - 2 is not > 2
                                           PanelCase{5000, 8, -1}),  // at the cap
                         [](const auto& info) {
                             return "record" + std::to_string(info.param.record) + "_cashLevel" +
                                    std::to_string(info.param.cashLevel);
                         });

// Cash level 3 is where the offer changes from a video to gems, at the first price of the list.
TEST_F(SealTest, FromCashLevelThreeThePanelOffersGemsAtTheListPrice) {
    Prefs::SetString("Gems", "25");
    Seed(1, {}, /*maxCash=*/200, /*cashLevel=*/3);
    PrintMachine* m = Make(1, 1, 1);
    m->显示升级钱面板();
    EXPECT_TRUE(m->升级钱面板->activeSelf());
    EXPECT_TRUE(m->升级钱按钮_Gem->activeSelf());
    EXPECT_EQ(m->curNeeddd, 20);
    EXPECT_EQ(m->upBtnGemText->text(), "20");
    EXPECT_EQ(m->面板升级按钮img->sprite, m->sps[1]) << "25 gems are enough";
    // Leaves 15 gems against a price of 20. The open panel has to react by itself, since it is not
    // opened again here.
    SaveManager::instance->UpdateGems(-10);  // the wallet refreshes the gem button
    EXPECT_EQ(m->面板升级按钮img->sprite, m->sps[0]);
}

// Cash level 3 stands for new seals of 5. Seals below that are lifted to it, the 10 is already
// higher and stays, and the empty slot must stay empty and not become a 5.
TEST_F(SealTest, ACashUpgradeFromTwoToThreeRaisesOnesAndTwosToFive) {
    Seed(1, {{1, 1, 1}, {1, 2, 2}, {2, 1, 10}}, /*maxCash=*/50, /*cashLevel=*/2);
    PrintMachine* m = Make(1, 2, 2);
    // Opened by hand, so the check below can show that the upgrade closes it.
    m->升级钱面板->SetActive(true);
    m->AdBackUpgeadeTheCash();
    EXPECT_EQ(Prefs::GetInt("addCashLevel"), 3);
    EXPECT_EQ(Values(m), (std::vector<int>{5, 5, 10, 0}));
    EXPECT_EQ(m->面板values临时, (std::vector<int>{5, 5, 10, 0}));
    EXPECT_EQ(Keys(1, 2, 2), (std::vector<int>{5, 5, 10, 0}));
    EXPECT_EQ(CountTagged("TestBorn"), 2) << "one birth per raised seal";
    EXPECT_FALSE(m->升级钱面板->activeSelf());
    // index(50) - 3 = 2: nothing more to offer.
    EXPECT_FALSE(m->升级钱按钮->activeSelf());
}

TEST_F(SealTest, TheCashUpgradeStopsAtElevenAndLeavesTheTopValue) {
    // At cash level 11 only the 1000 lies below the new face of 2000 and is raised. The 2000
    // already has it, and 5000 and 10000 must not be lowered.
    Seed(1, {{1, 1, 5000}, {1, 2, 1000}, {1, 3, 2000}, {1, 4, 10000}}, /*maxCash=*/10000, /*cashLevel=*/10);
    PrintMachine* m = Make(1, 4, 1);
    m->AdBackUpgeadeTheCash();  // cash level 11: new seals of 2000
    EXPECT_EQ(Prefs::GetInt("addCashLevel"), 11);
    EXPECT_EQ(Values(m), (std::vector<int>{5000, 2000, 2000, 10000}));
    m->AdBackUpgeadeTheCash();
    EXPECT_EQ(Prefs::GetInt("addCashLevel"), 11) << "at most 11";
}

TEST_F(SealTest, GemUpgradeNeedsEnoughGems) {
    struct Case {
        const char* gems;
        std::int64_t gemsAfter;
        int cashLevelAfter;
    } cases[] = {{"100", 80, 4}, {"19", 19, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gems);
        Prefs::DeleteAll();
        engine::ResetWorld();
        Prefs::SetString("Gems", c.gems);
        Seed(1, {{1, 1, 5}}, /*maxCash=*/200, /*cashLevel=*/3);
        PrintMachine* m = Make(1, 1, 1);
        m->显示升级钱面板();
        m->当点击升级钱按钮_ByGem();
        EXPECT_EQ(SaveManager::instance->MyGems(), c.gemsAfter);
        EXPECT_EQ(Prefs::GetInt("addCashLevel"), c.cashLevelAfter);
        EXPECT_EQ(Values(m)[0], c.cashLevelAfter == 4 ? 10 : 5);
        EXPECT_EQ(m->升级钱面板->activeSelf(), c.cashLevelAfter == 3) << "the panel closes after a purchase";
    }
}

// Two things are decided here: whether an upgrade is open at all, and then whether it costs a
// video or gems. Below cash level 3 the line's button shows it, from level 3 on the gem offer
// does.
TEST_F(SealTest, ClosingThePanelLeavesTheLinesCashUpButtonOrTheGemOfferWhileAnUpgradeIsOpen) {
    struct Case {
        // By index minus cash level: 20 at 1 gives 3, open; 20 at 2 gives 2, closed; 200 at 3
        // gives 4, open and for gems. 5000 at 8 gives 3 but still offers nothing, because it is at
        // the cap.
        int record, cashLevel;
        bool button, gemOffer;
    } cases[] = {{20, 1, true, false}, {20, 2, false, false}, {200, 3, false, true}, {5000, 8, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.record << " " << c.cashLevel);
        Prefs::DeleteAll();
        engine::ResetWorld();
        Seed(1, {}, c.record, c.cashLevel);
        PrintMachine* m = Make(1, 1, 1);
        EXPECT_EQ(m->升级钱按钮->activeSelf(), c.button) << "evaluated at creation for records from 20";
        // Opened directly, so closing it is tested even in the cases where nothing is on offer.
        m->升级钱面板->SetActive(true);
        m->当点击不需要升级钱();
        EXPECT_FALSE(m->升级钱面板->activeSelf());
        EXPECT_EQ(m->升级钱按钮->activeSelf(), c.button);
        EXPECT_EQ(offers->upAddObj->activeSelf(), c.gemOffer) << "from cash level 3 the upgrade costs gems";
        if (c.gemOffer) {
            EXPECT_EQ(offers->curNeedUpAdd, 20) << "step addCashLevel - 3 of the list";
        }
    }
}

// ---- the seal under a note ------------------------------------------------------------------------

TEST_F(SealTest, ANoteTakesTheNearestSealAndTheFirstOfEqualDistances) {
    Seed(2, {{1, 1, 5}, {1, 2, 10}, {2, 1, 20}});
    PrintMachine* m = Make(2, 2, 2);
    // On this level the distance is measured to the slot's first child and not to the slot, so the
    // test positions start from that child.
    auto probeAt = [m](int index) {
        return m->machineParts临时[static_cast<std::size_t>(index)]->transform()->GetChild(0)->position();
    };
    Transform* note = GameObject::Create("note")->transform();
    struct Case {
        // The first two positions are shifted in height and sideways, yet stay closer to their own
        // slot than to a neighbour. The last two lie exactly between two slots, where the one
        // earlier in the list must win, even over an empty slot.
        Vector3 at;
        int value;
    } cases[] = {
        {probeAt(0) + Vector3{0.1f, -0.3f, 0.05f}, 500},  // level 2 prints 100 x the seal
        {probeAt(1) + Vector3{-0.2f, -0.5f, 0}, 1000},
        {probeAt(2), 2000},
        {probeAt(3), 0},                          // an empty slot prints blank
        {(probeAt(0) + probeAt(1)) * 0.5f, 500},  // halfway: the first slot wins
        {(probeAt(1) + probeAt(3)) * 0.5f, 1000},
    };
    for (const Case& c : cases) {
        note->SetPosition(c.at);
        EXPECT_EQ(m->获取当前印章对应的面值value(note), c.value);
    }
}

TEST_F(SealTest, WithoutSlotsThereIsNoSeal) {
    PrintMachine* m = Make(1, 0, 0);
    // -1 means that there is no slot at all, unlike 0, which is an empty slot that prints blank.
    EXPECT_EQ(m->获取当前印章对应的面值value(m->transform()), -1);
    // Without slots there is no empty one either, so the machine counts as full and a purchase
    // finds no place.
    EXPECT_TRUE(m->是否满了());
}

// Merges on the line: the merge button, the line's price, its press animation and refresh.
class LineSealTest : public SealTest {
protected:
    // Loads the real level scene with a saved game for level 1. The stored values have to be
    // written first, because the scene builds the line and its seals from them. The director is
    // null if the line did not start.
    DollorSpawnMove* Load(const std::vector<Seal>& seals, int columns = 2, int rows = 3) {
        Prefs::SetInt("Level_map", 1);
        // The columns and rows set the size of the seal grid, and a merge count of 0 makes the
        // next merge the first one, with its starting price.
        const std::pair<const char*, int> line[] = {{"mp_lie", columns}, {"mp_hang", rows}, {"mp_gao", 1},
                                                    {"addone", 1},       {"addspace", 0},   {"mixtime", 0},
                                                    {"addcash_time", 0}};
        for (auto [key, v] : line) Prefs::SetInt(key, v);
        Seed(1, seals);
        EXPECT_TRUE(SceneManager::LoadScene(1));
        Frames(2);  // the scene comes at the end of the first frame, the line starts in the next
        return DollorSpawnMove::instance;
    }
    static Button* MergeButton() {
        // A missing path gives null, so a renamed or moved button fails an assertion and does not
        // crash the test.
        GameObject* go = engine::FindByPath("UIRoot/SealControls/MixHolder/MixBtn");
        return go ? go->GetComponent<Button>() : nullptr;
    }
};

// The price of the first merge is 25. The cases are plenty of money, exactly enough, and one too
// little, which must leave the money, the merge count and the seals as they were.
TEST_F(LineSealTest, TheMergeButtonChargesTheLinesMergePrice) {
    struct Case {
        const char* money;
        bool merges;
    } cases[] = {{"1000", true}, {"25", true}, {"24", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.money);
        Prefs::DeleteAll();
        engine::ResetWorld();
        Prefs::SetString("Money", c.money);
        Prefs::SetInt("teach_adddallor_1",
                      1);  // a seal was bought: the line shows the merge button short of money too
        DollorSpawnMove* line = Load({{1, 1, 1}, {1, 2, 1}});
        ASSERT_NE(line, nullptr);
        PrintMachine* m = PrintMachine::instance;
        ASSERT_NE(m, nullptr);
        Button* button = MergeButton();
        ASSERT_NE(button, nullptr);
        // The line writes its price into this text, so it has to be the very object on the button
        // and not just one with the same content.
        EXPECT_EQ(line->cashShowText[0].get(),
                  engine::FindByPath("UIRoot/SealControls/MixHolder/MixBtn/Price")->GetComponent<Text>());
        std::int64_t before = Money();
        ASSERT_TRUE(button->Press());
        EXPECT_EQ(m->merging, c.merges);
        EXPECT_EQ(Money(), c.merges ? before - 25 : before) << "the first merge on level 1 costs 25";
        EXPECT_EQ(Prefs::GetInt("mixtime"), c.merges ? 1 : 0);
        if (!c.merges) {
            EXPECT_EQ(m->面板values临时[0], 1);
            continue;
        }
        // The animation needs a moment to enlarge the holder, so its scale is read two frames
        // after the press.
        Frames(2);
        EXPECT_GT(line->mixBtnObj->transform()->localScale().x, 1.0f)
            << "the holder takes the press animation";
        RunMerge(m);
        EXPECT_EQ(m->面板values临时[0], 2);
    }
}

TEST_F(LineSealTest, TheFirstFiftyHundredAndThousandAskForARating) {
    struct Case {
        // The face of the two seals that go in, not of the result: a pair of 20s gives the first
        // 50, 50s give the first 100 and 500s the first 1000. Pairs of 10 and 200 give 20 and 500,
        // which ask for nothing.
        int pair;
        const char* key;  // null: no prompt
    } cases[] = {{20, "乐观评价_2"}, {50, "乐观评价_3"}, {500, "乐观评价_4"}, {10, nullptr}, {200, nullptr}};
    const char* keys[] = {"乐观评价_2", "乐观评价_3", "乐观评价_4"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pair);
        Prefs::DeleteAll();
        engine::ResetWorld();
        ASSERT_NE(Load({{1, 1, c.pair}, {1, 2, c.pair}}), nullptr);
        PrintMachine::instance->AdMix();
        Seconds(2);  // the whole animation (a rewarded merge clears `merging` already at 1.5 s)
        EXPECT_EQ(PrintMachine::instance->面板values临时[0], PrintMachine::instance->获取合成后的值(c.pair));
        // Each of the three keys is checked in each case, so a prompt stored under the wrong key
        // fails as well.
        for (const char* k : keys) EXPECT_EQ(Prefs::GetInt(k), c.key && std::string(c.key) == k ? 1 : 0) << k;
    }
}

// The print through the whole level scene: each stack's face comes from the seal over it.
TEST_F(LineSealTest, ThePrintTakesEachStacksFaceFromTheSealOverIt) {
    // Slot (3,1) is left out on purpose. Its stack has to come out blank, with the value 0, as the
    // fifth of the six.
    DollorSpawnMove* director = Load({{1, 1, 1}, {1, 2, 2}, {2, 1, 5}, {2, 2, 10}, {3, 2, 20}});
    ASSERT_NE(director, nullptr);
    // Waits for the first finished print, for at most 20 game seconds, so a line that never prints
    // fails at the next check.
    for (int guard = 0; director->所有印刷完的钱组.empty() && guard < 120 * 20; ++guard) Frames(1);
    // One stack for each slot of the grid of 2 columns by 3 rows.
    ASSERT_EQ(director->所有印刷完的钱组.size(), 6u);
    std::vector<int> faces;
    for (auto& stack : director->所有印刷完的钱组) faces.push_back(stack.front()->value);
    EXPECT_EQ(faces, (std::vector<int>{1, 2, 5, 10, 0, 20}));
}

// ---- level 3: shelves -----------------------------------------------------------------------------

TEST_F(SealTest, LevelThreeChoosesItsShelfByColumnsAndRows) {
    // Test shelves: shelf_k holds 30 slots in hierarchy order.
    for (int k = 1; k <= 6; ++k)
        Resources::RegisterTemplate("Test/PrintShelf/shelf_" + std::to_string(k), [k](GameObject* root) {
            root->name = "shelf_" + std::to_string(k);
            // More slots than the largest layout below uses, which is 4 x 6 = 24. The machine must
            // take just the first columns x rows of them.
            for (int i = 0; i < 30; ++i) {
                GameObject* slot = GameObject::Create("slot" + std::to_string(i), root->transform());
                // The slots stand one unit apart, so the distance check at the end has a single
                // nearest slot.
                slot->transform()->SetLocalPosition({static_cast<float>(i), 0, 0});
                slot->AddComponent<MachinePart>();
            }
        });
    struct Case {
        // Six layouts have a shelf of their own, and 4 x 6 shares shelf 6. The last four cases
        // match none of these and fall back to shelf 1.
        int columns, rows, shelf;
    } cases[] = {{1, 3, 1}, {1, 4, 2}, {2, 4, 3}, {2, 5, 4}, {3, 5, 5}, {3, 6, 6},
                 {4, 6, 6}, {1, 5, 1}, {2, 3, 1}, {3, 4, 1}, {3, 7, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.columns << " x " << c.rows);
        Prefs::DeleteAll();
        engine::ResetWorld();
        // Seals in the first and last slot only: if rows and columns were swapped, the 50 would
        // not turn up at the end of the list.
        Seed(3, {{1, 1, 2}, {c.rows, c.columns, 50}});
        Prefs::SetInt("Level_map", 3);
        GameObject* go = GameObject::Create("Seals");
        GameObject* shelfPos = GameObject::Create("shelfPos", go->transform());
        // Takes the place of a shelf from an earlier layout, which the new one has to replace.
        GameObject::Create("old", shelfPos->transform());
        engine::BeginBuild();
        auto* m = go->AddComponent<PrintMachine>();
        m->level3ShelfPos = shelfPos->transform();
        // Only the start of the template path; the machine adds the number of the chosen shelf.
        m->level3Str = "Test/PrintShelf/shelf_";
        engine::EndBuild();
        m->根据印刷机模型model(c.columns, c.rows);
        // Gives the old shelf a frame to go before the children are counted.
        Frames(1);
        ASSERT_EQ(shelfPos->transform()->childCount(), 1) << "the old shelf is gone";
        EXPECT_EQ(shelfPos->transform()->GetChild(0)->gameObject()->name, "shelf_" + std::to_string(c.shelf));
        ASSERT_EQ(m->machineParts临时.size(), static_cast<std::size_t>(c.columns * c.rows));
        // Slots in hierarchy order, assigned row by row.
        for (std::size_t i = 0; i < m->machineParts临时.size(); ++i) {
            MachinePart* p = m->machineParts临时[i].get();
            EXPECT_EQ(p->name(), "slot" + std::to_string(i));
            EXPECT_EQ(p->h, static_cast<int>(i) / c.columns + 1);
            EXPECT_EQ(p->l, static_cast<int>(i) % c.columns + 1);
        }
        EXPECT_EQ(m->面板values临时.front(), 2);
        EXPECT_EQ(m->面板values临时.back(), 50);
        // On level 3 the distance is measured to the slot itself.
        EXPECT_EQ(m->获取当前印章对应的面值value(m->machineParts临时.back()->transform()), 50);
    }
}

// ---- levels 2 and 4: cut frames ---------------------------------------------------------------------

namespace {
// A cut frame of 1 x 0.43 with an outline piece on each edge.
GameObject* CutFrameTemplate() {
    Resources::RegisterTemplate("Test/CutFrame", [](GameObject* root) {
        // The cutter collects its four edge pieces in `checks`, in the order left, right, front,
        // back.
        auto* cutter = root->AddComponent<CoinCutter>();
        // Edge pieces stop short of the corners, so only pieces on a shared edge meet.
        const Vector3 at[] = {{-0.5f, 0, 0}, {0.5f, 0, 0}, {0, 0, -0.215f}, {0, 0, 0.215f}};
        // On a frame of 1 x 0.43 the side pieces end at z = 0.175, while the front and back pieces
        // begin at 0.195. That gap keeps the pieces of one frame from touching and removing each
        // other.
        const Vector3 size[] = {
            {0.04f, 0.05f, 0.35f}, {0.04f, 0.05f, 0.35f}, {0.9f, 0.05f, 0.04f}, {0.9f, 0.05f, 0.04f}};
        const char* names[] = {"left", "right", "front", "back"};
        for (int i = 0; i < 4; ++i) {
            GameObject* piece = GameObject::Create(names[i], root->transform());
            // The tag, the trigger collider and the check component are all set on each piece, as
            // the contact between neighbouring frames is found through physics.
            piece->tag = "Outine";
            piece->transform()->SetLocalPosition(at[i]);
            auto* box = piece->AddComponent<BoxCollider>();
            box->size = size[i];
            box->isTrigger = true;
            cutter->checks.emplace_back(piece->AddComponent<CoinCutterCheck>());
        }
    });
    return Resources::Load<GameObject>("Test/CutFrame");
}

// The names of the pieces still on a frame, in the order they were created, so a list shows
// exactly which edges are left.
std::vector<std::string> Pieces(GameObject* frame) {
    std::vector<std::string> names;
    for (Transform* t : frame->transform()->children()) names.push_back(t->gameObject()->name);
    return names;
}
}  // namespace

TEST_F(SealTest, NeighbouringCutFramesRemoveTheOutlinePiecesThatTouch) {
    Prefs::SetInt("Level_map", 2);
    engine::BeginBuild();
    GameObject* go = GameObject::Create("Seals");
    auto* m = go->AddComponent<PrintMachine>();
    m->印刷框 = line_assets::SealSlotTemplate(1.0f, 0.43f);
    m->印刷框点位 = GameObject::Create("anchor", go->transform())->transform();
    m->lev2pos = GameObject::Create("lev2pos", go->transform())->transform();
    m->切割框 = CutFrameTemplate();
    engine::EndBuild();
    m->根据印刷机模型model(2, 2);
    ASSERT_EQ(m->第二关切割刀.size(), 4u);
    // Frames are numbered by row and column from 0, unlike the seals' keys, which count from 1.
    std::vector<std::string> indexes;
    for (auto& f : m->第二关切割刀) indexes.push_back(f->GetComponent<CoinCutter>()->checks[0]->index);
    EXPECT_EQ(indexes, (std::vector<std::string>{"0_0", "0_1", "1_0", "1_1"}));
    // The pieces are removed on contact, and contact is only noticed when physics runs, so the
    // layout alone changes nothing. Frame 0 then loses its right edge to frame 1 and its front
    // edge to frame 2.
    Frames(4);  // a physics step
    using V = std::vector<std::string>;
    // Row 1 lies towards -z of row 0: its back edge meets row 0's front edge.
    EXPECT_EQ(Pieces(m->第二关切割刀[0].get()), (V{"left", "back"}));
    EXPECT_EQ(Pieces(m->第二关切割刀[1].get()), (V{"right", "back"}));
    EXPECT_EQ(Pieces(m->第二关切割刀[2].get()), (V{"left", "front"}));
    EXPECT_EQ(Pieces(m->第二关切割刀[3].get()), (V{"right", "front"}));

    // A new layout replaces the frames.
    m->根据印刷机模型model(1, 1);
    // The old frames need time to go as well. If they still counted, there would be more than one
    // child and the new frame would lose edges to them.
    Frames(4);
    EXPECT_EQ(m->lev2pos->childCount(), 1);
    // A single frame has no neighbour, so all four pieces stay after the same physics time.
    EXPECT_EQ(Pieces(m->第二关切割刀[0].get()).size(), 4u);
}

TEST_F(SealTest, LevelFourMovesTheCutFramesForThreeRowsAndMore) {
    struct Case {
        int rows;
        // The depth of the cut frames for this number of rows. Two rows keep the starting 0.25,
        // three to five each have their own value, and six use the one for five.
        float z;
    } cases[] = {{2, 0.25f}, {3, -0.8815f}, {4, -0.983f}, {5, -1.126f}, {6, -1.126f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        Prefs::DeleteAll();
        engine::ResetWorld();
        Prefs::SetInt("Level_map", 4);
        engine::BeginBuild();
        GameObject* go = GameObject::Create("Seals");
        auto* m = go->AddComponent<PrintMachine>();
        m->印刷框 = line_assets::SealSlotTemplate(1.0f, 0.43f);
        m->印刷框点位 = GameObject::Create("anchor", go->transform())->transform();
        m->lev2pos = GameObject::Create("lev2pos", go->transform())->transform();
        // The starting depth, which the case with two rows must leave untouched.
        m->lev2pos->SetLocalPosition({0, 0, 0.25f});
        engine::EndBuild();
        m->根据印刷机模型model(2, c.rows);
        EXPECT_FLOAT_EQ(m->lev2pos->localPosition().z, c.z);
    }
}

// ---- seal faces -------------------------------------------------------------------------------------

TEST(SealSprites, EachSealShowsTheDenominationItPrints) {
    // Level 2 prints 100 times the seal, so a 5 is labelled 500, a 10 becomes 1000 or "1K", and a
    // 50000 becomes five million or "5M". Levels 1 and 4 show the seal's own value.
    struct Case {
        int level, value;
        const char* label;
    } cases[] = {{1, 1, "1"},   {1, 500, "500"}, {1, 1000, "1K"}, {4, 50000, "50K"},
                 {2, 1, "100"}, {2, 5, "500"},   {2, 10, "1K"},   {2, 50000, "5M"}};
    for (const Case& c : cases) EXPECT_EQ(seal_sprites::Label(c.level, c.value), c.label);
}

TEST(SealSprites, AColouredDiscWithItsNumberInWhite) {
    engine::EnsureHeadless();
    // Counts pixels that are nearly opaque and nearly white in all three channels, so the coloured
    // disc and the clear corners are left out.
    auto inkPixels = [](const Texture& t) {
        int n = 0;
        for (int y = 0; y < t.height(); ++y)
            for (int x = 0; x < t.width(); ++x) {
                Color c = t.GetPixel(x, y);
                n += c.a > 0.99f && c.r > 0.97f && c.g > 0.97f && c.b > 0.97f;
            }
        return n;
    };
    auto one = seal_sprites::SealTexture(1, 1);
    auto fifty = seal_sprites::SealTexture(1, 50);
    ASSERT_EQ(one->width(), seal_sprites::kSize);
    EXPECT_EQ(one->GetPixel(0, 0).a, 0.0f) << "outside the disc";
    const int mid = seal_sprites::kSize / 2;
    // Two pixels in from the edge on the middle column, which is inside the darker rim: opaque,
    // with the face colour at 0.55 of its strength.
    Color rim = one->GetPixel(mid, 2);
    EXPECT_EQ(rim.a, 1.0f);
    Color face = line_assets::FaceColor(1);
    EXPECT_NEAR(rim.g, face.g * 0.55f, 0.01f);
    EXPECT_GT(inkPixels(*one), 40) << "the digit is drawn";
    EXPECT_GT(inkPixels(*fifty), inkPixels(*one)) << "two digits take more ink than one";
    // The label is centred: ink left and right of the middle.
    int left = 0, right = 0;
    for (int y = 0; y < seal_sprites::kSize; ++y)
        for (int x = 0; x < seal_sprites::kSize; ++x)
            if (fifty->GetPixel(x, y).r > 0.97f && fifty->GetPixel(x, y).a > 0.99f)
                (x < mid ? left : right)++;
    // Between 35 and 65 percent of the ink may lie left of the middle. That leaves room for the
    // different shapes of 5 and 0, but a label pushed to one side fails.
    EXPECT_NEAR(static_cast<double>(left) / (left + right), 0.5, 0.15);
    // The level-2 seal of 5 prints 500: the colour of a 500 note.
    Color five = seal_sprites::SealTexture(2, 5)->GetPixel(mid, 10);
    // The pixel comes from row 10 of the middle column, within the coloured face and clear of the
    // rim and the number, so it shows the plain note colour.
    Color note500 = line_assets::FaceColor(500);
    EXPECT_NEAR(five.r, note500.r, 0.01f);
    EXPECT_NEAR(five.b, note500.b, 0.01f);
}

TEST(SealSprites, RegisteredForEveryFaceOfEveryLevel) {
    engine::EnsureHeadless();
    seal_sprites::RegisterAll();
    for (int level = 1; level <= 4; ++level)
        for (int v : {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000, 50000}) {
            // The path is built from the level and the seal's own face, not from the larger amount
            // that level 2 prints. A face without a sprite would be missed here, for each of the 4
            // x 15 combinations.
            auto s = Resources::LoadShared<Sprite>("PrintTemps/PrintTempLevel_" + std::to_string(level) +
                                                   "/h_" + std::to_string(v));
            ASSERT_TRUE(s) << level << " " << v;
            EXPECT_EQ(s->rect.width, seal_sprites::kSize);
            EXPECT_EQ(s->pixelsPerUnit, seal_sprites::kPixelsPerUnit);
        }
}
