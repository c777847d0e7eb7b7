// The bot's frame: the ad on screen first, then the thumb, then a look through the habits.
#include "bot/Autoplay.h"

#include <algorithm>

#include "bot/Habits.h"
#include "platform/application.h"
#include "platform/input.h"
#include "platform/time.h"
#include "platform/ui.h"
#include "line/DollorSpawnMove.h"
#include "services/services.h"
#include "shell/GameManager.h"
#include "wallet/SaveManager.h"

namespace bot {

namespace {

// Kept apart from pointer 0, which the tap-anywhere mode in Update uses, so the two kinds of tap
// stay distinct touches.
constexpr int kFinger = 1;  // the bot's touch id
// Where the thumb lands, as fractions of the screen: over the line first, which the interface
// never covers.
constexpr Vector2 kSpots[] = {{0.5f, 0.55f}, {0.5f, 0.45f}, {0.35f, 0.5f},
                              {0.65f, 0.5f}, {0.5f, 0.65f}, {0.5f, 0.35f}};
constexpr int kSpotCount = static_cast<int>(std::size(kSpots));
constexpr double kIncomeWindow = 30.0;  // seconds of earnings the income estimate looks at

// The screen size is read on each call, so a spot follows a resize; on a 1000 by 2000 screen spot
// 0 is (500, 1100).
Vector2 SpotPixels(int i) {
    return {kSpots[i].x * static_cast<float>(Screen::width()),
            kSpots[i].y * static_cast<float>(Screen::height())};
}

}  // namespace

Autoplay* Autoplay::Begin(const Options& options) {
    End();
    GameObject* go = GameObject::Create("Autoplay");
    go->SetActive(false);  // fields first, then it wakes
    DontDestroyOnLoad(go);
    auto* bot = go->AddComponent<Autoplay>();
    // Awake reads the options for the strategy, the seed and the habits, so they must be in place
    // before the object is activated.
    bot->options = options;
    go->SetActive(true);
    return bot;
}

void Autoplay::End() {
    if (instance) {
        GameObject* go = instance->gameObject();
        instance->SetEnabled(false);
        // Cleared ahead of Destroy, so Begin can put a new bot in place at once; OnDestroy
        // compares the pointers and leaves a successor alone.
        instance = nullptr;
        Destroy(go);
    }
}

void Autoplay::Awake() {
    instance = this;
    // The fallback has to come before the habits and the first look, which use the strategy.
    if (!options.strategy) options.strategy = FindStrategy("greedy");
    rng_.seed(options.seed * 0x9E3779B97F4A7C15ull + 0x6A09E667ull);
    habits_ = MakeHabits(options);
    nextLook_ = Now() + options.strategy->lookEvery;
    // The first phase is already over and bursting_ starts false, so the first RunThumb flips
    // straight into a burst.
    phaseEnds_ = Now();
}

void Autoplay::OnDestroy() {
    if (instance == this) instance = nullptr;
}

double Autoplay::Now() const { return Time::unscaledTime(); }

float Autoplay::Uniform(float lo, float hi) {
    // An empty or reversed range gives `lo` and draws nothing from the generator, whose
    // distribution needs lo <= hi.
    if (hi <= lo) return lo;
    return std::uniform_real_distribution<float>(lo, hi)(rng_);
}

bool Autoplay::OnScreen(const GameObject* go) {
    return go && go->activeInHierarchy() && CanvasGroup::EffectiveAlpha(go) > 0.0f;
}

GameObject* Autoplay::Ui(std::string_view path) {
    constexpr std::string_view kRoot = "UIRoot/";
    if (!path.starts_with(kRoot)) return GameObject::Find(path);
    // A new director is a new scene: its interface is another tree.
    const void* director = GameManager::instance;
    // The kept root is looked up again when it is gone or inactive, or when the director changed.
    // The director's address is only compared, never followed.
    if (!uiRoot_ || uiRootOf_ != director || !uiRoot_->activeInHierarchy()) {
        uiRoot_ = GameObject::Find("UIRoot");
        uiRootOf_ = director;
    }
    if (!uiRoot_) return nullptr;  // no interface in this scene
    Transform* t = uiRoot_->transform()->Find(path.substr(kRoot.size()));
    return t ? t->gameObject() : nullptr;
}

bool Autoplay::Press(GameObject* go) {
    if (!OnScreen(go)) return false;
    Button* b = go->GetComponent<Button>();
    if (!b || !b->IsInteractable()) return false;
    if (auto* rt = dynamic_cast<RectTransform*>(go->transform())) {
        const Rect r = rt->screenRect();
        GameObject* top = EventSystem::RaycastTop({r.x + r.width * 0.5f, r.y + r.height * 0.5f});
        // The hit may be a label or icon inside the button, so the walk goes up the parents until
        // it meets the button or runs out.
        bool under = false;
        for (Transform* t = top ? top->transform() : nullptr; t && !under; t = t->parent())
            under = t == go->transform();
        if (!under) return false;  // something lies over it
    }
    return b->Press();
}

// A different panel restarts the clock and draws a new delay; the same one keeps both. Seen at
// 10.0 with a delay of 1.5, it counts as noticed from 11.5 on.
bool Autoplay::Noticed(const void* panel) {
    if (panel != seen_) {
        seen_ = panel;
        seenAt_ = Now();
        reaction_ = Uniform(0.8f, 2.0f);
    }
    return Now() - seenAt_ >= reaction_;
}

bool Autoplay::MayAskVideo() const { return options.ads && Now() - lastOwnVideo_ >= options.videoGap; }

void Autoplay::AskedVideo(const std::string& what, bool ownAccord) {
    asked_ = what;
    // Only videos of the bot's own accord start the gap that MayAskVideo checks; accepted offers
    // leave it as it was.
    if (ownAccord) lastOwnVideo_ = Now();
    last = "asked for a video: " + what;
}

void Autoplay::Bought(Buy what, std::int64_t price, int level) {
    ++purchases;
    last = "bought " + std::string(BuyName(what));
    acted.Invoke(Action{Action::Kind::purchase, std::string(BuyName(what)), price, level});
}

void Autoplay::HearDirector() {
    GameManager* gm = GameManager::instance;
    if (!gm || heardDirector_.get() == gm) return;
    heardDirector_ = gm;
    playfield_ = nullptr;  // a new scene: find the playfield again
    unheard_ = 0;
    // While the playfield is unknown, a heard tap identifies it: whatever the last raycast in
    // TapPointFree hit becomes the playfield. Later taps are then aimed only where that object is
    // on top.
    gm->playfieldTapped.Add(this, [this] {
        ++tapsLanded;
        unheard_ = 0;
        if (!playfield_) playfield_ = lastTapHit_.get();
    });
}

// An ad on screen holds everything else: the player waits for its close button, then closes it.
// True while one shows.
void Autoplay::WatchAd(double now) {
    AdKind kind;
    if (!services::ShowingAd(kind)) {
        adCloseAt_ = -1;
        return;
    }
    if (services::AdSecondsLeft() > 0.0) return;
    // Drawn once per ad, as -1 means no closing time yet; drawing it each frame would keep moving
    // the moment.
    if (adCloseAt_ < 0) adCloseAt_ = now + Uniform(0.3f, 1.2f);
    if (now < adCloseAt_) return;
    services::CloseAd();
    adCloseAt_ = -1;
    const bool rewarded = kind == AdKind::Rewarded;
    ++(rewarded ? videos : interstitials);
    Action a{rewarded ? Action::Kind::video : Action::Kind::interstitial,
             rewarded ? (asked_.empty() ? "video" : asked_) : "interstitial", 0,
             DollorSpawnMove::instance ? DollorSpawnMove::instance->level : 0};
    // Cleared after the action has copied the label and before listeners run, so a video asked for
    // by a listener keeps its own label.
    asked_.clear();
    acted.Invoke(a);
}

// Until the playfield is known, anything hit at the current spot will do, and the hit is
// remembered for the director's callback. Afterwards the spots are tried in turn from spot_,
// wrapping round: from 4 the order is 4, 5, 0, 1, 2, 3.
bool Autoplay::TapPointFree(Vector2& at) {
    if (!playfield_) {
        at = SpotPixels(spot_);
        lastTapHit_ = EventSystem::RaycastTop(at);
        return lastTapHit_.get() != nullptr;
    }
    for (int k = 0; k < kSpotCount; ++k) {
        const int i = (spot_ + k) % kSpotCount;
        const Vector2 p = SpotPixels(i);
        if (EventSystem::RaycastTop(p) == playfield_.get()) {
            at = p;
            return true;
        }
    }
    return false;  // a panel covers the playfield
}

void Autoplay::Tap() {
    Vector2 at;
    if (!TapPointFree(at)) return;
    Input::PointerDown(kFinger, at);
    Input::PointerUp(kFinger, at);
    ++taps;
    // The playfield is not under this spot: try the next one.
    if (!playfield_ && ++unheard_ > 2) {
        // Reached on the third tap in a row that went unheard; the director's callback sets the
        // count back to zero.
        spot_ = (spot_ + 1) % kSpotCount;
        unheard_ = 0;
    }
}

void Autoplay::RunThumb(double now) {
    const Strategy& s = *options.strategy;
    if (now >= phaseEnds_) {
        bursting_ = !bursting_;
        phaseEnds_ = now + (bursting_ ? Uniform(s.burst[0], s.burst[1]) : Uniform(s.pause[0], s.pause[1]));
        rate_ = Uniform(s.rate[0], s.rate[1]);
        // Makes a burst open with a tap in this same call.
        nextTap_ = now;
    }
    if (!bursting_ || now < nextTap_) return;
    Tap();
    // At a rate of 4 the gap is 0.2 to 0.3 seconds. The floor on the rate avoids a division by
    // zero.
    nextTap_ = now + Uniform(0.8f, 1.2f) / std::max(rate_, 0.1f);
}

void Autoplay::TapAnywhere(double seconds, float rate) {
    // The rhythm restarts only when the mode was off, so a habit may call this at every look to
    // extend it without causing extra taps.
    if (Now() >= anywhereUntil_) nextTap_ = Now();
    anywhereUntil_ = Now() + seconds;
    anywhereRate_ = std::max(rate, 0.5f);
}

void Autoplay::SampleIncome(double now) {
    if (!SaveManager::instance) return;
    income_.push_back({now, SaveManager::instance->MyMoneyTotal()});
    // Drops old samples but keeps the newest one at least 30 seconds old, so the span covers the
    // window. With samples at 0, 10, 25 and 45 and now at 45, only the first goes and the span is
    // 35.
    std::size_t drop = 0;
    while (drop + 1 < income_.size() && now - income_[drop + 1].t >= kIncomeWindow) ++drop;
    income_.erase(income_.begin(), income_.begin() + static_cast<std::ptrdiff_t>(drop));
    const Sample& first = income_.front();
    const double span = now - first.t;
    // Shorter spans leave the previous estimate standing, and a falling total counts as zero
    // income.
    if (span >= 5.0)
        incomePerSecond_ = std::max(0.0, static_cast<double>(income_.back().total - first.total) / span);
}

void Autoplay::Update() {
    const double now = Now();
    // Comes before the thumb, so the first tap in a new scene is already listened to.
    HearDirector();
    AdKind kind;
    if (services::ShowingAd(kind)) {
        WatchAd(now);
        // Neither taps nor looks happen under an ad; a look that fell due meanwhile takes place on
        // the first frame after it.
        return;
    }
    adCloseAt_ = -1;
    // Takes precedence over the strategy, so even one that does not tap plays the side game.
    if (now < anywhereUntil_) {
        if (now >= nextTap_) {
            // Pointer 0 also drives mouse button 0, which is what such a game reads.
            const Vector2 middle{static_cast<float>(Screen::width()) * 0.5f,
                                 static_cast<float>(Screen::height()) * 0.45f};
            Input::PointerDown(0, middle);
            Input::PointerUp(0, middle);
            ++taps;
            nextTap_ = now + Uniform(0.8f, 1.2f) / anywhereRate_;
        }
    } else if (options.strategy->taps) {
        RunThumb(now);
    }
    if (now < nextLook_) return;
    ++looks;
    SampleIncome(now);
    // Set before the habits run, because an action may only bring the next look forward.
    nextLook_ = now + options.strategy->lookEvery * Uniform(0.8f, 1.25f);
    for (const auto& habit : habits_)
        if (habit->Look(*this)) {
            // After acting, the bot looks again within 0.3 to 0.7 seconds, so steps that follow on
            // need not wait a whole interval.
            nextLook_ = std::min(nextLook_, now + Uniform(0.3f, 0.7f));
            break;
        }
}

void Autoplay::Reflect(TypeBuilder<Autoplay>& t) {
    t.Field("looks", &Autoplay::looks)
        .Field("purchases", &Autoplay::purchases)
        .Field("videos", &Autoplay::videos)
        .Field("interstitials", &Autoplay::interstitials)
        .Field("taps", &Autoplay::taps)
        .Field("tapsLanded", &Autoplay::tapsLanded)
        .Field("last", &Autoplay::last);
}

REGISTER_TYPE(Autoplay);

}  // namespace bot
