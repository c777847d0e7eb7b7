// The printing line director: spawns blank paper onto the conveyor, runs the press, the knife
// and the carriages, and credits each printed stack when its leader reaches the cash box.
// One per level scene, reached through `instance`.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "framework/pooling/Poolable.h"
#include "line/ObjectsLinker.h"
#include "platform/engine.h"

class Dollor;
class PrintMachine;

class DollorSpawnMove : public Component {
    COMPONENT(DollorSpawnMove)
public:
    static inline DollorSpawnMove* instance = nullptr;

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

    // Statistics the tests and benchmarks read.
    std::int64_t creditedStacks = 0;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void 总体存储Func();
    Co 产生远端白纸(int extra, bool initial);
    void 生产线向前移动();
    void 切割刀向前移动();
    void 被stop();
    Co 印一下钱();
    Co 印一下钱_Rot();
    Co 向前运输印刷完的钱(float delay);
    void 按顺序来切割(float t);
    Co 切割组(float t, int stackIndex, bool firstRow);  // a stack of 所有准备掉落的钱组
    void 掉落同组的钱(int index);
    Co 逐步掉落(int stackIndex, std::string text, float total);
    void 监测是否该更新数值();
    int GetIndexByValue(int value) const;

    // Dwell time of dropped notes for a grid of n notes.
    static float DwellTime(int n);
    // The level mark of level-scoped keys: "" on level 1, "_N_" on the others.
    static std::string LevelMark(int level);

    static void Reflect(TypeBuilder<DollorSpawnMove>& t);

private:
    int SealValueUnder(Dollor* note) const;
    void TakeBlankBlock(float tolerance);
    void Refill(int threshold, int extraRows);
};
