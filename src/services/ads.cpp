// The ad facade and its local stand-in. A rewarded video or an interstitial is a full-screen
// overlay with a countdown of real time and a close button once it has run out; the banner is a
// strip at the bottom whose click opens an advertiser page. Every notification is posted to the
// main thread. Loads that fail (fill off) report after a second, as a network would, so a game
// that reloads on failure does not spin.
#include "platform/ads.h"

#include <cmath>

#include "platform/engine.h"
#include "platform/ui.h"
#include "services/internal.h"

namespace {

// Serves the static Ads calls from an installed backend or, when there is none, from LocalAds,
// which imitates an ad network on screen. A show call passes through Open to BuildOverlay; Tick
// then runs the countdown, grants the reward and reveals the close button, and Close ends the ad.
// A load without fill only notes a deadline, and Tick reports the failure later, so TickAds has to
// run regularly. Results reach the game as events posted to the main thread, not as return values.
// The query functions in services look at the local ads directly, even while another backend is
// installed.
constexpr double kFailDelay = 1.0;  // real seconds until a load without fill reports failure
const Color kInk{0.12f, 0.12f, 0.14f, 1};
const Color kAccent{0.35f, 0.78f, 0.45f, 1};

// Returns a reference into the current configuration, so SetFill writes through it and the next
// load or availability check sees the change.
bool& FillOf(AdKind kind) {
    services::Config& c = services::detail::Cur();
    switch (kind) {
        case AdKind::Rewarded:
            return c.fillRewarded;
        case AdKind::Interstitial:
            return c.fillInterstitial;
        case AdKind::Banner:
            break;
    }
    return c.fillBanner;
}

// The event is captured by reference and must still exist when the posted call runs, which holds
// for the static events of Ads. The error is stored in the closure itself. Listeners therefore run
// after the failing call has queued its report, not inside this function.
void PostError(Event<const AdError&>& event, int code, std::string text) {
    MainThread::Post([&event, e = AdError{code, std::move(text)}] { event.Invoke(e); });
}
void PostEvent(Event<>& event) {
    MainThread::Post([&event] { event.Invoke(); });
}

// Rewarded videos and interstitials share one full-screen slot: showing_ says whether it is taken
// and kind_ by which of them. The banner has its own state and can exist beside either.
class LocalAds final : public AdsBackend {
public:
    // Also false while an interstitial is up, because the slot is shared. Tick notices the change
    // and reports it.
    bool IsRewardedVideoAvailable() override { return FillOf(AdKind::Rewarded) && !showing_; }
    // Rewarded videos need no load call; fill is checked at the moment of showing. A refused show
    // posts a failure and leaves an ad that is already running untouched.
    void ShowRewardedVideo(const std::string& placement) override {
        if (showing_)
            return PostError(Ads::onRewardedShowFailed, AdError::kAlreadyShowing, "an ad is showing");
        if (!FillOf(AdKind::Rewarded))
            return PostError(Ads::onRewardedShowFailed, AdError::kNoFill, "no fill");
        Open(AdKind::Rewarded, placement, services::detail::Cur().rewardedSeconds);
        PostEvent(Ads::onRewardedOpened);
        PostEvent(Ads::onRewardedStarted);
    }
    void LoadInterstitial() override {
        // A loaded interstitial is kept until it is shown, so another load just announces it
        // again.
        if (interstitialLoaded_) {
            PostEvent(Ads::onInterstitialReady);
            return;
        }
        if (FillOf(AdKind::Interstitial)) {
            interstitialLoaded_ = true;
            Log::Info("ads: interstitial loaded");
            PostEvent(Ads::onInterstitialReady);
        } else if (interstitialFailAt_ < 0) {
            interstitialFailAt_ = Time::realtimeSinceStartup() + kFailDelay;
        }
    }
    bool IsInterstitialReady() override { return interstitialLoaded_; }
    void ShowInterstitial(const std::string& placement) override {
        if (showing_)
            return PostError(Ads::onInterstitialShowFailed, AdError::kAlreadyShowing, "an ad is showing");
        if (!interstitialLoaded_)
            return PostError(Ads::onInterstitialShowFailed, AdError::kNotReady, "not loaded");
        // One load pays for one show. After this, a new LoadInterstitial is needed before the next
        // ShowInterstitial can succeed.
        interstitialLoaded_ = false;
        Open(AdKind::Interstitial, placement, services::detail::Cur().interstitialSeconds);
        PostEvent(Ads::onInterstitialOpened);
        PostEvent(Ads::onInterstitialShowSucceeded);
    }
    void LoadBanner(BannerSize size, BannerPosition position) override {
        // Stored even when the load will fail, but a banner that is already built keeps its look
        // until it is built again.
        bannerSize_ = size;
        bannerPosition_ = position;
        if (FillOf(AdKind::Banner)) {
            bannerLoaded_ = true;
            Log::Info("ads: banner loaded");
            PostEvent(Ads::onBannerLoaded);
            if (GameObject* b = banner_.get()) Destroy(b);  // rebuilt at the new size on display
            // Loading does not show anything: after a successful load the old strip is gone, and
            // DisplayBanner must be called to build and show the new one.
            banner_ = nullptr;
        } else if (bannerFailAt_ < 0) {
            bannerFailAt_ = Time::realtimeSinceStartup() + kFailDelay;
        }
    }
    void DisplayBanner() override {
        // Does nothing before a successful load. The strip is built on first display; after
        // HideBanner the same object is merely switched on again.
        if (!bannerLoaded_) return;
        if (!banner_) BuildBanner();
        if (GameObject* b = banner_.get()) b->SetActive(true);
    }
    void HideBanner() override {
        if (GameObject* b = banner_.get()) b->SetActive(false);
    }
    void DestroyBanner() override {
        if (GameObject* b = banner_.get()) Destroy(b);
        banner_ = nullptr;
        // Unlike HideBanner this also forgets the load, so DisplayBanner has no effect until
        // LoadBanner succeeds again.
        bannerLoaded_ = false;
    }
    bool IsShowingFullScreen() override { return showing_; }

    // ---- per frame ----
    void Tick() {
        const double now = Time::realtimeSinceStartup();
        bool available = IsRewardedVideoAvailable();
        // The first tick reports availability whatever it is; later ticks report only changes. The
        // value is copied into the posted call, so listeners get the state seen here.
        if (!availabilityKnown_ || available != lastAvailable_) {
            availabilityKnown_ = true;
            lastAvailable_ = available;
            MainThread::Post([available] { Ads::onRewardedAvailabilityChanged.Invoke(available); });
        }
        if (interstitialFailAt_ >= 0 && now >= interstitialFailAt_) {
            // Cleared before the failure is posted, so a listener that loads again can start a
            // fresh deadline.
            interstitialFailAt_ = -1;
            Log::Info("ads: interstitial load failed (no fill)");
            PostError(Ads::onInterstitialLoadFailed, AdError::kNoFill, "no fill");
        }
        if (bannerFailAt_ >= 0 && now >= bannerFailAt_) {
            bannerFailAt_ = -1;
            Log::Info("ads: banner load failed (no fill)");
            PostError(Ads::onBannerLoadFailed, AdError::kNoFill, "no fill");
        }
        if (!showing_) return;
        double left = SecondsLeft();
        // Rounds up, so 4.2 seconds left reads "5" and the text disappears only at zero. The tiny
        // subtraction keeps a rounding error just above 3.0 from showing "4".
        if (Text* t = countdown_.get())
            t->SetText(left > 0 ? std::to_string(static_cast<int>(std::ceil(left - 1e-9))) : "");
        // ranOut_ makes this block run once per ad. A rewarded video posts its end first and the
        // reward second, both when time runs out, so the reward does not depend on when the player
        // closes the ad.
        if (left <= 0 && !ranOut_) {
            ranOut_ = true;
            if (kind_ == AdKind::Rewarded) {
                PostEvent(Ads::onRewardedEnded);
                MainThread::Post([p = AdPlacement{placement_}] { Ads::onRewardedRewarded.Invoke(p); });
            }
            if (GameObject* c = close_.get()) c->SetActive(true);
            if (Text* h = hint_.get()) h->SetText(kind_ == AdKind::Rewarded ? "Reward earned" : "");
        }
    }

    // Also reachable through services::CloseAd before the countdown ends. A rewarded video then
    // posts ended and closed but no reward; after the countdown, Tick has already posted ended, so
    // only closed follows. Returns false if no ad was showing.
    bool Close() {
        if (!showing_) return false;
        if (kind_ == AdKind::Rewarded && !ranOut_) PostEvent(Ads::onRewardedEnded);
        PostEvent(kind_ == AdKind::Rewarded ? Ads::onRewardedClosed : Ads::onInterstitialClosed);
        Log::Info(std::string("ads: ") + (kind_ == AdKind::Rewarded ? "rewarded video" : "interstitial") +
                  " closed" + (ranOut_ ? "" : " early"));
        showing_ = false;
        // The overlay is only hidden here; the next BuildOverlay destroys it.
        if (GameObject* o = overlay_.get()) o->SetActive(false);
        return true;
    }
    // Gives -1 when no ad is showing and otherwise never less than 0, so the two cases stay
    // distinct. With a duration of 5 started at 100.0, the result at 103.2 is 1.8.
    double SecondsLeft() const {
        if (!showing_) return -1;
        return std::max(0.0, duration_ - (Time::realtimeSinceStartup() - start_));
    }
    // Leaves kind untouched when it returns false, so callers must check the result first.
    bool Showing(AdKind& kind) const {
        if (showing_) kind = kind_;
        return showing_;
    }
    bool BannerShown() const {
        GameObject* b = banner_.get();
        return b && b->activeSelf();
    }
    GameObject* overlay() const { return overlay_.get(); }
    GameObject* banner() const { return banner_.get(); }

private:
    // Does not check showing_ itself; both show methods do that first. Kind and placement must be
    // set before BuildOverlay, which reads them for its texts and colours.
    void Open(AdKind kind, const std::string& placement, double seconds) {
        showing_ = true;
        ranOut_ = false;
        kind_ = kind;
        placement_ = placement;
        start_ = Time::realtimeSinceStartup();
        duration_ = seconds;
        Log::Info(std::string("ads: showing ") +
                  (kind == AdKind::Rewarded ? "rewarded video" : "interstitial") +
                  (placement.empty() ? "" : " '" + placement + "'"));
        BuildOverlay();
    }

    void BuildOverlay() {
        using services::detail::Label;
        using services::detail::Panel;
        if (GameObject* o = overlay_.get()) Destroy(o);
        const bool rewarded = kind_ == AdKind::Rewarded;
        RectTransform* root =
            Panel("AdVideo", services::detail::Overlay(), {0, 0}, {1, 1}, Color{0.04f, 0.05f, 0.08f, 1});
        // Placed last among its siblings so that it covers the banner and an open advertiser page.
        root->SetAsLastSibling();
        Label("Kind", root, {0.05f, 0.88f}, {0.75f, 0.95f}, rewarded ? "Rewarded video" : "Advertisement", 34,
              Color{0.8f, 0.82f, 0.88f, 1});
        Label("Placement", root, {0.05f, 0.84f}, {0.75f, 0.88f},
              placement_.empty() ? "" : "placement " + placement_, 22, Color{0.55f, 0.58f, 0.66f, 1});
        // The creative: clicking it is an ad click.
        RectTransform* creative =
            Panel("Creative", root, {0.1f, 0.3f}, {0.9f, 0.75f},
                  rewarded ? Color{0.98f, 0.76f, 0.2f, 1} : Color{0.36f, 0.62f, 0.95f, 1}, true);
        Label("Headline", creative, {0.05f, 0.55f}, {0.95f, 0.9f}, "mintline", 64, kInk);
        Label("Body", creative, {0.05f, 0.15f}, {0.95f, 0.5f}, "Your ad could be here.\nTap to learn more.",
              30, kInk);
        auto* click = creative->gameObject()->AddComponent<Button>();
        click->targetGraphic = creative->GetComponent<Image>();
        // The kind and placement are read at the moment of the click, not when the overlay is
        // built. Clicking does not end the ad or stop its countdown.
        click->onClick.AddListener([this] {
            Log::Info("ads: creative clicked");
            if (kind_ == AdKind::Rewarded)
                MainThread::Post([p = AdPlacement{placement_}] { Ads::onRewardedClicked.Invoke(p); });
            else
                PostEvent(Ads::onInterstitialClicked);
        });
        // Left empty here; Tick writes the number.
        countdown_ = Label("Countdown", root, {0.3f, 0.12f}, {0.7f, 0.26f}, "", 72, Color::white());
        hint_ = Label("Hint", root, {0.1f, 0.05f}, {0.9f, 0.12f},
                      rewarded ? "Watch to the end for your reward" : "", 24, Color{0.7f, 0.72f, 0.78f, 1});
        Button* close =
            services::detail::PanelButton("Close", root, {0.76f, 0.88f}, {0.96f, 0.95f}, "Close", kAccent);
        close->onClick.AddListener([this] { Close(); });
        // Hidden until Tick sees the countdown run out, so the player cannot leave early through
        // this button.
        close->gameObject()->SetActive(false);
        close_ = close->gameObject();
        overlay_ = root->gameObject();
    }

    void BuildBanner() {
        using services::detail::Label;
        using services::detail::Panel;
        // Heights in reference pixels of the 720 x 1280 overlay.
        const float h = bannerSize_ == BannerSize::Large ? 0.07f : 0.05f;
        const float w = bannerSize_ == BannerSize::Smart ? 1.0f : 0.62f;
        // Centres the strip: a width of 0.62 runs from 0.19 to 0.81, and a Smart banner spans 0 to
        // 1.
        const float x0 = (1 - w) / 2;
        const bool top = bannerPosition_ == BannerPosition::Top;
        // Positions are fractions of the overlay. With height 0.05, a top banner spans 0.95 to 1
        // and a bottom one 0 to 0.05.
        RectTransform* strip = Panel("Banner", services::detail::Overlay(), {x0, top ? 1 - h : 0.0f},
                                     {x0 + w, top ? 1.0f : h}, Color{0.16f, 0.2f, 0.32f, 1});
        strip->SetAsFirstSibling();  // under the full-screen panels
        Label("Text", strip, {0.03f, 0}, {0.97f, 1}, "mintline ads: try our other games!", 24,
              Color::white());
        auto* button = strip->gameObject()->AddComponent<Button>();
        button->targetGraphic = strip->GetComponent<Image>();
        button->onClick.AddListener([this] { OpenBannerPage(); });
        banner_ = strip->gameObject();
    }

    void OpenBannerPage() {
        using services::detail::Label;
        using services::detail::Panel;
        PostEvent(Ads::onBannerClicked);
        // Every click is reported, but only one page can be open; presented is posted only when a
        // new page is really built, so it pairs with one dismissed event.
        if (page_) return;
        PostEvent(Ads::onBannerScreenPresented);
        // The page does not set showing_, so IsShowingFullScreen stays false for it and no
        // countdown applies.
        RectTransform* page =
            Panel("BannerPage", services::detail::Overlay(), {0, 0}, {1, 1}, Color{0.95f, 0.96f, 0.98f, 1});
        page->SetAsLastSibling();
        Label("Title", page, {0.05f, 0.8f}, {0.95f, 0.9f}, "Advertiser", 48, kInk);
        Label("Body", page, {0.05f, 0.45f}, {0.95f, 0.78f},
              "This page stands in for an advertiser's page.\n\"Visit\" would leave the game.", 28, kInk);
        Button* visit =
            services::detail::PanelButton("Visit", page, {0.15f, 0.25f}, {0.85f, 0.33f}, "Visit", kAccent);
        visit->onClick.AddListener([this] {
            Log::Info("ads: banner page left the game");
            // Posted before the page closes, so listeners hear of leaving the game ahead of the
            // dismissal. The Back button posts only the dismissal.
            PostEvent(Ads::onBannerLeftApplication);
            CloseBannerPage();
        });
        Button* back = services::detail::PanelButton("Back", page, {0.15f, 0.13f}, {0.85f, 0.21f},
                                                     "Back to the game", Color{0.85f, 0.86f, 0.9f, 1});
        back->onClick.AddListener([this] { CloseBannerPage(); });
        page_ = page->gameObject();
    }
    void CloseBannerPage() {
        if (GameObject* p = page_.get()) Destroy(p);
        page_ = nullptr;
        PostEvent(Ads::onBannerScreenDismissed);
    }

    bool showing_ = false, ranOut_ = false;
    AdKind kind_ = AdKind::Rewarded;
    std::string placement_;
    // Both in real seconds, so slowing or pausing game time does not hold the countdown.
    double start_ = 0, duration_ = 0;
    bool interstitialLoaded_ = false;
    // Times at which the pending failures are due; -1 means that none is pending.
    double interstitialFailAt_ = -1, bannerFailAt_ = -1;
    bool bannerLoaded_ = false;
    BannerSize bannerSize_ = BannerSize::Smart;
    BannerPosition bannerPosition_ = BannerPosition::Bottom;
    // lastAvailable_ means nothing until availabilityKnown_ is set by the first tick.
    bool availabilityKnown_ = false, lastAvailable_ = false;
    Ref<GameObject> overlay_, close_, banner_, page_;
    Ref<Text> countdown_, hint_;
};

// The local ads exist beside an installed backend rather than being replaced by it. The buttons of
// LocalAds capture its address, so the object has to stay in place.
struct AdsState {
    std::unique_ptr<AdsBackend> installed;
    LocalAds local;
};
AdsState& S() {
    static AdsState s;
    return s;
}
// Decided anew on each call, so a backend takes effect as soon as it is installed.
AdsBackend& B() { return S().installed ? *S().installed : S().local; }

template <class... A>
void ClearAll(A&... events) {
    (events.Clear(), ...);
}

}  // namespace

bool Ads::IsRewardedVideoAvailable() { return B().IsRewardedVideoAvailable(); }
void Ads::ShowRewardedVideo(const std::string& placement) { B().ShowRewardedVideo(placement); }
void Ads::LoadInterstitial() { B().LoadInterstitial(); }
bool Ads::IsInterstitialReady() { return B().IsInterstitialReady(); }
void Ads::ShowInterstitial(const std::string& placement) { B().ShowInterstitial(placement); }
void Ads::LoadBanner(BannerSize size, BannerPosition position) { B().LoadBanner(size, position); }
void Ads::DisplayBanner() { B().DisplayBanner(); }
void Ads::HideBanner() { B().HideBanner(); }
void Ads::DestroyBanner() { B().DestroyBanner(); }
bool Ads::IsShowingFullScreen() { return B().IsShowingFullScreen(); }
// Destroys the previous backend, if there was one. Passing null returns the game to the local ads.
void Ads::Install(std::unique_ptr<AdsBackend> backend) { S().installed = std::move(backend); }
AdsBackend& Ads::Backend() { return B(); }

namespace services {

// Affects later checks only: an interstitial or banner that is already loaded stays loaded.
void SetFill(AdKind kind, bool fill) { FillOf(kind) = fill; }
void SetFillAll(bool fill) {
    for (AdKind k : {AdKind::Rewarded, AdKind::Interstitial, AdKind::Banner}) SetFill(k, fill);
}
bool Fill(AdKind kind) { return FillOf(kind); }
bool ShowingAd(AdKind& kind) { return S().local.Showing(kind); }
double AdSecondsLeft() { return S().local.SecondsLeft(); }
bool CloseAd() { return S().local.Close(); }
bool BannerShown() { return S().local.BannerShown(); }
GameObject* AdOverlay() { return S().local.overlay(); }
GameObject* BannerObject() { return S().local.banner(); }

namespace detail {
void ResetAds() {
    AdsState& s = S();
    s.installed.reset();
    // Assigned over the existing object, so its address does not change. The fresh state has no
    // known availability, so the next local tick reports it again.
    s.local = LocalAds();
    // Listeners are dropped too, so whoever needs these events has to subscribe again after a
    // reset.
    ClearAll(Ads::onRewardedOpened, Ads::onRewardedClosed, Ads::onRewardedStarted, Ads::onRewardedEnded,
             Ads::onInterstitialReady, Ads::onInterstitialOpened, Ads::onInterstitialClosed,
             Ads::onInterstitialShowSucceeded, Ads::onInterstitialClicked, Ads::onBannerLoaded,
             Ads::onBannerClicked, Ads::onBannerScreenPresented, Ads::onBannerScreenDismissed,
             Ads::onBannerLeftApplication);
    ClearAll(Ads::onRewardedRewarded, Ads::onRewardedClicked);
    ClearAll(Ads::onRewardedShowFailed, Ads::onInterstitialLoadFailed, Ads::onInterstitialShowFailed,
             Ads::onBannerLoadFailed);
    Ads::onRewardedAvailabilityChanged.Clear();
}
void TickAds() {
    // An installed backend gets no tick from here, and the local countdown and failure deadlines
    // are not processed while it is in place.
    if (!S().installed) S().local.Tick();
}
}  // namespace detail
}  // namespace services
