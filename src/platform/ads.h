// The ad-mediation service: rewarded videos, interstitials and the banner, with their
// notifications. Game code calls the static Ads facade; the facade forwards to the installed
// backend (the local stand-in of src/services/ unless a test installs a fake).
//
// Notifications are delivered on the main thread at the start of a frame (MainThread::Post), so
// a handler never runs inside the call that caused it: ShowRewardedVideo returns first, and
// "opened" arrives at the start of the next frame.
//
// Local stand-in: a rewarded video is a full-screen overlay with a 5 s countdown (real time) and
// a close button after it; an interstitial the same with 3 s; the banner a strip at the bottom.
// Fill can be switched off per kind (services::SetFill, --ads none, console "ads fill").
#pragma once
#include <memory>
#include <string>

#include "platform/event.h"
#include "platform/main_thread.h"

struct AdError {
    int code = 0;
    std::string description;
    // Codes of the local stand-in.
    static constexpr int kNoFill = 509;          // nothing to show / nothing could be loaded
    static constexpr int kNotReady = 520;        // show called while nothing is ready
    static constexpr int kAlreadyShowing = 521;  // a full-screen ad is up already
};

// The placement a rewarded notification refers to.
struct AdPlacement {
    std::string name;
    std::string rewardName = "Reward";
    int rewardAmount = 1;
};

enum class AdKind { Rewarded, Interstitial, Banner };
enum class BannerSize { Banner, Large, Smart };  // Smart: the screen's width
enum class BannerPosition { Top, Bottom };

// What an implementation provides. Every call comes from the main thread.
class AdsBackend {
public:
    virtual ~AdsBackend() = default;
    virtual bool IsRewardedVideoAvailable() = 0;
    virtual void ShowRewardedVideo(const std::string& placement) = 0;
    virtual void LoadInterstitial() = 0;
    virtual bool IsInterstitialReady() = 0;
    virtual void ShowInterstitial(const std::string& placement) = 0;
    virtual void LoadBanner(BannerSize size, BannerPosition position) = 0;
    virtual void DisplayBanner() = 0;
    virtual void HideBanner() = 0;
    virtual void DestroyBanner() = 0;
    // A rewarded video or an interstitial is on screen (from show until its close).
    virtual bool IsShowingFullScreen() = 0;
};

class Ads {
public:
    // ---- rewarded videos ----
    static bool IsRewardedVideoAvailable();
    // Shows the rewarded video under a placement name ("" allowed). Not available: a
    // onRewardedShowFailed notification follows (kNoFill).
    static void ShowRewardedVideo(const std::string& placement);

    // ---- interstitials ----
    // Loads one; onInterstitialReady or onInterstitialLoadFailed follows.
    static void LoadInterstitial();
    static bool IsInterstitialReady();
    // Shows the loaded one (it is used up); none ready: onInterstitialShowFailed (kNotReady).
    static void ShowInterstitial(const std::string& placement = "");

    // ---- banner ----
    // Loads a banner; onBannerLoaded or onBannerLoadFailed follows. It is not shown until
    // DisplayBanner (a loaded banner stays hidden until then).
    static void LoadBanner(BannerSize size = BannerSize::Smart,
                           BannerPosition position = BannerPosition::Bottom);
    static void DisplayBanner();
    static void HideBanner();
    static void DestroyBanner();

    static bool IsShowingFullScreen();

    // ---- notifications ----
    static inline Event<> onRewardedOpened;
    static inline Event<> onRewardedClosed;
    static inline Event<const AdPlacement&> onRewardedRewarded;  // the countdown ran out
    static inline Event<const AdError&> onRewardedShowFailed;
    static inline Event<bool> onRewardedAvailabilityChanged;
    static inline Event<const AdPlacement&> onRewardedClicked;
    static inline Event<> onRewardedStarted;
    static inline Event<> onRewardedEnded;

    static inline Event<> onInterstitialReady;
    static inline Event<const AdError&> onInterstitialLoadFailed;
    static inline Event<> onInterstitialOpened;
    static inline Event<> onInterstitialClosed;
    static inline Event<> onInterstitialShowSucceeded;
    static inline Event<const AdError&> onInterstitialShowFailed;
    static inline Event<> onInterstitialClicked;

    static inline Event<> onBannerLoaded;
    static inline Event<const AdError&> onBannerLoadFailed;
    static inline Event<> onBannerClicked;
    static inline Event<> onBannerScreenPresented;
    static inline Event<> onBannerScreenDismissed;
    static inline Event<> onBannerLeftApplication;

    // Replaces the backend (a test fake); null puts the local stand-in back. The engine's reset
    // between tests puts it back too and drops every listener.
    static void Install(std::unique_ptr<AdsBackend> backend);
    static AdsBackend& Backend();
};
