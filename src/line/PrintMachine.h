// The seal machine: a grid of seal slots over the press. Each slot holds a face value (0 =
// empty) stored under a level-scoped key; the press asks it for the value over each stack.
#pragma once
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/graphics.h"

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

class PrintMachine : public Component {
    COMPONENT(PrintMachine)
public:
    static inline PrintMachine* instance = nullptr;

    static constexpr int kRows = 39;
    static constexpr int kColumns = 19;

    float xrage = 1.0f;
    float zrage = 0.43f;
    Ref<GameObject> 印刷框;        // slot template
    Ref<Transform> 印刷框点位;      // parent of the slots
    Ref<GameObject> 切割框;        // cut-frame template (levels 2, 4)
    Ref<Transform> lev2pos;
    Ref<Transform> level3ShelfPos;
    std::string level3Str = "PrintShelf/Level_3/shelf_";
    std::vector<Ref<MachinePart>> machineParts临时;
    std::vector<int> 面板values临时;
    std::vector<Ref<GameObject>> 第二关切割刀;
    bool merging = false;
    std::string levelMark;
    int m_levelIndex = 1;

    void Awake() override;
    void OnDestroy() override;

    void 根据印刷机模型model(int columns, int rows);
    int 获取当前印章对应的面值value(const Transform* note) const;
    bool 是否满了() const;
    Transform* 获取空位() const;
    void 增加一个面值存储(int v);
    bool 刷新是否可以合成(int top) const;
    int 获取合成后的值(int v) const;

    static std::string SealKey(int row, int column, const std::string& mark);
    // Face index of a value (2 -> 1 ... 50000 -> 14, others 0) and the value of a cash level.
    static int 通过钱面值获取index(int v);
    static int 通过面值等级获取面值(int cashLevel);
    static void Reflect(TypeBuilder<PrintMachine>& t);

private:
    void ClearSlots();
};
