// Missions: the keys, hand-out order, counting, the panel's refresh, claims and doubled claims,
// the rests and the video that ends one, the big mission and the reward's fly effect.
#include "meta/MissionSystem.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "ads/UpBtnsAdManager.h"
#include "effects/EffectManagerFly.h"
#include "platform/analytics.h"
#include "shell/MultiHaptic.h"
#include "wallet/KeyRegistry.h"
#include "wallet/MissionCounters.h"
#include "wallet/SaveManager.h"

// Runs three small mission slots and one big mission on top of stored preference keys. An empty
// title marks a slot as free, a mark of -1 means it holds no mission, and a reward below 1 means
// the amount is still to be worked out. Reported actions raise the counters, a claim pays, empties
// the slot and starts its rest, and the end of a rest lets a new mission in. These paths finish in
// 刷新数据, which fills free slots and redraws the panel from the stored values, so state has to be
// changed before it is called.
REGISTER_TYPE(MissionSystem);

namespace {

// Slots count from 1 and these arrays from 0, hence the slot - 1 at each use. Only kGiveKeys has a
// fourth entry, for the big mission.
constexpr std::string_view kTitleKeys[3] = {keys::mis_1_title_new, keys::mis_2_title, keys::mis_3_title};
constexpr std::string_view kMarkKeys[3] = {keys::m_1_mark, keys::m_2_mark, keys::m_3_mark};
constexpr std::string_view kGiveKeys[4] = {keys::m1_give, keys::m2_give, keys::m3_give, keys::m4_give};
constexpr std::string_view kScaleKeys[3] = {keys::m_1_scale, keys::m_2_scale, keys::m_3_scale};
constexpr std::string_view kFinsKeys[3] = {keys::fins_1_nums, keys::fins_2_nums, keys::fins_3_nums};

constexpr std::int64_t kIntMax = std::numeric_limits<int>::max();

int ToInt32(std::int64_t v) {
    return static_cast<int>(std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(), kIntMax));
}

// The product is capped at the int maximum because it ends up in int preferences: 500 at scale 3
// gives 1500, while 2000000000 at scale 2 gives 2147483647. A scale below 1 counts as 1.
std::int64_t ScaledCash(std::int64_t amount, std::int64_t scale) {
    std::int64_t out = 0;
    if (scale < 1) scale = 1;
    if (__builtin_mul_overflow(amount, scale, &out)) return kIntMax;
    return std::min(out, kIntMax);
}

// Cash targets (earnings) and cash rewards grow with the level; counts and gems do not.
bool ScalesTarget(const Missions& m) { return m.type == Missions::TYPES::m_earncashs; }

// The sum is formed in 64 bits and then clamped, so a counter at the int limit stays there instead
// of wrapping to a negative number.
void AddSaturated(std::string_view key, std::int64_t by) {
    Prefs::SetInt(key, ToInt32(static_cast<std::int64_t>(Prefs::GetInt(key)) + by));
}

// A mark of -1, or one past the end of the list, gives null; callers take that as "no mission".
const Missions* MissionAt(const MissionData& data, int mark) {
    if (mark < 0 || static_cast<std::size_t>(mark) >= data.missions.size()) return nullptr;
    return &data.missions[static_cast<std::size_t>(mark)];
}

void Show(const Ref<GameObject>& go, bool on) {
    if (GameObject* g = go.get(); g && g->activeSelf() != on) g->SetActive(on);
}

// Gives null for an index past the end as well as for an unset reference, which lets the scene
// fill in only part of the panel.
template <class T>
T* At(const std::vector<Ref<T>>& list, int i) {
    return i >= 0 && static_cast<std::size_t>(i) < list.size() ? list[static_cast<std::size_t>(i)].get()
                                                               : nullptr;
}

void SetText(const std::vector<Ref<Text>>& list, int i, std::string_view text) {
    if (Text* t = At(list, i)) t->SetText(text);
}

std::shared_ptr<Sprite> SpriteAt(const std::vector<std::shared_ptr<Sprite>>& list, bool second) {
    const std::size_t i = second ? 1 : 0;
    return i < list.size() ? list[i] : nullptr;
}

// With no sprite for the wanted state the image keeps the one it has.
void SetSprite(Image* img, const std::vector<std::shared_ptr<Sprite>>& list, bool second) {
    if (!img) return;
    if (auto s = SpriteAt(list, second)) img->sprite = s;
}

}  // namespace

// ---- start-up -------------------------------------------------------------------------------------

void MissionSystem::Awake() {
    instance = this;
    // The first title key doubles as the sign that the store is set up. The loop below writes it,
    // so later starts skip this block and keep their progress.
    if (!Prefs::HasKey(keys::mis_1_title_new)) {
        Prefs::SetInt(keys::misIndex, 0);
        Prefs::SetInt(keys::finishNums, 0);
        for (int i = 0; i < 3; ++i) {
            Prefs::SetString(kTitleKeys[i], "");
            Prefs::SetInt(kMarkKeys[i], -1);
            Prefs::SetInt(kFinsKeys[i], 0);
        }
        Prefs::SetInt(keys::misfin4, 0);
        Prefs::SetInt(keys::finbigcounts, 0);
        for (int k = 0; k < Missions::kTypeCount; ++k)
            Prefs::SetInt(Missions::Name(static_cast<Missions::TYPES>(k)), 0);
    }
    // The reward keys have their own check, so a store that has titles but no rewards gets zeros
    // here, and the next refresh works the amounts out.
    if (!Prefs::HasKey(keys::m1_give))
        for (std::string_view k : kGiveKeys) Prefs::SetInt(k, 0);
    MissionCounters::added.Add(this, [this](const std::string& kind, int value) { 增加数据(kind, value); });
}

void MissionSystem::Start() {
    if (UpBtnsAdManager* ads = UpBtnsAdManager::instance) {
        ads->Claim(RewardKind::missionRefresh, this, [this](int slot) { 当广告重置任务(slot); });
        ads->Claim(RewardKind::missionDouble, this, [this](int slot) { 当广告双倍领取(slot); });
    }
    if (!Ready()) {
        Log::Warning("任务数据加载失败！");
        return;
    }
    // The count must be set before the first refresh: HandOut takes the remainder by it and
    // indexes the list with the result. Ready has already ruled out an empty list, so it is not
    // zero.
    任务总数 = static_cast<int>(missionData->missions.size());
    开始随机Index = 25;
    刷新数据();
}

void MissionSystem::OnDestroy() {
    // Another instance may have taken the pointer in its own Awake; only the current holder clears
    // it.
    if (instance == this) instance = nullptr;
}

// ---- counting and handing out --------------------------------------------------------------------

void MissionSystem::增加数据(const std::string& kind, int value) {
    if (!Ready()) return;
    for (int slot = 1; slot <= 3; ++slot) {
        const Missions* m = MissionIn(slot);
        // An action counts only while a slot holds a mission of its kind. A claimed slot has mark
        // -1 during its rest and matches nothing.
        if (!m || Missions::Name(m->type) != kind) continue;
        AddSaturated(kind, value);
        刷新数据();
    }
}

const Missions* MissionSystem::MissionIn(int slot) const {
    if (!Ready() || slot < 1 || slot > 3) return nullptr;
    return MissionAt(*missionData, Prefs::GetInt(kMarkKeys[slot - 1], -1));
}

// After `after`: the next in order, then the random range from 开始随机Index to the second-last
// entry. A list too short for that range keeps handing out from the whole list.
int MissionSystem::NextIndex(int after) const {
    // A random draw also becomes a new starting point. With 30 missions, index 29 is followed by a
    // draw from 25 to 28; if that gives 26, then 27, 28 and 29 follow in order before the next
    // draw. With 18 missions the start index 25 is out of reach, so the draw covers 0 to 17.
    const int next = after + 1;
    if (next <= 任务总数 - 1) return next;
    if (开始随机Index < 任务总数 - 1) return Random::Range(开始随机Index, 任务总数 - 1);
    return Random::Range(0, 任务总数);
}

void MissionSystem::HandOut(int slot) {
    int m = Prefs::GetInt(keys::misIndex);
    // With 18 missions a stored 20 becomes 2 and a stored -1 becomes 17; adding the count before
    // the second remainder keeps negative values in range.
    if (m < 0 || m >= 任务总数)
        m = ((m % 任务总数) + 任务总数) % 任务总数;  // a stored index of a longer list
    const Missions& mission = missionData->missions[static_cast<std::size_t>(m)];
    const std::int64_t scale = std::max<std::int64_t>(1, levelScale);
    const std::int64_t target = ScalesTarget(mission) ? ScaledCash(mission.nums, scale) : mission.nums;
    Prefs::SetString(kTitleKeys[slot - 1],
                     根据代号获取文本(std::string(Missions::Name(mission.type)), target));
    Prefs::SetInt(kMarkKeys[slot - 1], m % 任务总数);
    // The scale is stored with the slot because Target and the reward are worked out from it
    // later; reading levelScale again there would move the goal away from the title already
    // written.
    Prefs::SetInt(kScaleKeys[slot - 1], ToInt32(scale));
    // The index moves on at once, so several free slots filled in one refresh get different
    // missions: on a first run slots 1, 2 and 3 take 0, 1 and 2.
    Prefs::SetInt(keys::misIndex, NextIndex(m));
}

std::int64_t MissionSystem::Target(int slot) const {
    const Missions* m = MissionIn(slot);
    if (!m) return 0;
    return ScalesTarget(*m) ? ScaledCash(m->nums, Prefs::GetInt(kScaleKeys[slot - 1], 1)) : m->nums;
}

float MissionSystem::Fill(int slot) const {
    const std::int64_t target = Target(slot);
    // A slot without a mission has target 0 and leaves here, which guards both the division and
    // the MissionIn pointer used below. The result may pass 1: 7 actions of 5 give 1.4.
    if (target <= 0 || Resting(slot)) return 0;
    return static_cast<float>(Prefs::GetInt(Missions::Name(MissionIn(slot)->type))) /
           static_cast<float>(target);
}

int MissionSystem::获取当前给的金额(int index) const {
    if (!Ready() || index < 0 || index >= 任务总数) return 0;
    return ToInt32(missionData->missions[static_cast<std::size_t>(index)].giveNums);
}

// With rewards 10, 20, 30 the first big mission pays 10, the second 20, and the third and later
// ones 30.
int MissionSystem::当前给的钱_大任务() const {
    if (!missionData || missionData->bigMissionGive.empty()) return 0;
    const auto& list = missionData->bigMissionGive;
    const int done = std::max(0, Prefs::GetInt(keys::finbigcounts));
    return static_cast<std::size_t>(done) < list.size() ? list[static_cast<std::size_t>(done)] : list.back();
}

// Each kind in Missions::TYPES needs a line here. An unknown kind gives an empty title, which 刷新数据
// reads as a free slot and would hand out again.
std::string MissionSystem::根据代号获取文本(const std::string& kind, std::int64_t n) {
    const std::string N = SaveManager::NumDispose(n, 1);
    if (kind == "m_adddollars") return "Add " + N + " times dollars";
    if (kind == "m_upthicks") return "Upgrade " + N + " times thick";
    if (kind == "m_upspaces") return "Upgrade " + N + " times space";
    if (kind == "m_playcups") return "Play " + N + " times Guess Cup";
    if (kind == "m_merges") return "Merge " + N + " times";
    if (kind == "m_watchads") return "Watch " + N + " reward ads";
    if (kind == "m_earncashs") return "Earn $" + N;
    if (kind == "m_playcounts") return "Play " + N + " times Count Money";
    return "";
}

std::string MissionSystem::ToTimeFormat(float seconds) {
    // Fractions are cut off and whole hours dropped: 479.9 shows as 07:59 and 3725 as 02:05. A
    // negative rest shows as 00:00.
    const int s = static_cast<int>(std::max(0.0f, seconds)) % 3600;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d", s / 60, s % 60);
    return buf;
}

// ---- the panel ------------------------------------------------------------------------------------

void MissionSystem::打开面板() {
    MultiHaptic::HapTic(0);
    // The panel is shown before the refresh because PlaceClaimButton does nothing while the panel
    // is inactive.
    Show(misPanel, true);
    刷新数据();
    Analytics::DesignEvent("C_MissionButton");
    clickCold = false;
}

void MissionSystem::关闭面板() {
    MultiHaptic::HapTic(0);
    Show(misPanel, false);
}

void MissionSystem::刷新任务() { 刷新数据(); }

void MissionSystem::刷新数据() {
    if (!Ready()) return;
    for (int slot = 1; slot <= 3; ++slot) {
        // A slot whose stored mission is not in the list (a longer list before) is free again.
        if (!Prefs::PeekString(kTitleKeys[slot - 1]).empty() && !MissionIn(slot)) {
            Log::Warning("mission slot " + std::to_string(slot) +
                         " held a mission the list does not have; freed");
            Prefs::SetString(kTitleKeys[slot - 1], "");
            Prefs::SetInt(kMarkKeys[slot - 1], -1);
            // Zeroing the reward makes ShowSlot work out a new one for the next mission; otherwise
            // the old amount would be paid for it.
            Prefs::SetInt(kGiveKeys[slot - 1], 0);
        }
        // A resting slot has an empty title too, so the rest check is what keeps it from getting a
        // mission early.
        if (Prefs::PeekString(kTitleKeys[slot - 1]).empty() && !Resting(slot)) HandOut(slot);
    }
    // The badge lights when at least one small mission or the big one is ready to claim.
    bool dot = false;
    for (int slot = 1; slot <= 3; ++slot) {
        if (Resting(slot)) {
            设置冷却显示(slot);
            PlaceClaimButton(slot, false);
            continue;
        }
        ShowSlot(slot);
        const bool done = Fill(slot) >= 1.0f;
        dot = dot || done;
        SetSprite(At(clmbImgs, slot - 1), clmbSps, done);
        SetSprite(At(rightImgs, slot - 1), rightSps, done);
        PlaceClaimButton(slot, done);
    }
    // The amount is fixed when first needed and stays until Claim sets it back to 0.
    if (Prefs::GetInt(keys::m4_give) < 1) Prefs::SetInt(keys::m4_give, 当前给的钱_大任务());
    if (Text* t = bigValueText.get()) {
        t->SetText("x" + SaveManager::NumDispose(Prefs::GetInt(keys::m4_give), 1));
        t->color = textColor[1];
    }
    const int fin = Prefs::GetInt(keys::misfin4);
    // Pips light from the left: with 2 finished missions, pips 0 and 1 are lit.
    for (int i = 0; i < static_cast<int>(bigMission4Imgs.size()); ++i)
        SetSprite(At(bigMission4Imgs, i), mis4Sps, i < fin);
    const bool bigDone = fin > 3;
    dot = dot || bigDone;
    SetSprite(At(clmbImgs, 3), clmbSps, bigDone);
    PlaceClaimButton(4, bigDone);
    Show(redDot, dot);
}

void MissionSystem::ShowSlot(int slot) {
    const int i = slot - 1;
    const Missions* m = MissionIn(slot);
    SetText(titleTexts, i, Prefs::PeekString(kTitleKeys[i]));
    if (!m) return;
    const int counter = Prefs::GetInt(Missions::Name(m->type));
    SetText(progressTexts, i, std::to_string(counter) + "/" + std::to_string(Target(slot)));
    if (Image* bar = At(fillBars, i)) bar->fillAmount = std::clamp(Fill(slot), 0.0f, 1.0f);
    // The reward is worked out once per mission and then kept. Cash of 200 at scale 3 is stored as
    // 600, while 5 gems stay 5.
    if (Prefs::GetInt(kGiveKeys[i]) < 1) {
        const std::int64_t give = 获取当前给的金额(Prefs::GetInt(kMarkKeys[i]));
        Prefs::SetInt(kGiveKeys[i],
                      ToInt32(m->isGem ? give : ScaledCash(give, Prefs::GetInt(kScaleKeys[i], 1))));
    }
    if (Text* value = At(valueTexts, i)) {
        value->SetText("x" + SaveManager::NumDispose(Prefs::GetInt(kGiveKeys[i]), 1));
        value->color = textColor[m->isGem ? 1 : 0];
    }
    SetSprite(At(imgss, i), gemorcahsSps, m->isGem);
}

// The big mission's button moves sideways and keeps its scale; the small ones move up or down and
// change size. The double button shows only when the mission is done.
void MissionSystem::PlaceClaimButton(int slot, bool done) {
    const int i = slot - 1;
    if (!misPanel || !misPanel->activeInHierarchy()) return;
    GameObject* normal = At(normalgetBtns, i);
    if (normal) {
        Transform* t = normal->transform();
        Vector3 p = t->localPosition();
        if (slot == 4) {
            p.x = done ? bigClaimDoneX : bigClaimIdleX;
        } else {
            p.y = done ? claimDoneY : claimIdleY;
            const float s = done ? claimDoneScale : claimIdleScale;
            t->SetLocalScale({s, s, 1});
        }
        t->SetLocalPosition(p);
    }
    if (i >= 0 && static_cast<std::size_t>(i) < doubleGetBtns.size())
        Show(doubleGetBtns[static_cast<std::size_t>(i)], done);
}

void MissionSystem::设置冷却显示(int slot) {
    const int i = slot - 1;
    SetText(titleTexts, i, "???");
    SetText(valueTexts, i, "x?");
    SetText(progressTexts, i,
            "???"
            "/???");
    if (Image* bar = At(fillBars, i)) bar->fillAmount = 0;
    if (static_cast<std::size_t>(i) < timeHidePanels.size())
        Show(timeHidePanels[static_cast<std::size_t>(i)], true);
    if (static_cast<std::size_t>(i) < adrefashBtns.size())
        Show(adrefashBtns[static_cast<std::size_t>(i)], true);
}

// ---- claims ---------------------------------------------------------------------------------------

void MissionSystem::当领取时(int slot) {
    if (clickCold || slot < 1 || slot > 4) return;
    AddSaturated(keys::finishNums, 1);
    Analytics::DesignEvent("MissionFinish:" + std::to_string(Prefs::GetInt(keys::finishNums)) + "times");
    // Completion is judged from the stored counters, not from how the button looks: a small slot
    // must have reached its target, the big mission needs four finished small ones.
    if (slot <= 3 ? Fill(slot) >= 1.0f : Prefs::GetInt(keys::misfin4) >= 4) Claim(slot, false);
}

void MissionSystem::当领取双倍时(int slot) {
    if (slot < 1 || slot > 4) return;
    // The lock is set before the request, so a reward arriving during the call can release it and
    // it is not closed again afterwards. If the request is refused, it opens at once.
    clickCold = true;
    UpBtnsAdManager* ads = UpBtnsAdManager::instance;
    if (ads && ads->当AD双倍领取钱(slot)) {
        if (static_cast<std::size_t>(slot - 1) < 点击广告成功后需要立即隐藏的按钮.size())
            Show(点击广告成功后需要立即隐藏的按钮[static_cast<std::size_t>(slot - 1)], false);
    } else {
        clickCold = false;
    }
}

void MissionSystem::当广告双倍领取(int slot) {
    // The lock is released before the slot check, so even a reward with a bad slot number leaves
    // the normal claim buttons usable.
    clickCold = false;
    clickcoldtime = 0;
    if (slot < 1 || slot > 4) return;
    AddSaturated(keys::finishNums, 1);
    Analytics::DesignEvent("MissionFinish:" + std::to_string(Prefs::GetInt(keys::finishNums)) + "times");
    // The fill is not checked again, but a slot must still hold its mission: a video asked for
    // before the slot was claimed some other way pays nothing twice.
    if (slot <= 3 && (Resting(slot) || !MissionIn(slot))) {
        Log::Warning("doubled mission claim for slot " + std::to_string(slot) + ", which holds no mission");
        刷新数据();
        return;
    }
    Claim(slot, true);
}

void MissionSystem::Claim(int slot, bool doubled) {
    if (!Ready()) return;
    MultiHaptic::HapTic(0);
    const std::int64_t times = doubled ? 2 : 1;
    if (slot == 4) {
        Prefs::SetInt(keys::misfin4, 0);
        展示加钱(Prefs::GetInt(keys::m4_give) * times, true);
        Prefs::SetInt(keys::m4_give, 0);
        // The collected count goes up before the refresh, which picks the next reward by that
        // count now that m4_give is 0.
        AddSaturated(keys::finbigcounts, 1);
        刷新数据();
        return;
    }
    const int i = slot - 1;
    const Missions* m = MissionIn(slot);
    if (!m) return;
    // The payout reads the stored reward, so it has to come before the keys are cleared below.
    展示加钱(Prefs::GetInt(kGiveKeys[i]) * times, m->isGem);
    Prefs::SetInt(Missions::Name(m->type), 0);
    Prefs::SetInt(kMarkKeys[i], -1);
    Prefs::SetString(kTitleKeys[i], "");
    Prefs::SetInt(kGiveKeys[i], 0);
    // The rest must be flagged before the refresh, or the slot with its empty title would get a
    // new mission immediately.
    ColdFlag(slot) = true;
    ColdTime(slot) = kRestSeconds;
    AddSaturated(keys::misfin4, 1);
    设置冷却显示(slot);
    刷新数据();
}

void MissionSystem::展示加钱(std::int64_t amount, bool gem) {
    Transform* parent = parenttrans.get();
    Transform* target = gem ? endpos2.get() : endpos.get();
    if (startpos && target && parent) {
        if (EffectManagerFly* fly = EffectManagerFly::Instance()) {
            // Fewer than 20 gems fly as one icon each, so 12 gems show 12 icons; cash and larger
            // gem rewards use a random number.
            const int icons = gem && amount < 20 ? static_cast<int>(std::max<std::int64_t>(0, amount))
                                                 : Random::Range(15, 20);
            fly->ShowAwardEffectGold(startpos->position(), target->position(), parent,
                                     gem ? "Others/FlyGem" : "Others/FlyCash", -1, icons);
        }
    }
    // The wallet is credited whether or not the fly effect could play, and does not wait for it.
    if (SaveManager* wallet = SaveManager::instance) {
        if (gem)
            wallet->UpdateGems(static_cast<double>(amount));
        else
            wallet->UpdateMoney(static_cast<double>(amount));
    }
}

// ---- rests ----------------------------------------------------------------------------------------

void MissionSystem::当点击广告(int slot) {
    if (slot < 1 || slot > 3) return;
    if (UpBtnsAdManager* ads = UpBtnsAdManager::instance) ads->当AD刷新任务(slot);
}

void MissionSystem::当广告重置任务(int slot) {
    if (slot < 1 || slot > 3) return;
    EndRest(slot);
}

// The flag is cleared first so that the refresh can hand out a mission. The rest panel and ad
// button are hidden here because the refresh only ever shows them.
void MissionSystem::EndRest(int slot) {
    ColdFlag(slot) = false;
    ColdTime(slot) = 0;
    const auto i = static_cast<std::size_t>(slot - 1);
    if (i < timeHidePanels.size()) Show(timeHidePanels[i], false);
    if (i < adrefashBtns.size()) Show(adrefashBtns[i], false);
    刷新数据();
}

bool MissionSystem::Resting(int slot) const {
    return slot == 1 ? misCold1 : slot == 2 ? misCold2 : slot == 3 ? misCold3 : false;
}
// Numbers other than 1 and 2 fall through to the third slot, so callers check the range first.
bool& MissionSystem::ColdFlag(int slot) { return slot == 1 ? misCold1 : slot == 2 ? misCold2 : misCold3; }
float& MissionSystem::ColdTime(int slot) { return slot == 1 ? coldTime1 : slot == 2 ? coldTime2 : coldTime3; }

void MissionSystem::Update() {
    float scale = Time::timeScale();
    if (scale <= 0) scale = 1;
    // Dividing by the time scale turns game time into real time: at scale 2 a step of 0.04 counts
    // as 0.02 s. A scale of zero or less is taken as 1 to avoid dividing by zero.
    const float real = Time::deltaTime() / scale;
    for (int slot = 1; slot <= 3; ++slot) {
        if (!Resting(slot)) continue;
        ColdTime(slot) -= real;
        SetText(restTimeTexts, slot - 1, ToTimeFormat(ColdTime(slot)));
        if (ColdTime(slot) <= 0) EndRest(slot);
    }
    // The lock after a double-claim press opens by itself after just over one second, counted in
    // game time, unlike the rests.
    if (clickCold) {
        clickcoldtime += Time::deltaTime();
        if (clickcoldtime > 1.0f) {
            clickCold = false;
            clickcoldtime = 0;
        }
    }
}

// The fill properties are computed on each read, so they follow the counters without a stored
// copy.
void MissionSystem::Reflect(TypeBuilder<MissionSystem>& t) {
    t.Field("任务总数", &MissionSystem::任务总数)
        .Field("开始随机Index", &MissionSystem::开始随机Index)
        .Field("levelScale", &MissionSystem::levelScale)
        .Field("misCold1", &MissionSystem::misCold1)
        .Field("misCold2", &MissionSystem::misCold2)
        .Field("misCold3", &MissionSystem::misCold3)
        .Field("coldTime1", &MissionSystem::coldTime1)
        .Field("coldTime2", &MissionSystem::coldTime2)
        .Field("coldTime3", &MissionSystem::coldTime3)
        .Field("clickCold", &MissionSystem::clickCold)
        .Field("clickcoldtime", &MissionSystem::clickcoldtime)
        .Property("fill1", [](MissionSystem* m) { return m->Fill(1); })
        .Property("fill2", [](MissionSystem* m) { return m->Fill(2); })
        .Property("fill3", [](MissionSystem* m) { return m->Fill(3); })
        .Method("增加数据", &MissionSystem::增加数据)
        .Method("打开面板", &MissionSystem::打开面板)
        .Method("关闭面板", &MissionSystem::关闭面板)
        .Method("刷新任务", &MissionSystem::刷新任务)
        .Method("当领取时", &MissionSystem::当领取时)
        .Method("当领取双倍时", &MissionSystem::当领取双倍时)
        .Method("当点击广告", &MissionSystem::当点击广告)
        .Method("当广告重置任务", &MissionSystem::当广告重置任务)
        .Method("当广告双倍领取", &MissionSystem::当广告双倍领取)
        .Method("获取当前给的金额", &MissionSystem::获取当前给的金额)
        .Method("当前给的钱_大任务", &MissionSystem::当前给的钱_大任务)
        .Static("根据代号获取文本", &MissionSystem::根据代号获取文本)
        .Static("ToTimeFormat", &MissionSystem::ToTimeFormat);
}
