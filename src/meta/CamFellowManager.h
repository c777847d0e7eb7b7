// The camera rig of the top room: keeps itself over the followed object (the avatar, found by
// its tag "玩家", unless something else is followed), relays the joystick to the avatar, and
// guides the player: a temporary follow of another target that freezes the avatar for a while,
// the guide arrow "Others/箭头指引" placed at a target until the avatar reaches it, and the
// pointing arrow on the avatar that turns towards a target. One per scene, reached through
// `instance`.
#pragma once
#include <string>

#include "meta/PlayerController.h"
#include "platform/engine.h"

class CamFellowManager : public Component {
    COMPONENT(CamFellowManager)
public:
    static inline CamFellowManager* instance = nullptr;
    static constexpr const char* kGuideArrow = "Others/箭头指引";
    static constexpr float kArriveDistance = 2.8f;  // the avatar counts as arrived this close

    float 目标跟随高度 = 0.0f;  // target follow height
    Ref<Transform> fellowed;    // followed now
    Ref<PlayerController> playerController;
    Ref<Transform> playerTarget;  // the avatar
    Ref<GameObject> curLead;      // the guide arrow placed in the world
    Ref<Transform> looktarrrr;    // what the pointing arrow turns to
    bool needtarget = false;      // a guide arrow is out
    bool 回来显示箭头 = false;    // show the pointing arrow until the avatar arrives
    Ref<GameObject> lookatt;      // the pointing arrow on the avatar

    // The joystick, held and released.
    void Move(float x, float y);
    void StopMove();
    void SetFollowTarget(Transform* target, float height);
    void 设置临时跟随视角(Transform* target, bool lead, bool arrow, float t);
    void BackView();
    void 引导箭头(Transform* target);
    void 去引导箭头();

    void Awake() override;
    void LateUpdate() override;
    void OnDestroy() override;
    static void Reflect(TypeBuilder<CamFellowManager>& t);

private:
    void FollowAvatar();
    // The console's forms, with object paths for the transforms.
    void FollowByPath(const std::string& path, float height);
    void TemporaryFollowByPath(const std::string& path, bool lead, bool arrow, float t);
    void GuideByPath(const std::string& path);
};
