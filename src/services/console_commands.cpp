// Console commands of the local service stand-ins:
//   analytics count ID          events with that id so far
//   analytics last              "ID" or "ID VALUE" of the latest event, "none" before any
//   haptics count               pulses since start or the last "haptics reset"
//   haptics reset
//   ads fill on|off             fill of every kind; "ads fill rewarded|interstitial|banner on|off"
//   ads show rewarded|interstitial [PLACEMENT]   show one now (an interstitial is loaded first)
//   ads showing                 "rewarded", "interstitial" or "none"
//   ads close                   closes the showing video or interstitial, as its close button does
//   sdk ready                   the publisher becomes ready now; "sdk" alone: "ready"/"not ready"
//   sdk remote NAME [DEFAULT]   an integer remote option (DEFAULT, else 0, when not set)
//   clock advance SECONDS       moves the unbiased clock forwards
//   clock now                   the unbiased clock in seconds since 1970
// (The pretend platform, "platform android|ios|desktop", lives with the input commands.)
#include <cmath>
#include <sstream>

#include "engine/console/commands.h"
#include "engine/runtime.h"
#include "platform/analytics.h"
#include "platform/clock.h"
#include "platform/haptics.h"
#include "platform/publisher.h"
#include "platform/reflect.h"
#include "services/services.h"

namespace {

using console::Args;
using console::Result;

std::string Number(double v) {
    std::ostringstream s;
    s.precision(15);
    s << v;
    return s.str();
}

Result AnalyticsCommand(const Args& a) {
    if (a.size() == 2 && a[0] == "count") return Result::Value(std::to_string(Analytics::Count(a[1])));
    if (a.size() == 1 && a[0] == "last") {
        const AnalyticsEvent* e = Analytics::Last();
        if (!e) return Result::Value("none");
        return Result::Value(e->value ? e->id + " " + Number(*e->value) : e->id);
    }
    return Result::Error("usage: analytics count ID | analytics last");
}

Result HapticsCommand(const Args& a) {
    if (a.size() == 1 && a[0] == "count") return Result::Value(std::to_string(Haptics::Pulses()));
    if (a.size() == 1 && a[0] == "reset") {
        Haptics::ResetCount();
        return Result::Ok();
    }
    return Result::Error("usage: haptics count | haptics reset");
}

bool ParseOnOff(const std::string& s, bool& out) {
    if (s == "on")
        out = true;
    else if (s == "off")
        out = false;
    else
        return false;
    return true;
}

bool ParseKind(const std::string& s, AdKind& out) {
    if (s == "rewarded")
        out = AdKind::Rewarded;
    else if (s == "interstitial")
        out = AdKind::Interstitial;
    else if (s == "banner")
        out = AdKind::Banner;
    else
        return false;
    return true;
}

constexpr const char* kAdsUsage =
    "usage: ads fill [rewarded|interstitial|banner] on|off | ads show rewarded|interstitial [PLACEMENT] | "
    "ads showing | ads close";

Result AdsCommand(const Args& a) {
    if (a.empty()) return Result::Error(kAdsUsage);
    bool on;
    AdKind kind;
    if (a[0] == "fill") {
        if (a.size() == 2 && ParseOnOff(a[1], on)) {
            services::SetFillAll(on);
            return Result::Ok();
        }
        if (a.size() == 3 && ParseKind(a[1], kind) && ParseOnOff(a[2], on)) {
            services::SetFill(kind, on);
            return Result::Ok();
        }
        return Result::Error(kAdsUsage);
    }
    if (a[0] == "show" && (a.size() == 2 || a.size() == 3) && ParseKind(a[1], kind) &&
        kind != AdKind::Banner) {
        std::string placement = a.size() == 3 ? a[2] : "";
        if (services::ShowingAd(kind)) return Result::Error("an ad is showing already");
        if (a[1] == "rewarded") {
            if (!Ads::IsRewardedVideoAvailable())
                return Result::Error("no rewarded video available (fill off)");
            Ads::ShowRewardedVideo(placement);
        } else {
            if (!Ads::IsInterstitialReady()) Ads::LoadInterstitial();
            if (!Ads::IsInterstitialReady()) return Result::Error("no interstitial available (fill off)");
            Ads::ShowInterstitial(placement);
        }
        engine::RunFrames(1);  // the opened notification
        return Result::Ok();
    }
    if (a[0] == "showing" && a.size() == 1) {
        if (!services::ShowingAd(kind)) return Result::Value("none");
        return Result::Value(kind == AdKind::Rewarded ? "rewarded" : "interstitial");
    }
    if (a[0] == "close" && a.size() == 1) {
        if (!services::CloseAd()) return Result::Error("no video or interstitial is showing");
        engine::RunFrames(1);  // the closed notification
        return Result::Ok();
    }
    return Result::Error(kAdsUsage);
}

Result SdkCommand(const Args& a) {
    if (a.empty()) return Result::Value(Publisher::IsReady() ? "ready" : "not ready");
    if (a.size() == 1 && a[0] == "ready") {
        services::SetSdkReady();
        return Result::Ok();
    }
    long long def = 0;
    if ((a.size() == 2 || a.size() == 3) && a[0] == "remote" &&
        (a.size() == 2 || reflect::ParseInt(a[2], def)))
        return Result::Value(std::to_string(Publisher::GetRemoteInt(a[1], static_cast<int>(def))));
    return Result::Error("usage: sdk [ready] | sdk remote NAME [DEFAULT]");
}

Result ClockCommand(const Args& a) {
    double seconds;
    if (a.size() == 2 && a[0] == "advance" && reflect::ParseDouble(a[1], seconds) && std::isfinite(seconds) &&
        seconds >= 0) {
        services::AdvanceClock(seconds);
        return Result::Ok();
    }
    if (a.size() == 1 && a[0] == "now") return Result::Value(Number(UnbiasedClock::Now()));
    return Result::Error("usage: clock advance SECONDS (0 or more) | clock now");
}

const bool kRegistered [[maybe_unused]] =
    (console::AddCommandSet([](console::Interpreter& in) {
         in.AddCommand("analytics", AnalyticsCommand, "analytics count ID | analytics last");
         in.AddCommand("haptics", HapticsCommand, "haptics count | haptics reset");
         in.AddCommand("ads", AdsCommand,
                       "ads fill [rewarded|interstitial|banner] on|off | ads show "
                       "rewarded|interstitial [PLACEMENT] | ads showing | ads close");
         in.AddCommand("sdk", SdkCommand, "sdk [ready] | sdk remote NAME [DEFAULT]");
         in.AddCommand("clock", ClockCommand, "clock advance SECONDS | clock now");
     }),
     true);

}  // namespace
