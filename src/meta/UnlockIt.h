// Build sites of the top room (idle layout): patches of floor that the avatar stands on while
// money flows from the wallet into them in slices, until the price is paid and the site turns
// into the room or object it stands for (`petroom`). The money paid so far is stored after every
// slice under "currBuildValue_" + the site key (the site's id written twice), so leaving the
// site or the game keeps it; a site paid in an earlier run vanishes at start and leaves its room.
// Sites of one group (UnlockBySort) appear one after another.
//
// A completed shelf room (not a decoration) is handed, in the idle layout, to whoever keeps the
// idle shelves (IdleShelves: the collection showcase once it exists, the top room until then);
// sites pay only while one is there.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "meta/PlayerController.h"
#include "meta/UnlockUI.h"
#include "platform/engine.h"
#include "platform/event.h"
#include "wallet/SaveManager.h"

// Where the rooms of completed sites go in the idle layout. A room is handed over at every
// start (sites completed earlier) and when it completes; the keeper finds the room's shelf in it
// and ignores a room it already has. It sets `keeper` while it lives.
class IdleShelves {
public:
    static inline IdleShelves* keeper = nullptr;
    virtual void 通过idle模式添加架子组(GameObject* room) = 0;

protected:
    ~IdleShelves() = default;
};

class UnlockBySort;

class UnlockIt : public Component {
    COMPONENT(UnlockIt)
public:
    bool zhuangshi = false;             // decoration: the room is not handed to the showcase
    std::string savestr;                // the id; written twice at creation, which is the site key
    std::int64_t needValeM = 0;         // price
    int 解锁次数 = 10;                  // slices the price is paid in
    Ref<GameObject> unlockEfx;          // burst template shown at completion
    Ref<GameObject> petroom;            // the room the site turns into (hidden under the site)
    Ref<GameObject> unlockuiTemplate;   // the ground label; its copy at start
    std::int64_t currentNeedValue = 0;  // money still missing, as last computed
    bool unlocking = false;             // the avatar stands inside
    Ref<SaveManager> saveManager;
    float unSpeed = 0.1f;  // seconds between two slices
    float curUnSpeed = 0.0f;
    Ref<UnlockUI> unlockUI;
    Ref<PlayerController> playerController;  // remembered on first contact
    Ref<UnlockBySort> unlockBySort;

    void InitSort(const std::string& suffix);
    void UpdateGroundText();
    void CheckIfUnlockOk(bool init);
    // Money paid into the site so far (an unreadable stored value counts as 0).
    std::int64_t Paid() const;
    const std::string& siteKey() const { return savestr; }
    bool completed() const { return completed_; }
    // The next slice for a price in `slices` slices, with `wallet` in the wallet and `missing`
    // still to pay: a slice, or the rest of the wallet, or what is missing, never less than 1
    // and never more than the wallet or what is missing; 0 with nothing to pay or pay with.
    static std::int64_t Slice(std::int64_t price, int slices, std::int64_t wallet, std::int64_t missing);
    // Pays one slice now (the per-frame payment's step).
    void PayOnce();

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnTriggerEnter(Collider* other) override;
    void OnTriggerExit(Collider* other) override;
    static void Reflect(TypeBuilder<UnlockIt>& t);

private:
    // The key of the money paid in, made once per site id.
    const std::string& SiteKey() const;
    bool completed_ = false;
    mutable std::string key_, keyFor_;
};

// A group of build sites shown one after another: the first one (two with `haveone`) at first,
// one more each time a site of the group completes. The count is stored under `savename`.
class UnlockBySort : public Component {
    COMPONENT(UnlockBySort)
public:
    bool haveone = false;
    std::string savename;
    std::vector<Ref<GameObject>> groupObjects;  // the sites, in order

    // A site completed and the group showed the next one (the scene points the camera at it).
    Event<GameObject*> siteRevealed;

    void UpdateShow();
    void AddOne();
    int Shown() const;

    void Start() override;
    static void Reflect(TypeBuilder<UnlockBySort>& t);
};
