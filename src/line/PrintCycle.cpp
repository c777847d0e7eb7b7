// The print cycle's steps: paper, the press block, stacks and faces, the hand-over to the
// knife, crediting.
#include "line/PrintCycle.h"

#include <algorithm>

#include "framework/pooling/PoolManager.h"
#include "line/Dollor.h"
#include "line/DollorSpawnMove.h"
#include "line/LineMotion.h"
#include "line/PrintMachine.h"
#include "shell/GameManager.h"
#include "shell/GameSounds.h"
#include "wallet/KeyRegistry.h"
#include "wallet/SaveManager.h"

namespace {
// Income per note: (1 + 0.1 A) x v, in single precision as the wallet expects.
float NoteValue(std::int64_t v, int incomeUpgrades, bool booster, int boosterLevel) {
    // With 3 upgrades and v = 10 this gives 1.3 x 10 = 13; a booster at level 2 multiplies that by
    // 2.2, giving 28.6. Each intermediate result passes through F32, so regrouping the factors
    // could change the last digits.
    const float factor = F32(1.0f + F32(0.1f * static_cast<float>(incomeUpgrades)));
    float f = F32(factor * static_cast<float>(v));
    if (booster) f = F32(f * F32(2.0f + F32(0.1f * static_cast<float>(boosterLevel))));
    return f;
}

// The front of the belt is the first live entry in list order, not the one with the smallest z.
// Null means there is no paper at all.
Dollor* FirstBlank(const DollorSpawnMove& d) {
    for (auto& n : d.白纸数量dollors)
        if (n) return n.get();
    return nullptr;
}
}  // namespace

// ---- paper ------------------------------------------------------------------------------------

void PrintCycle::SpawnNote(DollorSpawnMove& d, int k) {
    auto* p = Tarnwick::Pooling::PoolManager::Spawn(d.poolableTemplate.get(), Vector3::zero(),
                                                    Quaternion::identity());
    if (!p) return;
    Dollor* note = p->GetComponent<Dollor>();
    if (!note) return;
    // Onto the belt, the first paper too, wherever the copy was idle.
    if (d.movetrans) note->transform()->SetParent(d.movetrans.get(), false);
    // Columns run along x, the layers of a stack along y and rows along z, in the belt's local
    // space; TakeBlankBlock later reads the same local z to tell rows apart.
    note->transform()->SetLocalPosition(
        {d.curXindex * d.钱长度, d.钱高度 * static_cast<float>(k), d.curZIndex * d.钱宽度});
    note->transform()->SetLocalRotation(Quaternion::identity());
    note->Init(d.印刷高度临时, d.印刷列数量临时, d.印刷行数量);
    d.白纸数量dollors.emplace_back(note);
}

void PrintCycle::Refill(DollorSpawnMove& d, int threshold, int extraRows) {
    // The flag is raised before the routine starts, so a second call in the meantime does nothing.
    // The division counts full rows: 47 notes at 5 columns x 2 sheets are 4 rows, so a threshold
    // of 5 asks for extraRows. With enough rows the routine still starts, with 0 extra.
    if (d.spawing) return;
    int perRow = std::max(1, d.印刷列数量临时 * d.印刷高度临时);
    int rowsLeft = static_cast<int>(d.白纸数量dollors.size()) / perRow;
    d.spawing = true;
    d.StartCoroutine(d.产生远端白纸(rowsLeft < threshold ? extraRows : 0, false));
}

// ---- the press block --------------------------------------------------------------------------

int PrintCycle::SealValueUnder(const DollorSpawnMove& d, Dollor* note) const {
    // Without a note or a machine the face is 0; a machine that has no slots answers -1 instead.
    if (!note || !d.printMachine) return 0;
    return d.printMachine->获取当前印章对应的面值value(note->transform());
}

// The block is bounded by count and by depth. With 4 rows, a note width of 1, the first note at z
// = 2 and a tolerance of 0.1, zMax is 5.1: rows at 2, 3, 4 and 5 are taken and one at 6 stays on
// the belt.
void PrintCycle::TakeBlankBlock(DollorSpawnMove& d, float tolerance) {
    Dollor* first = FirstBlank(d);
    const float z0 = first ? first->transform()->localPosition().z : 0.0f;
    const int R = d.印刷行数量;
    const std::size_t limit = static_cast<std::size_t>(R) * static_cast<std::size_t>(d.印刷列数量临时) *
                              static_cast<std::size_t>(d.印刷高度临时);
    const float zMax = z0 + d.钱宽度 * static_cast<float>(R - 1) + tolerance;
    std::size_t counted = 0;
    for (auto& n : d.白纸数量dollors) {
        if (!n) continue;
        // The count covers live notes looked at, including those too far back, so the search ends
        // after one block's worth of paper and leaves the rest of the belt alone.
        if (counted >= limit) break;
        ++counted;
        if (n->transform()->localPosition().z <= zMax && d.dollors.size() < limit) {
            d.dollors.push_back(n);
            n = nullptr;  // taken
        }
    }
    // Taken entries are only emptied during the loop and erased together here, which keeps the
    // iteration valid and the remaining paper in order.
    std::erase_if(d.白纸数量dollors, [](const Ref<Dollor>& n) { return !n; });
}

void PrintCycle::ClearStacks(DollorSpawnMove& d) {
    for (auto& stack : d.所有印刷完的钱组) {
        // clear() keeps the vector's capacity, and moving it to the spares carries that storage
        // over to NewStack.
        stack.clear();
        spareStacks_.push_back(std::move(stack));
    }
    d.所有印刷完的钱组.clear();
}

std::vector<Ref<Dollor>> PrintCycle::NewStack() {
    if (spareStacks_.empty()) return {};
    std::vector<Ref<Dollor>> stack = std::move(spareStacks_.back());
    spareStacks_.pop_back();
    return stack;
}

// Works in one pass: the face for the first stack is read before the loop, and the face for each
// later stack is read when the one before it is full. Notes must therefore lie in `dollors` stack
// by stack. A last stack that does not reach full thickness is not filed, though its notes are
// printed.
void PrintCycle::StampBlock(DollorSpawnMove& d) {
    if (d.dollors.empty()) return;
    GameSounds::Play("print");
    d.当前印刷钱的value = SealValueUnder(d, d.dollors[0].get());
    std::vector<Ref<Dollor>> stack = NewStack();
    int stackIndex = 0;
    const std::size_t count = d.dollors.size();
    for (std::size_t i = 0; i < count; ++i) {
        Dollor* note = d.dollors[i].get();
        if (!note) continue;
        note->被印瞬间(d.当前印刷钱的value, d.GetIndexByValue(d.当前印刷钱的value) + 1);
        if (d.printtrans) note->transform()->SetParent(d.printtrans.get(), true);
        // The first note of a stack is its leader and carries the stack's index, the number Credit
        // and DropStack later receive.
        if (stack.empty()) note->设置为触发Leader(stackIndex);
        stack.emplace_back(note);
        if (static_cast<int>(stack.size()) >= note->组别厚度) {
            if (i + 1 < count) {
                // The face of the next stack: the seal over its top note.
                std::size_t top =
                    std::min(static_cast<std::size_t>(note->组别厚度 * (stackIndex + 2) - 1), count - 1);
                // With 9 notes of thickness 3, finishing stack 0 at note 2 looks at note 3 x 2 - 1
                // = 5, the top of stack 1. The min keeps the index inside the block when the last
                // stack is short.
                d.当前印刷钱的value = SealValueUnder(d, d.dollors[top].get());
            }
            d.所有印刷完的钱组.push_back(std::move(stack));
            stack = NewStack();
            ++stackIndex;
        }
    }
    stack.clear();
    spareStacks_.push_back(std::move(stack));
}

// Groups exactly as StampBlock does but leaves faces and parents alone; PrintStack fills in the
// faces later, by the same stack index.
void PrintCycle::GroupStacks(DollorSpawnMove& d) {
    std::vector<Ref<Dollor>> stack = NewStack();
    int stackIndex = 0;
    for (auto& n : d.dollors) {
        if (!n) continue;
        if (stack.empty()) n->设置为触发Leader(stackIndex);
        stack.push_back(n);
        if (static_cast<int>(stack.size()) >= n->组别厚度) {
            d.所有印刷完的钱组.push_back(std::move(stack));
            stack = NewStack();
            ++stackIndex;
        }
    }
    stack.clear();
    spareStacks_.push_back(std::move(stack));
}

void PrintCycle::PrintStack(DollorSpawnMove& d, std::size_t i) {
    if (i >= d.所有印刷完的钱组.size()) return;
    auto& s = d.所有印刷完的钱组[i];
    // The top note is the last one pushed. An empty stack skips the seal lookup and uses face 0.
    const int v = s.empty() ? 0 : SealValueUnder(d, s.back().get());
    GameSounds::Play("print");
    for (auto& n : s)
        if (n) n->被印瞬间(v, d.GetIndexByValue(v) + 1);
}

// ---- transport and knife ----------------------------------------------------------------------

float PrintCycle::CarryToKnife(DollorSpawnMove& d) {
    const int R = d.印刷行数量;
    // For 5 rows this returns 0.9 s while the carriage's own move lasts 1.9 s, so the move is
    // still running when the returned time is over.
    const float carry = static_cast<float>(R - 2) * 0.3f;
    if (d.printtrans && d.objects && R >= 1 && static_cast<std::size_t>(R) <= d.objects->增加平台组.size()) {
        GameObject* platform = d.objects->增加平台组[static_cast<std::size_t>(R - 1)].get();
        if (platform && platform->transform()->childCount() > 0) {
            const bool drum = d.Rules().press == LevelRules::Press::drum;
            float z = platform->transform()->GetChild(0)->position().z - (drum ? 0.1f : 0.0f);
            line_motion::WorldZ(d.printtrans.get(), z, carry + 1.0f);
        }
    }
    return carry;
}

void PrintCycle::ClearLeftovers(DollorSpawnMove& d) {
    if (d.cuttrans) {
        // The notes are gathered first because dropping one can take it out from under the
        // carriage, which would change the child list while it is being walked.
        leftovers_.clear();
        for (Transform* child : d.cuttrans->children())
            if (auto* n = child->gameObject()->GetComponent<Dollor>()) leftovers_.push_back(n);
        for (Dollor* n : leftovers_) n->马上掉落();
        leftovers_.clear();
    }
    if (d.cuttrans2) d.cuttrans2->SetLocalPosition(Vector3::zero());
}

void PrintCycle::HandOver(DollorSpawnMove& d) {
    if (d.tuiq) d.tuiq->SetActive(true);
    d.cutmoveing = false;
    // The notes change parent, keeping their world positions, before the print carriage is sent
    // home below; the other way round they would travel back with it.
    for (auto& n : d.dollors)
        if (n && d.cuttrans) n->transform()->SetParent(d.cuttrans.get(), true);
    if (d.printtrans) {
        const int R = d.印刷行数量;
        Vector3 p = d.printtrans->position();
        // Stamping lines go home to z = 0; the drum's home depends on the row count and is looked
        // up at R - 1, with 0 again when the table has no such entry.
        float home = 0.0f;
        if (d.Rules().press == LevelRules::Press::drum && R >= 1 &&
            static_cast<std::size_t>(R) <= d.第三关传送点.size())
            home = d.第三关传送点[static_cast<std::size_t>(R - 1)];
        d.printtrans->SetPosition({p.x, p.y, home});
    }
    // Cutting takes 0.16 s per sheet of thickness, so a stack of 5 takes 0.8 s. StrokeKnives uses
    // this as its downstroke time, so it has to run after this step.
    d.切割时长 =
        (!d.dollors.empty() && d.dollors[0] ? static_cast<float>(d.dollors[0]->组别厚度) : 1.0f) * 0.16f;
}

void PrintCycle::StrokeKnives(DollorSpawnMove& d) {
    if (!d.objects) return;
    const LevelRules& r = d.Rules();
    const float h = static_cast<float>(d.印刷高度临时 - 1);
    // The raised height grows with the paper: 3 sheets give 2 x knifePerSheet + knifeRest, and a
    // single sheet gives knifeRest alone.
    const float up = h * r.knifePerSheet + r.knifeRest;
    GameSounds::Play("knife");
    for (auto& blade : d.objects->切割刀)
        if (blade) line_motion::LocalYSteps(blade.get(), {r.knifeDown, d.切割时长}, {up, 0.25f}, true);
}

void PrintCycle::Release(DollorSpawnMove& d) {
    d.cutmoveing = true;
    // Stamping lines are done once the belt flag is set; the rest resets the drum's state, with
    // `printing` cleared before a waiting stop is replayed.
    if (d.Rules().press != LevelRules::Press::drum) return;
    d.level3Painting = false;
    d.dollors.clear();
    d.printing = false;
    if (d.level3RotShelf) line_motion::LocalRotation(d.level3RotShelf.get(), Vector3::zero(), 0.3f, true);
    // Paper that reached the stop during the print gets no second trigger: it prints now.
    if (d.stopWhilePrinting) d.被stop();
}

// ---- crediting --------------------------------------------------------------------------------

bool PrintCycle::Credit(DollorSpawnMove& d, int index, std::string& label, float& total) {
    // Counted before the checks, so a leader with a stale index still counts as dropped, while
    // creditedStacks below counts just the stacks that were paid.
    ++d.dropNums;
    if (index < 0 || static_cast<std::size_t>(index) >= d.所有准备掉落的钱组.size()) return false;
    const auto& stack = d.所有准备掉落的钱组[static_cast<std::size_t>(index)];
    if (stack.empty() || !stack.front()) return false;
    const std::int64_t v = static_cast<std::int64_t>(stack.front()->value) * d.Rules().creditFactor;
    // f is the income of one note and total that of the stack: 13 per note and 4 notes pay 52. The
    // label is built from the per-note amount with its fraction cut off, since DropStack shows it
    // over each note.
    const float f = NoteValue(v, Prefs::GetInt(keys::MarkedKey(keys::addcash_time, d.levelMark)), d.技能2生效,
                              Prefs::GetInt(keys::incomebooster_time));
    total = F32(f * static_cast<float>(stack.size()));
    ++d.creditedStacks;
    if (SaveManager::instance) SaveManager::instance->UpdateMoney(static_cast<double>(total));
    GameSounds::Play("coin");
    label = SaveManager::NumDispose(static_cast<std::int64_t>(f), 1);
    return true;
}

void PrintCycle::DropStack(DollorSpawnMove& d, int index, const std::string& label) {
    // A negative index turns into a huge unsigned one, fails the size test and ends the loop
    // before anything is touched.
    const auto i = static_cast<std::size_t>(index);
    // By position in the live list (no copy): what the notes do does not change the list.
    for (std::size_t k = 0; i < d.所有准备掉落的钱组.size() && k < d.所有准备掉落的钱组[i].size(); ++k) {
        Dollor* n = d.所有准备掉落的钱组[i][k].get();
        if (!n) continue;
        if (GameManager::instance) GameManager::instance->AddCashAndShowUI(n->transform(), label);
        n->掉落(d.dietime, d.dollorPool.get());
    }
}

void PrintCycle::UpdateFromPaper(DollorSpawnMove& d) {
    // With no paper on the belt the last thickness and columns stay in force, and the dwell time
    // is worked out from them.
    if (Dollor* first = FirstBlank(d)) {
        d.印刷高度 = first->组别厚度;
        d.印刷列数量 = first->组别列宽;
    } else {
        Log::Info("白纸数量少于1，未知异常？");
    }
    d.dietime = DollorSpawnMove::GridDwellTime(d.印刷列数量, d.印刷行数量, d.印刷高度);
}
