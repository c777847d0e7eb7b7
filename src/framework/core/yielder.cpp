// The wait cache: one object per duration, kept for the run (waits hold no per-use state).
#include "framework/core/yielder.h"

#include <map>

namespace Tarnwick {

namespace {
// Hands out shared wait objects by reference from one map per clock, each filled on first request.
// Inserting into a std::map does not move existing entries, so references stay valid as durations
// are added.
std::map<float, Yielder::Seconds>& GameWaits() {
    static std::map<float, Yielder::Seconds> waits;
    return waits;
}
std::map<float, Yielder::Realtime>& RealWaits() {
    static std::map<float, Yielder::Realtime> waits;
    return waits;
}
}  // namespace

Yielder::Seconds& Yielder::Wait(float seconds) {
    auto& waits = GameWaits();
    // Matches the exact float, so each slightly different computed duration adds an entry that
    // stays for the run.
    auto it = waits.find(seconds);
    if (it == waits.end()) it = waits.emplace(seconds, Seconds{seconds}).first;
    return it->second;
}

Yielder::Realtime& Yielder::WaitRealtime(float seconds) {
    auto& waits = RealWaits();
    auto it = waits.find(seconds);
    if (it == waits.end()) it = waits.emplace(seconds, Realtime{seconds}).first;
    return it->second;
}

Yielder::Frame& Yielder::NextFrame() {
    static Frame frame{0.0};
    return frame;
}

Yielder::FrameEnd& Yielder::EndOfFrame() {
    static FrameEnd end{0.0};
    return end;
}

std::size_t Yielder::CachedCount() { return GameWaits().size() + RealWaits().size(); }

}  // namespace Tarnwick
