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
// to right as seen from the front, bottom board first) and the camera point "CenterPos" in front of it; the
// collection showcase puts its ItemShelf there (scenes/showcase_scene.h) and keeps the room's way in and out.
#pragma once
#include <utility>
#include <vector>

#include "line/LevelRules.h"
#include "platform/camera.h"
#include "platform/ui.h"

class ViewControl;

namespace avatar_scene {

// High above the line, where no ray of the line's camera (which looks down) reaches.
inline constexpr Vector3 kRoomOrigin{0.0f, 200.0f, 0.0f};
inline constexpr const char* kSiteLabel = "Others/BuildSiteLabel";
inline constexpr const char* kSiteBurst = "Others/BuildSiteBurst";

// Registers the guide arrow "Others/箭头指引", the ground label and the completion burst.
// Idempotent.
void RegisterAll();

// The playfield: a clear element that fills `uiRoot` behind everything else, with ViewControl.
ViewControl* BuildPlayfield(RectTransform* uiRoot);

// A shelf booth under `room`: carpet, back panel and the child "ItemShelf" with "slot_1" ...
// "slot_9" and "CenterPos" (the same in the normal top room of the showcase).
void BuildShelfBooth(Transform* room);

// The top room's parts that its keeper (the collection showcase) shows and hides.
struct RoomParts {
    GameObject* holder = nullptr;  // "TopRoom", the room's root object
    GameObject* room = nullptr;    // "IdleRoom": floor, walls, sites (hidden while closed)
    GameObject* avatar = nullptr;
    GameObject* camera = nullptr;      // the walking camera
    Transform* followPoint = nullptr;  // its pivot that drags on the floor turn
    GameObject* interface = nullptr;   // "TopRoomUI": the back button and the joystick
    GameObject* joystick = nullptr;
    Button* back = nullptr;
    Button* entry = nullptr;  // the line's button into the room (tagged "gotop"), if it has one
    // The shelf rooms by site, in the order of the level's rules.
    std::vector<std::pair<const LevelRules::BuildSite*, GameObject*>> shelves;
};

// The top room of `rules`' level with its interface under `uiRoot` and the way in on the line's
// interface. The buttons are left to the keeper.
RoomParts BuildTopRoom(const LevelRules& rules, RectTransform* uiRoot, GameObject* lineInterface);

}  // namespace avatar_scene
