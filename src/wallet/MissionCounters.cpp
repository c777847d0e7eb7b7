// The mission counters' listeners start over with the world.
#include "wallet/MissionCounters.h"

#include "platform/world_reset.h"

namespace {
const bool kResetWithTheWorld [[maybe_unused]] =
    (WorldReset::Add([] { MissionCounters::added.Clear(); }), true);
}  // namespace
