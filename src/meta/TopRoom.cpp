// Opening and closing the top room, and the shelves handed over by completed build sites.
#include "meta/TopRoom.h"

#include <algorithm>

#include "meta/ViewControl.h"
#include "shell/MultiHaptic.h"
#include "shell/SdkInit.h"

namespace {
void Show(const Ref<GameObject>& go, bool on) {
    if (go) go->SetActive(on);
}
}  // namespace

// Asks the option on each call and answers false while there is no SdkInit.
bool TopRoom::IdleLayout() { return SdkInit::instance && SdkInit::instance->GameOpt5 == 1; }

void TopRoom::Awake() {
    instance = this;
    // Completed build sites reach this object through the keeper, so it is set as early as
    // instance and released with it.
    IdleShelves::keeper = this;
}

void TopRoom::OnDestroy() {
    if (instance == this) instance = nullptr;
    if (IdleShelves::keeper == this) IdleShelves::keeper = nullptr;
}

void TopRoom::Start() {
    Show(entry, IdleLayout());
    // If Open has already run, the room must stay visible.
    if (!isInTopRoom) {
        Show(idelScene, false);
        Show(idleUI, false);
    }
}

void TopRoom::Open() {
    // A second pass would record the already hidden objects as hidden and the emptied mask as the
    // line's own, and Close could not bring the line back.
    if (isInTopRoom) return;
    isInTopRoom = true;
    MultiHaptic::HapTic(0);
    wasShown_.clear();
    for (const Ref<GameObject>& go : hideWhileOpen) {
        // Missing objects are recorded too, so that positions in both lists match when Close reads
        // them.
        wasShown_.push_back(go && go->activeSelf());
        Show(go, false);
    }
    if (lineCamera) {
        lineMask_ = lineCamera->cullingMask;
        lineCamera->cullingMask = 0;
    }
    Show(idelScene, true);
    Show(idleUI, true);
    Show(idleJoyStick, true);
    if (ViewControl* view = ViewControl::instance) {
        view->相机跟随点 = followPoint.get();
        view->锁定视角 = false;
    }
}

// Undoes Open, and only after an Open, since the saved mask and states come from there.
void TopRoom::Close() {
    if (!isInTopRoom) return;
    isInTopRoom = false;
    MultiHaptic::HapTic(0);
    if (ViewControl* view = ViewControl::instance) view->锁定视角 = true;
    Show(idleJoyStick, false);
    Show(idleUI, false);
    Show(idelScene, false);
    if (lineCamera) lineCamera->cullingMask = lineMask_;
    // Objects that were hidden before opening stay hidden. One appended to the list while the room
    // was open has no record and is shown.
    for (std::size_t i = 0; i < hideWhileOpen.size(); ++i)
        Show(hideWhileOpen[i], i < wasShown_.size() ? wasShown_[i] : true);
}

void TopRoom::通过idle模式添加架子组(GameObject* room) {
    if (!room) return;
    // A room handed over twice is kept once, so ShelfCount counts distinct rooms.
    const bool known = std::any_of(itemShelves.begin(), itemShelves.end(),
                                   [room](const Ref<GameObject>& r) { return r.get() == room; });
    if (!known) itemShelves.emplace_back(room);
}

void TopRoom::Reflect(TypeBuilder<TopRoom>& t) {
    t.Field("isInTopRoom", &TopRoom::isInTopRoom)
        .Field("itemShelves", &TopRoom::itemShelves)
        .Property("shelves", [](TopRoom* r) { return r->ShelfCount(); })
        .Method("Open", &TopRoom::Open)
        .Method("Close", &TopRoom::Close)
        .Static("IdleLayout", &TopRoom::IdleLayout);
}

REGISTER_TYPE(TopRoom);
