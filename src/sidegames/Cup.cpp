#include "sidegames/Cup.h"

#include "shell/MultiHaptic.h"
#include "sidegames/BallOrCashBag.h"
#include "sidegames/CupChallenge.h"

// A copy of an effect template at the effect point for `seconds`: from the owner's pools, or
// made and destroyed without an owner.
void Cup::Effect(const GameObject* original, float seconds) {
    if (!original || !efxpos) return;
    Transform* parent = transform()->parent();
    if (CupChallenge* owner = cupChallenge1.get()) {
        owner->ShowEffect(original, efxpos->position(), parent, seconds);
        return;
    }
    GameObject* copy = Instantiate(original, efxpos->position(), Quaternion::identity(), parent);
    if (copy) Destroy(copy, seconds);
}

const GameObject* Cup::ReactionEffect(bool right, int n) const {
    if (const CupChallenge* owner = cupChallenge1.get()) return owner->ReactionEffect(right, n);
    return Resources::Load<GameObject>(std::string(right ? "CupChallenge/Right/" : "CupChallenge/Wrong/") +
                                       std::to_string(n));
}

// Also on a reused cup: nothing of its last challenge stays (target, opened, pickable, what it
// covered).
void Cup::Init(CupChallenge* owner) {
    cupChallenge1 = owner;
    正确目标 = false;
    opened = false;
    canClick = false;
    hideball = nullptr;
    anim = GetComponentInChildren<Animator>(true);  // its state started over when the cup was put away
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
    Effect(niceEfx.get(), 3.0f);
    Effect(ReactionEffect(true, Random::Range(1, 4)), 5.0f);
    if (cupChallenge1) cupChallenge1->点对了();
    opened = true;
}

void Cup::ShowWrong() {
    MultiHaptic::HapTic(0);
    Effect(ReactionEffect(false, Random::Range(1, 5)), 5.0f);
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
