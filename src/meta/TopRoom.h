// The top room of the idle layout: a walkable room away from the line with its build sites, the
// avatar and the avatar's camera rig. Opening it hides the line's interface and picture (the
// line's camera draws nothing meanwhile) and shows the room with its own interface (the back
// button and the joystick); drags on the playfield then turn the room's camera. The line offers
// the way in only in the idle layout (start-up option GameOpt5 = 1).
//
// Until the collection showcase exists it keeps the shelf rooms that completed build sites hand
// over (IdleShelves), in the order they come; the showcase takes this over and fills them.
#pragma once
#include <cstdint>
#include <vector>

#include "ads/InterstitialCadence.h"
#include "meta/UnlockIt.h"
#include "platform/camera.h"
#include "platform/engine.h"

class TopRoom : public Component, public IdleShelves, public TopRoomPresence {
    COMPONENT(TopRoom)
public:
    static inline TopRoom* instance = nullptr;

    Ref<GameObject> idelScene;                   // the room (hidden while closed)
    Ref<GameObject> idleUI;                      // its interface: back button, joystick
    Ref<GameObject> idleJoyStick;                // the joystick
    Ref<GameObject> entry;                       // the line's button into the room
    Ref<Camera> lineCamera;                      // draws nothing while the room is open
    Ref<Transform> followPoint;                  // the room camera's pivot that drags turn
    std::vector<Ref<GameObject>> hideWhileOpen;  // the line's interface, its floating labels
    std::vector<Ref<GameObject>> itemShelves;    // shelf rooms handed over, in order
    bool isInTopRoom = false;

    void Open();
    void Close();
    void 通过idle模式添加架子组(GameObject* room) override;
    int ShelfCount() const { return static_cast<int>(itemShelves.size()); }
    bool InTopRoom() const override { return isInTopRoom; }  // the interstitial countdown waits
    // The idle layout is in use (GameOpt5 = 1).
    static bool IdleLayout();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    static void Reflect(TypeBuilder<TopRoom>& t);

private:
    std::uint32_t lineMask_ = 0xffffffffu;
    std::vector<bool> wasShown_;
};
