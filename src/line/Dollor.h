// A note (one sheet or coin) of the printing line. Pooled: the line spawns it blank, the press
// gives it a face, the knife cuts it loose and the cash box lets it fall and returns it.
#pragma once
#include <vector>

#include "framework/core/ISpawnable.h"
#include "framework/pooling/Poolable.h"
#include "platform/engine.h"
#include "platform/graphics.h"
#include "platform/physics.h"

class Dollor : public Component, public Tarnwick::ISpawnable {
    COMPONENT(Dollor)
public:
    // Layers of a note: on the line, as a stack leader, falling into the cash box.
    static constexpr int kLayerLine = 10;
    static constexpr int kLayerLeader = 8;
    static constexpr int kLayerFalling = 11;

    bool isCoin = false;
    int value = 1;
    int 组别厚度 = 1;
    int 组别列宽 = 1;
    int 组别行数 = 1;
    int 切割编号 = 0;
    bool 被印刷了 = false;
    bool dieing = false;
    Ref<Tarnwick::Pooling::Poolable> poolable;
    Ref<MeshRenderer> coinOut;
    Ref<Collider> outColl;
    std::vector<Ref<MeshRenderer>> meshRenderers;  // 0: blank sheet; k >= 1: one face
    int openIndex = 0;
    Ref<BoxCollider> boxCollider;
    Ref<Rigidbody> rig;

    void Awake() override;
    void Init(int thickness, int columnWidth, int rowCount);
    void 被印瞬间(int value, int faceEntry);
    void 设置为触发Leader(int stackIndex);
    void 被切割瞬间(bool free);
    void 马上掉落();
    void 掉落(float seconds, Transform* parent);

    void OnSpawn() override {}
    void OnKill() override;  // back in the pool: blank again, its body switched off

    static void Reflect(TypeBuilder<Dollor>& t);

private:
    void ShowEntry(int index, bool show);
    Rigidbody* EnsureBody(bool kinematic);
    bool HasBody() const;  // a body that is switched on
    void Return();
};
