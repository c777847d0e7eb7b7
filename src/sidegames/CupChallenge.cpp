// The cup challenge's rules and round flow; the rewarded videos it asks for are at the end.
#include "sidegames/CupChallenge.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "ads/UpBtnsAdManager.h"
#include "effects/EffectManagerFly.h"
#include "platform/analytics.h"
#include "platform/application.h"
#include "platform/input.h"
#include "platform/physics.h"
#include "platform/tween.h"
#include "shell/GameManager.h"
#include "shell/MultiHaptic.h"
#include "sidegames/BallOrCashBag.h"
#include "sidegames/CashShow.h"
#include "sidegames/Cup.h"
#include "wallet/KeyRegistry.h"
#include "wallet/SaveManager.h"

namespace {

// An unassigned scene reference is skipped, so panels and icons may be left unset without a check
// at each call.
void Show(const Ref<GameObject>& go, bool on) {
    if (go) go->SetActive(on);
}
void SetText(const Ref<Text>& label, std::string value) {
    if (label) label->SetText(std::move(value));
}
void Trigger(const Ref<Animator>& anim, const std::string& name) {
    if (anim) anim->SetTrigger(name);
}
void Haptic() { MultiHaptic::HapTic(0); }
std::string Money(std::int64_t value) { return SaveManager::NumDispose(value, 1); }

// Scale from 0 to `peak` in `seconds`, then to 1 in 0.7 x that.
void SpawnPop(Transform* t, Vector3 peak, float seconds) {
    // Starting at zero keeps the object from flashing at full size before the first step. With 0.2
    // s the whole pop takes 0.2 + 0.14 = 0.34 s.
    t->SetLocalScale(Vector3::zero());
    // The sequence is bound to the transform, so killing that transform's tweens ends the pop as
    // well.
    Tween::NewSequence()
        .SetTarget(t)
        .Append(Tween::Scale(t, peak, seconds))
        .Append(Tween::Scale(t, Vector3::one(), seconds * 0.7f));
}

// A single-precision figure truncated toward zero into 32 bits; at or past the range (+infinity
// included) the smallest 32-bit integer, as the conversion of the original figures gives.
std::int32_t TruncateToInt32(float v) {
    constexpr float kLimit = 2147483648.0f;  // 2^31
    // Written as negated comparisons so that NaN, which fails every ordered comparison, also takes
    // this branch. Casting such a value to an integer would be undefined behaviour.
    if (!(v < kLimit) || !(v >= -kLimit)) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

// The cost figure's single-precision product for 1..4 passes.
float CostProduct(std::int64_t stake, int lev) {
    // The caller must have checked that lev is 1 to 4, as it indexes the table directly. For a
    // stake of 100 and lev 3 the product is 100 x 0.5 x 4 = 200.
    static constexpr float kFactor[] = {1.0f, 2.0f, 4.0f, 8.0f};
    return static_cast<float>(stake) * 0.5f * kFactor[lev - 1];
}

// What the next-level panel prints for the cost figure: the same product, kept in 64 bits so a
// stake past the 32-bit range reads as the figure rather than as a negative number.
std::int64_t CostLabel(std::int64_t stake, int lev) {
    // Outside 1 to 4 the product has no factor, so the label takes the fallback of 100 from Cost.
    if (lev < 1 || lev > 4) return CupChallenge::Cost(stake, lev);
    return static_cast<std::int64_t>(CostProduct(stake, lev));
}

const std::string kFindBall = "Find the ball!";
constexpr float kCoinSettle = 2.5f;  // seconds from a coin's drop until it lies still

// Pool sizes: the most cups and balls level data may ask for, the coins of a whole run (the four
// next-level showers and the win's), one copy of each reaction effect and two of the success one.
constexpr int kMostCups = 10, kMostBalls = 10, kRunCoins = 5 + 10 + 15 + 20 + 32;
// Characters reserved for prompt_ in SetUpPools, so that writing a prompt that fits needs no new
// allocation.
constexpr std::size_t kPromptRoom = 128;

}  // namespace

// ---- rules ---------------------------------------------------------------------------------------

std::int64_t CupChallenge::Prize(std::int64_t stake, int lev) {
    // Levels outside 1 to 6 get a flat 100, which also keeps the shift below from receiving a
    // negative count.
    if (lev < 1 || lev > 6) return 100;
    // The prize doubles with each level: a stake of 100 gives 200 at level 1 and 800 at level 3.
    // Shifting as unsigned lets a huge stake wrap instead of overflowing a signed value.
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(stake) << lev);
}

std::int32_t CupChallenge::Cost(std::int64_t stake, int lev) {
    // Only 1 to 4 have a cost factor; any other level costs a flat 100.
    if (lev < 1 || lev > 4) return 100;
    return TruncateToInt32(CostProduct(stake, lev));
}

std::int32_t CupChallenge::获取获得数值掉落(int lev) {
    // The next-level panel reads this table for its coin shower, while the final win passes its 32
    // directly. A larger entry also needs a larger kRunCoins, or the coin pool is sized too small
    // for a full run.
    static constexpr std::int32_t kCoins[] = {5, 10, 15, 20, 32, 32};
    return lev >= 1 && lev <= 6 ? kCoins[lev - 1] : 100;
}

float CupChallenge::通过数量获取杯子间距(int num) {
    // The first entry is for two cups, so num - 2 is the index: four cups stand 0.85 apart. Counts
    // outside 2 to 10 use 1.0, which has no effect on a single cup because RowX puts it at 0.
    static constexpr float kSpacing[] = {1.3f, 1.0f, 0.85f, 0.7f, 0.6f, 0.6f, 0.6f, 0.6f, 0.6f};
    return num >= 2 && num <= 10 ? kSpacing[num - 2] : 1.0f;
}

float CupChallenge::通过数量获取小球间距(int num) {
    // Indexed like the cup spacing, from two balls up: three balls stand 0.9 apart.
    static constexpr float kSpacing[] = {1.0f, 0.9f, 0.8f, 0.7f, 0.6f, 0.6f, 0.6f, 0.6f, 0.6f};
    return num >= 2 && num <= 10 ? kSpacing[num - 2] : 1.0f;
}

float CupChallenge::RowX(int i, int n, float s) {
    // Centres the row on x = 0. With n = 4 and s = 0.85 the places are -1.275, -0.425, 0.425 and
    // 1.275.
    return s * static_cast<float>(i) - s * static_cast<float>(n - 1) * 0.5f;
}

Vector3 CupChallenge::Throw(Vector3 start, Vector3 end, float height, float t) {
    Vector3 p = start + (end - start) * mathf::Clamp01(t);
    // A parabola that is zero at both ends and reaches `height` at t = 0.5, since 4 x 0.5 x 0.5 =
    // 1. Only the straight part clamps t, so callers keep t within 0 to 1.
    p.y += 4.0f * height * t * (1.0f - t);
    return p;
}

Vector3 CupChallenge::Throw2(Vector3 start, Vector3 end, float height, float t) {
    Vector3 p = start + (end - start) * mathf::Clamp01(t);
    // The same arc as Throw, but sideways along z. A negative height bends it to the other side,
    // which lets two swapping cups pass each other.
    p.z += 4.0f * height * t * (1.0f - t);
    return p;
}

std::string CupChallenge::Color2Hex(Color color, bool alpha) {
    Color32 c = Color32::From(color);
    // Eight hex digits and the terminator need 9 bytes, so the buffer holds the form with alpha
    // too.
    char buf[12];
    if (alpha)
        std::snprintf(buf, sizeof buf, "%02X%02X%02X%02X", c.r, c.g, c.b, c.a);
    else
        std::snprintf(buf, sizeof buf, "%02X%02X%02X", c.r, c.g, c.b);
    return buf;
}

std::string CupChallenge::PromptText() const {
    std::string out;
    WritePrompt(out);
    return out;
}

// Into `out`, reusing its storage.
void CupChallenge::WritePrompt(std::string& out) const {
    out.clear();
    // A negative index becomes a huge unsigned value and fails the size check below, so it ends in
    // the plain prompt.
    const std::size_t i = static_cast<std::size_t>(rightBallIndex);
    // The colour is named only when there is more than one ball to tell apart. ballsAll keeps its
    // creation order, which is what makes rightBallIndex valid here.
    const BallOrCashBag* target = 小球数量 > 1 && i < ballsAll.size() && ballsAll[i]
                                      ? ballsAll[i]->GetComponent<BallOrCashBag>()
                                      : nullptr;
    if (!target) {
        out += kFindBall;
        return;
    }
    const Color32 c = Color32::From(target->color);
    // Six digits and the terminator take 7 of the 8 bytes.
    char hex[8];
    std::snprintf(hex, sizeof hex, "%02X%02X%02X", c.r, c.g, c.b);
    out += "Find the <color=\"#";
    out += hex;
    out += "\"><size=78>";
    out += target->colorStr;
    out += "</size></color> ball!";
}

float CupChallenge::CameraDepth(int screenWidth, int screenHeight) const {
    // The cup count itself is the index, so camRnage needs an entry at position 4 for four cups. A
    // count without an entry gives depth 0.
    const std::size_t i = static_cast<std::size_t>(杯子数量);
    float d = 杯子数量 >= 0 && i < camRnage.size() ? camRnage[i] : 0.0f;
    const bool tall =
        screenWidth > 0 && static_cast<float>(screenHeight) / static_cast<float>(screenWidth) >= 2.5f;
    // Very tall screens move the camera offset by a further -2.5: 1080 x 2700 has a ratio of
    // exactly 2.5 and counts as tall, 1080 x 2400 (about 2.22) does not.
    return tall ? d - 2.5f : d;
}

// ---- lifecycle -----------------------------------------------------------------------------------

void CupChallenge::Awake() { instance = this; }

void CupChallenge::Start() {
    // The pools must exist before the subscriptions below, because a started round calls Init,
    // which takes objects from them at once.
    SetUpPools();
    // The director drives the run from outside: a started round passes the stake to Init, hiding
    // the scene empties the coin bank, and the hidden scene brings the line interface back.
    if (GameManager* director = GameManager::instance) {
        director->cupRoundStarted.Add(this, [this](std::int64_t stake) { Init(stake); });
        director->cupSceneHiding.Add(this, [this] { 清理存钱罐(); });
        director->cupSceneHidden.Add(this, [this] { PutAwayLine(false); });
    }
    // Each reward kind is bound to the method that grants it. The request methods near the end
    // only ask for a video; the effect on the game happens in these handlers.
    if (UpBtnsAdManager* ads = UpBtnsAdManager::instance) {
        ads->Claim(RewardKind::cupDouble, this, [this](int) { 当双倍领取回(); });
        ads->Claim(RewardKind::cupExclude, this, [this](int) { 移除一个错误答案(); });
        ads->Claim(RewardKind::cupExtraChance, this, [this](int) { 再选一次杯子(); });
    }
}

void CupChallenge::SetUpPools() {
    Transform* park = transform();
    cupPool_.Setup(cupTemplate.get(), park);
    ballPool_.Setup(ballTemplate.get(), park);
    coinPool_.Setup(pigcash.get(), park);
    cupPool_.Fill(kMostCups);
    ballPool_.Fill(kMostBalls);
    coinPool_.Fill(kRunCoins);
    // Each challenge has its own cash bag model, stored at level - 1, and one copy is enough
    // because a challenge shows a single bag.
    for (int n = 1; n <= kChallenges; ++n) {
        const std::string path = "CupChallenge/CashBag/cash_" + std::to_string(n);
        bagPools_[n - 1].Setup(Resources::Load<GameObject>(path), park);
        bagPools_[n - 1].Fill(1);
    }
    // Room for the known templates up front, so adding their pools does not move the ones already
    // made.
    effectPools_.reserve(2 + kRightEffects + kWrongEffects);
    effectsOut_.reserve(4 * kMostCups);
    const Cup* cup = cupTemplate ? cupTemplate->GetComponent<Cup>() : nullptr;
    if (cup && cup->niceEfx) EffectPool(cup->niceEfx.get()).Fill(2);
    for (int n = 1; n <= kRightEffects; ++n) {
        rightEffects_[n - 1] = Resources::Load<GameObject>("CupChallenge/Right/" + std::to_string(n));
        // A template that failed to load leaves a null entry. ReactionEffect then returns null and
        // the cup shows no reaction, while the round goes on.
        if (rightEffects_[n - 1]) EffectPool(rightEffects_[n - 1]).Fill(1);
    }
    for (int n = 1; n <= kWrongEffects; ++n) {
        wrongEffects_[n - 1] = Resources::Load<GameObject>("CupChallenge/Wrong/" + std::to_string(n));
        if (wrongEffects_[n - 1]) EffectPool(wrongEffects_[n - 1]).Fill(1);
    }
    prompt_.reserve(kPromptRoom);
}

ReusePool& CupChallenge::EffectPool(const GameObject* original) {
    // Pools are found by the template's address. An unknown template gets a new pool, which may
    // make the vector grow, so a returned reference must not be kept across a call with another
    // template.
    for (ReusePool& pool : effectPools_)
        if (pool.original() == original) return pool;
    effectPools_.emplace_back();
    effectPools_.back().Setup(original, transform());
    return effectPools_.back();
}

const GameObject* CupChallenge::ReactionEffect(bool right, int n) const {
    // n counts from 1. An n outside the loaded set gives null, which Cup::Effect ignores, so the
    // ranges drawn in Cup::ShowRight and Cup::ShowWrong should match the two effect counts.
    if (right) return n >= 1 && n <= kRightEffects ? rightEffects_[n - 1] : nullptr;
    return n >= 1 && n <= kWrongEffects ? wrongEffects_[n - 1] : nullptr;
}

void CupChallenge::ShowEffect(const GameObject* original, Vector3 at, Transform* parent, float seconds) {
    if (!original) return;
    ReusePool& pool = EffectPool(original);
    GameObject* copy = pool.Take(parent);
    if (!copy) return;
    // Placed before it is activated, so the effect does not begin at the place of its previous
    // use.
    copy->transform()->SetPosition(at);
    copy->transform()->SetRotation(Quaternion::identity());
    copy->SetActive(true);  // its particles and animation start over
    // The pool is remembered by index, not by address, because effectPools_ can reallocate when
    // another template gets a pool.
    effectsOut_.push_back(
        {static_cast<std::size_t>(&pool - effectPools_.data()), copy, Time::time() + seconds});
}

// Effects whose time is up (all: every one) go back to their pools.
void CupChallenge::GiveBackEffects(bool all) {
    const double now = Time::time();
    for (std::size_t i = 0; i < effectsOut_.size();) {
        EffectOut& e = effectsOut_[i];
        if (!all && now < e.back) {
            ++i;
            continue;
        }
        // The last entry fills the gap and i stays put, so the moved entry is checked in the next
        // pass. The order of effectsOut_ therefore carries no meaning.
        if (e.pool < effectPools_.size()) effectPools_[e.pool].Give(e.copy.get());
        e = effectsOut_.back();
        effectsOut_.pop_back();
    }
}

void CupChallenge::OnDestroy() {
    // Cleared only if it still points here, so destroying an old controller does not unset a newer
    // one.
    if (instance == this) instance = nullptr;
}

void CupChallenge::Update() {
    // clickToStart opens once the cups stand, moveing closes the gate when the round is under way,
    // and oping keeps it closed after a result. Without oping, a touch on the finished table would
    // start the round again, as moveing is reset by then.
    if (clickToStart && !moveing && !oping && Input::touchCount() > 0 && !TouchOverInterface()) RealStart();
    PickFromPointer();
    FollowFills(Time::deltaTime());
    if (!effectsOut_.empty()) GiveBackEffects(false);
}

// The first touch is over an interface element (no touch: no).
bool CupChallenge::TouchOverInterface() const {
    if (Input::touchCount() == 0) return false;
    const int finger = Input::GetTouch(0).fingerId;
    // Finger 0 is looked up under pointer id -1, other fingers under their own id.
    return EventSystem::IsPointerOverGameObject(finger == 0 ? -1 : finger);
}

// A pointer that went down on a cup's collider presses that cup (not through the interface).
void CupChallenge::PickFromPointer() {
    // With the cup camera off there is no view to cast a ray from, so presses elsewhere in the
    // game cannot reach a cup.
    if (!cupCamera || !cupCamera->isActiveAndEnabled()) return;
    for (const PointerEvent& e : Input::pointerEventsThisFrame()) {
        if (e.kind != PointerEvent::Down || EventSystem::RaycastTop(e.position)) continue;
        RaycastHit hit;
        if (!Physics::Raycast(cupCamera->ScreenPointToRay(e.position), hit)) continue;
        Cup* cup = hit.collider ? hit.collider->GetComponentInParent<Cup>() : nullptr;
        // Whether the cup may be picked is decided in OnMouseDown. A valid pick locks all cups
        // through 设置禁止点击, so a second pointer going down in the same frame has no effect.
        if (cup && cup->cupChallenge1.get() == this) cup->OnMouseDown();
    }
}

void CupChallenge::FollowFills(float dt) {
    // A quarter of the bar per passed challenge: level 1 aims at 0, level 2 at 0.25, level 5 at 1.
    const float goal = static_cast<float>(curLevel - 1) * 0.25f;
    auto follow = [goal](const Ref<Image>& bar, float factor) {
        // Moves a share of the remaining distance each frame. The clamp limits that share to 1, so
        // a long frame lands on the goal instead of overshooting it.
        if (bar) bar->fillAmount = mathf::LerpUnclamped(bar->fillAmount, goal, mathf::Clamp01(factor));
    };
    // The top bar closes in twice as fast as the two panel bars.
    follow(fillTopBar, 2.0f * dt);
    follow(panrlBar, dt);
    follow(panrlBar2, dt);
}

void CupChallenge::PutAwayLine(bool away) {
    // lineShown_ doubles as the flag for being away. Recording a second time would store the
    // already hidden states, and nothing would come back afterwards.
    if (away) {
        if (!lineShown_.empty()) return;  // already away
        for (const Ref<GameObject>& go : lineInterface) {
            lineShown_.push_back(go && go->activeSelf());
            Show(go, false);
        }
        return;
    }
    // Only the objects that were active when put away are shown again; those hidden before stay
    // hidden. Clearing the list makes a repeated restore do nothing.
    for (std::size_t i = 0; i < lineShown_.size() && i < lineInterface.size(); ++i)
        if (lineShown_[i]) Show(lineInterface[i], true);
    lineShown_.clear();
}

// ---- entry and set-up ----------------------------------------------------------------------------

void CupChallenge::Init(std::int64_t need) {
    // A fresh run: nothing of an earlier one still runs or shows.
    StopAllCoroutines();
    // Delayed calls are cancelled by name. UpdateCashShow is deliberately absent from this list as
    // it stands: a payout that Leave scheduled just before a new run is still credited.
    CancelInvoke("展示看答案按钮");
    CancelInvoke("监测播放插屏");
    CancelInvoke("显示再选一次");
    for (const Ref<GameObject>* panel :
         {&胜利失败面板, &下一关面板, &再选一次, &移除一个错误, &tipToFindText, &taptostart})
        Show(*panel, false);
    // The old cups, balls and bags go back first, since 开始布局 takes its objects from the same
    // pools.
    ClearPool();
    PutAwayLine(true);
    allNeedBase = need;
    curLevel = 1;
    开始布局();
    Trigger(bossAnim, "in");
    // The stored flag limits this event to the first run ever entered with these preferences.
    if (Prefs::GetInt(keys::FirstEnter_cupchallenge) == 0) {
        Analytics::DesignEvent("FirstEnter_cupchallenge");
        Prefs::SetInt(keys::FirstEnter_cupchallenge, 1);
    }
}

void CupChallenge::开始布局() {
    // The bag slides in from x = -5 to 0 within a second. A level outside the range, or no table
    // to put it on, means no bag.
    if (杯子池 && curLevel >= 1 && curLevel <= kChallenges) {
        if (GameObject* copy = bagPools_[curLevel - 1].Take(杯子池.get())) {
            copy->transform()->SetLocalPosition({-5, 0, 1});
            copy->SetActive(true);
            Tween::LocalMoveX(copy->transform(), 0.0f, 1.0f);
            if (auto* label = copy->GetComponent<CashShow>()) {
                label->labelParent = cashLabels;
                label->view = cupCamera;
                label->Show("$" + Money(获取获得数值(curLevel)));
            }
            curCashBag = copy;
        }
    }
    // Both counters belong to one challenge. Together with the cup count they decide whether
    // another try or another removal is offered.
    当前查看答案次数 = 0;
    当前选择次数 = 0;
    oping = false;
    // Test mode reads no level data: the counts and speeds already in the fields are used, and the
    // run is held at level 1.
    if (testMode) {
        Show(topBar, true);
        curLevel = 1;
        SetCameraDepth();
        StartCoroutine(生成小球或现金堆());
        Trigger(bossAnim, "in");
    } else {
        // Level data is loaded on first use and kept for later runs. A failed load stores null, so
        // the next attempt loads again.
        std::shared_ptr<CupChallengeData>* known =
            curLevel >= 1 && curLevel <= kChallenges ? &levelData_[curLevel - 1] : nullptr;
        if (known && *known) {
            cupChallengeData = *known;
        } else {
            const std::string path = std::string(kLevelDataPath) + std::to_string(curLevel) + "/1";
            cupChallengeData = Resources::LoadShared<CupChallengeData>(path);
            if (known) *known = cupChallengeData;
        }
        if (!cupChallengeData) {
            Log::Error("缺少关卡难度配制文件！");
            // The run cannot go on: the result panel offers the way out with what is secured.
            StartCoroutine(打开胜利失败面板(false, 2.0f));
            return;
        }
        // Copied into fields because the round's coroutines read those, and test mode fills the
        // same ones by hand.
        杯子数量 = cupChallengeData->cupNums;
        小球数量 = cupChallengeData->ballNums;
        捣乱次数 = cupChallengeData->捣乱次数;
        捣乱时间间隔 = cupChallengeData->捣乱时间间隔;
        运动快慢 = cupChallengeData->运动快慢;
        杯子遮挡时间 = cupChallengeData->杯子遮挡时间;
        Show(topBar, true);
        SetCameraDepth();
        StartCoroutine(生成小球或现金堆());
    }
    更新两个TopBar();
}

void CupChallenge::SetCameraDepth() {
    // Depends on 杯子数量, so it runs after the count for the level has been set.
    if (offset) offset->SetOffset({0, 0, CameraDepth(Screen::width(), Screen::height())});
}

Co CupChallenge::生成小球或现金堆() {
    // Touches must not start the round while balls and cups are still appearing; 生成数量杯子 opens this
    // again at its end.
    clickToStart = false;
    moveing = false;
    co_await EndOfFrame();
    // In this mode the cash bag is the one hidden object, so the level's ball count is overridden.
    if (扣钱) 小球数量 = 1;
    rightBallIndex = Random::Range(0, 小球数量);
    // randomIndex maps each ball to a colour. Shuffling it varies the colours without repeating
    // one as long as its entries differ. The shuffle is skipped for a lone ball when
    // oneBallWhiteColor is set.
    if (!(小球数量 == 1 && oneBallWhiteColor)) OutOfOrder(randomIndex);
    const float spacing = 通过数量获取小球间距(小球数量);
    for (int i = 0; i < 小球数量; ++i) {
        const Vector3 at{RowX(i, 小球数量, spacing), 0, 1};
        GameObject* ball = nullptr;
        if (扣钱) {
            ball = curCashBag.get();
            if (ball) {
                // The slide started in 开始布局 may still be running and would keep overwriting the
                // bag's x position.
                Tween::Kill(ball->transform());
                ball->transform()->SetLocalPosition(at);
            }
        } else if (杯子池 && (ball = ballPool_.Take(杯子池.get()))) {
            ball->transform()->SetLocalPosition(at);
            ball->SetActive(true);
            SpawnPop(ball->transform(), Vector3::one() * 1.2f, 0.2f);
        }
        // A missing object ends the row early. The jump later works with the balls that were
        // really made, not with 小球数量.
        if (!ball) break;
        // The position in this list must equal i, since rightBallIndex is used to look the target
        // up again for the prompt.
        ballsAll.emplace_back(ball);
        if (auto* b = ball->GetComponent<BallOrCashBag>()) {
            // A ball without a usable colour entry gets an index past the end, which the check
            // below turns into white with an empty name.
            const std::size_t k = static_cast<std::size_t>(i) < randomIndex.size()
                                      ? static_cast<std::size_t>(randomIndex[static_cast<std::size_t>(i)])
                                      : colors.size();
            const bool known = k < colors.size() && k < colorStr.size();
            b->Init(i == rightBallIndex, known ? colorStr[k] : "", known ? colors[k] : Color::white());
        }
        co_await WaitForSeconds(0.15f);
    }
    co_await WaitForSeconds(0.2f);
    for (const Ref<GameObject>& ball : ballsAll)
        if (ball) Tween::LocalMoveZ(ball->transform(), -1.0f, 0.2f);
    // Longer than the 0.2 s move, so the balls have come to rest before the first cup appears.
    co_await WaitForSeconds(0.4f);
    co_await 生成数量杯子();
}

Co CupChallenge::生成数量杯子() {
    const float spacing = 通过数量获取杯子间距(杯子数量);
    for (int i = 0; i < 杯子数量 && 杯子池; ++i) {
        GameObject* go = cupPool_.Take(杯子池.get());
        if (!go) break;
        // Must come before cup->Init, which stores the current local position as initPos, the
        // place the cup returns to after covering its ball.
        go->transform()->SetLocalPosition({RowX(i, 杯子数量, spacing), 0, -0.33f});
        go->SetActive(true);
        Cup* cup = go->GetComponent<Cup>();
        // A cup added here has no effect point, so Cup::Effect shows nothing for it, but it can
        // still be picked.
        if (!cup) cup = go->AddComponent<Cup>();
        cup->Init(this);
        SpawnPop(go->transform(), {1.2f, 1.1f, 1.2f}, 0.2f);
        cupsAll.emplace_back(cup);
        co_await WaitForSeconds(0.15f);
    }
    // Cup i will cover ball i, so shuffling the cups decides at random which one hides the target.
    OutOfOrder(cupsAll);
    co_await WaitForSeconds(0.2f);
    clickToStart = true;
    Show(taptostart, true);
}

// ---- the round -----------------------------------------------------------------------------------

void CupChallenge::RealStart() {
    Haptic();
    // With more balls than cups some ball would stay uncovered, possibly the target, so the round
    // does not start.
    if (杯子数量 < 小球数量) {
        Log::Error("小球数量超出！");
        return;
    }
    Show(taptostart, false);
    StartCoroutine(随机杯子跳过去罩住小球());
}

void CupChallenge::JumpOnto(Cup* cup, GameObject* ball) {
    Transform* t = cup->transform();
    // Cup and ball were both placed under 杯子池, so their local positions can be used together. Both
    // are read once here, so the ball has to stay still during the jump.
    const Vector3 from = t->localPosition();
    const Vector3 to = ball->transform()->localPosition();
    // The bag shrinks to half its size while the cup is in the air.
    if (扣钱) Tween::Scale(ball->transform(), 0.5f, 0.4f);
    // The tween ends with the cup, and both go back to their pools together (their tweens killed).
    Tween::Value(0.0f, 1.0f, 杯子遮挡时间,
                 [t, from, to](float k) { t->SetLocalPosition(Throw(from, to, 0.65f, k)); })
        .SetEase(EaseType::Linear)
        .SetTarget(t)
        .OnComplete([c = cup, b = ball] {
            // The cup learns what it hides only on landing. The ball then becomes its child with
            // its world position kept, so it travels with the cup in all later moves. A missing
            // component counts as not the target.
            auto* hidden = b->GetComponent<BallOrCashBag>();
            c->设定为目标杯子(hidden, hidden && hidden->imRightOne);
            b->transform()->SetParent(c->transform(), true);
            Transform* ct = c->transform();
            // A short squash and recovery on landing, 0.12 s and 0.084 s.
            Tween::NewSequence()
                .SetTarget(ct)
                .Append(Tween::Scale(ct, Vector3{1.3f, 0.6f, 1.3f}, 0.12f))
                .Append(Tween::Scale(ct, Vector3::one(), 0.7f * 0.12f));
            Haptic();
        });
}

Co CupChallenge::随机杯子跳过去罩住小球() {
    moveing = true;
    co_await WaitForSeconds(0.5f);
    // The smallest of the three counts, because either row may have ended early when a pool gave
    // nothing.
    const int covering = std::min<int>(小球数量, static_cast<int>(std::min(cupsAll.size(), ballsAll.size())));
    for (int i = 0; i < covering; ++i) {
        Cup* cup = cupsAll[static_cast<std::size_t>(i)].get();
        GameObject* ball = ballsAll[static_cast<std::size_t>(i)].get();
        if (cup && ball) JumpOnto(cup, ball);
        // The next cup sets off while the previous one is halfway: with 0.4 s per jump, one starts
        // every 0.2 s.
        co_await WaitForSeconds(杯子遮挡时间 * 0.5f);
    }
    // The last jump still has half its time to run. This second covers it while 杯子遮挡时间 stays below
    // 2 s; otherwise the move back would compete with the jump for the same position and could
    // leave before its ball is attached.
    co_await WaitForSeconds(1.0f);
    // Only the cups that jumped have to return; the empty ones are still in their places.
    for (int i = 0; i < covering; ++i) {
        if (Cup* cup = cupsAll[static_cast<std::size_t>(i)].get())
            Tween::LocalMove(cup->transform(), cup->initPos, 杯子遮挡时间);
        co_await WaitForSeconds(杯子遮挡时间 * 0.5f);
    }
    co_await WaitForSeconds(0.5f);
    co_await 开始打乱();
}

Co CupChallenge::开始打乱() {
    for (int move = 0; move < 捣乱次数 && cupsAll.size() >= 2; ++move) {
        // Shuffling the list and taking its first two gives a random pair. List order says nothing
        // about table position from here on, and each cup carries its own target flag and ball.
        OutOfOrder(cupsAll);
        Cup* a = cupsAll[0].get();
        Cup* b = cupsAll[1].get();
        // An even chance, 50 of 100 values each, for which side the first cup passes on.
        const int r = Random::Range(0, 100);
        if (a && b) {
            Transform* ta = a->transform();
            Transform* tb = b->transform();
            // Both places are read before either cup moves, so the two exchange exact slots. This
            // relies on the previous swap having ended; reading a cup in mid-arc would pull the
            // row out of line.
            const Vector3 pa = ta->localPosition(), pb = tb->localPosition();
            // The two pass on opposite sides.
            const float ha = r >= 50 ? -0.5f : 0.5f;
            Tween::Value(0.0f, 1.0f, 运动快慢,
                         [ta, pa, pb, ha](float k) { ta->SetLocalPosition(Throw2(pa, pb, ha, k)); })
                .SetEase(EaseType::Linear)
                .SetTarget(ta);
            Tween::Value(0.0f, 1.0f, 运动快慢,
                         [tb, pa, pb, ha](float k) { tb->SetLocalPosition(Throw2(pb, pa, -ha, k)); })
                .SetEase(EaseType::Linear)
                .SetTarget(tb);
        }
        // Waits for the whole swap plus the pause, so with a pause of zero or more no two swaps
        // overlap.
        co_await WaitForSeconds(运动快慢 + 捣乱时间间隔);
    }
    // The cups become pickable only after the last swap; a press during the shuffle is ignored.
    for (const Ref<Cup>& cup : cupsAll)
        if (cup) cup->设置可以点击(true);
    显示找到球();
}

void CupChallenge::显示找到球() {
    // The button for removing a wrong cup follows the prompt after 0.7 s. A pick before that
    // cancels it.
    Invoke("展示看答案按钮", 0.7f);
    Show(tipToFindText, true);
    WritePrompt(prompt_);
    if (text) text->SetText(prompt_);
}

void CupChallenge::展示看答案按钮() { Show(移除一个错误, true); }

void CupChallenge::设置禁止点击() {
    // Called at the moment of a pick, 1.2 s before its result is known. It locks every cup and
    // stops the pending button, so neither a second pick nor a removal can be offered in between.
    CancelInvoke("展示看答案按钮");
    for (const Ref<Cup>& cup : cupsAll)
        if (cup) cup->设置可以点击(false);
    Show(移除一个错误, false);
    Show(tipToFindText, false);
}

void CupChallenge::点对了() {
    CancelInvoke("展示看答案按钮");
    // Together with clickToStart still being true, this is what stops a touch from starting the
    // finished round again. 开始布局 resets it.
    oping = true;
    Trigger(bossAnim, "sad_" + std::to_string(Random::Range(1, 4)));
    moveing = false;
    // From here on curLevel is the next challenge, which is why the panels, prizes and events use
    // curLevel - 1 for the one just passed.
    curLevel += 1;
    更新两个TopBar();
    Invoke("监测播放插屏", 0.6f);
    if (curLevel > kChallenges)
        StartCoroutine(打开胜利失败面板(true, 1.0f));
    else
        StartCoroutine(打开下一关面板(1.0f));
    // Replaces the earlier sum instead of adding to it: the winnings are the prize of the highest
    // challenge passed.
    当前获得的钱 = 获取获得数值(curLevel - 1);
    Haptic();
}

void CupChallenge::点错了() {
    当前选择次数 += 1;
    CancelInvoke("展示看答案按钮");
    oping = true;
    Trigger(bossAnim, "happy_" + std::to_string(Random::Range(1, 3)));
    // Picked and removed cups both count as used up. With four cups and no removals, the first two
    // wrong picks (2 < 4, 3 < 4) offer another try; after the third (4 < 4) only the target is
    // left, so it is revealed.
    if (当前选择次数 + 当前查看答案次数 + 1 < 杯子数量)
        Invoke("显示再选一次", 1.0f);
    else
        StartCoroutine(打开正确的杯子());
    moveing = false;
    Haptic();
}

void CupChallenge::显示再选一次() { Show(再选一次, true); }

void CupChallenge::再选一次杯子() {
    Show(再选一次, false);
    Show(tipToFindText, true);
    // Cups already opened stay locked, so a retry cannot be spent on one known to be wrong.
    for (const Ref<Cup>& cup : cupsAll)
        if (cup && !cup->opened) cup->设置可以点击(true);
    Analytics::DesignEvent("RewardVideo_TryAgain");
}

void CupChallenge::点击不需要再选一次了() {
    Haptic();
    Show(再选一次, false);
    // Declining the retry ends the run: the target is shown and the losing panel follows.
    StartCoroutine(打开正确的杯子());
}

void CupChallenge::移除一个错误答案() {
    当前查看答案次数 += 1;
    Show(移除一个错误, false);
    // Opens the first closed wrong cup. The list was shuffled with each swap, so which one it is
    // cannot be foreseen.
    for (const Ref<Cup>& cup : cupsAll) {
        if (!cup || cup->正确目标 || cup->opened) continue;
        cup->Open();
        break;
    }
    // Without wrong picks this stops at two closed cups. With four cups, the first removal (1 < 2)
    // brings the button back after 1.2 s, the second (2 < 2) does not.
    if (当前查看答案次数 < 杯子数量 - 2)
        Invoke("展示看答案按钮", 1.2f);
    else
        CancelInvoke("展示看答案按钮");
    Analytics::DesignEvent("RewardVideo_RemoveWrong");
    Haptic();
}

Co CupChallenge::打开正确的杯子() {
    co_await WaitForSeconds(0.5f);
    for (const Ref<Cup>& cup : cupsAll)
        if (cup && cup->正确目标) cup->Open();
    // The interstitial check comes 1.5 s after the reveal, half a second before the result panel
    // opens.
    Invoke("监测播放插屏", 1.5f);
    StartCoroutine(打开胜利失败面板(false, 2.0f));
}

// ---- panels --------------------------------------------------------------------------------------

Co CupChallenge::打开下一关面板(float wait) {
    Show(topBar, false);
    co_await WaitForSeconds(wait);
    Haptic();
    Show(下一关面板, true);
    // curLevel was already raised by 点对了, so the prize, the cost and the coin count here all
    // belong to the challenge just passed.
    SetText(显示获得钱text_chengg, "$" + Money(获取获得数值(curLevel - 1)));
    SetText(cost, "cost:" + Money(CostLabel(allNeedBase, curLevel - 1)));
    更新两个TopBar();
    StartCoroutine(掉落一些钱(获取获得数值掉落(curLevel - 1)));
}

Co CupChallenge::打开胜利失败面板(bool win, float wait) {
    co_await WaitForSeconds(wait);
    Haptic();
    Show(胜利失败面板, true);
    Show(cashIcon, win);
    Show(cryIcon, !win);
    // A loss at level 3 still pays for level 2; a loss at level 1 pays nothing. A wrong pick does
    // not change curLevel, so it names the failed challenge in the text below.
    const bool prize = win || curLevel > 1;
    if (win) {
        SetText(gameoverOrWinText, "You Win!");
        SetText(显示输赢的text, "You passed all");
        SetText(显示过关数量text, "5 challenges !");
    } else {
        SetText(gameoverOrWinText, "Game Over");
        SetText(显示输赢的text, "You failed at");
        SetText(显示过关数量text, "challenge:" + std::to_string(curLevel));
    }
    if (prize) {
        SetText(显示获得钱text, "$" + Money(获取获得数值(curLevel - 1)));
        // The same doubling that 当双倍领取回 applies to the payout; the two must agree.
        SetText(显示双倍领取的钱text, Money(2 * 获取获得数值(curLevel - 1)));
    } else {
        SetText(显示获得钱text, "$0");
    }
    Show(haveMoneyShow, prize);
    Show(noMoneyShow, !prize);
    if (win) {
        StartCoroutine(掉落一些钱(32));
        ShowMarkers(kChallenges - 1, false);
    } else {
        // Markers count from 0, so this switches off the one of the challenge that was lost.
        ShowMarkers(curLevel - 1, false);
    }
}

void CupChallenge::ShowMarkers(int index, bool on) {
    if (index < 0) return;
    const std::size_t k = static_cast<std::size_t>(index);
    // The three lists may differ in length; one without an entry at this index is passed over.
    for (const auto* list : {&topX2Showicon, &panelX2Showicon, &panelX2Showicon2})
        if (k < list->size()) Show((*list)[k], on);
}

void CupChallenge::更新两个TopBar() {
    // The top bar's icon list sets how many entries are updated. Any other list may be shorter,
    // and each is checked before use.
    for (int k = 0; k < static_cast<int>(topX2Showicon.size()); ++k) {
        const std::size_t i = static_cast<std::size_t>(k);
        const bool current = k + 1 == curLevel;
        ShowMarkers(k, current);
        for (const auto* dots : {&小圆点1, &小圆点2, &小圆点3})
            if (i < dots->size() && (*dots)[i])
                Tween::Scale((*dots)[i].get(), current ? 0.95f : 0.667f, 0.3f);
        // Levels up to the current one get picture 1, later ones picture 2. At curLevel 3 the
        // entries 0 to 2 count as reached and the rest as still ahead.
        const std::size_t picture = k + 1 <= curLevel ? 1 : 2;
        if (picture >= threeTypeImgs.size()) continue;
        for (const auto* images : {&topX2ShowImg, &panelX2ShowImg})
            if (i < images->size() && (*images)[i]) (*images)[i]->sprite = threeTypeImgs[picture];
    }
}

Co CupChallenge::掉落一些钱(int n) {
    co_await WaitForSeconds(0.2f);
    for (int i = 0; i < n; ++i) {
        // When no coin is to be had, the loop keeps its rhythm and haptics but drops nothing.
        GameObject* coin = pigCashParent && pigSpawnPos ? coinPool_.Take(pigCashParent.get()) : nullptr;
        if (coin) {
            coin->transform()->SetPosition(pigSpawnPos->position());
            coin->transform()->SetLocalEulerAngles({static_cast<float>(Random::Range(-180, 180)),
                                                    static_cast<float>(Random::Range(-180, 180)),
                                                    static_cast<float>(Random::Range(-180, 180))});
            // A reused coin falls afresh; landed coins stay where they lie: a settled heap costs the
            // physics nothing. The wait ends with the coin's return (its transform's tweens killed).
            auto* body = coin->GetComponent<Rigidbody>();
            if (body) {
                // A coin that settled earlier was left kinematic, so it is handed back to the
                // physics before its speeds are cleared.
                body->isKinematic = false;
                body->SetVelocity(Vector3::zero());
                body->SetAngularVelocity(Vector3::zero());
            }
            // Activated last, so it appears at the spawn point with its new rotation and no
            // leftover motion.
            coin->SetActive(true);
            if (body)
                Tween::NewSequence()
                    .SetTarget(coin->transform())
                    .AppendInterval(kCoinSettle)
                    .AppendCallback([body] { body->isKinematic = true; });
        }
        co_await WaitForSeconds(0.1f);
        Haptic();
    }
}

void CupChallenge::清理存钱罐() {
    // A shower still under way ends with the bank.
    StopAllCoroutines();
    coinPool_.GiveAll();
}

int CupChallenge::coinsInBank() const {
    if (!pigCashParent) return 0;
    int n = 0;
    // Inactive children are left out, so pooled coins parked here would not be counted.
    for (Transform* coin : pigCashParent->children()) n += coin->gameObject()->activeSelf() ? 1 : 0;
    return n;
}

// ---- between challenges and leaving --------------------------------------------------------------

void CupChallenge::当然继续了() {
    Show(topBar, true);
    Haptic();
    // The finished table is put away before the next one is laid out from the same pools. curLevel
    // already points to the new challenge.
    ClearPool();
    开始布局();
    Trigger(bossAnim, "happy_" + std::to_string(Random::Range(1, 3)));
    Analytics::DesignEvent("Next_Level" + std::to_string(curLevel - 1));
}

void CupChallenge::ClearPool() {
    // A press schedules its result 1.2 s ahead. Left pending, it would fire on a reused cup and
    // report a result for the wrong challenge.
    for (const Ref<Cup>& cup : cupsAll)
        if (cup) cup->CancelInvoke();
    cupPool_.GiveAll();
    ballPool_.GiveAll();
    for (ReusePool& bag : bagPools_) bag.GiveAll();
    // This empties effectsOut_ before the pools are reset. An old entry left in the list would
    // later take back a copy that is in use again.
    GiveBackEffects(true);
    for (ReusePool& pool : effectPools_) pool.GiveAll();
    cupsAll.clear();
    ballsAll.clear();
}

void CupChallenge::Leave(std::int64_t money) {
    payout_ = money;
    // The money is credited 0.9 s later through UpdateCashShow, with payout_ holding it until
    // then.
    Invoke("UpdateCashShow", 0.9f);
    // The flying cash is only for show. Without a sum or one of its places it is left out, and the
    // payout is still made.
    if (money > 0 && startpos && endpos && parents)
        EffectManagerFly::Instance()->ShowAwardEffectGold(startpos->position(), endpos->position(),
                                                          parents.get(), "Others/FlyCash", -1,
                                                          Random::Range(15, 20));
    if (GameManager::instance) GameManager::instance->BackToNormalGame();
    ClearPool();
}

void CupChallenge::UpdateCashShow() {
    if (SaveManager::instance) SaveManager::instance->UpdateMoney(static_cast<double>(payout_));
    // Reset after crediting, so a further call adds nothing.
    payout_ = 0;
}

// The review prompt once a run reached past the third challenge.
void CupChallenge::AskForReview() const {
    if (curLevel > 3 && Prefs::GetInt(keys::乐观评价_1) == 0 && GameManager::instance)
        GameManager::instance->弹出乐观评价(std::string(keys::乐观评价_1));
}

void CupChallenge::不继续了() {
    Haptic();
    // Init does not reset 当前获得的钱, so before the first pass it can hold an earlier run's sum. The
    // level check keeps that from being paid.
    Leave(curLevel > 1 ? 当前获得的钱 : 0);
}

void CupChallenge::好的() {
    Haptic();
    Leave(curLevel > 1 ? 当前获得的钱 : 0);
    AskForReview();
    // Reports the number of challenges passed, 0 when the first was lost.
    Analytics::DesignEvent("Click_Settlement:" + std::to_string(curLevel - 1));
}

void CupChallenge::当双倍领取回() {
    Show(胜利失败面板, false);
    // Pays twice the prize of the last challenge passed, by the same delayed path as a normal
    // exit.
    Leave(2 * 当前获得的钱);
    AskForReview();
    Analytics::DesignEvent("RewardVideo_DoubleClaim");
}

// ---- rewarded videos and the interstitial ----------------------------------------------------------
// The videos are asked for through the advertising service; their rewards come back through the
// kinds claimed in Start.

void CupChallenge::当双倍领取杯子挑战() {
    if (UpBtnsAdManager* ads = UpBtnsAdManager::instance) ads->当双倍领取杯子挑战();
}

void CupChallenge::点击移除一个错误() {
    if (UpBtnsAdManager* ads = UpBtnsAdManager::instance) ads->点击移除一个错误();
}

void CupChallenge::当点击再选一次杯子() {
    // The retry panel is handed along with the request; 再选一次杯子 closes it once the reward arrives.
    if (UpBtnsAdManager* ads = UpBtnsAdManager::instance) ads->点击再选一次杯子(再选一次.get());
}

// Scheduled 0.6 s after a pass and 1.5 s after a reveal: an interstitial once the advertising
// service's allowance for side games (30 s in the challenge) is set.
void CupChallenge::监测播放插屏() {
    UpBtnsAdManager* ads = UpBtnsAdManager::instance;
    if (ads && ads->特殊玩法中可以播放) ads->播放插屏();
}

// ---- scripts -------------------------------------------------------------------------------------

int CupChallenge::RightCup() const {
    // Gives a position in cupsAll, which is valid only until the next shuffle reorders the list.
    // -1 means no target has been covered yet.
    for (std::size_t i = 0; i < cupsAll.size(); ++i)
        if (cupsAll[i] && cupsAll[i]->正确目标) return static_cast<int>(i);
    return -1;
}

int CupChallenge::WrongCup() const {
    // Opened cups are skipped, so after a wrong pick this finds another one. -1 means none is
    // left.
    for (std::size_t i = 0; i < cupsAll.size(); ++i)
        if (cupsAll[i] && !cupsAll[i]->正确目标 && !cupsAll[i]->opened) return static_cast<int>(i);
    return -1;
}

Vector2 CupChallenge::CupScreenPoint(int i) const {
    if (i < 0 || static_cast<std::size_t>(i) >= cupsAll.size() || !cupsAll[static_cast<std::size_t>(i)] ||
        !cupCamera)
        return {-1, -1};
    const Cup* cup = cupsAll[static_cast<std::size_t>(i)].get();
    // Aims 0.3 above the cup's origin in its own space, so the point follows the cup's position
    // and scale. Without a cup or camera the result is (-1, -1).
    Vector3 p = cupCamera->WorldToScreenPoint(cup->transform()->TransformPoint({0, 0.3f, 0}));
    return {p.x, p.y};
}

int CupChallenge::CupScreenX(int i) const { return static_cast<int>(std::lround(CupScreenPoint(i).x)); }
int CupChallenge::CupScreenY(int i) const { return static_cast<int>(std::lround(CupScreenPoint(i).y)); }

void CupChallenge::PressCup(int i) {
    // Skips the pointer and the ray but not the rules: OnMouseDown still ignores a cup that may
    // not be picked.
    if (i >= 0 && static_cast<std::size_t>(i) < cupsAll.size() && cupsAll[static_cast<std::size_t>(i)])
        cupsAll[static_cast<std::size_t>(i)]->OnMouseDown();
}

void CupChallenge::Reflect(TypeBuilder<CupChallenge>& t) {
    // The method names given as text to Invoke and CancelInvoke above are registered here, so
    // renaming one means changing both places.
    t.Field("testMode", &CupChallenge::testMode)
        .Field("扣钱", &CupChallenge::扣钱)
        .Field("oneBallWhiteColor", &CupChallenge::oneBallWhiteColor)
        .Field("杯子数量", &CupChallenge::杯子数量)
        .Field("小球数量", &CupChallenge::小球数量)
        .Field("捣乱次数", &CupChallenge::捣乱次数)
        .Field("捣乱时间间隔", &CupChallenge::捣乱时间间隔)
        .Field("运动快慢", &CupChallenge::运动快慢)
        .Field("杯子遮挡时间", &CupChallenge::杯子遮挡时间)
        .Field("rightBallIndex", &CupChallenge::rightBallIndex)
        .Field("curLevel", &CupChallenge::curLevel)
        .Field("当前查看答案次数", &CupChallenge::当前查看答案次数)
        .Field("当前选择次数", &CupChallenge::当前选择次数)
        .Field("allNeedBase", &CupChallenge::allNeedBase)
        .Field("当前获得的钱", &CupChallenge::当前获得的钱)
        .Field("colorStr", &CupChallenge::colorStr)
        .Field("randomIndex", &CupChallenge::randomIndex)
        .Field("camRnage", &CupChallenge::camRnage)
        .Field("clickToStart", &CupChallenge::clickToStart)
        .Field("moveing", &CupChallenge::moveing)
        .Field("oping", &CupChallenge::oping)
        .Field("text", &CupChallenge::text)
        .Property("cups", [](CupChallenge* c) { return static_cast<int>(c->cupsAll.size()); })
        .Property("balls", [](CupChallenge* c) { return static_cast<int>(c->ballsAll.size()); })
        .Property("coinsInBank", &CupChallenge::coinsInBank)
        .Property("prompt", &CupChallenge::PromptText)
        .Method("Init", &CupChallenge::Init)
        .Method("当然继续了", &CupChallenge::当然继续了)
        .Method("不继续了", &CupChallenge::不继续了)
        .Method("好的", &CupChallenge::好的)
        .Method("当点击再选一次杯子", &CupChallenge::当点击再选一次杯子)
        .Method("点击不需要再选一次了", &CupChallenge::点击不需要再选一次了)
        .Method("移除一个错误答案", &CupChallenge::移除一个错误答案)
        .Method("再选一次杯子", &CupChallenge::再选一次杯子)
        .Method("当双倍领取回", &CupChallenge::当双倍领取回)
        .Method("清理存钱罐", &CupChallenge::清理存钱罐)
        .Method("点击移除一个错误", &CupChallenge::点击移除一个错误)
        .Method("当双倍领取杯子挑战", &CupChallenge::当双倍领取杯子挑战)
        .Method("展示看答案按钮", &CupChallenge::展示看答案按钮)
        .Method("显示再选一次", &CupChallenge::显示再选一次)
        .Method("监测播放插屏", &CupChallenge::监测播放插屏)
        .Method("UpdateCashShow", &CupChallenge::UpdateCashShow)
        .Method("获取获得数值", &CupChallenge::获取获得数值)
        .Method("获取花费数值", &CupChallenge::获取花费数值)
        .Static("获取获得数值掉落", &CupChallenge::获取获得数值掉落)
        .Static("通过数量获取杯子间距", &CupChallenge::通过数量获取杯子间距)
        .Static("通过数量获取小球间距", &CupChallenge::通过数量获取小球间距)
        .Method("RightCup", &CupChallenge::RightCup)
        .Method("WrongCup", &CupChallenge::WrongCup)
        .Method("CupScreenX", &CupChallenge::CupScreenX)
        .Method("CupScreenY", &CupChallenge::CupScreenY)
        .Method("PressCup", &CupChallenge::PressCup);
}

REGISTER_TYPE(CupChallenge);
