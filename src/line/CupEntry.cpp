// The cup button, the cup price, the tip panel and the unlocking stars.
#include "line/CupEntry.h"

#include <limits>

#include "ads/UpBtnsAdManager.h"
#include "line/DollorSpawnMove.h"
#include "line/PrintMachine.h"
#include "platform/analytics.h"
#include "platform/tween.h"
#include "shell/GameManager.h"
#include "shell/MultiHaptic.h"
#include "wallet/KeyRegistry.h"
#include "wallet/SaveManager.h"

namespace {

// Pulse kinds; the pulse itself does not tell them apart.
constexpr int kHapticLight = 0, kHapticMedium = 1, kHapticStrong = 2;

void Show(const Ref<GameObject>& go, bool on) {
    if (go && go->activeSelf() != on) go->SetActive(on);
}

bool CupCooling() { return GameManager::instance && GameManager::instance->cupcolding; }

// A sprite index past the end of guessSps leaves the image as it is.
void SetFace(DollorSpawnMove& d, std::size_t sprite) {
    if (d.guessImg && sprite < d.guessSps.size()) d.guessImg->sprite = d.guessSps[sprite];
}

// Entry 0 is the "not yet" face and entry 1 the price face; passing false twice hides both, as
// during the cool-down.
void ShowFaces(DollorSpawnMove& d, bool notYet, bool price) {
    if (d.cupBtnsShow.size() > 0) Show(d.cupBtnsShow[0], notYet);
    if (d.cupBtnsShow.size() > 1) Show(d.cupBtnsShow[1], price);
}

// The progress condition of the upgrade buttons: thickness above 2, two merges, a space upgrade.
bool Progressed(const DollorSpawnMove& d) {
    return UpgradeButtons::Count(d, keys::mp_gao) >= 3 && UpgradeButtons::Count(d, keys::mixtime) >= 2 &&
           UpgradeButtons::Count(d, keys::addspace) > 0;
}

// a x b, held at the ends of the 64-bit range.
std::int64_t Times(std::int64_t a, std::int64_t b) {
    std::int64_t r;
    // An overflow means neither factor is zero, so comparing the signs is enough to pick the end
    // of the range.
    if (__builtin_mul_overflow(a, b, &r))
        return (a < 0) != (b < 0) ? std::numeric_limits<std::int64_t>::min()
                                  : std::numeric_limits<std::int64_t>::max();
    return r;
}

}  // namespace

int CupEntry::FirstLevelRecord() { return Prefs::GetInt(keys::LevelKey(keys::MaxCashValue, 1)); }

// ---- the button -----------------------------------------------------------------------------------

void CupEntry::Refresh(DollorSpawnMove& d) {
    // AnimateStar's callback clears starAinm before asking for a refresh; otherwise this line
    // would turn that refresh away.
    if (d.starAinm || d.boosts.AnySkillRuns(d)) return;
    // Decided by the record alone here; the first-level check below may hide the button again.
    Show(d.btn2_countMoney, FirstLevelRecord() >= 20);
    const bool firstLevel = d.Rules().sideButtonsWait;
    if (firstLevel && !Progressed(d)) {
        Show(d.gussBtn, false);
        Show(d.btn2_countMoney, false);
        return;
    }
    // While cooling down, both faces go and sprite 0 shows; canPlayCup and the price keep their
    // last values.
    if (CupCooling()) {
        ShowFaces(d, false, false);
        SetFace(d, 0);
        return;
    }
    Show(d.gussBtn, true);
    // With a record of 9 or less the button is visible but cannot be played, however much money
    // there is.
    if (firstLevel && UpgradeButtons::Count(d, keys::MaxCashValue) <= 9) {
        ShowFaces(d, true, false);
        d.canPlayCup = false;
        SetFace(d, 0);
        return;
    }
    ShowFaces(d, false, true);
    // The flag asks for one new price and is cleared at once, so later refreshes keep that price
    // even if seals or thickness have grown.
    if (d.挑战过此数值的_cupchanllenge) {
        RefreshPrice(d);
        d.挑战过此数值的_cupchanllenge = false;
    }
    if (d.cupNeedText) d.cupNeedText->SetText(SaveManager::NumDispose(d.当前玩一次杯子need, 1));
    d.canPlayCup = d.Money() >= d.当前玩一次杯子need;
    SetFace(d, d.canPlayCup ? 1 : 0);
}

void CupEntry::ShowAfterSkill(DollorSpawnMove& d) {
    // Needs the ended skill's flag to be cleared already; if another skill still runs, the buttons
    // wait for that one to end.
    if (d.boosts.AnySkillRuns(d) || !d.nextlevelBtn || !d.nextlevelBtn->activeSelf()) return;
    Show(d.gussBtn, true);
    if (FirstLevelRecord() >= 20) Show(d.btn2_countMoney, true);
}

// ---- the price ------------------------------------------------------------------------------------

std::int64_t CupEntry::PriceFor(const DollorSpawnMove& d) {
    std::int64_t seals = 0;
    for (int row = 1; row <= PrintMachine::kRows; ++row)
        for (int column = 1; column <= PrintMachine::kColumns; ++column)
            seals += Prefs::GetInt(keys::SealKey(row, column, d.levelMark));
    const LevelRules& r = d.Rules();
    // The sum of the level's stored seals times thickness times the level's factor, plus its base.
    // Seals adding up to 10, thickness 3, factor 2 and base 100 give 10 x 3 x 2 + 100 = 160.
    const std::int64_t grid = Times(Times(seals, UpgradeButtons::Count(d, keys::mp_gao)), r.cupPriceFactor);
    // Compares with the room left above the base before adding, so the sum itself cannot overflow
    // and a huge price stays at the maximum.
    return grid > std::numeric_limits<std::int64_t>::max() - r.cupPriceBase
               ? std::numeric_limits<std::int64_t>::max()
               : grid + r.cupPriceBase;
}

void CupEntry::RefreshPrice(DollorSpawnMove& d) {
    if (d.level < 1 || d.level > LevelRules::kLevels) return;  // no price of its own: unchanged
    d.当前玩一次杯子need = PriceFor(d);
}

// ---- the tip panel --------------------------------------------------------------------------------

void CupEntry::OpenPanel(DollorSpawnMove& d) {
    if (FirstLevelRecord() <= 9) return;
    Show(d.提示面板, true);
    MultiHaptic::HapTic(kHapticLight);
    RefreshPanel(d);
}

void CupEntry::RefreshPanel(DollorSpawnMove& d) {
    bool video;
    // During the cool-down only the video way is offered, whatever the money, and the price is
    // worked out anew. Otherwise the stored price decides, and having exactly that much is enough
    // to pay.
    if (CupCooling()) {
        RefreshPrice(d);
        video = true;
    } else {
        video = d.Money() < d.当前玩一次杯子need;
    }
    Show(d.花钱玩, !video);
    Show(d.广告玩, video);
    // Start reads this mode: 1 plays for money, 2 for a video. With other values Start does
    // nothing.
    d.huaorFree = video ? 2 : 1;
    RefreshPanelTexts(d);
}

void CupEntry::RefreshPanelTexts(DollorSpawnMove& d) {
    // Shows 32 times the price: 500 gives 16000 before formatting. Times holds the product at the
    // range's end for very large prices.
    if (d.total32GetText)
        d.total32GetText->SetText(SaveManager::NumDispose(Times(d.当前玩一次杯子need, 32), 1));
    if (d.needText) d.needText->SetText("$" + SaveManager::NumDispose(d.当前玩一次杯子need, 1));
}

void CupEntry::Start(DollorSpawnMove& d) {
    if (d.huaorFree == 1) {
        Show(d.提示面板, false);
        if (GameManager::instance) GameManager::instance->GoToCupChallenge();
    } else if (d.huaorFree == 2) {
        Analytics::DesignEvent("RewardVideo_EnterLevel");
        if (UpBtnsAdManager::instance) UpBtnsAdManager::instance->当看广告开始杯子游戏();
    }
}

void CupEntry::ClosePanel(DollorSpawnMove& d) {
    MultiHaptic::HapTic(kHapticLight);
    Show(d.提示面板, false);
}

// ---- stars ----------------------------------------------------------------------------------------

void CupEntry::AnimateStar(DollorSpawnMove& d, GameObject* star, bool countMoney) {
    MultiHaptic::HapTic(kHapticStrong);
    Transform* holder =
        countMoney ? (d.btn2_countMoney ? d.btn2_countMoney->transform() : nullptr) : d.btnnnnn.get();
    // The callback runs 0.15 seconds later, when the line or the star may be gone, so it holds
    // references and checks them before use.
    Ref<DollorSpawnMove> line(&d);
    Ref<GameObject> s(star);
    auto done = [line, s, countMoney] {
        if (DollorSpawnMove* l = line.get()) {
            if (countMoney) {
                Prefs::SetInt(keys::unlock50, 1);
            } else {
                l->starAinm = false;
                l->刷新cup按钮();
            }
        }
        MultiHaptic::HapTic(kHapticMedium);
        if (s) s->SetActive(false);
    };
    if (!holder) {
        // Without a button to pulse, the callback must still run: it clears starAinm, which would
        // otherwise keep Refresh from doing anything. The interval gives the sequence the same
        // 0.15 seconds.
        Tween::NewSequence().InsertCallback(0.15f, std::move(done)).AppendInterval(0.15f).SetTarget(&d);
        return;
    }
    // The callback falls at the top of the pulse, as the 0.15 second growth ends and the 0.1
    // second shrink begins.
    Tween::NewSequence()
        .Append(Tween::Scale(holder, 1.2f, 0.15f))
        .Append(Tween::Scale(holder, Vector3{0.96f, 0.9f, 0.9f}, 0.1f))
        .InsertCallback(0.15f, std::move(done))
        .SetTarget(holder);
}
