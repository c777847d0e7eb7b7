// Boost skills, their offers and timers, and the rewarded upgrades.
#include "line/Boosts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ads/UpBtnsAdManager.h"
#include "line/DollorSpawnMove.h"
#include "line/PrintMachine.h"
#include "platform/analytics.h"
#include "shell/GameManager.h"
#include "wallet/KeyRegistry.h"
#include "wallet/MissionCounters.h"

namespace {

// Does nothing for an unset object or one already in the wanted state, so the per-frame callers do
// not switch objects again and again.
void Show(const Ref<GameObject>& go, bool on) {
    if (go && go->activeSelf() != on) go->SetActive(on);
}

// An index past the end is ignored, so a list the scene filled only in part is fine.
void ShowAt(const std::vector<Ref<GameObject>>& list, std::size_t i, bool on) {
    if (i < list.size()) Show(list[i], on);
}

// Real seconds of a frame of game time `dt` at time scale `scale` (none while time stands).
float Real(float dt, float scale) { return scale > 0.0f ? dt / scale : 0.0f; }

bool VideoOnScreen() { return UpBtnsAdManager::instance && UpBtnsAdManager::instance->展示广告中; }

bool Tapping() { return GameManager::instance && GameManager::instance->SpeedUping(); }

// Offer and reward events are indexed by skill number minus one and cover the three timed skills;
// kSkillLogs has a fourth entry for the offline reward.
constexpr const char* kOfferEvents[] = {"Show_window_30click", "Show_window_30returns",
                                        "Show_window_30speed"};
constexpr const char* kRewardEvents[] = {"RewardVideo_30click", "RewardVideo_30returns",
                                         "RewardVideo_30speed"};
constexpr const char* kSkillLogs[] = {
    "kkkrrrppp_RV奖励发放：[Auto click]", "kkkrrrppp_RV奖励发放：[Income booster]",
    "kkkrrrppp_RV奖励发放：[Turbo mode]", "kkkrrrppp_RV奖励发放：[Offline reward]"};

}  // namespace

// ---- rewarded upgrades ----------------------------------------------------------------------------

void Boosts::GrantUpgrade(DollorSpawnMove& d, int index) {
    UpgradeButtons& b = d.buttons;
    switch (index) {
        case 1:
            Log::Info("kkkrrrppp_RV奖励发放：[合成]");
            if (PrintMachine::instance) PrintMachine::instance->AdMix();
            Analytics::DesignEvent("RewardVideo_merge_seals");
            return;
        case 2:
            Log::Info("kkkrrrppp_RV奖励发放：[加一个dollar]");
            b.AddCount(d, keys::addone, 1);
            b.SealTutorial(d);
            if (PrintMachine::instance)
                PrintMachine::instance->增加一个面值存储(
                    DollorSpawnMove::SealFace(b.Count(d, keys::addCashLevel)));
            d.刷新所有按钮状态();
            Analytics::DesignEvent("RewardVideo_add_seal");
            MissionCounters::Add("m_adddollars", 1);
            return;
        case 3: {
            Log::Info("kkkrrrppp_RV奖励发放：[加space]");
            const bool reload = b.GrowSpace(d);
            d.刷新所有按钮状态();
            Analytics::DesignEvent("RewardVideo_add_area");
            MissionCounters::Add("m_upspaces", 1);
            // The reload comes last, after the button refresh, the event and the mission count.
            if (reload) b.ReloadForNewGrid();
            return;
        }
        case 4:
            Log::Info("kkkrrrppp_RV奖励发放：[增加thick]");
            // Three sheets on every level, where a bought upgrade may add two; never past the
            // level's limit (a purchase made while the video played may have come close to it).
            d.印刷高度临时 = std::min(b.Count(d, keys::mp_gao) + 3, d.Rules().maxThickness);
            // The limited value is what gets saved: a stored 9 with a limit of 10 gives 10, not
            // 12. The key carries the level mark, and the field and the saved count agree before
            // RunLayout runs.
            Prefs::SetInt(keys::MarkedKey(keys::mp_gao, d.levelMark), d.印刷高度临时);
            b.ThicknessTutorial(d);
            d.RunLayout();
            d.刷新所有按钮状态();
            Analytics::DesignEvent("RewardVideo_add_thinckness");
            MissionCounters::Add("m_upthicks", 1);
            return;
        case 5:
            Log::Info("kkkrrrppp_RV奖励发放：[增加cash]");
            b.AddCount(d, keys::addcash_time, 1);
            d.刷新所有按钮状态();
            if (GameManager::instance) GameManager::instance->playerTouched.Invoke();
            d.判断是否没钱();
            Analytics::DesignEvent("RewardVideo_triple_Line");
            Analytics::DesignEvent("Click_addcash:" + std::to_string(b.Count(d, keys::addcash_time)));
            return;
        default:
            Log::Warning("rewarded upgrade " + std::to_string(index) + " does not exist");
    }
}

// ---- skills ---------------------------------------------------------------------------------------

void Boosts::StartSkill(DollorSpawnMove& d, int index) {
    // Also guards the table lookups below, which use index - 1.
    if (index < 1 || index > 4) {
        Log::Warning("boost skill " + std::to_string(index) + " does not exist");
        return;
    }
    Log::Info(kSkillLogs[index - 1]);
    // The offline reward has no timer: it is paid at once and returns before the buttons are
    // hidden and before kRewardEvents, which has no fourth entry.
    if (index == 4) {
        if (UpBtnsAdManager::instance) UpBtnsAdManager::instance->Offlinevvv();
        return;
    }
    if (index == 1) {
        // Starting a skill that already runs sets its timer back to the full skillTime; the rest
        // is not added. The time scale is left to RunAutoClick, which sets it on the next Frame.
        d.技能1生效 = true;
        d.skill1_time = d.skillTime;
        Show(d.自动点击动画, true);
        if (GameManager::instance) Show(GameManager::instance->taptospeed, false);
        d.CancelInvoke("开启自动点击侧边按钮");
    } else if (index == 2) {
        d.技能2生效 = true;
        d.skill2_time = d.skillTime;
    } else {
        d.技能3生效 = true;
        d.skill3_time = d.skillTime;
    }
    // The cup and count-money buttons stay away while a skill runs. The end of each skill calls
    // 监测是否该开启cup按钮, after its own flag is cleared.
    Show(d.gussBtn, false);
    Show(d.btn2_countMoney, false);
    Show(d.提示面板, false);
    Analytics::DesignEvent(kRewardEvents[index - 1]);
}

bool Boosts::AnySkillRuns(const DollorSpawnMove& d) const {
    return d.技能1生效 || d.技能2生效 || d.技能3生效;
}

// ---- offers ---------------------------------------------------------------------------------------

bool Boosts::OfferAllowed(const DollorSpawnMove& d) const {
    // On a level with sideButtonsWait, one of the two teaching flags must be set and the
    // next-level button must be visible before offers may show.
    if (d.Rules().sideButtonsWait) {
        const bool taught =
            Prefs::GetInt(keys::teach_addthink) != 0 || Prefs::GetInt(keys::teach_adddallor_2) != 0;
        if (!taught || !d.nextlevelBtn || !d.nextlevelBtn->activeInHierarchy()) return false;
    }
    if (AnySkillRuns(d) || d.panelCold) return false;
    return !(d.offlinePanel && d.offlinePanel->activeInHierarchy());
}

void Boosts::Offer(DollorSpawnMove& d, int k) {
    if (k < 1 || k > 3 || !OfferAllowed(d)) return;
    if (k == 2 && Prefs::GetInt(keys::show_sk2) == 0) {
        Prefs::SetInt(keys::show_sk2, 1);  // the very first booster offer is only remembered
        return;
    }
    d.panelCold = true;
    // Counted down in Frame by plain game time, unlike the skill timers: at time scale 2 these 60
    // seconds pass in 30 real ones.
    d.panelColdTime = 60.0f;
    // Hides every panel first, so that at most one offer is open.
    for (std::size_t i = 0; i < d.skillPopPanels.size(); ++i) ShowAt(d.skillPopPanels, i, false);
    ShowAt(d.skillPopPanels, static_cast<std::size_t>(k - 1), true);
    if (k == 1) d.CancelInvoke("开启自动点击侧边按钮");
    Analytics::DesignEvent(kOfferEvents[k - 1]);
    (k == 1 ? d.pop1Nums : k == 2 ? d.pop2Nums : d.pop3Nums) += 1;
    if (UpBtnsAdManager::instance) UpBtnsAdManager::instance->刷新双倍金币显示倍率();
}

// ---- every frame ----------------------------------------------------------------------------------

void Boosts::Frame(DollorSpawnMove& d) {
    const float dt = Time::deltaTime();
    // Runs before the video check, so a video on screen does not hold the cool-down back by
    // itself.
    if (d.panelCold) {
        d.panelColdTime -= dt;
        if (d.panelColdTime <= 0.0f) {
            d.panelColdTime = 60.0f;
            d.panelCold = false;
        }
    }
    if (VideoOnScreen()) return;  // the timers stand still
    const bool tapping = Tapping();
    // Auto click steps before turbo. If both end in one frame, RunAutoClick still sees turbo on
    // and leaves the scale alone; RunTurbo then finds auto click off and sets it back to 1.
    if (d.技能1生效) RunAutoClick(d, dt, Time::timeScale());
    if (d.技能2生效) RunIncomeBooster(d, dt, Time::timeScale(), tapping);
    if (d.技能3生效) RunTurbo(d, dt, Time::timeScale(), tapping);
}

void Boosts::RunAutoClick(DollorSpawnMove& d, float dt, float scale) {
    d.skill1_time -= Real(dt, scale);
    if (d.skill1_time <= 0.0f) {
        d.技能1生效 = false;
        HideTime(d, 0);
        Show(d.自动点击动画, false);
        if (!d.技能3生效) Time::SetTimeScale(1.0f);
        d.监测是否该开启cup按钮();
        // Cancelling first leaves a single pending call, due 20 to 35 seconds from now.
        d.CancelInvoke("开启自动点击侧边按钮");
        d.Invoke("开启自动点击侧边按钮", Random::Range(20.0f, 35.0f));
        return;
    }
    // Written again on each step, so the scale follows turbo starting or ending: 3.5 with it, 2
    // without.
    Time::SetTimeScale(d.技能3生效 ? 3.5f : 2.0f);
    ShowTime(d, 0, d.skill1_time);
}

void Boosts::RunIncomeBooster(DollorSpawnMove& d, float dt, float scale, bool tapping) {
    // The booster sets no scale of its own. While turbo runs it divides by the scale the boosts
    // stand for: a frame of 0.07 game seconds counts 0.02 at 3.5, and one of 0.04 counts 0.02 at
    // 2.
    if (d.技能3生效)
        d.skill2_time -= d.技能1生效 || tapping ? dt / 3.5f : dt * 0.5f;
    else
        d.skill2_time -= Real(dt, scale);
    if (d.skill2_time <= 0.0f) {
        d.技能2生效 = false;
        HideTime(d, 1);
        d.监测是否该开启cup按钮();
        return;
    }
    ShowTime(d, 1, d.skill2_time);
}

void Boosts::RunTurbo(DollorSpawnMove& d, float dt, float scale, bool tapping) {
    const bool faster = d.技能1生效 || tapping;
    d.skill3_time -= faster ? Real(dt, scale) : dt * 0.5f;
    if (d.skill3_time <= 0.0f) {
        d.技能3生效 = false;
        d.监测是否该开启cup按钮();
        HideTime(d, 2);
        // With auto click still running the scale is left, and the next RunAutoClick brings it
        // from 3.5 down to 2.
        if (!d.技能1生效) Time::SetTimeScale(1.0f);
        return;
    }
    // Only turbo on its own sets 2. With auto click on, RunAutoClick has just set 3.5 in this
    // frame and writing here would undo it.
    if (!faster) Time::SetTimeScale(2.0f);
    ShowTime(d, 2, d.skill3_time);
}

void Boosts::ShowTime(DollorSpawnMove& d, int k, float seconds) {
    const auto i = static_cast<std::size_t>(k);
    ShowAt(d.skillTimePanel, i, true);
    if (i >= d.skillTimeText.size() || !d.skillTimeText[i]) return;
    // Rounds to the nearest second, so 9.6 shows "10s" and the last moments, below half a second,
    // show "0s".
    const int whole = static_cast<int>(std::nearbyint(seconds));
    // The text is formatted and set only when the whole second changes, not on each frame.
    if (shown_[i] != whole) {
        shown_[i] = whole;
        char buf[16];
        std::snprintf(buf, sizeof buf, "%ds", whole);
        d.skillTimeText[i]->SetText(buf);
    }
}

void Boosts::HideTime(DollorSpawnMove& d, int k) {
    ShowAt(d.skillTimePanel, static_cast<std::size_t>(k), false);
    // -1 matches no shown second, so the next run of the skill writes its text even if it starts
    // on the number last shown.
    shown_[k] = -1;
}
