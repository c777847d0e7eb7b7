// One cup of the cup challenge. It covers the ball it jumped onto (hideball, a child of the cup
// from then on) and reacts to a press on its collider while it may be picked: it opens (the
// animator's "shake"), and 1.2 s later shows the reaction effect and tells its owner whether
// the pick was right. The controller reuses its cups: Init sets one up afresh.
#pragma once
#include "platform/animation.h"
#include "platform/engine.h"

class CupChallenge;
class BallOrCashBag;

class Cup : public Component {
    COMPONENT(Cup)
public:
    Vector3 initPos{};      // local position when it was set up
    bool 正确目标 = false;  // hides the target
    bool opened = false;
    bool canClick = false;
    Ref<Animator> anim;               // the cup model's, found among the children
    Ref<BallOrCashBag> hideball;      // what the cup covers; none for an empty cup
    Ref<GameObject> niceEfx;          // success effect template
    Ref<Transform> efxpos;            // where the effects appear
    Ref<CupChallenge> cupChallenge1;  // the owning controller

    void Init(CupChallenge* owner);
    void 设定为目标杯子(BallOrCashBag* ball, bool imRightOne);
    void 设置可以点击(bool canclick) { canClick = canclick; }

    // The press on the cup's collider (the controller finds which cup a pointer went down on).
    void OnMouseDown();
    // Opens the cup without a pick: the covered object stays on the table as the cup lifts.
    void Open();
    void ShowRight();
    void ShowWrong();

    static void Reflect(TypeBuilder<Cup>& t);

private:
    void ReleaseBall();
    void Effect(const GameObject* original, float seconds);
    const GameObject* ReactionEffect(bool right, int n) const;
};
