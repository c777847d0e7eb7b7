// The walking part of a level scene: the playfield's touch surface, and the top room of the idle
// layout with the avatar, its camera rig, the build sites of the level's rules, the room's
// interface (joystick, back button) and the line's button into it.
//
// Where things stand (room units, the room's root at kRoomOrigin): the floor spans x -5.5 ... 5.5
// and z -5.6 ... 5.8 at height -0.2, the back wall behind z -5.6 (the avatar stops at -5.3); the
// camera looks down the room towards the back wall, so the joystick's up walks towards it.
//
// How a shelf registers with a site: a site whose room is a shelf (`room` "shelf", not a
// decoration) hands its room object, when it completes and at every start once completed, to
// IdleShelves::keeper->通过idle模式添加架子组(room) (meta/UnlockIt.h). The room object holds the
// child "ItemShelf" with nine slot transforms "slot_1" ... "slot_9" (three boards of three, left
// to right, bottom board first); the collection showcase finds its shelf there.
#pragma once
#include "line/LevelRules.h"
#include "platform/camera.h"
#include "platform/ui.h"

class TopRoom;
class ViewControl;

namespace avatar_scene {

inline constexpr Vector3 kRoomOrigin{0.0f, -60.0f, 0.0f};
inline constexpr const char* kSiteLabel = "Others/BuildSiteLabel";
inline constexpr const char* kSiteBurst = "Others/BuildSiteBurst";

// Registers the guide arrow "Others/箭头指引", the ground label and the completion burst.
// Idempotent.
void RegisterAll();

// The playfield: a clear element that fills `uiRoot` behind everything else, with ViewControl.
ViewControl* BuildPlayfield(RectTransform* uiRoot);

// What the room hides of the line while it is open.
struct LineParts {
    GameObject* lineInterface = nullptr;  // the line's interface; also gets the room button
    GameObject* cashLabels = nullptr;
    Camera* lineCamera = nullptr;
};

// The top room of `rules`' level, hidden until opened.
TopRoom* BuildTopRoom(const LevelRules& rules, RectTransform* uiRoot, const LineParts& line);

}  // namespace avatar_scene
