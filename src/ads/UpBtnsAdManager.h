// The one place the game asks for a rewarded video. Every reward button calls one of the request
// operations below: it checks that a video is available, records the pending reward (a kind
// `adtypes` and an index `curAdIndex`), shows the video under its placement name and freezes game
// time while it is up. When the video closes the pending reward goes to its owner exactly once.
// Also here: the upgrade buttons' video alternatives (显示or隐藏 with its first-refresh rule),
// the income-booster labels, the boost skills' side buttons at start and on a declined offer,
// the first-rewarded-video check that lets the offline panel show, the tripled offline claim, and
// the interstitial and banner cadence (UpBtnsAdManager_interstitial.cpp: play-time counters, the
// interval table, the main-mode and cup-challenge timers, the interstitial requests, the banner
// at start-up and every notification of both). One per level scene, reached through `instance`.
//
// Reward routing. One pending pair at most; a new request replaces it, a failed show keeps it,
// the first close consumes it. Owners above this layer (the line, the seal machine, the side
// games, the missions) claim their RewardKind in Start with themselves as owner:
//     if (UpBtnsAdManager::instance)
//         UpBtnsAdManager::instance->Claim(RewardKind::upgrade, this, [this](int i) { RvAdBack(i); });
// A kind has one owner: a later claim replaces the earlier one, and a claim ends with its owner.
// A kind nobody owns is logged and dropped. The director is below this layer and is called
// directly (RewardKind::countPlay).
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ads/InterstitialCadence.h"
#include "ads/RewardKind.h"
#include "platform/ads.h"
#include "platform/engine.h"
#include "platform/event.h"
#include "platform/ui.h"

class UpBtnsAdManager : public Component {
    COMPONENT(UpBtnsAdManager)
public:
    static inline UpBtnsAdManager* instance = nullptr;

    int curAdIndex = 0;                           // index of the pending reward within its kind
    std::vector<Ref<GameObject>> adBtns;          // upgrade video buttons 1 ... 5 at 0 ... 4
    std::vector<Ref<GameObject>> skillRightBtns;  // side buttons of the three boost skills
    std::vector<Ref<GameObject>> skillPopPanels;  // offer panels of the boost skills
    Ref<Text> 双倍金币Text;                       // the income-booster offer text
    Ref<Text> btntext;                            // the income-booster multiplier
    Ref<Text> upshowText, threeText;              // offline reward, single and triple
    double offlineValue = 0;                      // the offline reward on offer
    int adtypes = 0;                              // kind of the pending reward, 1 ... 5
    int playtime = 0;                             // whole minutes played in this run
    bool 激励加载好了 = false;                    // a rewarded video was available once since start
    bool 关闭了rv广告 = true;                     // nothing pending: the last reward was delivered
    bool zhanshiguanggao = false;                 // game time is frozen for an ad, to be restored
    bool 展示广告中 = false;                      // a rewarded video or an interstitial is up
    bool 特殊玩法中可以播放 = false;              // cup-challenge interstitial allowance
    bool countgaming = false;                     // the count-money game runs
    float totalTime = 0, totatime2 = 0;           // play-time accumulators
    float waittointad_time = 0, waittointad_time_sp = 0, waittointad_time_notouch = 20;
    Ref<GameObject> 胜利失败面板;              // the cup challenge's result panel
    Ref<GameObject> 额外15秒面板;              // the count-money game's extension offer
    Ref<GameObject> 数钱面板;                  // the count-money game's entry panel
    Ref<GameObject> lineCupPanel, lineCupBtn;  // the line's cup tip panel and cup button
    bool firstOpen = false, okkkk = false;     // banner start-up flags
    Ref<Transform> startpos, endpos, parents;  // the offline reward's cash flight
    std::string levelMark;

    // The first rewarded video of this run became available (the offline panel may show now).
    Event<> firstRewardedAvailable;
    // A boost skill's offer was refused (OnClickPanelnoThanks): the skill's index 1 ... 4.
    Event<int> offerDeclined;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // ---- reward routing ----
    using Grant = std::function<void(int index)>;
    void Claim(RewardKind kind, const Object* owner, Grant grant);
    bool Claimed(RewardKind kind) const;

    // ---- requests ----
    void OnClickAd(int index);                  // upgrade video buttons, 1 ... 5
    void OnClickSpecialSkillAccept(int index);  // boost offers, 1 ... 4
    void 当双倍领取杯子挑战();                  // cup prize doubled
    void 当看广告开始杯子游戏();                // cup round without paying
    void 点击移除一个错误();                    // cup: remove one wrong cup
    void 点击再选一次杯子(GameObject* panel);   // cup: choose again
    void 当数钱游戏内再来15秒();                // count money: 15 more seconds
    void 当AD玩数钱游戏();                      // count money without the cool-down
    void 当点击升级钱(GameObject* panel);       // the seal machine's cash upgrade
    void 当AD刷新任务(int index);               // refresh a mission
    bool 当AD双倍领取钱(int index);             // double a mission's reward: true when shown

    // ---- the rest ----
    void OnClickPanelnoThanks(int index);
    void 显示or隐藏(int btnIdx, bool show, std::int64_t need);
    void 刷新双倍金币显示倍率();
    void 获取离线收益(double seconds);
    void ClimbOffline();
    void Offlinevvv();
    void 加钱offline();
    void 展示加钱();
    void 播放完激励视频重置插屏时间();
    void 点击按钮时重置20s插屏倒计时();
    void 判断进游戏首次激励视频加载好了();

    // ---- interstitials and the banner ----
    void 播放插屏();  // an interstitial now if one is ready, else a load
    void LoadAndShowBanner();
    float 当前应该插屏间隔秒数() const;

    // Placement names: the upgrade buttons' (1 ... 5), the table of kinds 2 and 3 (1 ... 12) and
    // the missions'; "" for any other index.
    static std::string GetStrByIndex(int index);
    static std::string GetStrByIndex_Special(int index);
    static std::string GetStrByIndex_MISSION() { return "Refresh_Mission"; }
    static std::string GetStrByIndex_MISSION_Double() { return "Double_Mission"; }
    // The booster multiplier for "incomebooster_time" = times (-1 or more): times x 0.1 + 0.1 + 2
    // in single precision, as "#.#" (at most one decimal, no trailing zero).
    static std::string BoosterMultiplier(int times);

    static void Reflect(TypeBuilder<UpBtnsAdManager>& t);

private:
    // The steps every request shares: true when the video was asked for.
    bool Request(int kind, int index, const std::string& placement, const std::function<void()>& prepare);
    void Deliver();
    void GrantTo(RewardKind kind, int index);
    void FreezeGameTime();
    void 计算玩家一共玩了多少分钟(float realDt);
    void 随时自动插屏();
    void WatchSdkReadyForCadence();
    void SubscribeInterstitialAndBanner();
    void SetSideButton(int k, bool shown);
    void SetPanel(std::size_t i, bool shown);
    void HearOffline();  // UpBtnsAdManager_offline.cpp

    void OnRewardedOpened();
    void OnRewardedRewarded(const AdPlacement& placement);
    void OnRewardedShowFailed(const AdError& error);
    void OnRewardedAvailabilityChanged(bool available);

    // Console forms of the requests that take a panel: the panel by its object path.
    void 点击再选一次杯子At(const std::string& path);
    void 当点击升级钱At(const std::string& path);

    std::array<Event<int>, kRewardKinds> owners_;  // at most one live listener each
    InterstitialCadence cadence_;
    // What the booster labels show now.
    std::string shownMultiplier_;
    bool shownIOS_ = false;
    const Text* shownOffer_ = nullptr;
    const Text* shownButton_ = nullptr;
};
