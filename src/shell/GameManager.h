// The mode director of a level scene: switches between the printing line and the two side
// games (cup challenge, count-money game) and runs their cool-downs, owns the tap speed-up and
// its hint, the play-time review prompt, the rate-limited haptic gate, the level jumps and the
// floating cash labels. One per level scene, reached through `instance`.
//
// The side games, the advertising service's reward routing and the line's side-game buttons are
// reached through ShellListeners (empty slots are skipped); the scene fills the object fields,
// and a missing object is skipped too.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "framework/pooling/Poolable.h"
#include "platform/animation.h"
#include "platform/engine.h"
#include "platform/ui.h"

class DollorSpawnMove;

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
    Ref<DollorSpawnMove> dollorSpawnMove;
    Ref<Animator> animCupIcon;  // speed 0 idle, 3.5 wiggle: the cup challenge is back
    Ref<Image> countImg;
    std::vector<std::shared_ptr<Sprite>> countSps;  // 0 locked, 1 unlocked
    Ref<Transform> labelParent;  // where floating labels go (their pool's parent otherwise)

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
    void GoToLevel(int level);
    void EnterCup(bool paid);
    Co ReviewFlow();
    bool AutoClickRuns() const;
    bool TurboRuns() const;
    static bool SdkReady();
};
