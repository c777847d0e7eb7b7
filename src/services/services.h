// The local stand-ins of the outside services: their settings and the handles through which the
// executable, the console and tests steer them. Engine-side (app/, engine/, tests); game code
// reaches the services only through the platform/ headers.
//
// Settings come from services.json in the data directory, then the command line:
//   {
//     "sdk_ready_delay": 0.3,                 // seconds of real time; a negative number: never
//     "remote": {"GameOpt5": 1},              // integer remote options
//     "fill": {"rewarded": true, "interstitial": true, "banner": true},
//     "rewarded_seconds": 5, "interstitial_seconds": 3,
//     "review": {"request_error": 0, "launch_error": 0}   // ReviewErrorCode to force, 0 none
//   }
// Every key is optional; a malformed file (or a value of the wrong type) is logged and ignored
// as a whole. The settings given to Configure are the baseline that the engine's reset (between
// tests) returns to.
#pragma once
#include <functional>
#include <map>
#include <string>

#include "platform/ads.h"
#include "platform/review.h"

class GameObject;

namespace services {

struct Config {
    std::string dataDir;         // empty: no files (analytics in memory, clock anchor in memory)
    double sdkReadyDelay = 0.3;  // real seconds after Initialize; negative: never ready
    std::map<std::string, int, std::less<>> remote;
    bool fillRewarded = true, fillInterstitial = true, fillBanner = true;
    double rewardedSeconds = 5.0, interstitialSeconds = 3.0;
    ReviewErrorCode reviewRequestError = ReviewErrorCode::NoError;
    ReviewErrorCode reviewLaunchError = ReviewErrorCode::NoError;
};

// Reads services.json at `path` over `into`. Returns false and leaves `into` unchanged (with
// the reason in `why`) when the file is malformed; a missing file is not an error.
bool ReadSettings(const std::string& path, Config& into, std::string& why);
// ReadSettings of <dataDir>/services.json, logging a malformed file; returns the result.
Config LoadSettings(const std::string& dataDir);

// Makes `config` the baseline and applies it now: the services start over from it.
void Configure(const Config& config);
const Config& Baseline();
// The settings in force now (the baseline plus changes made since, e.g. by SetFill).
const Config& Current();

// Back to the baseline with fresh state: nothing initialised, nothing showing, no listeners, no
// events or pulses counted, the local backends installed. The engine's Reset hook calls it.
void Reset();

// ---- publisher ----
// Makes the publisher ready now (if initialised: ready listeners at the start of the next frame;
// if not yet initialised: ready as soon as Initialize is called). Console "sdk ready".
void SetSdkReady();
void SetRemote(const std::string& name, int value);

// ---- ads ----
void SetFill(AdKind kind, bool fill);
void SetFillAll(bool fill);
bool Fill(AdKind kind);
// The full-screen ad on screen, if any.
bool ShowingAd(AdKind& kind);
// Seconds left on the showing ad's countdown (0 once the close button is up; -1 when none).
double AdSecondsLeft();
// Closes the showing rewarded video or interstitial as its close button does (a rewarded video
// closed before its countdown ran out pays no "rewarded" notification). False when none.
bool CloseAd();
bool BannerShown();
// The overlay objects, for tests that click them (null when not built).
GameObject* AdOverlay();
GameObject* BannerObject();

// ---- review ----
void SetReviewFailure(ReviewErrorCode requestError, ReviewErrorCode launchError);
bool ReviewDialogShown();
// Answers the dialog as its buttons do: stars 1..5 rate, 0 is "Not now". False when not shown.
bool AnswerReview(int stars);
int LastReviewStars();  // -1: never answered

// ---- clock ----
// Sources the local clock reads: the wall clock (unix seconds), the boot-time clock (seconds
// since boot, counting suspend) and the boot id. Null restores the system's. Tests move them.
void SetWallClockSource(std::function<double()> source);
void SetBootClockSource(std::function<double()> source);
void SetBootIdSource(std::function<std::string()> source);
// Re-reads the anchor as a new process would (a restart of the game).
void RestartClock();
// Moves the unbiased clock forwards by `seconds` (kept in the anchor). Console "clock advance".
void AdvanceClock(double seconds);
// Saves the clock's anchor and the last time handed out now (also done on pause and quit).
void SaveClock();

// ---- publisher panels ----
GameObject* PrivacyPanel();
GameObject* CrossPromoPanel();

}  // namespace services
