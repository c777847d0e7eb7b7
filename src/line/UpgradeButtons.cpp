// Prices, the money upgrades, the button refresh and the out-of-money check.
#include "line/UpgradeButtons.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "ads/ABtestFunc.h"
#include "ads/AbGemBuyOrNot.h"
#include "ads/UpBtnsAdManager.h"
#include "line/DollorSpawnMove.h"
#include "line/PrintMachine.h"
#include "platform/analytics.h"
#include "platform/tween.h"
#include "shell/GameManager.h"
#include "shell/SdkInit.h"
#include "wallet/KeyRegistry.h"
#include "wallet/MissionCounters.h"
#include "wallet/SaveManager.h"

namespace {

// The index is clamped, so one below the list reads the first price and one past its end keeps
// reading the last. An empty list costs 100, like an unknown level in Price.
std::int64_t Entry(const std::vector<std::int64_t>& list, int index) {
    if (list.empty()) return 100;
    return list[static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(list.size()) - 1))];
}

int Key(const DollorSpawnMove& d, std::string_view base) {
    return Prefs::GetInt(keys::MarkedKey(base, d.levelMark));
}

// Saturates at the ends of the int range instead of wrapping.
void AddKey(const DollorSpawnMove& d, std::string_view base, int delta) {
    const std::string key = keys::MarkedKey(base, d.levelMark);
    int sum;
    // On overflow sum holds the wrapped value, so it is replaced by the end of the range that
    // delta was heading for.
    if (__builtin_add_overflow(Prefs::GetInt(key), delta, &sum))
        sum = delta > 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
    Prefs::SetInt(key, sum);
}

// Compares the object's own flag first, so a refresh that changes nothing makes no activation
// call.
void SetActive(const Ref<GameObject>& go, bool active) {
    if (go && go->activeSelf() != active) go->SetActive(active);
}

void Haptic() {
    if (GameManager::instance) GameManager::instance->Haptic(1);
}

int StartupOption5() { return SdkInit::instance ? SdkInit::instance->GameOpt5 : 0; }

bool MachineMerging() { return PrintMachine::instance && PrintMachine::instance->merging; }

// No machine counts as a full grid: AddSeal then refuses before any money is taken, and the seal
// button reads as having no space.
bool GridFull() { return !PrintMachine::instance || PrintMachine::instance->是否满了(); }

// The rewarded-video alternative `index` (1 merge, 2 seal, 3 space, 4 thickness, 5 income),
// offered or not.
void Video(int index, bool offered, std::int64_t price) {
    if (UpBtnsAdManager::instance) UpBtnsAdManager::instance->显示or隐藏(index, offered, price);
}

// The income upgrade for gems at a step of its price list, or not offered.
void IncomeForGems(int step) {
    if (AbGemBuyOrNot::instance) AbGemBuyOrNot::instance->展示当前关卡下需要花费的钻石_UpCash(step);
}
void NoIncomeForGems() {
    if (AbGemBuyOrNot::instance) AbGemBuyOrNot::instance->关闭upcash按钮();
}

// The gem shop's buttons, once the player has progressed.
void RevealShop() {
    if (ABtestFunc::instance) ABtestFunc::instance->设置延迟显示商店相关();
}

// The interstitial idle timer, back to 20 s.
void ResetIdleTimer() {
    if (GameManager::instance) GameManager::instance->playerTouched.Invoke();
}

void ShowTapHint() {
    if (GameManager::instance && GameManager::instance->taptospeed)
        GameManager::instance->taptospeed->SetActive(true);
}

}  // namespace

int UpgradeButtons::Count(const DollorSpawnMove& d, std::string_view base) { return Key(d, base); }

void UpgradeButtons::AddCount(const DollorSpawnMove& d, std::string_view base, int delta) {
    AddKey(d, base, delta);
}

// ---- prices -------------------------------------------------------------------------------------

std::int64_t UpgradeButtons::Price(const DollorSpawnMove& d, PurchaseKind kind) const {
    // Must come before Rules() is asked for, because a level outside 1 ... kLevels has no rules to
    // price with.
    if (d.level < 1 || d.level > LevelRules::kLevels) return 100;
    const LevelRules& r = d.Rules();
    // Merge, seal, space and income are priced by the level's own purchase counters, thickness by
    // the stored thickness. The price therefore moves on as soon as the counter is stored, which
    // is why the purchase methods read it first and pay that amount.
    switch (kind) {
        case PurchaseKind::merge:
            return r.FormulaPrice(kind, Key(d, keys::mixtime));
        case PurchaseKind::seal:
            return r.FormulaPrice(kind, Key(d, keys::addone));
        case PurchaseKind::space:
            return r.FormulaPrice(kind, Key(d, keys::addspace));
        case PurchaseKind::thickness:
            // The integer division lets neighbouring thicknesses share a price. With a divisor of
            // 2, thicknesses 1 and 2 read entry 0, and 3 and 4 read entry 1.
            return Entry(d.升级厚度花钱2, (Key(d, keys::mp_gao) - 1) / r.thicknessPriceDivisor);
        case PurchaseKind::nextLevel:
            return r.advancePrice;
        case PurchaseKind::income:
            return Entry(d.升级cash2, Key(d, keys::addcash_time));
    }
    return 100;
}

// The fixed first prices where the level has them, else the formula.
std::int64_t UpgradeButtons::MergePrice(const DollorSpawnMove& d) const {
    const bool known = d.level >= 1 && d.level <= LevelRules::kLevels;
    const std::int64_t fixed =
        known ? LevelRules::FixedPrice(d.Rules().firstMerges, Key(d, keys::mixtime)) : -1;
    // Zero is a valid fixed price, so an early merge can be free; only a negative result falls
    // back to the formula.
    return fixed >= 0 ? fixed : Price(d, PurchaseKind::merge);
}

// Works like MergePrice, but looks up the level's first seal prices by the number of seals bought.
std::int64_t UpgradeButtons::SealPrice(const DollorSpawnMove& d) const {
    const bool known = d.level >= 1 && d.level <= LevelRules::kLevels;
    const std::int64_t fixed =
        known ? LevelRules::FixedPrice(d.Rules().firstSeals, Key(d, keys::addone)) : -1;
    return fixed >= 0 ? fixed : Price(d, PurchaseKind::seal);
}

// ---- the money upgrades -------------------------------------------------------------------------

void UpgradeButtons::AfterUpgrade(DollorSpawnMove& d, const std::string& event, const char* mission,
                                  const char* track) {
    // Shared end of the money upgrades. It has to run after the counter is stored and the price
    // paid, since both the refresh and the out-of-money check read the new counters and balance.
    Refresh(d);
    Analytics::DesignEvent(event);
    ResetIdleTimer();
    CheckOutOfMoney(d);
    // Either name may be null to skip its step; the income upgrade passes null for both.
    if (mission) MissionCounters::Add(mission, 1);
    if (track) d.TrackProgress(track);
}

// Refused while a merge runs, on a full grid or when money is short, all before anything is
// changed. The price is held in a local because raising the counter below already moves SealPrice
// to the next step.
void UpgradeButtons::AddSeal(DollorSpawnMove& d) {
    if (MachineMerging()) return;
    const std::int64_t price = SealPrice(d);
    if (GridFull() || !d.CanPay(price)) return;
    AddKey(d, keys::addone, 1);
    d.Pay(price);
    Haptic();
    SealTutorial(d);
    Press(d, UpgradeButton::seal);
    // The seal's face follows from the current cash level. It goes into the grid before
    // AfterUpgrade, whose refresh asks the machine whether the grid is full and whether a pair can
    // merge.
    if (PrintMachine::instance)
        PrintMachine::instance->增加一个面值存储(DollorSpawnMove::SealFace(Key(d, keys::addCashLevel)));
    AfterUpgrade(d, "Click_addseal:" + std::to_string(Key(d, keys::addone)) + "times", "m_adddollars",
                 ":seal");
}

// Runs on a seal purchase and passes up to two tutorial steps. The first purchase sets the first
// flag; the first one made once the merge step is done sets the second and moves the arrow from
// the seal to the thickness button. Called before AfterUpgrade, so RefreshArrows sees the new
// flags.
void UpgradeButtons::SealTutorial(DollorSpawnMove& d) {
    if (Prefs::GetInt(keys::teach_adddallor_1) == 0) {
        Prefs::SetInt(keys::teach_adddallor_1, 1);
        ShowTapHint();
    }
    if (Prefs::GetInt(keys::teach_mix) == 1 && Prefs::GetInt(keys::teach_adddallor_2) == 0) {
        Prefs::SetInt(keys::teach_adddallor_2, 1);
        SetActive(d.addArrow, false);
        SetActive(d.addMoneyArrow, true);
    }
}

void UpgradeButtons::ThicknessTutorial(DollorSpawnMove& d) {
    if (Prefs::GetInt(keys::teach_addthink) == 0) {
        Prefs::SetInt(keys::teach_addthink, 1);
        SetActive(d.addMoneyArrow, false);
    }
}

// Counts the purchase, then lets the level's rules grow the grid. Returns true when the caller has
// to reload the scene to show it.
bool UpgradeButtons::GrowSpace(DollorSpawnMove& d) {
    const LevelRules& r = d.Rules();
    AddKey(d, keys::addspace, 1);
    int columns = Key(d, keys::mp_lie), rows = Key(d, keys::mp_hang);
    // Grow changes the two locals in place; they then go to both the saved keys and the live
    // fields, so the running layout and the next start agree.
    r.Grow(columns, rows);
    Prefs::SetInt(keys::MarkedKey(keys::mp_lie, d.levelMark), columns);
    Prefs::SetInt(keys::MarkedKey(keys::mp_hang, d.levelMark), rows);
    d.印刷列数量临时 = columns;
    d.印刷行数量 = rows;
    // A drum press stops here with the new size only saved, and the layout is left to the scene
    // reload. Other presses lay out again at once, and the slot grid is rebuilt from the same
    // size.
    if (r.press == LevelRules::Press::drum) return true;
    d.RunLayout();
    if (d.printMachine) d.printMachine->根据印刷机模型model(d.印刷列数量临时, d.印刷行数量);
    return false;
}

void UpgradeButtons::ReloadForNewGrid() {
    if (SdkInit::instance) SdkInit::instance->threeLevelNoPop = true;
    SceneManager::LoadScene(SceneManager::GetActiveScene().buildIndex);
}

void UpgradeButtons::AddSpace(DollorSpawnMove& d) {
    const LevelRules& r = d.Rules();
    const std::int64_t price = Price(d, PurchaseKind::space);
    if (!d.CanPay(price)) return;
    // The limit counts purchases, not rows or columns: with a limit of 10, counts 0 to 9 can still
    // buy and a count of 10 returns. It is tested before GrowSpace and Pay, so a refused click
    // costs nothing.
    if (Key(d, keys::addspace) >= r.spaceLimit) return;
    Press(d, UpgradeButton::space);
    const bool reload = GrowSpace(d);
    // Pays the price read at the top; GrowSpace has raised the counter, so asking again would give
    // the next step's price.
    d.Pay(price);
    Haptic();
    AfterUpgrade(d, "Click_addarea:" + std::to_string(Key(d, keys::addspace)), "m_upspaces", ":area");
    // The counter already includes this purchase, so the flag is set from the second space upgrade
    // on.
    if (Key(d, keys::addspace) > 1) Prefs::SetInt(keys::starttrack, 1);
    if (reload) ReloadForNewGrid();  // the scene starts again around the new grid
}

void UpgradeButtons::AddThickness(DollorSpawnMove& d) {
    const LevelRules& r = d.Rules();
    const std::int64_t price = Price(d, PurchaseKind::thickness);
    if (!d.CanPay(price)) return;
    const int thickness = Key(d, keys::mp_gao);
    // Closed thicknesses leave before the payment. RefreshLimits uses the same test to show "MAX",
    // so the two have to stay in step.
    if (!r.ThicknessOpen(thickness)) return;
    d.印刷高度临时 = r.NextThickness(thickness);
    ThicknessTutorial(d);
    Press(d, UpgradeButton::thickness);
    d.Pay(price);
    // The live field got the new value above, but the key still held the old one; both must be set
    // before RunLayout, and the event text below reads the key.
    Prefs::SetInt(keys::MarkedKey(keys::mp_gao, d.levelMark), d.印刷高度临时);
    d.RunLayout();
    Haptic();
    AfterUpgrade(d, "Click_addthickness:" + std::to_string(Key(d, keys::mp_gao)) + "height", "m_upthicks",
                 ":thinck");
}

// There is no purchase limit here: past the end of the price list Entry repeats the last price, so
// the upgrade stays on sale.
void UpgradeButtons::AddIncome(DollorSpawnMove& d) {
    const std::int64_t price = Price(d, PurchaseKind::income);
    if (!d.CanPay(price)) return;
    Haptic();
    d.Pay(price);
    AddKey(d, keys::addcash_time, 1);
    Press(d, UpgradeButton::income);
    AfterUpgrade(d, "Click_addcash:" + std::to_string(Key(d, keys::addcash_time)), nullptr, nullptr);
}

// Grants the same income step without checking or taking money. It repeats the parts of
// AfterUpgrade that income needs, so a change to that sequence may have to be made here too.
void UpgradeButtons::GemIncome(DollorSpawnMove& d) {
    AddKey(d, keys::addcash_time, 1);
    Refresh(d);
    Analytics::DesignEvent("Click_addcash:" + std::to_string(Key(d, keys::addcash_time)));
    ResetIdleTimer();
    CheckOutOfMoney(d);
    Press(d, UpgradeButton::income);
}

void UpgradeButtons::Press(DollorSpawnMove& d, UpgradeButton button) {
    const auto i = static_cast<std::size_t>(button);
    // The enum value is the index into btnImgs; a button without an image or a parent simply gets
    // no animation.
    if (i >= d.btnImgs.size() || !d.btnImgs[i]) return;
    Transform* holder = d.btnImgs[i]->transform()->parent();
    if (!holder) return;
    // A quick second click would otherwise start from a half-grown button, so the running
    // animation is dropped and the scale put back first.
    Tween::Kill(holder);
    holder->SetLocalScale(d.defaultBtnSize);
    // Grows to 1.22 times the default size in 0.08 s and returns in 0.05 s. The holder is set as
    // the target so that the next Kill on it finds this sequence.
    Tween::NewSequence()
        .Append(Tween::Scale(holder, d.defaultBtnSize * 1.22f, 0.08f))
        .Append(Tween::Scale(holder, d.defaultBtnSize, 0.05f))
        .SetTarget(holder)
        .SetRealtime(true);
}

// ---- the button refresh -------------------------------------------------------------------------

void UpgradeButtons::SetGreyed(DollorSpawnMove& d, UpgradeButton button, bool greyed) {
    const auto i = static_cast<std::size_t>(button);
    if (i >= d.btnImgs.size()) return;
    Image* img = d.btnImgs[i].get();
    if (!img || d.btnSps.size() < 2) return;
    // Grey is only a change of sprite and blocks no clicks; the purchase methods test money and
    // limits themselves.
    img->sprite = d.btnSps[greyed ? 1 : 0];
}

// Reads the state back from the sprite SetGreyed put there, so no separate flag is kept. A missing
// image or sprite pair counts as not greyed.
bool UpgradeButtons::IsGreyed(const DollorSpawnMove& d, UpgradeButton button) const {
    const auto i = static_cast<std::size_t>(button);
    if (i >= d.btnImgs.size()) return false;
    const Image* img = d.btnImgs[i].get();
    return img && d.btnSps.size() >= 2 && img->sprite == d.btnSps[1];
}

void UpgradeButtons::SetPriceText(DollorSpawnMove& d, UpgradeButton button, const std::string& text) {
    if (button == UpgradeButton::nextLevel) {
        if (d.nextLevelCash) d.nextLevelCash->SetText(text);
        return;
    }
    // A negative index means the button has no text in the shared list; the next-level button was
    // served above from its own field.
    const int index = PriceTextIndex(button);
    if (index < 0 || static_cast<std::size_t>(index) >= d.cashShowText.size()) return;
    if (Text* t = d.cashShowText[static_cast<std::size_t>(index)].get()) t->SetText(text);
}

// Takes money and prices once into one snapshot, so the buttons are judged by the same numbers,
// then updates them part by part. The order matters: later steps overrule earlier ones, as
// RefreshLimits does for space and thickness and RefreshArrows for the tutorial arrows.
void UpgradeButtons::Refresh(DollorSpawnMove& d) {
    Prices p{};
    p.money = d.Money();
    p.merging = MachineMerging();
    // The 0 is never shown, since RefreshMerge returns early during a merge without touching the
    // price.
    p.merge = p.merging ? 0 : MergePrice(d);
    p.seal = SealPrice(d);
    p.space = Price(d, PurchaseKind::space);
    p.thickness = Price(d, PurchaseKind::thickness);
    p.next = Price(d, PurchaseKind::nextLevel);
    p.income = Price(d, PurchaseKind::income);
    // Has to be set before RefreshMerge, which chooses its branch by it. Without a machine nothing
    // can merge.
    d.可以合成 = PrintMachine::instance && PrintMachine::instance->刷新是否可以合成(d.Rules().topSeal);

    RefreshNextLevel(d, p);
    // Space and thickness (their texts come with the limits below), a video where money is short.
    SetGreyed(d, UpgradeButton::space, p.money < p.space);
    Video(3, p.money < p.space, p.space);
    SetGreyed(d, UpgradeButton::thickness, p.money < p.thickness);
    Video(4, p.money < p.thickness, p.thickness);
    RefreshIncome(d, p);
    RefreshMerge(d, p);
    RefreshSeal(d, p);
    RefreshSealPanel(d);
    RefreshLimits(d, p);
    RefreshArrows(d);
    RefreshSideButtons(d);
    if (UpBtnsAdManager::instance) UpBtnsAdManager::instance->刷新双倍金币显示倍率();
    d.RefreshShortcuts();
}

void UpgradeButtons::RefreshNextLevel(DollorSpawnMove& d, const Prices& p) {
    SetGreyed(d, UpgradeButton::nextLevel, p.money < p.next);
    SetPriceText(d, UpgradeButton::nextLevel, DollorSpawnMove::PriceText(p.next));
}

void UpgradeButtons::RefreshIncome(DollorSpawnMove& d, const Prices& p) {
    SetGreyed(d, UpgradeButton::income, p.money < p.income);
    Video(5, p.money < p.income, p.income);
    const int bought = Key(d, keys::addcash_time);
    // Enough money withdraws the gem offer. When money is short, the offer starts from the second
    // purchase: 2 bought gives step 0, 3 bought gives step 1. With fewer bought neither call is
    // made, and the offer stays as it was.
    if (p.money >= p.income)
        NoIncomeForGems();
    else if (bought > 1)
        IncomeForGems(bought - 2);  // the offers hold the last price past the end of the list
    SetPriceText(d, UpgradeButton::income, DollorSpawnMove::PriceText(p.income));
    if (!d.addCashShowText) return;
    // The multiplier after the next purchase.
    const float multiplier =
        F32(F32((static_cast<float>(Key(d, keys::addcash_time)) + 1.0f) * 0.1f) + 1.0f);  // no int wrap
    char buf[32];
    // Prints up to seven significant digits without trailing zeros: 4 bought gives (4 + 1) * 0.1 +
    // 1 = "1.5", and 9 bought gives "2".
    std::snprintf(buf, sizeof buf, "%.7g", static_cast<double>(multiplier));
    d.addCashShowText->SetText(std::string("Income x") + buf);
}

void UpgradeButtons::RefreshMerge(DollorSpawnMove& d, const Prices& p) {
    const bool teachMix = Prefs::GetInt(keys::teach_mix) == 1;
    // A running merge outranks pairs and money. The button is greyed and its arrow hidden, and
    // once the merge tutorial is done the button disappears too; price text and video offer are
    // left as they are.
    if (p.merging) {
        SetGreyed(d, UpgradeButton::merge, true);
        SetActive(d.mixArrow, false);
        if (teachMix) SetActive(d.mixBtnObj, false);
        return;
    }
    const std::string text = DollorSpawnMove::PriceText(p.merge);
    // A pair and enough money: the button is live, and its arrow shows until the merge tutorial is
    // done.
    if (d.可以合成 && p.money >= p.merge) {
        Video(1, false, p.merge);
        SetGreyed(d, UpgradeButton::merge, false);
        SetPriceText(d, UpgradeButton::merge, text);
        SetActive(d.mixBtnObj, true);
        SetActive(d.mixArrow, !teachMix);
    } else if (d.可以合成) {
        // A pair but too little money: the video takes the place of the payment. The button stays
        // hidden until the first seal has been bought, so it can't appear ahead of that tutorial
        // step.
        Video(1, true, p.merge);
        SetGreyed(d, UpgradeButton::merge, true);
        SetPriceText(d, UpgradeButton::merge, text);
        SetActive(d.mixBtnObj, Prefs::GetInt(keys::teach_adddallor_1) == 1);
    } else {
        // Without a pair there is nothing to sell, so video and button both go. The sprite returns
        // to normal, so IsGreyed doesn't report a shortage of money.
        Video(1, false, p.merge);
        SetActive(d.mixBtnObj, false);
        SetGreyed(d, UpgradeButton::merge, false);
        SetPriceText(d, UpgradeButton::merge, text);
    }
}

void UpgradeButtons::RefreshSeal(DollorSpawnMove& d, const Prices& p) {
    // A full grid outranks money. The video is withdrawn as well, since a seal earned that way
    // would need an empty slot too.
    if (GridFull()) {
        SetPriceText(d, UpgradeButton::seal, "  NO SPACE  ");
        SetGreyed(d, UpgradeButton::seal, true);
        Video(2, false, p.seal);
    } else {
        SetPriceText(d, UpgradeButton::seal, DollorSpawnMove::PriceText(p.seal));
        SetGreyed(d, UpgradeButton::seal, p.money < p.seal);
        Video(2, p.money < p.seal, p.seal);
    }
}

void UpgradeButtons::RefreshSealPanel(DollorSpawnMove& d) {
    // The face new seals come with.
    const LevelRules& r = d.Rules();
    const int cashLevel = Key(d, keys::addCashLevel);
    // Outside 2 ... panelLevelMax the panel shows the bare scale, as for a face of 1. With a scale
    // of 10, level 1 gives 10, while a counted level whose face is 5 gives 50.
    const bool counted = cashLevel >= 2 && cashLevel <= r.panelLevelMax;
    const std::int64_t scale = r.FaceScale();
    const std::int64_t face = counted ? DollorSpawnMove::SealFace(cashLevel) * scale : scale;
    if (d.增加的具体金额) d.增加的具体金额->SetText("Add $" + SaveManager::NumDispose(face, 1));
    if (d.具体等级) d.具体等级->SetText("Lv." + std::to_string(cashLevel));
    if (d.具体等级按钮显示) d.具体等级按钮显示->SetText("Lv." + std::to_string(cashLevel));
}

// Must run after Refresh has set grey and video by money alone: at a limit it turns both around,
// so "MAX" is greyed and has no video even for a rich player. Below the limit only the price text
// is written.
void UpgradeButtons::RefreshLimits(DollorSpawnMove& d, const Prices& p) {
    const LevelRules& r = d.Rules();
    if (Key(d, keys::addspace) >= r.spaceLimit) {
        SetPriceText(d, UpgradeButton::space, "MAX");
        SetGreyed(d, UpgradeButton::space, true);
        Video(3, false, p.space);
    } else {
        SetPriceText(d, UpgradeButton::space, DollorSpawnMove::PriceText(p.space));
    }
    if (!r.ThicknessOpen(Key(d, keys::mp_gao))) {
        SetPriceText(d, UpgradeButton::thickness, "MAX");
        SetGreyed(d, UpgradeButton::thickness, true);
        Video(4, false, p.thickness);
    } else {
        SetPriceText(d, UpgradeButton::thickness, DollorSpawnMove::PriceText(p.thickness));
    }
}

void UpgradeButtons::RefreshArrows(DollorSpawnMove& d) {
    const bool seal1 = Prefs::GetInt(keys::teach_adddallor_1) == 1;
    const bool mix = Prefs::GetInt(keys::teach_mix) == 1;
    const bool seal2 = Prefs::GetInt(keys::teach_adddallor_2) == 1;
    // The seal arrow shows before the first seal, and again between the first merge and the second
    // seal.
    SetActive(d.addArrow, !seal1 || (mix && !seal2));
    if (seal1 && mix && seal2) {
        SetActive(d.addArrow, false);
        SetActive(d.addMoneyArrow, true);
        // Its own flag makes this tap hint appear once, though the refresh passes here again and
        // again.
        if (Prefs::GetInt(keys::tspeed_1) == 0) {
            Prefs::SetInt(keys::tspeed_1, 1);
            ShowTapHint();
        }
    }
    // First seal bought but no merge yet: the arrow belongs on the merge button. This comes after
    // RefreshMerge, so it overrules what was set there.
    if (!mix && !seal2 && seal1) {
        SetActive(d.addArrow, false);
        SetActive(d.addMoneyArrow, false);
        SetActive(d.mixArrow, true);
    }
    // Has to stay last, because the branch for finished seal steps switches this arrow on at each
    // refresh; the first thickness purchase ends it for good.
    if (Prefs::GetInt(keys::teach_addthink) == 1) SetActive(d.addMoneyArrow, false);
}

// Progressed means a thickness above 2, at least two merges and at least one space upgrade, all
// counted on the current level.
void UpgradeButtons::RefreshSideButtons(DollorSpawnMove& d) {
    const bool progressed =
        Key(d, keys::mp_gao) > 2 && Key(d, keys::mixtime) > 1 && Key(d, keys::addspace) > 0;
    const bool showcase = StartupOption5() == 1;
    if (d.Rules().sideButtonsWait) {
        // The first level reveals them with the progress condition.
        if (progressed) {
            SetActive(d.addCashBtn, true);
            SetActive(d.nextlevelBtn, true);
            SetActive(d.rankBtn, true);
            SetActive(d.missionBtn, true);
            SetActive(d.gotop, showcase);
            RevealShop();
            d.刷新cup按钮();
        } else {
            // Until then the side buttons are kept off on each refresh, including two that the
            // branch above doesn't switch on.
            SetActive(d.gussBtn, false);
            SetActive(d.btn2_countMoney, false);
            SetActive(d.nextlevelBtn, false);
            SetActive(d.missionBtn, false);
            SetActive(d.gotop, false);
            SetActive(d.addCashBtn, false);
            SetActive(d.rankBtn, false);
        }
        return;
    }
    // Levels that don't wait show their side buttons at once; only the next-level button still
    // depends on the progress condition.
    SetActive(d.gotop, showcase);
    d.刷新cup按钮();
    SetActive(d.nextlevelBtn, progressed);
    SetActive(d.rankBtn, true);
    SetActive(d.missionBtn, true);
    RevealShop();
    SetActive(d.addCashBtn, true);
}

// ---- out of money -------------------------------------------------------------------------------

void UpgradeButtons::CheckOutOfMoney(DollorSpawnMove& d) {
    // During a merge the check is skipped, leaving the flag and the counter as they were.
    if (MachineMerging()) return;
    const std::int64_t money = d.Money();
    // Out of money means that none of merge, seal, space and thickness can be paid; the income and
    // next-level prices don't count.
    if (money < MergePrice(d) && money < SealPrice(d) && money < Price(d, PurchaseKind::space) &&
        money < Price(d, PurchaseKind::thickness)) {
        d.runoutoffmoney = true;
        // The flag is already set here, but checks count towards the booster offer only once the
        // second seal step of the tutorial is done.
        if (Prefs::GetInt(keys::teach_adddallor_2) != 1) return;
        // Starting from 0, four checks raise the counter to 4 and the fifth makes the offer and
        // starts over. Having money in between clears only the flag, so the five need not follow
        // each other directly.
        if (d.time2xindex < 4) {
            ++d.time2xindex;
            return;
        }
        d.time2xindex = 0;
        // Drops a call still waiting from before, so at most one offer is pending.
        d.CancelInvoke("OfferIncomeBooster");
        d.Invoke("OfferIncomeBooster", 1.5f);  // 展示三种技能面板中的一种(2)
        return;
    }
    d.runoutoffmoney = false;
}
