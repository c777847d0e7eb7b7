// Rewarded videos: the requests and their placements, the ad notifications, the delivery on close
// through the owners' claims, the game-time freeze, the upgrade video buttons, the booster labels,
// the skills' side buttons and the tripled offline claim. The interstitial and banner cadence is
// in UpBtnsAdManager_interstitial.cpp.
#include "ads/UpBtnsAdManager.h"

#include <cstdio>
#include <limits>

#include "ads/Tip.h"
#include "effects/EffectManagerFly.h"
#include "platform/analytics.h"
#include "platform/application.h"
#include "platform/publisher.h"
#include "shell/BoostState.h"
#include "shell/GameManager.h"
#include "shell/MultiHaptic.h"
#include "shell/OfflineMgr.h"
#include "shell/SdkInit.h"
#include "wallet/KeyRegistry.h"
#include "wallet/MissionCounters.h"
#include "wallet/SaveManager.h"

namespace {

// An empty reference is skipped, so callers can pass panels and buttons that the scene leaves
// unset. SetActive runs only on a real change, which matters because the button refreshes call
// this again and again with the same value.
void Show(const Ref<GameObject>& go, bool on) {
    if (go && go->activeSelf() != on) go->SetActive(on);
}

// False until the SdkInit object exists and its flag is set; the banner, the ad timers and the
// missed-opportunity reports all wait for it.
bool SdkReady() { return SdkInit::instance && SdkInit::instance->initok; }

// Both flags must be exactly 1. Until then Update runs neither the first-start banner, nor the
// first-rewarded check, nor the interstitial timers.
bool TutorialDone() {
    return Prefs::GetInt(keys::teach_addthink) == 1 && Prefs::GetInt(keys::teach_adddallor_2) == 1;
}

// The line's flag: the running video was started from an offer panel (弹窗看激励).
bool VideoFromOffer() {
    // Without a director or a line the answer is false, and Deliver then sends no offer event.
    const BoostState* line = GameManager::instance ? GameManager::instance->dollorSpawnMove.get() : nullptr;
    return line && line->VideoFromOffer();
}

}  // namespace

// ---- start-up -------------------------------------------------------------------------------------

void UpBtnsAdManager::Awake() {
    // Read once per component: 显示or隐藏 builds its upgrade keys from this mark, so a level change
    // during the component's life would not reach them.
    levelMark = keys::LevelMark(Prefs::GetInt(keys::Level_map, 1));
    instance = this;
    // A declined offer stores 1 and an accepted one stores 0, so a side button comes back in the
    // next scene only while its offer is still open.
    for (int k = 1; k <= 3; ++k) SetSideButton(k, Prefs::GetInt(keys::SkillSideButton(k)) == 1);
    // The count starts at -1 so that the first video shows the base multiplier: -1 x 0.1 + 0.1 + 2
    // gives x2. The first delivery raises it to 0, which reads x2.1.
    if (!Prefs::HasKey(keys::incomebooster_time)) Prefs::SetInt(keys::incomebooster_time, -1);

    Ads::onRewardedShowFailed.Add(this, [this](const AdError& e) { OnRewardedShowFailed(e); });
    Ads::onRewardedRewarded.Add(this, [this](const AdPlacement& p) { OnRewardedRewarded(p); });
    Ads::onRewardedOpened.Add(this, [this] { OnRewardedOpened(); });
    Ads::onRewardedClicked.Add(this, [](const AdPlacement&) { Analytics::DesignEvent("RewardVideo_Click"); });
    // The grant hangs on this notification alone. Moving it to the rewarded one as well would need
    // a new guard, because Deliver also unfreezes the game and restarts the ad timers.
    Ads::onRewardedClosed.Add(this, [this] { Deliver(); });
    Ads::onRewardedAvailabilityChanged.Add(this, [this](bool on) { OnRewardedAvailabilityChanged(on); });
    Ads::onRewardedStarted.Add(this, [] {});
    Ads::onRewardedEnded.Add(this, [] {});
    SubscribeInterstitialAndBanner();
    // Loading starts after the subscriptions, so the answer to this first load finds its listeners
    // in place.
    Ads::LoadInterstitial();
    if (SdkInit::instance) 刷新双倍金币显示倍率();
}

// The director's announcements: touches, the count-money game on and off, its video; the top
// room, if the scene has one.
void UpBtnsAdManager::Start() {
    HearOffline();
    // May stay empty; 随时自动插屏 tests it before asking whether the player is in the top room.
    cadence_.topRoom = FindObjectOfType<TopRoomPresence>(true);
    GameManager* director = GameManager::instance;
    // Without a director touches do not restart the no-touch countdown and countgaming keeps its
    // value.
    if (!director) return;
    director->playerTouched.Add(this, [this] { 点击按钮时重置20s插屏倒计时(); });
    director->countMoneyModeChanged.Add(this, [this](bool on) { countgaming = on; });
    director->countMoneyVideoRequested.Add(this, [this] { 当AD玩数钱游戏(); });
}

void UpBtnsAdManager::OnDestroy() {
    // A newer manager may have taken over `instance` in its Awake before this one is destroyed;
    // clearing it without the test would cut off the new scene.
    if (instance == this) instance = nullptr;
}

// ---- every frame ----------------------------------------------------------------------------------

void UpBtnsAdManager::Update() {
    // Unscaled time is needed because the freeze sets the time scale to 0; scaled time would stop
    // the play-time count during each ad.
    计算玩家一共玩了多少分钟(Time::unscaledDeltaTime());
    // Runs before the interstitial timers, which read the time scale and so see the frozen value
    // in the same frame.
    FreezeGameTime();
    if (SdkReady() && TutorialDone()) {
        // The flag is raised by WatchSdkReadyForCadence at the end of an Update, so the banner
        // loads on a later frame at the earliest. It is cleared first, so one raise gives one
        // load.
        if (firstOpen) {
            firstOpen = false;
            LoadAndShowBanner();
        }
        判断进游戏首次激励视频加载好了();
        随时自动插屏();
    }
    WatchSdkReadyForCadence();
}

// Only a request arms the pending reward: the freeze leaves it alone, so a stray close after
// another full-screen ad cannot pay it a second time.
void UpBtnsAdManager::FreezeGameTime() {
    // The scale is forced to 0 again on each frame an ad is up, which overrides other code that
    // changes it meanwhile.
    if (展示广告中) {
        Time::SetTimeScale(0.0f);
        zhanshiguanggao = true;
    } else if (zhanshiguanggao) {
        zhanshiguanggao = false;
        Time::SetTimeScale(1.0f);
    }
}

void UpBtnsAdManager::判断进游戏首次激励视频加载好了() {
    // Polled each frame until the first success, then the flag shuts it for the life of the
    // component. The offline manager is marked ready before the event fires, so listeners already
    // see that state.
    if (激励加载好了 || !Publisher::IsRewardedVideoAvailable()) return;
    激励加载好了 = true;
    if (OfflineMgr::instance) OfflineMgr::instance->sdkInitOk = true;
    firstRewardedAvailable.Invoke();
}

// ---- reward routing -------------------------------------------------------------------------------

void UpBtnsAdManager::Claim(RewardKind kind, const Object* owner, Grant grant) {
    // A call with no kind, owner or function changes nothing, and an earlier claim on the kind
    // stays in force.
    if (kind == RewardKind::none || !owner || !grant) return;
    Event<int>& slot = owners_[static_cast<std::size_t>(kind)];
    slot.Clear();
    slot.Add(owner, std::move(grant));
}

bool UpBtnsAdManager::Claimed(RewardKind kind) const {
    // This kind has no slot in owners_: GrantTo calls the director directly, so the director's
    // existence counts as the claim.
    if (kind == RewardKind::countPlay) return GameManager::instance != nullptr;
    return owners_[static_cast<std::size_t>(kind)].count() > 0;
}

// The video closed: the pending reward, if any, goes to its owner.
void UpBtnsAdManager::Deliver() {
    // Cleared before anything else, or the next FreezeGameTime would stop the game again. The
    // steps down to the pending test also run for a close that has no reward waiting.
    展示广告中 = false;
    Time::SetTimeScale(1.0f);
    播放完激励视频重置插屏时间();
    if (关闭了rv广告) return;  // delivered already, or nothing was asked for
    // Set before the grant, not after: a grant that asks for another video arms a new pending
    // reward, and marking it delivered afterwards would lose that one.
    关闭了rv广告 = true;
    // Copied because a request made inside the grant overwrites both members, while the events
    // below still belong to this video.
    const int kind = adtypes, index = curAdIndex;
    if (kind == 1) Log::Info("kkkrrrppp_RV 升级奖励回调 [" + std::to_string(index) + " ]");
    if (kind == 2) {
        Log::Info("kkkrrrppp_RV_specialskills_奖励回调 [" + std::to_string(index) + " ]");
        // Counted before the grant, so the owner already reads the raised value. The limit test
        // keeps the count from overflowing.
        if (index == 2) {
            const int times = Prefs::GetInt(keys::incomebooster_time);
            if (times < std::numeric_limits<int>::max()) Prefs::SetInt(keys::incomebooster_time, times + 1);
        }
    }
    GrantTo(RewardKindOf(kind, index), index);
    // Asked after the grant, so the line must keep this flag until its grant has returned. Index 4
    // has no event here.
    if (kind == 2 && VideoFromOffer()) {
        if (index == 3) Analytics::DesignEvent("Reward_window_30speed");
        if (index == 2) Analytics::DesignEvent("Reward_window_30returns");
        if (index == 1) Analytics::DesignEvent("Reward_window_30click");
    }
    // Reached for every delivered pending reward, including one that GrantTo dropped because
    // nobody owned it.
    MissionCounters::Add("m_watchads", 1);
    // The grant may have changed the scale in between, and this overrides it. If the grant started
    // another video, FreezeGameTime stops the game again on the next frame.
    Time::SetTimeScale(1.0f);
    Analytics::DesignEvent("RewardVideo_ShowSuccess");
}

void UpBtnsAdManager::GrantTo(RewardKind kind, int index) {
    if (kind == RewardKind::countPlay) {
        if (GameManager::instance) GameManager::instance->GoToCountMoney_Game_Free();
        return;
    }
    Event<int>& owner = owners_[static_cast<std::size_t>(kind)];
    if (kind == RewardKind::none || owner.count() == 0) {
        Log::Warning("rewarded video: nobody owns " + std::string(RewardKindName(kind)) + " [" +
                     std::to_string(index) + "], the reward is dropped");
        return;
    }
    owner.Invoke(index);
}

// ---- requests -------------------------------------------------------------------------------------

bool UpBtnsAdManager::Request(int kind, int index, const std::string& placement,
                              const std::function<void()>& prepare) {
    // Comes before the availability test, so the tap is felt even when no video can be shown.
    MultiHaptic::HapTic(0);
    // On this path nothing is recorded and `prepare` does not run: the caller's panel stays open
    // and an earlier pending reward stays as it was.
    if (!Publisher::IsRewardedVideoAvailable()) {
        if (SdkReady()) Publisher::ReportMissedOpportunity([] { Time::SetTimeScale(1.0f); });
        if (Tip::instance) Tip::instance->ShowTip("Ad is not ready!");
        return false;
    }
    // Closes panels and clears stored flags for the caller. It belongs after the availability
    // test, since otherwise a missing video would cost the player the offer.
    if (prepare) prepare();
    // The pair and both flags are written before the video is asked for, because the notifications
    // read them. Clearing 关闭了rv广告 is what arms the reward, and setting 展示广告中 freezes the game
    // without waiting for the opened notification.
    curAdIndex = index;
    adtypes = kind;
    关闭了rv广告 = false;
    展示广告中 = true;
    Publisher::ShowRewardedVideo(placement);
    播放完激励视频重置插屏时间();
    // True means the video was asked for; a failure to show is still possible and arrives through
    // OnRewardedShowFailed.
    return true;
}

// The chance event is sent whether or not a video was available. Example: index 3 records kind 1,
// index 3 and shows under Upgrade_Space.
void UpBtnsAdManager::OnClickAd(int index) {
    Request(1, index, GetStrByIndex(index), nullptr);
    Analytics::DesignEvent("RewardVideo_ShowChance");
}

void UpBtnsAdManager::OnClickSpecialSkillAccept(int index) {
    Request(2, index, GetStrByIndex_Special(index), [this, index] {
        // Only the first three offers have a side button. Index 4 skips this block and just closes
        // the panel at position 3.
        if (index <= 3) {
            Prefs::SetInt(keys::SkillSideButton(index), 0);
            SetSideButton(index, false);
        }
        SetPanel(static_cast<std::size_t>(index - 1), false);
    });
    Analytics::DesignEvent("RewardVideo_ShowChance");
}

// Kind 3 uses fixed indexes 6 to 12, which share one name table with the boost offers of kind 2;
// this one shows under GuessCup_Double.
void UpBtnsAdManager::当双倍领取杯子挑战() {
    Request(3, 6, GetStrByIndex_Special(6), [this] { Show(胜利失败面板, false); });
    Analytics::DesignEvent("RewardVideo_ShowChance");
}

void UpBtnsAdManager::当看广告开始杯子游戏() {
    // The button hidden here is shown again by OnRewardedShowFailed, which recognises index 7; the
    // tip panel stays closed.
    Request(3, 7, GetStrByIndex_Special(7), [this] {
        Show(lineCupPanel, false);
        Show(lineCupBtn, false);
    });
    Analytics::DesignEvent("RewardVideo_ShowChance");
}

void UpBtnsAdManager::点击移除一个错误() { Request(3, 8, GetStrByIndex_Special(8), nullptr); }

void UpBtnsAdManager::点击再选一次杯子(GameObject* panel) {
    Ref<GameObject> p(panel);
    // The lambda holds its own reference to the panel. With no panel the request is still made and
    // Show has nothing to hide.
    Request(3, 9, GetStrByIndex_Special(9), [p] { Show(p, false); });
}

void UpBtnsAdManager::当数钱游戏内再来15秒() {
    // The offer panel closes only when a video is available, yet both events below are sent in
    // either case.
    Request(3, 10, GetStrByIndex_Special(10), [this] { Show(额外15秒面板, false); });
    Analytics::DesignEvent("RewardVideo_ShowChance");
    Analytics::DesignEvent("RV_Continue15s");
}

void UpBtnsAdManager::当AD玩数钱游戏() {
    Request(3, 11, GetStrByIndex_Special(11), [this] { Show(数钱面板, false); });
    Analytics::DesignEvent("RewardVideo_ShowChance");
}

void UpBtnsAdManager::当点击升级钱(GameObject* panel) {
    Ref<GameObject> p(panel);
    Request(3, 12, GetStrByIndex_Special(12), [p] { Show(p, false); });
}

void UpBtnsAdManager::当AD刷新任务(int index) {
    // The index is the caller's and returns unchanged to the owner of kind 4; the placement name
    // is the same for every mission.
    Request(4, index, GetStrByIndex_MISSION(), nullptr);
    Analytics::DesignEvent("RewardVideo_RefreshMission");
}

bool UpBtnsAdManager::当AD双倍领取钱(int index) {
    const bool shown = Request(5, index, GetStrByIndex_MISSION_Double(), nullptr);
    Analytics::DesignEvent("RewardVideo_RefreshMission");
    // Sent only when no video was available: indexes below 4 report as the first task event, 4 and
    // above as the second.
    if (!shown) Analytics::DesignEvent(index < 4 ? "RV_DoubleTheTask1" : "RV_DoubleTheTask2");
    return shown;
}

void UpBtnsAdManager::点击再选一次杯子At(const std::string& path) {
    // An empty path means no panel to close, and the request still goes ahead.
    点击再选一次杯子(path.empty() ? nullptr : GameObject::Find(path));
}
void UpBtnsAdManager::当点击升级钱At(const std::string& path) {
    当点击升级钱(path.empty() ? nullptr : GameObject::Find(path));
}

std::string UpBtnsAdManager::GetStrByIndex(int index) {
    static const char* const kNames[] = {"Merge_Dollar", "Add_OneDollar", "Upgrade_Space", "Upgrade_thick",
                                         "Upgrade_Cash"};
    return index >= 1 && index <= 5 ? kNames[index - 1] : "";
}

std::string UpBtnsAdManager::GetStrByIndex_Special(int index) {
    // Position decides the name: index 10 reads entry 9, CountMoney_More15s. Callers pass fixed
    // numbers, so inserting or removing an entry would shift the names of all later placements.
    static const char* const kNames[] = {"Auto_Click",
                                         "Extra_Cash",
                                         "Turbo_Mode",
                                         "Offline_Reward",
                                         "",
                                         "GuessCup_Double",
                                         "GuessCup_PlayByRV",
                                         "GuessCup_Exclude",
                                         "GuessCup_ExtraChance",
                                         "CountMoney_More15s",
                                         "CountMoney_PlayByRV",
                                         "Upgrade_AddDollar"};
    return index >= 1 && index <= 12 ? kNames[index - 1] : "";
}

// ---- ad notifications -----------------------------------------------------------------------------

void UpBtnsAdManager::OnRewardedOpened() {
    // Already true after Request. It matters for a video that opens without one: the game still
    // freezes, and the close then finds nothing pending.
    展示广告中 = true;
    Log::Info("[kkrrppkkrrpp]激励RewardedVideoAdOpenedEvent");
}

void UpBtnsAdManager::OnRewardedRewarded(const AdPlacement& placement) {
    // Nothing is granted here: the reward follows the close.
    Log::Info("kkkrrrppp_RewardedVideoAdRewardedEvent " + placement.name + " [ " +
              std::to_string(curAdIndex) + " ]");
}

// The pending reward stays: a later close still delivers it.
void UpBtnsAdManager::OnRewardedShowFailed(const AdError& error) {
    展示广告中 = false;
    Time::SetTimeScale(1.0f);
    // Index 7 is the cup round played for a video. Its request hid the button before the video was
    // shown, so it is given back here for another try.
    if (curAdIndex == 7) Show(lineCupBtn, true);
    Analytics::DesignEvent("RewardVideo_ShowFail:" + std::to_string(error.code));
}

void UpBtnsAdManager::OnRewardedAvailabilityChanged(bool available) {
    // Each change sends two events, the outcome and then the common total.
    Analytics::DesignEvent(available ? "RewardVideo_VideoLoadSucc" : "RewardVideo_VideoLoadFail");
    Analytics::DesignEvent("RewardVideo_VideoLoad");
}

// ---- offers, upgrade video buttons, labels ------------------------------------------------------------

void UpBtnsAdManager::OnClickPanelnoThanks(int index) {
    MultiHaptic::HapTic(0);
    SetPanel(static_cast<std::size_t>(index - 1), false);
    // SetSideButton checks the range itself, while the stored flag below needs its own test. Index
    // 4 therefore only closes its panel, and listeners still hear of the refusal.
    SetSideButton(index, true);
    if (index >= 1 && index <= 3) Prefs::SetInt(keys::SkillSideButton(index), 1);
    if (SdkReady()) Publisher::ReportMissedOpportunity();
    offerDeclined.Invoke(index);
}

void UpBtnsAdManager::显示or隐藏(int btnIdx, bool show, std::int64_t /*need*/) {
    if (btnIdx < 1 || btnIdx > 5) return;
    // A button missing from the list becomes an empty reference: nothing is shown, but the seen
    // flag below is still recorded.
    const Ref<GameObject> button = static_cast<std::size_t>(btnIdx - 1) < adBtns.size()
                                       ? adBtns[static_cast<std::size_t>(btnIdx - 1)]
                                       : Ref<GameObject>();
    auto key = [this](std::string_view base) { return Prefs::GetInt(keys::MarkedKey(base, levelMark)); };
    // The button needs mp_gao of at least 3, mixtime of at least 2 and addspace of at least 1,
    // each read for this level mark. Values 3, 2, 1 pass; 3, 1, 1 hide the button whatever `show`
    // says.
    if (key(keys::mp_gao) < 3 || key(keys::mixtime) < 2 || key(keys::addspace) <= 0) {
        Show(button, false);
        return;
    }
    // This key depends on the button number only, not on the level mark, so the one skipped
    // refresh is not repeated in a later level.
    const std::string seen = keys::AdButtonSeen(btnIdx);
    if (Prefs::GetInt(seen) != 0)
        Show(button, show);
    else
        Prefs::SetInt(seen, 1);  // the first eligible refresh leaves the button as it is
}

std::string UpBtnsAdManager::BoosterMultiplier(int times) {
    // The volatile variable forces a store after each step, so wider registers or merged
    // operations cannot change the rounding. Example: 7 gives 0.7, then 0.8, then 2.8; 9 gives
    // 3.0, which the cut below turns into "3".
    volatile float m = static_cast<float>(times) * 0.1f;  // each step in single precision
    m = m + 0.1f;
    m = m + 2.0f;
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(m));
    std::string s = buf;
    if (s.size() >= 2 && s.compare(s.size() - 2, 2, ".0") == 0) s.resize(s.size() - 2);
    return s;
}

// Called at every button refresh: the texts are rebuilt only when the multiplier, the platform
// or the labels changed.
void UpBtnsAdManager::刷新双倍金币显示倍率() {
    const std::string m = BoosterMultiplier(Prefs::GetInt(keys::incomebooster_time));
    const bool iOS = Application::platform() == RuntimePlatform::IPhone;
    // The labels are compared by address only and never read through the remembered pointers, so a
    // label that has since been destroyed does no harm here.
    if (m == shownMultiplier_ && iOS == shownIOS_ && 双倍金币Text.get() == shownOffer_ &&
        btntext.get() == shownButton_)
        return;
    shownMultiplier_ = m;
    shownIOS_ = iOS;
    shownOffer_ = 双倍金币Text.get();
    shownButton_ = btntext.get();
    if (双倍金币Text) 双倍金币Text->SetText("Gain x" + m + " Cash For\n" + (iOS ? "30 SEC" : "45 SEC"));
    if (btntext) btntext->SetText("x" + m);
}

// ---- the tripled offline claim ---------------------------------------------------------------------

void UpBtnsAdManager::Offlinevvv() {
    展示加钱();
    // The method is found by this string, so renaming it means changing the text too. The money
    // follows the effect by 1.3 seconds, and offlineValue is read at that later moment, so it must
    // stay unchanged until then.
    Invoke("加钱offline", 1.3f);
}

void UpBtnsAdManager::加钱offline() {
    // The amount is narrowed to single precision before it is tripled, so large rewards are
    // rounded: 16777217 becomes 16777216 and pays 50331648.
    volatile float triple = static_cast<float>(offlineValue) * 3.0f;
    if (SaveManager::instance) SaveManager::instance->UpdateMoney(static_cast<double>(triple));
}

void UpBtnsAdManager::展示加钱() {
    // With any of the three transforms unset there is no flight effect; the payment runs on its
    // own and is still made.
    if (!startpos || !endpos || !parents) return;
    if (EffectManagerFly* fly = EffectManagerFly::Instance())
        fly->ShowAwardEffectGold(startpos->position(), endpos->position(), parents.get(), "Others/FlyCash",
                                 -1, Random::Range(15, 20));
}

// ---- helpers --------------------------------------------------------------------------------------

void UpBtnsAdManager::SetSideButton(int k, bool shown) {
    // k counts from 1, and a number outside the list is ignored, so a scene may have fewer side
    // buttons than skills.
    if (k >= 1 && static_cast<std::size_t>(k) <= skillRightBtns.size())
        Show(skillRightBtns[static_cast<std::size_t>(k - 1)], shown);
}

void UpBtnsAdManager::SetPanel(std::size_t i, bool shown) {
    // Callers pass index - 1 converted to an unsigned type, so index 0 wraps to the largest value
    // and this test rejects it.
    if (i < skillPopPanels.size()) Show(skillPopPanels[i], shown);
}

// The registered names are looked up as text, so they have to stay in step with their users. The
// two requests that take a panel are bound to their path versions under the plain names.
void UpBtnsAdManager::Reflect(TypeBuilder<UpBtnsAdManager>& t) {
    t.Field("curAdIndex", &UpBtnsAdManager::curAdIndex)
        .Field("adtypes", &UpBtnsAdManager::adtypes)
        .Field("adBtns", &UpBtnsAdManager::adBtns)
        .Field("skillRightBtns", &UpBtnsAdManager::skillRightBtns)
        .Field("skillPopPanels", &UpBtnsAdManager::skillPopPanels)
        .Field("双倍金币Text", &UpBtnsAdManager::双倍金币Text)
        .Field("btntext", &UpBtnsAdManager::btntext)
        .Field("offlineValue", &UpBtnsAdManager::offlineValue)
        .Field("playtime", &UpBtnsAdManager::playtime)
        .Field("激励加载好了", &UpBtnsAdManager::激励加载好了)
        .Field("关闭了rv广告", &UpBtnsAdManager::关闭了rv广告)
        .Field("zhanshiguanggao", &UpBtnsAdManager::zhanshiguanggao)
        .Field("展示广告中", &UpBtnsAdManager::展示广告中)
        .Field("特殊玩法中可以播放", &UpBtnsAdManager::特殊玩法中可以播放)
        .Field("countgaming", &UpBtnsAdManager::countgaming)
        .Field("waittointad_time", &UpBtnsAdManager::waittointad_time)
        .Field("waittointad_time_sp", &UpBtnsAdManager::waittointad_time_sp)
        .Field("waittointad_time_notouch", &UpBtnsAdManager::waittointad_time_notouch)
        .Field("totalTime", &UpBtnsAdManager::totalTime)
        .Field("totatime2", &UpBtnsAdManager::totatime2)
        .Field("firstOpen", &UpBtnsAdManager::firstOpen)
        .Field("okkkk", &UpBtnsAdManager::okkkk)
        .Field("levelMark", &UpBtnsAdManager::levelMark)
        .Property("pendingKind",
                  [](UpBtnsAdManager* m) {
                      // adtypes and curAdIndex keep their last values after delivery, so the
                      // delivered flag has to be tested first; otherwise an old reward would be
                      // listed as pending.
                      return std::string(
                          m->关闭了rv广告 ? "none" : RewardKindName(RewardKindOf(m->adtypes, m->curAdIndex)));
                  })
        .Method("OnClickAd", &UpBtnsAdManager::OnClickAd)
        .Method("OnClickSpecialSkillAccept", &UpBtnsAdManager::OnClickSpecialSkillAccept)
        .Method("当双倍领取杯子挑战", &UpBtnsAdManager::当双倍领取杯子挑战)
        .Method("当看广告开始杯子游戏", &UpBtnsAdManager::当看广告开始杯子游戏)
        .Method("点击移除一个错误", &UpBtnsAdManager::点击移除一个错误)
        .Method("点击再选一次杯子", &UpBtnsAdManager::点击再选一次杯子At)
        .Method("当数钱游戏内再来15秒", &UpBtnsAdManager::当数钱游戏内再来15秒)
        .Method("当AD玩数钱游戏", &UpBtnsAdManager::当AD玩数钱游戏)
        .Method("当点击升级钱", &UpBtnsAdManager::当点击升级钱At)
        .Method("当AD刷新任务", &UpBtnsAdManager::当AD刷新任务)
        .Method("当AD双倍领取钱", &UpBtnsAdManager::当AD双倍领取钱)
        .Method("OnClickPanelnoThanks", &UpBtnsAdManager::OnClickPanelnoThanks)
        .Method("显示or隐藏", &UpBtnsAdManager::显示or隐藏)
        .Method("刷新双倍金币显示倍率", &UpBtnsAdManager::刷新双倍金币显示倍率)
        .Method("获取离线收益", &UpBtnsAdManager::获取离线收益)
        .Method("ClimbOffline", &UpBtnsAdManager::ClimbOffline)
        .Method("Offlinevvv", &UpBtnsAdManager::Offlinevvv)
        .Method("加钱offline", &UpBtnsAdManager::加钱offline)
        .Method("展示加钱", &UpBtnsAdManager::展示加钱)
        .Method("播放完激励视频重置插屏时间", &UpBtnsAdManager::播放完激励视频重置插屏时间)
        .Method("点击按钮时重置20s插屏倒计时", &UpBtnsAdManager::点击按钮时重置20s插屏倒计时)
        .Method("播放插屏", &UpBtnsAdManager::播放插屏)
        .Method("LoadAndShowBanner", &UpBtnsAdManager::LoadAndShowBanner)
        .Method("当前应该插屏间隔秒数", &UpBtnsAdManager::当前应该插屏间隔秒数)
        .Static("GetStrByIndex", &UpBtnsAdManager::GetStrByIndex)
        .Static("GetStrByIndex_Special", &UpBtnsAdManager::GetStrByIndex_Special)
        .Static("BoosterMultiplier", &UpBtnsAdManager::BoosterMultiplier);
}

REGISTER_TYPE(UpBtnsAdManager);
