// The count-money game: the demonstration, filling the hands, taps with power and speed, the
// clock, counting a note, the extension by video, the payout and the clearing.
#include "sidegames/CountMoneyManager.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "ads/UpBtnsAdManager.h"
#include "effects/EffectManagerFly.h"
#include "platform/ads.h"
#include "platform/input.h"
#include "platform/tween.h"
#include "shell/GameManager.h"
#include "shell/MultiHaptic.h"
#include "wallet/SaveManager.h"

namespace {

void Show(const Ref<GameObject>& go, bool on) {
    if (go && go->activeSelf() != on) go->SetActive(on);
}

// A point on the arc from start to end at t (0 ... 1): the straight line with 4 h t (1 - t)
// added to y.
Vector3 Arc(Vector3 start, Vector3 end, float h, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    Vector3 p = start + (end - start) * t;
    p.y += 4.0f * h * t * (1.0f - t);
    return p;
}

constexpr float kArcHeight = -0.04f;
// Notes made at wake-up beyond two handfuls: those still dropping while the hands are dealt anew.
constexpr std::size_t kSpareNotes = 32;

}  // namespace

// ---- start-up ------------------------------------------------------------------------------------

// The game's object stays hidden until the panel first opens, which wakes it just before the
// director announces the panel: the director and advertising are heard from here, not from Start.
void CountMoneyManager::Awake() {
    instance = this;
    const std::size_t hands = leftHandPos.size() + rightHandPos.size();
    notes_.reserve(2 * hands + kSpareNotes);
    for (std::size_t i = 0; i < 2 * hands + kSpareNotes; ++i)
        if (!MakeNote()) break;
    if (GameManager* director = GameManager::instance) {
        director->countMoneyPanelShown.Add(this, [this](bool open) {
            if (open)
                展示玩法小动画();
            else
                关闭玩法小动画();
        });
        director->countMoneyRoundStarted.Add(this, [this] { Init(); });
        director->countMoneyModeChanged.Add(this, [this](bool on) { PutAwayLine(on); });
    }
    if (UpBtnsAdManager::instance)
        UpBtnsAdManager::instance->Claim(RewardKind::countMoreTime, this,
                                         [this](int) { 广告回来再来15秒(); });
    // The extension's request hides the offer; a video that then fails to show would leave the
    // player with neither more time nor a way out, so the offer comes back.
    Ads::onRewardedShowFailed.Add(this, [this](const AdError&) {
        if (gameObject()->activeInHierarchy() && !testing && !canplay && timeleft <= 0.0f)
            Show(another15s, true);
    });
}

void CountMoneyManager::OnDisable() { 清理数据(); }

void CountMoneyManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

// ---- every frame ---------------------------------------------------------------------------------

namespace {

// A press on a control (a button of any interface over the table) is that control's, not a count.
bool OverControl(Vector2 screen) {
    GameObject* top = EventSystem::RaycastTop(screen);
    return top && top->GetComponentInParent<Button>();
}

}  // namespace

void CountMoneyManager::Update() {
    if (droppedNotes_ > 0) RetireDropped();
    const float dt = Time::deltaTime();
    if (testing) {
        testtiime -= dt;
        if (testtiime <= 0.0f) {
            testtiime = 0.5f;
            if (!moving) 向右手移动一张钱Test();
        }
    }
    if (!canplay) return;
    if (Input::GetMouseButtonDown(0) && !OverControl(Input::mousePosition())) 点击了屏幕();
    power = std::max(0.0f, power - dt * 衰减速度);
    speed = power / 30.0f + 1.0f;
    if (started) {
        timeleft -= dt;
        ShowClock();
        if (timeleft <= 0.0f) {
            canplay = false;
            Show(another15s, true);
        }
    }
}

void CountMoneyManager::ShowClock() {
    char seconds[24];
    std::snprintf(seconds, sizeof seconds, "%.0fs", static_cast<double>(std::max(0.0f, timeleft)));
    if (leftText) leftText->SetText(seconds);
    if (fillImg) fillImg->fillAmount = std::clamp(timeleft / kPlaySeconds, 0.0f, 1.0f);
}

// ---- the demonstration and the play --------------------------------------------------------------

void CountMoneyManager::展示玩法小动画() {
    清理数据();
    初始化手上钱(false);
    Show(cinam, false);
    Show(UICam, true);
    testing = true;
    moving = false;
}

void CountMoneyManager::关闭玩法小动画() {
    清理数据();
    Show(cinam, true);
    testing = false;
    gameObject()->SetActive(false);
    Show(UICam, false);
}

// A fresh play: nothing of an earlier one is left (its clock, prompt, offer and count).
void CountMoneyManager::Init() {
    清理数据();
    testing = false;
    started = false;
    初始化手上钱(true);
    Show(another15s, false);
    Show(taptostart, true);
    ShowClock();
    if (textShow) textShow->SetText("$" + SaveManager::NumDispose(0, 1));
}

void CountMoneyManager::初始化手上钱(bool play) {
    timeleft = kPlaySeconds;
    for (const Ref<Transform>& slot : leftHandPos) {
        if (!slot) continue;
        if (HandMoney* note = NewNote(slot.get(), play ? PlayFace() : kDemoFace))
            leftHandMoneys.emplace_back(note);
    }
    if (play) canplay = true;
}

HandMoney* CountMoneyManager::NewNote(Transform* slot, int face) {
    if (!slot) return nullptr;
    Note* n = IdleNote();
    if (!n) return nullptr;
    GameObject* go = n->go.get();
    Transform* t = go->transform();
    Tween::Kill(go);
    Tween::Kill(t);
    t->SetParent(slot, false);
    t->SetLocalPosition(Vector3::zero());
    t->SetLocalRotation(Quaternion::identity());
    t->SetLocalScale(moneyTemplate ? moneyTemplate->transform()->localScale() : Vector3::one());
    HandMoney* note = n->money.get();
    if (!note) {
        note = go->AddComponent<HandMoney>();
        note->meshRenderers = std::move(n->faces);
        note->tril = n->trail;
        n->faces.clear();
        n->money = note;
    }
    go->SetActive(true);
    note->Init(face);
    Show(note->tril, false);
    n->state = Note::State::held;
    return note;
}

// A new note object, hidden under the game's root; none without a usable template.
CountMoneyManager::Note* CountMoneyManager::MakeNote() {
    if (!moneyTemplate) return nullptr;
    GameObject* go = Instantiate(moneyTemplate.get(), transform());
    go->SetActive(false);
    auto* money = go->GetComponent<HandMoney>();
    if (!money) {
        Log::Error("数钱模板缺少HandMoney");
        Destroy(go);
        return nullptr;
    }
    Note n;
    n.go = go;
    n.money = money;
    notes_.push_back(std::move(n));
    return &notes_.back();
}

CountMoneyManager::Note* CountMoneyManager::IdleNote() {
    for (Note& n : notes_)
        if (n.state == Note::State::idle && n.go) return &n;
    return MakeNote();
}

// The note's component ends (at the end of the frame); its faces and trail wait for the next.
void CountMoneyManager::Retire(Note& n) {
    if (HandMoney* money = n.money.get()) {
        n.faces = std::move(money->meshRenderers);
        n.trail = money->tril;
        Destroy(money);
    }
    n.money = nullptr;
    if (n.state == Note::State::dropped) --droppedNotes_;
    n.state = Note::State::idle;
}

void CountMoneyManager::RetireDropped() {
    const double now = Time::time();
    for (Note& n : notes_)
        if (n.state == Note::State::dropped && now >= n.back) Retire(n);
}

int CountMoneyManager::PlayFace() const { return 随机钱 ? 随机一个面值() : 最大面值ID; }

// ---- the random face ------------------------------------------------------------------------------

int CountMoneyManager::TotalWeight(int maxId, const std::vector<int>& weights) {
    const int n = std::min({maxId, HandMoney::kFaces, static_cast<int>(weights.size())});
    long long total = 0;
    for (int k = 0; k < n; ++k) total += std::max(0, weights[static_cast<std::size_t>(k)]);
    return static_cast<int>(std::min<long long>(total, std::numeric_limits<int>::max()));
}

int CountMoneyManager::FaceForDraw(int maxId, const std::vector<int>& weights, int r) {
    const int n = std::min({maxId, HandMoney::kFaces, static_cast<int>(weights.size())});
    long long running = 0;
    int last = 1;
    for (int k = 1; k <= n; ++k) {
        const int w = std::max(0, weights[static_cast<std::size_t>(k - 1)]);
        if (w == 0) continue;
        running += w;
        last = k;
        if (running > r) return k;
    }
    return last;
}

int CountMoneyManager::随机一个面值() const {
    const int total = TotalWeight(最大面值ID, faceWeights);
    if (最大面值ID <= 0 || total <= 0) return 1;
    return FaceForDraw(最大面值ID, faceWeights, Random::Range(0, total));
}

// ---- taps and counting ---------------------------------------------------------------------------

void CountMoneyManager::点击了屏幕() {
    Show(taptostart, false);
    MultiHaptic::HapTic(0);
    started = true;
    power = std::min(power + 1.0f, kMaxPower);
    if (!moving) 向右手移动一张钱();
}

void CountMoneyManager::向右手移动一张钱() { StartCoroutine(CountNote(false)); }

void CountMoneyManager::向右手移动一张钱Test() { StartCoroutine(CountNote(true)); }

Co CountMoneyManager::CountNote(bool demo) {
    moving = true;
    // 1. The hands close in and part again; the note goes when they meet.
    const float step = 0.2f / speed;
    MoveHand(leftHand.get(), demo ? kLeftInDemo : kLeftIn, kLeftRest, step);
    MoveHand(rightHand.get(), demo ? kRightInDemo : kRightIn, kRightRest, step);
    co_await WaitForSeconds(step);

    // 2. The front note flies on an arc into the right hand's last slot.
    Ref<HandMoney> note = leftHandMoneys.empty() ? Ref<HandMoney>() : leftHandMoneys.front();
    if (!note || rightHandPos.empty() || !rightHandPos.back()) {
        if (!leftHandMoneys.empty()) leftHandMoneys.erase(leftHandMoneys.begin());
        moving = false;
        co_return;
    }
    leftHandMoneys.erase(leftHandMoneys.begin());
    Transform* t = note->transform();
    t->SetParent(rightHandPos.back().get(), true);
    const float flight = 0.3f / speed;
    const Vector3 from = t->localPosition();
    Tween::Value(0.0f, 1.0f, flight,
                 [t, from](float k) { t->SetLocalPosition(Arc(from, Vector3::zero(), kArcHeight, k)); })
        .SetEase(EaseType::Linear)
        .SetTarget(t);
    Tween::LocalRotate(t, Vector3::zero(), flight);
    t->SetLocalScale(Vector3::one());
    Show(note->tril, true);
    rightHandMoneys.push_back(note);
    co_await WaitForSeconds(0.1f / speed);

    // 3, 4. The right hand makes room, a new note joins the back of the left wad.
    SettleRight(demo, 0.2f / speed);
    RefillLeft(demo, 0.2f / speed);
    // 5. The count.
    if (!demo) 刷新钱显示(note.get());
    co_await WaitForSeconds(0.1f / speed);
    // 6.
    if (note) Show(note->tril, false);
    moving = false;
}

void CountMoneyManager::MoveHand(Transform* hand, float in, float rest, float step) {
    if (!hand) return;
    Tween::Kill(hand);
    Tween::NewSequence()
        .Append(Tween::LocalMoveZ(hand, in, step))
        .Append(Tween::LocalMoveZ(hand, rest, step))
        .SetTarget(hand);
}

// The right hand holds one note per slot: past that its oldest goes, and the notes after it move
// up a slot; otherwise the notes before the counted one take the slots of their places.
void CountMoneyManager::SettleRight(bool demo, float step) {
    const std::size_t slots = rightHandPos.size();
    std::size_t from = 0;
    if (rightHandMoneys.size() > slots) {
        DropNote(rightHandMoneys.front(), demo ? 0.0f : 2.0f);
        rightHandMoneys.erase(rightHandMoneys.begin());
        from = 1;
    }
    // The last note is the one in flight, already bound for the last slot.
    for (std::size_t i = from; i + 1 < rightHandMoneys.size() && i < slots; ++i)
        Slide(rightHandMoneys[i].get(), rightHandPos[i].get(), step);
}

void CountMoneyManager::RefillLeft(bool demo, float step) {
    if (leftHandPos.empty() || !leftHandPos.back()) return;
    if (HandMoney* fresh = NewNote(leftHandPos.back().get(), demo ? kDemoFace : PlayFace()))
        leftHandMoneys.emplace_back(fresh);
    for (std::size_t i = 0; i + 1 < leftHandMoneys.size() && i < leftHandPos.size(); ++i)
        Slide(leftHandMoneys[i].get(), leftHandPos[i].get(), step);
}

void CountMoneyManager::Slide(HandMoney* note, Transform* slot, float seconds) {
    if (!note || !slot) return;
    Transform* t = note->transform();
    Tween::Kill(t);
    t->SetParent(slot, true);
    Tween::LocalMove(t, Vector3::zero(), seconds);
    Tween::LocalRotate(t, Vector3::zero(), seconds);
}

void CountMoneyManager::刷新钱显示(HandMoney* note) {
    if (!note) return;
    if (GameManager::instance)
        GameManager::instance->AddCashAndShowUI_CountGame(note->transform(), std::to_string(note->value));
    // Held at the top of the range: endless extensions cannot wrap the count around.
    const long long sum = static_cast<long long>(moneyCur) + note->value;
    moneyCur = static_cast<int>(std::min<long long>(sum, std::numeric_limits<int>::max()));
    if (textShow) textShow->SetText("$" + SaveManager::NumDispose(moneyCur, 1));
}

// ---- the end of the clock ------------------------------------------------------------------------

void CountMoneyManager::点击额外15秒() {
    if (UpBtnsAdManager::instance) UpBtnsAdManager::instance->当数钱游戏内再来15秒();
}

void CountMoneyManager::广告回来再来15秒() {
    started = false;
    canplay = true;
    timeleft = kExtraSeconds;
    Show(another15s, false);
    Show(taptostart, true);
    ShowClock();
}

void CountMoneyManager::不需要额外时间() {
    if (SaveManager::instance) SaveManager::instance->UpdateMoney(static_cast<double>(moneyCur));
    power = 0;
    speed = 1;
    Show(another15s, false);
    清理数据();
    if (startpos && endpos && parents)
        if (EffectManagerFly* fly = EffectManagerFly::Instance())
            fly->ShowAwardEffectGold(startpos->position(), endpos->position(), parents.get(),
                                     "Others/FlyCash", -1, Random::Range(15, 20));
    Invoke("IntBackk", 0.6f);
    if (UpBtnsAdManager::instance) UpBtnsAdManager::instance->播放插屏();
}

void CountMoneyManager::IntBackk() {
    if (GameManager::instance) GameManager::instance->BackToNormalGame_Count();
}

// ---- clearing ------------------------------------------------------------------------------------

// Also when the game's object is hidden: a count still under way stops with it, so nothing of
// this play reaches the next one.
void CountMoneyManager::清理数据() {
    StopAllCoroutines();
    power = 0;
    speed = 1;
    moving = false;
    moneyCur = 0;
    for (const Ref<HandMoney>& note : leftHandMoneys) DropNote(note, 2.0f);
    for (const Ref<HandMoney>& note : rightHandMoneys) DropNote(note, 2.0f);
    leftHandMoneys.clear();
    rightHandMoneys.clear();
    Show(UICam, false);
    for (auto [hand, rest] : {std::pair{leftHand.get(), kLeftRest}, std::pair{rightHand.get(), kRightRest}}) {
        if (!hand) continue;
        Tween::Kill(hand);
        Vector3 p = hand->localPosition();
        p.z = rest;
        hand->SetLocalPosition(p);
    }
}

void CountMoneyManager::DropNote(const Ref<HandMoney>& note, float after) {
    if (!note) return;
    GameObject* go = note->gameObject();
    Tween::Kill(go);
    Tween::Kill(go->transform());
    go->SetActive(false);
    for (Note& n : notes_) {
        if (n.money.get() != note.get() || n.state != Note::State::held) continue;
        if (after <= 0.0f) {
            Retire(n);
        } else {
            n.state = Note::State::dropped;
            n.back = Time::time() + after;
            ++droppedNotes_;
        }
        return;
    }
    Destroy(go, after);  // not one of ours
}

void CountMoneyManager::PutAwayLine(bool away) {
    if (away) {
        if (!lineShown_.empty()) return;
        for (const Ref<GameObject>& go : lineInterface) {
            lineShown_.push_back(go && go->activeSelf());
            Show(go, false);
        }
        return;
    }
    for (std::size_t i = 0; i < lineShown_.size() && i < lineInterface.size(); ++i)
        if (lineShown_[i]) Show(lineInterface[i], true);
    lineShown_.clear();
}

void CountMoneyManager::Reflect(TypeBuilder<CountMoneyManager>& t) {
    t.Field("随机钱", &CountMoneyManager::随机钱)
        .Field("衰减速度", &CountMoneyManager::衰减速度)
        .Field("最大面值ID", &CountMoneyManager::最大面值ID)
        .Field("speed", &CountMoneyManager::speed)
        .Field("timeleft", &CountMoneyManager::timeleft)
        .Field("moving", &CountMoneyManager::moving)
        .Field("testing", &CountMoneyManager::testing)
        .Field("started", &CountMoneyManager::started)
        .Field("canplay", &CountMoneyManager::canplay)
        .Field("power", &CountMoneyManager::power)
        .Field("testtiime", &CountMoneyManager::testtiime)
        .Field("moneyCur", &CountMoneyManager::moneyCur)
        .Field("faceWeights", &CountMoneyManager::faceWeights)
        .Property("leftNotes",
                  [](CountMoneyManager* m) { return static_cast<int>(m->leftHandMoneys.size()); })
        .Property("rightNotes",
                  [](CountMoneyManager* m) { return static_cast<int>(m->rightHandMoneys.size()); })
        .Method("展示玩法小动画", &CountMoneyManager::展示玩法小动画)
        .Method("关闭玩法小动画", &CountMoneyManager::关闭玩法小动画)
        .Method("Init", &CountMoneyManager::Init)
        .Method("点击额外15秒", &CountMoneyManager::点击额外15秒)
        .Method("广告回来再来15秒", &CountMoneyManager::广告回来再来15秒)
        .Method("不需要额外时间", &CountMoneyManager::不需要额外时间)
        .Method("IntBackk", &CountMoneyManager::IntBackk)
        .Method("点击了屏幕", &CountMoneyManager::点击了屏幕)
        .Method("随机一个面值", &CountMoneyManager::随机一个面值)
        .Method("清理数据", &CountMoneyManager::清理数据);
}

REGISTER_TYPE(CountMoneyManager);
