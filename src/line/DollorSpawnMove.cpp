// The print cycle: paper spawning, conveyor, press, transport, knife, crediting; the
// director's lifecycle and its registry entry.
#include "line/DollorSpawnMove.h"

#include <algorithm>
#include <cmath>

#include "framework/pooling/PoolManager.h"
#include "line/Dollor.h"
#include "line/LineMotion.h"
#include "line/PrintMachine.h"
#include "shell/GameManager.h"
#include "wallet/SaveManager.h"

namespace {
// Income per note: (1 + 0.1 A) x v, in single precision as the wallet expects.
float NoteValue(std::int64_t v, int incomeUpgrades, bool booster, int boosterLevel) {
    volatile float factor = 1.0f + 0.1f * static_cast<float>(incomeUpgrades);
    float f = factor * static_cast<float>(v);
    if (booster) {
        volatile float b = 2.0f + 0.1f * static_cast<float>(boosterLevel);
        f = f * b;
    }
    return f;
}
}  // namespace

std::string DollorSpawnMove::LevelMark(int level) {
    return level <= 1 ? std::string() : "_" + std::to_string(level) + "_";
}

float DollorSpawnMove::DwellTime(int n) {
    if (n > 500) return 5.0f;
    if (n >= 120) return 7.0f;
    if (n < 24) return 12.0f;
    return 9.0f;
}

void DollorSpawnMove::Awake() {
    instance = this;
    总体存储Func();
    // The press animation returns each button's holder to the first holder's scale.
    if (!btnImgs.empty()) {
        for (auto& img : btnImgs)
            if (img && img->transform()->parent()) {
                defaultBtnSize = img->transform()->parent()->localScale();
                break;
            }
    }
    gotop = GameObject::FindWithTag("gotop");
    hearsWallet_ = false;
    HearWallet();
}

// The wallet may wake after the line (it does in the level scenes): then this runs again at Start.
void DollorSpawnMove::HearWallet() {
    if (hearsWallet_ || !SaveManager::instance) return;
    hearsWallet_ = true;
    SaveManager::instance->balanceChanged.Add(this, [this] { 刷新所有按钮状态(); });
}

void DollorSpawnMove::OnDestroy() {
    if (instance != this) return;
    instance = nullptr;
}

void DollorSpawnMove::Start() {
    HearWallet();
    if (GameManager* director = GameManager::instance) {
        director->tapHintShown.Add(this, [this] { boostOfferDue.Invoke(1); });
        director->cupSceneHiding.Add(this, [this] { 刷新所有按钮状态(); });
    }
    RunLayout();
    if (printMachine) printMachine->根据印刷机模型model(印刷列数量临时, 印刷行数量);
    StartCoroutine(产生远端白纸(印刷行数量 + 5, true));
    刷新所有按钮状态();
}

void DollorSpawnMove::Update() {
    生产线向前移动();
    切割刀向前移动();
}

// ---- paper ------------------------------------------------------------------------------------

Co DollorSpawnMove::产生远端白纸(int extra, bool initial) {
    int rows = initial ? extra + 5 : std::min(印刷行数量, 3) + extra;
    curXindex = 0;
    for (int r = 0; r < rows; ++r) {
        int columns = initial ? 印刷列数量 : 印刷列数量临时;
        int height = initial ? 印刷高度 : 印刷高度临时;
        for (int c = 0; c < columns; ++c) {
            for (int k = 0; k < height; ++k) {
                auto* p = Tarnwick::Pooling::PoolManager::Spawn(poolableTemplate.get(), Vector3::zero(),
                                                                Quaternion::identity());
                if (!p) continue;
                Dollor* note = p->GetComponent<Dollor>();
                if (!note) continue;
                if (!initial && movetrans) note->transform()->SetParent(movetrans.get(), false);
                note->transform()->SetLocalPosition(
                    {curXindex * 钱长度, 钱高度 * static_cast<float>(k), curZIndex * 钱宽度});
                note->transform()->SetLocalRotation(Quaternion::identity());
                note->Init(印刷高度临时, 印刷列数量临时, 印刷行数量);
                白纸数量dollors.emplace_back(note);
            }
            curXindex += 1;
            co_await NextFrame();
        }
        curXindex = 0;
        curZIndex += 1;
    }
    spawing = false;
}

void DollorSpawnMove::生产线向前移动() {
    if (printing || !movetrans) return;
    movetrans->SetPosition(movetrans->position() + movetrans->forward() * (-moveSpeed * Time::deltaTime()));
}

void DollorSpawnMove::切割刀向前移动() {
    if (!cutmoveing) return;
    float d = -moveSpeed * Time::deltaTime();
    if (cuttrans) cuttrans->SetPosition(cuttrans->position() + cuttrans->forward() * d);
    if (cuttrans2) cuttrans2->SetPosition(cuttrans2->position() + cuttrans2->forward() * d);
}

// ---- the press --------------------------------------------------------------------------------

void DollorSpawnMove::被stop() {
    if (level == 3) {
        if (level3Painting) return;
    }
    if (printing) return;
    if (level == 3) level3Painting = true;
    printing = true;
    StartCoroutine(level == 3 ? 印一下钱_Rot() : 印一下钱());
}

int DollorSpawnMove::SealValueUnder(Dollor* note) const {
    if (!note || !printMachine) return 0;
    return printMachine->获取当前印章对应的面值value(note->transform());
}

void DollorSpawnMove::TakeBlankBlock(float tolerance) {
    float z0 = 0;
    for (auto& n : 白纸数量dollors)
        if (n) {
            z0 = n->transform()->localPosition().z;
            break;
        }
    int R = 印刷行数量;
    std::size_t limit = static_cast<std::size_t>(R) * static_cast<std::size_t>(印刷列数量临时) *
                        static_cast<std::size_t>(印刷高度临时);
    float zMax = z0 + 钱宽度 * static_cast<float>(R - 1) + tolerance;
    std::size_t counted = 0;
    for (auto& n : 白纸数量dollors) {
        if (!n) continue;
        if (counted >= limit) break;
        ++counted;
        if (n->transform()->localPosition().z <= zMax && dollors.size() < limit) {
            dollors.push_back(n);
            n = nullptr;  // taken
        }
    }
    std::erase_if(白纸数量dollors, [](const Ref<Dollor>& n) { return !n; });
}

Co DollorSpawnMove::印一下钱() {
    监测是否该更新数值();
    dollors.clear();
    所有印刷完的钱组.clear();
    co_await WaitForSeconds(0.5f);

    // Press stroke.
    if (下压) line_motion::LocalYSteps(下压.get(), {-0.3f, 0.22f}, {-0.1f, 0.22f});
    if (下压pa2) line_motion::LocalYSteps(下压pa2.get(), {0.6f, 0.22f}, {0.8f, 0.22f});
    if (下压pa3) line_motion::LocalYSteps(下压pa3.get(), {0.6f, 0.22f}, {0.8f, 0.22f});
    co_await WaitForSeconds(0.22f);

    TakeBlankBlock(level == 4 ? 0.15f : 0.35f);
    if (!dollors.empty()) {
        当前印刷钱的value = SealValueUnder(dollors[0].get());
        std::vector<Ref<Dollor>> stack;
        int stackIndex = 0;
        std::size_t count = dollors.size();
        for (std::size_t i = 0; i < count; ++i) {
            Dollor* note = dollors[i].get();
            if (!note) continue;
            note->被印瞬间(当前印刷钱的value, GetIndexByValue(当前印刷钱的value) + 1);
            if (printtrans) note->transform()->SetParent(printtrans.get(), true);
            if (stack.empty()) note->设置为触发Leader(stackIndex);
            stack.emplace_back(note);
            if (static_cast<int>(stack.size()) >= note->组别厚度) {
                if (i + 1 < count) {
                    std::size_t top =
                        std::min(static_cast<std::size_t>(note->组别厚度 * (stackIndex + 2) - 1), count - 1);
                    当前印刷钱的value = SealValueUnder(dollors[top].get());
                }
                所有印刷完的钱组.push_back(std::move(stack));
                stack.clear();
                ++stackIndex;
            }
        }
    }
    StartCoroutine(向前运输印刷完的钱(0.2f));
    Refill(印刷行数量 + 4, 印刷行数量 - 2);
    监测是否该更新数值();
}

Co DollorSpawnMove::印一下钱_Rot() {
    int R = 印刷行数量;
    if (printtrans && R >= 1 && static_cast<std::size_t>(R) <= 第三关传送点.size()) {
        Vector3 p = printtrans->position();
        printtrans->SetPosition({p.x, p.y, 第三关传送点[static_cast<std::size_t>(R - 1)]});
    }
    printing = false;
    监测是否该更新数值();
    dollors.clear();
    所有印刷完的钱组.clear();
    TakeBlankBlock(0.35f);
    // Stacks and leaders as in the stamping print, faces come row by row.
    std::vector<Ref<Dollor>> stack;
    int stackIndex = 0;
    for (auto& n : dollors) {
        if (!n) continue;
        if (stack.empty()) n->设置为触发Leader(stackIndex);
        stack.push_back(n);
        if (static_cast<int>(stack.size()) >= n->组别厚度) {
            所有印刷完的钱组.push_back(std::move(stack));
            stack.clear();
            ++stackIndex;
        }
    }
    int row = 0;
    for (std::size_t i = 0; i < 所有印刷完的钱组.size(); ++i) {
        auto& s = 所有印刷完的钱组[i];
        int v = s.empty() ? 0 : SealValueUnder(s.back().get());
        for (auto& n : s)
            if (n) n->被印瞬间(v, GetIndexByValue(v) + 1);
        if ((i + 1) % static_cast<std::size_t>(std::max(1, 印刷列数量)) == 0) {
            ++row;
            if (row <= R && level3RotShelf)
                line_motion::LocalRotation(level3RotShelf.get(),
                                           {360.0f / static_cast<float>(R) * static_cast<float>(row), 0, 0},
                                           0.25f, true);
            co_await WaitForSeconds(R <= 3 ? 0.45f : 0.53f);
        }
    }
    for (auto& n : dollors)
        if (n && printtrans) n->transform()->SetParent(printtrans.get(), true);
    printing = true;
    StartCoroutine(向前运输印刷完的钱(0.2f));
    Refill(印刷行数量 + 6, 印刷列数量临时 + 2);
    监测是否该更新数值();
}

void DollorSpawnMove::Refill(int threshold, int extraRows) {
    if (spawing) return;
    int perRow = std::max(1, 印刷列数量临时 * 印刷高度临时);
    int rowsLeft = static_cast<int>(白纸数量dollors.size()) / perRow;
    spawing = true;
    StartCoroutine(产生远端白纸(rowsLeft < threshold ? extraRows : 0, false));
}

// ---- transport and knife ----------------------------------------------------------------------

Co DollorSpawnMove::向前运输印刷完的钱(float delay) {
    co_await WaitForSeconds(delay);
    int R = 印刷行数量;
    float carry = static_cast<float>(R - 2) * 0.3f;
    if (printtrans && objects && R >= 1 && static_cast<std::size_t>(R) <= objects->增加平台组.size()) {
        GameObject* platform = objects->增加平台组[static_cast<std::size_t>(R - 1)].get();
        if (platform && platform->transform()->childCount() > 0) {
            float z = platform->transform()->GetChild(0)->position().z - (level == 3 ? 0.1f : 0.0f);
            line_motion::WorldZ(printtrans.get(), z, carry + 1.0f);
        }
    }
    co_await WaitForSeconds(carry + 0.6f);

    if (tuiq) tuiq->SetActive(false);
    co_await WaitForSeconds(0.45f);

    if (cuttrans) {
        std::vector<Dollor*> left;
        for (Transform* child : cuttrans->children())
            if (auto* d = child->gameObject()->GetComponent<Dollor>()) left.push_back(d);
        for (Dollor* d : left) d->马上掉落();
    }
    if (cuttrans2) cuttrans2->SetLocalPosition(Vector3::zero());
    co_await WaitForSeconds(0.1f);

    if (tuiq) tuiq->SetActive(true);
    cutmoveing = false;
    for (auto& n : dollors)
        if (n && cuttrans) n->transform()->SetParent(cuttrans.get(), true);
    if (printtrans) {
        Vector3 p = printtrans->position();
        float home = 0.0f;
        if (level == 3 && R >= 1 && static_cast<std::size_t>(R) <= 第三关传送点.size())
            home = 第三关传送点[static_cast<std::size_t>(R - 1)];
        printtrans->SetPosition({p.x, p.y, home});
    }
    切割时长 = (!dollors.empty() && dollors[0] ? static_cast<float>(dollors[0]->组别厚度) : 1.0f) * 0.16f;
    if (objects) {
        float h = static_cast<float>(印刷高度临时 - 1);
        float down = 0.1f, up = h * 0.03f + 0.4f;
        if (level == 2) {
            down = -0.35f;
            up = h * 0.046f - 0.2f;
        }
        if (level == 4) {
            down = -0.35f;
            up = h * 0.019f - 0.2f;
        }
        for (auto& blade : objects->切割刀)
            if (blade) line_motion::LocalYSteps(blade.get(), {down, 切割时长}, {up, 0.25f}, true);
    }
    co_await WaitForSeconds(0.2f);

    按顺序来切割(切割时长);
    co_await WaitForSeconds(切割时长 - 0.3f);  // zero or less ends at the next frame
    if (level != 3) {
        printing = false;
        dollors.clear();
    }
    co_await WaitForSeconds(0.68f);
    cutmoveing = true;
    if (level == 3) {
        level3Painting = false;
        dollors.clear();
        printing = false;
        if (level3RotShelf) line_motion::LocalRotation(level3RotShelf.get(), Vector3::zero(), 0.3f, true);
    }
}

void DollorSpawnMove::按顺序来切割(float t) {
    所有准备掉落的钱组 = 所有印刷完的钱组;
    dropNums = 0;
    checkNums = 0;
    for (std::size_t i = 0; i < 所有准备掉落的钱组.size(); ++i) {
        ++checkNums;
        StartCoroutine(切割组(t, static_cast<int>(i), 印刷列数量 >= checkNums));
    }
}

Co DollorSpawnMove::切割组(float t, int stackIndex, bool firstRow) {
    if (stackIndex < 0 || static_cast<std::size_t>(stackIndex) >= 所有准备掉落的钱组.size()) co_return;
    const auto& stack = 所有准备掉落的钱组[static_cast<std::size_t>(stackIndex)];
    if (stack.empty() || !stack.front()) co_return;
    int count = static_cast<int>(stack.size());
    float w = t / static_cast<float>(std::max(1, stack.front()->组别厚度));
    for (int index = count - 1; index >= 0; --index) {
        // The list may have been replaced by the next print meanwhile.
        if (static_cast<std::size_t>(stackIndex) >= 所有准备掉落的钱组.size()) co_return;
        const auto& s = 所有准备掉落的钱组[static_cast<std::size_t>(stackIndex)];
        if (index >= static_cast<int>(s.size())) co_return;
        if (Dollor* note = s[static_cast<std::size_t>(index)].get())
            note->被切割瞬间(firstRow ? index > count - 15 : index > count - 3);
        if (GameManager::instance) GameManager::instance->Haptic(1);
        co_await WaitForSeconds(w);
    }
}

// ---- crediting --------------------------------------------------------------------------------

void DollorSpawnMove::掉落同组的钱(int index) {
    ++dropNums;
    if (index < 0 || static_cast<std::size_t>(index) >= 所有准备掉落的钱组.size()) return;
    const auto& stack = 所有准备掉落的钱组[static_cast<std::size_t>(index)];
    if (stack.empty() || !stack.front()) return;
    std::int64_t v = stack.front()->value;
    if (level == 3) v *= 10000;
    if (level == 4) v *= 1000000;
    float f = NoteValue(v, Prefs::GetInt("addcash_time" + levelMark), 技能2生效,
                        Prefs::GetInt("incomebooster_time"));
    volatile float total = f * static_cast<float>(stack.size());
    ++creditedStacks;
    if (SaveManager::instance) SaveManager::instance->UpdateMoney(static_cast<double>(total));
    std::string text = SaveManager::NumDispose(static_cast<std::int64_t>(f), 1);
    StartCoroutine(逐步掉落(index, std::move(text), total));
    if (dropNums >= static_cast<int>(所有准备掉落的钱组.size()) && cuttrans2)
        cuttrans2->SetLocalPosition(Vector3::zero());
}

Co DollorSpawnMove::逐步掉落(int stackIndex, std::string text, float total) {
    if (stackIndex >= 0 && static_cast<std::size_t>(stackIndex) < 所有准备掉落的钱组.size()) {
        auto stack = 所有准备掉落的钱组[static_cast<std::size_t>(stackIndex)];
        for (auto& n : stack) {
            if (!n) continue;
            if (GameManager::instance) GameManager::instance->AddCashAndShowUI(n->transform(), text);
            n->掉落(dietime, dollorPool.get());
        }
    }
    (void)total;  // the collection showcase takes it once it exists
    co_await NextFrame();
}

void DollorSpawnMove::监测是否该更新数值() {
    Dollor* first = nullptr;
    for (auto& n : 白纸数量dollors)
        if (n) {
            first = n.get();
            break;
        }
    if (!first) {
        Log::Info("白纸数量少于1，未知异常？");
    } else {
        印刷高度 = first->组别厚度;
        印刷列数量 = first->组别列宽;
    }
    dietime = DwellTime(印刷列数量 * 印刷行数量 * 印刷高度);
}

int DollorSpawnMove::GetIndexByValue(int v) const {
    if (level == 2) {
        switch (v) {
            case 200:
                return 1;
            case 500:
                return 2;
            case 1000:
                return 3;
            case 2000:
                return 4;
            case 5000:
                return 5;
            case 10000:
                return 6;
            case 20000:
                return 7;
            case 50000:
                return 8;
            default:
                return 0;
        }
    }
    switch (v) {
        case 2:
            return 1;
        case 5:
            return 2;
        case 10:
            return 3;
        case 20:
            return 4;
        case 50:
            return 5;
        case 100:
            return 6;
        case 200:
            return 7;
        case 500:
            return 8;
        case 1000:
            return 9;
        case 2000:
            return 10;
        case 5000:
            return 11;
        case 10000:
            return 12;
        case 20000:
            return 13;
        case 50000:
            return 14;
        default:
            return 0;
    }
}

void DollorSpawnMove::Reflect(TypeBuilder<DollorSpawnMove>& t) {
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
        .Field("切割时长", &DollorSpawnMove::切割时长)
        .Field("dietime", &DollorSpawnMove::dietime)
        .Field("dropNums", &DollorSpawnMove::dropNums)
        .Field("checkNums", &DollorSpawnMove::checkNums)
        .Field("技能2生效", &DollorSpawnMove::技能2生效)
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
        .Method("IsGreyed", &DollorSpawnMove::IsGreyed)
        .Static("DwellTime", &DollorSpawnMove::DwellTime)
        .Static("LevelMark", &DollorSpawnMove::LevelMark)
        .Static("SpaceLimit", &DollorSpawnMove::SpaceLimit)
        .Static("NextThickness", &DollorSpawnMove::NextThickness)
        .Static("SealFace", &DollorSpawnMove::SealFace)
        .Static("FaceScale", &DollorSpawnMove::FaceScale)
        .Static("PriceText", &DollorSpawnMove::PriceText);
}

REGISTER_TYPE(DollorSpawnMove);
