// The line's price model and upgrades: the price of each purchase kind per level, the four money
// upgrades (seal, space, thickness, income) and the gem-bought income, the press animation of
// the buttons, the refresh of every button's text and look with the tutorial arrows and side
// buttons, and the out-of-money check that now and then offers the income booster.
//
// Parts of the refresh that belong to subsystems not in the game yet (rewarded-video
// alternatives, gem offers, the shop reveal, the cup button, the booster multiplier display) are
// left out until those subsystems exist; the booster offer goes through its listener slot.
#include <algorithm>
#include <cstdio>
#include <limits>

#include "line/DollorSpawnMove.h"
#include "line/PrintMachine.h"
#include "platform/analytics.h"
#include "platform/tween.h"
#include "shell/GameManager.h"
#include "shell/SdkInit.h"
#include "wallet/MissionCounters.h"
#include "wallet/SaveManager.h"

namespace {

// (k + 1)^2 x a + b in single precision, truncated toward zero.
std::int64_t Square(int k, float a, float b) {
    // Volatile makes each step round to single precision, so wider registers or a fused
    // multiply-add can't shift a price. With a = 210 and b = 2000, k = 0 gives 2210 and k = 1
    // gives 2840.
    volatile float base = static_cast<float>(k + 1) * static_cast<float>(k + 1);
    volatile float scaled = base * a;
    volatile float sum = scaled + b;
    return static_cast<std::int64_t>(sum);
}

// (k + 1)^4 x a in single precision.
float Fourth(int k, float a) {
    // Squares twice, rounding at each step. For k = 1 and a = 42 the result is 16 x 42 = 672.
    volatile float p = static_cast<float>(k + 1);
    volatile float p2 = p * p;
    volatile float p4 = p2 * p2;
    volatile float scaled = p4 * a;
    return scaled;
}

// Looks up a price table with the index held inside it, so purchases past the last entry keep
// costing the last price. An empty table falls back to 100.
std::int64_t Entry(const std::vector<std::int64_t>& list, int index) {
    if (list.empty()) return 100;
    return list[static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(list.size()) - 1))];
}

// Adds the level mark to the name, so each level keeps its own counters.
int Key(const std::string& base, const std::string& mark) { return Prefs::GetInt(base + mark); }

// Saturates at the ends of the int range instead of wrapping.
void AddKey(const std::string& key, int delta) {
    int sum;
    if (__builtin_add_overflow(Prefs::GetInt(key), delta, &sum))
        sum = delta > 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
    Prefs::SetInt(key, sum);
}

void SetActive(const Ref<GameObject>& go, bool active) {
    if (go && go->activeSelf() != active) go->SetActive(active);
}

void Haptic() {
    if (GameManager::instance) GameManager::instance->Haptic(1);
}

int StartupOption5() { return SdkInit::instance ? SdkInit::instance->GameOpt5 : 0; }

}  // namespace

std::string DollorSpawnMove::PriceText(std::int64_t price) { return "$" + SaveManager::NumDispose(price, 1); }

// ---- prices -------------------------------------------------------------------------------------

std::int64_t DollorSpawnMove::GetCurrentNeedValue(int kind) const {
    if (level < 1 || level > 4) return 100;
    const std::string& mark = levelMark;
    switch (kind) {
        case 1: {
            const int m = Key("mixtime", mark);
            switch (level) {
                case 1:
                    // Negative for the first two merges (-200 and -75). MergePrice replaces the
                    // early values, so callers that charge for a merge on level 1 should go
                    // through it.
                    return 125LL * m - 200;
                case 2:
                    // Level 3 uses these two coefficients times 133, and level 4 uses those of
                    // level 3 times 66. The seal and space curves keep the same ratios, so
                    // changing one level alone breaks the scaling.
                    return Square(m, 210.0f, 2000.0f);
                case 3:
                    return Square(m, 27930.0f, 266000.0f);
                default:
                    return Square(m, 1843380.0f, 17556000.0f);
            }
        }
        case 2: {
            const int n = Key("addone", mark);
            switch (level) {
                case 1:
                    // Gives -15 at n = 1, which is why SealPrice sets the first prices by hand.
                    return 54LL * n - 69;
                case 2:
                    return Square(n, 120.0f, 2000.0f);
                case 3:
                    return Square(n, 15960.0f, 266000.0f);
                default:
                    return Square(n, 1053360.0f, 17556000.0f);
            }
        }
        case 3: {
            const int s = Key("addspace", mark);
            switch (level) {
                case 1:
                    return static_cast<std::int64_t>(Fourth(s, 42.0f)) + 27;
                case 2: {
                    // The sum is rounded to single precision before it is truncated. The first
                    // space on level 2 costs 1500 + 3500 = 5000 and the second 16 x 1500 + 3500 =
                    // 27500.
                    volatile float v = Fourth(s, 1500.0f) + 3500.0f;
                    return static_cast<std::int64_t>(v);
                }
                case 3: {
                    volatile float v = Fourth(s, 199500.0f) + 465500.0f;
                    return static_cast<std::int64_t>(v);
                }
                default: {
                    volatile float v = Fourth(s, 13167000.0f) + 30723000.0f;
                    return static_cast<std::int64_t>(v);
                }
            }
        }
        case 4: {
            const int g = Key("mp_gao", mark);
            // Turns thickness into a table index by integer division. Level 1 at thickness 4 gives
            // 3 / 3 = 1, and level 2 at thickness 3 gives 2 / 2 = 1.
            return Entry(升级厚度花钱2, (g - 1) / (level == 2 ? 2 : 3));
        }
        case 5: {
            static const std::int64_t kAdvance[] = {15000000LL, 1000000000LL, 150000000000LL,
                                                    680000000000000LL};
            return kAdvance[level - 1];
        }
        case 6:
            return Entry(升级cash2, Key("addcash_time", mark));
        default:
            return 100;
    }
}

// The first three merges on level 1 cost 25, 75 and 125. From m = 3 the formula takes over at 125
// x 3 - 200 = 175, so the price goes on from there without a drop.
std::int64_t DollorSpawnMove::MergePrice() const {
    if (level == 1) {
        const int m = Key("mixtime", levelMark);
        if (m >= 0 && m <= 2) return 25 + 50LL * m;
    }
    return GetCurrentNeedValue(1);
}

// On level 1 the count starts at 1, so the seals cost 20, then 39 from the formula at n = 2, then
// a fixed 59, and from n = 4 the formula again with 147.
std::int64_t DollorSpawnMove::SealPrice() const {
    if (level == 1) {
        const int n = Key("addone", levelMark);
        if (n <= 1) return 20;
        if (n == 3) return 59;
    }
    return GetCurrentNeedValue(2);
}

// ---- rules per level ----------------------------------------------------------------------------

int DollorSpawnMove::SpaceLimit(int level) {
    switch (level) {
        case 2:
            return 9;
        case 3:
            return 4;
        case 4:
            return 6;
        default:
            return 7;
    }
}

// Adds exactly one column or one row per purchase. From its starting grid and within SpaceLimit,
// level 1 ends at 3 columns x 7 rows, level 2 at 7 x 6, level 3 at 3 x 5 and level 4 at 5 x 5.
void DollorSpawnMove::GrowGrid(int level, int& columns, int& rows) {
    bool column = false;
    switch (level) {
        case 2:
            column = rows > columns - 2;
            break;
        case 3:
            column = (rows == 4 && columns == 1) || (rows == 5 && columns == 2);
            break;
        case 4:
            column = columns < rows;
            break;
        default:
            column = rows > 2 * columns;
            break;
    }
    if (column)
        ++columns;
    else
        ++rows;
}

// Levels 1 and 3 go 1, 4, 7, 10 and then 12, 14 and so on. The other levels rise by 2 from the
// start.
int DollorSpawnMove::NextThickness(int level, int thickness) {
    if ((level == 1 || level == 3) && thickness < 10) return thickness + 3;
    return thickness + 2;
}

// Tests the thickness before the purchase, so the last step may land above the bound: level 1 can
// still buy at 30 and ends at 32. Level 2 stops at 19 and level 4 at 25.
bool DollorSpawnMove::ThicknessOpen(int level, int thickness) {
    switch (level) {
        case 2:
            return thickness < 19;
        case 4:
            return thickness <= 24;
        default:
            return thickness <= 30;
    }
}

// Levels 2 to 12 map to faces 2 to 5000. Any other level gives the basic face of 1.
int DollorSpawnMove::SealFace(int cashLevel) {
    static const int kFaces[] = {2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000};
    if (cashLevel >= 2 && cashLevel <= 12) return kFaces[cashLevel - 2];
    return 1;
}

std::int64_t DollorSpawnMove::FaceScale(int level) {
    switch (level) {
        case 2:
            return 100;
        case 3:
            return 10000;
        case 4:
            return 1000000;
        default:
            return 1;
    }
}

// ---- helpers ------------------------------------------------------------------------------------

std::int64_t DollorSpawnMove::Money() const {
    return SaveManager::instance ? SaveManager::instance->MyMoney() : 0;
}

bool DollorSpawnMove::MachineMerging() const {
    return PrintMachine::instance && PrintMachine::instance->merging;
}

// Without a machine the grid counts as full, which blocks seal purchases and shows the seal button
// as unavailable.
bool DollorSpawnMove::GridFull() const {
    return !PrintMachine::instance || PrintMachine::instance->是否满了();
}

void DollorSpawnMove::CountMission(const std::string& kind) { MissionCounters::Add(kind, 1); }

void DollorSpawnMove::ResetIdleTimer() {
    if (GameManager::instance) GameManager::instance->playerTouched.Invoke();
}

void DollorSpawnMove::ShowTapHint() {
    if (GameManager::instance && GameManager::instance->taptospeed)
        GameManager::instance->taptospeed->SetActive(true);
}

// Reports at most six purchases, numbered 1 to 6 in one sequence shared by seals, space and
// thickness. Nothing is counted until 增加空间 has set starttrack.
void DollorSpawnMove::TrackProgress(const std::string& suffix) {
    if (Prefs::GetInt("starttrack") != 1) return;
    int times = Prefs::GetInt("track_times");
    if (times > 5) return;
    ++times;
    Prefs::SetInt("track_times", times);
    Analytics::DesignEvent("area2:" + std::to_string(times) + suffix);
}

// ---- the money upgrades -------------------------------------------------------------------------

void DollorSpawnMove::增加一个现金() {
    if (MachineMerging()) return;
    // The price has to be read before addone goes up, because SealPrice depends on that key.
    // Reading it later would charge for the following seal.
    const std::int64_t price = SealPrice();
    if (GridFull() || Money() < price) return;
    AddKey("addone" + levelMark, 1);
    if (SaveManager::instance) SaveManager::instance->UpdateMoney(static_cast<double>(-price));
    Haptic();
    if (Prefs::GetInt("teach_adddallor_1") == 0) {
        Prefs::SetInt("teach_adddallor_1", 1);
        ShowTapHint();
    }
    // The second tutorial seal counts only after the merge step is done. It then hands the arrow
    // over from the seal button to addMoneyArrow.
    if (Prefs::GetInt("teach_mix") == 1 && Prefs::GetInt("teach_adddallor_2") == 0) {
        Prefs::SetInt("teach_adddallor_2", 1);
        SetActive(addArrow, false);
        SetActive(addMoneyArrow, true);
    }
    DoBtnSize(kSealButton);
    // The new seal's face comes from this level's addCashLevel, so it matches the level shown in
    // the seal-upgrade panel.
    if (PrintMachine::instance)
        PrintMachine::instance->增加一个面值存储(SealFace(Key("addCashLevel", levelMark)));
    // Runs after the counter and the money have changed, since the refresh reads both again for
    // the next price and the greying.
    刷新所有按钮状态();
    Analytics::DesignEvent("Click_addseal:" + std::to_string(Key("addone", levelMark)) + "times");
    ResetIdleTimer();
    判断是否没钱();
    CountMission("m_adddollars");
    TrackProgress(":seal");
}

void DollorSpawnMove::增加空间() {
    const std::int64_t price = GetCurrentNeedValue(3);
    if (Money() < price) return;
    if (Key("addspace", levelMark) >= SpaceLimit(level)) return;
    DoBtnSize(kSpaceButton);
    AddKey("addspace" + levelMark, 1);
    int columns = Key("mp_lie", levelMark), rows = Key("mp_hang", levelMark);
    GrowGrid(level, columns, rows);
    Prefs::SetInt("mp_lie" + levelMark, columns);
    Prefs::SetInt("mp_hang" + levelMark, rows);
    // The layout works from these fields and not from the store, so both are updated before
    // RunLayout. The machine model then gets the same pair.
    印刷列数量临时 = columns;
    印刷行数量 = rows;
    // Level 3 skips the in-place rebuild because its scene is reloaded at the end, once the new
    // grid and the payment are stored.
    if (level != 3) {
        RunLayout();
        if (printMachine) printMachine->根据印刷机模型model(印刷列数量临时, 印刷行数量);
    }
    if (SaveManager::instance) SaveManager::instance->UpdateMoney(static_cast<double>(-price));
    Haptic();
    刷新所有按钮状态();
    Analytics::DesignEvent("Click_addarea:" + std::to_string(Key("addspace", levelMark)));
    ResetIdleTimer();
    判断是否没钱();
    CountMission("m_upspaces");
    TrackProgress(":area");
    // Tracking opens with the second space purchase. As this comes after TrackProgress, the
    // purchase that opens it isn't reported itself.
    if (Key("addspace", levelMark) > 1) Prefs::SetInt("starttrack", 1);
    if (level == 3) {
        // The rotating shelf is built for one grid: the scene starts again around the new one.
        if (SdkInit::instance) SdkInit::instance->threeLevelNoPop = true;
        SceneManager::LoadScene(SceneManager::GetActiveScene().buildIndex);
    }
}

void DollorSpawnMove::增加厚度() {
    const std::int64_t price = GetCurrentNeedValue(4);
    if (Money() < price) return;
    const int thickness = Key("mp_gao", levelMark);
    if (!ThicknessOpen(level, thickness)) return;
    // The new thickness goes to the working copy first and is saved below, before RunLayout and
    // the refresh use it.
    印刷高度临时 = NextThickness(level, thickness);
    if (Prefs::GetInt("teach_addthink") == 0) {
        Prefs::SetInt("teach_addthink", 1);
        SetActive(addMoneyArrow, false);
    }
    DoBtnSize(kThicknessButton);
    if (SaveManager::instance) SaveManager::instance->UpdateMoney(static_cast<double>(-price));
    Prefs::SetInt("mp_gao" + levelMark, 印刷高度临时);
    RunLayout();
    Haptic();
    刷新所有按钮状态();
    Analytics::DesignEvent("Click_addthickness:" + std::to_string(Key("mp_gao", levelMark)) + "height");
    ResetIdleTimer();
    判断是否没钱();
    CountMission("m_upthicks");
    TrackProgress(":thinck");
}

// Income has no purchase limit: once the price table runs out, Entry keeps returning its last
// price.
void DollorSpawnMove::增加收入() {
    const std::int64_t price = GetCurrentNeedValue(6);
    if (Money() < price) return;
    Haptic();
    if (SaveManager::instance) SaveManager::instance->UpdateMoney(static_cast<double>(-price));
    AddKey("addcash_time" + levelMark, 1);
    DoBtnSize(kIncomeButton);
    刷新所有按钮状态();
    Analytics::DesignEvent("Click_addcash:" + std::to_string(Key("addcash_time", levelMark)));
    ResetIdleTimer();
    判断是否没钱();
}

// Gives the same step as 增加收入 but neither checks nor takes money, so the caller must have settled
// the payment.
void DollorSpawnMove::GemBackAddCash() {
    AddKey("addcash_time" + levelMark, 1);
    刷新所有按钮状态();
    Analytics::DesignEvent("Click_addcash:" + std::to_string(Key("addcash_time", levelMark)));
    ResetIdleTimer();
    判断是否没钱();
    DoBtnSize(kIncomeButton);
}

void DollorSpawnMove::DoBtnSize(int button) {
    if (button < 0 || static_cast<std::size_t>(button) >= btnImgs.size() ||
        !btnImgs[static_cast<std::size_t>(button)])
        return;
    // The press animates the parent of the image, so whatever sits beside the image under that
    // parent scales with it.
    Transform* holder = btnImgs[static_cast<std::size_t>(button)]->transform()->parent();
    if (!holder) return;
    // Stops a running press and restores the default size first, so fast taps don't build on a
    // half-scaled button. The sequence is tied to the same holder for this reason, and it runs in
    // real time so that a changed time scale doesn't affect it.
    Tween::Kill(holder);
    holder->SetLocalScale(defaultBtnSize);
    Tween::NewSequence()
        .Append(Tween::Scale(holder, defaultBtnSize * 1.22f, 0.08f))
        .Append(Tween::Scale(holder, defaultBtnSize, 0.05f))
        .SetTarget(holder)
        .SetRealtime(true);
}

// ---- the button refresh -------------------------------------------------------------------------

void DollorSpawnMove::SetGreyed(int button, bool greyed) {
    if (button < 0 || static_cast<std::size_t>(button) >= btnImgs.size()) return;
    Image* img = btnImgs[static_cast<std::size_t>(button)].get();
    if (!img || btnSps.size() < 2) return;
    img->sprite = btnSps[greyed ? 1 : 0];
}

// Reads the state back from the sprite, so there is no separate flag to keep in step. A missing
// button or sprite counts as not grey.
bool DollorSpawnMove::IsGreyed(int button) const {
    if (button < 0 || static_cast<std::size_t>(button) >= btnImgs.size()) return false;
    const Image* img = btnImgs[static_cast<std::size_t>(button)].get();
    return img && btnSps.size() >= 2 && img->sprite == btnSps[1];
}

// The text slots have their own order: 0 merge, 1 seal, 2 space, 3 thickness, 4 income.
void DollorSpawnMove::SetPriceText(int index, const std::string& text) {
    if (index < 0 || static_cast<std::size_t>(index) >= cashShowText.size()) return;
    if (Text* t = cashShowText[static_cast<std::size_t>(index)].get()) t->SetText(text);
}

// Takes money and prices once at the top so that all buttons are judged by the same values. The
// order matters: limits overrule the greying by price, and RefreshArrows overrules the merge
// arrow.
void DollorSpawnMove::刷新所有按钮状态() {
    const std::int64_t money = Money();
    const bool merging = MachineMerging();
    const std::int64_t mergePrice = merging ? 0 : MergePrice();
    const std::int64_t sealPrice = SealPrice();
    const std::int64_t spacePrice = GetCurrentNeedValue(3);
    const std::int64_t thicknessPrice = GetCurrentNeedValue(4);
    const std::int64_t nextPrice = GetCurrentNeedValue(5);
    const std::int64_t incomePrice = GetCurrentNeedValue(6);
    const int incomeCount = Key("addcash_time", levelMark);

    // The argument equals the highest listed face of the level before scaling: 500 on level 2,
    // where the panel below stops at cash level 9, and 5000 elsewhere.
    可以合成 = PrintMachine::instance && PrintMachine::instance->刷新是否可以合成(level == 2 ? 500 : 5000);

    // Next level.
    SetGreyed(kNextLevelButton, money < nextPrice);
    if (nextLevelCash) nextLevelCash->SetText(PriceText(nextPrice));

    // Space and thickness (their texts come with the limits below).
    SetGreyed(kSpaceButton, money < spacePrice);
    SetGreyed(kThicknessButton, money < thicknessPrice);

    // Income, and the multiplier after the next purchase.
    SetGreyed(kIncomeButton, money < incomePrice);
    SetPriceText(4, PriceText(incomePrice));
    if (addCashShowText) {
        // Shows the value after the next purchase: with none bought it is 1.1. Seven significant
        // digits hide the float's rounding tail.
        volatile float multiplier = (static_cast<float>(incomeCount) + 1.0f) * 0.1f + 1.0f;  // no int wrap
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.7g", static_cast<double>(multiplier));
        addCashShowText->SetText(std::string("Income x") + buf);
    }

    // Merge.
    const bool teachMix = Prefs::GetInt("teach_mix") == 1;
    // During a merge the price text stays as it was, since mergePrice is only a placeholder 0
    // here. The button disappears once the merge tutorial is done and otherwise stays visible but
    // grey.
    if (merging) {
        SetGreyed(kMergeButton, true);
        SetActive(mixArrow, false);
        if (teachMix) SetActive(mixBtnObj, false);
    } else if (可以合成 && money >= mergePrice) {
        SetGreyed(kMergeButton, false);
        SetPriceText(0, PriceText(mergePrice));
        SetActive(mixBtnObj, true);
        SetActive(mixArrow, !teachMix);
    } else if (可以合成) {
        SetGreyed(kMergeButton, true);
        SetPriceText(0, PriceText(mergePrice));
        // A merge that is possible but too expensive is shown only after the first tutorial seal
        // has been bought.
        SetActive(mixBtnObj, Prefs::GetInt("teach_adddallor_1") == 1);
    } else {
        SetActive(mixBtnObj, false);
        SetGreyed(kMergeButton, false);
        SetPriceText(0, PriceText(mergePrice));
    }

    // Add a seal.
    if (GridFull()) {
        SetPriceText(1, "  NO SPACE  ");
        SetGreyed(kSealButton, true);
    } else {
        SetPriceText(1, PriceText(sealPrice));
        SetGreyed(kSealButton, money < sealPrice);
    }

    // The seal-upgrade panel: the face new seals come with.
    const int cashLevel = Key("addCashLevel", levelMark);
    // Outside the counted range the face is the level's bare scale. Cash level 3 on level 3 shows
    // 5 x 10000 = 50000, while cash level 10 on level 2 falls back to 100.
    const bool counted = level == 2 ? cashLevel >= 2 && cashLevel <= 9 : cashLevel >= 2 && cashLevel <= 12;
    const std::int64_t face = counted ? SealFace(cashLevel) * FaceScale(level) : FaceScale(level);
    if (增加的具体金额) 增加的具体金额->SetText("Add $" + SaveManager::NumDispose(face, 1));
    if (具体等级) 具体等级->SetText("Lv." + std::to_string(cashLevel));
    if (具体等级按钮显示) 具体等级按钮显示->SetText("Lv." + std::to_string(cashLevel));

    // Limits.
    if (Key("addspace", levelMark) >= SpaceLimit(level)) {
        SetPriceText(2, "MAX");
        SetGreyed(kSpaceButton, true);
    } else {
        SetPriceText(2, PriceText(spacePrice));
    }
    if (!ThicknessOpen(level, Key("mp_gao", levelMark))) {
        SetPriceText(3, "MAX");
        SetGreyed(kThicknessButton, true);
    } else {
        SetPriceText(3, PriceText(thicknessPrice));
    }

    RefreshArrows();
    RefreshSideButtons();
    RefreshShortcuts();
}

void DollorSpawnMove::RefreshArrows() {
    const bool seal1 = Prefs::GetInt("teach_adddallor_1") == 1;
    const bool mix = Prefs::GetInt("teach_mix") == 1;
    const bool seal2 = Prefs::GetInt("teach_adddallor_2") == 1;
    // The seal arrow shows twice: before the first seal, and again between the first merge and the
    // second seal.
    SetActive(addArrow, !seal1 || (mix && !seal2));
    if (seal1 && mix && seal2) {
        SetActive(addArrow, false);
        SetActive(addMoneyArrow, true);
        // tspeed_1 makes this hint appear once, although the refresh passes here many times.
        if (Prefs::GetInt("tspeed_1") == 0) {
            Prefs::SetInt("tspeed_1", 1);
            ShowTapHint();
        }
    }
    // Between the first seal and the first merge only the merge arrow is on. This overrides what
    // the merge section of the refresh decided.
    if (!mix && !seal2 && seal1) {
        SetActive(addArrow, false);
        SetActive(addMoneyArrow, false);
        SetActive(mixArrow, true);
    }
    // Comes last so that a thickness purchase turns off the arrow the block above may just have
    // shown.
    if (Prefs::GetInt("teach_addthink") == 1) SetActive(addMoneyArrow, false);
}

void DollorSpawnMove::RefreshSideButtons() {
    // Needs thickness above 2, at least two merges and one space purchase on this level. On level
    // 1 this opens the whole side menu, while on later levels it gates only the next-level button.
    const bool progressed =
        Key("mp_gao", levelMark) > 2 && Key("mixtime", levelMark) > 1 && Key("addspace", levelMark) > 0;
    const bool showcase = StartupOption5() == 1;
    if (level == 1) {
        if (progressed) {
            SetActive(addCashBtn, true);
            SetActive(nextlevelBtn, true);
            SetActive(rankBtn, true);
            SetActive(missionBtn, true);
            SetActive(gotop, showcase);
        } else {
            SetActive(gussBtn, false);
            SetActive(btn2_countMoney, false);
            SetActive(nextlevelBtn, false);
            SetActive(missionBtn, false);
            SetActive(gotop, false);
            SetActive(addCashBtn, false);
            SetActive(rankBtn, false);
        }
        return;
    }
    SetActive(gotop, showcase);
    SetActive(nextlevelBtn, progressed);
    SetActive(rankBtn, true);
    SetActive(missionBtn, true);
    SetActive(addCashBtn, true);
}

// ---- out of money -------------------------------------------------------------------------------

void DollorSpawnMove::判断是否没钱() {
    // Leaves early during a merge, so runoutoffmoney keeps its last value until the merge is over.
    if (MachineMerging()) return;
    const std::int64_t money = Money();
    // Out of money means that merge, seal, space and thickness are all too expensive. Income and
    // the next level are not considered.
    if (money < MergePrice() && money < SealPrice() && money < GetCurrentNeedValue(3) &&
        money < GetCurrentNeedValue(4)) {
        runoutoffmoney = true;
        if (Prefs::GetInt("teach_adddallor_2") != 1) return;
        // Four calls that find no money only count, and the fifth makes the offer and starts over.
        // The count isn't cleared when money returns, so the calls need not be consecutive.
        if (time2xindex < 4) {
            ++time2xindex;
            return;
        }
        time2xindex = 0;
        // Drops an offer still waiting, so at most one is pending and the delay restarts.
        CancelInvoke("OfferIncomeBooster");
        Invoke("OfferIncomeBooster", 1.5f);
        return;
    }
    runoutoffmoney = false;
}

// Started by name from 判断是否没钱, so renaming it means changing both strings there.
void DollorSpawnMove::OfferIncomeBooster() { boostOfferDue.Invoke(2); }
