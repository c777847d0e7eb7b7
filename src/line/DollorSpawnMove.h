// The printing line director: spawns blank paper onto the conveyor, runs the press, the knife
// and the carriages, and credits each printed stack when its leader reaches the cash box. It also
// lays the line out around the stored grid of its level, advances to the next level, prices and
// runs the upgrades and keeps the upgrade buttons' texts and looks, runs the boost skills with
// their offers and grants the rewarded upgrades, and keeps the side games' entrances. One per
// level scene, reached through `instance`.
//
// The component is the front: the fields the scene fills and scripts reach, and the methods by
// their names. The work is delegated to plain classes it holds: PrintCycle (the steps of a
// print; the timed sequences stay here with their waits), LineLayout (stored state, layout,
// camera, level advance), UpgradeButtons (prices, purchases, button states), Boosts (skills,
// offers, rewarded upgrades) and CupEntry (the cup and count-money entrances). What differs
// between levels comes from `rules` (assets/levels/level_N.json).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/pooling/Poolable.h"
#include "line/Boosts.h"
#include "line/CupEntry.h"
#include "line/LevelRules.h"
#include "line/LineLayout.h"
#include "line/ObjectsLinker.h"
#include "line/PrintCycle.h"
#include "line/UpgradeButtons.h"
#include "platform/engine.h"
#include "platform/event.h"
#include "platform/follow_camera.h"
#include "platform/ui.h"
#include "shell/BoostState.h"

class Dollor;
class PrintMachine;

class DollorSpawnMove : public Component, public BoostState {
    COMPONENT(DollorSpawnMove)
public:
    static inline DollorSpawnMove* instance = nullptr;

    // Button indexes of btnImgs as scripts pass them (UpgradeButton in code).
    static constexpr int kMergeButton = static_cast<int>(UpgradeButton::merge),
                         kSealButton = static_cast<int>(UpgradeButton::seal),
                         kSpaceButton = static_cast<int>(UpgradeButton::space),
                         kThicknessButton = static_cast<int>(UpgradeButton::thickness),
                         kNextLevelButton = static_cast<int>(UpgradeButton::nextLevel),
                         kIncomeButton = static_cast<int>(UpgradeButton::income);

    // The level's rules (assets/levels/level_N.json), read when the director is created.
    LevelRules rules;
    // The rules of `level` (those of another level when a script changed it).
    const LevelRules& Rules() const { return rules.level == level ? rules : LevelRules::For(level); }

    PrintCycle cycle;
    LineLayout layout;
    UpgradeButtons buttons;
    Boosts boosts;
    CupEntry cupEntry;

    // Level and layout state.
    int level = 1;
    std::string levelMark;
    float moveSpeed = 1.0f;
    int 印刷列数量 = 1;
    int 印刷行数量 = 2;
    int 印刷高度 = 1;
    int 印刷列数量临时 = 1;
    int 印刷高度临时 = 1;
    int 当前印刷钱的value = 0;
    float 钱长度 = 1.0f;
    float 钱宽度 = 0.43f;
    float 钱高度 = 0.02f;
    float curXindex = 0;
    float curZIndex = 0;

    // The cycle.
    std::vector<Ref<Dollor>> 白纸数量dollors;
    std::vector<Ref<Dollor>> dollors;
    std::vector<std::vector<Ref<Dollor>>> 所有印刷完的钱组;
    std::vector<std::vector<Ref<Dollor>>> 所有准备掉落的钱组;
    bool spawing = true;
    bool printing = false;
    bool cutmoveing = false;
    bool level3Painting = false;
    // Blank paper reached the stop trigger while the drum printed (the belt runs meanwhile): the
    // print that paper asked for starts when this one ends.
    bool stopWhilePrinting = false;
    bool 技能1生效 = false;  // boosts: auto click, income booster, turbo
    bool 技能2生效 = false;
    bool 技能3生效 = false;
    float 切割时长 = 2.0f;
    float dietime = 12.0f;
    int dropNums = 0;
    int checkNums = 0;
    Ref<Tarnwick::Pooling::Poolable> poolableTemplate;

    // Scene parts the cycle moves.
    Ref<Transform> movetrans, printtrans, cuttrans, cuttrans2, dollorPool;
    Ref<Transform> 下压, 下压pa2, 下压pa3;
    Ref<GameObject> tuiq;
    Ref<Transform> level3RotShelf;
    std::vector<float> 第三关传送点;
    Ref<ObjectsLinker> objects;
    Ref<PrintMachine> printMachine;

    // Scene parts the layout places.
    Ref<Transform> 脚本组件, 前边平台, 后边平台, 后边平台cashBox, 传送带, 传送带侧边, 侧边右, 出口, you印刷杆;
    Ref<Transform> 下压pa, 下压gan, mixpos, 隐藏墙体;
    std::vector<Ref<GameObject>> cashBox, cashBoxBuy;  // one per column count
    样式 cuttype = 样式::knife;
    std::vector<float> 长度方面;  // camera distance per space-upgrade count
    Ref<FollowCamera> followCamera;
    float cameraTarget = 0;  // the camera offset's z goal

    // Price lists (scene data).
    std::vector<std::int64_t> 升级厚度花钱2;  // thickness prices by stored-thickness index
    std::vector<std::int64_t> 升级cash2;      // income prices by income-upgrade count

    // Upgrade buttons: images 0 merge, 1 seal, 2 space, 3 thickness, 4 next level, 5 income;
    // price texts 0 merge, 1 seal, 2 space, 3 thickness, 4 income.
    std::vector<Ref<Image>> btnImgs;
    std::vector<std::shared_ptr<Sprite>> btnSps;  // 0 affordable, 1 greyed
    std::vector<Ref<Text>> cashShowText;
    Ref<Text> nextLevelCash, addCashShowText;
    Ref<Text> 增加的具体金额, 具体等级, 具体等级按钮显示;  // the seal-upgrade panel and its button
    Ref<GameObject> mixArrow, addArrow, addMoneyArrow, mixBtnObj;
    Ref<GameObject> nextlevelBtn, missionBtn, addCashBtn, rankBtn, gussBtn, btn2_countMoney, gotop;
    Ref<GameObject> goToLevel2Btn, goToLevel3Btn;
    Ref<CanvasGroup> nextlCanvas;
    bool 可以合成 = false;
    bool runoutoffmoney = false;
    int time2xindex = 2;
    Vector3 defaultBtnSize{1, 1, 1};

    // Boost skills: 1 auto click, 2 income booster, 3 turbo; panels, texts and buttons by k - 1.
    float skillTime = 30.0f;  // seconds a skill runs
    float skill1_time = 0, skill2_time = 0, skill3_time = 0;
    std::vector<Ref<GameObject>> skillTimePanel;  // the running skills' timers
    std::vector<Ref<Text>> skillTimeText;         // "27s"
    std::vector<Ref<GameObject>> skillPopPanels;  // the offer panels
    std::vector<Ref<GameObject>> skillRightBtns;  // the side buttons (entry 0: auto click)
    Ref<GameObject> 自动点击动画;                 // shown while auto click runs
    Ref<GameObject> offlinePanel;                 // no offers while it is open
    bool panelCold = false;                       // the offers' shared cool-down runs
    float panelColdTime = 60.0f;
    int pop1Nums = 0, pop2Nums = 0, pop3Nums = 0;  // offers shown since the scene started
    bool 弹窗看激励 = false;                       // the running video was asked for from an offer

    // The side games' entrances.
    std::vector<Ref<GameObject>> cupBtnsShow;  // the cup button's faces: 0 not yet, 1 the price
    Ref<Image> guessImg;
    std::vector<std::shared_ptr<Sprite>> guessSps;  // 0 cannot play now, 1 can pay
    Ref<Text> cupNeedText;
    bool canPlayCup = false;
    std::int64_t 当前玩一次杯子need = 10000000;  // the price of one cup round
    bool 挑战过此数值的_cupchanllenge = true;    // the price is to be recomputed
    Ref<GameObject> 提示面板;                    // the cup tip panel
    Ref<GameObject> 花钱玩, 广告玩;              // its pay and video buttons
    Ref<Text> needText, total32GetText;          // its price and the possible win
    int huaorFree = 1;                           // the panel's mode: 1 pay, 2 video
    Ref<Transform> btnnnnn;                      // the cup button's holder (the star animation)
    bool starAinm = false;                       // a star animation is under way

    // Statistics the tests and benchmarks read.
    std::int64_t creditedStacks = 0;

    // The moment for one of the boost offers came (展示三种技能面板中的一种 follows): 1 auto
    // click (the director's tap hint), 2 income booster (out of money), 3 turbo (the seal machine).
    Event<int> boostOfferDue;
    // A credited stack's notes have dropped into the cash box, with the stack's total (the
    // collection showcase sends it through its pipes).
    Event<std::int64_t> stackDropped;
    // The layout fitted the camera to a new print area: rows, columns, thickness (the showcase
    // fits its pipes to it).
    Event<int, int, int> printAreaChanged;

    bool AutoClickRuns() const override { return 技能1生效; }
    bool TurboRuns() const override { return 技能3生效; }
    bool AnySkillRuns() const override { return 技能1生效 || 技能2生效 || 技能3生效; }
    bool VideoFromOffer() const override { return 弹窗看激励; }

private:
    void HearWallet();
    void HearDirector();
    void ClaimRewards();
    void HearGemOffers();
    // Console forms of the star animations: the star by its object path ("" for none).
    void AnimStarrAt(const std::string& path);
    void AnimStarr2At(const std::string& path);
    bool hearsWallet_ = false;

public:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // ---- print cycle ----
    Co 产生远端白纸(int extra, bool initial);
    void 生产线向前移动();
    void 切割刀向前移动();
    void 被stop();
    // The stop trigger met blank paper (on the drum, a row of the running print is no stop).
    void PaperAtStop(const Dollor* note);
    Co 印一下钱();
    Co 印一下钱_Rot();
    Co 向前运输印刷完的钱(float delay);
    void 按顺序来切割(float t);
    Co 切割组(float t, int stackIndex, bool firstRow);  // a stack of 所有准备掉落的钱组
    void 掉落同组的钱(int index);
    Co 逐步掉落(int stackIndex, std::string text, float total);
    void 监测是否该更新数值();
    int GetIndexByValue(int value) const;

    // ---- stored state, layout, level advance ----
    void 总体存储Func();
    void 更新相机位置和平台模型_level1();
    void 更新相机位置和平台模型_level2();
    void 更新相机位置和平台模型_level3();
    void 更新相机位置和平台模型_level4();
    void 更新镜头远近(float r);
    void NextLevel();
    // The level shortcut: jump to the next level without paying (shown once it was reached).
    void GoToReachedLevel();

    // ---- prices and upgrades ----
    // The price of a purchase kind 1 ... 6 (see PurchaseKind); other kinds price 100.
    std::int64_t GetCurrentNeedValue(int kind) const;
    std::int64_t Price(PurchaseKind kind) const { return buttons.Price(*this, kind); }
    // Whether money covers a price, and paying it: never below zero, never a negative price.
    bool CanPay(std::int64_t price) const;
    bool Pay(std::int64_t price);
    // What a merge and a seal actually cost: the fixed first prices of level 1, else kinds 1, 2.
    std::int64_t MergePrice() const;
    std::int64_t SealPrice() const;
    void 增加一个现金();
    void 增加空间();
    void 增加厚度();
    void 增加收入();
    void GemBackAddCash();
    void DoBtnSize(int button);
    void 刷新所有按钮状态();
    void 判断是否没钱();
    // Sends "area2:" + count + suffix while early-progress tracking is on (at most six times).
    void TrackProgress(const std::string& suffix);
    // The income booster offer that the out-of-money check schedules.
    void OfferIncomeBooster();
    // An offer moment: announced, then 展示三种技能面板中的一种(k).
    void OfferBoost(int k);
    // Whether a button shows its greyed sprite.
    bool IsGreyed(int button) const;
    // A price as the buttons show it: "$" + the compact number with one digit.
    static std::string PriceText(std::int64_t price);

    // Dwell time of dropped notes for a grid of n notes, and for a grid by its sides.
    static float DwellTime(int n);
    static float GridDwellTime(int columns, int rows, int sheets);
    // The level mark of level-scoped keys: "" on level 1, "_N_" on the others.
    static std::string LevelMark(int level);
    // Space upgrades a level allows; the grid after one more space upgrade.
    static int SpaceLimit(int level);
    static void GrowGrid(int level, int& columns, int& rows);
    // The thickness after one more thickness upgrade, and whether one may still be bought.
    static int NextThickness(int level, int thickness);
    static bool ThicknessOpen(int level, int thickness);
    // Face value of newly bought seals for a cash level (1 outside 2 ... 12).
    static int SealFace(int cashLevel);
    // The level's face scale: 1, 100, 10000, 1000000.
    static std::int64_t FaceScale(int level);

    // ---- boosts and rewarded upgrades ----
    void RvAdBack(int index);
    void RvAdBack_Special(int index);
    Co RealRvAdBack(int index);
    Co RealRvAdBack_Special(int index);
    void 展示三种技能面板中的一种(int k);
    void 开启自动点击侧边按钮();
    void 开启按钮侧边();
    void 通过弹窗看视频(bool fromOffer);
    void 监测是否该开启cup按钮();

    // ---- the side games' entrances ----
    void 刷新cup按钮();
    void 刷新玩一次所需的钱();
    void 点击显示面板();
    void 刷新一次面板();
    void 刷新提示面板上的两个显示数据();
    void 点击开始游戏();
    void 当广告开始游戏();
    void 关闭杯子挑战();
    void 点击关闭了cup面板();
    void 星星动画解锁();
    void AnimStarr(GameObject* star);
    void AnimStarr2(GameObject* star);

    static void Reflect(TypeBuilder<DollorSpawnMove>& t);

    // For the three parts: the layout of the current grid, the level shortcuts, the balance.
    void RunLayout();
    void RefreshShortcuts();
    std::int64_t Money() const;
};
