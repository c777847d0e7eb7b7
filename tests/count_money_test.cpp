// The count-money game: face values and the random draw, the settings file, and plays run
// headless through the director on the count-money scene the level scenes build: taps, power and
// speed, the clock and its extension by video, the right hand's overflow, the payout, the
// demonstration and the clearing.
#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ads/UpBtnsAdManager.h"
#include "fixture.h"
#include "platform/ads.h"
#include "platform/analytics.h"
#include "platform/application.h"
#include "platform/camera.h"
#include "platform/input.h"
#include "platform/publisher.h"
#include "platform/resources.h"
#include "platform/ui.h"
#include "scenes/count_scene.h"
#include "services/services.h"
#include "shell/GameManager.h"
#include "shell/SdkInit.h"
#include "sidegames/CountMoneyManager.h"
#include "sidegames/HandMoney.h"
#include "sidegames/RawCountImg.h"
#include "wallet/SaveManager.h"

// ---- faces and the draw ----------------------------------------------------------------------------

TEST(CountMoneyFaces, ValueByIndexWithOneOutsideTwoToFifteen) {
    // Index 7 maps to 100, the face the play tests below deal by default, so their expected sums
    // are multiples of 100. Index 16 is one past the fifteen faces and falls back to 1, as 0 and
    // the negative index do.
    const std::map<int, int> cases{{-3, 1},  {0, 1},   {1, 1},     {2, 2},      {3, 5},      {6, 50},
                                   {7, 100}, {9, 500}, {10, 1000}, {13, 10000}, {15, 50000}, {16, 1}};
    for (auto [index, value] : cases) EXPECT_EQ(HandMoney::通过Index获得面值(index), value) << index;
}

TEST(CountMoneyDraw, TheRunningTotalPicksTheFirstIndexPastTheDraw) {
    // The running totals are 100, 170, 219, 253, 277, 294, 306, 314, 320, 324, 327, 329, 330, 331,
    // 332. A draw picks the first index whose total is greater than it: 99 gives face 1, 100 gives
    // face 2, and 319, the highest draw below 320, gives face 9. A top index of 40 is held to the
    // fifteen weights there are.
    const std::vector<int> w{100, 70, 49, 34, 24, 17, 12, 8, 6, 4, 3, 2, 1, 1, 1};
    struct Case {
        int maxId, r, face;
    } cases[] = {{9, 0, 1},   {9, 99, 1}, {9, 100, 2},   {9, 169, 2}, {9, 170, 3},
                 {9, 319, 9}, {1, 0, 1},  {15, 331, 15}, {3, 218, 3}, {40, 331, 15}};
    for (const Case& c : cases) EXPECT_EQ(CountMoneyManager::FaceForDraw(c.maxId, w, c.r), c.face) << c.r;
    EXPECT_EQ(CountMoneyManager::TotalWeight(9, w), 320);
    EXPECT_EQ(CountMoneyManager::TotalWeight(40, w), 332) << "only fifteen faces";
    EXPECT_EQ(CountMoneyManager::TotalWeight(0, w), 0);
    // A face of weight 0 is never drawn: the draw goes on to the next with weight.
    const std::vector<int> gap{5, 0, 5};
    // The totals here are 5, 5, 10. A draw of 4 is below the first total; a draw of 5 is not, and
    // the second total is no greater, so it goes to index 3.
    EXPECT_EQ(CountMoneyManager::FaceForDraw(3, gap, 4), 1);
    EXPECT_EQ(CountMoneyManager::FaceForDraw(3, gap, 5), 3);
}

// The draw tests above use static functions alone; this one needs the component on a game object,
// hence the engine fixture.
class CountMoneyRandom : public EngineTest {};

TEST_F(CountMoneyRandom, LowFacesComeMoreOftenAndNothingPastTheTopIndex) {
    GameObject* go = GameObject::Create("count");
    auto* m = go->AddComponent<CountMoneyManager>();
    m->最大面值ID = 9;
    // Sixteen slots let the face index from 1 to 15 be used directly, with slot 0 left empty. The
    // range checks in the loop are fatal, so a face out of range ends the test before it is used
    // as an index.
    std::array<int, 16> seen{};
    for (int i = 0; i < 20000; ++i) {
        const int face = m->随机一个面值();
        ASSERT_GE(face, 1);
        ASSERT_LE(face, 9);
        ++seen[static_cast<std::size_t>(face)];
    }
    for (int k = 1; k < 9; ++k) EXPECT_GT(seen[k], seen[k + 1]) << "face index " << k;
    // With a top index of 9 face 1 has 100 of the 320 weight, or 0.3125. Over 20000 draws the
    // standard deviation of that share is about 0.003, so the tolerance of 0.02 leaves wide room
    // for chance.
    EXPECT_NEAR(seen[1] / 20000.0, 100.0 / 320.0, 0.02);
    // A top index of 0 leaves a total weight of 0 and nothing to draw from; the result must still
    // be a usable face, 1.
    m->最大面值ID = 0;
    EXPECT_EQ(m->随机一个面值(), 1);
}

// ---- the settings file ---------------------------------------------------------------------------

struct SettingsCase {
    const char* name;
    const char* json;
    const char* field;  // named in the error line; "" when the file is taken
};

// GoogleTest finds this overload by its name and argument type and prints the case name for a
// failing parameter, where it would otherwise dump the bytes of the struct.
void PrintTo(const SettingsCase& c, std::ostream* os) { *os << c.name; }

// Used by TEST_P for the table of cases and by TEST_F for the shipped file. Only the TEST_P body
// may call GetParam, since a plain TEST_F has no parameter set.
class CountMoneySettings : public EngineTest, public ::testing::WithParamInterface<SettingsCase> {};

// The arguments are string literals holding JSON text, joined by the compiler into one object. So
// "1" for the first field puts the number 1 in the file and "true" puts a boolean, which is how a
// wrong type is written.
#define COUNT_FIELDS(random, top, decay, weights) \
    "{\"随机钱\": " random ", \"最大面值ID\": " top ", \"衰减速度\": " decay ", \"faceWeights\": " weights "}"
// Fifteen weights, one per face. The leading 9 is what the accepted case looks for afterwards to
// see that the list was copied into the component.
#define FIFTEEN "[9, 8, 7, 6, 5, 4, 3, 2, 1, 1, 1, 1, 1, 1, 1]"

TEST_P(CountMoneySettings, AreTakenOrRefusedNamingTheField) {
    const SettingsCase& c = GetParam();
    GameObject* go = GameObject::Create("count");
    auto* m = go->AddComponent<CountMoneyManager>();
    // Copied before the settings are applied, so that a refused list can be compared with what the
    // component held.
    const std::vector<int> before = m->faceWeights;
    const bool ok = count_scene::ApplySettings(nlohmann::json::parse(c.json), *m, "f.json");
    if (*c.field == '\0') {
        EXPECT_TRUE(ok);
        EXPECT_TRUE(m->随机钱);
        EXPECT_EQ(m->最大面值ID, 4);
        EXPECT_FLOAT_EQ(m->衰减速度, 12.5f);
        EXPECT_EQ(m->faceWeights.front(), 9);
        return;
    }
    EXPECT_FALSE(ok);
    // Exactly one matching line is expected, so a case should break just the field it names.
    EXPECT_EQ(Log::Count(std::string("f.json: ") + c.field), 1u);
    // Only the cases that break the weights check that the old ones survive; nothing here says
    // what a refusal does to the other fields.
    if (std::string(c.field) == "faceWeights") {
        EXPECT_EQ(m->faceWeights, before) << "the old weights stay";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, CountMoneySettings,
    ::testing::Values(
        SettingsCase{"taken", COUNT_FIELDS("true", "4", "12.5", FIFTEEN), ""},
        SettingsCase{"random_as_number", COUNT_FIELDS("1", "4", "10", FIFTEEN), "随机钱"},
        SettingsCase{"top_index_zero", COUNT_FIELDS("true", "0", "10", FIFTEEN), "最大面值ID"},
        SettingsCase{"top_index_sixteen", COUNT_FIELDS("true", "16", "10", FIFTEEN), "最大面值ID"},
        SettingsCase{"top_index_half", COUNT_FIELDS("true", "4.5", "10", FIFTEEN), "最大面值ID"},
        SettingsCase{"negative_decay", COUNT_FIELDS("true", "4", "-1", FIFTEEN), "衰减速度"},
        SettingsCase{"fourteen_weights", COUNT_FIELDS("true", "4", "10", "[1,1,1,1,1,1,1,1,1,1,1,1,1,1]"),
                     "faceWeights"},
        SettingsCase{"negative_weight", COUNT_FIELDS("true", "4", "10", "[1,-1,1,1,1,1,1,1,1,1,1,1,1,1,1]"),
                     "faceWeights"},
        SettingsCase{"no_weight_up_to_the_top",
                     COUNT_FIELDS("true", "2", "10", "[0,0,1,1,1,1,1,1,1,1,1,1,1,1,1]"), "faceWeights"},
        SettingsCase{"missing_decay", "{\"随机钱\": true, \"最大面值ID\": 4, \"faceWeights\": " FIFTEEN "}",
                     "衰减速度"},
        SettingsCase{"not_an_object", "[1, 2]", "(file)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CountMoneySettings, TheShippedFileIsTakenWithRandomLowFaces) {
    const nlohmann::json* data = Resources::LoadJson(count_scene::kSettingsPath);
    ASSERT_NE(data, nullptr);
    GameObject* go = GameObject::Create("count");
    auto* m = go->AddComponent<CountMoneyManager>();
    ASSERT_TRUE(count_scene::ApplySettings(*data, *m, count_scene::kSettingsPath));
    EXPECT_TRUE(m->随机钱);
    ASSERT_EQ(m->faceWeights.size(), 15u);
    // No face may weigh more than the one below it, though equal neighbours are allowed. The draw
    // therefore favours low faces whatever the top index is.
    for (std::size_t k = 1; k < m->faceWeights.size(); ++k)
        EXPECT_LE(m->faceWeights[k], m->faceWeights[k - 1]);
}

// ---- plays -----------------------------------------------------------------------------------------

namespace {

// A level scene's count-money game without the line: a ready publisher, the director, the
// advertising service, the wallet with its money counter under a "UIRoot" canvas, a main camera,
// and the count-money scene as the level scenes build it, with fixed notes of 100 (face 7) and no
// random draw unless a test asks.
class CountPlay : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The services configuration outlives a single test, so it is saved here and put back in
        // TearDown.
        baseline_ = services::Baseline();
        Application::SetPlatform(RuntimePlatform::Desktop);
        Screen::SetSize(720, 1280);
        // The prefs are written before any of the components below is added, so the values are in
        // place whenever those read them. The tests count on a starting balance of 1000.
        Prefs::SetString("Money", "1000");
        Prefs::SetInt("Level_map", 1);
        Prefs::SetInt("unlock50", 1);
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
        UI::RectOf(wallet->moneyText)->SetAnchoredPosition({0, 880});
        gm = managers->AddComponent<GameManager>();
        ads = managers->AddComponent<UpBtnsAdManager>();
        count_scene::Build(gm, wallet, ads);
        // Two frames let the new components start before the checks. A fatal failure in SetUp
        // makes GoogleTest skip the test body, so no test runs with a null game or manager
        // pointer.
        Frames(2);
        ASSERT_TRUE(SdkInit::instance && SdkInit::instance->initok);
        ASSERT_TRUE(gm->countGame);
        m = gm->countGame->GetComponent<CountMoneyManager>();
        ASSERT_NE(m, nullptr);
        // Set after the scene is built, so these values replace whatever the build gave the
        // manager. Each note is then worth 100 and the sums can be stated exactly.
        m->随机钱 = false;
        m->最大面值ID = 7;
    }
    void TearDown() override {
        EngineTest::TearDown();
        services::Configure(baseline_);
        Time::SetTimeScale(1.0f);
    }

    // A null or destroyed reference counts as not shown. A negative check on this therefore also
    // passes when the object is gone.
    static bool Shown(const Ref<GameObject>& go) { return go && go->activeInHierarchy(); }
    std::int64_t Money() const { return wallet->MyMoney(); }
    void Play() {
        gm->GoToCountMoney_Game_Free();
        Frames(1);
        // A fatal check in a helper returns from the helper only; the calling test goes on after
        // it. The same holds for RunOut.
        ASSERT_TRUE(m->canplay);
    }
    static void Tap() {
        // The point is the middle of the 720 by 1280 screen. Press and release take a frame each,
        // so a tap uses 2/120 s, during which power decays and a started clock runs.
        Input::PointerDown(0, {360, 640});
        Frames(1);
        Input::PointerUp(0, {360, 640});
        Frames(1);
    }
    // Seconds until the note in flight has been counted.
    double Settle() {
        int frames = 0;
        // The limit of 1200 frames is 10 s, far above the 0.4 s a count takes at speed 1, so a
        // count that never ends fails the check below and does not hang the run.
        while (m->moving && frames < 1200) {
            Frames(1);
            ++frames;
        }
        EXPECT_FALSE(m->moving);
        return frames / 120.0;
    }
    // Counts `n` notes, one tap each.
    void Count(int n) {
        for (int i = 0; i < n; ++i) {
            // Waiting for each note to land matters: a tap during a flight adds power but no note,
            // so n quick taps would count fewer than n.
            Tap();
            Settle();
        }
    }
    bool Click(const char* path) {
        GameObject* go = GameObject::Find(path);
        Button* b = go ? go->GetComponent<Button>() : nullptr;
        // Press is reached only for a button that exists and is active in the hierarchy, so a
        // false result can also mean that the path is wrong or the panel is hidden.
        return b && go->activeInHierarchy() && b->Press();
    }
    // Time's up: the clock runs down once started.
    void RunOut() {
        // The limit is 40 s, longer than the 30 s clock. The clock must have been started by a
        // tap, otherwise the loop reaches its limit and the check after it fails.
        for (int i = 0; i < 120 * 40 && m->canplay; ++i) Frames(1);
        ASSERT_FALSE(m->canplay);
        ASSERT_TRUE(Shown(m->another15s));
    }
    int FlyIcons() const {
        int n = 0;
        // Looks at direct children of the root canvas only, and adds one for each whose name
        // matches.
        for (Transform* t : uiRoot->children()) n += t->gameObject()->name == "FlyCash";
        return n;
    }

    services::Config baseline_;
    RectTransform* uiRoot = nullptr;
    SaveManager* wallet = nullptr;
    GameManager* gm = nullptr;
    UpBtnsAdManager* ads = nullptr;
    CountMoneyManager* m = nullptr;
};

}  // namespace

TEST_F(CountPlay, ATapWhileANoteFliesRaisesPowerButCountsNothing) {
    Play();
    Tap();
    ASSERT_TRUE(m->moving);
    const float afterOne = m->power;
    Tap();
    Tap();
    // The two taps add 2 and their four frames take off about 0.33 at ten a second, leaving a gain
    // near 1.67. That is why the bound is 1.5 and not 2.
    EXPECT_GT(m->power, afterOne + 1.5f) << "every tap adds power";
    Settle();
    EXPECT_EQ(m->moneyCur, 100) << "one note for three taps";
    EXPECT_EQ(m->rightHandMoneys.size(), 1u);
    Seconds(1);
    EXPECT_EQ(m->moneyCur, 100) << "the taps in flight are not kept for later";
}

// A press on a button over the table is the button's: it counts nothing and adds no power.
TEST_F(CountPlay, ATapOnAControlOverTheTableIsNotACount) {
    Play();
    Button* over = UI::CreateButton("Over", uiRoot, {300, 300}, "");
    int pressed = 0;
    over->onClick.AddListener([&pressed] { ++pressed; });
    Tap();
    EXPECT_EQ(pressed, 1);
    EXPECT_FALSE(m->moving);
    EXPECT_EQ(m->power, 0.0f);
    EXPECT_FALSE(m->started) << "the clock waits for a tap on the table";
    // With the button hidden the same tap at the same point reaches the table, which shows that it
    // was the button that kept the first one away.
    over->gameObject()->SetActive(false);
    Tap();
    EXPECT_TRUE(m->moving) << "beside the controls every tap counts";
}

TEST_F(CountPlay, PowerFallsTenASecondAndSpeedIsOnePlusPowerOverThirty) {
    Play();
    m->power = 120;
    Frames(1);
    // 1 + 120 / 30 = 5. The single frame of decay lowers the speed by less than 0.003, inside the
    // tolerance.
    EXPECT_NEAR(m->speed, 5.0f, 0.01f);
    Seconds(6);
    EXPECT_NEAR(m->power, 60.0f, 0.2f);
    EXPECT_NEAR(m->speed, 3.0f, 0.01f);
    // The remaining 60 of power needs 6 s to go; the extra 0.1 s makes sure it has reached the
    // floor, so the exact comparisons with 0 and 1 hold.
    Seconds(6.1);
    EXPECT_EQ(m->power, 0.0f);
    EXPECT_EQ(m->speed, 1.0f);
    // Power stops at 120 however fast the taps come.
    m->power = 119.5f;
    // Adding 1 to 119.5 would give 120.5, so this tap reaches the cap.
    Tap();
    EXPECT_LE(m->power, CountMoneyManager::kMaxPower);
}

TEST_F(CountPlay, ACountLastsItsBaseTimeOverTheSpeed) {
    Play();
    m->衰减速度 = 0;  // the power of each case stays put through its count
    struct Case {
        float powerBefore;  // the tap adds 1
        double seconds;
    } cases[] = {{0, 0.4 / (1 + 1 / 30.0)}, {59, 0.4 / 3}, {119, 0.4 / 5}};
    for (const Case& c : cases) {
        m->power = c.powerBefore;
        Frames(1);  // the speed follows
        Tap();
        ASSERT_TRUE(m->moving);
        // Settle starts timing only after the two frames of Tap, so one frame is added back, and
        // the tolerance of 3.5 frames covers the rest. The expected times are about 0.387 s, 0.133
        // s and 0.08 s, at speeds of 1.03, 3 and 5.
        EXPECT_NEAR(Settle() + 1 / 120.0, c.seconds, 3.5 / 120) << c.powerBefore;
    }
    EXPECT_EQ(m->moneyCur, 300);
}

TEST_F(CountPlay, TheClockWaitsForTheFirstTapAlsoAfterTheExtension) {
    Play();
    Seconds(3);
    EXPECT_FALSE(m->started);
    EXPECT_FLOAT_EQ(m->timeleft, 30.0f);
    EXPECT_TRUE(Shown(m->taptostart));
    Tap();
    EXPECT_TRUE(m->started);
    EXPECT_FALSE(Shown(m->taptostart));
    Seconds(10);
    EXPECT_NEAR(m->timeleft, 20.0f, 0.05f);
    // The tap's own frames have also run, so slightly under 20 s is left and the label still reads
    // 20: it does not cut the fraction off.
    EXPECT_EQ(m->leftText->text(), "20s");
    EXPECT_NEAR(m->fillImg->fillAmount, 20.0f / 30.0f, 0.01f);
    RunOut();
    // Kept to show first that a tap after the end adds nothing, and later that the extension
    // carries on from this sum.
    const int counted = m->moneyCur;
    Tap();
    Frames(2);
    EXPECT_EQ(m->moneyCur, counted) << "no counting once the time is up";

    // More time for a video: 15.5 s, waiting for a tap again; and again when they run out.
    ASSERT_TRUE(Click("UIRoot/CountGameUI/More15s/Card/Watch"));
    EXPECT_EQ(Analytics::Count("RV_Continue15s"), 1);
    Frames(1);
    EXPECT_FALSE(Shown(m->another15s)) << "hidden as the video starts";
    // The extra time is checked only after the video has been closed; until then the offer is
    // hidden and play has not resumed.
    ASSERT_TRUE(services::CloseAd());
    Frames(1);
    EXPECT_TRUE(m->canplay);
    EXPECT_FALSE(m->started);
    EXPECT_FLOAT_EQ(m->timeleft, 15.5f);
    EXPECT_TRUE(Shown(m->taptostart));
    Seconds(3);
    EXPECT_FLOAT_EQ(m->timeleft, 15.5f) << "the extension also waits for a tap";
    Tap();
    Seconds(5);
    EXPECT_NEAR(m->timeleft, 10.5f, 0.05f);
    RunOut();
    EXPECT_GT(m->moneyCur, counted) << "the extension's tap counted a note";
}

TEST_F(CountPlay, AnExtensionVideoThatFailsToShowBringsTheOfferBack) {
    Play();
    // One tap is enough: it starts the clock, and its note lands long before the 30 s are over,
    // which gives the 100 paid at the end.
    Tap();
    RunOut();
    ASSERT_TRUE(Click("UIRoot/CountGameUI/More15s/Card/Watch"));
    ASSERT_FALSE(Shown(m->another15s));
    // The failure event is raised by hand, standing for a video that could not be shown. The offer
    // must return, or the player would have neither a way to go on nor a way to collect.
    Ads::onRewardedShowFailed.Invoke(AdError{AdError::kNoFill, "no fill"});
    EXPECT_TRUE(Shown(m->another15s)) << "more time or collect, again";
    EXPECT_FALSE(m->canplay);
    ASSERT_TRUE(Click("UIRoot/CountGameUI/More15s/Card/Collect"));
    EXPECT_EQ(Money(), 1100);
}

TEST_F(CountPlay, FaceSevenWithoutRandomAddsAHundredPerNote) {
    Play();
    Count(4);
    EXPECT_EQ(m->moneyCur, 400);
    EXPECT_EQ(m->textShow->text(), "$400");
    for (const Ref<HandMoney>& note : m->leftHandMoneys) EXPECT_EQ(note->value, 100);
    Count(8);
    // Twelve notes of 100 make 1200, which the label shortens to thousands with one decimal.
    EXPECT_EQ(m->textShow->text(), "$1.2K");
}

TEST_F(CountPlay, TheRightHandKeepsOneNotePerSlotAndDropsItsOldest) {
    Play();
    const std::size_t slots = m->rightHandPos.size();
    const std::size_t wad = m->leftHandMoneys.size();
    ASSERT_GT(slots, 1u);
    Count(static_cast<int>(slots));
    // Held as a Ref and not as a raw pointer, because the note is destroyed during the test and
    // the reference must then read as null.
    Ref<HandMoney> oldest = m->rightHandMoneys.front();
    // The right hand is already full, so each of these two counts pushes out the note at the
    // front, this one first.
    Count(2);
    ASSERT_EQ(m->rightHandMoneys.size(), slots);
    EXPECT_EQ(m->leftHandMoneys.size(), wad) << "a new note joins the wad for each one counted";
    Seconds(0.3);  // the slides end
    // After a drop the notes from list index 1 on take the slots of their indices (the note at
    // index 0 stays under the next one).
    for (std::size_t i = 1; i < slots; ++i) {
        Transform* t = m->rightHandMoneys[i]->transform();
        EXPECT_EQ(t->parent(), m->rightHandPos[i].get()) << "note " << i << " sits in its slot";
        EXPECT_NEAR(t->localPosition().magnitude(), 0.0f, 1e-3f) << i;
    }
    // Roughly a second has passed since the drop, less than the 2 s before the note is destroyed,
    // so it must still exist here though hidden.
    ASSERT_TRUE(oldest);
    EXPECT_FALSE(oldest->gameObject()->activeSelf()) << "dropped and hidden";
    Seconds(2.1);
    EXPECT_FALSE(oldest) << "destroyed 2 s after the drop";
    EXPECT_EQ(m->moneyCur, static_cast<int>(slots + 2) * 100);
}

TEST_F(CountPlay, FinishingPaysTheCountFliesCashAndAsksForAnInterstitialAtOnce) {
    Play();
    Count(3);
    RunOut();
    // Read just before collecting, so that only the request made by the payout is measured.
    const int chances = Analytics::Count("GameInst_ShowChance");
    ASSERT_TRUE(Click("UIRoot/CountGameUI/More15s/Card/Collect"));
    EXPECT_EQ(Money(), 1300);
    EXPECT_EQ(Analytics::Count("GameInst_ShowChance"), chances + 1);
    EXPECT_TRUE(m->leftHandMoneys.empty());
    EXPECT_EQ(m->speed, 1.0f);
    Frames(2);
    AdKind kind{};
    // The call fills in kind, and the left side of && is evaluated first, so kind is compared only
    // after it has been set.
    EXPECT_TRUE(services::ShowingAd(kind) && kind == AdKind::Interstitial);
    EXPECT_GE(FlyIcons(), 15);
    ASSERT_TRUE(services::CloseAd());
    Seconds(0.7);
    EXPECT_TRUE(gm->countcolding) << "back to the line 0.6 s after the payout";
    Seconds(1.3);
    EXPECT_FALSE(gm->countgameing);
    EXPECT_FALSE(Shown(gm->countGame));
    // Checked again after the cash has flown and the game has closed, so a second credit on either
    // path would show.
    EXPECT_EQ(Money(), 1300) << "paid once";
}

TEST_F(CountPlay, ASecondPlayPaysOnlyItsOwnNotes) {
    // The plays pay 300 and then 200. A sum left over from the first would make the second pay
    // 500.
    for (int notes : {3, 2}) {
        const std::int64_t before = Money();
        Play();
        EXPECT_EQ(m->moneyCur, 0);
        EXPECT_EQ(m->textShow->text(), "$0");
        Count(notes);
        RunOut();
        m->不需要额外时间();
        EXPECT_EQ(Money() - before, notes * 100);
        // An interstitial may or may not be showing at this point. If one is, it is closed so that
        // the way back can finish and the next play can start.
        if (services::CloseAd()) Frames(1);
        Seconds(2);
        ASSERT_FALSE(gm->countgameing);
    }
}

TEST_F(CountPlay, TheDemonstrationCountsIntoThePanelAndNeverCredits) {
    gm->打开数钱面板();
    Frames(1);
    ASSERT_TRUE(m->testing);
    EXPECT_TRUE(Shown(m->UICam));
    EXPECT_FALSE(Shown(m->cinam));
    for (const Ref<HandMoney>& note : m->leftHandMoneys) EXPECT_EQ(note->value, 100);
    // Long enough for the right hand to fill with no taps at all.
    Seconds(8);
    EXPECT_EQ(m->rightHandMoneys.size(), m->rightHandPos.size()) << "it went on counting";
    EXPECT_EQ(m->moneyCur, 0);
    EXPECT_EQ(Money(), 1000);
    Tap();
    Frames(2);
    EXPECT_EQ(m->moneyCur, 0) << "taps do not count in the demonstration";
    auto* picture = GameObject::Find("UIRoot/CountPanel/Card/Frame/Demo")->GetComponent<RawCountImg>();
    ASSERT_NE(picture, nullptr);
    ASSERT_TRUE(picture->texture);
    EXPECT_EQ(picture->texture->width(), 1250);
    EXPECT_EQ(picture->texture->height(), 1000);
    // The camera must draw into the very texture the panel shows, or the picture would stay blank.
    // Its clear colour has alpha 0, so the parts without notes are transparent.
    EXPECT_EQ(m->UICam->GetComponent<Camera>()->targetTexture, picture->texture);
    EXPECT_EQ(m->UICam->GetComponent<Camera>()->backgroundColor.a, 0.0f);

    gm->关闭数钱玩法面板();
    Frames(1);
    EXPECT_FALSE(m->testing);
    EXPECT_TRUE(m->leftHandMoneys.empty());
    EXPECT_TRUE(m->rightHandMoneys.empty());
    EXPECT_FALSE(Shown(gm->countGame));
    EXPECT_EQ(Money(), 1000);
}

TEST_F(CountPlay, HidingTheGameMidCountClearsItAndTheNextPlayStartsClean) {
    Play();
    Count(2);
    Tap();
    ASSERT_TRUE(m->moving);
    gm->countGame->SetActive(false);
    // No frame is run after hiding, so the clearing has to happen within the SetActive call
    // itself.
    EXPECT_EQ(m->moneyCur, 0);
    EXPECT_FALSE(m->moving);
    EXPECT_TRUE(m->leftHandMoneys.empty());
    EXPECT_TRUE(m->rightHandMoneys.empty());
    gm->countGame->SetActive(true);
    m->Init();
    // Longer than any count takes, so a count surviving from before the hiding would have landed
    // and changed the sum by now.
    Seconds(1);
    EXPECT_EQ(m->moneyCur, 0) << "the stopped count credits nothing later";
    Count(1);
    EXPECT_EQ(m->moneyCur, 100);
}

TEST_F(CountPlay, RandomNotesTakeTheirFacesFromTheDraw) {
    m->随机钱 = true;
    // Set before Play, because the wad is dealt when the play starts. Indices 1 to 3 are worth 1,
    // 2 and 5, the only values accepted below.
    m->最大面值ID = 3;
    Play();
    std::vector<int> values;
    for (const Ref<HandMoney>& note : m->leftHandMoneys) values.push_back(note->value);
    Count(12);
    for (const Ref<HandMoney>& note : m->leftHandMoneys) values.push_back(note->value);
    for (int v : values) EXPECT_TRUE(v == 1 || v == 2 || v == 5) << v;
    // Face 1 weighs at least as much as face 2 or 3, so it gets a third of the draws or more, and
    // a run without it is very unlikely.
    EXPECT_GT(std::count(values.begin(), values.end(), 1), 0);
}

// Notes are reused from count to count and from the demonstration to a play: a note dealt again
// shows exactly the face it was dealt (no face left on from its last use), no trail, at rest in
// its slot, and its old component reads null.
TEST_F(CountPlay, AReusedNoteShowsOnlyItsNewFaceAndNothingOfItsLastUse) {
    gm->打开数钱面板();
    Seconds(6);  // the demonstration counts and drops notes of 100
    gm->关闭数钱玩法面板();
    Frames(1);
    m->随机钱 = true;
    // The demonstration dealt face 7 and this play deals faces 1 to 3, so a mesh left on from the
    // earlier use would show up as a second visible face.
    m->最大面值ID = 3;
    Play();
    std::vector<Ref<HandMoney>> seen(m->leftHandMoneys.begin(), m->leftHandMoneys.end());
    // At 0.4 s or less each, forty counts take about 16 s and fit in the 30 s clock. A much larger
    // number would run past the end, where taps no longer count.
    Count(40);  // past the notes made at wake-up: dropped ones come back
    Seconds(0.3);
    auto check = [](const std::vector<Ref<HandMoney>>& hand, const std::vector<Ref<Transform>>& slots) {
        ASSERT_EQ(hand.size(), slots.size());
        for (std::size_t i = 0; i < hand.size(); ++i) {
            HandMoney* note = hand[i].get();
            ASSERT_NE(note, nullptr);
            int shown = 0, face = 0;
            for (std::size_t k = 0; k < note->meshRenderers.size(); ++k)
                if (note->meshRenderers[k]->enabled()) ++shown, face = static_cast<int>(k) + 1;
            // Needed beside the value check: with no mesh visible face stays 0, which maps to 1
            // and would wrongly agree with a note of value 1.
            EXPECT_EQ(shown, 1) << "note " << i;
            // The renderer at position k belongs to face k + 1. A visible third mesh means face 3,
            // so the note must be worth 5.
            EXPECT_EQ(HandMoney::通过Index获得面值(face), note->value) << "note " << i;
            EXPECT_TRUE(note->value == 1 || note->value == 2 || note->value == 5) << note->value;
            EXPECT_FALSE(note->tril->activeSelf()) << "note " << i;
            EXPECT_TRUE(note->gameObject()->activeSelf());
            Transform* t = note->transform();
            EXPECT_EQ(t->parent(), slots[i].get()) << "note " << i;
            EXPECT_NEAR(t->localPosition().magnitude(), 0.0f, 1e-3f) << "note " << i;
            EXPECT_NEAR((t->localScale() - Vector3::one()).magnitude(), 0.0f, 1e-4f) << "note " << i;
        }
    };
    check(m->leftHandMoneys, m->leftHandPos);
    // Index 0 is left out of both lists, as the note there does not move to its slot after a drop.
    // The two lists stay equal in length and matched by position.
    std::vector<Ref<HandMoney>> right(m->rightHandMoneys.begin() + 1, m->rightHandMoneys.end());
    std::vector<Ref<Transform>> rightSlots(m->rightHandPos.begin() + 1, m->rightHandPos.end());
    check(right, rightSlots);
    // These references were taken at the start of the play. Reusing a note must not bring them
    // back to life, or old holders would act on a note dealt to someone else.
    for (const Ref<HandMoney>& note : seen) EXPECT_FALSE(note) << "the first wad was dropped and ended";
}
