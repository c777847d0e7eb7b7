// The mode director of a level scene: switches between the printing line and the two side
// games (cup challenge, count-money game) and runs their cool-downs, owns the tap speed-up and
// its hint, the play-time review prompt, the rate-limited haptic gate, the level jumps and the
// floating cash labels. One per level scene, reached through `instance`.
//
// The subsystems above it (the line, the side games, advertising, the publisher's widgets) hear
// from it through the events below, subscribing in their Start with themselves as owner; it
// calls nothing of theirs. The scene fills the object fields; a missing object is skipped.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/pooling/Poolable.h"
#include "platform/animation.h"
#include "platform/engine.h"
#include "platform/event.h"
#include "platform/ui.h"
#include "shell/BoostState.h"

// Filled in by whoever owns the cup price (the line) when a cup entry is asked for.
struct CupEntryRequest {
    bool paid = false;       // in: the paid entry (the free one skips `allowed`)
    bool allowed = false;    // out: the player can pay for a round now (canPlayCup)
    std::int64_t price = 0;  // out: the price of one round (当前玩一次杯子need); 0 or less: 100
};

class GameManager : public Component {
    COMPONENT(GameManager)
public:
    static inline GameManager* instance = nullptr;

    float ratesize = 1.0f;              // render scale applied at start
    float tipTime = 0.0f;               // scaled seconds since the last tap while the hint is hidden
    float tt = 0.05f;                   // haptic lock time left; the first lock lasts 0.05 s
    float showtipTime = 0.1f;           // start-up time-scale guard countdown
    float 当前剩余增速时长 = 0.0f;      // real seconds of speed-up left
    float 点击单次时长 = 0.4f;          // real seconds granted per tap
    float cupColdtime = 180.0f;         // cup cool-down left, real seconds
    float gametimess = 0.0f;            // scaled play seconds towards the review prompt
    float countColdtime = 180.0f;       // count-money cool-down left, real seconds
    static inline bool hapted = false;  // a gated pulse fired less than the lock time ago

    Ref<GameObject> taptospeed;  // the "tap to speed up" hint
    Ref<GameObject> cupGame, countGame;
    Ref<GameObject> cutUI;  // the printing line's interface
    Ref<GameObject> cupgameUI, countgameUI;
    Ref<GameObject> cupCam, countCam;
    Ref<GameObject> 付玩法;       // side-mode entry, shown once the SDK is ready
    Ref<GameObject> upgradebtns;  // the bar of upgrade buttons
    Ref<GameObject> settingBtn, cashUI, progressBar;
    Ref<GameObject> 数钱btn;     // the count-money entry on the line
    Ref<GameObject> countPanel;  // the count-money offer panel
    Ref<GameObject> countGame_adBtn, countGame_freeBtn;
    Ref<GameObject> countUnlocV;  // lock badge of the count-money entry
    Ref<Transform> infoParent;
    Ref<Transform> mixAnimPool;  // parent of the seal machine's merge animations
    Ref<Transform> mixPos;       // where merged seals fly
    bool speedUping = false;
    bool abok = false;            // the SDK-ready step has run
    bool showIncomeCold = false;  // start-up time-scale guard active
    bool cupcolding = false, countcolding = false;
    bool cuping = false;                            // the cup challenge is on screen
    bool countgameing = false;                      // the count-money game is on screen
    Ref<Text> text2, text3;                         // cup cool-down; count-money cool-down or "Play"
    Ref<Tarnwick::Pooling::Poolable> poolableText;  // the floating cash label template
    Ref<BoostState> dollorSpawnMove;                // the line, for its boost skills
    Ref<Animator> animCupIcon;                      // speed 0 idle, 3.5 wiggle: the cup challenge is back
    Ref<Image> countImg;
    std::vector<std::shared_ptr<Sprite>> countSps;  // 0 locked, 1 unlocked
    Ref<Transform> labelParent;  // where floating labels go (their pool's parent otherwise)

    // ---- what the director announces, in the order of its steps ----
    // A tap on the playfield arrived, before it is judged (the cross-promotion widget counts it).
    Event<> playfieldTapped;
    // The player touched the screen or a button (点击按钮时重置20s插屏倒计时: the interstitial
    // no-touch countdown starts over). Raised by speed-up taps; the line raises it for its buttons.
    Event<> playerTouched;
    // The tap hint appeared after 25 s without a tap (the line pops its auto-click offer).
    Event<> tapHintShown;
    // A cup entry was asked for: the cup price's owner fills in the request.
    Event<CupEntryRequest&> cupEntryRequested;
    // The cup challenge is entered, paid or free (the line hides its cup button, and its tip
    // panel on a free entry).
    Event<bool> cupEntered;
    // A cup round starts with this stake (the cup challenge's Init).
    Event<std::int64_t> cupRoundStarted;
    // The cup scene is being hidden, `cuping` still set (the cup challenge empties its piggy
    // bank, then the line refreshes all its buttons).
    Event<> cupSceneHiding;
    // The cup scene is gone and the line's interface back (the line shows its cup button).
    Event<> cupSceneHidden;
    // The cup cool-down is over (the line allows the cup again and redraws its cup button).
    Event<> cupAvailableAgain;
    // The count-money offer panel opened (true) or closed (false): its preview animation.
    Event<bool> countMoneyPanelShown;
    // The count-money video was asked for (当AD玩数钱游戏 of the advertising service).
    Event<> countMoneyVideoRequested;
    // The count-money game came on screen (true) or left it (false): advertising's countgaming;
    // on false the line shows its count-money button again.
    Event<bool> countMoneyModeChanged;
    // A count-money round starts (the count-money game's Init).
    Event<> countMoneyRoundStarted;
    // A side game (cup challenge or count-money game) came on screen (true) or left it and the
    // line's interface is back (false): controls outside the line's interface step aside.
    Event<bool> sideGameShown;
    // The privacy page was asked for (the privacy button opens it); without a listener the
    // publisher's own page opens.
    Event<> privacyRequested;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // A haptic pulse, at most one per lock time and none during the cup challenge.
    void Haptic(int kind);
    void AddCashAndShowUI(Transform* target, const std::string& text);
    void AddCashAndShowUI_CountGame(Transform* target, const std::string& text);

    void GoToCupChallenge();
    void GoToCupChallengeFree();
    void BackToNormalGame();
    void HideCupScene();
    void ShowCupU();
    void 打开数钱面板();
    void 关闭数钱玩法面板();
    void GoToCountMoney_Game_AD();
    void GoToCountMoney_Game_Free();
    void BackToNormalGame_Count();
    void HideCountScene();
    void ShowCountU();

    void 点击加速();
    bool SpeedUping() const { return speedUping; }
    void 弹出乐观评价(const std::string& key);
    void OpenReview();
    static std::string ToTimeFormat(float seconds);

    void 回到第一关() { GoToLevel(1); }
    void 回到第二关() { GoToLevel(2); }
    void 回到第三关() { GoToLevel(3); }
    void 回到第四关() { GoToLevel(4); }
    void ShowYINSI();

    // The render scale for a screen height on the current platform.
    static float RenderScaleFor(int screenHeight);

    static void Reflect(TypeBuilder<GameManager>& t);

private:
    // The per-frame steps, in their order.
    void WatchSdkReady();
    void GuardStartUpTimeScale(float dt);
    void CountCupCoolDown(float realDt);
    void CountCountMoneyCoolDown(float realDt);
    void ReleaseHapticLock(float dt);
    void RunSpeedUp(float dt, float realDt);
    void CountPlayTimeForReview(float dt);

    void GoToLevel(int level);
    void EnterCup(bool paid);
    Co ReviewFlow();
    bool AutoClickRuns() const;
    bool TurboRuns() const;
    static bool SdkReady();
};
