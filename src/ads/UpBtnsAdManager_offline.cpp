// The offline reward's amounts and its plain claim; the tripled claim pays through the line's
// boost-skill reward (Offlinevvv).
#include <cstdint>
#include <limits>

#include "ads/UpBtnsAdManager.h"
#include "shell/MultiHaptic.h"
#include "shell/OfflineMgr.h"
#include "wallet/SaveManager.h"

namespace {
std::int64_t Shown(double v) {
    if (!(v > 0)) return 0;
    if (v >= 9.2e18) return std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(v);
}
}  // namespace

// The offline panel asks for its amounts when it opens.
void UpBtnsAdManager::HearOffline() {
    if (OfflineMgr* offline = OfflineMgr::instance)
        offline->panelOpened.Add(this, [this](double seconds) { 获取离线收益(seconds); });
}

void UpBtnsAdManager::获取离线收益(double seconds) {
    offlineValue = OfflineMgr::OfflineEarnings(seconds, levelMark);
    if (upshowText) upshowText->SetText("$" + SaveManager::NumDispose(Shown(offlineValue), 1));
    if (threeText) threeText->SetText("$" + SaveManager::NumDispose(Shown(offlineValue * 3), 1));
}

void UpBtnsAdManager::ClimbOffline() {
    MultiHaptic::HapTic(0);
    if (SaveManager::instance)
        SaveManager::instance->UpdateMoney(static_cast<double>(static_cast<float>(offlineValue)));
    展示加钱();
}
