// The interstitial and banner cadence of UpBtnsAdManager: play time counted in real seconds and
// reported every half minute, the interval table, the main-mode play timer and no-touch
// countdown (held in the count-money game, during boosts and ads, paused in the top room), the
// cup challenge's allowance, the interstitial request, the banner at start-up and the
// notifications of both.
//
// Every frame, in this order (UpBtnsAdManager::Update): play time; the game-time freeze; with
// the SDK ready and the tutorial done, the first-start banner, the first-rewarded check and the
// timers; then, on the first frame the SDK is ready, the timers' start values and the banner of
// a later start (3 s on).
#include <cmath>
#include <cstdio>
#include <limits>

#include "ads/UpBtnsAdManager.h"
#include "platform/analytics.h"
#include "shell/BoostState.h"
#include "shell/GameManager.h"
#include "shell/SdkInit.h"
#include "wallet/KeyRegistry.h"

namespace {

bool SdkReady() { return SdkInit::instance && SdkInit::instance->initok; }

bool AnySkillRuns() {
    const BoostState* line = GameManager::instance ? GameManager::instance->dollorSpawnMove.get() : nullptr;
    return line && line->AnySkillRuns();
}

bool CupChallengeOnScreen() { return GameManager::instance && GameManager::instance->cuping; }

}  // namespace

// ---- rules ---------------------------------------------------------------------------------------

float InterstitialCadence::IntervalSeconds(bool haveStartUp, int gameOpt3, int minutesPlayed) {
    const int band = minutesPlayed >= 10 ? 2 : minutesPlayed >= 5 ? 1 : 0;
    static constexpr float kIOS[] = {60, 45, 30}, kNoStartUp[] = {90, 60, 50};
    if (!haveStartUp) return kNoStartUp[band];
    return gameOpt3 == 6 ? kIOS[band] : 120.0f;
}

std::string InterstitialCadence::PlayTimeEvent(int periods) {
    // periods x 0.5 as "#.#": no leading zero, one decimal at most, none when whole.
    const long long half = std::llabs(static_cast<long long>(periods));
    std::string number = half / 2 == 0 ? "" : std::to_string(half / 2);
    if (half % 2 == 1) number += ".5";
    return "PlayTime:" + std::string(periods < 0 ? "-" : "") + number + "mins";
}

float UpBtnsAdManager::当前应该插屏间隔秒数() const {
    const SdkInit* startUp = SdkInit::instance;
    return InterstitialCadence::IntervalSeconds(startUp != nullptr, startUp ? startUp->GameOpt3 : 0,
                                                playtime);
}

// ---- play time -----------------------------------------------------------------------------------

void UpBtnsAdManager::计算玩家一共玩了多少分钟(float realDt) {
    totalTime += realDt;
    if (totalTime >= 60.0f) {
        totalTime = 0;
        playtime += 1;
    }
    totatime2 += realDt;
    if (totatime2 >= 30.0f) {
        totatime2 = 0;
        const int periods = Prefs::GetInt(keys::totalTimes);
        const int next = periods < std::numeric_limits<int>::max() ? periods + 1 : periods;
        Prefs::SetInt(keys::totalTimes, next);
        Analytics::DesignEvent(InterstitialCadence::PlayTimeEvent(next));
    }
}

// ---- the timers ----------------------------------------------------------------------------------

void UpBtnsAdManager::播放完激励视频重置插屏时间() {
    waittointad_time_notouch = InterstitialCadence::kNoTouchSeconds;
    waittointad_time = 0;
    waittointad_time_sp = 0;
}

void UpBtnsAdManager::点击按钮时重置20s插屏倒计时() {
    waittointad_time_notouch = InterstitialCadence::kNoTouchSeconds;
}

// Real seconds at any game speed: the frame's game time over the time scale, read only while the
// game runs (scale above 0.5).
void UpBtnsAdManager::随时自动插屏() {
    const float scale = Time::timeScale();
    const bool running = scale > 0.5f && !展示广告中;
    const float dt = running ? Time::deltaTime() / scale : 0.0f;
    if (CupChallengeOnScreen()) {
        if (running) {
            waittointad_time_sp += dt;
            if (waittointad_time_sp >= InterstitialCadence::kSideGameSeconds) {
                waittointad_time_sp = 0;
                特殊玩法中可以播放 = true;
            }
        } else {
            特殊玩法中可以播放 = false;
            waittointad_time_sp = 0;
        }
        waittointad_time = 0;
        waittointad_time_notouch = InterstitialCadence::kNoTouchSeconds;
        return;
    }
    if (countgaming || 展示广告中 || AnySkillRuns()) {
        播放完激励视频重置插屏时间();
        特殊玩法中可以播放 = false;
        return;
    }
    特殊玩法中可以播放 = false;
    if (!running) {
        waittointad_time = 0;
        waittointad_time_notouch = InterstitialCadence::kNoTouchSeconds;
        return;
    }
    waittointad_time += dt;
    if (waittointad_time >= 当前应该插屏间隔秒数()) {
        waittointad_time_notouch = InterstitialCadence::kNoTouchSeconds;
        waittointad_time = 0;
        播放插屏();
    }
    const bool idleLayout = SdkInit::instance && SdkInit::instance->GameOpt5 == 1;
    if (idleLayout && cadence_.topRoom && cadence_.topRoom->InTopRoom()) return;  // the countdown waits
    waittointad_time_notouch -= dt;
    if (waittointad_time_notouch <= 0.0f) {
        waittointad_time = 0;
        waittointad_time_notouch = InterstitialCadence::kNoTouchSeconds;
        播放插屏();
    }
}

// The first frame with the SDK ready: the timers start over; the banner comes 3 s later, or, on
// the very first start, once the tutorial is done.
void UpBtnsAdManager::WatchSdkReadyForCadence() {
    if (okkkk || !SdkReady()) return;
    okkkk = true;
    播放完激励视频重置插屏时间();
    if (Prefs::HasKey(keys::首次进入游戏加载banner)) {
        Invoke("LoadAndShowBanner", InterstitialCadence::kBannerDelay);
    } else {
        Prefs::SetInt(keys::首次进入游戏加载banner, 1);
        firstOpen = true;
    }
}

// ---- requests ------------------------------------------------------------------------------------

void UpBtnsAdManager::播放插屏() {
    Analytics::DesignEvent("GameInst_ShowChance");
    if (Ads::IsInterstitialReady())
        Ads::ShowInterstitial();
    else
        Ads::LoadInterstitial();
}

void UpBtnsAdManager::LoadAndShowBanner() { Ads::LoadBanner(BannerSize::Smart, BannerPosition::Bottom); }

// ---- notifications -------------------------------------------------------------------------------

void UpBtnsAdManager::SubscribeInterstitialAndBanner() {
    Ads::onInterstitialReady.Add(this, [] { Log::Info("InterstitialAdReadyEvent"); });
    Ads::onInterstitialLoadFailed.Add(
        this, [](const AdError& e) { Log::Info("InterstitialAdLoadFailedEvent " + std::to_string(e.code)); });
    Ads::onInterstitialShowSucceeded.Add(this, [] { Analytics::DesignEvent("GameInst_ShowSuccess"); });
    Ads::onInterstitialShowFailed.Add(this, [this](const AdError& e) {
        展示广告中 = false;
        Time::SetTimeScale(1.0f);
        Analytics::DesignEvent("GameInst_ShowFail", static_cast<double>(e.code));
    });
    Ads::onInterstitialClicked.Add(this, [] { Analytics::DesignEvent("GameInst_Click"); });
    Ads::onInterstitialOpened.Add(this, [this] {
        Time::SetTimeScale(0.0f);
        展示广告中 = true;
    });
    Ads::onInterstitialClosed.Add(this, [this] {
        展示广告中 = false;
        Time::SetTimeScale(1.0f);
        Ads::LoadInterstitial();
    });

    Ads::onBannerLoaded.Add(this, [] {
        Log::Info("BannerAdLoadedEvent");
        Ads::DisplayBanner();
    });
    Ads::onBannerLoadFailed.Add(this, [this](const AdError& e) {
        Log::Info("BannerAdLoadFailedEvent " + std::to_string(e.code));
        LoadAndShowBanner();
    });
    Ads::onBannerClicked.Add(this, [] { Log::Info("BannerAdClickedEvent"); });
    Ads::onBannerScreenPresented.Add(this, [] { Log::Info("BannerAdScreenPresentedEvent"); });
    Ads::onBannerScreenDismissed.Add(this, [] { Log::Info("BannerAdScreenDismissedEvent"); });
    Ads::onBannerLeftApplication.Add(this, [] { Log::Info("BannerAdLeftApplicationEvent"); });
}
