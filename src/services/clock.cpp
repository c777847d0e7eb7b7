// The unbiased clock's facade and its local stand-in: wall time anchored to the boot-time clock
// and the boot id, kept in clock.json in the data directory (see platform/clock.h for what that
// guarantees). The anchor file holds {"boot_id", "anchor_wall", "anchor_boot", "last"}: the wall
// time taken as true at boot-clock reading anchor_boot, and the latest time handed out. Saves
// replace the file atomically: a failed one keeps the file before it.
#include "platform/clock.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <fstream>
#include <limits>

#include <nlohmann/json.hpp>

#include "platform/files.h"
#include "platform/log.h"
#include "services/internal.h"

namespace {

constexpr double kSaveEvery = 60.0;  // seconds of clock time between saves of "last" while running

double SystemWall() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

double SystemBoot() {
    timespec ts{};
#ifdef CLOCK_BOOTTIME
    if (clock_gettime(CLOCK_BOOTTIME, &ts) == 0) return static_cast<double>(ts.tv_sec) + ts.tv_nsec * 1e-9;
#endif
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + ts.tv_nsec * 1e-9;
}

std::string SystemBootId() {
    std::ifstream in("/proc/sys/kernel/random/boot_id");
    std::string id;
    std::getline(in, id);
    return id;
}

class LocalClock final : public ClockBackend {
public:
    std::function<double()> wall = SystemWall, boot = SystemBoot;
    std::function<std::string()> bootId = SystemBootId;

    double Now() override {
        if (!anchored_) Anchor();
        double t = anchorWall_ + (boot() - anchorBoot_);
        if (t < last_) t = last_;  // a boot clock never runs back, but a test source might
        last_ = t;
        if (last_ - saved_ >= kSaveEvery) Save();
        return t;
    }

    // Reads the anchor as a starting process does; a new boot (or none stored) anchors afresh.
    void Anchor() {
        anchored_ = true;
        id_ = bootId();
        const double b = boot(), w = wall();
        const std::string& dir = services::detail::Cur().dataDir;
        double storedLast = -std::numeric_limits<double>::infinity();
        bool haveFile = false;
        if (!dir.empty()) {
            std::ifstream in(dir + "/clock.json");
            if (in) {
                nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
                if (!j.is_discarded() && j.is_object() && j.value("boot_id", nlohmann::json()).is_string() &&
                    j.value("anchor_wall", nlohmann::json()).is_number() &&
                    j.value("anchor_boot", nlohmann::json()).is_number() &&
                    j.value("last", nlohmann::json()).is_number()) {
                    haveFile = true;
                    storedLast = j["last"].get<double>();
                    if (!id_.empty() && j["boot_id"].get<std::string>() == id_ &&
                        j["anchor_boot"].get<double>() <= b) {
                        anchorWall_ = j["anchor_wall"].get<double>();
                        anchorBoot_ = j["anchor_boot"].get<double>();
                        last_ = std::max(storedLast, last_);
                        saved_ = storedLast;
                        return;
                    }
                } else {
                    Log::Warning("clock: " + dir + "/clock.json unreadable; anchoring afresh");
                }
            }
        }
        // A new boot: the wall clock is all there is, but never earlier than what was handed out.
        anchorWall_ = std::max(w, std::max(storedLast, last_));
        anchorBoot_ = b;
        last_ = std::max(last_, storedLast);
        if (haveFile && w < storedLast)
            Log::Info("clock: the wall clock is behind the last saved time; holding at the saved time");
        Save();
    }

    void Save() {
        if (!anchored_) return;
        saved_ = last_;
        const std::string& dir = services::detail::Cur().dataDir;
        if (dir.empty()) return;
        nlohmann::json j = {{"boot_id", id_},
                            {"anchor_wall", anchorWall_},
                            {"anchor_boot", anchorBoot_},
                            {"last", std::isfinite(last_) ? last_ : anchorWall_}};
        std::string why;
        if (Files::WriteAtomic(dir + "/clock.json", j.dump() + "\n", why)) {
            saveFailing_ = false;
        } else {
            // The old file stays; the next save (a minute on, or at pause and quit) tries again.
            if (!saveFailing_) Log::Error("clock: cannot save " + dir + "/clock.json (" + why + ")");
            saveFailing_ = true;
        }
    }

    void Advance(double seconds) {
        if (!anchored_) Anchor();
        anchorWall_ += seconds;
        Save();
    }
    void Restart() {
        anchored_ = false;
        last_ = -std::numeric_limits<double>::infinity();
        saved_ = last_;
    }

private:
    bool anchored_ = false;
    bool saveFailing_ = false;  // only the first failure of a streak is logged
    std::string id_;
    double anchorWall_ = 0, anchorBoot_ = 0;
    double last_ = -std::numeric_limits<double>::infinity();
    double saved_ = -std::numeric_limits<double>::infinity();
};

struct ClockState {
    std::unique_ptr<ClockBackend> installed;
    LocalClock local;
};
ClockState& S() {
    static ClockState s;
    return s;
}

}  // namespace

double UnbiasedClock::Now() { return S().installed ? S().installed->Now() : S().local.Now(); }

std::int64_t UnbiasedClock::ToTicks(double unixSeconds) {
    return kUnixEpochTicks +
           static_cast<std::int64_t>(std::llround(unixSeconds * static_cast<double>(kTicksPerSecond)));
}
double UnbiasedClock::FromTicks(std::int64_t ticks) {
    return static_cast<double>(ticks - kUnixEpochTicks) / static_cast<double>(kTicksPerSecond);
}
std::int64_t UnbiasedClock::UtcNowTicks() { return ToTicks(Now()); }
namespace {
long ZoneOffsetSeconds(double unixSeconds) {
    const std::time_t t = static_cast<std::time_t>(std::floor(unixSeconds));
    std::tm local{};
    return localtime_r(&t, &local) ? local.tm_gmtoff : 0;
}
}  // namespace
std::int64_t UnbiasedClock::LocalNowTicks() {
    const double now = Now();
    return ToTicks(now + static_cast<double>(ZoneOffsetSeconds(now)));
}
std::int64_t UnbiasedClock::LocalOffsetTicks() {
    return static_cast<std::int64_t>(ZoneOffsetSeconds(Now())) * kTicksPerSecond;
}
void UnbiasedClock::Install(std::unique_ptr<ClockBackend> backend) { S().installed = std::move(backend); }

namespace services {

void SetWallClockSource(std::function<double()> source) {
    S().local.wall = source ? std::move(source) : SystemWall;
}
void SetBootClockSource(std::function<double()> source) {
    S().local.boot = source ? std::move(source) : SystemBoot;
}
void SetBootIdSource(std::function<std::string()> source) {
    S().local.bootId = source ? std::move(source) : SystemBootId;
}
void RestartClock() { S().local.Restart(); }
void AdvanceClock(double seconds) { S().local.Advance(seconds); }
void SaveClock() { S().local.Save(); }

namespace detail {
void ResetClock() {
    S().installed.reset();
    S().local = LocalClock();
}
}  // namespace detail
}  // namespace services
