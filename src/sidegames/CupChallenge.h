// The cup challenge: a shell game of five challenges played for a stake that doubles with every
// pass. It owns the rules (the prize ladder, the cost figures, the coin counts, the layout
// spacing, the shuffles and arcs, the prompt), the timed round flow (set-up, ball and cup
// layout, tap to start, cover, shuffle, picks and reveals, the next-level and result panels,
// the coin shower into the piggy bank, the payout) and its rewarded options (pick again, remove
// one wrong cup, double the prize).
//
// The director enters and leaves: it raises cupRoundStarted (Init with the stake) and
// cupSceneHiding (the piggy bank is emptied); the controller calls it back with
// BackToNormalGame. The scene fills every object field; a missing object is skipped.
//
// Order of a challenge: 开始布局 -> 生成小球或现金堆 -> 生成数量杯子 -> (tap) RealStart ->
// 随机杯子跳过去罩住小球 -> 开始打乱 -> 显示找到球 -> (press on a cup) Cup -> 点对了 / 点错了.
// Waits are scaled game time; delayed calls go by method name (展示看答案按钮, 监测播放插屏).
//
// Cups, balls, cash bags, the reaction effects and the piggy bank's coins come from pools filled
// at start-up and are taken back at the end of a challenge (the coins when the bank is emptied),
// so a round makes no objects once the pools have their size.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/animation.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/follow_camera.h"
#include "platform/ui.h"
#include "sidegames/CupChallengeData.h"
#include "sidegames/ReusePool.h"

class Cup;

class CupChallenge : public Component {
    COMPONENT(CupChallenge)
public:
    static inline CupChallenge* instance = nullptr;

    static constexpr int kChallenges = 5;
    static constexpr const char* kLevelDataPath = "CupChallenge/LevelData/";

    bool testMode = false;           // counts from the fields below, no level data, challenge 1
    bool 扣钱 = false;               // cash-bag variant: the cash bag is the one hidden object
    bool oneBallWhiteColor = false;  // one ball: the colour order is kept (randomIndex[0])
    std::int32_t 杯子数量 = 3;
    std::int32_t 小球数量 = 1;
    std::int32_t 捣乱次数 = 5;
    float 捣乱时间间隔 = 0.1f;
    float 运动快慢 = 0.4f;
    float 杯子遮挡时间 = 0.45f;
    std::vector<Ref<Cup>> cupsAll;          // shuffled: which cup covers which ball, which swap
    std::vector<Ref<GameObject>> ballsAll;  // balls (or the cash bag) in placement order
    std::int32_t rightBallIndex = 0;
    std::int32_t curLevel = 1;                  // 1..5 while playing, 6 once the fifth is passed
    std::int32_t 当前查看答案次数 = 0;          // wrong cups removed in this challenge
    std::int32_t 当前选择次数 = 0;              // wrong picks in this challenge
    std::int64_t allNeedBase = 0;               // the stake of this run
    std::int64_t 当前获得的钱 = 0;              // prize secured by the last pass
    std::vector<Color> colors;                  // ball colours
    std::vector<std::string> colorStr;          // their names, parallel to colors
    std::vector<std::int32_t> randomIndex;      // indices into colors and colorStr
    std::vector<float> camRnage;                // camera depth offset by cup count
    Ref<Transform> 杯子池;                      // parent of cups, balls and the cash bag
    Ref<Transform> pigSpawnPos, pigCashParent;  // the coin shower
    Ref<GameObject> cupTemplate, ballTemplate;

    // ---- interface ----
    Ref<GameObject> topBar;
    Ref<Text> text;  // the prompt, inside tipToFindText
    Ref<Animator> bossAnim;
    Ref<GameObject> tipToFindText, taptostart;
    Ref<GameObject> 胜利失败面板, 下一关面板;
    Ref<GameObject> cashIcon, cryIcon;
    Ref<GameObject> haveMoneyShow, noMoneyShow;
    Ref<GameObject> pigcash;  // coin template
    Ref<GameObject> 移除一个错误;
    Ref<GameObject> 再选一次;
    Ref<FollowCamera> offset;  // the side game's camera offset
    Ref<Text> gameoverOrWinText, 显示输赢的text, 显示过关数量text, 显示获得钱text, 显示双倍领取的钱text;
    Ref<Text> 显示获得钱text_chengg, cost;
    bool clickToStart = false;  // laid out, waiting for the tap
    bool moveing = false;       // cover and shuffle under way (until a pick is judged)
    bool oping = false;         // a pick was judged in this challenge
    Ref<Image> fillTopBar, panrlBar, panrlBar2;
    std::vector<Ref<GameObject>> topX2Showicon, panelX2Showicon, panelX2Showicon2;
    std::vector<Ref<Transform>> 小圆点1, 小圆点2, 小圆点3;
    std::vector<Ref<Image>> topX2ShowImg, panelX2ShowImg;
    std::vector<std::shared_ptr<Sprite>> threeTypeImgs;  // 1: reached step, 2: not yet reached
    std::shared_ptr<CupChallengeData> cupChallengeData;
    Ref<GameObject> curCashBag;
    Ref<Transform> endpos, startpos, parents;  // the fly-to-counter effect on payout

    Ref<Camera> cupCamera;          // shows the table; presses on cups are cast from it
    Ref<RectTransform> cashLabels;  // where the cash bag's price label goes
    // The line's interface that shares the screen (outside the director's cutUI): put away while
    // a run is on screen, back when the director has hidden the cup scene.
    std::vector<Ref<GameObject>> lineInterface;

    // ---- rules ----
    // Prize for passing `lev` challenges: the stake shifted left by lev (lev 1..6), else 100.
    std::int64_t 获取获得数值(int lev) const { return Prize(allNeedBase, lev); }
    // The cost figure shown after `lev` passes.
    std::int32_t 获取花费数值(int lev) const { return Cost(allNeedBase, lev); }
    // Coins of the shower after `lev` passes.
    static std::int32_t 获取获得数值掉落(int lev);
    static std::int64_t Prize(std::int64_t stake, int lev);
    static std::int32_t Cost(std::int64_t stake, int lev);
    static float 通过数量获取杯子间距(int num);
    static float 通过数量获取小球间距(int num);
    // Local x of the i-th of n objects standing in a centred row with spacing s.
    static float RowX(int i, int n, float s);
    // In-place shuffle: each index swaps with a uniformly drawn one.
    template <class T>
    static void OutOfOrder(std::vector<T>& list) {
        const int count = static_cast<int>(list.size());
        if (count < 2) return;
        for (int index = 0; index < count; ++index) {
            int j = Random::Range(0, count);
            if (j != index)
                std::swap(list[static_cast<std::size_t>(index)], list[static_cast<std::size_t>(j)]);
        }
    }
    // Arcs from start to end: a bump of 4 h t (1 - t) on y (Throw) or on z (Throw2).
    static Vector3 Throw(Vector3 start, Vector3 end, float height, float t);
    static Vector3 Throw2(Vector3 start, Vector3 end, float height, float t);
    static std::string Color2Hex(Color color, bool alpha);
    // The prompt for the current target.
    std::string PromptText() const;
    // Camera depth for the current cup count on a screen of this size.
    float CameraDepth(int screenWidth, int screenHeight) const;

    // ---- flow ----
    void Init(std::int64_t need);
    void 开始布局();
    void RealStart();
    void 设置禁止点击();
    void 点对了();
    void 点错了();
    void 展示看答案按钮();
    void 显示再选一次();
    void 监测播放插屏();
    void 当然继续了();
    void 不继续了();
    void 好的();
    void 当点击再选一次杯子();
    void 点击不需要再选一次了();
    void 移除一个错误答案();
    void 再选一次杯子();
    void 当双倍领取回();
    void 清理存钱罐();
    void 更新两个TopBar();
    // The buttons of the remove-one-wrong offer and of the double claim ask for their videos.
    void 点击移除一个错误();
    void 当双倍领取杯子挑战();
    // The delayed payout of a leave (0.9 s after the button).
    void UpdateCashShow();

    // ---- for scripts and tests ----
    // Index in cupsAll of the cup over the target, of the first wrong cup not opened, or -1.
    int RightCup() const;
    int WrongCup() const;
    // Screen point of cup i (pixels, origin bottom-left), -1 when there is no such cup.
    int CupScreenX(int i) const;
    int CupScreenY(int i) const;
    // Presses cup i as a pointer going down on its collider would.
    void PressCup(int i);
    int coinsInBank() const;

    // ---- effects (asked for by the cups) ----
    // The template of the n-th reaction effect of a right (1..3) or wrong (1..4) pick.
    const GameObject* ReactionEffect(bool right, int n) const;
    // A copy of the effect template at a world point under `parent`, taken back after `seconds`
    // or with the challenge.
    void ShowEffect(const GameObject* original, Vector3 at, Transform* parent, float seconds);

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    static void Reflect(TypeBuilder<CupChallenge>& t);

private:
    Co 生成小球或现金堆();
    Co 生成数量杯子();
    Co 随机杯子跳过去罩住小球();
    Co 开始打乱();
    Co 打开正确的杯子();
    Co 打开下一关面板(float wait);
    Co 打开胜利失败面板(bool win, float wait);
    Co 掉落一些钱(int n);
    void 显示找到球();
    void JumpOnto(Cup* cup, GameObject* ball);
    void ClearPool();
    void Leave(std::int64_t money);
    void AskForReview() const;
    void PickFromPointer();
    void FollowFills(float dt);
    void SetCameraDepth();
    void ShowMarkers(int index, bool on);
    bool TouchOverInterface() const;
    void PutAwayLine(bool away);
    Vector2 CupScreenPoint(int i) const;

    void SetUpPools();
    ReusePool& EffectPool(const GameObject* original);
    void GiveBackEffects(bool all);
    void WritePrompt(std::string& out) const;

    std::int64_t payout_ = 0;      // what the delayed payout credits
    std::vector<bool> lineShown_;  // what of lineInterface was shown when it was put away

    static constexpr int kRightEffects = 3, kWrongEffects = 4;
    ReusePool cupPool_, ballPool_, coinPool_;
    ReusePool bagPools_[kChallenges];  // the cash bag of each challenge
    std::vector<ReusePool> effectPools_;
    struct EffectOut {
        std::size_t pool;
        Ref<GameObject> copy;
        double back;  // scaled game time
    };
    std::vector<EffectOut> effectsOut_;
    const GameObject* rightEffects_[kRightEffects] = {};
    const GameObject* wrongEffects_[kWrongEffects] = {};
    std::shared_ptr<CupChallengeData> levelData_[kChallenges];  // read once per challenge
    std::string prompt_;                                        // the prompt's storage, kept
};
