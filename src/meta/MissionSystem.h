// Missions: three small missions and one big mission on a panel. A small mission asks for a number
// of actions of one kind (merge seals five times); whatever counts reports through the wallet's
// MissionCounters channel. A finished small mission pays cash or gems, then its slot rests for
// 480 s before the next mission takes it; every fourth finished small mission fills the big
// mission, which pays gems. A rewarded video doubles a payout or ends a slot's rest at once.
// Missions are handed out in the order of the data asset, then at random from its later part.
//
// Cash amounts (an earnings target, a cash reward) are written for the first level's pace and
// grow with the level's face scale, fixed for a slot when its mission is handed out.
// Stored: the counters, the slots' missions, titles, scales and fixed rewards, the big mission's
// progress. Not stored: the rests (closing the game ends them). One per level scene, `instance`.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "meta/MissionData.h"
#include "platform/engine.h"
#include "platform/ui.h"

class MissionSystem : public Component {
    COMPONENT(MissionSystem)
public:
    static inline MissionSystem* instance = nullptr;
    static constexpr float kRestSeconds = 480.0f;

    // The data asset, handed over by the scene; none: the warning at start, and nothing works.
    std::shared_ptr<const MissionData> missionData;
    // The level's face scale (1 on the first level): cash targets and rewards of new missions.
    std::int64_t levelScale = 1;

    int 任务总数 = 18;                                          // missions in the list (set at start)
    int 开始随机Index = 25;                                     // first index of the random range
    bool misCold1 = false, misCold2 = false, misCold3 = false;  // slot resting
    float coldTime1 = 0, coldTime2 = 0, coldTime3 = 0;          // rest left, real seconds
    bool clickCold = false;                                     // claims locked after a double-claim press
    float clickcoldtime = 0;

    // ---- the panel (filled by the scene; every reference optional) ----
    Ref<Transform> startpos, endpos, endpos2, parenttrans;  // fly start, cash and gem targets, parent
    Ref<GameObject> misPanel;
    Ref<GameObject> redDot;  // badge on the mission button
    // Per slot 1 ... 3 at 0 ... 2.
    std::vector<Ref<Text>> titleTexts, valueTexts, progressTexts, restTimeTexts;
    std::vector<Ref<Image>> fillBars, rightImgs;
    std::vector<Ref<GameObject>> timeHidePanels, adrefashBtns;
    std::vector<Ref<Image>> imgss;  // reward icon per slot
    // Per slot 1 ... 4 at 0 ... 3 (4: the big mission).
    std::vector<Ref<Image>> clmbImgs;  // clmb_1 ... clmb_4
    std::vector<Ref<GameObject>> doubleGetBtns, normalgetBtns;
    std::vector<Ref<GameObject>> 点击广告成功后需要立即隐藏的按钮;
    Ref<Text> bigValueText;
    std::vector<Ref<Image>> bigMission4Imgs;  // the four pips
    // Sprite pairs: 0 not done, 1 done; rewards: 0 cash, 1 gem.
    std::vector<std::shared_ptr<Sprite>> clmbSps, rightSps, mis4Sps, gemorcahsSps;
    std::array<Color, 2> textColor{Color{1.0f, 0.88f, 0.35f, 1}, Color{0.55f, 0.85f, 1.0f, 1}};  // cash, gem
    // Where the normal claim button stands while the panel is open: done (room for the double
    // button beside it) or not; the big mission's along X.
    float claimDoneY = 8, claimDoneScale = 0.98f, claimIdleY = -38.3f, claimIdleScale = 1.25f;
    float bigClaimDoneX = -33, bigClaimIdleX = 103;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void 增加数据(const std::string& kind, int value);
    void 打开面板();
    void 关闭面板();
    void 刷新任务();
    void 当领取时(int slot);
    void 当领取双倍时(int slot);
    void 当点击广告(int slot);
    void 当广告重置任务(int slot);
    void 当广告双倍领取(int slot);
    int 获取当前给的金额(int index) const;
    int 当前给的钱_大任务() const;
    static std::string 根据代号获取文本(const std::string& kind, std::int64_t n);
    static std::string ToTimeFormat(float seconds);

    // The counter of slot 1 ... 3 over its target (0 for a free or resting slot).
    float Fill(int slot) const;
    // The target of the mission in slot 1 ... 3 with the slot's scale (0 when it holds none).
    std::int64_t Target(int slot) const;
    bool Resting(int slot) const;

    static void Reflect(TypeBuilder<MissionSystem>& t);

private:
    void 刷新数据();
    void HandOut(int slot);
    int NextIndex(int after) const;
    void Claim(int slot, bool doubled);
    void 展示加钱(std::int64_t amount, bool gem);
    void 设置冷却显示(int slot);
    void EndRest(int slot);
    void ShowSlot(int slot);
    void PlaceClaimButton(int slot, bool done);
    const Missions* MissionIn(int slot) const;
    bool& ColdFlag(int slot);
    float& ColdTime(int slot);
    bool Ready() const { return missionData && !missionData->missions.empty(); }
};
