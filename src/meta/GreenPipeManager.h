// The collection showcase: a stand beside the printing line with one collectible item on it,
// fed by the money the line drops through green pipes; each delivery adds to the item's
// progress and materialises it (a dissolve), and at 100 % the item is won at the next quiet
// moment on the line, presented before the camera with a sparkle and its name, and carried to
// its slot on a shelf of the top room. Up to 99 items in four kinds, won in order.
//
// Two layouts, chosen by the start-up option GameOpt5:
// - normal (not 1): a fixed row of shelves in a room seen by a camera that slides from shelf to
//   shelf (arrows), every slot showing its item as a grey shadow until it is won;
// - idle (1): the stand and its pipes stand beside the line, shelves arrive with the rooms of
//   completed build sites (it keeps the idle shelves, IdleShelves) and the player walks the
//   room with the avatar; each won item goes to the first shelf of its kind with a free slot.
// It also owns the way into the top room and back (`去顶层`, `BackToGame`), and tells the
// interstitial cadence when the player is in there (TopRoomPresence).
//
// Stored: "collect_itm_" + n (won) and "collect_itm_putted_" + n (placed) for n = 1 ... 99, the
// money delivered towards the current item ("unlockprogress") and its progress ("prrr"), the
// level whose prices apply ("savelevel") with the items won before it ("needCutNums"), and the
// shelf the normal top room shows ("chelfIndex"). Hears the line's dropped stacks and print
// area through the line's events. One per level scene, reached through `instance`.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "ads/InterstitialCadence.h"
#include "meta/CollectItem.h"
#include "meta/GreenPipe.h"
#include "meta/ItemShelf.h"
#include "meta/UnlockIt.h"
#include "meta/WorldLabel.h"
#include "platform/camera.h"
#include "platform/engine.h"

class GreenPipeManager : public Component, public IdleShelves, public TopRoomPresence {
    COMPONENT(GreenPipeManager)
public:
    static constexpr int kItems = 99;
    static constexpr const char* kStandTag = "展品位置";
    static constexpr const char* kWallTag = "背景墙";
    static constexpr const char* kEntryTag = "gotop";
    static constexpr const char* kLightTag = "Lightt";
    static constexpr const char* kNoPlace = "未获取到相关点位";
    static constexpr const char* kOutOfRange = "超出解锁范围！";

    int curBusyNums = 0;  // pipes carrying money now
    int 每个架子的个数 = 9;
    int 架子总数 = 4;
    static inline GreenPipeManager* instance = nullptr;
    std::vector<Ref<GreenPipe>> greenPipes;  // found under `pipes`
    Ref<WorldLabel> progressText;            // on the board
    Ref<WorldLabel> showNameText;            // the won item's name
    Ref<Transform> 台子;                     // the stand
    Ref<Transform> pipes;
    Ref<GameObject> progreeeBoard;
    Ref<GameObject> unlockEfx;                 // burst on the stand (a sibling of it)
    Ref<Transform> flyposObj;                  // goes before the main camera: where the won item is presented
    Ref<GameObject> topCam, topCam2, idleCam;  // normal room, idle room (presentation), walking
    Ref<GameObject> leftArrow, rightArrow;
    Ref<GameObject> allUI;              // the normal top room's interface
    Ref<GameObject> idleUI;             // the idle room's interface
    Ref<Transform> 物品位置;            // where the current item sits on the stand
    float 管子增加 = 0.2f;              // pipe growth per print row
    float 管子增加h = 0.1f;             // pipe growth per thickness step
    float 向右移动 = 1.0f;              // pipe shift per column
    float 厚度 = 0.01f;                 // pipe lift per thickness step
    Ref<Transform> 展品位置, 背景墙;    // found by tag
    Ref<GameObject> 当前正在解锁物品;   // the item on the stand
    Ref<Transform> flypos;              // the main camera's first child
    Ref<Transform> bulingEfx;           // the sparkle behind the presented item
    Ref<GameObject> outIU;              // the way into the top room (found by tag)
    Ref<GameObject> 当前正在解锁物品1;  // the item being presented
    Ref<Transform> lightt;              // the scene light (found by tag)
    Ref<CollectItem> collectItem;       // the current item's component
    std::int64_t unlokNeed = 0;         // its price
    bool startrot = false;              // the presented item spins
    bool noItem = false;                // no item on the stand
    bool canUnlockNow = false;          // progress complete, waiting for a quiet moment
    bool animing = false;               // a presentation runs
    std::vector<Ref<ItemShelf>> itemShelves;
    Ref<ItemShelf> itemShelfCur;  // the shelf being filled
    bool isInTopRoom = false;
    std::vector<std::int64_t> 价值;  // base price per item of the level
    int m_levelIndex = 1;
    bool isIdle = false;
    Ref<GameObject> idelScene, normalScene;  // the two top rooms
    Ref<GameObject> playerControl;           // the avatar of the idle room
    Ref<GameObject> idleJoyStick;
    Ref<Transform> noposCenter, nopos;  // fallback camera point and slot
    ItemType curItemType = ItemType::鞋子;

    // Scene parts besides those above.
    Ref<GameObject> showcase;                    // the stand, its pipes and board (idle layout)
    Ref<Camera> lineCamera;                      // draws nothing while a top room is shown
    std::vector<Ref<GameObject>> hideWhileOpen;  // more of the line hidden with its interface
    Ref<Transform> idleFollowPoint;              // the walking camera's pivot that drags turn

    // ---- the stand ----
    void 设置当前存储();
    // Puts the first item not yet won on the stand; false when there is none (all won).
    bool 加载最新解锁目标();
    void 做动画(std::int64_t value);
    void 做完了(std::int64_t value);
    void 更新位置(int rows, int columns, int thickness);
    void 刷新解锁进度(float f);
    void 解锁成功();
    // The smallest n in 1 ... 99 not yet won, 0 when every item is.
    static int 获取当前解锁的目标Index();
    // The price of item n on the level whose prices apply.
    std::int64_t 获取当前价值(int n) const;
    // The stand may unlock now: the line is on screen with nothing else going on.
    bool QuietMoment() const;

    // ---- presentation, shelves, top room ----
    Co 开始旋转展示(float t, int cc);
    void 通过idle模式添加架子组(GameObject* room) override;
    bool InTopRoom() const override { return isInTopRoom; }  // the interstitial countdown waits
    void 添加架子(ItemShelf* shelf);
    void 加载架子上本来的物品(ItemShelf* shelf);
    Co 将灰影子加载到架子上();
    void 去顶层();
    void BackToGame();
    Co 回到主游戏();
    void OnLeft();
    void OnRight();
    void 处理顶层按钮UI(bool ok);
    void 处理当前左右按钮();
    void 处理相机移动(float t);
    // The camera point of the shelf that item index m (item number - 1) goes to; null: none.
    Transform* 获取架子center(int m);
    // Its slot; null: none.
    Transform* 获取架子空位置(int m);
    // The first (last) registered shelf of a kind with a free slot.
    ItemShelf* FirstOpenShelf(ItemType kind) const;
    ItemShelf* LastOpenShelf(ItemType kind) const;

    // Resource paths of item n (normal layout: group and place in it) and of an idle shelf's item.
    static std::string ItemPath(int n, int perShelf);
    static std::string IdleItemPath(int group, int p);
    // The factor of a price level: 1, 150, 22500, 3375000 for levels 1 ... 4.
    static std::int64_t LevelFactor(int savelevel);
    // "42.5%": the percentage of a progress fraction with one decimal.
    static std::string ProgressText(float f);
    static bool Won(int n);
    static bool Placed(int n);
    std::int64_t Delivered() const;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    static void Reflect(TypeBuilder<GreenPipeManager>& t);

private:
    void PlaceStand();
    void HearLine();
    void RunPresentation(float t, int cc);
    void PlaceBurst();
    // The line's other parts hidden with its interface (and back); the line's camera off while a
    // top room covers the screen (and on).
    void HideLineParts(bool hidden);
    void LineCamera(bool on);
    void UnlockView(bool unlocked);
    Co ShowRoomInterfaceLater(bool ok);
    void TurnLight(Vector3 euler, float seconds);
    bool standSearched_ = false;
    bool linePartsHidden_ = false;
    bool lineCameraOff_ = false;
    std::uint32_t lineMask_ = 0xffffffffu;
    std::vector<bool> wasShown_;
};
