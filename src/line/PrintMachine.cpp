// The seal machine: slot layout per level, the seal under a note, buying and merging seals with
// the merge flight, the new-record branch and the cash upgrade with its panel.
#include "line/PrintMachine.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "ads/AbGemBuyOrNot.h"
#include "ads/UpBtnsAdManager.h"
#include "effects/ScreenFit.h"
#include "line/DollorSpawnMove.h"
#include "line/LevelRules.h"
#include "platform/analytics.h"
#include "platform/physics.h"
#include "platform/publisher.h"
#include "platform/tween.h"
#include "shell/GameManager.h"
#include "shell/GameSounds.h"
#include "shell/MultiHaptic.h"
#include "shell/SdkInit.h"
#include "wallet/KeyRegistry.h"
#include "wallet/MissionCounters.h"
#include "wallet/SaveManager.h"

namespace {

// Ascending, so a seal's position here is its rank: merging moves one step up, and cash level n
// stands for entry n - 1. The loops below use a literal 15, so adding a face means changing them
// too.
constexpr int kFaces[] = {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000, 50000};
// Pulse kinds; the pulse itself does not tell them apart.
constexpr int kHapticLight = 0;
constexpr int kHapticStrong = 2;

// ---- calls into other subsystems (each skipped while its owner is absent) ----------------------

void RefreshAllButtons() {
    if (DollorSpawnMove::instance) DollorSpawnMove::instance->刷新所有按钮状态();
}

void AddMission(const std::string& kind, int value) { MissionCounters::Add(kind, value); }

// The interstitial idle timer, back to 20 s.
void ResetIdleTimer() {
    if (GameManager::instance) GameManager::instance->playerTouched.Invoke();
}

bool StartupComplete() { return SdkInit::instance && SdkInit::instance->initok; }

}  // namespace

// ---- MachinePart, CoinCutter ------------------------------------------------------------------

void MachinePart::Init(int v) {
    // The level is read again on each call and picks the sprite folder: face 50 on level 2 loads
    // PrintTemps/PrintTempLevel_2/h_50. A value of 0 or less marks an empty slot, which keeps its
    // object and only hides the picture.
    pathMark = "_" + std::to_string(Prefs::GetInt(keys::Level_map, 1));
    value = v;
    if (!spriteRenderer) return;
    if (v <= 0) {
        spriteRenderer->SetEnabled(false);
        return;
    }
    spriteRenderer->SetEnabled(true);
    spriteRenderer->sprite =
        Resources::LoadShared<Sprite>("PrintTemps/PrintTempLevel" + pathMark + "/h_" + std::to_string(v));
}

// Row and column are counted from 1, and SetSlot and StartMerge build the slot's save key from
// them, so they must be set before either is used.
void MachinePart::SetPos(int row, int column) {
    h = row;
    l = column;
}

void MachinePart::Reflect(TypeBuilder<MachinePart>& t) {
    t.Field("value", &MachinePart::value).Field("h", &MachinePart::h).Field("l", &MachinePart::l);
}

// Two touching checks with different indices belong to neighbouring frames and both go, which
// opens the border between them. Equal indices mean the same frame, whose checks may touch without
// effect.
void CoinCutterCheck::OnTriggerEnter(Collider* other) {
    if (!other || !other->CompareTag("Outine")) return;
    auto* theirs = other->GetComponent<CoinCutterCheck>();
    if (!theirs || theirs->index == index) return;
    Destroy(other->gameObject());
    Destroy(gameObject());
}

void CoinCutterCheck::Reflect(TypeBuilder<CoinCutterCheck>& t) { t.Field("index", &CoinCutterCheck::index); }

// Every check of one frame gets the same index; the grid builder passes row_column, such as "0_1",
// which differs from frame to frame.
void CoinCutter::Init(const std::string& index) {
    for (auto& c : checks)
        if (c) c->index = index;
}

void CoinCutter::Reflect(TypeBuilder<CoinCutter>& t) { t.Method("Init", &CoinCutter::Init); }

// ---- creation and layout ----------------------------------------------------------------------

std::string PrintMachine::SealKey(int row, int column, const std::string& mark) {
    return keys::SealKey(row, column, mark);
}

// The search starts at 1, so face 1 and a face that is not in the table both give 0. Face 50 gives
// 5.
int PrintMachine::通过钱面值获取index(int v) {
    for (int i = 1; i < 15; ++i)
        if (kFaces[i] == v) return i;
    return 0;
}

// Level 5 gives face 20 and level 11 gives 2000; levels outside 1 to 11 fall back to face 1.
int PrintMachine::通过面值等级获取面值(int cashLevel) {
    if (cashLevel >= 1 && cashLevel <= 11) return kFaces[cashLevel - 1];
    return 1;
}

int PrintMachine::TopValue() const { return LevelRules::For(m_levelIndex).topSeal; }
int PrintMachine::CashLevelCap() const { return LevelRules::For(m_levelIndex).cashLevelCap; }

void PrintMachine::Awake() {
    instance = this;
    // The level and its mark come first because the save keys used below are built from them.
    m_levelIndex = Prefs::GetInt(keys::Level_map, 1);
    levelMark = keys::LevelMark(m_levelIndex);
    const std::string cashKey = keys::MarkedKey(keys::addCashLevel, levelMark);
    if (!Prefs::HasKey(cashKey)) Prefs::SetInt(cashKey, 1);
    if (const int stored = Prefs::GetInt(cashKey); stored < 1 || stored > kMaxCashLevel) {
        // A damaged save: the cash level leads up to kMaxCashLevel at most.
        const int fixed = std::clamp(stored, 1, kMaxCashLevel);
        Log::Warning("存档数值超出范围: " + cashKey + " = " + std::to_string(stored) + ", corrected to " +
                     std::to_string(fixed));
        Prefs::SetInt(cashKey, fixed);
    }
    // First entry to this level. A value is written for the largest grid, not just the starting
    // one, so slots that appear when the grid grows already have a stored 0.
    if (!Prefs::HasKey(keys::MarkedKey(keys::machinesave, levelMark))) {
        Prefs::SetInt(keys::MarkedKey(keys::machinesave, levelMark), 1);
        Prefs::SetInt(keys::MarkedKey(keys::MaxCashValue, levelMark), 1);
        const auto& seals = LevelRules::For(m_levelIndex).startSeals;
        auto starting = [&seals](int r, int c) {
            return std::find(seals.begin(), seals.end(), std::array<int, 2>{r, c}) != seals.end();
        };
        for (int r = 1; r <= kRows; ++r)
            for (int c = 1; c <= kColumns; ++c)
                Prefs::SetInt(SealKey(r, c, levelMark), starting(r, c) ? 1 : 0);
    }
    // 20 is the lowest record that can open the cash upgrade: its index 4 less cash level 1 is 3,
    // and the gap must be over 2.
    if (Prefs::GetInt(keys::MarkedKey(keys::MaxCashValue, levelMark)) >= 20) 当点击不需要升级钱();
    hearsWallet_ = false;
    HearWallet();
}

void PrintMachine::OnDestroy() {
    // A newer machine may already have taken over the instance; only the current one clears it.
    if (instance != this) return;
    instance = nullptr;
}

void PrintMachine::Start() {
    // Does nothing if Awake already reached the wallet.
    HearWallet();
    if (UpBtnsAdManager::instance)
        UpBtnsAdManager::instance->Claim(RewardKind::cashUpgrade, this,
                                         [this](int) { AdBackUpgeadeTheCash(); });
    HearGemOffers();
}

// The gem offers wake after the machine in the level scenes: the offer of the cash upgrade
// creation asked for is shown now.
void PrintMachine::HearGemOffers() {
    AbGemBuyOrNot* offers = AbGemBuyOrNot::instance;
    if (!offers) return;
    offers->upAddBought.Add(this, [this] { GemBackUpSuccess(); });
    if (Prefs::GetInt(keys::MarkedKey(keys::MaxCashValue, levelMark)) >= 20) 当点击不需要升级钱();
}

// Cash level 3 is the first one sold for gems, so it asks for price index 0. Callers treat a
// negative result as no offer.
int PrintMachine::GemPrice() const {
    const int level = Prefs::GetInt(keys::MarkedKey(keys::addCashLevel, levelMark));
    return AbGemBuyOrNot::instance
               ? AbGemBuyOrNot::PriceAt(AbGemBuyOrNot::instance->升级加等级按钮, level - 3)
               : -1;
}

// Gem changes redraw the gem button (after the gem offers this machine refers to). The wallet
// may wake after the machine (it does in the level scenes): then this runs again at Start.
void PrintMachine::HearWallet() {
    // The flag keeps the machine to one subscription, so calling this from both Awake and Start
    // does not redraw the button twice per change.
    if (hearsWallet_ || !SaveManager::instance) return;
    hearsWallet_ = true;
    SaveManager::instance->gemsChanged.Add(this, [this] { 外部刷新gem按钮(); });
}

// Parts and values are parallel lists, where index i means the same slot in both, so they are
// emptied together.
void PrintMachine::ClearSlots() {
    for (auto& p : machineParts临时)
        if (p) Destroy(p->gameObject());
    for (auto& f : 第二关切割刀)
        if (f) Destroy(f.get());
    machineParts临时.clear();
    面板values临时.clear();
    第二关切割刀.clear();
}

// Rebuilds the slots from the save for the given grid, row by row. The drum takes a ready-made
// shelf and hands its parts out in order; other presses create one slot object per cell. Both
// paths fill the part list and the value list in step.
void PrintMachine::根据印刷机模型model(int columns, int rows) {
    ClearSlots();
    const LevelRules& rules = LevelRules::For(m_levelIndex);
    if (rules.press == LevelRules::Press::drum) {
        if (level3ShelfPos) {
            // The children are copied to a scratch list first, so the loop does not walk the live
            // child list while its members are being destroyed.
            scratchTransforms_.assign(level3ShelfPos->children().begin(), level3ShelfPos->children().end());
            for (Transform* t : scratchTransforms_) Destroy(t->gameObject());
            scratchTransforms_.clear();
        }
        const int k = rules.ShelfFor(columns, rows);
        GameObject* shelfTemplate = Resources::Load<GameObject>(level3Str + std::to_string(k));
        // The old slots are already gone here, so without a shelf the machine has none and the
        // seal lookup answers -1.
        if (!shelfTemplate || !level3ShelfPos) return;
        GameObject* shelf = Instantiate(shelfTemplate, level3ShelfPos.get(), false);
        shelf->transform()->SetLocalPosition(Vector3::zero());
        scratchParts_.clear();
        shelf->GetComponentsInChildren(scratchParts_, true);
        std::size_t next = 0;
        // Parts are matched to cells by their order in the shelf's hierarchy, so that order has to
        // run row by row. A shelf with fewer parts than cells leaves the last cells without a
        // slot.
        for (int r = 1; r <= rows; ++r)
            for (int c = 1; c <= columns && next < scratchParts_.size(); ++c) {
                MachinePart* p = scratchParts_[next++];
                int v = Prefs::GetInt(SealKey(r, c, levelMark));
                p->Init(v);
                p->SetPos(r, c);
                machineParts临时.emplace_back(p);
                面板values临时.push_back(v);
            }
        scratchParts_.clear();
        return;
    }
    if (!印刷框) return;
    const bool cutFrames = rules.shape == LevelRules::Shape::narrow && 切割框;
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j) {
            GameObject* slot = Instantiate(印刷框.get(), 印刷框点位.get(), false);
            slot->transform()->SetLocalPosition(
                {xrage * static_cast<float>(j), 0, zrage * static_cast<float>(i)});
            auto* part = slot->GetComponent<MachinePart>();
            if (!part) part = slot->AddComponent<MachinePart>();
            // The loops count from 0 and the save keys from 1, hence the + 1 on both.
            int v = Prefs::GetInt(SealKey(i + 1, j + 1, levelMark));
            part->Init(v);
            part->SetPos(i + 1, j + 1);
            machineParts临时.emplace_back(part);
            面板values临时.push_back(v);
            if (cutFrames) {
                GameObject* frame = Instantiate(切割框.get(), lev2pos.get(), false);
                // Cut frames step along z in the opposite direction to the print slots.
                frame->transform()->SetLocalPosition(
                    {xrage * static_cast<float>(j), 0, -zrage * static_cast<float>(i)});
                第二关切割刀.emplace_back(frame);
                if (auto* cutter = frame->GetComponent<CoinCutter>())
                    cutter->Init(std::to_string(i) + "_" + std::to_string(j));
            }
        }
    // The cut-frame anchor moves back for larger grids where the level says so.
    if (!rules.cutFrameZ.empty() && rules.cutFrameFromRows > 0 && rows >= rules.cutFrameFromRows && lev2pos) {
        // If the shift starts at 3 rows and the table has 2 entries, 3 rows use the first, 4 rows
        // the second, and larger grids stay on the second.
        Vector3 p = lev2pos->localPosition();
        p.z = rules.cutFrameZ[std::min(static_cast<std::size_t>(rows - rules.cutFrameFromRows),
                                       rules.cutFrameZ.size() - 1)];
        lev2pos->SetLocalPosition(p);
    }
}

// ---- the grid ---------------------------------------------------------------------------------

int PrintMachine::获取当前印章对应的面值value(const Transform* note) const {
    // Picks the slot nearest to the note in world space; on a tie the earlier slot stays. -1 means
    // there is nothing to measure against, which differs from 0 for an empty slot.
    if (machineParts临时.empty() || !note) return -1;
    const LevelRules& rules = LevelRules::For(m_levelIndex);
    const bool drum = rules.press == LevelRules::Press::drum;
    Vector3 at = note->position();
    float best = 1000000.0f;
    std::size_t bestIndex = 0;
    for (std::size_t i = 0; i < machineParts临时.size(); ++i) {
        MachinePart* p = machineParts临时[i].get();
        if (!p) continue;
        const Transform* probe = p->transform();
        // Except on the drum, the distance is measured to the slot's first child when it has one,
        // not to the slot's own origin.
        if (!drum && probe->childCount() > 0) probe = probe->GetChild(0);
        float d = Vector3::Distance(at, probe->position());
        if (d < best) {
            best = d;
            bestIndex = i;
        }
    }
    // The value comes from the list, not the part, so a slot whose seal was just picked for
    // merging already prints as 0. The product is formed in 64 bits and clamped, as the factor
    // could push it past int.
    const std::int64_t v = static_cast<std::int64_t>(面板values临时[bestIndex]) * rules.printFactor;
    return static_cast<int>(
        std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Each merge in flight will need a slot on landing, so those are held back: 2 free slots with 1
// seal in flight is not full, 1 free slot with 1 in flight is.
bool PrintMachine::是否满了() const {
    int free = 0;
    for (auto& p : machineParts临时)
        if (p && p->value <= 0) ++free;
    return free <= landing_;
}

// Scans in the same order as 增加一个面值存储, so a flight aimed here ends at the slot that gets the seal,
// unless the slots change on the way.
Transform* PrintMachine::获取空位() const {
    for (auto& p : machineParts临时)
        if (p && p->value <= 0) return p->transform();
    return nullptr;
}

void PrintMachine::Effect(GameObject* tpl, const Vector3& at, float scale, float lifetime) {
    if (!tpl) return;
    GameObject* e = Instantiate(tpl, at, Quaternion::identity());
    if (!e) return;
    // A scale of 0 leaves the template's own size.
    if (scale > 0) e->transform()->SetLocalScale({scale, scale, scale});
    Destroy(e, lifetime);
}

// Keeps the picture, the value list and the save in step. The caller must have checked that slot i
// has a live part, as there is no test here.
void PrintMachine::SetSlot(std::size_t i, int v) {
    MachinePart* p = machineParts临时[i].get();
    p->Init(v);
    面板values临时[i] = v;
    Prefs::SetInt(SealKey(p->h, p->l, levelMark), v);
}

// Fills the first empty slot in list order; with none free, nothing is stored.
void PrintMachine::增加一个面值存储(int v) {
    for (std::size_t i = 0; i < machineParts临时.size(); ++i) {
        MachinePart* p = machineParts临时[i].get();
        if (!p || p->value > 0) continue;
        SetSlot(i, v);
        Effect(bornEfx.get(), p->transform()->position(), 0, 2.0f);
        return;
    }
}

// Empty slots and seals already at the top face do not count as a pair, the same exclusions
// PickPair makes.
bool PrintMachine::刷新是否可以合成(int top) const {
    for (std::size_t i = 0; i < 面板values临时.size(); ++i)
        for (std::size_t j = i + 1; j < 面板values临时.size(); ++j)
            if (面板values临时[i] == 面板values临时[j] && 面板values临时[i] != 0 && 面板values临时[i] != top)
                return true;
    return false;
}

// With `highest` off, each match overwrites the one before, so the last pair found wins; with it
// on, only a strictly larger face replaces the pick. For {1, 5, 1, 5, 1} and a top of 100, off
// gives slots {2, 4} and on gives {1, 3}. {-1, -1} means no pair.
std::pair<int, int> PrintMachine::PickPair(const std::vector<int>& values, int top, bool highest) {
    std::pair<int, int> pick{-1, -1};
    int n = static_cast<int>(values.size());
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) {
            int v = values[static_cast<std::size_t>(i)];
            if (v != values[static_cast<std::size_t>(j)] || v == 0 || v == top) continue;
            if (highest && pick.first >= 0 && v <= values[static_cast<std::size_t>(pick.first)]) continue;
            pick = {i, j};
        }
    return pick;
}

bool PrintMachine::HighestPairRule() { return StartupComplete() && SdkInit::instance->GameOpt == 1; }

// Not a plain query: it zeroes the pair in the value list, so the same seals cannot be picked
// again. The parts keep their faces until StartMerge has read them, so a caller that gets a pair
// has to pass it on.
std::vector<MachinePart*> PrintMachine::存在可以合成的(int top) {
    auto [i, j] = PickPair(面板values临时, top, HighestPairRule());
    if (i < 0) return {};
    MachinePart* a = machineParts临时[static_cast<std::size_t>(i)].get();
    MachinePart* b = machineParts临时[static_cast<std::size_t>(j)].get();
    if (!a || !b) return {};
    面板values临时[static_cast<std::size_t>(i)] = 0;
    面板values临时[static_cast<std::size_t>(j)] = 0;
    return {a, b};
}

// The last face has no successor and gives 0, as does a value that is not in the table.
int PrintMachine::获取合成后的值(int v) const {
    for (int i = 0; i + 1 < 15; ++i)
        if (kFaces[i] == v) return kFaces[i + 1];
    return 0;
}

// ---- merging ----------------------------------------------------------------------------------

void PrintMachine::StartMerge(const std::vector<MachinePart*>& pair) {
    GameManager* director = GameManager::instance;
    Transform* parent = director && director->mixAnimPool ? director->mixAnimPool.get() : transform();
    std::vector<Ref<GameObject>> copies;
    // Copies and the merged value are taken before the slots are emptied below, while the parts
    // still show and hold the old face. The copies keep their world position under the new parent.
    for (MachinePart* p : pair) copies.emplace_back(Instantiate(p->gameObject(), parent, true));
    int v = 获取合成后的值(pair[0]->value);
    StartCoroutine(RealMixAnim(std::move(copies), v));
    for (MachinePart* p : pair) {
        p->Init(0);
        Prefs::SetInt(SealKey(p->h, p->l, levelMark), 0);
    }
    const std::string mixKey = keys::MarkedKey(keys::mixtime, levelMark);
    const int merges = Prefs::GetInt(mixKey);
    // The counter stops at kMaxCount instead of overflowing.
    Prefs::SetInt(mixKey, merges < LevelRules::kMaxCount ? merges + 1 : merges);
    Prefs::SetInt(keys::teach_mix, 1);
}

void PrintMachine::点击合成按钮() {
    if (merging) return;
    DollorSpawnMove* line = DollorSpawnMove::instance;
    std::int64_t price = line ? line->MergePrice() : 0;  // the line's price model; none without a line
    // Affordability is settled before the pair is picked, because picking already zeroes the two
    // values and there is no step that puts them back.
    if (!SaveManager::instance || SaveManager::instance->MyMoney() < price) return;
    std::vector<MachinePart*> pair = 存在可以合成的(TopValue());
    if (pair.empty()) {
        ResetIdleTimer();
        return;
    }
    merging = true;
    StartMerge(pair);
    if (line) line->DoBtnSize(DollorSpawnMove::kMergeButton);
    if (GameManager::instance) GameManager::instance->Haptic(1);
    SaveManager::instance->UpdateMoney(-static_cast<double>(price));
    RefreshAllButtons();
    // StartMerge has already raised the counter, so the number sent includes this merge.
    Analytics::DesignEvent(
        "Click_mergeseals:" + std::to_string(Prefs::GetInt(keys::MarkedKey(keys::mixtime, levelMark))) +
        "times");
    if (line) line->TrackProgress(":merge");
    ResetIdleTimer();
}

// Merges without a price and without testing `merging`. The delayed SetMerging frees the button
// after 1.5 s, ahead of the animation's own release at about 1.84 s.
void PrintMachine::AdMix() {
    std::vector<MachinePart*> pair = 存在可以合成的(TopValue());
    if (!pair.empty()) {
        merging = true;
        Invoke("SetMerging", 1.5f);
        StartMerge(pair);
        RefreshAllButtons();
    }
    AddMission("m_merges", 1);
}

void PrintMachine::SetMerging() { merging = false; }

void PrintMachine::Landed() {
    // OnDisable may have reset the count to 0 while a flight was under way, so it must not go
    // below that.
    if (landing_ > 0) --landing_;
}

// Going inactive stops the merge animations: no seal of theirs will land.
void PrintMachine::OnDisable() {
    // Disabling just the component does not stop running coroutines, so the reserved slots are
    // dropped only when the object itself is inactive.
    if (!gameObject()->activeInHierarchy()) landing_ = 0;
}

// Runs about 1.84 s up to FinishMerge (0.8 + 0.3 + 0.59 + 0.15). The copies can be destroyed
// during a wait, so they are tested again before use, and an early exit has to give back both the
// reserved slot and the `merging` flag.
Co PrintMachine::RealMixAnim(std::vector<Ref<GameObject>> copies, int v) {
    ++landing_;  // here, not by the caller: a routine that cannot start keeps no slot
    Ref<GameObject> a = copies.size() > 0 ? copies[0] : Ref<GameObject>();
    Ref<GameObject> b = copies.size() > 1 ? copies[1] : Ref<GameObject>();
    if (!a || !b) {
        Landed();
        merging = false;
        co_return;
    }
    // 1. Both copies fly to the merge point, tilt and shrink.
    const Vector3 s = a->transform()->localScale();
    const Vector3 point = MixPoint();
    const bool drum = LevelRules::For(m_levelIndex).press == LevelRules::Press::drum;
    const Vector3 tilt{drum ? 60.0f : -60.0f, 0, 0};
    for (GameObject* c : {a.get(), b.get()}) {
        Tween::Move(c->transform(), point, 0.8f);
        Tween::LocalRotate(c->transform(), tilt, 0.7f);
        Tween::Scale(c->transform(), s * 0.85f, 0.7f);
    }
    // Matches the 0.8 s flight; the tilt and shrink, at 0.7 s, are over by then.
    co_await WaitForSeconds(0.8f);
    if (!a || !b) {  // the copies went with their parent
        Landed();
        merging = false;
        co_return;
    }

    // 2. The merge: effect, new record, B pulses, A goes.
    Effect(mixEfx.get(), b->transform()->position() + Vector3{0, 0.2f, 0}, 0.95f, 5.0f);
    NewRecord(b->transform(), v);
    Tween::NewSequence()
        .Append(Tween::Scale(b->transform(), s * 1.2f, 0.15f))
        .Append(Tween::Scale(b->transform(), s * 0.85f, 0.1f))
        .SetTarget(b->transform());
    a->SetActive(false);
    MultiHaptic::HapTic(kHapticStrong);
    if (ScreenShake::instance) ScreenShake::instance->Shake(0.06f, 0.25f);
    co_await WaitForSeconds(0.3f);
    if (!b) {
        Landed();
        merging = false;
        co_return;
    }

    // 3. B shows the new face and flies to the first empty slot.
    if (a) Destroy(a.get(), 10.0f);
    // Init changes only how the copy looks. The copy is not in the slot list, so its value does
    // not count as a seal on the grid.
    if (auto* part = b->GetComponent<MachinePart>()) part->Init(v);
    // With no empty slot B turns upright where it is, and the store below finds nowhere to put the
    // seal.
    if (Transform* empty = 获取空位()) Tween::Move(b->transform(), empty->position(), 0.6f);
    Tween::LocalRotate(b->transform(), Vector3::zero(), 0.5f);
    co_await WaitForSeconds(0.59f);

    // 4. It lands.
    Landed();
    // The reservation is released and the slot filled with no wait between, so 是否满了 cannot see
    // that slot as free in the meantime.
    增加一个面值存储(v);
    if (b)
        Tween::NewSequence()
            .Append(Tween::Scale(b->transform(), s * 1.15f, 0.1f))
            .Append(Tween::Scale(b->transform(), s, 0.1f))
            .SetTarget(b->transform());
    MultiHaptic::HapTic(kHapticLight);
    co_await WaitForSeconds(0.15f);

    // 5. Done.
    if (b) {
        b->SetActive(false);
        Destroy(b.get(), 10.0f);
    }
    FinishMerge(v);
    // Real time, so a paused or slowed game does not hold back the boost offer.
    co_await WaitForSecondsRealtime(1.5f);

    // 6.
    弹出涡轮模式();
}

Vector3 PrintMachine::MixPoint() const {
    if (GameManager::instance && GameManager::instance->mixPos)
        return GameManager::instance->mixPos->position();
    // No merge point in the scene: over the grid.
    Vector3 sum = Vector3::zero();
    // Averages the live slots and lifts the point by 0.8; without any slot the machine's own
    // position is used.
    int n = 0;
    for (auto& p : machineParts临时)
        if (p) {
            sum = sum + p->transform()->position();
            ++n;
        }
    return (n > 0 ? sum * (1.0f / static_cast<float>(n)) : transform()->position()) + Vector3{0, 0.8f, 0};
}

void PrintMachine::NewRecord(Transform* from, int v) {
    const std::string recordKey = keys::MarkedKey(keys::MaxCashValue, levelMark);
    // Equalling the record is not a new one. The record is saved before listeners are called, so
    // they already read the new value.
    if (v <= Prefs::GetInt(recordKey)) return;
    Analytics::DesignEvent("Click_newseal:" + std::to_string(v));
    Prefs::SetInt(recordKey, v);
    recordReached.Invoke(from, v);
    刷新弹窗(v);
    if (StartupComplete()) Publisher::ReportLevelCompleted(Prefs::GetInt(keys::Level_map, 1));
}

void PrintMachine::FinishMerge(int v) {
    merging = false;
    GameSounds::Play("merge");
    RefreshAllButtons();
    AddMission("m_merges", 1);
    // Reaching 50, 100 or 1000 asks for a review under that face's own key, as long as its stored
    // flag is still 0; other faces leave the key empty and skip it.
    const std::string_view review = v == 50     ? keys::乐观评价_2
                                    : v == 100  ? keys::乐观评价_3
                                    : v == 1000 ? keys::乐观评价_4
                                                : std::string_view();
    if (!review.empty() && Prefs::GetInt(review) == 0 && GameManager::instance)
        GameManager::instance->弹出乐观评价(std::string(review));
}

void PrintMachine::弹出涡轮模式() {
    // A pending cash panel takes precedence over the boost offer. The first time the remaining
    // conditions are met just sets the flag; the offer comes from the next time on.
    if (waittopopUpCash || Prefs::GetInt(keys::MarkedKey(keys::MaxCashValue, levelMark)) < 10) return;
    if (Prefs::GetInt(keys::waitometime) == 0) {
        Prefs::SetInt(keys::waitometime, 1);
        return;
    }
    if (DollorSpawnMove::instance) DollorSpawnMove::instance->OfferBoost(3);
}

// ---- cash upgrade -----------------------------------------------------------------------------

void PrintMachine::刷新弹窗(int v) {
    // A record of 20 has index 4: at cash level 1 the gap is 3 and the panel is due, at level 2 it
    // is 2 and nothing happens.
    int level = Prefs::GetInt(keys::MarkedKey(keys::addCashLevel, levelMark));
    if (v < 20 || level >= CashLevelCap() || 通过钱面值获取index(v) - level <= 2) return;
    waittopopUpCash = true;
    // A second record within the delay restarts the wait, so the panel opens once. The string has
    // to match the method name registered in Reflect.
    CancelInvoke("显示升级钱面板");
    Invoke("显示升级钱面板", v == 50 ? 5.0f : 2.0f);
}

void PrintMachine::显示升级钱面板() {
    waittopopUpCash = false;
    // Read again because the cash level may have risen during the delay, which can close the
    // offer.
    int level = Prefs::GetInt(keys::MarkedKey(keys::addCashLevel, levelMark));
    if (level >= CashLevelCap()) return;
    if (升级钱面板) 升级钱面板->SetActive(true);
    auto face = [this](int index) {
        return index >= 0 && static_cast<std::size_t>(index) < 所有升级时现实的面值.size()
                   ? 所有升级时现实的面值[static_cast<std::size_t>(index)]
                   : nullptr;
    };
    // The sprite list counts from 0, so level - 1 is the present cash level's face and level is
    // the next one.
    if (updownImgs.size() > 0 && updownImgs[0]) updownImgs[0]->sprite = face(level - 1);
    if (updownImgs.size() > 1 && updownImgs[1]) updownImgs[1]->sprite = face(level);
    if (通过钱面值获取index(Prefs::GetInt(keys::MarkedKey(keys::MaxCashValue, levelMark))) - level <= 2)
        return;
    if (level > 2) {
        const int price = GemPrice();
        if (price < 0) return;  // no gem offers in this scene
        // Set before the button is redrawn, as 外部刷新gem按钮 compares the wallet's gems with it.
        curNeeddd = price;
        if (升级钱按钮_Gem) 升级钱按钮_Gem->SetActive(true);
        if (upBtnGemText) upBtnGemText->SetText(std::to_string(curNeeddd));
        外部刷新gem按钮();
    } else {
        if (panelVideoButton) panelVideoButton->SetActive(true);
        if (升级钱按钮_Gem) 升级钱按钮_Gem->SetActive(false);
    }
}

void PrintMachine::当点击不需要升级钱() {
    if (升级钱面板) 升级钱面板->SetActive(false);
    int level = Prefs::GetInt(keys::MarkedKey(keys::addCashLevel, levelMark));
    // With a record of 100 (index 6), cash level 3 leaves a gap of 3, so the upgrade is open and
    // sold for gems at price index 0; at level 4 the gap is 2 and both buttons close.
    bool open =
        level < CashLevelCap() &&
        通过钱面值获取index(Prefs::GetInt(keys::MarkedKey(keys::MaxCashValue, levelMark))) - level > 2;
    AbGemBuyOrNot* offers = AbGemBuyOrNot::instance;
    if (open && level >= 3) {
        // From cash level 3 on the upgrade is sold for gems, in the video button's place.
        if (升级钱按钮) 升级钱按钮->SetActive(false);
        if (offers) offers->展示当前关卡下需要花费的钻石_UpAdd(level - 3);
    } else if (open) {
        if (升级钱按钮) 升级钱按钮->SetActive(true);
    } else {
        if (升级钱按钮) 升级钱按钮->SetActive(false);
        if (offers) offers->关闭upadd按钮();
    }
}

// The rewarded video of the cash upgrade ("Upgrade_AddDollar"), paid out by AdBackUpgeadeTheCash.
void PrintMachine::当点击升级钱按钮() {
    if (UpBtnsAdManager::instance) UpBtnsAdManager::instance->当点击升级钱(升级钱面板.get());
}

void PrintMachine::当点击升级钱按钮_ByGem() {
    MultiHaptic::HapTic(kHapticLight);
    int level = Prefs::GetInt(keys::MarkedKey(keys::addCashLevel, levelMark));
    // The price depends on the cash level, so it is read once, before the upgrade raises that
    // level.
    const int price = GemPrice();
    if (level < 3 || price < 0 || !SaveManager::instance) return;
    if (SaveManager::instance->MyGems() < price) return;
    SaveManager::instance->UpdateGems(-static_cast<double>(price));
    AdBackUpgeadeTheCash();
    if (升级钱面板) 升级钱面板->SetActive(false);
}

void PrintMachine::AdBackUpgeadeTheCash() {
    const std::string cashKey = keys::MarkedKey(keys::addCashLevel, levelMark);
    // The min comes before the + 1, so a level already at kMaxCashLevel stays there.
    int level = std::min(Prefs::GetInt(cashKey), kMaxCashLevel - 1) + 1;
    Prefs::SetInt(cashKey, level);
    int face = 通过面值等级获取面值(level);
    int top = TopValue();
    for (std::size_t i = 0; i < machineParts临时.size(); ++i) {
        MachinePart* p = machineParts临时[i].get();
        // Lifts only filled slots below the new face. Going from cash level 4 to 5 makes the face
        // 20: seals of 1, 5 and 10 become 20, while a 50, an empty slot and a top seal stay as
        // they are.
        if (!p || p->value <= 0 || p->value >= top || p->value >= face) continue;
        SetSlot(i, face);
        Effect(bornEfx.get(), p->transform()->position(), 0, 2.0f);
    }
    // Comes after the new level is saved, so the buttons are judged by the new gap.
    当点击不需要升级钱();
    RefreshAllButtons();
}

void PrintMachine::GemBackUpSuccess() { AdBackUpgeadeTheCash(); }

void PrintMachine::外部刷新gem按钮() {
    if (!面板升级按钮img || sps.size() < 2) return;
    std::int64_t gems = SaveManager::instance ? SaveManager::instance->MyGems() : 0;
    // The first sprite stands for too few gems and the second for enough; exactly the price counts
    // as enough.
    面板升级按钮img->sprite = gems < curNeeddd ? sps[0] : sps[1];
}

// The strings are the names by which these members are reached at run time, including the two
// passed to Invoke, so renaming a member means changing its string and those callers together.
void PrintMachine::Reflect(TypeBuilder<PrintMachine>& t) {
    t.Field("面板values临时", &PrintMachine::面板values临时)
        .Field("merging", &PrintMachine::merging)
        .Field("waittopopUpCash", &PrintMachine::waittopopUpCash)
        .Field("curNeeddd", &PrintMachine::curNeeddd)
        .Field("m_levelIndex", &PrintMachine::m_levelIndex)
        .Field("levelMark", &PrintMachine::levelMark)
        .Field("xrage", &PrintMachine::xrage)
        .Field("zrage", &PrintMachine::zrage)
        .Property("slots", [](PrintMachine* m) { return static_cast<int>(m->machineParts临时.size()); })
        .Method("根据印刷机模型model", &PrintMachine::根据印刷机模型model)
        .Method("是否满了", &PrintMachine::是否满了)
        .Method("增加一个面值存储", &PrintMachine::增加一个面值存储)
        .Method("刷新是否可以合成", &PrintMachine::刷新是否可以合成)
        .Method("获取合成后的值", &PrintMachine::获取合成后的值)
        .Method("点击合成按钮", &PrintMachine::点击合成按钮)
        .Method("AdMix", &PrintMachine::AdMix)
        .Method("SetMerging", &PrintMachine::SetMerging)
        .Method("弹出涡轮模式", &PrintMachine::弹出涡轮模式)
        .Method("刷新弹窗", &PrintMachine::刷新弹窗)
        .Method("显示升级钱面板", &PrintMachine::显示升级钱面板)
        .Method("当点击不需要升级钱", &PrintMachine::当点击不需要升级钱)
        .Method("当点击升级钱按钮", &PrintMachine::当点击升级钱按钮)
        .Method("当点击升级钱按钮_ByGem", &PrintMachine::当点击升级钱按钮_ByGem)
        .Method("AdBackUpgeadeTheCash", &PrintMachine::AdBackUpgeadeTheCash)
        .Method("GemBackUpSuccess", &PrintMachine::GemBackUpSuccess)
        .Method("外部刷新gem按钮", &PrintMachine::外部刷新gem按钮)
        .Static("通过钱面值获取index", &PrintMachine::通过钱面值获取index)
        .Static("通过面值等级获取面值", &PrintMachine::通过面值等级获取面值);
}

REGISTER_TYPE(MachinePart);
REGISTER_TYPE(CoinCutterCheck);
REGISTER_TYPE(CoinCutter);
REGISTER_TYPE(PrintMachine);
