// The collection showcase: deliveries through the four pipes (a fifth is dropped), progress with
// its dissolve, percentage and storage, prices by level, the unlock that waits for a quiet moment
// on the line, the presentation with the item's name, shelving into the right slot in both
// layouts, the grey shadows loaded one per frame, the top room's arrows, its way in and out,
// and the line's credited stacks feeding the stand.
#include <algorithm>
#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "fixture.h"
#include "line/DollorSpawnMove.h"
#include "meta/CollectItem.h"
#include "meta/GreenPipeManager.h"
#include "meta/ItemShelf.h"
#include "meta/PlayerController.h"
#include "meta/ViewControl.h"
#include "platform/application.h"
#include "platform/camera.h"
#include "platform/ui.h"
#include "scenes/showcase_scene.h"
#include "services/services.h"
#include "shell/GameManager.h"
#include "shell/SdkInit.h"
#include "wallet/KeyRegistry.h"

namespace {

// Writes only to the stored preferences, so call it before the level loads. Item numbers start at
// 1 while `showcase_scene::Items()` is indexed from 0, so item 10 is `Items()[9]`. With `placed`
// false the item is won but not yet on a shelf, the state left by a game that ended during the
// presentation.
void Win(int n, bool placed = true) {
    Prefs::SetInt(keys::CollectKey(n), 1);
    if (placed) Prefs::SetInt(keys::CollectPlacedKey(n), 1);
}

// Makes item `count + 1` the next one for the stand. A count of 0 writes nothing and leaves the
// collection untouched.
void WinFirst(int count) {
    for (int n = 1; n <= count; ++n) Win(n);
}

// A null reference counts as hidden, so a negative check passes for a missing object too. The test
// is on the whole hierarchy: an active object under an inactive parent is not shown.
bool Shown(const Ref<GameObject>& go) { return go && go->activeInHierarchy(); }

// The item copy under a slot (the shadow of the normal layout or a placed item), if any.
CollectItem* ItemIn(Transform* slot) {
    if (!slot) return nullptr;
    // Returns the first child that carries a `CollectItem` and looks no further. A leftover shadow
    // beside a landed item would go unnoticed here, which is why the item 10 test also checks the
    // slot's child count.
    for (Transform* child : slot->children())
        if (CollectItem* c = child->gameObject()->GetComponent<CollectItem>()) return c;
    return nullptr;
}

class ShowcaseTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Kept so that TearDown can put the service configuration back. IdleLayout changes a
        // remote option, and without the restore the idle layout would leak into the tests that
        // run afterwards.
        baseline_ = services::Baseline();
        Screen::SetSize(720, 1280);
    }
    void TearDown() override {
        EngineTest::TearDown();
        services::Configure(baseline_);
    }
    // The start-up component with the idle layout on (the remote option GameOpt5 = 1).
    static void IdleLayout() {
        // Call this before Load: the option has to be set and the start-up component given its
        // frame before the level is built, or the stand comes up in the normal layout.
        services::SetRemote("GameOpt5", 1);
        GameObject::Create("SdkInit")->AddComponent<SdkInit>();
        services::SetSdkReady();
        Frames(1);
    }
    // Level `level` with its belt stopped, so that only the test's deliveries reach the stand.
    GreenPipeManager* Load(int level) {
        // The level goes into the preferences as well as to the scene manager, so both agree on
        // where the player is. The first frame lets the scene's singletons appear; only then can
        // the belt be stopped and the stand picked up.
        Prefs::SetInt(keys::Level_map, level);
        EXPECT_TRUE(SceneManager::LoadScene(level));
        Frames(1);
        if (DollorSpawnMove::instance) DollorSpawnMove::instance->moveSpeed = 0.0f;
        Frames(1);
        g = GreenPipeManager::instance;
        EXPECT_NE(g, nullptr);
        return g;
    }
    // Completes the item on the stand by a delivery of its whole price.
    void Complete() {
        ASSERT_NE(g, nullptr);
        // One delivery of the full price completes the item whatever the level factor. The wait of
        // 1.9 s covers the 1.8 s of carrying, so about 0.1 s of what follows has already run when
        // this returns, unless a blocker holds the unlock back.
        g->做动画(g->unlokNeed);
        Seconds(1.9);
    }
    // Not owned. Each Load replaces it, so anything reached through the old stand must be fetched
    // again after a second Load.
    GreenPipeManager* g = nullptr;

private:
    services::Config baseline_;
};

// ---- deliveries and progress ---------------------------------------------------------------------

TEST_F(ShowcaseTest, FourPipesCarryAtOnceAndAFifthDeliveryIsDropped) {
    ASSERT_NE(Load(1), nullptr);
    ASSERT_EQ(g->greenPipes.size(), 4u);
    // The deliveries below add up to 12 + 5 = 17. A price under 20 could complete the item midway
    // and start the unlock, which would upset the counts.
    ASSERT_GE(g->unlokNeed, 20);
    // All five calls come within one frame, so no pipe can free itself in between. The fifth finds
    // four busy and is lost rather than queued: a queue would bring the later total to 15.
    for (int i = 0; i < 5; ++i) g->做动画(3);
    EXPECT_EQ(g->curBusyNums, 4);
    Seconds(1.0);
    EXPECT_EQ(g->Delivered(), 0) << "a delivery takes 1.8 s";
    Seconds(0.9);
    EXPECT_EQ(g->curBusyNums, 0);
    EXPECT_EQ(g->Delivered(), 12) << "four of five deliveries of 3";
    // Free again: the next one is carried.
    g->做动画(5);
    Seconds(1.9);
    EXPECT_EQ(g->Delivered(), 17);
}

TEST_F(ShowcaseTest, ProgressDissolvesTheItemShowsTheShareAndSurvivesARestart) {
    ASSERT_NE(Load(1), nullptr);
    ASSERT_NE(g->collectItem, nullptr);
    const std::int64_t price = g->unlokNeed;
    ASSERT_EQ(price, showcase_scene::Items()[0].price);
    EXPECT_FLOAT_EQ(g->collectItem->dissolve(), 0.0f) << "nothing delivered: only the silhouette";
    // A quarter of the price stays well short of completion, so the silhouettes must still be
    // active and the stand must still hold the same item after the reload.
    const std::int64_t part = price / 4;  // exact in a float, as kept
    g->做动画(part);
    Seconds(1.9);
    const float f = static_cast<float>(part) / static_cast<float>(price);
    EXPECT_NEAR(g->collectItem->dissolve(), f, 1e-6);
    for (const auto& m : g->collectItem->mats) EXPECT_NEAR(m->GetFloat(CollectItem::kDissolve), f, 1e-6);
    EXPECT_EQ(g->progressText->text(), GreenPipeManager::ProgressText(f));
    EXPECT_NEAR(Prefs::GetFloat(keys::prrr), f, 1e-6);
    for (const auto& gray : g->collectItem->grays)
        EXPECT_TRUE(gray->activeSelf()) << "silhouette until complete";

    // Loading again stands in for a restart: the preferences are kept and the new stand has to
    // rebuild its progress from them. The share is compared more loosely here than before the
    // reload.
    ASSERT_NE(Load(1), nullptr);
    EXPECT_EQ(g->Delivered(), part);
    EXPECT_NEAR(g->collectItem->dissolve(), f, 1e-4);
}

struct PercentCase {
    float f;
    const char* text;
};
// GoogleTest finds this overload by argument lookup and uses it to name the parameter in failure
// messages, instead of dumping the struct's raw bytes.
void PrintTo(const PercentCase& c, std::ostream* os) { *os << c.f << " as " << c.text; }

class ShowcasePercent : public ::testing::TestWithParam<PercentCase> {};

TEST_P(ShowcasePercent, ShowsOneDecimal) {
    EXPECT_EQ(GreenPipeManager::ProgressText(GetParam().f), GetParam().text);
}

// The share is rounded, not cut off: 0.9999 is 99.99 percent and shows as 100.0%. The text can
// therefore read 100.0% before the item is complete and must not be used to decide completion.
INSTANTIATE_TEST_SUITE_P(Shares, ShowcasePercent,
                         ::testing::Values(PercentCase{0.0f, "0.0%"}, PercentCase{0.425f, "42.5%"},
                                           PercentCase{0.9999f, "100.0%"}, PercentCase{1.0f, "100.0%"}));

// ---- prices ---------------------------------------------------------------------------------------

struct PriceCase {
    // Becomes the suffix of the generated test name, so it has to be unique within the table and
    // made of letters and digits.
    const char* name;
    int level;
    int won;           // items won before the level starts
    int savelevelWas;  // "savelevel" before
    int needCutWas;    // "needCutNums" before
    // Counted from the last level advance: items won minus `needCutAfter`. With 23 won and 20 cut
    // the index is 3, the fourth base price; with 20 won and 20 cut it starts over at 0.
    int price_index;   // the base price the item on the stand takes
    // Grows by 150 for each level above the first, by the highest level reached: 1, 150, 22500,
    // 3375000. It is 64-bit because its product with a base price can outgrow an int.
    std::int64_t factor;
    int needCutAfter;
};
void PrintTo(const PriceCase& c, std::ostream* os) { *os << c.name; }

class ShowcasePrices : public ShowcaseTest, public ::testing::WithParamInterface<PriceCase> {};

TEST_P(ShowcasePrices, TheItemCostsItsBasePriceTimesTheLevelFactor) {
    const PriceCase& c = GetParam();
    WinFirst(c.won);
    // With nothing won these keys stay unwritten, so the first case also covers a fresh start,
    // where the load itself has to leave `savelevel` at 1.
    if (c.won > 0) {
        Prefs::SetString(keys::unlockprogress, "0");
        Prefs::SetFloat(keys::prrr, 0.0f);
        Prefs::SetInt(keys::savelevel, c.savelevelWas);
        Prefs::SetInt(keys::chelfIndex, 1);
        Prefs::SetInt(keys::needCutNums, c.needCutWas);
    }
    ASSERT_NE(Load(c.level), nullptr);
    // `savelevel` is a high-water mark: loading level 1 after level 3 leaves it at 3.
    // `needCutNums` moves to the number of items won only when the mark rises, and otherwise keeps
    // its old value.
    EXPECT_EQ(Prefs::GetInt(keys::savelevel), std::max(c.level, c.savelevelWas));
    EXPECT_EQ(Prefs::GetInt(keys::needCutNums), c.needCutAfter);
    ASSERT_FALSE(g->价值.empty());
    EXPECT_EQ(g->unlokNeed, g->价值[static_cast<std::size_t>(c.price_index)] * c.factor);
    ASSERT_NE(g->collectItem, nullptr);
    EXPECT_EQ(g->collectItem->unlockNeed, g->unlokNeed);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, ShowcasePrices,
    ::testing::Values(PriceCase{"FirstItemOnLevel1", 1, 0, 1, 0, 0, 1, 0},
                      // Reaching level 3 with 20 items won: item 21 costs the first price x 22500.
                      PriceCase{"Item21OnReachingLevel3", 3, 20, 1, 0, 0, 22500, 20},
                      // Back on level 1 later: level 3's prices still apply, counted from item 21.
                      PriceCase{"Item24OnLevel1AfterLevel3", 1, 23, 3, 20, 3, 22500, 20},
                      PriceCase{"Item6OnLevel2", 2, 5, 1, 0, 0, 150, 5},
                      PriceCase{"Item41OnLevel4", 4, 40, 2, 5, 0, 3375000, 40}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShowcaseTest, WithAllItemsWonTheStandStaysEmptyAndTheBoardHidden) {
    WinFirst(GreenPipeManager::kItems);
    Prefs::SetString(keys::unlockprogress, "0");
    Prefs::SetFloat(keys::prrr, 0.0f);
    Prefs::SetInt(keys::savelevel, 1);
    Prefs::SetInt(keys::chelfIndex, 1);
    ASSERT_NE(Load(1), nullptr);
    EXPECT_TRUE(g->noItem);
    EXPECT_EQ(g->当前正在解锁物品.get(), nullptr);
    EXPECT_EQ(Log::Count(GreenPipeManager::kOutOfRange), 1u);
    EXPECT_FALSE(Shown(g->progreeeBoard));
    g->做动画(100);
    EXPECT_EQ(g->curBusyNums, 0) << "nothing to deliver to";
    // Leaving the top room is what normally puts the next item on the stand, so the round trip
    // checks that this step also copes with having no item left.
    g->去顶层();
    Seconds(1.0);
    g->BackToGame();
    Seconds(1.2);
    EXPECT_TRUE(g->noItem) << "leaving the top room loads nothing";
    EXPECT_FALSE(Shown(g->progreeeBoard));
}

// ---- the unlock waits for a quiet moment --------------------------------------------------------

struct BusyCase {
    const char* name;
    // Switches a single blocker on or off. The lambdas reach through singletons that exist only
    // once the level is loaded, so call this after Load, never while the table is being built.
    std::function<void(bool)> set;
};
void PrintTo(const BusyCase& c, std::ostream* os) { *os << c.name; }

class ShowcaseQuiet : public ShowcaseTest, public ::testing::WithParamInterface<BusyCase> {};

TEST_P(ShowcaseQuiet, ACompletedItemWaitsUntilTheLineIsQuiet) {
    ASSERT_NE(Load(1), nullptr);
    // The blocker must be on before the delivery lands, or the unlock would start during the wait
    // inside Complete. The item then rests in `canUnlockNow`, fully paid but not yet recorded as
    // won.
    GetParam().set(true);
    Complete();
    EXPECT_TRUE(g->canUnlockNow);
    Seconds(1.0);
    EXPECT_EQ(Prefs::GetInt(keys::CollectKey(1)), 0) << "not while busy";
    EXPECT_FALSE(g->animing);
    GetParam().set(false);
    Frames(1);
    EXPECT_EQ(Prefs::GetInt(keys::CollectKey(1)), 1) << "on the first quiet frame";
    EXPECT_TRUE(g->animing);
    EXPECT_TRUE(g->isInTopRoom);
    EXPECT_FALSE(Shown(GameManager::instance->cutUI));
}

INSTANTIATE_TEST_SUITE_P(
    Blockers, ShowcaseQuiet,
    ::testing::Values(BusyCase{"CupChallenge", [](bool on) { GameManager::instance->cuping = on; }},
                      BusyCase{"CountMoneyGame", [](bool on) { GameManager::instance->countgameing = on; }},
                      BusyCase{"AutoClick",
                               [](bool on) {
                                   // The flag and its remaining time are set and cleared as a
                                   // pair, here and for the other two skills, so the line never
                                   // sees a running skill with no time left.
                                   DollorSpawnMove::instance->技能1生效 = on;
                                   DollorSpawnMove::instance->skill1_time = on ? 1000.0f : 0.0f;
                               }},
                      BusyCase{"IncomeBooster",
                               [](bool on) {
                                   DollorSpawnMove::instance->技能2生效 = on;
                                   DollorSpawnMove::instance->skill2_time = on ? 1000.0f : 0.0f;
                               }},
                      BusyCase{"Turbo",
                               [](bool on) {
                                   DollorSpawnMove::instance->技能3生效 = on;
                                   DollorSpawnMove::instance->skill3_time = on ? 1000.0f : 0.0f;
                               }},
                      BusyCase{"LineInterfaceHidden",
                               [](bool on) { GameManager::instance->cutUI->SetActive(!on); }}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- presentation and shelves, normal layout ------------------------------------------------------

TEST_F(ShowcaseTest, GreyShadowsFillTheShelvesOnePerFrame) {
    // Load is not used because it runs two frames, and the count has to be taken right after the
    // first. The bound after ten more frames allows one extra shadow, so a loader that takes two
    // per frame fails.
    Prefs::SetInt(keys::Level_map, 1);
    ASSERT_TRUE(SceneManager::LoadScene(1));
    Frames(1);
    g = GreenPipeManager::instance;
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->itemShelves.size(), 11u);
    auto count = [this] {
        int n = 0;
        for (const auto& shelf : g->itemShelves)
            for (const auto& slot : shelf->shelfpos) n += ItemIn(slot.get()) ? 1 : 0;
        return n;
    };
    const int first = count();
    EXPECT_GE(first, 1);
    EXPECT_LE(first, 3) << "not all in one frame";
    Frames(10);
    EXPECT_LE(count(), first + 11);
    Frames(100);
    EXPECT_EQ(count(), GreenPipeManager::kItems);
    CollectItem* shadow = ItemIn(g->itemShelves[0]->shelfpos[0].get());
    ASSERT_NE(shadow, nullptr);
    // Dissolve also encodes the item's state: 0 to 1 is progress on the stand, -1 a grey shadow on
    // a shelf, and 1.1 an item already won and placed when the level starts.
    EXPECT_FLOAT_EQ(shadow->dissolve(), -1.0f) << "grey until won";
}

TEST_F(ShowcaseTest, Item10IsPresentedWithItsNameAndLandsInSlot1OfShelf2) {
    WinFirst(9);
    Prefs::SetString(keys::unlockprogress, "0");
    Prefs::SetFloat(keys::prrr, 0.0f);
    Prefs::SetInt(keys::savelevel, 1);
    Prefs::SetInt(keys::chelfIndex, 1);
    ASSERT_NE(Load(1), nullptr);
    // Shelves hold nine items, and both the folder and the item number start at 1. For item 10,
    // (10 - 1) / 9 + 1 gives folder 2 and (10 - 1) % 9 + 1 gives item 1, which is `shelfpos[0]` of
    // `itemShelves[1]`.
    EXPECT_EQ(GreenPipeManager::ItemPath(10, 9), "Items/2/item_1");
    ASSERT_NE(g->collectItem, nullptr);
    // Copied now, because the stand is already empty when the name on screen is compared.
    const std::string name = g->collectItem->showName;
    EXPECT_EQ(name, showcase_scene::Items()[9].name);
    EXPECT_EQ(g->collectItem->itemType, ItemType::手办);
    Frames(120);  // the shadows
    Transform* slot = g->itemShelves[1]->shelfpos[0].get();
    CollectItem* shadow = ItemIn(slot);
    ASSERT_NE(shadow, nullptr);
    ASSERT_FLOAT_EQ(shadow->dissolve(), -1.0f);
    EXPECT_FLOAT_EQ(ItemIn(g->itemShelves[0]->shelfpos[8].get())->dissolve(), 1.1f)
        << "item 9 won and placed";

    Complete();
    Frames(1);
    ASSERT_TRUE(g->animing);
    EXPECT_TRUE(g->noItem) << "the stand is empty while the item is presented";
    Seconds(1.6);  // 0.4 s, then 1.2 s to fly before the camera
    // The raw pointer is kept to show later that this very object ends up in the slot, not a fresh
    // copy of the item.
    GameObject* presented = g->当前正在解锁物品1.get();
    ASSERT_NE(presented, nullptr);
    EXPECT_EQ(presented->transform()->parent(), g->flypos.get());
    EXPECT_TRUE(Shown(g->showNameText->gameObject()));
    EXPECT_EQ(g->showNameText->text(), name);
    EXPECT_TRUE(g->startrot);

    // The presentation runs on timers, and these waits follow its stages: before the camera by
    // about 1.6 s, in the top room by 4.8 s, in the slot by 7 s. Changing one stage's length
    // shifts all later checks, including those of the idle tests.
    Seconds(3.2);  // spun: to the top room
    EXPECT_FALSE(Shown(g->showNameText->gameObject()));
    EXPECT_EQ(Prefs::GetInt(keys::chelfIndex), 2);
    EXPECT_TRUE(Shown(g->topCam));
    EXPECT_NEAR(g->topCam->transform()->localPosition().x, 2.2f, 1e-4);
    // Recorded while the item is still on its way to the slot, so the stored state is ahead of the
    // picture and a game ended at this point already counts the item as placed.
    EXPECT_EQ(Prefs::GetInt(keys::CollectPlacedKey(10)), 1);
    Seconds(2.2);
    EXPECT_EQ(g->当前正在解锁物品1.get(), nullptr);
    CollectItem* landed = ItemIn(slot);
    ASSERT_NE(landed, nullptr);
    EXPECT_EQ(landed->gameObject(), presented) << "the won item replaced its grey shadow";
    EXPECT_EQ(slot->childCount(), 1);
    EXPECT_GE(landed->dissolve(), 1.0f);
    ASSERT_FALSE(landed->grays.empty());
    for (const auto& gray : landed->grays) EXPECT_FALSE(gray->activeSelf()) << "no silhouette once complete";
    EXPECT_EQ(g->itemShelves[1]->curNums, 1);
    EXPECT_TRUE(g->noItem) << "the stand stays empty until the player leaves the top room";
    EXPECT_TRUE(Shown(g->allUI));

    g->BackToGame();
    Seconds(1.2);
    EXPECT_FALSE(g->isInTopRoom);
    EXPECT_TRUE(Shown(GameManager::instance->cutUI));
    EXPECT_FALSE(g->noItem);
    ASSERT_NE(g->collectItem, nullptr);
    EXPECT_EQ(g->collectItem->showName, showcase_scene::Items()[10].name);
}

struct ArrowCase {
    const char* name;
    // `index` is the shelf in view, counted from 1. A left arrow needs `index > 1` and a right
    // arrow `index < shelves`, so a single shelf has neither.
    int shelves, index;
    bool left, right;
};
void PrintTo(const ArrowCase& c, std::ostream* os) { *os << c.name; }

class ShowcaseArrows : public ShowcaseTest, public ::testing::WithParamInterface<ArrowCase> {};

TEST_P(ShowcaseArrows, ShowWhereThereIsAShelfToGoTo) {
    const ArrowCase& c = GetParam();
    ASSERT_NE(Load(1), nullptr);
    // Overrides the shelf count after loading and before the room opens, which is when the arrows
    // and the camera's place are worked out from it and the stored index.
    g->架子总数 = c.shelves;
    Prefs::SetInt(keys::chelfIndex, c.index);
    g->去顶层();
    Seconds(1.0);
    EXPECT_TRUE(Shown(g->allUI));
    EXPECT_EQ(Shown(g->leftArrow), c.left);
    EXPECT_EQ(Shown(g->rightArrow), c.right);
    Seconds(0.4);
    // Shelves stand 2.2 apart with the first at 0, so shelf 4 puts the camera at 2.2 * 3 = 6.6.
    // The extra 0.4 s above lets it finish its move.
    EXPECT_NEAR(g->topCam->transform()->localPosition().x, 2.2f * static_cast<float>(c.index - 1), 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Shelves, ShowcaseArrows,
                         ::testing::Values(ArrowCase{"FirstOfFour", 4, 1, false, true},
                                           ArrowCase{"SecondOfFour", 4, 2, true, true},
                                           ArrowCase{"LastOfFour", 4, 4, true, false},
                                           ArrowCase{"OnlyShelf", 1, 1, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShowcaseTest, ArrowsStepTheCameraBetweenShelvesAndBackClosesTheRoom) {
    ASSERT_NE(Load(1), nullptr);
    g->架子总数 = 4;
    Prefs::SetInt(keys::chelfIndex, 3);
    g->去顶层();
    EXPECT_FALSE(Shown(GameManager::instance->cutUI));
    EXPECT_TRUE(Shown(g->normalScene));
    EXPECT_EQ(g->lineCamera->cullingMask, 0u) << "the line is not drawn under the room";
    Seconds(1.0);
    g->OnRight();
    EXPECT_EQ(Prefs::GetInt(keys::chelfIndex), 4);
    EXPECT_FALSE(Shown(g->rightArrow));
    // Three presses without a frame between them take the index from 4 to 1. The index and arrows
    // change at once, while the camera slides after them and is checked only after 0.4 s.
    g->OnLeft();
    g->OnLeft();
    g->OnLeft();
    EXPECT_EQ(Prefs::GetInt(keys::chelfIndex), 1);
    EXPECT_FALSE(Shown(g->leftArrow));
    Seconds(0.4);
    EXPECT_NEAR(g->topCam->transform()->localPosition().x, 0.0f, 1e-4);

    g->BackToGame();
    // Closing happens in two steps: the room state, its camera and the line's drawing switch back
    // immediately, and the interface and the room's scene follow on a timer.
    EXPECT_FALSE(g->isInTopRoom);
    EXPECT_FALSE(Shown(g->topCam));
    EXPECT_NE(g->lineCamera->cullingMask, 0u);
    EXPECT_FALSE(Shown(GameManager::instance->cutUI)) << "the line's interface comes a second later";
    Seconds(1.1);
    EXPECT_TRUE(Shown(GameManager::instance->cutUI));
    EXPECT_FALSE(Shown(g->normalScene));
}

// ---- the idle layout ------------------------------------------------------------------------------

TEST_F(ShowcaseTest, IdleRoomOpensWithTheAvatarAndClosesBackToTheLine) {
    IdleLayout();
    ASSERT_NE(Load(1), nullptr);
    ASSERT_TRUE(g->isIdle);
    EXPECT_TRUE(Shown(g->showcase)) << "the stand stands beside the line in the idle layout";
    EXPECT_FALSE(Shown(g->idelScene));
    // What the interstitial cadence finds and asks.
    TopRoomPresence* presence = FindObjectOfType<TopRoomPresence>(true);
    ASSERT_EQ(presence, static_cast<TopRoomPresence*>(g));
    EXPECT_FALSE(presence->InTopRoom());
    // Some of these parts may be hidden before the room opens. Closing has to give each one its
    // earlier state, not switch them all on, so the states are recorded here. The assert below
    // makes sure at least one was visible, or the hiding would prove nothing.
    std::vector<bool> before;
    for (const auto& part : g->hideWhileOpen) before.push_back(Shown(part));
    ASSERT_TRUE(std::find(before.begin(), before.end(), true) != before.end());
    g->去顶层();
    EXPECT_TRUE(presence->InTopRoom());
    EXPECT_TRUE(Shown(g->idelScene));
    EXPECT_TRUE(Shown(g->playerControl));
    EXPECT_TRUE(Shown(g->idleCam));
    ASSERT_NE(ViewControl::instance, nullptr);
    EXPECT_FALSE(ViewControl::instance->锁定视角);
    EXPECT_EQ(ViewControl::instance->相机跟随点.get(), g->idleFollowPoint.get());
    for (const auto& hidden : g->hideWhileOpen) EXPECT_FALSE(Shown(hidden));
    EXPECT_EQ(g->lineCamera->cullingMask, 0u) << "the line is not drawn under the room";
    Seconds(1.0);
    EXPECT_TRUE(Shown(g->idleUI));
    EXPECT_TRUE(Shown(g->idleJoyStick));

    g->BackToGame();
    Seconds(1.1);
    EXPECT_FALSE(presence->InTopRoom());
    EXPECT_TRUE(ViewControl::instance->锁定视角);
    EXPECT_EQ(g->lineCamera->cullingMask, 0xffffffffu);
    EXPECT_FALSE(Shown(g->idelScene));
    EXPECT_TRUE(Shown(GameManager::instance->cutUI));
    for (std::size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(Shown(g->hideWhileOpen[i]), before[i]) << g->hideWhileOpen[i]->name << " as it was";
}

TEST_F(ShowcaseTest, CompletedShelfRoomsRegisterOnceWithTheirPlacedItemsShoesTurnedAround) {
    IdleLayout();
    const LevelRules& rules = LevelRules::For(1);
    ASSERT_GE(rules.siteGroups.size(), 1u);
    // The level's first two shelf rooms: shoes (group 1) and figurines (group 2).
    std::vector<const LevelRules::BuildSite*> shelves;
    // Takes the first two shelf rooms in group order and passes over sites of other kinds. The
    // pointers refer into `rules`, which lives until the end of the test.
    for (const auto& group : rules.siteGroups)
        for (const auto& site : group.sites)
            if (site.room == LevelRules::Room::shelf && shelves.size() < 2) shelves.push_back(&site);
    ASSERT_EQ(shelves.size(), 2u);
    ASSERT_EQ(shelves[0]->shelf, 1);
    ASSERT_EQ(shelves[1]->shelf, 2);
    // Storing a site's full price under its key makes the room count as completed when the level
    // starts. The key is built from the id added to itself, so the plain id would write to a
    // different entry.
    for (const auto* site : shelves)
        Prefs::SetString(keys::BuildSiteKey(site->id + site->id), std::to_string(site->price));
    Prefs::SetInt(rules.siteGroups[0].key, 2);  // both shown: the second came with the first
    WinFirst(3);
    Win(10);
    Win(11, false);  // won, its presentation cut short by the game's end
    ASSERT_NE(Load(1), nullptr);
    Seconds(0.5);
    ASSERT_EQ(g->itemShelves.size(), 2u) << "the completed shelf rooms, not their decorations";
    ItemShelf* shoes = g->itemShelves[0].get();
    ItemShelf* figures = g->itemShelves[1].get();
    EXPECT_EQ(shoes->itemType, ItemType::鞋子);
    EXPECT_EQ(figures->itemType, ItemType::手办);
    EXPECT_EQ(shoes->shelfpos.size(), 9u);
    EXPECT_EQ(shoes->curNums, 3);
    // Item 11 is counted although its placed flag was missing: the start puts every won item on
    // its shelf and fills in the flag.
    EXPECT_EQ(figures->curNums, 2);
    EXPECT_EQ(Prefs::GetInt(keys::CollectPlacedKey(11)), 1) << "placed at the next start";
    CollectItem* shoe = ItemIn(shoes->shelfpos[0].get());
    CollectItem* figure = ItemIn(figures->shelfpos[0].get());
    ASSERT_NE(shoe, nullptr);
    ASSERT_NE(figure, nullptr);
    ASSERT_NE(ItemIn(figures->shelfpos[1].get()), nullptr);
    EXPECT_EQ(ItemIn(figures->shelfpos[1].get())->showName, showcase_scene::Items()[10].name);
    // An unwon slot is left empty in this layout; the grey shadows belong to the normal one.
    EXPECT_EQ(ItemIn(figures->shelfpos[2].get()), nullptr);
    EXPECT_FLOAT_EQ(shoe->dissolve(), 1.1f);
    const Vector3 shoeAngles = shoe->transform()->localRotation().eulerAngles();
    const Quaternion expectedShoe = Quaternion::Euler(shoe->pickROT2 + Vector3{0, 180, 0});
    // A quaternion and its negative describe the same rotation, so the absolute dot product is
    // compared with 1. Comparing Euler angles could fail on equal rotations written differently;
    // here they only serve the failure message.
    EXPECT_GT(std::abs(Quaternion::Dot(shoe->transform()->localRotation(), expectedShoe)), 0.9999f)
        << shoeAngles.y;
    EXPECT_GT(
        std::abs(Quaternion::Dot(figure->transform()->localRotation(), Quaternion::Euler(figure->pickROT2))),
        0.9999f);

    // The shelf's parent is the room object that was registered at the start. Handing it over
    // again must neither add its shelves nor count their items twice.
    g->通过idle模式添加架子组(shoes->transform()->parent()->gameObject());
    EXPECT_EQ(g->itemShelves.size(), 2u) << "a room handed over again is not added twice";
    EXPECT_EQ(shoes->curNums, 3);
}

TEST_F(ShowcaseTest, IdleItemGoesToTheFirstOpenShelfOfItsKind) {
    IdleLayout();
    const LevelRules::BuildSite& site = LevelRules::For(1).siteGroups[0].sites[0];
    ASSERT_EQ(site.shelf, 1);
    Prefs::SetString(keys::BuildSiteKey(site.id + site.id), std::to_string(site.price));
    // Two shoes fill slots 0 and 1, so the third item has to land in `shelfpos[2]` and raise the
    // shelf's count from 2 to 3.
    WinFirst(2);
    Prefs::SetString(keys::unlockprogress, "0");
    Prefs::SetFloat(keys::prrr, 0.0f);
    Prefs::SetInt(keys::savelevel, 1);
    Prefs::SetInt(keys::chelfIndex, 1);
    ASSERT_NE(Load(1), nullptr);
    ASSERT_EQ(g->itemShelves.size(), 1u);
    ItemShelf* shelf = g->itemShelves[0].get();
    ASSERT_EQ(shelf->curNums, 2);
    EXPECT_EQ(g->curItemType, ItemType::鞋子);
    Complete();
    Seconds(5.2);
    EXPECT_TRUE(Shown(g->topCam2)) << "the presentation camera looks at the shelf";
    EXPECT_EQ(g->topCam2->transform()->parent(), shelf->centerPos.get());
    Seconds(2.2);
    CollectItem* landed = ItemIn(shelf->shelfpos[2].get());
    ASSERT_NE(landed, nullptr);
    EXPECT_EQ(landed->showName, showcase_scene::Items()[2].name);
    EXPECT_GT(std::abs(Quaternion::Dot(landed->transform()->localRotation(),
                                       Quaternion::Euler(landed->pickROT2 + Vector3{0, 180, 0}))),
              0.9999f)
        << "shoes stand turned round on the idle shelves";
    EXPECT_EQ(shelf->curNums, 3);
    EXPECT_FALSE(Shown(g->topCam2));
    EXPECT_TRUE(Shown(g->playerControl)) << "the player walks the room again";
    EXPECT_EQ(Log::Count(GreenPipeManager::kNoPlace), 0u);
}

TEST_F(ShowcaseTest, WithoutAnOpenShelfOfItsKindTheItemGoesAsideAndTheLogSaysSo) {
    IdleLayout();
    ASSERT_NE(Load(1), nullptr);
    ASSERT_TRUE(g->itemShelves.empty()) << "no shelf room built yet";
    Complete();
    Seconds(7.0);
    // The missing shelf is noticed twice, first when the camera looks for a point to stand at and
    // again when the item looks for a slot. The presentation still runs to its end, and the item
    // is parented to `nopos`.
    EXPECT_EQ(Log::Count(GreenPipeManager::kNoPlace), 2u) << "no camera point, no slot";
    ASSERT_NE(g->nopos, nullptr);
    CollectItem* aside = ItemIn(g->nopos.get());
    ASSERT_NE(aside, nullptr);
    EXPECT_EQ(aside->showName, showcase_scene::Items()[0].name);
    // The item counts as won and placed even without a shelf, so it is not offered on the stand
    // again.
    EXPECT_EQ(Prefs::GetInt(keys::CollectKey(1)), 1);
    EXPECT_EQ(Prefs::GetInt(keys::CollectPlacedKey(1)), 1);
}

// ---- the line feeds the stand ---------------------------------------------------------------------

TEST_F(ShowcaseTest, TheLinesCreditedStacksFlowThroughThePipes) {
    // Loaded without Load, which would stop the belt; this test needs the line to earn by itself.
    Prefs::SetInt(keys::Level_map, 1);
    ASSERT_TRUE(SceneManager::LoadScene(1));
    Frames(2);
    g = GreenPipeManager::instance;
    ASSERT_NE(g, nullptr);
    std::int64_t carried = 0;
    int busySeen = 0;
    // Sums the amounts the line reports, independently of what the stand makes of them, to give an
    // upper bound for the deliveries.
    DollorSpawnMove::instance->stackDropped.Add(g, [&carried](std::int64_t v) { carried += v; });
    for (int i = 0; i < 40 * 60; ++i) {
        Frames(2);
        busySeen = std::max(busySeen, g->curBusyNums);
    }
    ASSERT_GT(carried, 0) << "the line credited stacks";
    EXPECT_GE(busySeen, 1);
    EXPECT_GT(g->Delivered(), 0);
    // Less may arrive than was reported: a stack that finds all four pipes busy is dropped, and
    // one still on its way is not credited yet.
    EXPECT_LE(g->Delivered(), carried);
}

}  // namespace
