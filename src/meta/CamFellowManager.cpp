// The camera rig: following, the temporary follow with its delayed return, the guide arrow and
// the pointing arrow, each checked once a frame after the avatar has moved.
#include "meta/CamFellowManager.h"

#include "meta/TargetCam.h"
#include "platform/camera.h"

namespace {

// Null, with a warning in the log, when no object has this path. The path forms below pass that
// null straight on, and the methods they call return at once on it, so a wrong path leaves the rig
// as it was.
Transform* FindPath(const std::string& path) {
    GameObject* go = GameObject::Find(path);
    if (!go) Log::Warning("CamFellowManager: no object " + path);
    return go ? go->transform() : nullptr;
}

}  // namespace

void CamFellowManager::Awake() {
    instance = this;
    FollowAvatar();
    // playerTarget stays the avatar for good, whatever the rig follows later, because LateUpdate
    // measures every arrival from it.
    if (GameObject* avatar = GameObject::FindWithTag(PlayerController::kTag)) {
        playerTarget = avatar->transform();
        playerController = avatar->GetComponent<PlayerController>();
        if (playerController) 目标跟随高度 = playerController->跟随高度;
    }
}

void CamFellowManager::OnDestroy() {
    // Clears the shared pointer only if it still names this rig, so a second rig that has taken
    // over in its own Awake is not lost.
    if (instance == this) instance = nullptr;
}

void CamFellowManager::FollowAvatar() {
    if (GameObject* avatar = GameObject::FindWithTag(PlayerController::kTag)) fellowed = avatar->transform();
}

void CamFellowManager::LateUpdate() {
    Transform* t = transform();
    if (fellowed) {
        const Vector3 at = fellowed->position();
        // Only x and z are taken over; the rig keeps its own height, so a target going up or down
        // does not move it vertically.
        t->SetPosition({at.x, t->position().y, at.z});
    }
    if (lookatt && lookatt->activeSelf() && looktarrrr) {
        Transform* arrow = lookatt->transform();
        // The arrow looks at the target's place raised or lowered to its own height, so it turns
        // without tilting. With the target straight above or below there is no direction to look
        // in, and the turn is skipped.
        const Vector3 to = looktarrrr->position();
        const Vector3 from = arrow->position();
        if (Vector3::Distance({to.x, 0, to.z}, {from.x, 0, from.z}) > 0.0001f)
            arrow->LookAt({to.x, from.y, to.z});
    }
    const Transform* avatar = playerTarget.get();
    if (needtarget) {
        // Arrival takes two passes: the branch below destroys the guide arrow but leaves
        // needtarget set, and once curLead reads empty this branch clears the flag and returns the
        // rig to the avatar.
        if (!curLead) {
            needtarget = false;
            FollowAvatar();
        } else if (avatar && Vector3::Distance(avatar->position(), curLead->transform()->position()) <
                                 kArriveDistance) {
            Destroy(curLead.get());
        }
    }
    if (回来显示箭头 && avatar && looktarrrr &&
        Vector3::Distance(avatar->position(), looktarrrr->position()) < kArriveDistance) {
        回来显示箭头 = false;
        if (lookatt) lookatt->SetActive(false);
        looktarrrr = nullptr;
    }
}

void CamFellowManager::Move(float x, float y) {
    if (playerController) playerController->Move(x, y);
}

void CamFellowManager::StopMove() {
    if (playerController) playerController->StopMove();
}

// Has no time limit: the target is kept until FollowAvatar or another follow replaces it. If the
// target carries a PlayerController, the joystick drives that one from now on.
void CamFellowManager::SetFollowTarget(Transform* target, float height) {
    if (!target) return;
    fellowed = target;
    if (auto* controller = target->gameObject()->GetComponent<PlayerController>())
        playerController = controller;
    目标跟随高度 = height;
}

void CamFellowManager::设置临时跟随视角(Transform* target, bool lead, bool arrow, float t) {
    if (!target) return;
    回来显示箭头 = arrow;
    fellowed = target;
    // Drops the timers of an earlier temporary follow, which would otherwise end this one too
    // soon. It has to come before both Invoke calls: with t = 2 the pointing arrow shows after 1 s
    // and BackView runs after 2 s.
    CancelInvoke();
    Invoke("BackView", t);
    if (playerController) {
        // BackView lifts this freeze, so the timer set above must stay paired with it.
        playerController->freeza = true;
        playerController->StopMove2();
    }
    if (lead) {
        if (curLead) Destroy(curLead.get());
        if (GameObject* arrowTemplate = Resources::Load<GameObject>(kGuideArrow)) {
            // Placed 0.3 below the target and under the rig's parent, not the rig, so it stays put
            // while the rig moves.
            curLead = Instantiate(arrowTemplate, target->position() - Vector3{0, 0.3f, 0},
                                  Quaternion::identity(), transform()->parent());
            needtarget = true;
            // What in the arrow faces a camera faces the rig's.
            if (const Camera* cam = GetComponentInChildren<Camera>(true))
                if (auto* face = curLead->GetComponentInChildren<TargetCam>(true))
                    face->target = cam->transform();
        } else {
            Log::Warning(std::string("CamFellowManager: no guide arrow at ") + kGuideArrow);
        }
    }
    if (arrow) {
        looktarrrr = target;
        if (lookatt) lookatt->SetActive(false);
        Invoke("去引导箭头", t * 0.5f);
    }
}

// Ends the timed follow only. A guide arrow already placed stays out until the avatar reaches it.
void CamFellowManager::BackView() {
    FollowAvatar();
    if (playerController) playerController->freeza = false;
}

// Shows the pointing arrow at once, without moving the camera or freezing the avatar. LateUpdate
// hides it on arrival.
void CamFellowManager::引导箭头(Transform* target) {
    if (!target) return;
    looktarrrr = target;
    回来显示箭头 = true;
    if (lookatt) lookatt->SetActive(true);
}

// Only while there is something to point at: the avatar may have arrived before the arrow's turn.
void CamFellowManager::去引导箭头() {
    if (lookatt && looktarrrr) lookatt->SetActive(true);
}

void CamFellowManager::FollowByPath(const std::string& path, float height) {
    SetFollowTarget(FindPath(path), height);
}

void CamFellowManager::TemporaryFollowByPath(const std::string& path, bool lead, bool arrow, float t) {
    设置临时跟随视角(FindPath(path), lead, arrow, t);
}

void CamFellowManager::GuideByPath(const std::string& path) { 引导箭头(FindPath(path)); }

void CamFellowManager::Reflect(TypeBuilder<CamFellowManager>& t) {
    t.Field("目标跟随高度", &CamFellowManager::目标跟随高度)
        .Field("needtarget", &CamFellowManager::needtarget)
        .Field("回来显示箭头", &CamFellowManager::回来显示箭头)
        .Field("fellowed", &CamFellowManager::fellowed)
        .Field("curLead", &CamFellowManager::curLead)
        .Field("lookatt", &CamFellowManager::lookatt)
        .Property("position", [](CamFellowManager* c) { return c->transform()->position(); })
        .Method("Move", &CamFellowManager::Move)
        .Method("StopMove", &CamFellowManager::StopMove)
        .Method("BackView", &CamFellowManager::BackView)
        .Method("去引导箭头", &CamFellowManager::去引导箭头)
        // Targets by object path: "设置临时跟随视角 PATH LEAD ARROW SECONDS".
        .Method("SetFollowTarget", &CamFellowManager::FollowByPath)
        .Method("设置临时跟随视角", &CamFellowManager::TemporaryFollowByPath)
        .Method("引导箭头", &CamFellowManager::GuideByPath);
}

REGISTER_TYPE(CamFellowManager);
