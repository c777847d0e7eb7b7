// Offline earnings: keeps the moment the player left ("lastOffline", from the unbiased clock) and
// measures the time away once per launch, when a level scene starts after the publisher SDK
// became ready (SdkInit::initMark). The measurement is announced (`measured`: the ranking board
// re-seeds itself from it, -1 on the very first launch); after the tutorial, an absence of a
// minute or more opens the offline panel once a rewarded video can be offered (`sdkInitOk`, set
// by the rewarded-video manager), and `panelOpened` tells that manager to fill in the amounts.
//
// The moment is written on pause and on quit, and by the running game every kHeartbeat seconds
// of clock time (and on resume), marked as such: a process killed without a pause or quit then
// finds that stamp and is paid only for the time it was provably gone, from one heartbeat past
// the stamp. Without any stamp there is nothing to pay. One per level scene, `instance`.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/engine.h"
#include "platform/event.h"

class OfflineMgr : public Component {
    COMPONENT(OfflineMgr)
public:
    static inline OfflineMgr* instance = nullptr;
    static constexpr double kMinAway = 60;       // seconds away before the panel is offered
    static constexpr double kPaidAtMost = 2400;  // longer absences pay as 40 minutes
    static constexpr double kHeartbeat = 30;     // clock seconds between the running game's stamps

    Ref<GameObject> offlinePanel;
    bool waitToShowOffline = false;  // a panel is due
    double giveMoney = 0;            // seconds away to pay for
    bool sdkInitOk = false;          // a rewarded video can be offered (the first of this launch)

    // The time away was measured: seconds, or -1 on the very first launch.
    Event<double> measured;
    // The offline panel opened for `seconds` away: the amounts go on its labels.
    Event<double> panelOpened;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

    // Seconds since "lastOffline" that can be proven away (0 or more), then "lastOffline" = now.
    double GetOfflineTime();
    // The money the line makes in `seconds` away on the level with `levelMark`: the seal values
    // summed over the grid keys, times the thickness, 0.015 per second up to kPaidAtMost, scaled
    // by the level reached ("real_level").
    static double OfflineEarnings(double seconds, std::string_view levelMark);

    // The stored tick form: 100-ns ticks since 0001-01-01 in the low 62 bits, the kind of time in
    // the top two (1 universal, 2 local); Decode gives unix seconds (universal), none when unreadable.
    static std::int64_t Encode(std::int64_t utcTicks);
    static std::optional<double> Decode(std::int64_t stored);

    static void Reflect(TypeBuilder<OfflineMgr>& t);

private:
    void Stamp(bool live);
    void CheckOffline();
    bool paused_ = false;
    double lastStamp_ = 0;  // clock time of this run's last live stamp
};
