// The director's front: its lifecycle with what it hears from the layers below, the print
// cycle's timed sequences (the steps themselves are PrintCycle's), the entry points of the boosts
// and the cup entrance, and its registry entry.
#include "line/DollorSpawnMove.h"

#include <algorithm>
#include <cmath>

#include "ads/ABtestFunc.h"
#include "ads/AbGemBuyOrNot.h"
#include "ads/UpBtnsAdManager.h"
#include "effects/EffectManagerFly.h"
#include "framework/pooling/PoolManager.h"
#include "line/Dollor.h"
#include "line/LineMotion.h"
#include "line/PrintMachine.h"
#include "wallet/KeyRegistry.h"
#include "shell/GameManager.h"
#include "wallet/SaveManager.h"
#include "platform/analytics.h"

// The mark scopes stored keys by level; the work is left to the key registry, so this method and
// other users of the registry build the same key.
std::string DollorSpawnMove::LevelMark(int level) { return keys::LevelMark(level); }

// The tests run from the largest band down, and each relies on the ones above having returned. 501
// notes and more stay 5 s, 120 to 500 stay 7 s, 24 to 119 stay 9 s, and fewer than 24, negative
// counts included, stay 12 s. A grid of 10 x 5 x 3 is 150 notes, so 7 s.
float DollorSpawnMove::DwellTime(int n) {
    if (n > 500) return 5.0f;
    if (n >= 120) return 7.0f;
    if (n < 24) return 12.0f;
    return 9.0f;
}

float DollorSpawnMove::GridDwellTime(int columns, int rows, int sheets) {
    // In 64 bits: the grid may come from a damaged save before it is checked.
    const std::int64_t n = static_cast<std::int64_t>(columns) * rows * sheets;
    // Clamping before the narrowing keeps the band: everything above 500 dwells alike, and so does
    // everything below 24. A grid of 65536 x 65536 x 1 is 2^32, which would narrow to 0 and give
    // 12 s; clamped to 1000 it gives 5 s.
    return DwellTime(static_cast<int>(std::clamp<std::int64_t>(n, -1, 1000)));
}

// Wakes before any layout: it publishes the director, reads the stored state and hooks the
// handlers that must exist early. What needs the other components waits for Start.
void DollorSpawnMove::Awake() {
    instance = this;
    总体存储Func();
    // The press animation returns each button's holder to the first holder's scale.
    if (!btnImgs.empty()) {
        // Only the first button that has a holder counts, hence the break. With no such button the
        // scale keeps its default of 1, 1, 1.
        for (auto& img : btnImgs)
            if (img && img->transform()->parent()) {
                defaultBtnSize = img->transform()->parent()->localScale();
                break;
            }
    }
    gotop = GameObject::FindWithTag("gotop");
    // Cleared first, so that HearWallet subscribes now if the wallet is awake and otherwise leaves
    // the flag down for the second try.
    hearsWallet_ = false;
    HearWallet();
    // The flying stars of the unlock bar land on the side-game buttons.
    EffectManagerFly::animStarr = [](GameObject* star) {
        // The handler is static and captures nothing; it looks the director up at each call, so a
        // star that lands while there is none is ignored.
        if (instance) instance->AnimStarr(star);
    };
    EffectManagerFly::animStarr2 = [](GameObject* star) {
        if (instance) instance->AnimStarr2(star);
    };
}

// The wallet may wake after the line (it does in the level scenes): then this runs again at Start.
void DollorSpawnMove::HearWallet() {
    // Called from both Awake and Start. The flag goes up only once the subscription is really
    // made, so the second call either catches up on a missed one or does nothing.
    if (hearsWallet_ || !SaveManager::instance) return;
    hearsWallet_ = true;
    SaveManager::instance->balanceChanged.Add(this, [this] { 刷新所有按钮状态(); });
}

void DollorSpawnMove::OnDestroy() {
    // When a later director has already taken over `instance` in its Awake, the star handlers
    // serve that one, and the old director leaving must not clear them.
    if (instance != this) return;
    instance = nullptr;
    EffectManagerFly::animStarr = nullptr;
    EffectManagerFly::animStarr2 = nullptr;
}

// Handlers are hooked before the layout runs. The machine's model and the first paper come after
// it, because both take the grid's sizes.
void DollorSpawnMove::Start() {
    HearWallet();
    HearDirector();
    ClaimRewards();
    HearGemOffers();
    RunLayout();
    if (printMachine) printMachine->根据印刷机模型model(印刷列数量临时, 印刷行数量);
    // The initial run adds 5 rows of its own on top of the 5 here, so a grid of 2 rows starts with
    // 2 + 5 + 5 = 12 rows of blank paper.
    StartCoroutine(产生远端白纸(印刷行数量 + 5, true));
    刷新所有按钮状态();
}

// The director's announcements: the tap hint's offer, the cup entry and its scene, the
// count-money game's end.
void DollorSpawnMove::HearDirector() {
    GameManager* director = GameManager::instance;
    // Without a director the line still runs; only the tap hint's offer and the cup and
    // count-money reactions are lost.
    if (!director) return;
    director->tapHintShown.Add(this, [this] { OfferBoost(1); });
    director->cupSceneHiding.Add(this, [this] { 刷新所有按钮状态(); });
    // A question rather than a notice: the request comes by reference, and the answer is written
    // into it before the call returns to the director.
    director->cupEntryRequested.Add(this, [this](CupEntryRequest& r) {
        r.allowed = canPlayCup;
        r.price = 当前玩一次杯子need;
    });
    director->cupEntered.Add(this, [this](bool paid) {
        if (gussBtn) gussBtn->SetActive(false);
        // The cup button goes away on every entry, but only an unpaid entry closes the tip panel
        // here.
        if (!paid && 提示面板) 提示面板->SetActive(false);
    });
    director->cupAvailableAgain.Add(this, [this] {
        // The flag asks for a new price, so it must be set before the refresh that looks at it.
        挑战过此数值的_cupchanllenge = true;
        刷新cup按钮();
    });
    director->cupSceneHidden.Add(this, [this] {
        if (gussBtn) gussBtn->SetActive(true);
    });
    director->countMoneyModeChanged.Add(this, [this](bool on) {
        // Only the end of the mode matters here: the button comes back when it goes off, and
        // switching it on changes nothing.
        if (!on && btn2_countMoney) btn2_countMoney->SetActive(true);
    });
}

// The rewards of the videos asked for on the line, and a refused offer's side buttons.
void DollorSpawnMove::ClaimRewards() {
    UpBtnsAdManager* ads = UpBtnsAdManager::instance;
    if (!ads) return;
    ads->Claim(RewardKind::upgrade, this, [this](int i) { RvAdBack(i); });
    ads->Claim(RewardKind::skill, this, [this](int i) { RvAdBack_Special(i); });
    ads->Claim(RewardKind::cupPlay, this, [this](int) { 当广告开始游戏(); });
    // Refusing offer 2 or 3 starts the random delay after which the auto click side button
    // appears. Refusing offer 1 leaves the side button alone.
    ads->offerDeclined.Add(this, [this](int k) {
        if (k == 2 || k == 3) 开启按钮侧边();
    });
}

// The income upgrade bought with gems, and the start-up step of the boost and shop controls.
void DollorSpawnMove::HearGemOffers() {
    // Each source is optional and tested by itself, so a missing gem shop does not keep the
    // start-up step from being heard.
    if (AbGemBuyOrNot* offers = AbGemBuyOrNot::instance)
        offers->upCashBought.Add(this, [this] { GemBackAddCash(); });
    if (ABtestFunc* startUp = ABtestFunc::instance)
        startUp->startUpApplied.Add(this, [this] {
            // Replaces the default running time of the skills, then redraws the buttons, since the
            // start-up step may come after the refresh in Start.
            skillTime = ABtestFunc::kSkillTime;
            刷新所有按钮状态();
        });
}

// The belt and the knives check their own flags, so both are called each frame and stand still by
// themselves. The boosts run last, after this frame's movement.
void DollorSpawnMove::Update() {
    生产线向前移动();
    切割刀向前移动();
    boosts.Frame(*this);
}

// ---- paper ------------------------------------------------------------------------------------

Co DollorSpawnMove::产生远端白纸(int extra, bool initial) {
    // Later runs count at most 3 rows of the grid: with 5 rows and an extra of 3 they lay min(5,
    // 3) + 3 = 6 rows, while an initial run with the same extra lays 8.
    int rows = initial ? extra + 5 : std::min(印刷行数量, 3) + extra;
    curXindex = 0;
    for (int r = 0; r < rows; ++r) {
        // Sizes are read anew for every row, so an upgrade bought while this coroutine waits takes
        // effect from the next row on and never in the middle of one.
        int columns = initial ? 印刷列数量 : 印刷列数量临时;
        int height = initial ? 印刷高度 : 印刷高度临时;
        for (int c = 0; c < columns; ++c) {
            // All sheets of one cell appear in the same frame. SpawnNote is told only the sheet's
            // index; the column and row are kept in curXindex and curZIndex.
            for (int k = 0; k < height; ++k) cycle.SpawnNote(*this, k);
            curXindex += 1;
            // One cell a frame spreads the cost of spawning: 12 rows of 3 columns take 36 frames.
            co_await NextFrame();
        }
        curXindex = 0;
        // The row counter is not reset between runs, so the next run goes on behind the last row
        // laid. Only the column starts over.
        curZIndex += 1;
    }
    spawing = false;
}

void DollorSpawnMove::生产线向前移动() {
    // `printing` is what holds the belt. The step is scaled by the frame time: at speed 1 a frame
    // of 0.02 s moves the belt 0.02 units against its forward axis.
    if (printing || !movetrans) return;
    movetrans->SetPosition(movetrans->position() + movetrans->forward() * (-moveSpeed * Time::deltaTime()));
}

void DollorSpawnMove::切割刀向前移动() {
    // The knives take steps of the belt's size but obey their own flag, so they can travel while
    // the belt stands and the other way round.
    if (!cutmoveing) return;
    float d = -moveSpeed * Time::deltaTime();
    if (cuttrans) cuttrans->SetPosition(cuttrans->position() + cuttrans->forward() * d);
    if (cuttrans2) cuttrans2->SetPosition(cuttrans2->position() + cuttrans2->forward() * d);
}

// ---- the press --------------------------------------------------------------------------------

void DollorSpawnMove::被stop() {
    const bool drum = Rules().press == LevelRules::Press::drum;
    // A drum print clears `printing` while it turns so that the belt can run. level3Painting
    // therefore has to be the guard that spans the whole print; `printing` alone would let a
    // second one start on top of it.
    if (drum && level3Painting) return;
    if (printing) return;
    if (drum) level3Painting = true;
    // This print answers any stop noted so far. Both flags are set before the coroutine starts, so
    // a second stop in the same frame is dropped.
    stopWhilePrinting = false;
    printing = true;
    StartCoroutine(drum ? 印一下钱_Rot() : 印一下钱());
}

void DollorSpawnMove::PaperAtStop(const Dollor* note) {
    // Only a drum print in progress needs the distinction below. In all other cases the stop goes
    // on to 被stop, which drops it if the press is busy.
    if (Rules().press == LevelRules::Press::drum && level3Painting) {
        // The rows of the print pass the trigger as the drum turns; a row behind them that gets
        // there first would pass unprinted, its stop lost, and the belt run empty.
        const bool ownRow = std::any_of(dollors.begin(), dollors.end(),
                                        [note](const Ref<Dollor>& n) { return n.get() == note; });
        // The stop is noted rather than acted on, because the lists of the running print are still
        // in use.
        if (!ownRow) stopWhilePrinting = true;
        return;
    }
    被stop();
}

Co DollorSpawnMove::印一下钱() {
    监测是否该更新数值();
    // The lists of the last print are emptied before the new block is collected, or its notes
    // would be stamped and carried again.
    dollors.clear();
    cycle.ClearStacks(*this);
    co_await WaitForSeconds(0.5f);

    // Press stroke.
    if (下压) line_motion::LocalYSteps(下压.get(), {-0.3f, 0.22f}, {-0.1f, 0.22f});
    if (下压pa2) line_motion::LocalYSteps(下压pa2.get(), {0.6f, 0.22f}, {0.8f, 0.22f});
    if (下压pa3) line_motion::LocalYSteps(下压pa3.get(), {0.6f, 0.22f}, {0.8f, 0.22f});
    // Matches the 0.22 of the strokes' first step, so the faces appear when that step ends and not
    // while the press is still on its way.
    co_await WaitForSeconds(0.22f);

    // The block under the press takes its faces.
    cycle.TakeBlankBlock(*this, Rules().blockTolerance);
    cycle.StampBlock(*this);
    // Runs as a coroutine of its own, so the refill below does not wait for the long way to the
    // knife; fresh paper is laid during the transport.
    StartCoroutine(向前运输印刷完的钱(0.2f));
    cycle.Refill(*this, 印刷行数量 + 4, 印刷行数量 - 2);
    监测是否该更新数值();
}

// The drum press: the belt runs while the rows get their faces one after another, then stands
// again for the transport. level3Painting, set by 被stop, stays up throughout.
Co DollorSpawnMove::印一下钱_Rot() {
    const int R = 印刷行数量;
    // The stop positions are listed by row count from 1, so 3 rows use entry 2. A row count
    // outside the list leaves the carriage where it is.
    if (printtrans && R >= 1 && static_cast<std::size_t>(R) <= 第三关传送点.size()) {
        Vector3 p = printtrans->position();
        printtrans->SetPosition({p.x, p.y, 第三关传送点[static_cast<std::size_t>(R - 1)]});
    }
    // Lets the belt run during the turn. The stop trigger may fire meanwhile, which is the case
    // PaperAtStop sorts out.
    printing = false;
    监测是否该更新数值();
    dollors.clear();
    cycle.ClearStacks(*this);
    cycle.TakeBlankBlock(*this, Rules().blockTolerance);
    // The loop below walks the stacks this step forms from the block just taken, so the order of
    // the two calls matters.
    cycle.GroupStacks(*this);
    // Faces come row by row as the drum turns.
    int row = 0;
    // At least 1, because it is the divisor that finds the end of a row.
    const std::size_t perRow = static_cast<std::size_t>(std::max(1, 印刷列数量));
    for (std::size_t i = 0; i < 所有印刷完的钱组.size(); ++i) {
        cycle.PrintStack(*this, i);
        // With 3 columns the row ends after stacks 2, 5, 8 and so on. An incomplete last row is
        // printed but causes no turn and no wait.
        if ((i + 1) % perRow == 0) {
            ++row;
            // The angle is counted from zero and not added up: with 4 rows the shelf goes to 90,
            // 180, 270 and 360 degrees. A row beyond the count no longer turns it.
            if (row <= R && level3RotShelf)
                line_motion::LocalRotation(level3RotShelf.get(),
                                           {360.0f / static_cast<float>(R) * static_cast<float>(row), 0, 0},
                                           0.25f, true);
            // Paces the rows: a print of 3 rows takes 3 x 0.45 = 1.35 s, one of 4 rows 4 x 0.53 =
            // 2.12 s.
            co_await WaitForSeconds(R <= 3 ? 0.45f : 0.53f);
        }
    }
    // Only after the last row do the notes become children of the carriage, so that they travel
    // with it from here on.
    for (auto& n : dollors)
        if (n && printtrans) n->transform()->SetParent(printtrans.get(), true);
    // Stops the belt again before the carriage leaves.
    printing = true;
    StartCoroutine(向前运输印刷完的钱(0.2f));
    cycle.Refill(*this, 印刷行数量 + 6, 印刷列数量临时 + 2);
    监测是否该更新数值();
}

// ---- transport and knife ----------------------------------------------------------------------

Co DollorSpawnMove::向前运输印刷完的钱(float delay) {
    // The fixed waits up to the restart of the belt add up to 3.25 s with a cutting time of 2 s,
    // plus the carriage's own travel time.
    co_await WaitForSeconds(delay);
    // 1. The carriage takes the block to the knife.
    const float carry = cycle.CarryToKnife(*this);
    // CarryToKnife returns how long its movement takes. The 0.6 s on top let the block come to
    // rest before the pusher goes.
    co_await WaitForSeconds(carry + 0.6f);

    // 2. The pusher steps aside.
    if (tuiq) tuiq->SetActive(false);
    co_await WaitForSeconds(0.45f);

    // 3. What is left of the last print goes.
    cycle.ClearLeftovers(*this);
    // The leftovers have to be gone before the hand-over, which brings the new block into the same
    // place.
    co_await WaitForSeconds(0.1f);

    // 4. Hand-over and the knife stroke.
    cycle.HandOver(*this);
    cycle.StrokeKnives(*this);
    co_await WaitForSeconds(0.2f);

    // 5. Cutting; the belt runs again once the stacks are through.
    按顺序来切割(切割时长);
    // Ends 0.3 s before the cutting time is over: 2 s of cutting give a wait of 1.7 s.
    co_await WaitForSeconds(切割时长 - 0.3f);  // zero or less ends at the next frame
    // On the flat press this ends the print: the belt moves from the next frame and 被stop accepts
    // new paper. The drum keeps its flag and its list of notes at this point.
    if (Rules().press != LevelRules::Press::drum) {
        printing = false;
        dollors.clear();
    }
    co_await WaitForSeconds(0.68f);

    // 6. The cut carriage moves on.
    cycle.Release(*this);
}

void DollorSpawnMove::按顺序来切割(float t) {
    // A copy, because the next print clears and refills the list of printed stacks while these are
    // still being cut and dropped.
    所有准备掉落的钱组 = 所有印刷完的钱组;
    // Both counters start over with each block; 掉落同组的钱 compares dropNums with the number of stacks
    // in this copy.
    dropNums = 0;
    checkNums = 0;
    for (std::size_t i = 0; i < 所有准备掉落的钱组.size(); ++i) {
        ++checkNums;
        // All stacks are cut side by side, each in its own coroutine. checkNums is already raised
        // here, so it counts from 1: with 3 columns and 6 stacks, stacks 0 to 2 belong to the
        // first row and 3 to 5 do not.
        StartCoroutine(切割组(t, static_cast<int>(i), 印刷列数量 >= checkNums));
    }
}

Co DollorSpawnMove::切割组(float t, int stackIndex, bool firstRow) {
    if (stackIndex < 0 || static_cast<std::size_t>(stackIndex) >= 所有准备掉落的钱组.size()) co_return;
    const auto& stack = 所有准备掉落的钱组[static_cast<std::size_t>(stackIndex)];
    // An empty stack, or one whose first note is gone, is not cut at all, since its thickness is
    // read from that note.
    if (stack.empty() || !stack.front()) co_return;
    int count = static_cast<int>(stack.size());
    // Shares the cutting time out over the thickness: 2 s for a thickness of 10 is 0.2 s a note.
    // At least 1 avoids a division by zero.
    float w = t / static_cast<float>(std::max(1, stack.front()->组别厚度));
    // From the last note of the stack down to its leader at index 0.
    for (int index = count - 1; index >= 0; --index) {
        // The list may have been replaced by the next print meanwhile.
        if (static_cast<std::size_t>(stackIndex) >= 所有准备掉落的钱组.size()) co_return;
        // Taken anew after every wait. The reference from before the loop may no longer be valid
        // once the list was replaced.
        const auto& s = 所有准备掉落的钱组[static_cast<std::size_t>(stackIndex)];
        if (index >= static_cast<int>(s.size())) co_return;
        // In the first row the last 14 notes get true, in the other rows the last 2: of 20 notes
        // these are indexes 6 to 19 and 18 to 19. A missing note is skipped but keeps its time
        // slot, so the rhythm stays even.
        if (Dollor* note = s[static_cast<std::size_t>(index)].get())
            note->被切割瞬间(firstRow ? index > count - 15 : index > count - 3);
        if (GameManager::instance) GameManager::instance->Haptic(1);
        co_await WaitForSeconds(w);
    }
}

// ---- crediting --------------------------------------------------------------------------------

void DollorSpawnMove::掉落同组的钱(int index) {
    std::string text;
    float total = 0;
    // Credit decides whether this stack counts and fills in the text and the total. When it
    // refuses, nothing drops and nothing is announced.
    if (!cycle.Credit(*this, index, text, total)) return;
    StartCoroutine(逐步掉落(index, std::move(text), total));
    // Once every stack of the block is accounted for, the second knife carriage returns to its
    // parent's origin, ready for the next block.
    if (dropNums >= static_cast<int>(所有准备掉落的钱组.size()) && cuttrans2)
        cuttrans2->SetLocalPosition(Vector3::zero());
}

// Takes the text by value, so the coroutine owns it after the caller has returned.
Co DollorSpawnMove::逐步掉落(int stackIndex, std::string text, float total) {
    cycle.DropStack(*this, stackIndex, text);
    // Announced after the drop. Listeners get whole money only, the fraction is cut off: 12.9
    // arrives as 12.
    stackDropped.Invoke(static_cast<std::int64_t>(total));
    co_await NextFrame();
}

void DollorSpawnMove::监测是否该更新数值() { cycle.UpdateFromPaper(*this); }

int DollorSpawnMove::GetIndexByValue(int v) const { return Rules().FaceIndex(v); }

// ---- stored state, layout, level advance (LineLayout) -------------------------------------------

void DollorSpawnMove::总体存储Func() { layout.ReadStoredState(*this); }
void DollorSpawnMove::RunLayout() { layout.Run(*this); }
// The level in these four names does not select anything: all run the same layout, which works
// from the director's own state. The names remain for the scripts that call them.
void DollorSpawnMove::更新相机位置和平台模型_level1() { layout.Run(*this); }
void DollorSpawnMove::更新相机位置和平台模型_level2() { layout.Run(*this); }
void DollorSpawnMove::更新相机位置和平台模型_level3() { layout.Run(*this); }
void DollorSpawnMove::更新相机位置和平台模型_level4() { layout.Run(*this); }
void DollorSpawnMove::更新镜头远近(float r) { layout.Camera(*this, r); }
void DollorSpawnMove::NextLevel() { layout.NextLevel(*this); }
void DollorSpawnMove::GoToReachedLevel() { layout.GoToReachedLevel(*this); }
void DollorSpawnMove::RefreshShortcuts() { layout.RefreshShortcuts(*this); }

// ---- prices and upgrades (UpgradeButtons) ------------------------------------------------------

std::int64_t DollorSpawnMove::GetCurrentNeedValue(int kind) const {
    // Scripts pass a bare number, so the range is tested before the cast and the price code meets
    // only real purchase kinds.
    if (kind < static_cast<int>(PurchaseKind::merge) || kind > static_cast<int>(PurchaseKind::income))
        return 100;
    return buttons.Price(*this, static_cast<PurchaseKind>(kind));
}
std::int64_t DollorSpawnMove::MergePrice() const { return buttons.MergePrice(*this); }
std::int64_t DollorSpawnMove::SealPrice() const { return buttons.SealPrice(*this); }
void DollorSpawnMove::增加一个现金() { buttons.AddSeal(*this); }
void DollorSpawnMove::增加空间() { buttons.AddSpace(*this); }
void DollorSpawnMove::增加厚度() { buttons.AddThickness(*this); }
void DollorSpawnMove::增加收入() { buttons.AddIncome(*this); }
void DollorSpawnMove::GemBackAddCash() { buttons.GemIncome(*this); }
void DollorSpawnMove::刷新所有按钮状态() { buttons.Refresh(*this); }
void DollorSpawnMove::判断是否没钱() { buttons.CheckOutOfMoney(*this); }

void DollorSpawnMove::DoBtnSize(int button) {
    // A number outside the buttons is ignored without a purchase or an animation.
    if (button >= kMergeButton && button <= kIncomeButton)
        buttons.Press(*this, static_cast<UpgradeButton>(button));
}

bool DollorSpawnMove::IsGreyed(int button) const {
    if (button < kMergeButton || button > kIncomeButton) return false;
    return buttons.IsGreyed(*this, static_cast<UpgradeButton>(button));
}

std::string DollorSpawnMove::PriceText(std::int64_t price) { return "$" + SaveManager::NumDispose(price, 1); }

std::int64_t DollorSpawnMove::Money() const {
    // No wallet counts as no money, so every price above zero is out of reach then.
    return SaveManager::instance ? SaveManager::instance->MyMoney() : 0;
}

// The exact amount is enough: a balance of 50 covers a price of 50. A price of zero is always
// covered, and a negative one is refused because paying it would add money.
bool DollorSpawnMove::CanPay(std::int64_t price) const { return price >= 0 && Money() >= price; }

bool DollorSpawnMove::Pay(std::int64_t price) {
    // The wallet is tested separately, since CanPay accepts a price of zero even without one. The
    // result tells the caller whether money was taken, so the goods should be handed over only on
    // true.
    if (!SaveManager::instance || !CanPay(price)) return false;
    SaveManager::instance->UpdateMoney(static_cast<double>(-price));
    return true;
}

void DollorSpawnMove::TrackProgress(const std::string& suffix) {
    if (Prefs::GetInt(keys::starttrack) != 1) return;
    int times = Prefs::GetInt(keys::track_times);
    // A stored count of 5 still passes and is sent as 6; the next call finds 6 and stops. The
    // count is kept in Prefs and not in the component, so a new scene's director goes on counting.
    if (times > 5) return;
    ++times;
    Prefs::SetInt(keys::track_times, times);
    Analytics::DesignEvent("area2:" + std::to_string(times) + suffix);
}

void DollorSpawnMove::OfferIncomeBooster() { OfferBoost(2); }

// Listeners are told before the boosts are asked to show the panel, so what they change is already
// in place at that moment.
void DollorSpawnMove::OfferBoost(int k) {
    boostOfferDue.Invoke(k);
    展示三种技能面板中的一种(k);
}

// ---- boosts and rewarded upgrades (Boosts) ---------------------------------------------------------

void DollorSpawnMove::RvAdBack(int index) { StartCoroutine(RealRvAdBack(index)); }

void DollorSpawnMove::RvAdBack_Special(int index) { StartCoroutine(RealRvAdBack_Special(index)); }

Co DollorSpawnMove::RealRvAdBack(int index) {
    // Measured in real time, so the reward arrives even while game time is slowed or stopped.
    co_await WaitForSecondsRealtime(0.4f);
    boosts.GrantUpgrade(*this, index);
}

Co DollorSpawnMove::RealRvAdBack_Special(int index) {
    // The same short pause as for upgrades, after which the skill starts instead.
    co_await WaitForSecondsRealtime(0.4f);
    boosts.StartSkill(*this, index);
}

void DollorSpawnMove::展示三种技能面板中的一种(int k) { boosts.Offer(*this, k); }

void DollorSpawnMove::开启自动点击侧边按钮() {
    if (!skillRightBtns.empty() && skillRightBtns[0]) skillRightBtns[0]->SetActive(true);
}

void DollorSpawnMove::开启按钮侧边() {
    // Drops a call still pending, so repeated refusals leave one timer, restarted at 10 to 25 s.
    // The name in quotes must stay equal to the method's own when that is renamed.
    CancelInvoke("开启自动点击侧边按钮");
    Invoke("开启自动点击侧边按钮", Random::Range(10.0f, 25.0f));
}

// Remembered until the next call; the layers below read it through VideoFromOffer.
void DollorSpawnMove::通过弹窗看视频(bool fromOffer) { 弹窗看激励 = fromOffer; }

void DollorSpawnMove::监测是否该开启cup按钮() { cupEntry.ShowAfterSkill(*this); }

// ---- the side games' entrances (CupEntry) ----------------------------------------------------------

void DollorSpawnMove::刷新cup按钮() { cupEntry.Refresh(*this); }
void DollorSpawnMove::刷新玩一次所需的钱() { cupEntry.RefreshPrice(*this); }
void DollorSpawnMove::点击显示面板() { cupEntry.OpenPanel(*this); }
void DollorSpawnMove::刷新一次面板() { cupEntry.RefreshPanel(*this); }
void DollorSpawnMove::刷新提示面板上的两个显示数据() { cupEntry.RefreshPanelTexts(*this); }
void DollorSpawnMove::点击开始游戏() { cupEntry.Start(*this); }

// The reward for a cup video: the round starts through the free entry and no price is taken here.
void DollorSpawnMove::当广告开始游戏() {
    if (GameManager::instance) GameManager::instance->GoToCupChallengeFree();
}

void DollorSpawnMove::关闭杯子挑战() { cupEntry.ClosePanel(*this); }
// Reports only. Closing the panel is the work of 关闭杯子挑战.
void DollorSpawnMove::点击关闭了cup面板() { Analytics::DesignEvent("Exit_NewMode"); }
void DollorSpawnMove::星星动画解锁() { starAinm = true; }
// The two star animations share one routine and differ only in its last argument.
void DollorSpawnMove::AnimStarr(GameObject* star) { cupEntry.AnimateStar(*this, star, false); }
void DollorSpawnMove::AnimStarr2(GameObject* star) { cupEntry.AnimateStar(*this, star, true); }
void DollorSpawnMove::AnimStarrAt(const std::string& path) {
    // An empty path means no star and is not looked up; the animation is then called with null.
    AnimStarr(path.empty() ? nullptr : GameObject::Find(path));
}
void DollorSpawnMove::AnimStarr2At(const std::string& path) {
    AnimStarr2(path.empty() ? nullptr : GameObject::Find(path));
}

// ---- rules per level, for scripts --------------------------------------------------------------

int DollorSpawnMove::SpaceLimit(int level) { return LevelRules::For(level).spaceLimit; }

// Columns and rows are changed in place, by the growth rule of the given level and not of the
// running one.
void DollorSpawnMove::GrowGrid(int level, int& columns, int& rows) {
    LevelRules::For(level).Grow(columns, rows);
}

int DollorSpawnMove::NextThickness(int level, int thickness) {
    return LevelRules::For(level).NextThickness(thickness);
}

bool DollorSpawnMove::ThicknessOpen(int level, int thickness) {
    return LevelRules::For(level).ThicknessOpen(thickness);
}

int DollorSpawnMove::SealFace(int cashLevel) {
    static constexpr int kFaces[] = {2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000};
    // Level 2 reads entry 0 and level 12 entry 10, the last of the table: level 5 gives 20, level
    // 12 gives 5000.
    if (cashLevel >= 2 && cashLevel <= 12) return kFaces[cashLevel - 2];
    return 1;
}

std::int64_t DollorSpawnMove::FaceScale(int level) { return LevelRules::For(level).FaceScale(); }

void DollorSpawnMove::Reflect(TypeBuilder<DollorSpawnMove>& t) {
    // The quoted names are what scripts and scene data use, so renaming a member must leave its
    // string as it is. AnimStarr and AnimStarr2 are registered in their path forms, because a
    // console can pass text but no object.
    t.Field("level", &DollorSpawnMove::level)
        .Field("levelMark", &DollorSpawnMove::levelMark)
        .Field("moveSpeed", &DollorSpawnMove::moveSpeed)
        .Field("印刷列数量", &DollorSpawnMove::印刷列数量)
        .Field("印刷行数量", &DollorSpawnMove::印刷行数量)
        .Field("印刷高度", &DollorSpawnMove::印刷高度)
        .Field("印刷列数量临时", &DollorSpawnMove::印刷列数量临时)
        .Field("印刷高度临时", &DollorSpawnMove::印刷高度临时)
        .Field("当前印刷钱的value", &DollorSpawnMove::当前印刷钱的value)
        .Field("钱长度", &DollorSpawnMove::钱长度)
        .Field("钱宽度", &DollorSpawnMove::钱宽度)
        .Field("钱高度", &DollorSpawnMove::钱高度)
        .Field("curZIndex", &DollorSpawnMove::curZIndex)
        .Field("spawing", &DollorSpawnMove::spawing)
        .Field("printing", &DollorSpawnMove::printing)
        .Field("cutmoveing", &DollorSpawnMove::cutmoveing)
        .Field("level3Painting", &DollorSpawnMove::level3Painting)
        .Field("stopWhilePrinting", &DollorSpawnMove::stopWhilePrinting)
        .Field("切割时长", &DollorSpawnMove::切割时长)
        .Field("dietime", &DollorSpawnMove::dietime)
        .Field("dropNums", &DollorSpawnMove::dropNums)
        .Field("checkNums", &DollorSpawnMove::checkNums)
        .Field("技能1生效", &DollorSpawnMove::技能1生效)
        .Field("技能2生效", &DollorSpawnMove::技能2生效)
        .Field("技能3生效", &DollorSpawnMove::技能3生效)
        .Field("skillTime", &DollorSpawnMove::skillTime)
        .Field("skill1_time", &DollorSpawnMove::skill1_time)
        .Field("skill2_time", &DollorSpawnMove::skill2_time)
        .Field("skill3_time", &DollorSpawnMove::skill3_time)
        .Field("skillTimePanel", &DollorSpawnMove::skillTimePanel)
        .Field("skillTimeText", &DollorSpawnMove::skillTimeText)
        .Field("skillPopPanels", &DollorSpawnMove::skillPopPanels)
        .Field("skillRightBtns", &DollorSpawnMove::skillRightBtns)
        .Field("自动点击动画", &DollorSpawnMove::自动点击动画)
        .Field("panelCold", &DollorSpawnMove::panelCold)
        .Field("panelColdTime", &DollorSpawnMove::panelColdTime)
        .Field("pop1Nums", &DollorSpawnMove::pop1Nums)
        .Field("pop2Nums", &DollorSpawnMove::pop2Nums)
        .Field("pop3Nums", &DollorSpawnMove::pop3Nums)
        .Field("弹窗看激励", &DollorSpawnMove::弹窗看激励)
        .Field("gussBtn", &DollorSpawnMove::gussBtn)
        .Field("btn2_countMoney", &DollorSpawnMove::btn2_countMoney)
        .Field("cupBtnsShow", &DollorSpawnMove::cupBtnsShow)
        .Field("cupNeedText", &DollorSpawnMove::cupNeedText)
        .Field("canPlayCup", &DollorSpawnMove::canPlayCup)
        .Field("当前玩一次杯子need", &DollorSpawnMove::当前玩一次杯子need)
        .Field("挑战过此数值的_cupchanllenge", &DollorSpawnMove::挑战过此数值的_cupchanllenge)
        .Field("提示面板", &DollorSpawnMove::提示面板)
        .Field("花钱玩", &DollorSpawnMove::花钱玩)
        .Field("广告玩", &DollorSpawnMove::广告玩)
        .Field("needText", &DollorSpawnMove::needText)
        .Field("total32GetText", &DollorSpawnMove::total32GetText)
        .Field("huaorFree", &DollorSpawnMove::huaorFree)
        .Field("starAinm", &DollorSpawnMove::starAinm)
        .Property(
            "cupFace",
            [](DollorSpawnMove* d) {
                // Reads back which face the cup button shows: 1 for the second sprite, 0 for any
                // other. The size is tested first, so a short sprite list also gives 0.
                return d->guessImg && d->guessSps.size() > 1 && d->guessImg->sprite == d->guessSps[1] ? 1 : 0;
            })
        .Field("creditedStacks", &DollorSpawnMove::creditedStacks)
        .Field("第三关传送点", &DollorSpawnMove::第三关传送点)
        .Field("cuttype", &DollorSpawnMove::cuttype)
        .Field("长度方面", &DollorSpawnMove::长度方面)
        .Field("cameraTarget", &DollorSpawnMove::cameraTarget)
        .Field("升级厚度花钱2", &DollorSpawnMove::升级厚度花钱2)
        .Field("升级cash2", &DollorSpawnMove::升级cash2)
        .Field("cashShowText", &DollorSpawnMove::cashShowText)
        .Field("nextLevelCash", &DollorSpawnMove::nextLevelCash)
        .Field("addCashShowText", &DollorSpawnMove::addCashShowText)
        .Field("增加的具体金额", &DollorSpawnMove::增加的具体金额)
        .Field("具体等级", &DollorSpawnMove::具体等级)
        .Field("具体等级按钮显示", &DollorSpawnMove::具体等级按钮显示)
        .Field("mixArrow", &DollorSpawnMove::mixArrow)
        .Field("addArrow", &DollorSpawnMove::addArrow)
        .Field("addMoneyArrow", &DollorSpawnMove::addMoneyArrow)
        .Field("mixBtnObj", &DollorSpawnMove::mixBtnObj)
        .Field("nextlevelBtn", &DollorSpawnMove::nextlevelBtn)
        .Field("addCashBtn", &DollorSpawnMove::addCashBtn)
        .Field("goToLevel2Btn", &DollorSpawnMove::goToLevel2Btn)
        .Field("goToLevel3Btn", &DollorSpawnMove::goToLevel3Btn)
        .Field("可以合成", &DollorSpawnMove::可以合成)
        .Field("runoutoffmoney", &DollorSpawnMove::runoutoffmoney)
        .Field("time2xindex", &DollorSpawnMove::time2xindex)
        .Property("白纸数量", [](DollorSpawnMove* d) { return static_cast<int>(d->白纸数量dollors.size()); })
        .Property("印刷组数", [](DollorSpawnMove* d) { return static_cast<int>(d->所有印刷完的钱组.size()); })
        .Method("被stop", &DollorSpawnMove::被stop)
        .Method("监测是否该更新数值", &DollorSpawnMove::监测是否该更新数值)
        .Method("GetIndexByValue", &DollorSpawnMove::GetIndexByValue)
        .Method("总体存储Func", &DollorSpawnMove::总体存储Func)
        .Method("更新相机位置和平台模型_level1", &DollorSpawnMove::更新相机位置和平台模型_level1)
        .Method("更新相机位置和平台模型_level2", &DollorSpawnMove::更新相机位置和平台模型_level2)
        .Method("更新相机位置和平台模型_level3", &DollorSpawnMove::更新相机位置和平台模型_level3)
        .Method("更新相机位置和平台模型_level4", &DollorSpawnMove::更新相机位置和平台模型_level4)
        .Method("更新镜头远近", &DollorSpawnMove::更新镜头远近)
        .Method("NextLevel", &DollorSpawnMove::NextLevel)
        .Method("GoToReachedLevel", &DollorSpawnMove::GoToReachedLevel)
        .Method("GetCurrentNeedValue", &DollorSpawnMove::GetCurrentNeedValue)
        .Method("MergePrice", &DollorSpawnMove::MergePrice)
        .Method("SealPrice", &DollorSpawnMove::SealPrice)
        .Method("增加一个现金", &DollorSpawnMove::增加一个现金)
        .Method("增加空间", &DollorSpawnMove::增加空间)
        .Method("增加厚度", &DollorSpawnMove::增加厚度)
        .Method("增加收入", &DollorSpawnMove::增加收入)
        .Method("GemBackAddCash", &DollorSpawnMove::GemBackAddCash)
        .Method("DoBtnSize", &DollorSpawnMove::DoBtnSize)
        .Method("刷新所有按钮状态", &DollorSpawnMove::刷新所有按钮状态)
        .Method("判断是否没钱", &DollorSpawnMove::判断是否没钱)
        .Method("OfferIncomeBooster", &DollorSpawnMove::OfferIncomeBooster)
        .Method("RvAdBack", &DollorSpawnMove::RvAdBack)
        .Method("RvAdBack_Special", &DollorSpawnMove::RvAdBack_Special)
        .Method("展示三种技能面板中的一种", &DollorSpawnMove::展示三种技能面板中的一种)
        .Method("开启自动点击侧边按钮", &DollorSpawnMove::开启自动点击侧边按钮)
        .Method("开启按钮侧边", &DollorSpawnMove::开启按钮侧边)
        .Method("通过弹窗看视频", &DollorSpawnMove::通过弹窗看视频)
        .Method("监测是否该开启cup按钮", &DollorSpawnMove::监测是否该开启cup按钮)
        .Method("刷新cup按钮", &DollorSpawnMove::刷新cup按钮)
        .Method("刷新玩一次所需的钱", &DollorSpawnMove::刷新玩一次所需的钱)
        .Method("点击显示面板", &DollorSpawnMove::点击显示面板)
        .Method("刷新一次面板", &DollorSpawnMove::刷新一次面板)
        .Method("刷新提示面板上的两个显示数据", &DollorSpawnMove::刷新提示面板上的两个显示数据)
        .Method("点击开始游戏", &DollorSpawnMove::点击开始游戏)
        .Method("当广告开始游戏", &DollorSpawnMove::当广告开始游戏)
        .Method("关闭杯子挑战", &DollorSpawnMove::关闭杯子挑战)
        .Method("点击关闭了cup面板", &DollorSpawnMove::点击关闭了cup面板)
        .Method("星星动画解锁", &DollorSpawnMove::星星动画解锁)
        .Method("AnimStarr", &DollorSpawnMove::AnimStarrAt)
        .Method("AnimStarr2", &DollorSpawnMove::AnimStarr2At)
        .Method("IsGreyed", &DollorSpawnMove::IsGreyed)
        .Static("DwellTime", &DollorSpawnMove::DwellTime)
        .Static("LevelMark", &DollorSpawnMove::LevelMark)
        .Static("SpaceLimit", &DollorSpawnMove::SpaceLimit)
        .Static("NextThickness", &DollorSpawnMove::NextThickness)
        .Static("SealFace", &DollorSpawnMove::SealFace)
        .Static("FaceScale", &DollorSpawnMove::FaceScale)
        .Static("PriceText", &DollorSpawnMove::PriceText);
}

// Enters the component in the type registry, so that a scene can create it by its name.
REGISTER_TYPE(DollorSpawnMove);
