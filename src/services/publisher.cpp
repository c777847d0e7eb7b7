// The publisher facade and its local stand-in: start-up with a ready delay of real time, remote
// options from the settings, level and missed-opportunity reports (logged), rewarded videos
// through the ad stand-in, and the privacy and cross-promotion panels on the overlay canvas.
#include "platform/publisher.h"

#include <algorithm>

#include "platform/application.h"
#include "platform/engine.h"
#include "platform/ui.h"
#include "services/internal.h"

namespace {

const Color kPanelColor{0.97f, 0.97f, 0.95f, 1};
const Color kInk{0.12f, 0.12f, 0.14f, 1};
const Color kAccent{0.35f, 0.78f, 0.45f, 1};

constexpr const char* kPrivacyText =
    "mintline keeps your progress on this device only, in the game's data folder.\n\n"
    "Game events (such as a level started or an upgrade bought) are written to the file "
    "analytics.jsonl in that folder. They are not sent anywhere.\n\n"
    "The ads you see are stand-ins shown by the game itself: no advertising identifier is read "
    "and nothing is shared with anyone.\n\n"
    "To erase everything, delete the data folder.";

// State here moves one way: Initialize sets initialised_, then Tick or ForceReady leads to ready_,
// and nothing in the class clears either; a reset replaces the whole object. Report callbacks and
// publisher notifications go through MainThread::Post instead of being called inline.
class LocalPublisher final : public PublisherBackend {
public:
    // onLoaded is posted ahead of onReady, since BecomeReady can run only after that Post. There
    // is no guard against a second call here; Publisher::Initialize keeps that rule. A ForceReady
    // made earlier takes effect now, without waiting for the delay.
    void Initialize() override {
        initialised_ = true;
        initTime_ = Time::realtimeSinceStartup();
        Log::Info("publisher: initialising");
        MainThread::Post([] { Publisher::onLoaded.Invoke(); });
        if (forceReady_) BecomeReady();
    }
    bool IsReady() override { return ready_; }
    // The map's std::less<> lets find take the string_view without building a string. A stored 0
    // is returned as 0; only a missing name gives defaultValue.
    int GetRemoteInt(std::string_view name, int defaultValue) override {
        const auto& remote = services::detail::Cur().remote;
        auto it = remote.find(name);
        return it == remote.end() ? defaultValue : it->second;
    }
    void ReportLevelStarted(int level, std::function<void()> done) override {
        Log::Info("publisher: level " + std::to_string(level) + " started");
        MainThread::Post(std::move(done));
    }
    void ReportLevelCompleted(int level, std::function<void()> done) override {
        Log::Info("publisher: level " + std::to_string(level) + " completed");
        MainThread::Post(std::move(done));
    }
    // No ads before the publisher is ready, as with a real one.
    bool IsRewardedVideoAvailable() override { return ready_ && Ads::IsRewardedVideoAvailable(); }
    void ShowRewardedVideo(const std::string& placement) override {
        // The failure is posted, so a caller still inside this call is not re-entered by its own
        // failure listener.
        if (!ready_) {
            MainThread::Post([] {
                Ads::onRewardedShowFailed.Invoke(AdError{AdError::kNotReady, "publisher not ready"});
            });
            return;
        }
        Ads::ShowRewardedVideo(placement);
    }
    void ReportMissedOpportunity(std::function<void()> done) override {
        Log::Info("publisher: missed rewarded-video opportunity");
        MainThread::Post(std::move(done));
    }
    void ShowPrivacySettings() override {
        // An existing panel is shown again instead of rebuilt. SetAsLastSibling puts it over
        // overlay pieces added since it was last open.
        if (GameObject* p = privacy_.get()) {
            p->SetActive(true);
            p->transform()->SetAsLastSibling();
            return;
        }
        using services::detail::Label;
        using services::detail::Panel;
        RectTransform* dim =
            Panel("Privacy", services::detail::Overlay(), {0, 0}, {1, 1}, Color{0, 0, 0, 0.6f});
        RectTransform* box = Panel("Box", dim, {0.06f, 0.18f}, {0.94f, 0.82f}, kPanelColor, true);
        Label("Title", box, {0.05f, 0.86f}, {0.95f, 0.97f}, "Privacy settings", 44, kInk);
        Text* body = Label("Body", box, {0.08f, 0.2f}, {0.92f, 0.85f}, kPrivacyText, 26, kInk);
        body->alignment = TextAnchor::UpperLeft;
        Button* close =
            services::detail::PanelButton("Close", box, {0.3f, 0.04f}, {0.7f, 0.15f}, "Close", kAccent);
        // The listener looks up privacy_ when clicked, so the ref may be set after the listener is
        // added. The captured this must stay valid as long as the button: the backend lives in
        // static state, and a reset assigns over it in place, keeping its address.
        close->onClick.AddListener([this] {
            if (GameObject* p = privacy_.get()) p->SetActive(false);
            Log::Info("publisher: privacy settings closed");
        });
        privacy_ = dim->gameObject();
    }
    bool IsPrivacySettingsShown() override {
        GameObject* p = privacy_.get();
        return p && p->activeSelf();
    }
    void ShowCrossPromo() override {
        if (GameObject* p = promo_.get()) {
            p->SetActive(true);
            PlacePromo();
            return;
        }
        using services::detail::Label;
        using services::detail::Panel;
        // A small card in the middle of the game's money bar (overlay units, 720 x 1280), between
        // the money and the gem counters: it covers neither play nor the game's panels.
        RectTransform* box = Panel("CrossPromo", services::detail::Overlay(), {0.5f, 1}, {0.5f, 1},
                                   Color{0.16f, 0.2f, 0.32f, 0.92f}, true);
        // Both anchors are the same point, the top centre of the canvas, so the size comes from
        // here and not from the parent.
        box->SetSizeDelta({136, 92});
        Panel("Icon", box, {0.08f, 0.18f}, {0.4f, 0.82f}, Color{0.98f, 0.76f, 0.2f, 1}, true);
        Label("Title", box, {0.42f, 0.5f}, {0.98f, 0.92f}, "More", 20, Color::white());
        Label("Body", box, {0.42f, 0.08f}, {0.98f, 0.5f}, "games", 20, Color{0.85f, 0.88f, 0.95f, 1});
        auto* button = box->gameObject()->AddComponent<Button>();
        button->targetGraphic = box->GetComponent<Image>();
        button->onClick.AddListener([] { Log::Info("publisher: cross-promotion clicked"); });
        promo_ = box->gameObject();
        // promo_ must be set first, because PlacePromo finds the card through it.
        PlacePromo();
    }
    void HideCrossPromo() override {
        if (GameObject* p = promo_.get()) p->SetActive(false);
    }
    bool IsCrossPromoShown() override {
        GameObject* p = promo_.get();
        return p && p->activeSelf();
    }

    // The delay is read afresh on each call. With 0 the publisher becomes ready on the first Tick
    // after Initialize, not inside it; a negative delay leaves that to ForceReady. The 1e-9
    // absorbs rounding: 5.3 - 5.0 in doubles is 0.2999999999999998, which would otherwise miss a
    // delay of 0.3.
    void Tick() {
        if (promo_) PlacePromo();
        const double delay = services::detail::Cur().sdkReadyDelay;
        if (initialised_ && !ready_ && delay >= 0 && Time::realtimeSinceStartup() - initTime_ >= delay - 1e-9)
            BecomeReady();
    }
    // The flag is kept for an Initialize still to come. Once initialised, the ready_ test stops
    // repeated calls from posting onReady again.
    void ForceReady() {
        forceReady_ = true;
        if (initialised_ && !ready_) BecomeReady();
    }
    GameObject* privacy() const { return privacy_.get(); }
    GameObject* promo() const { return promo_.get(); }

private:
    // The card's place in the money bar, moved down with the bar on a tall screen so the camera
    // cut-out never covers it; redone when the screen changes.
    void PlacePromo() {
        auto* rt = dynamic_cast<RectTransform*>(promo_ ? promo_->transform() : nullptr);
        Canvas* canvas = rt ? rt->rootCanvas() : nullptr;
        const int w = Screen::width(), h = Screen::height();
        // Without a canvas the size is not stored, so a later call tries again. On an unchanged
        // screen the work ends here, which keeps the call from Tick cheap.
        if (!canvas || (w == promoWidth_ && h == promoHeight_)) return;
        promoWidth_ = w;
        promoHeight_ = h;
        // Refresh comes before scaleFactor is read, so that the division below uses the scale for
        // the new screen. The 1e-3 floor rules out dividing by zero.
        canvas->Refresh();
        const float scale = std::max(canvas->scaleFactor(), 1e-3f);
        // Pixels above the safe area, turned into overlay units. With a height of 2400, a safe
        // area ending at 2280 and a scale of 1.5, the inset is 120 / 1.5 = 80 and the card's y
        // becomes -80 - 80 = -160, down from the top edge.
        const float inset = (static_cast<float>(h) - Screen::SafeArea(w, h).yMax()) / scale;
        rt->SetAnchoredPosition({8, -80 - inset});
    }

    // ready_ is set before the post, so IsReady already answers true when the onReady listeners
    // run.
    void BecomeReady() {
        ready_ = true;
        Log::Info("publisher: ready");
        MainThread::Post([] { Publisher::onReady.Invoke(); });
    }

    bool initialised_ = false, ready_ = false, forceReady_ = false;
    double initTime_ = 0;
    Ref<GameObject> privacy_, promo_;
    int promoWidth_ = -1, promoHeight_ = -1;  // the screen the card was placed for
};

// local exists beside any installed backend, so dropping the installed one falls back to it.
// initialised belongs to the facade and holds for either backend, unlike the flag inside local.
struct PublisherState {
    std::unique_ptr<PublisherBackend> installed;
    LocalPublisher local;
    bool initialised = false;
    std::vector<PublisherReport> reports;
};
PublisherState& S() {
    static PublisherState s;
    return s;
}
PublisherBackend& B() { return S().installed ? *S().installed : S().local; }

constexpr std::size_t kMaxReportsInMemory = 10000;  // the newest, for tests and the console

// When 10000 reports are held, the next one first removes the oldest 10000 / 4 + 1 = 2501, leaving
// 7500 with itself added. CountReports therefore covers the reports still kept, not a whole long
// session.
void Record(PublisherReport::Kind kind, int level, std::string placement = {}) {
    services::detail::KeepNewest(S().reports, PublisherReport{kind, level, std::move(placement)},
                                 kMaxReportsInMemory);
}

}  // namespace

void Publisher::Initialize() {
    if (S().initialised) return;
    S().initialised = true;
    B().Initialize();
}
bool Publisher::IsInitialized() { return S().initialised; }
bool Publisher::IsReady() { return S().initialised && B().IsReady(); }
int Publisher::GetRemoteInt(std::string_view name, int defaultValue) {
    return B().GetRemoteInt(name, defaultValue);
}
void Publisher::ReportLevelStarted(int level, std::function<void()> done) {
    Record(PublisherReport::Kind::LevelStarted, level);
    B().ReportLevelStarted(level, std::move(done));
}
void Publisher::ReportLevelCompleted(int level, std::function<void()> done) {
    Record(PublisherReport::Kind::LevelCompleted, level);
    B().ReportLevelCompleted(level, std::move(done));
}
bool Publisher::IsRewardedVideoAvailable() { return B().IsRewardedVideoAvailable(); }
// Recorded before the backend is asked, so RewardedShown counts requests, including those refused
// because the publisher is not ready.
void Publisher::ShowRewardedVideo(const std::string& placement) {
    Record(PublisherReport::Kind::RewardedShown, 0, placement);
    B().ShowRewardedVideo(placement);
}
void Publisher::ReportMissedOpportunity(std::function<void()> done) {
    Record(PublisherReport::Kind::MissedOpportunity, 0);
    B().ReportMissedOpportunity(std::move(done));
}
void Publisher::ShowPrivacySettings() { B().ShowPrivacySettings(); }
bool Publisher::IsPrivacySettingsShown() { return B().IsPrivacySettingsShown(); }
void Publisher::ShowCrossPromo() { B().ShowCrossPromo(); }
void Publisher::HideCrossPromo() { B().HideCrossPromo(); }
bool Publisher::IsCrossPromoShown() { return B().IsCrossPromoShown(); }
const std::vector<PublisherReport>& Publisher::Reports() { return S().reports; }
int Publisher::CountReports(PublisherReport::Kind kind) {
    return static_cast<int>(std::count_if(S().reports.begin(), S().reports.end(),
                                          [kind](const PublisherReport& r) { return r.kind == kind; }));
}
void Publisher::Install(std::unique_ptr<PublisherBackend> backend) { S().installed = std::move(backend); }
PublisherBackend& Publisher::Backend() { return B(); }

namespace services {

void SetSdkReady() { S().local.ForceReady(); }
GameObject* PrivacyPanel() { return S().local.privacy(); }
GameObject* CrossPromoPanel() { return S().local.promo(); }

namespace detail {
// Assigning a fresh LocalPublisher also drops a remembered ForceReady and the panel refs. Clearing
// initialised lets the next Initialize through again.
void ResetPublisher() {
    PublisherState& s = S();
    s.installed.reset();
    s.local = LocalPublisher();
    s.initialised = false;
    s.reports.clear();
    Publisher::onLoaded.Clear();
    Publisher::onReady.Clear();
}
void TickPublisher() {
    if (!S().installed) S().local.Tick();
}
}  // namespace detail
}  // namespace services
