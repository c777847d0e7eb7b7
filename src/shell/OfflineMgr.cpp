// Offline earnings: the stamps of "lastOffline", the once-per-launch measurement, the panel's
// cue and the amount the line makes while the player is away.
#include "shell/OfflineMgr.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "platform/clock.h"
#include "shell/SdkInit.h"
#include "wallet/KeyRegistry.h"

REGISTER_TYPE(OfflineMgr);

namespace {

constexpr std::int64_t kTickMask = (std::int64_t{1} << 62) - 1;
constexpr std::uint64_t kUtcKind = 1, kLocalKind = 2;

bool TutorialStarted() {
    return Prefs::GetInt(keys::teach_addthink) != 0 || Prefs::GetInt(keys::teach_adddallor_2) != 0;
}

}  // namespace

std::int64_t OfflineMgr::Encode(std::int64_t utcTicks) {
    const auto bits = (kUtcKind << 62) | static_cast<std::uint64_t>(utcTicks & kTickMask);
    return static_cast<std::int64_t>(bits);
}

std::optional<double> OfflineMgr::Decode(std::int64_t stored) {
    const auto bits = static_cast<std::uint64_t>(stored);
    const std::uint64_t kind = bits >> 62;
    const auto ticks = static_cast<std::int64_t>(bits & static_cast<std::uint64_t>(kTickMask));
    if (kind == kUtcKind) return UnbiasedClock::FromTicks(ticks);
    if (kind == kLocalKind) {
        // Local ticks: back to universal time with the zone's offset as it is now.
        return UnbiasedClock::FromTicks(ticks - UnbiasedClock::LocalOffsetTicks());
    }
    return std::nullopt;
}

void OfflineMgr::Awake() { instance = this; }

void OfflineMgr::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void OfflineMgr::Start() { CheckOffline(); }

// At level start, once per launch (the start-up component's initMark).
void OfflineMgr::CheckOffline() {
    SdkInit* sdk = SdkInit::instance;
    if (!sdk || !sdk->initMark) return;
    if (Prefs::HasKey(keys::lastOffline)) {
        const double t = GetOfflineTime();
        measured.Invoke(t);
        // Before the tutorial: no panel, and the next level scene measures again.
        if (!TutorialStarted()) return;
        if (t >= kMinAway) {
            giveMoney = t;
            waitToShowOffline = true;
        } else {
            waitToShowOffline = false;
        }
    } else {
        Stamp(true);
        measured.Invoke(-1);
    }
    sdk->initMark = false;
}

double OfflineMgr::GetOfflineTime() {
    const std::string text = Prefs::GetString(keys::lastOffline);
    const bool live = Prefs::GetInt(keys::lastOfflineLive) == 1;
    std::int64_t stored = 0;
    const auto res = std::from_chars(text.data(), text.data() + text.size(), stored);
    std::optional<double> then;
    if (res.ec == std::errc() && res.ptr == text.data() + text.size()) then = Decode(stored);
    double t = 0;
    if (then) {
        // A stamp of the running game: it may have lived on for up to one heartbeat after it.
        t = UnbiasedClock::Now() - *then - (live ? kHeartbeat : 0.0);
        if (!std::isfinite(t) || t < 0) t = 0;
    } else {
        Log::Warning("离线时间无法读取: \"" + text + "\"; nothing is paid for it");
    }
    Stamp(true);
    return t;
}

void OfflineMgr::Stamp(bool live) {
    const double now = UnbiasedClock::Now();
    Prefs::SetString(keys::lastOffline, std::to_string(Encode(UnbiasedClock::ToTicks(now))));
    Prefs::SetInt(keys::lastOfflineLive, live ? 1 : 0);
    if (live) lastStamp_ = now;
}

void OfflineMgr::Update() {
    if (!paused_ && UnbiasedClock::Now() - lastStamp_ >= kHeartbeat) Stamp(true);
    if (waitToShowOffline && sdkInitOk) {
        waitToShowOffline = false;
        if (GameObject* panel = offlinePanel.get()) panel->SetActive(true);
        panelOpened.Invoke(giveMoney);
    }
}

void OfflineMgr::OnApplicationPause(bool paused) {
    paused_ = paused;
    Stamp(!paused);  // the moment of leaving; on return the game is alive again
}

void OfflineMgr::OnApplicationQuit() { Stamp(false); }

double OfflineMgr::OfflineEarnings(double seconds, std::string_view levelMark) {
    std::int64_t seals = 0;
    for (int i = 1; i <= 39; ++i)
        for (int j = 1; j <= 19; ++j) seals += Prefs::GetInt(keys::SealKey(i, j, levelMark));
    const int thickness = Prefs::GetInt(keys::MarkedKey(keys::mp_gao, levelMark));
    const double away = std::clamp(seconds, 0.0, kPaidAtMost);
    double v = away * static_cast<double>(seals) * static_cast<double>(thickness) * 0.015;
    switch (Prefs::GetInt(keys::real_level)) {
        case 2:
            v *= 100;
            break;
        case 3:
            v *= 10000;
            break;
        case 4:
            v *= 1000000;
            break;
        default:
            break;
    }
    return v;
}

void OfflineMgr::Reflect(TypeBuilder<OfflineMgr>& t) {
    t.Field("waitToShowOffline", &OfflineMgr::waitToShowOffline)
        .Field("giveMoney", &OfflineMgr::giveMoney)
        .Field("sdkInitOk", &OfflineMgr::sdkInitOk)
        .Field("offlinePanel", &OfflineMgr::offlinePanel)
        .Method("GetOfflineTime", &OfflineMgr::GetOfflineTime);
}
