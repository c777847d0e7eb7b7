// The avatar of the top room: walks the ground plane relative to its camera, driven by the
// joystick through the camera rig (CamFellowManager.Move / StopMove), and plays its walk and hold
// animations. The body is moved once per physics step; the back wall keeps it in the room. The
// build sites pay only while it stands still (IsMove false). One per scene, reached through
// `instance`; its object is tagged "玩家", by which the rig and the sites find it.
#pragma once
#include "platform/animation.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/physics.h"

class PlayerController : public Component {
    COMPONENT(PlayerController)
public:
    static inline PlayerController* instance = nullptr;
    static constexpr const char* kTag = "玩家";

    float 跟随高度 = 0.0f;  // follow height, handed to the camera rig
    float speed = 3.5f;     // units per second
    float _horizontalMovement = 0.0f;
    float _verticalMovement = 0.0f;
    Ref<Rigidbody> rigbody;
    Ref<Animator> anim;      // bools "Walk" and "Hold"
    bool freeza = false;     // frozen: no movement at all
    bool move = false;       // the joystick is held
    Ref<Transform> holdPos;  // the hand: carrying while it has children and is active
    Ref<Camera> cam;         // whose orientation gives the directions
    // The back wall: below this local z the avatar is put back on it, at the ground's height.
    float backWallZ = -5.3f;
    float groundY = -0.2f;

    void Move(float horizontal, float vertical);
    void StopMove();
    void StopMove2();
    void SetSit();
    void StopMoveByDrive();
    bool IsMove() const { return move; }

    // The walking direction on the ground for camera axes and joystick inputs: right x h +
    // forward x v, each axis without its vertical part; zero when that leaves nothing.
    static Vector3 GroundDirection(const Vector3& camRight, const Vector3& camForward, float h, float v);

    void Awake() override;
    void FixedUpdate() override;
    void OnDestroy() override;
    static void Reflect(TypeBuilder<PlayerController>& t);

private:
    void Step(float dt);
    void SetWalk(bool on);
};
