// The avatar: the tutorial keys at its first start, the step on the ground per physics step,
// the back-wall clamp and the walk and hold animations.
#include "meta/PlayerController.h"

#include <cmath>

#include "wallet/KeyRegistry.h"

namespace {

// The vector normalised; shorter than 0.00001 counts as zero.
Vector3 Normalised(const Vector3& v) {
    float length = v.magnitude();
    return length < 0.00001f ? Vector3::zero() : v * (1.0f / length);
}

// The vertical part is dropped before normalising, so a tilted camera still gives a full-length
// axis: a forward of (0, -0.8, 0.6) becomes (0, 0, 1).
Vector3 Flat(const Vector3& v) { return Normalised({v.x, 0.0f, v.z}); }

}  // namespace

Vector3 PlayerController::GroundDirection(const Vector3& camRight, const Vector3& camForward, float h,
                                          float v) {
    // The sum is normalised again, so a diagonal is no faster than a straight walk: h = 1 and v =
    // 1 over perpendicular axes have length 1.41 before and 1 after. For the same reason a
    // half-pushed joystick walks at full speed.
    return Normalised(Flat(camRight) * h + Flat(camForward) * v);
}

void PlayerController::Awake() {
    instance = this;
    if (!rigbody) rigbody = GetComponent<Rigidbody>();
    if (!anim) anim = GetComponentInChildren<Animator>(true);
    // Only a missing key gets 0, so a later start keeps the tutorial progress already stored.
    for (std::string_view key : {keys::unlock_teach, keys::getpic_teach2})
        if (!Prefs::HasKey(key)) Prefs::SetInt(key, 0);
}

void PlayerController::OnDestroy() {
    // Another avatar may have taken the slot in its own Awake; that one must stay.
    if (instance == this) instance = nullptr;
}

void PlayerController::FixedUpdate() {
    if (!freeza) Step(Time::fixedDeltaTime());
}

void PlayerController::Step(float dt) {
    const float h = _horizontalMovement, v = _verticalMovement;
    // The assigned camera comes first, then the main one; with neither, the world axes are used.
    const Camera* view = cam ? cam.get() : Camera::main();
    const Vector3 right = view ? view->transform()->right() : Vector3::right();
    const Vector3 forward = view ? view->transform()->forward() : Vector3::forward();
    const Vector3 direction = GroundDirection(right, forward, h, v);

    Transform* t = transform();
    // Turning needs a direction: without one (no input, or a camera straight above) the avatar
    // keeps its facing.
    if ((h != 0.0f || v != 0.0f) && direction.sqrMagnitude() > 0.0f) t->LookAt(t->position() + direction);
    // With speed 3.5 and a dt of 0.02 the avatar advances 0.07 units.
    const Vector3 to = t->position() + direction * (speed * dt);
    if (rigbody) {
        rigbody->MovePosition(to);
        // Velocity picked up from contacts would otherwise carry the body on beyond the commanded
        // step.
        rigbody->SetVelocity(Vector3::zero());
    } else {
        t->SetPosition(to);
    }
    SetWalk(std::fabs(h) > 0.01f || std::fabs(v) > 0.01f);

    const Vector3 local = t->localPosition();
    // Only the back is bounded, and in the parent's space: a local z of -5.4 becomes -5.3, with x
    // kept.
    if (local.z < backWallZ) t->SetLocalPosition({local.x, groundY, backWallZ});

    if (anim)
        anim->SetBool("Hold",
                      holdPos && holdPos->childCount() > 0 && holdPos->gameObject()->activeInHierarchy());
}

void PlayerController::SetWalk(bool on) {
    if (anim) anim->SetBool("Walk", on);
}

// Only stores the input; the next FixedUpdate acts on it. The values stay in force, so one call
// keeps the avatar walking until StopMove.
void PlayerController::Move(float horizontal, float vertical) {
    _horizontalMovement = horizontal;
    _verticalMovement = vertical;
    move = true;
}

void PlayerController::StopMove() {
    move = false;
    _horizontalMovement = _verticalMovement = 0.0f;
}

// Clears the walk animation at once. After StopMove alone that waits for the next Step, which does
// not come while the avatar is frozen.
void PlayerController::StopMove2() {
    StopMove();
    SetWalk(false);
}

void PlayerController::SetSit() {
    _horizontalMovement = _verticalMovement = 0.0f;
    freeza = true;
    // Step zeroes the velocity but no longer runs once freeza is set, so the body is stopped here.
    if (rigbody) rigbody->SetVelocity(Vector3::zero());
    SetWalk(false);
    move = false;
}

void PlayerController::StopMoveByDrive() {
    // Looked up again here, so the call does not depend on Awake having filled them.
    rigbody = GetComponent<Rigidbody>();
    anim = GetComponentInChildren<Animator>(true);
    _horizontalMovement = _verticalMovement = 0.0f;
    freeza = true;
    if (rigbody) rigbody->SetVelocity(Vector3::zero());
    SetWalk(false);
}

void PlayerController::Reflect(TypeBuilder<PlayerController>& t) {
    t.Field("跟随高度", &PlayerController::跟随高度)
        .Field("speed", &PlayerController::speed)
        .Field("_horizontalMovement", &PlayerController::_horizontalMovement)
        .Field("_verticalMovement", &PlayerController::_verticalMovement)
        .Field("freeza", &PlayerController::freeza)
        .Field("move", &PlayerController::move)
        .Field("backWallZ", &PlayerController::backWallZ)
        .Property("position", [](PlayerController* p) { return p->transform()->position(); })
        .Property("localPosition", [](PlayerController* p) { return p->transform()->localPosition(); })
        .Property("x", [](PlayerController* p) { return p->transform()->localPosition().x; })
        .Property("z", [](PlayerController* p) { return p->transform()->localPosition().z; })
        .Property("facing", [](PlayerController* p) { return p->transform()->forward(); })
        .Property("Walk", [](PlayerController* p) { return p->anim && p->anim->GetBool("Walk"); })
        .Method("Move", &PlayerController::Move)
        .Method("StopMove", &PlayerController::StopMove)
        .Method("StopMove2", &PlayerController::StopMove2)
        .Method("SetSit", &PlayerController::SetSit)
        .Method("StopMoveByDrive", &PlayerController::StopMoveByDrive)
        .Method("IsMove", &PlayerController::IsMove);
}

REGISTER_TYPE(PlayerController);
