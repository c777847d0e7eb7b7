#include "sidegames/Cup.h"

#include "shell/MultiHaptic.h"
#include "sidegames/BallOrCashBag.h"
#include "sidegames/CupChallenge.h"

namespace {

// A copy of an effect template at a world point, destroyed after `seconds`.
void Effect(const GameObject* original, const Ref<Transform>& at, Transform* parent, float seconds) {
    if (!original || !at) return;
    GameObject* copy = Instantiate(original, at->position(), Quaternion::identity(), parent);
    if (copy) Destroy(copy, seconds);
}

}  // namespace

void Cup::Init(CupChallenge* owner) {
    cupChallenge1 = owner;
    anim = GetComponentInChildren<Animator>(true);
    initPos = transform()->localPosition();
}

void Cup::设定为目标杯子(BallOrCashBag* ball, bool imRightOne) {
    hideball = ball;
    正确目标 = imRightOne;
}

void Cup::OnMouseDown() {
    if (!canClick) return;
    opened = true;
    if (cupChallenge1) cupChallenge1->设置禁止点击();
    MultiHaptic::HapTic(0);
    if (anim) anim->SetTrigger("shake");
    if (正确目标) {
        ReleaseBall();
        Invoke("ShowRight", 1.2f);
    } else {
        Invoke("ShowWrong", 1.2f);
    }
}

void Cup::Open() {
    if (anim) anim->SetTrigger("shake");
    ReleaseBall();
    opened = true;
}

// The covered object no longer moves with the cup.
void Cup::ReleaseBall() {
    if (hideball) hideball->transform()->SetParent(transform()->parent(), true);
}

void Cup::ShowRight() {
    MultiHaptic::HapTic(0);
    Transform* parent = transform()->parent();
    Effect(niceEfx.get(), efxpos, parent, 3.0f);
    Effect(Resources::Load<GameObject>("CupChallenge/Right/" + std::to_string(Random::Range(1, 4))), efxpos,
           parent, 5.0f);
    if (cupChallenge1) cupChallenge1->点对了();
    opened = true;
}

void Cup::ShowWrong() {
    MultiHaptic::HapTic(0);
    Effect(Resources::Load<GameObject>("CupChallenge/Wrong/" + std::to_string(Random::Range(1, 5))), efxpos,
           transform()->parent(), 5.0f);
    if (cupChallenge1) cupChallenge1->点错了();
    opened = true;
}

void Cup::Reflect(TypeBuilder<Cup>& t) {
    t.Field("initPos", &Cup::initPos)
        .Field("正确目标", &Cup::正确目标)
        .Field("opened", &Cup::opened)
        .Field("canClick", &Cup::canClick)
        .Method("OnMouseDown", &Cup::OnMouseDown)
        .Method("ShowRight", &Cup::ShowRight)
        .Method("ShowWrong", &Cup::ShowWrong);
}

REGISTER_TYPE(Cup);
