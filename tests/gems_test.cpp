// Gems in a level scene with a ready publisher: the shop's pictures against the balance, the
// exchanges and their stored values that never fall, the income estimate per level (level data),
// the pay-with-gems offers on the seal machine's cash upgrade and the line's income upgrade, the
// start-up step of the boost and shop controls, the cross-promotion widget, the privacy button,
// and the checks of the level files' gem numbers.
#include <climits>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ads/ABtestFunc.h"
#include "ads/AbGemBuyOrNot.h"
#include "ads/NoAdFunc.h"
#include "fixture.h"
#include "progress_fixture.h"
#include "line/DollorSpawnMove.h"
#include "line/PrintMachine.h"
#include "meta/GreenPipeManager.h"
#include "platform/application.h"
#include "platform/publisher.h"
#include "scenes/level_files.h"
#include "services/services.h"
#include "shell/GameManager.h"
#include "shell/SdkInit.h"
#include "wallet/SaveManager.h"

namespace {

// Fixture for the tests that need a loaded level. A test first writes the save it wants, then
// calls Load, then acts by Click or by direct calls and reads the outcome from balances, stored
// keys and scene objects. The publisher is made ready before a scene exists; a test that calls
// engine::ResetWorld loses that and has to create its own SdkInit before loading again.
class GemsTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Application::SetPlatform(RuntimePlatform::Desktop);
        sdk = GameObject::Create("Sdk")->AddComponent<SdkInit>();
        // Marked ready after the SdkInit component exists and before any Load, so the scene finds
        // a ready publisher from its first frame.
        services::SetSdkReady();
    }
    // Loads the level and picks up the controllers of the new scene, so it must run again after
    // engine::ResetWorld before shop or offers are used. The ASSERT macros need a void function
    // and return from this helper alone, not from the test that called it.
    void Load(int level) {
        // The stored level number and the scene number are set from the same value, so the
        // per-level save keys match the scene that comes up.
        Prefs::SetInt("Level_map", level);
        ASSERT_TRUE(SceneManager::LoadScene(level));
        Frames(2);
        shop = NoAdFunc::instance;
        offers = AbGemBuyOrNot::instance;
        ASSERT_NE(shop, nullptr);
        ASSERT_NE(offers, nullptr);
        ASSERT_NE(DollorSpawnMove::instance, nullptr);
    }
    // Writes the stored balance directly as decimal text, which holds a full 64-bit value. Going
    // around SaveManager means that pictures and offers on screen may still show the old balance,
    // so tests call the matching refresh method afterwards.
    static void SetMoney(std::int64_t v) { Prefs::SetString("Money", std::to_string(v)); }
    static void SetGems(std::int64_t v) { Prefs::SetString("Gems", std::to_string(v)); }
    static std::int64_t Money() { return SaveManager::instance->MyMoney(); }
    static std::int64_t Gems() { return SaveManager::instance->MyGems(); }
    // Finds a button by its path, requires it to be on screen and runs its listeners.
    static void Click(const std::string& path) {
        GameObject* go = engine::FindByPath(path);
        ASSERT_NE(go, nullptr) << path;
        ASSERT_TRUE(go->activeInHierarchy()) << path;
        // Invokes the listeners directly instead of going through Press(), so this does not show
        // that a player could click the button. The start-up test uses Press() for that, as its
        // result tells whether the click was taken.
        go->GetComponent<Button>()->onClick.Invoke();
    }
    static std::string Label(const std::string& path) {
        GameObject* go = engine::FindByPath(path);
        return go && go->GetComponent<Text>() ? go->GetComponent<Text>()->text() : "<none>";
    }
    bool ShopOpen() const { return shop->shopPanel && shop->shopPanel->activeSelf(); }
    // A path that does not exist also counts as off screen. An expectation of false therefore
    // means little by itself; the tests also expect true for the same path in another state or
    // case.
    static bool OnScreen(const char* path) {
        GameObject* go = engine::FindByPath(path);
        return go && go->activeInHierarchy();
    }
    // A side game comes on screen (on), or leaves it until the line's interface is back.
    enum class SideGame { cup, count };
    // Starts or ends a side game through the director, waits out the transition and checks the
    // state reached. Leaving must be asked for the same game that was entered, since each has its
    // own way back.
    static void Show(SideGame game, bool on) {
        GameManager* director = GameManager::instance;
        if (game == SideGame::cup)
            on ? director->GoToCupChallengeFree() : director->BackToNormalGame();
        else
            on ? director->GoToCountMoney_Game_Free() : director->BackToNormalGame_Count();
        // The waits cover the transitions: 2.5 seconds to enter and 2 to return. With shorter ones
        // the checks that follow could look at a half-finished change.
        Seconds(on ? 2.5 : 2.0);
        // One of the two flags must be set after entering and both must be clear after leaving,
        // whichever game was asked for.
        EXPECT_EQ(director->cuping || director->countgameing, on);
    }
    // Which of the three offers show the affordable picture.
    std::vector<bool> Affordable() const {
        // One entry per offer, in the order of shopImgs. Sprite 1 is the affordable picture; an
        // image that is not set counts as not affordable.
        std::vector<bool> out;
        for (const auto& img : shop->shopImgs) out.push_back(img && img->sprite == shop->sps[1]);
        return out;
    }

    // Set by SetUp. Tests that reset the world either assign it anew or leave it alone afterwards,
    // because it still points at the component of the earlier world.
    SdkInit* sdk = nullptr;
    NoAdFunc* shop = nullptr;
    AbGemBuyOrNot* offers = nullptr;
};

// The index starts at 1, as in the scene's object names, while NoAdFunc::kExchanges starts at 0.
std::string OfferPath(int index) { return "UIRoot/GemShop/Panel/Box/Offer" + std::to_string(index); }

// ---- the shop ----------------------------------------------------------------------------------------

TEST_F(GemsTest, TheOffersShowWhatTheGemsAffordAndAnOfferTooDearDoesNothing) {
    StoreProgressedLevel(1);
    Load(1);
    Click("UIRoot/TopBar/GemCounter/GemBtn");
    ASSERT_TRUE(ShopOpen());
    // The prices are 20, 70 and 100 gems. The cases sit on both sides of the first two limits, 19
    // and 20 then 69 and 70, so a comparison that is off by one fails here.
    const struct {
        std::int64_t gems;
        std::vector<bool> affordable;
    } cases[] = {{19, {false, false, false}},
                 {20, {true, false, false}},
                 {69, {true, false, false}},
                 {70, {true, true, false}},
                 {100, {true, true, true}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gems);
        SetGems(c.gems);
        // SetGems changed the store behind the shop's back, so the pictures are recomputed by hand
        // before they are compared.
        shop->刷新是否够钻石();
        EXPECT_EQ(Affordable(), c.affordable);
    }

    // 69 gems are one short of the second offer's 70, the closest balance that must still be
    // refused.
    SetGems(69);
    SetMoney(500);
    // Taken before the click, to prove that a refused exchange leaves its stored value alone as
    // well as both balances.
    const std::string stored = Prefs::GetString("gem2cash70");
    Click(OfferPath(2));
    EXPECT_EQ(Gems(), 69);
    EXPECT_EQ(Money(), 500);
    EXPECT_EQ(Prefs::GetString("gem2cash70"), stored);
    EXPECT_EQ(engine::FindByPath("UIRoot/GemShop/Fly")->transform()->childCount(), 0) << "no banknotes fly";
}

// One exchange with the outcome expected of it: index is the offer's number from 1, gemsSpent its
// price and paid the money it must add.
struct ExchangeCase {
    int index;
    std::int64_t gemsSpent;
    std::int64_t paid;  // seal 2 x 4 sheets x 0.4 x the exchange's seconds
};
// GoogleTest finds this overload by the parameter's type and uses it to describe a failing case in
// words. It has to stay in the same namespace as the struct.
void PrintTo(const ExchangeCase& c, std::ostream* os) {
    *os << "exchange " << c.index << " spends " << c.gemsSpent << " gems for " << c.paid;
}

class ExchangeTest : public GemsTest, public ::testing::WithParamInterface<ExchangeCase> {};

// Follows one exchange from the unset marker through opening the shop, which works out and stores
// the values, to the payment. The click must pay the value stored at opening, so the shop call has
// to come before it.
TEST_P(ExchangeTest, AnExchangeTakesExactlyItsGemsAndPaysTheStoredValue) {
    const ExchangeCase& c = GetParam();
    StoreProgressedLevel(1);
    SetGems(150);
    SetMoney(1000);
    Load(1);
    EXPECT_EQ(Prefs::GetString("gem2cash20"), "-1") << "written at the first start";
    shop->当点击购买钻石();
    // The subtraction turns the offer's number from 1 into an array index from 0. The stored value
    // is checked before the click, so a wrong estimate can be told from a wrong payment.
    EXPECT_EQ(NoAdFunc::Stored(NoAdFunc::kExchanges[static_cast<std::size_t>(c.index - 1)].key), c.paid);
    Click(OfferPath(c.index));
    EXPECT_EQ(Gems(), 150 - c.gemsSpent);
    EXPECT_EQ(Money(), 1000 + c.paid);
    EXPECT_EQ(Label(OfferPath(c.index) + "/Cash"), SaveManager::NumDispose(c.paid, 1));
    const int flying = engine::FindByPath("UIRoot/GemShop/Fly")->transform()->childCount();
    EXPECT_GE(flying, 15);
    EXPECT_LE(flying, 19);
    // From 150 gems the three exchanges leave 130, 80 and 50, which afford three offers, two and
    // one. This shows that the shop refreshes its pictures by itself after a purchase.
    const std::int64_t left = 150 - c.gemsSpent;
    EXPECT_EQ(Affordable(), (std::vector<bool>{left >= 20, left >= 70, left >= 100}))
        << "the pictures follow the new balance";
}

// A seal of 2 with 4 sheets earns 2 x 4 x 0.4 = 3.2 a second. 560 seconds give 1792, 2170 give
// 6944 and 3400 give 10880.
INSTANTIATE_TEST_SUITE_P(Exchanges, ExchangeTest,
                         ::testing::Values(ExchangeCase{1, 20, 1792}, ExchangeCase{2, 70, 6944},
                                           ExchangeCase{3, 100, 10880}),
                         [](const auto& info) { return "gems" + std::to_string(info.param.gemsSpent); });

// A stored exchange value may rise but not fall. The first level sets a high value, then a weaker
// seal and a change of level each offer a lower estimate, and the high one must be kept, shown and
// finally paid.
TEST_F(GemsTest, StoredValuesNeverFallWhenIncomeDropsOrTheLevelChanges) {
    StoreProgressedLevel(1, /*seal=*/500);
    StoreProgressedLevel(2, /*seal=*/1);
    Prefs::SetInt("Level_map", 1);
    SetGems(300);
    Load(1);
    shop->当点击购买钻石();
    const std::int64_t best = NoAdFunc::Stored("gem2cash100");
    EXPECT_EQ(best, 2720000) << "500 x 4 sheets x 0.4 x 3400";
    // Income drops: a seal of 1 instead of 50.
    Prefs::SetInt("part_1_1", 1);
    // Computes the estimate again from the weaker seal. By the same formula a seal of 1 is worth 1
    // x 4 x 0.4 x 3400 = 5440, far below the stored 2720000, so it must be dropped.
    shop->刷新兑换金额();
    EXPECT_EQ(NoAdFunc::Stored("gem2cash100"), best);
    EXPECT_EQ(Label(OfferPath(3) + "/Cash"), SaveManager::NumDispose(best, 1));

    // Level 2 earns less for these seals than level 1 did: the best value stays.
    Load(2);
    ASSERT_EQ(shop->m_levelIndex, 2);
    shop->当点击购买钻石();
    // Guards the test itself: if level 2's estimate were higher, the stored value would rightly
    // change and the checks below would prove nothing. Its income factor of 66 does not make up
    // for a seal of 1 against 500.
    EXPECT_LT(shop->获取当前1秒钟获取(3400), best);
    const std::int64_t money = Money();
    Click(OfferPath(3));
    EXPECT_EQ(Money(), money + best);
    EXPECT_EQ(Gems(), 200);
}

// ---- the income estimate, per level ----------------------------------------------------------------

struct IncomeCase {
    // One level's income with the payment expected for it. sealSum is the total over all stored
    // seals, not the value of a single one.
    int level;
    int sealSum, sheets;
    std::int64_t for20;  // the 20-gem exchange: 560 seconds
};
void PrintTo(const IncomeCase& c, std::ostream* os) {
    *os << "level " << c.level << " seals " << c.sealSum << " x " << c.sheets << " sheets";
}

class IncomeTest : public GemsTest, public ::testing::WithParamInterface<IncomeCase> {};

TEST_P(IncomeTest, TwentyGemsPayFiveHundredSixtySecondsOfTheLevelsIncome) {
    const IncomeCase& c = GetParam();
    StoreProgressedLevel(c.level);
    // The mark is added to the save keys so that each level has its own seals and sheets. Level 1
    // uses the plain keys.
    const std::string m = DollorSpawnMove::LevelMark(c.level);
    // The sum is split over two keys, for example 9 here and 1 below for a sum of 10. If the
    // estimate left out the seal outside the grid, the payment would come out too small.
    Prefs::SetInt("part_1_1" + m, c.sealSum - 1);
    Prefs::SetInt("part_30_2" + m, 1);  // outside the grid: every stored seal counts
    Prefs::SetInt("mp_gao" + m, c.sheets);
    SetGems(20);
    Load(c.level);
    // Cleared after loading, so that the money read at the end is the payment alone.
    SetMoney(0);
    shop->当点击购买钻石();
    Click(OfferPath(1));
    EXPECT_EQ(Gems(), 0);
    EXPECT_EQ(Money(), c.for20);
}

// 10 seals on 1 sheet and 5 on 2 must pay the same 2240. The other levels multiply by their income
// factor: 2240 x 66 = 147840, 2 x 0.4 x 560 x 10000 = 4480000, and 448 x 660000 = 295680000.
INSTANTIATE_TEST_SUITE_P(Levels, IncomeTest,
                         ::testing::Values(IncomeCase{1, 10, 1, 2240},  // 10 x 0.4 x 560
                                           IncomeCase{1, 5, 2, 2240}, IncomeCase{2, 10, 1, 147840},
                                           IncomeCase{3, 2, 1, 4480000}, IncomeCase{4, 2, 1, 295680000}),
                         [](const auto& info) {
                             // GoogleTest wants unique names made of letters, digits and
                             // underscores. Level 1 occurs twice, so seals and sheets are part of
                             // the name.
                             return "level" + std::to_string(info.param.level) + "_seals" +
                                    std::to_string(info.param.sealSum) + "x" +
                                    std::to_string(info.param.sheets);
                         });

// The 35 x 19 = 665 seals at the largest int add up to about 1.4e12. Times 0.4, the level's factor
// of 660000 and 560 seconds, that passes 2e20 even with one sheet, while a signed 64-bit number
// ends near 9.2e18.
TEST_F(GemsTest, AnEstimateBeyondSixtyFourBitsIsNeverStoredAndNothingIsExchanged) {
    StoreProgressedLevel(4);
    // A damaged save: every seal key below the grid at the largest int.
    for (int row = 5; row <= 39; ++row)
        for (int column = 1; column <= 19; ++column)
            Prefs::SetInt(PrintMachine::SealKey(row, column, "_4_"), INT_MAX);
    SetGems(100);
    Load(4);
    // LLONG_MIN is the answer for an estimate that does not fit. It must not reach the store,
    // where the unset marker "-1" has to remain.
    EXPECT_EQ(shop->获取当前1秒钟获取(560), LLONG_MIN);
    const std::int64_t money = Money();
    shop->当点击购买钻石();
    EXPECT_EQ(Prefs::GetString("gem2cash20"), "-1");
    // 100 gems are plenty for this offer, so the refusal can come only from the missing value and
    // not from the balance.
    Click(OfferPath(1));
    EXPECT_EQ(Gems(), 100) << "no value to pay: no gems taken";
    EXPECT_EQ(Money(), money);
}

// ---- pay-with-gems offers ------------------------------------------------------------------------------

struct OfferCase {
    // One offer with a gem balance that either covers its price or is one or more short of it;
    // bought says which outcome is expected.
    const char* name;
    bool cashUpgrade;  // the seal machine's cash upgrade, else the line's income upgrade
    std::int64_t gems;
    bool bought;
};
void PrintTo(const OfferCase& c, std::ostream* os) { *os << c.name << " with " << c.gems << " gems"; }

class OfferTest : public GemsTest, public ::testing::WithParamInterface<OfferCase> {};

// Runs both offers through the same steps. With enough gems the price is taken and one upgrade
// counter moves by one; otherwise the gems stay, the shop opens and both counters stay at 3.
TEST_P(OfferTest, AnOfferBuysWithEnoughGemsElseOpensTheShopAndChargesNothing) {
    const OfferCase& c = GetParam();
    StoreProgressedLevel(1, /*seal=*/5);
    Prefs::SetInt("MaxCashValue", 200);  // index 7: cash levels up to 4 are open
    Prefs::SetInt("addCashLevel", 3);
    Prefs::SetInt("addcash_time", 3);
    SetGems(c.gems);
    Load(1);
    SetMoney(0);  // the income upgrade is too dear
    // The money was changed in the store after loading, so the line must work out its buttons
    // again before the gem offer is looked at.
    DollorSpawnMove::instance->刷新所有按钮状态();
    const std::string path = c.cashUpgrade ? "UIRoot/Upgrades/GemCashUp" : "UIRoot/Upgrades/Income/GemIncome";
    // Steps count from 0. Cash level 3 is step 0 at 20 gems; three income upgrades bought are step
    // 1 at 6 gems, after the 5 asked at two.
    const int price = c.cashUpgrade ? 20 : 6;  // step addCashLevel - 3, step addcash_time - 2
    ASSERT_TRUE(engine::FindByPath(path)->activeInHierarchy());
    EXPECT_EQ(Label(path + "/Price"), std::to_string(price));
    const Image* picture = (c.cashUpgrade ? offers->upAddImg : offers->upCashImg).get();
    const auto& sprites = c.cashUpgrade ? offers->sps : offers->sps2;
    // Sprite 1 is the affordable picture here too, but the two offers take it from different
    // lists.
    EXPECT_EQ(picture->sprite, sprites[c.bought ? 1 : 0]);

    Click(path);
    EXPECT_EQ(Gems(), c.bought ? c.gems - price : c.gems);
    EXPECT_EQ(ShopOpen(), !c.bought);
    EXPECT_EQ(Money(), 0);
    // This and the next check together make sure that a purchase moves its own counter and leaves
    // the other offer's counter at 3.
    EXPECT_EQ(Prefs::GetInt("addCashLevel"), c.cashUpgrade && c.bought ? 4 : 3);
    EXPECT_EQ(Prefs::GetInt("addcash_time"), !c.cashUpgrade && c.bought ? 4 : 3);
    if (c.cashUpgrade && c.bought) {
        EXPECT_EQ(PrintMachine::instance->面板values临时[0], 10)
            << "the seal of 5 is raised to cash level 4's 10";
        EXPECT_EQ(Label(path + "/Price"), "30") << "index 7 - 4 > 2: the next step, at its price";
    }
    if (!c.cashUpgrade && c.bought) {
        EXPECT_EQ(Label(path + "/Price"), "8") << "the next step's price";
    }
}

// The failing cases have 19 gems for a price of 20 and 5 for a price of 6, one short each.
INSTANTIATE_TEST_SUITE_P(Offers, OfferTest,
                         ::testing::Values(OfferCase{"CashUpgrade", true, 25, true},
                                           OfferCase{"CashUpgradeShort", true, 19, false},
                                           OfferCase{"Income", false, 10, true},
                                           OfferCase{"IncomeShort", false, 5, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GemsTest, TheIncomeOfferShowsWhereMoneyIsShortFromTheThirdUpgradeAtItsStep) {
    StoreProgressedLevel(1);
    Load(1);
    // The price step is the number bought minus 2: two bought give step 0 at 5 gems, four give
    // step 2 at 8. Forty lie far beyond the list and get its last price. In the last row the money
    // covers the upgrade, so no gem offer is due.
    const struct {
        int bought;
        std::int64_t money;
        bool shown;
        int price;
    } cases[] = {{2, 0, true, 5},
                 {4, 0, true, 8},
                 {40, 0, true, 20},  // the last price repeats
                 {40, 1000000000000LL, false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bought);
        Prefs::SetInt("addcash_time", c.bought);
        SetMoney(c.money);
        DollorSpawnMove::instance->刷新所有按钮状态();
        EXPECT_EQ(offers->upCashObj->activeSelf(), c.shown);
        // The price is compared just for a visible offer; the 0 in the last row is a filler.
        if (c.shown) {
            EXPECT_EQ(offers->curNeedUpCash, c.price);
        }
    }
    // Before the second income upgrade nothing is offered for gems.
    engine::ResetWorld();
    // The saved keys go as well as the scene, so the 40 upgrades and the large balance from the
    // table cannot leak into this part.
    Prefs::DeleteAll();
    GameObject::Create("Sdk")->AddComponent<SdkInit>();
    StoreProgressedLevel(1);
    Prefs::SetInt("addcash_time", 1);
    Load(1);
    SetMoney(0);
    DollorSpawnMove::instance->刷新所有按钮状态();
    EXPECT_FALSE(offers->upCashObj->activeSelf());
}

// ---- start-up step and shop reveal ------------------------------------------------------------------

TEST_F(GemsTest, TheStartUpStepWaitsForThePublisherThenNamesTheBoostsAndOpensTheGemButton) {
    engine::ResetWorld();  // a publisher that is not ready yet
    sdk = GameObject::Create("Sdk")->AddComponent<SdkInit>();
    StoreProgressedLevel(1);
    Load(1);
    ABtestFunc* startUp = ABtestFunc::instance;
    ASSERT_NE(startUp, nullptr);
    DollorSpawnMove* line = DollorSpawnMove::instance;
    // A value other than the expected 30, so the check further down proves that the start-up step
    // wrote it.
    line->skillTime = 12;
    // Several frames pass without a ready publisher, to show that the step really waits and is not
    // merely one frame late.
    Frames(5);
    ASSERT_FALSE(sdk->initok);
    EXPECT_FALSE(startUp->initok);
    EXPECT_FLOAT_EQ(startUp->gemBtn->alpha, 0.0f);
    ASSERT_TRUE(startUp->missionBtn);
    EXPECT_EQ(startUp->missionBtn->gameObject(), engine::FindByPath("UIRoot/MissionBtn"));
    EXPECT_FLOAT_EQ(startUp->missionBtn->alpha, 0.0f);
    // Press() is used instead of Click, which would run the listeners whether or not the button
    // accepts input.
    EXPECT_FALSE(engine::FindByPath("UIRoot/TopBar/GemCounter/GemBtn")->GetComponent<Button>()->Press())
        << "not clickable yet";
    EXPECT_FALSE(ShopOpen());

    services::SetSdkReady();
    Frames(3);
    ASSERT_TRUE(startUp->initok);
    EXPECT_FLOAT_EQ(line->skillTime, 30.0f);
    EXPECT_EQ(Label("UIRoot/LinePanels/Offer1/Box/Band/Title"), "Auto Click");
    EXPECT_EQ(Label("UIRoot/LinePanels/Offer2/Box/Band/Title"), "Income Booster");
    EXPECT_EQ(Label("UIRoot/LinePanels/Offer3/Box/Band/Title"), "Turbo Mode");
    EXPECT_EQ(Label("UIRoot/LinePanels/Offer1/Box/Promise"), "Auto Click For\n30 SEC");
    EXPECT_EQ(Label("UIRoot/LinePanels/Offer3/Box/Promise"), "Speed Up Print For\n30 SEC");
    EXPECT_FLOAT_EQ(startUp->gemBtn->alpha, 1.0f);
    EXPECT_FLOAT_EQ(startUp->missionBtn->alpha, 1.0f);
    EXPECT_TRUE(startUp->missionBtn->interactable);
    EXPECT_TRUE(engine::FindByPath("UIRoot/TopBar/GemCounter/GemBtn")->GetComponent<Button>()->Press());
    EXPECT_TRUE(ShopOpen());
}

TEST_F(GemsTest, TheShopButtonsAppearWithTheLinesProgressOnLevelOneAndAtOnceElsewhere) {
    // Level 1 is tried with and without the progress. Level 2 is tried without it, since there the
    // buttons must not depend on it.
    const struct {
        int level;
        bool progressed;
        bool shown;
    } cases[] = {{1, false, false}, {1, true, true}, {2, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << (c.progressed ? " progressed" : ""));
        engine::ResetWorld();
        Prefs::DeleteAll();
        GameObject::Create("Sdk")->AddComponent<SdkInit>();
        StoreProgressedLevel(c.level);
        // Must come after StoreProgressedLevel, which stores the progress that this line takes
        // away again.
        if (!c.progressed) Prefs::SetInt("mixtime" + DollorSpawnMove::LevelMark(c.level), 0);
        Load(c.level);
        const ABtestFunc* startUp = ABtestFunc::instance;
        EXPECT_FLOAT_EQ(startUp->shopBtn->alpha, c.shown ? 1.0f : 0.0f);
        // Alpha alone would not do: a transparent button could still take clicks, and a visible
        // one could ignore them.
        EXPECT_EQ(startUp->shopBtn->interactable, c.shown);
        EXPECT_EQ(startUp->addGemBtn_small->activeSelf(), c.shown);
    }
}

// The mission and ranking buttons follow the line's side-button rule: on level 1 only with the
// progress, elsewhere always; the side games and the top room put them away whatever the line
// refreshes meanwhile, and they come back as the rule has it.
TEST_F(GemsTest, TheMissionAndRankingButtonsFollowTheProgressOnLevelOneAndStayAwayOffTheLine) {
    enum class Away { cup, count, topRoom };
    // Runs with both buttons and all three ways of leaving the line, 30 combinations in all. The
    // hidden case on level 1 is included so that a return from a side game cannot reveal a button
    // that was not due.
    const struct {
        int level;
        bool progressed;
        bool shown;
    } cases[] = {{1, false, false}, {1, true, true}, {2, false, true}, {3, true, true}, {4, false, true}};
    for (const char* button : {"UIRoot/MissionBtn/Button", "UIRoot/RankBtn/Button"}) {
        for (const auto& c : cases) {
            for (Away away : {Away::cup, Away::count, Away::topRoom}) {
                SCOPED_TRACE(testing::Message()
                             << button << ", level " << c.level << (c.progressed ? " progressed" : "")
                             << (away == Away::cup     ? ", cups"
                                 : away == Away::count ? ", counting"
                                                       : ", top room"));
                engine::ResetWorld();
                Prefs::DeleteAll();
                GameObject::Create("Sdk")->AddComponent<SdkInit>();
                StoreProgressedLevel(c.level);
                Prefs::SetInt("unlock50", 1);
                if (!c.progressed) Prefs::SetInt("mixtime" + DollorSpawnMove::LevelMark(c.level), 0);
                Load(c.level);
                EXPECT_EQ(OnScreen(button), c.shown);
                GreenPipeManager* room = GreenPipeManager::instance;
                ASSERT_NE(room, nullptr);

                if (away == Away::topRoom) {
                    // The top room is not a side game, so it has its own calls and waits here
                    // instead of going through Show.
                    room->去顶层();
                    Seconds(1.0);
                } else {
                    Show(away == Away::cup ? SideGame::cup : SideGame::count, true);
                }
                SaveManager::instance->UpdateMoney(1000);  // the line refreshes its buttons
                Frames(2);
                EXPECT_FALSE(OnScreen(button)) << "away from the line";

                if (away == Away::topRoom) {
                    room->BackToGame();
                    Seconds(1.1);
                    EXPECT_FALSE(room->isInTopRoom);
                } else {
                    Show(away == Away::cup ? SideGame::cup : SideGame::count, false);
                }
                // Compared with the state before leaving, not simply with visible: a button that
                // was hidden has to stay hidden.
                EXPECT_EQ(OnScreen(button), c.shown) << "back on the line";
            }
        }
    }
}

// ---- cross-promotion and privacy ------------------------------------------------------------------

// The shop button, the "+" beside the gems and the cross-promotion card step aside while a side
// game runs and come back as they were; a card the taps took away stays away.
TEST_F(GemsTest, TheShopButtonAndTheCrossPromotionStepAsideDuringSideGames) {
    // Four runs: each side game with the card still up and with it tapped away. A fresh world and
    // save for each keeps the taps of one run out of the next.
    for (SideGame game : {SideGame::cup, SideGame::count}) {
        for (bool tappedAway : {false, true}) {
            SCOPED_TRACE(testing::Message() << (game == SideGame::cup ? "cups" : "counting")
                                            << (tappedAway ? ", card tapped away" : ""));
            engine::ResetWorld();
            Prefs::DeleteAll();
            GameObject::Create("Sdk")->AddComponent<SdkInit>();
            StoreProgressedLevel(1);
            Prefs::SetInt("unlock50", 1);
            Load(1);
            // All three must be visible first, otherwise finding them gone during the game would
            // prove nothing.
            ASSERT_TRUE(OnScreen("UIRoot/TopBar/Shop"));
            ASSERT_TRUE(OnScreen("UIRoot/TopBar/GemCounter/AddGem"));
            ASSERT_TRUE(Publisher::IsCrossPromoShown());
            if (tappedAway)
                for (int i = 0; i < 3; ++i) GameManager::instance->点击加速();

            Show(game, true);
            EXPECT_FALSE(OnScreen("UIRoot/TopBar/Shop"));
            EXPECT_FALSE(OnScreen("UIRoot/TopBar/GemCounter/AddGem"));
            EXPECT_FALSE(Publisher::IsCrossPromoShown());
            ABtestFunc::instance->设置延迟显示商店相关();  // a reveal meanwhile keeps them away
            SaveManager::instance->UpdateMoney(1000);      // and so does the line's refresh
            Frames(2);
            EXPECT_FALSE(OnScreen("UIRoot/TopBar/Shop"));
            EXPECT_FALSE(OnScreen("UIRoot/TopBar/GemCounter/AddGem"));

            Show(game, false);
            EXPECT_TRUE(OnScreen("UIRoot/TopBar/Shop"));
            EXPECT_TRUE(OnScreen("UIRoot/TopBar/GemCounter/AddGem"));
            // The shop buttons return in both runs, but the card comes back only if the three taps
            // had not removed it beforehand.
            EXPECT_EQ(Publisher::IsCrossPromoShown(), !tappedAway);
        }
    }
}

// The "+" revealed while a side game runs comes with the line's interface, not over the game.
TEST_F(GemsTest, TheAddGemsButtonRevealedDuringASideGameComesBackWithTheLine) {
    StoreProgressedLevel(1);
    Prefs::SetInt("unlock50", 1);
    // Overrides what StoreProgressedLevel stored, so it has to follow that call and come before
    // Load.
    Prefs::SetInt("mixtime", 0);  // short of the progress: not revealed yet
    Load(1);
    ASSERT_FALSE(OnScreen("UIRoot/TopBar/GemCounter/AddGem"));
    Show(SideGame::count, true);
    // The reveal arrives while the line's interface is away. It must be remembered rather than
    // shown, so that the button appears on the return below.
    ABtestFunc::instance->设置延迟显示商店相关();
    EXPECT_FALSE(OnScreen("UIRoot/TopBar/GemCounter/AddGem"));
    Show(SideGame::count, false);
    EXPECT_TRUE(OnScreen("UIRoot/TopBar/GemCounter/AddGem"));
}

TEST_F(GemsTest, TheCrossPromotionWaitsForTheTutorialAndGoesAtTheThirdSpeedUpTap) {
    // Each row after the first spoils one condition of a finished save, so a failure points to the
    // condition that was not honoured.
    const struct {
        const char* name;
        const char* unfinished;  // a tutorial key left at 0
        bool reloaded;           // level 3 reloaded in place
        bool shown;
    } cases[] = {{"done", nullptr, false, true},
                 {"no thickness yet", "teach_addthink", false, false},
                 {"no second seal yet", "teach_adddallor_2", false, false},
                 {"reloaded in place", nullptr, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine::ResetWorld();
        Prefs::DeleteAll();
        sdk = GameObject::Create("Sdk")->AddComponent<SdkInit>();
        // Set before loading, because whether the card is shown is decided while the scene starts.
        sdk->threeLevelNoPop = c.reloaded;
        StoreProgressedLevel(1);
        if (c.unfinished) Prefs::SetInt(c.unfinished, 0);
        Load(1);
        EXPECT_EQ(Publisher::IsCrossPromoShown(), c.shown);
    }
    // Shown: two taps leave it, the third takes it away.
    engine::ResetWorld();
    // Starts again from a clean save, as the last row of the table ended without a card.
    Prefs::DeleteAll();
    GameObject::Create("Sdk")->AddComponent<SdkInit>();
    StoreProgressedLevel(1);
    Load(1);
    GameManager* director = GameManager::instance;
    director->点击加速();
    director->点击加速();
    EXPECT_TRUE(Publisher::IsCrossPromoShown());
    director->点击加速();
    EXPECT_FALSE(Publisher::IsCrossPromoShown());
}

TEST_F(GemsTest, ThePrivacyButtonOpensThePublishersPrivacySettings) {
    StoreProgressedLevel(1);
    Load(1);
    // Without a listener the invocation below would do nothing, and the failure would look like a
    // fault in the publisher's screen.
    ASSERT_GT(GameManager::instance->privacyRequested.count(), 0) << "the privacy button listens";
    ASSERT_FALSE(Publisher::IsPrivacySettingsShown());
    GameObject* button = engine::FindByPath("UIRoot/SettingPanel/Privacy");
    ASSERT_NE(button, nullptr);
    // The listeners are invoked directly because the settings panel is not opened in this test,
    // and Click insists on a button that is on screen.
    button->GetComponent<Button>()->onClick.Invoke();
    EXPECT_TRUE(Publisher::IsPrivacySettingsShown());
}

// ---- level files ----------------------------------------------------------------------------------

class GemRulesTest : public EngineTest {};

// Needs no scene: it reads the four level files first, then feeds small broken documents to the
// parser. A bad field must be reported once and leave the defaults in place.
TEST_F(GemRulesTest, EveryLevelFileHasItsGemNumbersAndABadFieldKeepsItsDefault) {
    // The same factors that the income cases above rely on, in level order from 1.
    const std::int64_t factors[] = {1, 66, 10000, 660000};
    for (int level = 1; level <= 4; ++level) {
        SCOPED_TRACE(level);
        // Emptied for each level, so that a message counted below belongs to the file just read.
        Log::ClearMemory();
        const level_files::GemRules g = level_files::LoadGems(level);
        EXPECT_EQ(g.incomeFactor, factors[level - 1]);
        EXPECT_FALSE(g.upAdd.empty());
        EXPECT_FALSE(g.upCash.empty());
        EXPECT_EQ(Log::Count("the default is used"), 0u);
    }

    const level_files::GemRules defaults;
    // Each row has one fault and a part of the message it must cause. List positions in messages
    // count from 0, so [1] names the 0 in [20, 0].
    const struct {
        const char* json;
        const char* error;
    } bad[] = {{R"({})", "t.json: gems is missing"},
               {R"({"gems": {"incomeFactor": 0}})", "t.json: gems: incomeFactor = 0 is out of"},
               {R"({"gems": {"升级加等级按钮": [20, 0]}})", "t.json: gems: 升级加等级按钮[1] = 0 is out of"},
               {R"({"gems": {"升级加cash级按钮": []}})", "t.json: gems: 升级加cash级按钮 is not a list"},
               {R"({"gems": {"升级加cash级按钮": [5.5]}})", "is not a whole number"}};
    for (const auto& c : bad) {
        SCOPED_TRACE(c.json);
        Log::ClearMemory();
        const level_files::GemRules g = level_files::ParseGems(nlohmann::json::parse(c.json), "t.json");
        EXPECT_EQ(g.incomeFactor, defaults.incomeFactor);
        // A single bad entry discards the whole list: for [20, 0] the valid 20 is not kept, and
        // the result equals the default list.
        EXPECT_EQ(g.upAdd, defaults.upAdd);
        EXPECT_EQ(g.upCash, defaults.upCash);
        EXPECT_EQ(Log::Count(c.error), 1u);
    }
}

}  // namespace
