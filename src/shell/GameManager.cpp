// The mode director: start-up steps, the per-frame steps in their order, the tap speed-up, the
// side-game entries and exits with their delayed calls, the review flow and the level jumps.
#include "shell/GameManager.h"

#include <cstdio>

#include "framework/pooling/PoolManager.h"
#include "platform/ads.h"
#include "platform/analytics.h"
#include "platform/application.h"
#include "platform/publisher.h"
#include "platform/review.h"
#include "platform/tween.h"
#include "shell/MultiHaptic.h"
#include "shell/SdkInit.h"
#include "shell/Waiting.h"
#include "wallet/KeyRegistry.h"
#include "wallet/MissionCounters.h"
#include "wallet/SaveManager.h"

namespace {

// Scene fields may be left empty, so these helpers skip a null object; the steps below can then
// name every panel without checking each one first.
void Show(const Ref<GameObject>& go, bool on) {
    if (go) go->SetActive(on);
}
// Reads the object's own active flag, not that of its parents; a missing object counts as hidden.
bool Shown(const Ref<GameObject>& go) { return go && go->activeSelf(); }
void SetText(const Ref<Text>& label, std::string text) {
    if (label) label->SetText(std::move(text));
}
// A rewarded video or an interstitial is up.
bool AdOnScreen() { return Ads::IsShowingFullScreen(); }

}  // namespace

// ---- start-up ------------------------------------------------------------------------------------

void GameManager::Awake() {
    // `hapted` is static and outlives the scene, so a lock left by the previous level is cleared
    // here.
    hapted = false;
    tt = 0.05f;
    // Launched straight into a level scene: boot through the loading scene instead.
    if (!SdkInit::instance && !(Application::isHeadless() && SdkInit::headlessLevelsStandAlone)) {
        // Returns before `instance` is taken, and the disabled component runs no per-frame steps
        // while scene 0 loads.
        SceneManager::LoadScene(0);
        SetEnabled(false);
        return;
    }
    Tween::KillAll();
    instance = this;
    Time::SetTargetFrameRate(120);
}

void GameManager::Start() {
    ratesize = RenderScaleFor(Screen::height());
    Application::SetRenderScale(ratesize);
    if (upgradebtns) {
        Vector3 p = upgradebtns->transform()->localPosition();
        p.y = Application::platform() == RuntimePlatform::IPhone ? -17.0f : -85.0f;
        upgradebtns->transform()->SetLocalPosition(p);
    }
    // May still find nothing; AutoClickRuns and TurboRuns then answer false, so the director works
    // without a line.
    if (!dollorSpawnMove) dollorSpawnMove = FindObjectOfType<BoostState>();
    if (countImg && countSps.size() >= 2)
        countImg->sprite = countSps[Prefs::GetInt(keys::unlock50) > 0 ? 1 : 0];
    // 0 means the play-time prompt is still due; 弹出乐观评价 writes 1 and CountPlayTimeForReview stops
    // counting.
    if (!Prefs::HasKey(keys::pingjia_1)) Prefs::SetInt(keys::pingjia_1, 0);
}

void GameManager::OnDestroy() {
    // Clears the pointer only if it is still ours: a director that never took it, or one already
    // replaced, must not wipe out the current one.
    if (instance == this) instance = nullptr;
}

// The limit is exclusive: a height of 3000 is not tall. For example 2532 gives 0.9 on iPhone and
// 0.8 elsewhere, while 3120 gives 0.75 and 0.65.
float GameManager::RenderScaleFor(int screenHeight) {
    bool tall = screenHeight > 3000;
    if (Application::platform() == RuntimePlatform::IPhone) return tall ? 0.75f : 0.9f;
    return tall ? 0.65f : 0.8f;
}

// ---- every frame ---------------------------------------------------------------------------------

void GameManager::Update() {
    // Both deltas are read once, before any step changes the time scale. Cool-downs and the
    // speed-up use real time so that a faster game does not shorten them; the haptic lock, tap
    // hint and review counter use scaled time.
    const float dt = Time::deltaTime();
    const float realDt = Time::unscaledDeltaTime();
    WatchSdkReady();
    GuardStartUpTimeScale(dt);
    CountCupCoolDown(realDt);
    CountCountMoneyCoolDown(realDt);
    ReleaseHapticLock(dt);
    RunSpeedUp(dt, realDt);
    CountPlayTimeForReview(dt);
}

// 1. The SDK became ready: side modes may show.
void GameManager::WatchSdkReady() {
    // `abok` makes this a one-time step: the entry is shown on the first frame the SDK is ready
    // and is not forced visible again afterwards.
    if (abok || !SdkReady()) return;
    abok = true;
    if (SdkInit::instance->IfHaveSpecialMode == 1) Show(付玩法, true);
}

// 2. Start-up guard: the game must not start frozen.
void GameManager::GuardStartUpTimeScale(float dt) {
    if (!showIncomeCold) return;
    if (Time::timeScale() <= 0.0f) Time::SetTimeScale(1.0f);
    // Dividing by the scale turns game time back into real time: 0.032 s at scale 2 counts as
    // 0.016 s. The line above must come first, as it keeps the divisor above zero.
    showtipTime -= dt / Time::timeScale();
    if (showtipTime <= 0.0f) {
        showIncomeCold = false;
        showtipTime = 0.05f;
    }
}

// 3. Cup challenge cool-down (real time).
void GameManager::CountCupCoolDown(float realDt) {
    if (!cupcolding) {
        SetText(text2, "");
        return;
    }
    // The label is written before the subtraction, so a fresh 180 s cool-down starts at "03:00".
    SetText(text2, ToTimeFormat(cupColdtime));
    cupColdtime -= realDt;
    if (cupColdtime <= 0.0f) {
        // The flag drops before the event, so listeners already see the cup as available.
        cupcolding = false;
        cupAvailableAgain.Invoke();
        if (animCupIcon) animCupIcon->speed = 3.5f;
    }
}

// 4. Count-money cool-down (real time): only the video entry meanwhile.
void GameManager::CountCountMoneyCoolDown(float realDt) {
    if (countcolding) {
        SetText(text3, ToTimeFormat(countColdtime));
        countColdtime -= realDt;
        if (countColdtime <= 0.0f) countcolding = false;
        // Testing the free button first means the swap happens once per cool-down instead of on
        // each frame. When the cool-down ends, the branch below swaps the buttons back on the next
        // frame, provided unlock50 is set.
        if (Shown(countGame_freeBtn)) {
            Show(countGame_freeBtn, false);
            Show(countGame_adBtn, true);
        }
    } else if (Prefs::GetInt(keys::unlock50) > 0) {
        SetText(text3, "Play");
        Show(countGame_freeBtn, true);
        Show(countGame_adBtn, false);
        if (countImg && countSps.size() >= 2) countImg->sprite = countSps[1];
        Show(countUnlocV, false);
    }
}

// 5. Haptic lock (game time).
void GameManager::ReleaseHapticLock(float dt) {
    if (!hapted) return;
    tt -= dt;
    if (tt <= 0.0f) {
        // Re-armed for the next pulse: the first lock lasts 0.05 s, later ones 0.1 s of game time,
        // which is only 0.05 real seconds at time scale 2. The countdown moves only while locked.
        tt = 0.1f;
        hapted = false;
    }
}

// 6. Tap speed-up and its hint; the auto-click skill owns the speed while it runs.
void GameManager::RunSpeedUp(float dt, float realDt) {
    // Leaving here also freezes the remaining speed-up and the hint timer until the skill ends.
    if (AutoClickRuns()) return;
    // Back to normal speed unless the turbo skill or an advertisement holds the time scale.
    auto normalSpeed = [this] {
        // This runs on every idle frame, so a time scale set elsewhere is overwritten with 1 on
        // the next one unless the turbo skill, the auto-click skill or an advertisement is active.
        if (!TurboRuns() && !AdOnScreen()) Time::SetTimeScale(1.0f);
    };
    if (speedUping) {
        // Counted in real time: a tap worth 0.4 s lasts 0.4 s on the clock although the game runs
        // at double speed.
        当前剩余增速时长 -= realDt;
        if (当前剩余增速时长 <= 0.0f) {
            当前剩余增速时长 = 0.0f;
            speedUping = false;
            normalSpeed();
        }
        return;
    }
    normalSpeed();
    // The hint invites taps on the line: it waits while a side game is on screen.
    if (taptospeed && !taptospeed->activeSelf() && !cuping && !countgameing) {
        // Scaled time again: 25 s at normal speed, but about 7 real seconds when turbo leaves the
        // scale at 3.5. A side game pauses the count without resetting it.
        tipTime += dt;
        if (tipTime >= 25.0f) {
            tipTime = 0.0f;
            taptospeed->SetActive(true);
            tapHintShown.Invoke();
        }
    }
}

// 7. The play-time review prompt; refused while an ad shows, so it comes back 50 s later.
void GameManager::CountPlayTimeForReview(float dt) {
    if (Prefs::GetInt(keys::pingjia_1) != 0) return;
    gametimess += dt;
    if (gametimess >= 600.0f) {
        // Stepped back before the call, because the call may refuse. If it goes through, the
        // stored flag ends the counting. The literal key passed below has to name the same entry
        // as keys::pingjia_1, which the first line tests.
        gametimess = 550.0f;
        弹出乐观评价("pingjia_1");
    }
}

// ---- haptics and labels --------------------------------------------------------------------------

void GameManager::Haptic(int kind) {
    // Only calls through this gate share the lock. The button handlers below call MultiHaptic
    // directly, so they neither wait for the lock nor start it.
    if (hapted || cuping) return;
    hapted = true;
    MultiHaptic::HapTic(kind);
}

void GameManager::AddCashAndShowUI(Transform* target, const std::string& text) {
    // Dropped during the count-money game, which has its own variant below with another scale,
    // offset and camera.
    if (countgameing || !poolableText || !target) return;
    auto* label =
        Tarnwick::Pooling::PoolManager::Spawn(poolableText.get(), Vector3::zero(), Quaternion::identity());
    if (!label) return;
    // A reused label usually has the right parent already, so it is moved only when the parent
    // differs.
    if (labelParent && label->transform()->parent() != labelParent.get())
        label->transform()->SetParent(labelParent.get(), false);
    // Set on every spawn because both label methods draw on the same template: a reused label may
    // still carry the other method's 0.8.
    label->transform()->SetLocalScale({0.6f, 0.6f, 0.6f});
    if (auto* w = label->GetComponent<Waiting>()) w->Show(target, text, Vector3::zero(), true);
}

void GameManager::AddCashAndShowUI_CountGame(Transform* target, const std::string& text) {
    if (!poolableText || !target) return;
    auto* label =
        Tarnwick::Pooling::PoolManager::Spawn(poolableText.get(), Vector3::zero(), Quaternion::identity());
    if (!label) return;
    if (labelParent && label->transform()->parent() != labelParent.get())
        label->transform()->SetParent(labelParent.get(), false);
    label->transform()->SetLocalScale({0.8f, 0.8f, 0.8f});
    // The note is seen through the count-money game's camera, not the line's.
    Camera* view = countCam ? countCam->GetComponent<Camera>() : nullptr;
    if (auto* w = label->GetComponent<Waiting>())
        w->Show(target, text, Vector3{0.2f, 0.9f, 0.0f}, false, view);
}

// ---- tap to speed up -----------------------------------------------------------------------------

void GameManager::点击加速() {
    // Raised ahead of the checks, so taps that give no speed-up are reported too.
    playfieldTapped.Invoke();
    if (countgameing || AutoClickRuns() || AdOnScreen()) return;
    speedUping = true;
    // Assigned, not added: ten quick taps still leave 0.4 s, so the speed-up ends shortly after
    // the last tap.
    当前剩余增速时长 = 点击单次时长;
    tipTime = 0.0f;
    if (Shown(taptospeed)) taptospeed->SetActive(false);
    // Only sets the scale; RunSpeedUp leaves it alone until the time granted above runs out, then
    // returns it to 1 unless turbo or an advertisement holds it.
    Time::SetTimeScale(TurboRuns() ? 3.5f : 2.0f);
    playerTouched.Invoke();
    MultiHaptic::HapTic(0);
}

// ---- cup challenge -------------------------------------------------------------------------------

void GameManager::GoToCupChallenge() { EnterCup(true); }

void GameManager::GoToCupChallengeFree() { EnterCup(false); }

// Shared by both entries. The paid one needs `allowed`, is charged and waits longer for its
// interface; the free one skips the permission and the charge but still starts a round with the
// same stake.
void GameManager::EnterCup(bool paid) {
    // A scene without the cup challenge has nothing to enter: nothing is paid, the line stays.
    if (!cupGame) {
        Log::Warning("cup challenge: not in this scene, the entry is ignored");
        return;
    }
    CupEntryRequest request;
    request.paid = paid;
    // Listeners fill in the request during this call. With no listener `allowed` stays false, so a
    // paid entry is refused before anything is shown or charged.
    cupEntryRequested.Invoke(request);
    if (paid && !request.allowed) return;
    cupEntered.Invoke(paid);
    if (paid) MultiHaptic::HapTic(0);
    Show(cupCam, true);
    Show(cupGame, true);
    // One price serves as both stake and charge, so the two cannot differ: a request left at 0
    // starts a round of 100 and takes 100 from a paying player.
    const std::int64_t price = request.price > 0 ? request.price : 100;
    cupRoundStarted.Invoke(price);
    if (paid && SaveManager::instance) SaveManager::instance->UpdateMoney(-static_cast<double>(price));
    Show(cutUI, false);
    // The string repeats the method name registered in Reflect, so a rename has to change both.
    // The same holds for the other delayed calls here.
    Invoke("ShowCupU", paid ? 2.0f : 1.1f);
    // Stays set until HideCupScene; meanwhile Haptic is silent and the tap hint does not count.
    cuping = true;
    sideGameShown.Invoke(true);
    if (animCupIcon) animCupIcon->speed = 0.0f;
    if (paid && SdkReady()) Publisher::ReportLevelStarted(2);
    Analytics::DesignEvent("Enter_NewMode");
}

void GameManager::ShowCupU() { Show(cupgameUI, true); }

// First half of the exit: camera and interface go at once and the cool-down starts, while the cup
// scene stays for another 1.2 s. HideCupScene does the rest.
void GameManager::BackToNormalGame() {
    cupcolding = true;
    cupColdtime = 180.0f;
    Show(cupCam, false);
    Show(cupgameUI, false);
    Invoke("HideCupScene", 1.2f);
    if (SdkReady()) Publisher::ReportLevelCompleted(2);
}

// The order matters to listeners: cupSceneHiding is raised while `cuping` is set and the cup
// objects are still active, cupSceneHidden once they are gone and the line's interface is back.
// The mission counter moves here, so a round counts when it is left, not when it is entered.
void GameManager::HideCupScene() {
    cupSceneHiding.Invoke();
    cuping = false;
    Show(cutUI, true);
    Show(cupGame, false);
    cupSceneHidden.Invoke();
    sideGameShown.Invoke(false);
    MissionCounters::Add("m_playcups", 1);
}

// ---- count-money game ----------------------------------------------------------------------------

void GameManager::打开数钱面板() {
    // Refused only on level 1 while unlock50 is not set; on other levels the panel opens even
    // without it.
    if (Prefs::GetInt(keys::unlock50) <= 0 && Prefs::GetInt(keys::Level_map) == 1) return;
    Show(countPanel, true);
    Show(countGame, true);
    MultiHaptic::HapTic(0);
    countMoneyPanelShown.Invoke(true);
    Analytics::DesignEvent("C_CountingMoney");
}

void GameManager::关闭数钱玩法面板() {
    countMoneyPanelShown.Invoke(false);
    Show(countPanel, false);
    MultiHaptic::HapTic(0);
    Show(countGame, false);
}

// Only asks for the video; neither the round nor the cool-down is touched here.
void GameManager::GoToCountMoney_Game_AD() {
    countMoneyVideoRequested.Invoke();
    Analytics::DesignEvent("RV_CountingMoney");
    Analytics::DesignEvent("Enter_CountMoney");
}

void GameManager::GoToCountMoney_Game_Free() {
    // Must run first: closing the panel also hides `countGame`, which is shown again below before
    // the round starts.
    关闭数钱玩法面板();
    countgameing = true;
    Show(数钱btn, false);
    MultiHaptic::HapTic(0);
    Show(countGame, true);
    Show(cutUI, false);
    countMoneyModeChanged.Invoke(true);
    sideGameShown.Invoke(true);
    if (SdkReady()) Publisher::ReportLevelStarted(3);
    Invoke("ShowCountU", 1.2f);
    countMoneyRoundStarted.Invoke();
    Analytics::DesignEvent("Free_CountingMoney");
    Analytics::DesignEvent("Enter_CountMoney");
}

void GameManager::ShowCountU() { Show(countgameUI, true); }

// Mirrors the cup exit: the cool-down starts now and HideCountScene finishes 1.2 s later.
// `countgameing` holds until then, so taps still give no speed-up.
void GameManager::BackToNormalGame_Count() {
    countcolding = true;
    countColdtime = 180.0f;
    Show(countCam, false);
    Show(countgameUI, false);
    Invoke("HideCountScene", 1.2f);
    if (SdkReady()) Publisher::ReportLevelCompleted(3);
}

void GameManager::HideCountScene() {
    Show(countGame, false);
    countgameing = false;
    Show(cutUI, true);
    // Hidden a second time because ShowCountU may fire after a quick exit: entering at 0 s and
    // leaving at 0.5 s shows the interface at 1.2 s, and this call at 1.7 s removes it.
    Show(countgameUI, false);
    countMoneyModeChanged.Invoke(false);
    sideGameShown.Invoke(false);
    MissionCounters::Add("m_playcounts", 1);
}

// ---- review prompt -------------------------------------------------------------------------------

void GameManager::弹出乐观评价(const std::string& key) {
    // Refusing before the key is written keeps the prompt due. Once past this line the key is set
    // even if the review request later fails, so the play-time prompt is not repeated.
    if (AdOnScreen()) return;
    Prefs::SetInt(key, 1);
    StartCoroutine(ReviewFlow());
}

// Asked for directly: it neither checks for an advertisement nor touches the stored key.
void GameManager::OpenReview() { StartCoroutine(ReviewFlow()); }

Co GameManager::ReviewFlow() {
    // The waits capture raw pointers: the frame's own shared pointers keep the operations alive.
    auto request = StoreReview::RequestReviewFlow();
    co_await WaitUntil([op = request.get()] { return op->isDone; });
    // Both are checked because the launch below dereferences `info`; on failure the flow ends with
    // a log line only.
    if (request->error != ReviewErrorCode::NoError || !request->info) {
        Log::Info(std::string("requestFlowOperation:") + ReviewErrorName(request->error));
        co_return;
    }
    auto launch = StoreReview::LaunchReviewFlow(*request->info);
    co_await WaitUntil([op = launch.get()] { return op->isDone; });
    if (launch->error == ReviewErrorCode::NoError) Log::Info("open review over !");
}

// ---- level jumps, privacy ------------------------------------------------------------------------

void GameManager::GoToLevel(int level) {
    Tween::KillAll();
    // Stored before the load, so the new scene already reads its own level. The number is also the
    // scene index: levels 1 to 4 load scenes 1 to 4, and 0 is the loading scene.
    Prefs::SetInt(keys::Level_map, level);
    if (SdkInit::instance) SdkInit::instance->threeLevelNoPop = false;
    SceneManager::LoadScene(level);
    // A second sweep, for tweens started while the load call ran.
    Tween::KillAll();
}

void GameManager::ShowYINSI() {
    MultiHaptic::HapTic(0);
    if (privacyRequested.count() > 0)
        privacyRequested.Invoke();
    else
        Publisher::ShowPrivacySettings();
}

std::string GameManager::ToTimeFormat(float seconds) {
    // Fractions are cut and whole hours dropped: 179.4 gives "02:59" and 3725 gives "02:05".
    int s = static_cast<int>(seconds) % 3600;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d", s / 60, s % 60);
    return buf;
}

// ---- helpers -------------------------------------------------------------------------------------

bool GameManager::AutoClickRuns() const {
    const BoostState* line = dollorSpawnMove.get();
    return line && line->AutoClickRuns();
}
bool GameManager::TurboRuns() const {
    const BoostState* line = dollorSpawnMove.get();
    return line && line->TurboRuns();
}
// Also false when no SdkInit exists, so callers may use `instance` after a true answer.
bool GameManager::SdkReady() { return SdkInit::instance && SdkInit::instance->initok; }

// Names here are plain strings, so renaming a member does not update them. `hapted` is static and
// therefore exposed through a getter, which makes it read-only.
void GameManager::Reflect(TypeBuilder<GameManager>& t) {
    t.Field("ratesize", &GameManager::ratesize)
        .Field("tipTime", &GameManager::tipTime)
        .Field("tt", &GameManager::tt)
        .Field("showtipTime", &GameManager::showtipTime)
        .Field("当前剩余增速时长", &GameManager::当前剩余增速时长)
        .Field("点击单次时长", &GameManager::点击单次时长)
        .Field("cupColdtime", &GameManager::cupColdtime)
        .Field("gametimess", &GameManager::gametimess)
        .Field("countColdtime", &GameManager::countColdtime)
        .Field("taptospeed", &GameManager::taptospeed)
        .Field("speedUping", &GameManager::speedUping)
        .Field("abok", &GameManager::abok)
        .Field("showIncomeCold", &GameManager::showIncomeCold)
        .Field("cupcolding", &GameManager::cupcolding)
        .Field("countcolding", &GameManager::countcolding)
        .Field("cuping", &GameManager::cuping)
        .Field("countgameing", &GameManager::countgameing)
        .Field("text2", &GameManager::text2)
        .Field("text3", &GameManager::text3)
        .Property("hapted", [](GameManager*) { return GameManager::hapted; })
        .Method("Haptic", &GameManager::Haptic)
        .Method("GoToCupChallenge", &GameManager::GoToCupChallenge)
        .Method("GoToCupChallengeFree", &GameManager::GoToCupChallengeFree)
        .Method("BackToNormalGame", &GameManager::BackToNormalGame)
        .Method("HideCupScene", &GameManager::HideCupScene)
        .Method("ShowCupU", &GameManager::ShowCupU)
        .Method("打开数钱面板", &GameManager::打开数钱面板)
        .Method("关闭数钱玩法面板", &GameManager::关闭数钱玩法面板)
        .Method("GoToCountMoney_Game_AD", &GameManager::GoToCountMoney_Game_AD)
        .Method("GoToCountMoney_Game_Free", &GameManager::GoToCountMoney_Game_Free)
        .Method("BackToNormalGame_Count", &GameManager::BackToNormalGame_Count)
        .Method("HideCountScene", &GameManager::HideCountScene)
        .Method("ShowCountU", &GameManager::ShowCountU)
        .Method("点击加速", &GameManager::点击加速)
        .Method("SpeedUping", &GameManager::SpeedUping)
        .Method("弹出乐观评价", &GameManager::弹出乐观评价)
        .Method("OpenReview", &GameManager::OpenReview)
        .Method("回到第一关", &GameManager::回到第一关)
        .Method("回到第二关", &GameManager::回到第二关)
        .Method("回到第三关", &GameManager::回到第三关)
        .Method("回到第四关", &GameManager::回到第四关)
        .Method("ShowYINSI", &GameManager::ShowYINSI)
        .Static("ToTimeFormat", &GameManager::ToTimeFormat)
        .Static("RenderScaleFor", &GameManager::RenderScaleFor);
}

REGISTER_TYPE(GameManager);
