// The showcase's stand: storage, the item on the stand and its price, deliveries through the
// pipes, progress and its dissolve, the pipes fitted to the print area, and the unlock at the
// first quiet moment. The presentation, the shelves and the top room are in GreenPipeRoom.cpp.
#include "meta/GreenPipeManager.h"

#include <charconv>
#include <cstdio>
#include <limits>

#include "line/DollorSpawnMove.h"
#include "platform/particles.h"
#include "platform/tween.h"
#include "shell/GameManager.h"
#include "shell/MultiHaptic.h"
#include "shell/SdkInit.h"
#include "wallet/KeyRegistry.h"

namespace {

// Accepts an empty reference and leaves an object alone that is already in the wanted state, so it
// can be called every frame.
void Show(const Ref<GameObject>& go, bool on) {
    if (go && go->activeSelf() != on) go->SetActive(on);
}

// The whole text must be a number from 0 up: "12a", "-5", an empty text and one too large for 64
// bits all read as 0, as does a key that was never stored.
std::int64_t ReadMoney(std::string_view key) {
    const std::string text = Prefs::GetString(key, "0");
    std::int64_t v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || v < 0) return 0;
    return v;
}

// Compares with the maximum minus b, because adding first could already overflow. Only the upper
// end is guarded, so b should not be negative; 做完了 clamps it to 0 before calling.
std::int64_t SaturatingAdd(std::int64_t a, std::int64_t b) {
    if (b > 0 && a > std::numeric_limits<std::int64_t>::max() - b)
        return std::numeric_limits<std::int64_t>::max();
    return a + b;
}

}  // namespace

// ---- storage and prices ------------------------------------------------------------------------

bool GreenPipeManager::Won(int n) { return Prefs::GetInt(keys::CollectKey(n)) == 1; }
bool GreenPipeManager::Placed(int n) { return Prefs::GetInt(keys::CollectPlacedKey(n)) == 1; }

std::int64_t GreenPipeManager::Delivered() const { return ReadMoney(keys::unlockprogress); }

void GreenPipeManager::设置当前存储() {
    // The first item's key marks storage that has been set up. Without it every item is set to not
    // won and the progress, level and shelf get their starting values.
    if (!Prefs::HasKey(keys::CollectKey(1))) {
        for (int n = 1; n <= kItems; ++n) Prefs::SetInt(keys::CollectKey(n), 0);
        Prefs::SetString(keys::unlockprogress, "0");
        Prefs::SetFloat(keys::prrr, 0.0f);
        Prefs::SetInt(keys::savelevel, 1);
        Prefs::SetInt(keys::chelfIndex, 1);
    }
    // An item won while its presentation was cut short (the game closed before the item reached
    // its shelf) is placed now: nothing else would ever put it there.
    for (int n = 1; n <= kItems; ++n)
        if (Won(n) && !Placed(n)) Prefs::SetInt(keys::CollectPlacedKey(n), 1);
    // Runs once for each higher level reached. needCutNums then holds the number of items before
    // the current target, so the new level's price list starts at that target: with items 1 to 4
    // won it becomes 4, and item 5 takes the first price.
    if (Prefs::GetInt(keys::savelevel) < m_levelIndex) {
        Prefs::SetInt(keys::savelevel, m_levelIndex);
        Prefs::SetInt(keys::needCutNums, 获取当前解锁的目标Index() - 1);
    }
}

// Items count from 1, so 0 means that all are won. It gives the first item not won, not the number
// of items won.
int GreenPipeManager::获取当前解锁的目标Index() {
    for (int n = 1; n <= kItems; ++n)
        if (Prefs::GetInt(keys::CollectKey(n)) == 0) return n;
    return 0;
}

// Each level from 2 to 4 multiplies prices by another 150: 150, then 150 * 150 = 22500, then
// 3375000. Any other number leaves them as listed.
std::int64_t GreenPipeManager::LevelFactor(int savelevel) {
    switch (savelevel) {
        case 2:
            return 150;
        case 3:
            return 22500;
        case 4:
            return 3375000;
        default:
            return 1;
    }
}

std::int64_t GreenPipeManager::获取当前价值(int n) const {
    // The price is at least 1 on every path, which lets callers divide by it.
    if (价值.empty()) return 1;
    // Counted from the first item of the level's prices; a count outside the list takes its
    // nearest end.
    const long long index = static_cast<long long>(n) - Prefs::GetInt(keys::needCutNums) - 1;
    const std::size_t i = index < 0 ? 0 : std::min(static_cast<std::size_t>(index), 价值.size() - 1);
    const std::int64_t base = std::max<std::int64_t>(1, 价值[i]);
    // With needCutNums 4, item 6 has index 1. If the price there is 2000 and savelevel is 3, the
    // result is 2000 * 22500 = 45000000.
    const std::int64_t factor = LevelFactor(Prefs::GetInt(keys::savelevel));
    // Dividing the maximum by the factor finds an overflow without causing one; such a price stays
    // at the maximum.
    if (base > std::numeric_limits<std::int64_t>::max() / factor)
        return std::numeric_limits<std::int64_t>::max();
    return base * factor;
}

// Turns a running number into shelf and place, both counted from 1: item 7 with 5 per shelf gives
// 6 / 5 + 1 = 2 and 6 % 5 + 1 = 2, so "Items/2/item_2". A shelf size below 1 counts as 1, which
// avoids a division by zero.
std::string GreenPipeManager::ItemPath(int n, int perShelf) {
    if (perShelf < 1) perShelf = 1;
    return "Items/" + std::to_string((n - 1) / perShelf + 1) + "/item_" +
           std::to_string((n - 1) % perShelf + 1);
}

std::string GreenPipeManager::IdleItemPath(int group, int p) {
    return "Items/" + std::to_string(group) + "/item_" + std::to_string(p);
}

// One decimal and no clamping: 0.256 gives "25.6%" and 1.2 gives "120.0%". Rounding can show
// "100.0%" at 0.9996, although the unlock still waits for a full 1.
std::string GreenPipeManager::ProgressText(float f) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f%%", static_cast<double>(f * 100.0f));
    return buffer;
}

// ---- lifecycle ---------------------------------------------------------------------------------

void GreenPipeManager::Awake() {
    // Read first, because 设置当前存储 compares it with the saved level and PlaceStand chooses the
    // wall's place by it.
    m_levelIndex = std::max(1, Prefs::GetInt(keys::Level_map, 1));
    outIU = GameObject::FindWithTag(kEntryTag);
    if (GameObject* light = GameObject::FindWithTag(kLightTag)) lightt = light->transform();
    Camera* main = lineCamera ? lineCamera.get() : Camera::main();
    if (flyposObj && main) {
        flyposObj->SetParent(main->transform(), false);
        flyposObj->SetLocalPosition({0, -0.1f, 2.13f});
        flyposObj->SetLocalRotation(Quaternion::identity());
        // Being the first child matters: further down flypos is taken as the camera's child 0.
        flyposObj->SetAsFirstSibling();
    }
    instance = this;
    IdleShelves::keeper = this;
    // Must run before 加载最新解锁目标, which prices the item from the savelevel and needCutNums settled
    // here.
    设置当前存储();
    greenPipes.clear();
    if (pipes)
        for (Transform* child : pipes->children())
            if (GreenPipe* pipe = child->gameObject()->GetComponent<GreenPipe>())
                greenPipes.emplace_back(pipe);
    if (main && main->transform()->childCount() > 0) {
        flypos = main->transform()->GetChild(0);
        if (flypos->childCount() > 0) bulingEfx = flypos->GetChild(0);
    }
    // Without an SdkInit the normal layout is used.
    isIdle = SdkInit::instance && SdkInit::instance->GameOpt5 == 1;
    加载最新解锁目标();
    if (isIdle) {
        itemShelves.clear();
    } else {
        StartCoroutine(将灰影子加载到架子上());
    }
    Show(showcase, isIdle);
}

// Listens to the line before the rooms are hidden. Without a line nothing is subscribed, and the
// pipes keep the size the scene gave them.
void GreenPipeManager::Start() {
    HearLine();
    // The rooms start hidden; the idle room's own parts (completed build sites) have started by
    // now and handed over their shelves.
    if (!isInTopRoom) {
        Show(idelScene, false);
        Show(normalScene, false);
        Show(topCam, false);
        Show(topCam2, false);
        Show(idleCam, false);
        Show(allUI, false);
        Show(idleUI, false);
    }
}

void GreenPipeManager::OnDestroy() {
    if (instance == this) instance = nullptr;
    if (IdleShelves::keeper == this) IdleShelves::keeper = nullptr;
}

void GreenPipeManager::HearLine() {
    DollorSpawnMove* line = DollorSpawnMove::instance;
    if (!line) return;
    // A dropped stack becomes a delivery, and a changed print area refits the pipes.
    line->stackDropped.Add(this, [this](std::int64_t total) { 做动画(total); });
    line->printAreaChanged.Add(
        this, [this](int rows, int columns, int thickness) { 更新位置(rows, columns, thickness); });
    // The line may have laid itself out before this heard it.
    更新位置(line->印刷行数量, line->印刷列数量临时, line->印刷高度临时);
}

// ---- the item on the stand ---------------------------------------------------------------------

bool GreenPipeManager::加载最新解锁目标() {
    // An item still on the stand is removed before the next is made, so two never stand there
    // together.
    if (当前正在解锁物品) {
        Destroy(当前正在解锁物品.get());
        当前正在解锁物品 = nullptr;
        collectItem = nullptr;
        Prefs::SetString(keys::unlockprogress, "0");
    }
    const int n = 获取当前解锁的目标Index();
    GameObject* original = n > 0 ? Resources::Load<GameObject>(ItemPath(n, 每个架子的个数)) : nullptr;
    CollectItem* item = original ? original->GetComponent<CollectItem>() : nullptr;
    // Reached when every item is won, or when the template is missing or has no CollectItem.
    // noItem then stops deliveries, progress and the unlock, and hides the progress board.
    if (!item) {
        Log::Info(kOutOfRange);
        noItem = true;
        return false;
    }
    GameObject* copy = Instantiate(original, 物品位置.get(), false);
    当前正在解锁物品 = copy;
    collectItem = copy->GetComponent<CollectItem>();
    // Cleared before the progress is refreshed below, since 刷新解锁进度 does nothing while noItem is
    // set.
    noItem = false;
    const std::int64_t price = 获取当前价值(n);
    collectItem->unlockNeed = price;
    unlokNeed = price;
    curItemType = collectItem->itemType;
    copy->transform()->SetLocalPosition(Vector3::zero());
    copy->transform()->SetLocalRotation(Quaternion::identity());
    // The saved fraction is the lasting record, and the money is worked out again from the current
    // price. Half done at a price of 2000 is still half done at 300000, with 150000 delivered.
    const double delivered = static_cast<double>(Prefs::GetFloat(keys::prrr)) * static_cast<double>(price);
    // Converting a double beyond the 64-bit range is undefined, so anything from 9.2e18 up, just
    // under the limit, becomes the maximum. Negative amounts become 0.
    const std::int64_t progress = delivered >= 9.2e18 ? std::numeric_limits<std::int64_t>::max()
                                                      : static_cast<std::int64_t>(std::max(0.0, delivered));
    Prefs::SetString(keys::unlockprogress, std::to_string(progress));
    // If the saved fraction had already reached 1, this sets canUnlockNow again, so an item paid
    // for before the game closed is still unlocked.
    刷新解锁进度(static_cast<float>(static_cast<double>(progress) / static_cast<double>(price)));
    return true;
}

void GreenPipeManager::刷新解锁进度(float f) {
    if (noItem || !collectItem) return;
    // Maps the fraction onto the item's own dissolve range: from -1 to 1, a fraction of 0.5 gives
    // 0. Fractions above 1 are not clamped and go past 显示进度.
    collectItem->设置当前解锁进度(collectItem->底部进度 +
                                  (collectItem->显示进度 - collectItem->底部进度) * f);
    if (progressText) progressText->SetText(ProgressText(f));
    Prefs::SetFloat(keys::prrr, f);
    // Only notes that the item is paid for. Update starts the unlock when QuietMoment allows it.
    if (f >= 1.0f) canUnlockNow = true;
}

// ---- deliveries ---------------------------------------------------------------------------------

void GreenPipeManager::做动画(std::int64_t value) {
    // With every pipe busy or no item on the stand the drop is not delivered, and its value is not
    // queued for later.
    if (curBusyNums >= static_cast<int>(greenPipes.size()) || noItem) return;
    for (const Ref<GreenPipe>& pipe : greenPipes) {
        if (!pipe || pipe->busy) continue;
        // The first free pipe takes the whole value. The count goes up here and down again in 做完了,
        // so the two must stay paired.
        pipe->DoIt(value);
        ++curBusyNums;
        return;
    }
}

void GreenPipeManager::做完了(std::int64_t value) {
    // Counted down even when there is no item, or pipes that arrive after an unlock would count as
    // busy for good.
    curBusyNums = std::max(0, curBusyNums - 1);
    // Money that arrives after the item has been won is not booked towards the next one.
    if (noItem) return;
    if (台子) {
        // Stops a pulse still running and restores the scale, so deliveries close together do not
        // start from a half-grown stand. The pulse takes 0.14 s.
        Tween::Kill(台子.get());
        台子->SetLocalScale(Vector3::one());
        Tween::NewSequence()
            .Append(Tween::Scale(台子.get(), Vector3{1.1f, 1.0f, 1.1f}, 0.08f))
            .Append(Tween::Scale(台子.get(), 1.0f, 0.06f))
            .SetRealtime(true)
            .SetTarget(台子.get());
    }
    const std::int64_t delivered = SaturatingAdd(Delivered(), std::max<std::int64_t>(0, value));
    Prefs::SetString(keys::unlockprogress, std::to_string(delivered));
    // 1500 delivered plus 500 at a price of 4000 gives 0.5. The check keeps the division from a
    // price of 0.
    if (unlokNeed > 0)
        刷新解锁进度(static_cast<float>(static_cast<double>(delivered) / static_cast<double>(unlokNeed)));
}

void GreenPipeManager::更新位置(int rows, int columns, int thickness) {
    if (pipes) {
        // At thickness 1 and 2 rows the pipes keep their scale of 1, and each further step adds
        // its factor: with 管子增加 at 0.5, 4 rows give 0.5 * 2 + 1 = 2 along z.
        pipes->SetLocalScale({1, 管子增加h * static_cast<float>(thickness - 1) + 1,
                              管子增加 * static_cast<float>(rows - 2) + 1});
        pipes->SetLocalPosition(
            {向右移动 * static_cast<float>(columns - 1), 厚度 * static_cast<float>(thickness), 0});
    }
    PlaceStand();
}

// ---- every frame --------------------------------------------------------------------------------

void GreenPipeManager::PlaceStand() {
    // Looked for once: outside the idle layout the stand is hidden and there is nothing to find.
    if (!展品位置 && !standSearched_) {
        // Set even if the search finds nothing, since this method runs every frame.
        standSearched_ = true;
        if (GameObject* spot = GameObject::FindWithTag(kStandTag)) {
            展品位置 = spot->transform();
            if (Transform* base = spot->transform()->parent())
                if (MeshRenderer* r = base->gameObject()->GetComponent<MeshRenderer>()) r->SetEnabled(true);
        }
        if (GameObject* wall = GameObject::FindWithTag(kWallTag)) {
            背景墙 = wall->transform();
            背景墙->SetLocalPosition({0, 0, m_levelIndex == 1 ? 3.2f : 3.56f});
        }
    }
    // Without the spot neither the stand nor the progress board is touched.
    if (!展品位置) return;
    const Vector3 at = 展品位置->position();
    if (台子) 台子->SetPosition(at);
    if (noItem) {
        Show(progreeeBoard, false);
    } else if (progreeeBoard) {
        Show(progreeeBoard, true);
        // The board takes only its height from the spot, 0.25 above it, and keeps its own x and z.
        const Vector3 p = progreeeBoard->transform()->position();
        progreeeBoard->transform()->SetPosition({p.x, at.y + 0.25f, p.z});
    }
}

// All conditions must hold at once: the cut UI is showing, none of the line's three 技能 flags is
// set, neither cuping nor countgameing is on, and the top camera is off. A missing line or
// director counts as not quiet, so the unlock waits.
bool GreenPipeManager::QuietMoment() const {
    const DollorSpawnMove* line = DollorSpawnMove::instance;
    const GameManager* director = GameManager::instance;
    if (!line || !director) return false;
    if (!director->cutUI || !director->cutUI->activeSelf()) return false;
    if (line->技能1生效 || line->技能2生效 || line->技能3生效) return false;
    if (director->cuping || director->countgameing) return false;
    return !(topCam && topCam->activeSelf());
}

void GreenPipeManager::Update() {
    PlaceStand();
    // Turns the second item only while the stand's own reference is empty, half a turn a second at
    // any frame rate.
    if (startrot && 当前正在解锁物品1 && !当前正在解锁物品)
        当前正在解锁物品1->transform()->Rotate({0, -180.0f * Time::deltaTime(), 0});
    if (canUnlockNow && QuietMoment()) {
        // Cleared before the call, so one full progress starts one unlock.
        canUnlockNow = false;
        解锁成功();
    }
}

void GreenPipeManager::PlaceBurst() {
    if (!unlockEfx || !台子) return;
    // Both positions are local, so the offset is right only while the burst and the stand share a
    // parent space.
    unlockEfx->transform()->SetLocalPosition(台子->localPosition() + Vector3{0, 0.72f, -0.56f});
    unlockEfx->SetActive(true);
    // Restarted as well as activated, so the burst plays again if its object was already active.
    if (ParticleSystem* ps = unlockEfx->GetComponent<ParticleSystem>()) ps->Restart();
}

void GreenPipeManager::解锁成功() {
    if (noItem) return;
    // Set first: from here deliveries are refused, arriving money is not booked, and a second call
    // returns at once.
    noItem = true;
    animing = true;
    // Must be read before the item is marked as won, because afterwards the same call gives the
    // next item.
    const int cc = 获取当前解锁的目标Index();
    // Stored before the presentation starts, so the win survives the game closing halfway; 设置当前存储
    // then puts the item on its shelf at the next start. Both progress values are cleared so that
    // the next item begins at nothing.
    Prefs::SetInt(keys::CollectKey(cc), 1);
    Prefs::SetString(keys::unlockprogress, "0");
    Prefs::SetFloat(keys::prrr, 0.0f);
    PlaceBurst();
    MultiHaptic::HapTic(0);
    isInTopRoom = true;
    RunPresentation(1.2f, cc);
    if (GameManager::instance) Show(GameManager::instance->cutUI, false);
    Show(outIU, false);
    HideLineParts(true);
}

// delivered and target are worked out from storage at each read, so they show what is saved, while
// unlokNeed and the other fields show what this object holds.
void GreenPipeManager::Reflect(TypeBuilder<GreenPipeManager>& t) {
    t.Field("curBusyNums", &GreenPipeManager::curBusyNums)
        .Field("每个架子的个数", &GreenPipeManager::每个架子的个数)
        .Field("架子总数", &GreenPipeManager::架子总数)
        .Field("greenPipes", &GreenPipeManager::greenPipes)
        .Field("progressText", &GreenPipeManager::progressText)
        .Field("showNameText", &GreenPipeManager::showNameText)
        .Field("台子", &GreenPipeManager::台子)
        .Field("progreeeBoard", &GreenPipeManager::progreeeBoard)
        .Field("topCam", &GreenPipeManager::topCam)
        .Field("topCam2", &GreenPipeManager::topCam2)
        .Field("idleCam", &GreenPipeManager::idleCam)
        .Field("leftArrow", &GreenPipeManager::leftArrow)
        .Field("rightArrow", &GreenPipeManager::rightArrow)
        .Field("allUI", &GreenPipeManager::allUI)
        .Field("idleUI", &GreenPipeManager::idleUI)
        .Field("管子增加", &GreenPipeManager::管子增加)
        .Field("管子增加h", &GreenPipeManager::管子增加h)
        .Field("向右移动", &GreenPipeManager::向右移动)
        .Field("厚度", &GreenPipeManager::厚度)
        .Field("当前正在解锁物品", &GreenPipeManager::当前正在解锁物品)
        .Field("当前正在解锁物品1", &GreenPipeManager::当前正在解锁物品1)
        .Field("outIU", &GreenPipeManager::outIU)
        .Field("collectItem", &GreenPipeManager::collectItem)
        .Field("unlokNeed", &GreenPipeManager::unlokNeed)
        .Field("startrot", &GreenPipeManager::startrot)
        .Field("noItem", &GreenPipeManager::noItem)
        .Field("canUnlockNow", &GreenPipeManager::canUnlockNow)
        .Field("animing", &GreenPipeManager::animing)
        .Field("itemShelves", &GreenPipeManager::itemShelves)
        .Field("itemShelfCur", &GreenPipeManager::itemShelfCur)
        .Field("isInTopRoom", &GreenPipeManager::isInTopRoom)
        .Field("价值", &GreenPipeManager::价值)
        .Field("m_levelIndex", &GreenPipeManager::m_levelIndex)
        .Field("isIdle", &GreenPipeManager::isIdle)
        .Field("curItemType", &GreenPipeManager::curItemType)
        .Property("delivered", [](GreenPipeManager* g) { return g->Delivered(); })
        .Property("target", [](GreenPipeManager*) { return 获取当前解锁的目标Index(); })
        .Property("shelves", [](GreenPipeManager* g) { return static_cast<int>(g->itemShelves.size()); })
        .Property(
            "itemName",
            [](GreenPipeManager* g) { return g->collectItem ? g->collectItem->showName : std::string(); })
        // The name the presentation shows now (empty while it shows none).
        .Property("nameShown",
                  [](GreenPipeManager* g) {
                      // Looks at the whole hierarchy, so a name under a hidden parent counts as
                      // not shown.
                      const bool shown =
                          g->showNameText && g->showNameText->gameObject()->activeInHierarchy();
                      return shown ? g->showNameText->text() : std::string();
                  })
        .Method("做动画", &GreenPipeManager::做动画)
        .Method("更新位置", &GreenPipeManager::更新位置)
        .Method("刷新解锁进度", &GreenPipeManager::刷新解锁进度)
        .Method("解锁成功", &GreenPipeManager::解锁成功)
        .Method("加载最新解锁目标", &GreenPipeManager::加载最新解锁目标)
        .Method("获取当前价值", &GreenPipeManager::获取当前价值)
        .Method("QuietMoment", &GreenPipeManager::QuietMoment)
        .Method("去顶层", &GreenPipeManager::去顶层)
        .Method("BackToGame", &GreenPipeManager::BackToGame)
        .Method("OnLeft", &GreenPipeManager::OnLeft)
        .Method("OnRight", &GreenPipeManager::OnRight)
        .Static("获取当前解锁的目标Index", &GreenPipeManager::获取当前解锁的目标Index)
        .Static("ItemPath", &GreenPipeManager::ItemPath)
        .Static("ProgressText", &GreenPipeManager::ProgressText);
}

REGISTER_TYPE(GreenPipeManager);
