// The seal machine: a grid of seal slots over the press. Each slot holds a face value (0 =
// empty) stored under a level-scoped key; the press asks it for the value over each stack.
// It also merges pairs of equal seals into the next face (with the flight of the merged seal),
// and raises the face of new seals through the cash upgrade and its panel.
// Also here: the slot (`MachinePart`) and the cut frames of levels 2 and 4 with their outline
// pieces (`CoinCutter`, `CoinCutterCheck`).
#pragma once
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine.h"
#include "platform/event.h"
#include "platform/graphics.h"
#include "platform/ui.h"

// One seal slot.
class MachinePart : public Component {
    COMPONENT(MachinePart)
public:
    Ref<SpriteRenderer> spriteRenderer;
    int value = 0;
    int h = 0;  // row, from 1
    int l = 0;  // column, from 1
    std::string pathMark;

    void Init(int v);
    void SetPos(int row, int column);
    static void Reflect(TypeBuilder<MachinePart>& t);
};

// One outline piece of a cut frame. Pieces of neighbouring frames that touch remove each other.
class CoinCutterCheck : public Component {
    COMPONENT(CoinCutterCheck)
public:
    // The pieces' layer: they meet only each other (the scene's layer matrix says so).
    static constexpr int kLayer = 14;

    std::string index;

    void OnTriggerEnter(Collider* other) override;
    static void Reflect(TypeBuilder<CoinCutterCheck>& t);
};

// A cut frame (levels 2, 4): hands its index to its outline pieces.
class CoinCutter : public Component {
    COMPONENT(CoinCutter)
public:
    std::vector<Ref<CoinCutterCheck>> checks;

    void Init(const std::string& index);
    static void Reflect(TypeBuilder<CoinCutter>& t);
};

class PrintMachine : public Component {
    COMPONENT(PrintMachine)
public:
    static inline PrintMachine* instance = nullptr;

    static constexpr int kRows = 39;
    static constexpr int kColumns = 19;
    static constexpr int kMaxCashLevel = 11;  // "addCashLevel" runs 1 ... 11

    // Layout.
    float xrage = 1.0f;
    float zrage = 0.43f;
    Ref<GameObject> 印刷框;     // slot template
    Ref<Transform> 印刷框点位;  // parent of the slots
    Ref<GameObject> 切割框;     // cut-frame template (levels 2, 4)
    Ref<Transform> lev2pos;
    Ref<Transform> level3ShelfPos;
    std::string level3Str = "PrintShelf/Level_3/shelf_";
    std::vector<Ref<MachinePart>> machineParts临时;
    std::vector<int> 面板values临时;
    std::vector<Ref<GameObject>> 第二关切割刀;

    // Merging.
    bool merging = false;
    Ref<GameObject> mixEfx;   // merge effect template
    Ref<GameObject> bornEfx;  // seal-birth effect template

    // Cash upgrade.
    bool waittopopUpCash = false;
    Ref<GameObject> 升级钱面板;
    Ref<GameObject> 升级钱按钮;        // the line's cash-upgrade button (video)
    Ref<GameObject> 升级钱按钮_Gem;    // the panel's gem button
    Ref<GameObject> panelVideoButton;  // the panel's video button
    Ref<Text> upBtnGemText;
    Ref<Image> 面板升级按钮img;
    std::vector<Ref<Image>> updownImgs;                         // current and next face
    std::vector<std::shared_ptr<Sprite>> 所有升级时现实的面值;  // face sprite by cash level - 1
    std::vector<std::shared_ptr<Sprite>> sps;                   // gem button: gems short, gems enough
    int curNeeddd = 0;  // from the gem offers' note-value level prices, step "addCashLevel" - 3

    std::string levelMark;
    int m_levelIndex = 1;

    // A merge set a new highest value ("MaxCashValue" is already stored): the merged seal it
    // came from and the value (the unlock progress bar flies the new note from there).
    Event<Transform*, int> recordReached;

    void Awake() override;
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;

    void 根据印刷机模型model(int columns, int rows);
    int 获取当前印章对应的面值value(const Transform* note) const;
    bool 是否满了() const;
    Transform* 获取空位() const;
    void 增加一个面值存储(int v);
    bool 刷新是否可以合成(int top) const;
    std::vector<MachinePart*> 存在可以合成的(int top);
    int 获取合成后的值(int v) const;

    void 点击合成按钮();
    void AdMix();
    Co RealMixAnim(std::vector<Ref<GameObject>> copies, int v);
    void SetMerging();
    void 弹出涡轮模式();

    void 刷新弹窗(int v);
    void 显示升级钱面板();
    void 当点击不需要升级钱();
    void 当点击升级钱按钮();
    void 当点击升级钱按钮_ByGem();
    void AdBackUpgeadeTheCash();
    void GemBackUpSuccess();
    void 外部刷新gem按钮();

    // The level's top face: two seals of it never merge (500 on level 2, 5000 elsewhere).
    int TopValue() const;
    // Highest "addCashLevel" the cash upgrade leads up to (5 on level 2, 8 elsewhere).
    int CashLevelCap() const;
    // The pair a merge takes from the slot values: i < j with equal values v != 0, v != top;
    // the highest value (first on ties) or the last pair of the walk. {-1, -1} if none.
    static std::pair<int, int> PickPair(const std::vector<int>& values, int top, bool highest);
    // Whether merges take the highest pair: start-up complete and its option GameOpt = 1.
    static bool HighestPairRule();

    static std::string SealKey(int row, int column, const std::string& mark);
    // Face index of a value (2 -> 1 ... 50000 -> 14, others 0) and the value of a cash level.
    static int 通过钱面值获取index(int v);
    static int 通过面值等级获取面值(int cashLevel);
    static void Reflect(TypeBuilder<PrintMachine>& t);

private:
    void HearWallet();
    bool hearsWallet_ = false;
    // The gem offers: the price of the cash upgrade's next step (-1 without offers), and the
    // offer's purchase granted here.
    int GemPrice() const;
    void HearGemOffers();
    void ClearSlots();
    void SetSlot(std::size_t i, int v);  // slot, list value and seal key
    void Effect(GameObject* tpl, const Vector3& at, float scale, float lifetime);
    void StartMerge(const std::vector<MachinePart*>& pair);
    // Steps of RealMixAnim: where the copies meet, the new-record branch, the end of a merge.
    Vector3 MixPoint() const;
    void NewRecord(Transform* from, int v);
    void FinishMerge(int v);

    // Merged seals in flight: each keeps one empty slot for its landing, so a seal bought
    // meanwhile (a rewarded merge clears `merging` before its seal lands) cannot take it.
    int landing_ = 0;
    void Landed();

    // Scratch lists of the layout, kept between calls.
    std::vector<Transform*> scratchTransforms_;
    std::vector<MachinePart*> scratchParts_;
};
