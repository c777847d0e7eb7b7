// The showcase's presentation of a won item, its shelves in both layouts (grey shadows of the
// normal room, shelves registered by build sites in the idle room) and the top room's way in and
// out with its cameras, arrows, light turns and interface.
#include "line/DollorSpawnMove.h"
#include "meta/GreenPipeManager.h"
#include "meta/ViewControl.h"
#include "platform/particles.h"
#include "platform/tween.h"
#include "shell/GameManager.h"
#include "shell/MultiHaptic.h"
#include "wallet/KeyRegistry.h"

namespace {

// SetActive is called only when the object's own flag differs, so repeated calls have no effect. A
// null reference is passed over, which lets the callers below work with scene parts that are not
// assigned.
void Show(const Ref<GameObject>& go, bool on) {
    if (go && go->activeSelf() != on) go->SetActive(on);
}
void Show(const Ref<Transform>& t, bool on) {
    if (t && t->gameObject()->activeSelf() != on) t->gameObject()->SetActive(on);
}

void ShowCutUI(bool on) {
    if (GameManager::instance) Show(GameManager::instance->cutUI, on);
}

void RestartParticles(GameObject* go) {
    std::vector<ParticleSystem*> systems;
    go->GetComponentsInChildren(systems, true);
    for (ParticleSystem* ps : systems) ps->Restart();
}

std::string NotFound(const std::string& path) { return "未找到路径为：[" + path + "] 的物品!"; }

constexpr Vector3 kRoomLight{13.256f, 32.531f, 24.777f}, kGameLight{48, 32, 45};
// Distance in local x between neighbouring shelves of the normal room: the camera stands at 0 for
// shelf 1 and at 4.4 for shelf 3.
constexpr float kShelfStep = 2.2f;

}  // namespace

// ---- presentation --------------------------------------------------------------------------------

void GreenPipeManager::RunPresentation(float t, int cc) { StartCoroutine(开始旋转展示(t, cc)); }

// cc is the item number, counted from 1. The waits are matched by hand to the tweens before them:
// 1.6 s covers the 1.02 s move to the shelf's centre, and the last 0.4 s covers the move into the
// slot. Change a tween's length and its wait together.
Co GreenPipeManager::开始旋转展示(float t, int cc) {
    // The reference changes hands before the first wait, so the stand counts as empty from here
    // on; 回到主游戏 tests that field before it loads the next item.
    当前正在解锁物品1 = 当前正在解锁物品.get();
    当前正在解锁物品 = nullptr;
    co_await WaitForSeconds(0.4f);

    GameObject* item = 当前正在解锁物品1.get();
    CollectItem* info = item ? item->GetComponent<CollectItem>() : nullptr;
    if (item && flypos) {
        Transform* it = item->transform();
        it->SetParent(flypos.get(), true);
        Tween::Scale(it, info ? info->展示scale : 0.5f, t);
        Tween::LocalMove(it, Vector3::zero(), t);
        Tween::LocalRotate(it, Vector3::zero(), t);
    }
    // 0.8 * t and 0.2 * t add up to the length of the flight. With t = 1 the sparkle opens 0.8 s
    // after take-off and the name appears at 1.0 s, when the item has arrived.
    co_await WaitForSeconds(0.8f * t);

    if (bulingEfx) {
        bulingEfx->SetLocalScale(Vector3::zero());
        Show(bulingEfx, true);
        RestartParticles(bulingEfx->gameObject());
        Tween::Scale(bulingEfx.get(), 0.1f, 1.0f);
    }
    co_await WaitForSeconds(0.2f * t);

    if (showNameText) {
        Show(showNameText->gameObject(), true);
        showNameText->SetText(info ? info->showName : std::string());
        showNameText->transform()->SetLocalScale(Vector3::zero());
        Tween::Scale(showNameText->transform(), 1.0f, 0.5f);
    }
    startrot = true;
    co_await WaitForSeconds(3.0f);

    // To the top room: the camera on the item's shelf, the item before it.
    startrot = false;
    Show(bulingEfx, false);
    if (showNameText) Show(showNameText->gameObject(), false);
    // The stored shelf number counts from 1. With 9 items per shelf, item 9 gives m = 8 and shelf
    // 1, while item 10 gives m = 9 and shelf 2. It must be stored before 处理相机移动, which reads it
    // back.
    const int m = cc - 1;  // the item's place among all: its shelf and slot
    Prefs::SetInt(keys::chelfIndex, m / std::max(1, 每个架子的个数) + 1);
    if (isIdle) {
        // Chosen before 处理顶层按钮UI(true) runs, because that call hangs the presentation camera on
        // this shelf's centre point.
        itemShelfCur = FirstOpenShelf(curItemType);
        Show(idelScene, true);
        Show(topCam2, true);
    } else {
        处理相机移动(0);
        Show(normalScene, true);
        Show(topCam, true);
    }
    LineCamera(false);
    处理顶层按钮UI(true);
    // In the normal layout this call does more than look up a point: it also selects itemShelfCur
    // and clears the grey shadow from the slot, and the steps below rely on both.
    Transform* center = 获取架子center(m);
    if (!center) {
        Log::Info(kNoPlace);
        center = noposCenter.get();
    }
    item = 当前正在解锁物品1.get();
    if (item && center) {
        Transform* it = item->transform();
        // Stops what is left of the earlier tweens, which would otherwise pull the item against
        // the new move.
        Tween::Kill(it);
        it->SetParent(center, true);
        Tween::LocalMove(it, Vector3::zero(), 1.02f).SetEase(EaseType::SineEaseInOut);
        Tween::LocalRotate(it, Vector3::zero(), 1.02f).SetEase(EaseType::SineEaseInOut);
    }
    // Recorded before the item reaches its slot. The shelf loaders ask for both Won and Placed, so
    // the record does not depend on the rest of this sequence running to its end.
    Prefs::SetInt(keys::CollectPlacedKey(cc), 1);
    co_await WaitForSeconds(1.6f);

    // Into its slot.
    Transform* slot = 获取架子空位置(m);
    item = 当前正在解锁物品1.get();
    info = item ? item->GetComponent<CollectItem>() : nullptr;
    if (item && info) {
        Transform* it = item->transform();
        Tween::Kill(it);
        // Each item carries its own resting pose for either layout. Without a slot it goes to the
        // fallback point, or stays under its present parent if that is unset too.
        if (slot) {
            it->SetParent(slot, true);
            Tween::LocalMove(it, isIdle ? info->pickPOS2 : info->pickPOS, 0.4f);
            Tween::LocalRotate(it, isIdle ? info->IdleSlotAngles() : info->pickROT, 0.4f);
        } else {
            Log::Info(kNoPlace);
            if (nopos) it->SetParent(nopos.get(), true);
            Tween::LocalMove(it, Vector3::zero(), 0.4f);
            Tween::LocalRotate(it, info->pickROT2, 0.4f);
        }
    }
    co_await WaitForSeconds(0.4f);

    当前正在解锁物品1 = nullptr;
    if (isIdle) {
        // Only an item that got a slot is reported to the shelf. curNums is the index 获取架子空位置
        // picked the slot by.
        if (slot)
            if (ItemShelf* shelf = FirstOpenShelf(curItemType)) shelf->上架了(shelf->curNums, true);
        Show(topCam2, false);
        // The player walks the room again, unless it was left meanwhile.
        if (isInTopRoom) {
            Show(playerControl, true);
            Show(idleCam, true);
            Show(idleJoyStick, true);
            UnlockView(true);
        }
        itemShelfCur = nullptr;
    } else if (itemShelfCur) {
        // The place within the shelf, from 0: with 9 per shelf, item 12 has m = 11 and takes place
        // 2.
        itemShelfCur->上架了(m % std::max(1, 每个架子的个数), false);
    }
}

// ---- shelves -------------------------------------------------------------------------------------

ItemShelf* GreenPipeManager::FirstOpenShelf(ItemType kind) const {
    // Shelves fill in the order they were registered; a later shelf of the kind is reached only
    // once the earlier ones are full.
    for (const Ref<ItemShelf>& s : itemShelves)
        if (s && s->itemType == kind && !s->IsFull()) return s.get();
    return nullptr;
}

ItemShelf* GreenPipeManager::LastOpenShelf(ItemType kind) const {
    for (auto it = itemShelves.rbegin(); it != itemShelves.rend(); ++it)
        if (*it && (*it)->itemType == kind && !(*it)->IsFull()) return it->get();
    return nullptr;
}

// The idle layout looks the shelf up by kind and ignores m. The normal layout works from m: with 9
// per shelf, m = 12 means shelf index 1 and slot index 3. A result of null sends the caller to
// noposCenter.
Transform* GreenPipeManager::获取架子center(int m) {
    if (isIdle) {
        ItemShelf* shelf = FirstOpenShelf(curItemType);
        return shelf ? shelf->centerPos.get() : nullptr;
    }
    const int per = std::max(1, 每个架子的个数);
    const int i = m / per;
    itemShelfCur = i >= 0 && i < static_cast<int>(itemShelves.size())
                       ? itemShelves[static_cast<std::size_t>(i)].get()
                       : nullptr;
    if (!itemShelfCur) return nullptr;
    // The slot's grey shadow goes now, ahead of the won item's landing, so that the two do not
    // stand in the same place.
    const int j = m % per;
    if (j >= 0 && j < static_cast<int>(itemShelfCur->shelfpos.size()))
        if (Transform* at = itemShelfCur->shelfpos[static_cast<std::size_t>(j)].get())
            for (Transform* shadow : at->children()) Destroy(shadow->gameObject());
    return itemShelfCur->centerPos.get();
}

Transform* GreenPipeManager::获取架子空位置(int m) {
    if (isIdle) {
        itemShelfCur = FirstOpenShelf(curItemType);
        if (!itemShelfCur) return nullptr;
        // Idle slots are taken from index 0 upwards, so the number of items on the shelf is also
        // the index of the next free slot.
        const int k = itemShelfCur->curNums;
        return k < static_cast<int>(itemShelfCur->shelfpos.size())
                   ? itemShelfCur->shelfpos[static_cast<std::size_t>(k)].get()
                   : nullptr;
    }
    const int per = std::max(1, 每个架子的个数);
    // A shelf already set by 获取架子center is kept and not checked against m, so both calls have to
    // be made for the same item.
    if (!itemShelfCur) {
        const int i = m / per;
        if (i >= 0 && i < static_cast<int>(itemShelves.size()))
            itemShelfCur = itemShelves[static_cast<std::size_t>(i)].get();
    }
    if (!itemShelfCur) return nullptr;
    const int j = m % per;
    return j >= 0 && j < static_cast<int>(itemShelfCur->shelfpos.size())
               ? itemShelfCur->shelfpos[static_cast<std::size_t>(j)].get()
               : nullptr;
}

// Makes one copy per frame, which spreads the loading of a whole room instead of stalling a single
// frame. An entry without a prefab or a slot is skipped without using up a frame.
Co GreenPipeManager::将灰影子加载到架子上() {
    const int per = std::max(1, 每个架子的个数);
    for (int i = 0; i < 架子总数; ++i) {
        for (int j = 0; j < per; ++j) {
            const int n = i * per + j + 1;
            // 1.1 lies past full progress and shows the item complete; -1 lies below zero and
            // leaves it a shadow. An item won but not yet placed also stays a shadow.
            const float value = Won(n) && Placed(n) ? 1.1f : -1.0f;
            const std::string path = IdleItemPath(i + 1, j + 1);
            GameObject* original = Resources::Load<GameObject>(path);
            if (!original) {
                Log::Info(NotFound(path));
                continue;
            }
            ItemShelf* shelf = i < static_cast<int>(itemShelves.size())
                                   ? itemShelves[static_cast<std::size_t>(i)].get()
                                   : nullptr;
            Transform* slot = shelf && j < static_cast<int>(shelf->shelfpos.size())
                                  ? shelf->shelfpos[static_cast<std::size_t>(j)].get()
                                  : nullptr;
            if (!slot) continue;
            GameObject* copy = Instantiate(original, slot, false);
            if (CollectItem* c = copy->GetComponent<CollectItem>()) {
                copy->transform()->SetLocalScale(Vector3::one() * c->展示scale);
                copy->transform()->SetLocalPosition(c->pickPOS);
                copy->transform()->SetLocalRotation(Quaternion::Euler(c->pickROT));
                c->设置当前解锁进度(value);
            }
            co_await EndOfFrame();
        }
    }
}

void GreenPipeManager::通过idle模式添加架子组(GameObject* room) {
    if (room) 添加架子(room->GetComponentInChildren<ItemShelf>(true));
}

void GreenPipeManager::添加架子(ItemShelf* shelf) {
    if (!shelf) return;
    // A shelf registered twice would get its items instantiated twice and counted twice in
    // curNums.
    for (const Ref<ItemShelf>& s : itemShelves)
        if (s.get() == shelf) return;
    itemShelves.emplace_back(shelf);
    加载架子上本来的物品(shelf);
}

void GreenPipeManager::加载架子上本来的物品(ItemShelf* shelf) {
    if (!shelf) return;
    const int slots = static_cast<int>(shelf->shelfpos.size());
    for (int k = 0; k < slots; ++k) {
        // Turns a slot into an item number. With 9 per shelf, 种类标记 2 and a start mark of 1, slot k
        // = 3 gives 3 + 1 + 9 * 1 = 13.
        const int p = k + shelf->idle模式起点标记 + std::max(1, 每个架子的个数) * (shelf->种类标记 - 1);
        if (!(Won(p) && Placed(p))) continue;
        const std::string path = IdleItemPath(shelf->种类标记, p);
        GameObject* original = Resources::Load<GameObject>(path);
        if (!original) {
            Log::Info(NotFound(path));
            continue;
        }
        Transform* slot = shelf->shelfpos[static_cast<std::size_t>(k)].get();
        if (!slot) continue;
        GameObject* copy = Instantiate(original, slot, false);
        if (CollectItem* c = copy->GetComponent<CollectItem>()) {
            copy->transform()->SetLocalScale(Vector3::one() * c->展示scale);
            copy->transform()->SetLocalPosition(c->pickPOS2);
            Tween::LocalRotate(copy->transform(), c->IdleSlotAngles(), 0.4f);
            c->设置当前解锁进度(1.1f);
        }
        // 获取架子空位置 uses this count as the next free index, so placed items have to fill the slots
        // from 0 without gaps.
        ++shelf->curNums;
    }
}

// ---- the top room --------------------------------------------------------------------------------

void GreenPipeManager::HideLineParts(bool hidden) {
    // Hiding twice must not record again: the second pass would find the parts already off and
    // lose which ones were on.
    if (hidden == linePartsHidden_) return;
    linePartsHidden_ = hidden;
    if (hidden) {
        wasShown_.clear();
        for (const Ref<GameObject>& go : hideWhileOpen) {
            wasShown_.push_back(go && go->activeSelf());
            Show(go, false);
        }
        return;
    }
    // Brings back just the parts that were on before. An entry added to the list while it was
    // hidden has no record and is shown.
    for (std::size_t i = 0; i < hideWhileOpen.size(); ++i)
        Show(hideWhileOpen[i], i < wasShown_.size() ? static_cast<bool>(wasShown_[i]) : true);
}

void GreenPipeManager::LineCamera(bool on) {
    // Does nothing when the camera is already in the wanted state. A second switch-off would
    // otherwise save the mask 0, and switching on would then restore a camera that draws nothing.
    if (!lineCamera || on == !lineCameraOff_) return;
    lineCameraOff_ = !on;
    if (on) {
        lineCamera->cullingMask = lineMask_;
    } else {
        lineMask_ = lineCamera->cullingMask;
        lineCamera->cullingMask = 0;
    }
}

void GreenPipeManager::UnlockView(bool unlocked) {
    ViewControl* view = ViewControl::instance;
    if (!view) return;
    // The pivot is handed over before the view unlocks, so the first drag already turns the
    // walking camera. Locking leaves the pivot as it is.
    if (unlocked && idleFollowPoint) view->相机跟随点 = idleFollowPoint.get();
    view->锁定视角 = !unlocked;
}

void GreenPipeManager::TurnLight(Vector3 euler, float seconds) {
    if (!lightt) return;
    // Entering and leaving in quick succession would otherwise leave two turns working on the
    // light at once.
    Tween::Kill(lightt.get());
    Tween::LocalRotate(lightt.get(), euler, seconds);
}

void GreenPipeManager::去顶层() {
    Show(outIU, false);
    MultiHaptic::HapTic(0);
    // Set before 处理顶层按钮UI, whose delayed part shows the interface only while this flag holds.
    isInTopRoom = true;
    ShowCutUI(false);
    HideLineParts(true);
    if (!isIdle) {
        Show(normalScene, true);
        Show(topCam, true);
        LineCamera(false);
        处理顶层按钮UI(false);
        return;
    }
    itemShelfCur = LastOpenShelf(curItemType);
    Show(idelScene, true);
    Show(playerControl, true);
    Show(idleCam, true);
    LineCamera(false);
    UnlockView(true);
    处理顶层按钮UI(false);
}

// ok means that an item is being shelved. In the idle layout it selects the presentation camera
// instead of the walking one; in the normal layout the camera and light do the same either way.
void GreenPipeManager::处理顶层按钮UI(bool ok) {
    if (!isIdle) {
        处理相机移动(0);
        TurnLight(kRoomLight, 0.8f);
    } else if (ok) {
        Show(topCam2, true);
        Transform* point =
            itemShelfCur && itemShelfCur->centerPos ? itemShelfCur->centerPos.get() : noposCenter.get();
        if (topCam2 && point) {
            topCam2->transform()->SetParent(point, false);
            topCam2->transform()->SetLocalPosition(Vector3::zero());
            topCam2->transform()->SetLocalRotation(Quaternion::identity());
        }
    } else {
        Show(idleCam, true);
    }
    StartCoroutine(ShowRoomInterfaceLater(ok));
}

Co GreenPipeManager::ShowRoomInterfaceLater(bool ok) {
    // Slightly longer than the 0.8 s light turn, so the normal room's buttons appear once the
    // light has settled.
    co_await WaitForSeconds(0.9f);
    if (!isInTopRoom) co_return;  // left meanwhile
    if (!isIdle) {
        Show(allUI, true);
        处理当前左右按钮();
        co_return;
    }
    // While an item is shelved the room shows the back button only; the joystick comes with the
    // walk afterwards.
    Show(idleJoyStick, !ok);
    Show(idleUI, true);
}

// With 4 shelves, shelf 1 shows only the right arrow, shelves 2 and 3 show both, and shelf 4 only
// the left. It also slides the camera to the stored shelf, so callers store the new number first.
void GreenPipeManager::处理当前左右按钮() {
    const int index = Prefs::GetInt(keys::chelfIndex, 1);
    if (架子总数 <= 1) {
        Show(leftArrow, false);
        Show(rightArrow, false);
    } else if (index < 2) {
        Show(leftArrow, false);
        Show(rightArrow, true);
    } else {
        Show(leftArrow, true);
        Show(rightArrow, index < 架子总数);
    }
    处理相机移动(0.35f);
}

void GreenPipeManager::处理相机移动(float t) {
    if (!topCam) return;
    Transform* cam = topCam->transform();
    const float x = static_cast<float>(Prefs::GetInt(keys::chelfIndex, 1) - 1) * kShelfStep;
    // A slide still running would overwrite the position set below.
    Tween::Kill(cam);
    if (t <= 0) {
        const Vector3 p = cam->localPosition();
        cam->SetLocalPosition({x, p.y, p.z});
        return;
    }
    Tween::LocalMoveX(cam, x, t).SetEase(EaseType::SineEaseInOut);
}

namespace {
void Punch(const Ref<GameObject>& arrow) {
    if (!arrow) return;
    Transform* t = arrow->transform();
    Tween::Kill(t);
    Tween::NewSequence()
        .Append(Tween::Scale(t, 1.1f, 0.1f))
        .Append(Tween::Scale(t, 0.9f, 0.07f))
        .SetTarget(t);
}
}  // namespace

void GreenPipeManager::OnLeft() {
    Punch(leftArrow);
    Prefs::SetInt(keys::chelfIndex, std::max(1, Prefs::GetInt(keys::chelfIndex, 1) - 1));
    MultiHaptic::HapTic(0);
    处理当前左右按钮();
}

void GreenPipeManager::OnRight() {
    Punch(rightArrow);
    // The inner max keeps the number at 1 even when 架子总数 is 0, since shelf numbers start at 1.
    Prefs::SetInt(keys::chelfIndex, std::min(std::max(1, 架子总数), Prefs::GetInt(keys::chelfIndex, 1) + 1));
    MultiHaptic::HapTic(0);
    处理当前左右按钮();
}

void GreenPipeManager::BackToGame() {
    MultiHaptic::HapTic(0);
    StartCoroutine(回到主游戏());
}

Co GreenPipeManager::回到主游戏() {
    animing = false;
    if (isIdle) {
        Show(idleUI, false);
        Show(idleCam, false);
        Show(topCam2, false);
        Show(idleJoyStick, false);
        UnlockView(false);
    } else {
        Show(allUI, false);
        Show(topCam, false);
        TurnLight(kGameLight, 1.0f);
    }
    // Cleared before the wait, so a pending ShowRoomInterfaceLater gives up instead of opening the
    // room's interface over the line.
    isInTopRoom = false;
    LineCamera(true);
    // The line's camera is already drawing again; the room's scene and the line's interface change
    // over only after this second, which is also the length of the light's turn back.
    co_await WaitForSeconds(1.0f);

    ShowCutUI(true);
    HideLineParts(false);
    if (isIdle) {
        Show(idelScene, false);
        Show(playerControl, false);
    } else {
        Show(normalScene, false);
    }
    Show(outIU, true);
    // The line decides when its way into the room is offered.
    if (DollorSpawnMove::instance) DollorSpawnMove::instance->刷新所有按钮状态();
    // The loading call comes last because it acts: it puts an item on the stand, so it runs only
    // when the stand is empty and no presentation is under way. The burst follows only if an item
    // was found.
    if (!当前正在解锁物品 && !animing && 加载最新解锁目标()) PlaceBurst();
}
