// Unlock progress and build sites: the slices a site takes from the wallet while the avatar
// stands still inside, what stops them, completion with its room, burst and next site, a site
// paid in an earlier run, the groups that show their sites one after another; the note-value
// bar's windows per level, its check marks and fill, the note that flies in on a new record, and
// the two stars that fly once per installation.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "effects/EffectManagerFly.h"
#include "fixture.h"
#include "line/PrintMachine.h"
#include "meta/PlayerController.h"
#include "meta/UnlockBar.h"
#include "meta/UnlockIt.h"
#include "meta/ViewControl.h"
#include "platform/application.h"
#include "platform/camera.h"
#include "platform/physics.h"
#include "platform/ui.h"
#include "scenes/avatar_scene.h"
#include "scenes/unlock_ui.h"
#include "services/services.h"
#include "shell/SdkInit.h"
#include "wallet/KeyRegistry.h"
#include "wallet/SaveManager.h"

// Keeps the rooms completed sites hand over, in order.
class ShelfKeeper : public Component, public IdleShelves {
    COMPONENT(ShelfKeeper)
public:
    std::vector<GameObject*> rooms;
    // The keeper is found through the static IdleShelves::keeper, not through a reference on the
    // sites, so waking up is all it takes to receive rooms.
    void Awake() override { IdleShelves::keeper = this; }
    // Clears the static only while it still points here, so destroying an older keeper cannot
    // unhook a newer one. The NoOneKeepsTheShelves case destroys the keeper to leave this pointer
    // null.
    void OnDestroy() override {
        if (IdleShelves::keeper == this) IdleShelves::keeper = nullptr;
    }
    // The pointers are only stored and compared, never followed, so a room destroyed later does no
    // harm here. Push order is the order in which sites handed over their rooms.
    void 通过idle模式添加架子组(GameObject* room) override { rooms.push_back(room); }
    static void Reflect(TypeBuilder<ShelfKeeper>&) {}
};
REGISTER_TYPE(ShelfKeeper);

namespace {

// A site stores its paid amount under its id written twice: "a1" is read from
// BuildSiteKey("a1a1"), the same key the tests write to prepare an earlier run. The fallback text
// tells an absent key from a stored "0", which a site that has taken nothing has.
std::string Paid(const std::string& id) { return Prefs::GetString(keys::BuildSiteKey(id + id), "<missing>"); }

int CountTagged(const std::string& tag) {
    std::vector<GameObject*> found;
    GameObject::FindGameObjectsWithTag(tag, found);
    return static_cast<int>(found.size());
}

// The start-up component with the idle layout on (the publisher's remote option GameOpt5 = 1).
void IdleLayout() {
    // Tests call this before Build, so the option is set and the SDK reported ready by the time
    // the sites run their start frames. A paid site can already complete during those frames, and
    // whether its room goes to the keeper depends on this layout.
    services::SetRemote("GameOpt5", 1);
    GameObject::Create("SdkInit")->AddComponent<SdkInit>();
    services::SetSdkReady();
}

// A group of sites, an avatar outside them, a wallet and a shelf keeper.
class SiteTest : public EngineTest {
protected:
    // The burst template is nothing but a tagged object, which lets CountTagged("TestBurst") tell
    // how many bursts are alive. The service configuration is remembered here because IdleLayout
    // changes it and TearDown has to put it back.
    void SetUp() override {
        EngineTest::SetUp();
        baseline_ = services::Baseline();
        Resources::RegisterTemplate("Test/Burst", [](GameObject* root) { root->tag = "TestBurst"; });
        avatar_scene::RegisterAll();
    }
    // The saved configuration goes back after the base fixture has finished, so the idle layout
    // switched on by one test does not carry over into the next.
    void TearDown() override {
        EngineTest::TearDown();
        services::Configure(baseline_);
    }

    // One site to build. The id becomes the save id and the suffix of the object names ("Site_a1",
    // "Room_a1"), price the amount to pay in full, and decoration marks a site whose room is not
    // handed to the shelf keeper.
    struct SiteSpec {
        std::string id;
        std::int64_t price;
        bool decoration = false;
    };
    // Builds the wallet (with `money`), the keeper, the avatar at (0, 0, 10) and one group of the
    // given sites, two units apart along x; runs the start frames.
    void Build(const std::string& money, const std::vector<SiteSpec>& sites, bool haveone = false) {
        // Money is kept as text in the store, which also lets a case start below zero with "-50".
        // It is written before the wallet exists, so the wallet never runs with another balance.
        Prefs::SetString(keys::Money, money);
        // The whole scene is put together between BeginBuild and EndBuild, and frames run only
        // after that. Save names, prices, templates and the group's list are therefore complete
        // before the first start frame; a new field belongs inside this bracket too.
        engine::BeginBuild();
        wallet = GameObject::Create("Wallet")->AddComponent<SaveManager>();
        keeper = GameObject::Create("Keeper")->AddComponent<ShelfKeeper>();
        GameObject* a = GameObject::Create("Avatar");
        a->tag = PlayerController::kTag;
        // Ten units away along z is far outside the triggers, which reach 0.8 from their centres,
        // so nothing is paid until a test calls StandOn.
        a->transform()->SetPosition({0, 0, 10});
        auto* body = a->AddComponent<Rigidbody>();
        // Without gravity and kinematic, the body stays exactly where a test puts it, yet it still
        // takes part in trigger detection.
        body->useGravity = false;
        body->isKinematic = true;
        a->AddComponent<CapsuleCollider>()->radius = 0.3f;
        avatar = a->AddComponent<PlayerController>();
        GameObject* groupGo = GameObject::Create("Group");
        group = groupGo->AddComponent<UnlockBySort>();
        group->savename = "test_group";
        group->haveone = haveone;
        // Subscribed before the start frames, so a reveal that happens during start would be
        // recorded as well; the test of sites paid earlier relies on that when it expects an empty
        // list.
        group->siteRevealed.Add([this](GameObject* site) { revealed.push_back(site->name); });
        float x = 0;
        for (const SiteSpec& s : sites) {
            GameObject* go = GameObject::Create("Site_" + s.id, groupGo->transform());
            go->transform()->SetPosition({x, 0, 0});
            // Two units between centres and boxes 1.6 wide leave a gap: site 0 covers -0.8 to 0.8,
            // site 1 covers 1.2 to 2.8. The avatar, 0.3 in radius, can stand in the middle of one
            // without touching its neighbour.
            x += 2;
            auto* trigger = go->AddComponent<BoxCollider>();
            trigger->isTrigger = true;
            trigger->size = {1.6f, 1, 1.6f};
            auto* it = go->AddComponent<UnlockIt>();
            it->savestr = s.id;
            it->needValeM = s.price;
            it->zhuangshi = s.decoration;
            it->unlockEfx = Resources::Load<GameObject>("Test/Burst");
            it->unlockuiTemplate = Resources::Load<GameObject>(avatar_scene::kSiteLabel);
            it->unlockBySort = group;
            // The room starts as an inactive child of its site. Completion has to switch it on
            // and, where the site is destroyed, move it out first, or it would be destroyed
            // together with its parent.
            GameObject* room = GameObject::Create("Room_" + s.id, go->transform());
            room->SetActive(false);
            it->petroom = room;
            // List order is reveal order: the group shows its sites from the front of this list.
            group->groupObjects.emplace_back(go);
            this->sites.push_back(it);
            this->rooms.push_back(room);
        }
        engine::EndBuild();
        Frames(2);
    }
    // Puts the avatar on site i (and lets the trigger see it).
    void StandOn(std::size_t i) {
        // The x position mirrors the spacing used in Build, so site 1 is at x = 2. Setting the
        // position directly instead of calling Move leaves the avatar standing, which paying
        // requires.
        avatar->transform()->SetPosition({2.0f * static_cast<float>(i), 0, 0});
        Frames(3);
    }

public:
    // The amounts each slice took from the wallet from now on.
    void RecordSlices() {
        // Call this before StandOn, or the first slice may be missed. Only drops of the balance
        // are recorded; income just moves the reference value. With 250 in the wallet, a change to
        // 150 records 100, a later rise from 0 to 30 records nothing, and the drop back to 0
        // records 30.
        last_ = wallet->MyMoney();
        wallet->balanceChanged.Add([this] {
            const std::int64_t now = wallet->MyMoney();
            if (now < last_) slices.push_back(last_ - now);
            last_ = now;
        });
    }

    // Public because the arrange functions of StopCase are lambdas outside the fixture and reach
    // the wallet, keeper and avatar through a SiteTest reference.
    SaveManager* wallet = nullptr;
    ShelfKeeper* keeper = nullptr;
    PlayerController* avatar = nullptr;
    UnlockBySort* group = nullptr;
    // Held as Ref because completed sites are destroyed while the test still looks at them: a Ref
    // to a destroyed object tests false, where a plain pointer would dangle. The index matches the
    // order of the specs given to Build.
    std::vector<Ref<UnlockIt>> sites;
    std::vector<Ref<GameObject>> rooms;
    std::vector<std::string> revealed;
    std::vector<std::int64_t> slices;

private:
    services::Config baseline_;
    // Balance seen at the latest change; RecordSlices subtracts the new balance from it to get the
    // size of a slice.
    std::int64_t last_ = 0;
};

// A slice is a tenth of the price, here 100. From 250 the site takes 100 and 100, then the
// remaining 50, and waits at zero. That leaves 750 on the label and a fill of 250 / 1000 = 0.25,
// with the paid sum already in the store.
TEST_F(SiteTest, AWalletShortOfThePricePaysItsSlicesThenTheRestThenStops) {
    Build("250", {{"a1", 1000}});
    RecordSlices();
    StandOn(0);
    Seconds(1.0);
    EXPECT_EQ(slices, (std::vector<std::int64_t>{100, 100, 50}));
    EXPECT_EQ(Prefs::GetString(keys::Money), "0");
    EXPECT_EQ(Paid("a1"), "250");
    ASSERT_TRUE(sites[0]);
    EXPECT_EQ(sites[0]->unlockUI->text(), "750");
    EXPECT_FLOAT_EQ(sites[0]->unlockUI->fillAmount(), 0.25f);

    // Money again: the slices go on where they stopped.
    wallet->UpdateMoney(30);
    Seconds(0.5);
    EXPECT_EQ(slices, (std::vector<std::int64_t>{100, 100, 50, 30}));
    EXPECT_EQ(Paid("a1"), "280");
}

// With 970 already paid, the site may take only the missing 30, although a full slice would be 100
// and the wallet holds 500. The wallet ends at 470 and the stored sum at exactly 1000.
TEST_F(SiteTest, ThirtyMissingWithFiveHundredInTheWalletCompletesTheSite) {
    IdleLayout();
    Prefs::SetString(keys::BuildSiteKey("a1a1"), "970");
    Build("500", {{"a1", 1000}, {"a2", 5000}});
    ASSERT_FALSE(sites[1]->gameObject()->activeSelf()) << "the group shows one site at first";
    RecordSlices();
    StandOn(0);
    Seconds(0.2);
    EXPECT_EQ(slices, (std::vector<std::int64_t>{30}));
    EXPECT_EQ(wallet->MyMoney(), 470);
    EXPECT_EQ(Paid("a1"), "1000");
    // The destroyed site is gone only after another frame, so this one runs before the reference
    // is checked.
    Frames(1);
    EXPECT_FALSE(sites[0]) << "the site is gone";
    ASSERT_TRUE(rooms[0]);
    EXPECT_TRUE(rooms[0]->activeInHierarchy()) << "its room stays";
    // The room now hangs under the group, which is how it outlives the site that was its parent.
    EXPECT_EQ(rooms[0]->transform()->parent(), group->transform());
    EXPECT_EQ(CountTagged("TestBurst"), 1);
    EXPECT_EQ(keeper->rooms, (std::vector<GameObject*>{rooms[0].get()})) << "a shelf room goes to the keeper";
    // The group had stored 1 for its single visible site; completion raises the count to 2 and
    // shows the second one.
    EXPECT_EQ(Prefs::GetInt("test_group"), 2);
    EXPECT_TRUE(sites[1]->gameObject()->activeSelf()) << "the next site of the group";
    EXPECT_EQ(revealed, (std::vector<std::string>{"Site_a2"}));
    // Just past the burst's two seconds, so the count must have dropped from one to zero.
    Seconds(2.1);
    EXPECT_EQ(CountTagged("TestBurst"), 0) << "the burst is removed after 2 s";
}

// The stored group count of 2 already includes what these two sites revealed in the earlier run.
// Were a site completing at start to count again, the group would go to 3 or 4 and a3 would show;
// the unchanged count, the hidden third site and the full wallet rule that out.
TEST_F(SiteTest, ASitePaidInAnEarlierRunVanishesAtStartWithoutBurstOrReveal) {
    IdleLayout();
    Prefs::SetInt("test_group", 2);
    Prefs::SetString(keys::BuildSiteKey("a1a1"), "1000");
    Prefs::SetString(keys::BuildSiteKey("d1d1"), "300");
    Build("500", {{"a1", 1000}, {"d1", 300, true}, {"a3", 9000}});
    EXPECT_FALSE(sites[0]);
    EXPECT_FALSE(sites[1]) << "both paid sites vanish";
    EXPECT_TRUE(rooms[0]->activeInHierarchy());
    EXPECT_TRUE(rooms[1]->activeInHierarchy());
    EXPECT_EQ(CountTagged("TestBurst"), 0);
    EXPECT_EQ(Prefs::GetInt("test_group"), 2);
    EXPECT_FALSE(sites[2]->gameObject()->activeSelf()) << "no site is revealed";
    EXPECT_TRUE(revealed.empty());
    EXPECT_EQ(keeper->rooms, (std::vector<GameObject*>{rooms[0].get()}))
        << "the decoration is not handed over";
    EXPECT_EQ(wallet->MyMoney(), 500);
}

// IdleLayout is not called here, so although a keeper exists and the site is fully paid, the room
// is switched on but never handed over.
TEST_F(SiteTest, OutsideTheIdleLayoutACompletedRoomStaysWithItsSite) {
    Prefs::SetString(keys::BuildSiteKey("a1a1"), "1000");
    Build("0", {{"a1", 1000}});
    EXPECT_TRUE(rooms[0]->activeInHierarchy());
    EXPECT_TRUE(keeper->rooms.empty());
}

struct StopCase {
    // Serves as the suffix of the test name as well as the printed parameter, so it has to be a
    // plain identifier, unique in its list.
    const char* name;
    const char* money;
    std::function<void(SiteTest&)> arrange;  // after the avatar stands on the site
};
// GoogleTest finds this by argument type and prints the case name on failure; without it the
// struct would appear as raw bytes.
void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

// Adds the parameter through WithParamInterface, because SiteTest already descends from the
// GoogleTest base class and TestWithParam would bring in a second one.
class SiteStopTest : public SiteTest, public ::testing::WithParamInterface<StopCase> {};

// Each case removes one condition for paying. The avatar is first placed on the site, then the
// condition is taken away, and half a second passes, longer than the 0.2 s in which the completion
// test sees its slice. Expecting "0" rather than "<missing>" also shows that the site had started
// and written its key.
TEST_P(SiteStopTest, NoSliceIsPaid) {
    const StopCase& c = GetParam();
    Build(c.money, {{"a1", 1000}});
    StandOn(0);
    const std::string before = Prefs::GetString(keys::Money);
    c.arrange(*this);
    Seconds(0.5);
    EXPECT_EQ(Paid("a1"), "0");
    EXPECT_EQ(Prefs::GetString(keys::Money), before);
}

INSTANTIATE_TEST_SUITE_P(While, SiteStopTest,
                         ::testing::Values(StopCase{"TheAvatarWalks", "500",
                                                    [](SiteTest& t) { t.avatar->Move(0.1f, 0); }},
                                           StopCase{"TheAvatarLeftTheSite", "500",
                                                    [](SiteTest& t) {
                                                        // Back to the starting spot from Build; the three
                                                        // frames let the trigger notice the exit, as many as
                                                        // StandOn allows for the entry.
                                                        t.avatar->transform()->SetPosition({0, 0, 10});
                                                        engine::RunFrames(3);
                                                    }},
                                           StopCase{"NoOneKeepsTheShelves", "500",
                                                    [](SiteTest& t) { Destroy(t.keeper->gameObject()); }},
                                           StopCase{"TheWalletIsEmpty", "0", [](SiteTest&) {}},
                                           StopCase{"TheWalletIsBelowZero", "-50", [](SiteTest&) {}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Inputs of UnlockIt::Slice and the amount it must return. A slice is price / slices but at least
// 1, then capped by the wallet and by what is missing: 5 / 10 gives 1, while 1000 / 10 with 50 in
// the wallet gives 50. Zero slices count as one, so 1000 is cut to a wallet of 400. An empty or
// negative wallet, or nothing missing, gives 0.
struct SliceCase {
    const char* name;
    std::int64_t price;
    int slices;
    std::int64_t wallet, missing, paid;
};
void PrintTo(const SliceCase& c, std::ostream* os) { *os << c.name; }

// Slice is a static function of its four arguments, so these cases need no engine world and use
// the plain GoogleTest fixture.
class SliceTest : public ::testing::TestWithParam<SliceCase> {};

TEST_P(SliceTest, TheNextSliceIsASliceTheWalletOrWhatIsMissing) {
    const SliceCase& c = GetParam();
    EXPECT_EQ(UnlockIt::Slice(c.price, c.slices, c.wallet, c.missing), c.paid);
}

INSTANTIATE_TEST_SUITE_P(Slices, SliceTest,
                         ::testing::Values(SliceCase{"ATenthOfThePrice", 1000, 10, 250, 1000, 100},
                                           SliceCase{"TheRestOfAShortWallet", 1000, 10, 50, 800, 50},
                                           SliceCase{"WhatIsMissingBelowASlice", 1000, 10, 500, 30, 30},
                                           SliceCase{"AtLeastOneOfAPriceBelowItsSliceCount", 5, 10, 3, 5, 1},
                                           SliceCase{"NoSlicesMeansOne", 1000, 0, 400, 1000, 400},
                                           SliceCase{"NothingFromAnEmptyWallet", 1000, 10, 0, 1000, 0},
                                           SliceCase{"NothingFromAWalletBelowZero", 1000, 10, -50, 1000, 0},
                                           SliceCase{"NothingWhenNothingIsMissing", 1000, 10, 500, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Slices are single precision: a level-4 price is not a multiple of its float tenth, yet the
// slices pay it exactly, the last one only what is missing.
TEST(SliceSums, TheSlicesOfAHugePriceAddUpToItExactly) {
    // A float holds 24 significant bits, so a tenth of these prices is rounded. The wallet is
    // given as twice the price and never limits a slice, leaving the rounding and the missing
    // amount as the only influences.
    for (std::int64_t price : {680000000000000LL, 3000000000007LL, 999999999999999LL}) {
        std::int64_t missing = price;
        int count = 0;
        // The count limit ends the loop should the slices turn out far too small; a slice of zero
        // is stopped earlier by the assertion inside.
        while (missing > 0 && count < 20) {
            const std::int64_t p = UnlockIt::Slice(price, 10, price * 2, missing);
            ASSERT_GT(p, 0);
            ASSERT_LE(p, missing) << price;
            missing -= p;
            ++count;
        }
        EXPECT_EQ(missing, 0) << price;
        // If the tenth was rounded up, the tenth slice is cut to what is missing and ten are
        // enough. If it was rounded down, ten leave a small remainder and an eleventh pays it.
        EXPECT_GE(count, 10) << price;
        EXPECT_LE(count, 11) << price;
    }
}

// A tenth of 5 is below one unit, so the minimum of 1 applies and five slices, not ten, complete
// the site. Without that minimum the slices would be zero and the site would never fill.
TEST_F(SiteTest, ASiteBelowItsSliceCountStillFills) {
    Build("100", {{"a1", 5}});
    RecordSlices();
    StandOn(0);
    Seconds(1.0);
    EXPECT_EQ(slices, (std::vector<std::int64_t>{1, 1, 1, 1, 1}));
    EXPECT_EQ(Paid("a1"), "5");
    EXPECT_FALSE(sites[0]);
}

// How a group starts and how many sites it must show. The stored count is the one an earlier run
// left; haveone asks for a second site on the very first start.
struct GroupCase {
    const char* name;
    bool haveone;
    int stored;  // -1: no key yet
    int shown;
};
void PrintTo(const GroupCase& c, std::ostream* os) { *os << c.name; }

class GroupTest : public SiteTest, public ::testing::WithParamInterface<GroupCase> {};

TEST_P(GroupTest, AGroupShowsItsFirstSitesAndOneMoreEachTime) {
    const GroupCase& c = GetParam();
    if (c.stored >= 0) Prefs::SetInt("test_group", c.stored);
    Build("0", {{"a1", 10}, {"a2", 20}, {"a3", 30}, {"a4", 40}}, c.haveone);
    // A destroyed site counts as not shown; the reference is tested before it is followed.
    auto shown = [this] {
        int n = 0;
        for (auto& s : sites) n += s && s->gameObject()->activeSelf();
        return n;
    };
    EXPECT_EQ(shown(), c.shown);
    // On a first start the group writes its initial count itself, 1 or 2 with haveone. A count
    // already stored is left as it was.
    EXPECT_EQ(Prefs::GetInt("test_group"), c.stored >= 0 ? c.stored : c.shown);
    group->AddOne();
    // AddOne reveals the next site in list order: from three shown it goes to four and reports
    // "Site_a4". At four it stays there and reports nothing.
    EXPECT_EQ(shown(), std::min(c.shown + 1, 4));
    if (c.shown < 4)
        EXPECT_EQ(revealed, (std::vector<std::string>{"Site_a" + std::to_string(c.shown + 1)}));
    else
        EXPECT_TRUE(revealed.empty()) << "no site left to reveal";
}

INSTANTIATE_TEST_SUITE_P(Starts, GroupTest,
                         ::testing::Values(GroupCase{"OneSiteAtFirst", false, -1, 1},
                                           GroupCase{"TwoWithHaveOne", true, -1, 2},
                                           GroupCase{"TheStoredCount", false, 3, 3},
                                           GroupCase{"AllShownNothingToReveal", false, 4, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the note-value bar ---------------------------------------------------------------------------

// The bar of a level under a canvas tagged "UIRoot", with a main camera for the fly effects and
// the two buttons the stars fly to.
class BarTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // 720 x 1280 has the same proportions as the 1080 x 1920 canvas, so width and height scale
        // by the same 2/3.
        Screen::SetSize(720, 1280);
    }
    // The hooks are static and the tests fill them with lambdas that refer to local counters. They
    // are emptied here so none can be called after its test's locals are gone.
    void TearDown() override {
        EffectManagerFly::animStarr = nullptr;
        EffectManagerFly::animStarr2 = nullptr;
        EngineTest::TearDown();
    }
    // Builds a bar for a level whose highest note value so far is `highest`. The store is filled
    // first, since the bar draws its strip from it during the start frames. Calling this again
    // after engine::ResetWorld imitates the next start of the game and replaces the pointers
    // below.
    UnlockBar* Build(int level, int highest) {
        Prefs::SetInt(keys::Level_map, level);
        Prefs::SetInt(keys::LevelKey(keys::MaxCashValue, level), highest);
        Prefs::SetInt(keys::LevelKey(keys::machinesave, level), 1);  // the seal machine keeps the record
        engine::BeginBuild();
        GameObject* cam = GameObject::Create("Main Camera");
        cam->tag = "MainCamera";
        cam->AddComponent<Camera>();
        machine = GameObject::Create("Seals")->AddComponent<PrintMachine>();
        Canvas* canvas = UI::CreateCanvas("UIRoot", {1080, 1920}, 0.5f);
        canvas->gameObject()->tag = "UIRoot";
        root = canvas->rectTransform();
        GameObject* lineUi = GameObject::CreateWith<RectTransform>("Upgrades", root);
        UI::RectOf(lineUi->transform())->Stretch();
        bar = unlock_ui::Build(UI::RectOf(lineUi->transform()), root, level);
        // Landing points of the two stars: endpos for the one that waits for 10, endpos2 for the
        // one that waits for 50. They are set before EndBuild, so the bar never runs without them.
        bar->endpos = GameObject::CreateWith<RectTransform>("CupButton", root)->transform();
        bar->endpos2 = GameObject::CreateWith<RectTransform>("CountButton", root)->transform();
        engine::EndBuild();
        Frames(2);
        return bar;
    }
    // Icons flying under the canvas with this name.
    int Flying(const std::string& name) const {
        // Looks at direct children of the canvas only, so an icon that waits inside the bar is not
        // counted. A flying note is named "u_" plus its value, a star "FlyStar".
        int n = 0;
        for (Transform* t : root->children())
            n += t->gameObject()->name == name && t->gameObject()->activeSelf();
        return n;
    }
    // Slots with a visible check mark, in ascending order; {0, 1} means the first two values of
    // the strip are reached.
    std::vector<int> Marks() const {
        std::vector<int> on;
        for (std::size_t i = 0; i < bar->rightMarks.size(); ++i)
            if (bar->rightMarks[i]->activeSelf()) on.push_back(static_cast<int>(i));
        return on;
    }
    // Plain pointers into the current world; they are valid until ResetWorld and set afresh by the
    // next Build.
    UnlockBar* bar = nullptr;
    PrintMachine* machine = nullptr;
    RectTransform* root = nullptr;
};

// A window is the ladder index of the value in slot 0. Level 1 with 500 gives window 7, so the
// strip reads 200, 500, 1000, 2000, 5000 and 500 sits in slot 1.
struct WindowCase {
    const char* name;
    int level, highest;
    int window;
    int markedSlot;  // -1: the value is not in the strip
};
void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.name; }

class WindowTest : public BarTest, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(WindowTest, TheStripShowsTheWindowOfTheHighestValue) {
    const WindowCase& c = GetParam();
    Build(c.level, c.highest);
    EXPECT_EQ(bar->Window(), c.window);
    // The note values in rising order; slot i of the strip shows ladder[window + i]. Window 0 ends
    // at 20 and window 4 starts there, so 20 is the value that moves level 1 on.
    const int ladder[] = {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000, 50000};
    for (int i = 0; i < UnlockBar::kSlots; ++i)
        EXPECT_EQ(bar->images[static_cast<std::size_t>(i)]->sprite.get(),
                  Resources::LoadShared<Sprite>(UnlockBar::PicturePath(c.level, ladder[c.window + i])).get())
            << "slot " << i;
    // Gives the marks, the fill and the growth of the slot time to settle before they are
    // compared.
    Seconds(0.3);
    // A highest value such as 300 is not on the ladder and matches no slot, so no mark may be
    // shown.
    if (c.markedSlot < 0) {
        EXPECT_TRUE(Marks().empty());
        return;
    }
    std::vector<int> marks;
    // Every slot up to the reached one is marked, not just that one. The fill runs between slots
    // in quarters: slot 0 gives 0, slot 1 gives 0.25 and slot 4 a full bar.
    for (int i = 0; i <= c.markedSlot; ++i) marks.push_back(i);
    EXPECT_EQ(Marks(), marks);
    EXPECT_FLOAT_EQ(bar->fillImg->fillAmount, 0.25f * static_cast<float>(c.markedSlot));
    // The parent of the picture is what grows to 1.08, so its scale is checked instead of the
    // picture's own.
    Transform* grown = bar->images[static_cast<std::size_t>(c.markedSlot)]->transform()->parent();
    EXPECT_NEAR(grown->localScale().x, 1.08f, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Levels, WindowTest,
                         ::testing::Values(WindowCase{"ANewLineStartsAtTheFirstValue", 1, 1, 0, 0},
                                           WindowCase{"TenStillOnTheFirstWindow", 1, 10, 0, 3},
                                           WindowCase{"TwentyMovesOn", 1, 20, 4, 0},
                                           WindowCase{"FiveHundredOnLevelOne", 1, 500, 7, 1},
                                           WindowCase{"Level2At300StaysOnWindow4", 2, 300, 4, -1},
                                           WindowCase{"Level2AtItsTopStaysOnWindow4", 2, 500, 4, 4},
                                           WindowCase{"Level3At300MovesToWindow7", 3, 300, 7, -1},
                                           WindowCase{"Level4At5000", 4, 5000, 7, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BarTest, ANewRecordFliesItsNoteIntoItsSlot) {
    Build(1, 2);
    ASSERT_EQ(Marks(), (std::vector<int>{0, 1}));
    Prefs::SetInt(keys::MaxCashValue, 5);  // the seal machine stores the record, then tells
    Transform* seal = GameObject::Create("MergedSeal")->transform();
    // The seal tells the bar where the flight starts. The value 5 is third on the ladder and
    // already visible in window 0, so the strip stays as drawn and slot 2 gets its mark only when
    // the note lands.
    machine->recordReached.Invoke(seal, 5);
    ASSERT_EQ(Flying("u_5"), 1);
    EXPECT_EQ(Marks(), (std::vector<int>{0, 1})) << "the strip waits for the note";
    Seconds(1.6);
    EXPECT_EQ(Flying("u_5"), 0);
    EXPECT_EQ(Marks(), (std::vector<int>{0, 1, 2}));
}

// Going from 10 to 20 leaves window 0 for window 4. The new strip is drawn within the call,
// without a frame in between, and 20 moves to slot 0. A null seal is accepted too, and one note
// still flies.
TEST_F(BarTest, ARecordOnANewWindowRedrawsTheStripAtOnce) {
    Build(1, 10);
    Prefs::SetInt(keys::MaxCashValue, 20);
    machine->recordReached.Invoke(nullptr, 20);
    EXPECT_EQ(bar->images[0]->sprite.get(), Resources::LoadShared<Sprite>("Unlocks/Level_1/u_20").get());
    EXPECT_EQ(Flying("u_20"), 1);
}

TEST_F(BarTest, TheFirstStarFliesOncePerInstallation) {
    int landed = 0;
    // Whoever receives the landed star owns it from then on; here it is counted and destroyed.
    EffectManagerFly::animStarr = [&landed](GameObject* star) {
        ++landed;
        Destroy(star);
    };
    Build(1, 5);
    EXPECT_TRUE(bar->flyStar->activeSelf()) << "waiting for 10";
    Prefs::SetInt(keys::MaxCashValue, 10);
    bar->RealAnims();
    // The flag is written at take-off, while the star is still in the air, so a run that ends
    // during the flight does not send it again.
    EXPECT_EQ(Prefs::GetInt(keys::flyanioms), 1);
    EXPECT_FALSE(bar->flyStar->activeSelf());
    EXPECT_EQ(Flying("FlyStar"), 1);
    Seconds(3);
    EXPECT_EQ(landed, 1) << "handed to the line on landing";
    // The record is still 10 and the strip is refreshed once more; the stored flag keeps a second
    // star from leaving.
    bar->RealAnims();
    Seconds(3);
    EXPECT_EQ(landed, 1);

    // The next start reaches 10 again: the strip redraws without a star.
    engine::ResetWorld();
    Build(1, 10);
    EXPECT_FALSE(bar->flyStar->activeSelf());
    EXPECT_EQ(Flying("FlyStar"), 0);
    EXPECT_EQ(Marks(), (std::vector<int>{0, 1, 2, 3}));
}

// At 20 the first star is no longer waiting, even though its flag was never set in this test, and
// the second one is. Reaching 50 sends it through its own hook, with its own flag, so the two
// stars do not depend on each other.
TEST_F(BarTest, TheSecondStarFliesAtFiftyToTheCountMoneyButton) {
    int landed = 0;
    EffectManagerFly::animStarr2 = [&landed](GameObject* star) {
        ++landed;
        Destroy(star);
    };
    Build(1, 20);
    EXPECT_TRUE(bar->flyStar2->activeSelf()) << "waiting for 50";
    EXPECT_FALSE(bar->flyStar->activeSelf());
    Prefs::SetInt(keys::MaxCashValue, 50);
    bar->RealAnims();
    EXPECT_EQ(Prefs::GetInt(keys::flyanioms50), 1);
    EXPECT_FALSE(bar->flyStar2->activeSelf());
    Seconds(3);
    EXPECT_EQ(landed, 1);
}

// The same values would matter on level 1, where 10 sends the first star and 30 leaves the second
// one waiting. On levels 2 and 3 both stay hidden, and the flag remains 0, so the first star is
// not used up there.
TEST_F(BarTest, NoStarWaitsOrFliesOnTheOtherLevels) {
    Build(2, 10);
    Prefs::SetInt(keys::LevelKey(keys::MaxCashValue, 2), 10);
    bar->RealAnims();
    EXPECT_FALSE(bar->flyStar->activeSelf());
    EXPECT_EQ(Prefs::GetInt(keys::flyanioms), 0);
    engine::ResetWorld();
    Build(3, 30);
    EXPECT_FALSE(bar->flyStar2->activeSelf());
}

}  // namespace
