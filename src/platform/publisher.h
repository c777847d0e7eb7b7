// The publisher service: start-up with loaded and ready listeners, integer remote options, level
// reports, rewarded videos by placement name (their notifications are the ad service's, see
// platform/ads.h), the missed-opportunity report, the privacy settings and the cross-promotion
// widget. Game code calls the static Publisher facade; the facade forwards to the installed
// backend (the local stand-in of src/services/ unless a test installs a fake).
//
// Local stand-in: Initialize fires the loaded listeners on the next frame and the ready listeners
// once a delay of real time has passed (0.3 s by default, --sdk DELAY; --sdk never: never).
// Remote options come from services.json ("remote": {"GameOpt5": 1}) and --remote KEY=VALUE.
// The privacy settings and the cross-promotion widget are panels of an overlay canvas.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ads.h"
#include "platform/event.h"
#include "platform/main_thread.h"

// What an implementation provides. Every call comes from the main thread; completion callbacks
// and listeners must run on the main thread too (MainThread::Post).
class PublisherBackend {
public:
    virtual ~PublisherBackend() = default;
    virtual void Initialize() = 0;
    virtual bool IsReady() = 0;
    virtual int GetRemoteInt(std::string_view name, int defaultValue) = 0;
    virtual void ReportLevelStarted(int level, std::function<void()> done) = 0;
    virtual void ReportLevelCompleted(int level, std::function<void()> done) = 0;
    virtual bool IsRewardedVideoAvailable() = 0;
    virtual void ShowRewardedVideo(const std::string& placement) = 0;
    virtual void ReportMissedOpportunity(std::function<void()> done) = 0;
    virtual void ShowPrivacySettings() = 0;
    virtual bool IsPrivacySettingsShown() = 0;
    virtual void ShowCrossPromo() = 0;
    virtual void HideCrossPromo() = 0;
    virtual bool IsCrossPromoShown() = 0;
};

// One report the game made, as the facade saw it (for tests and the console).
struct PublisherReport {
    enum class Kind { LevelStarted, LevelCompleted, MissedOpportunity, RewardedShown };
    Kind kind = Kind::LevelStarted;
    int level = 0;          // level reports
    std::string placement;  // RewardedShown
};

class Publisher {
public:
    // Listeners: register before Initialize. Each runs once, on the main thread.
    static inline Event<> onLoaded;
    static inline Event<> onReady;

    // Starts the service; calling it again does nothing.
    static void Initialize();
    static bool IsInitialized();
    // Ready: the ready listeners have run (or are due at the start of this frame).
    static bool IsReady();

    // An integer remote option; `defaultValue` when the service does not know it.
    static int GetRemoteInt(std::string_view name, int defaultValue);

    // Level reports; `done` (may be empty) runs on the main thread when the report is taken.
    static void ReportLevelStarted(int level, std::function<void()> done = {});
    static void ReportLevelCompleted(int level, std::function<void()> done = {});

    // False until the publisher is ready (the local stand-in: ready and the ad service has fill).
    static bool IsRewardedVideoAvailable();
    // Shows a rewarded video under a placement name; the ad service's rewarded notifications
    // follow (Ads::onRewardedOpened ... onRewardedClosed, or onRewardedShowFailed).
    static void ShowRewardedVideo(const std::string& placement);
    // A rewarded video was wanted but none was available; `done` runs on the main thread after.
    static void ReportMissedOpportunity(std::function<void()> done = {});

    // The privacy settings screen (closed by the player).
    static void ShowPrivacySettings();
    static bool IsPrivacySettingsShown();
    // The cross-promotion widget.
    static void ShowCrossPromo();
    static void HideCrossPromo();
    static bool IsCrossPromoShown();

    // Reports since start or the last reset, oldest first: the newest 10000 (past that the oldest
    // quarter is dropped at once).
    static const std::vector<PublisherReport>& Reports();
    static int CountReports(PublisherReport::Kind kind);

    // Replaces the backend (a test fake); null puts the local stand-in back. The engine's reset
    // between tests puts it back too, forgets Initialize and the reports and drops listeners.
    static void Install(std::unique_ptr<PublisherBackend> backend);
    static PublisherBackend& Backend();
};
