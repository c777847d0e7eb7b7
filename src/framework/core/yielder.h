// Tarnwick::Yielder: the shared cache of wait objects for timed sequences. A wait of a given
// duration is made once and reused by every sequence that awaits it (co_await
// Yielder::Wait(0.02f)); the end-of-frame and one-frame waits are single shared objects.
// Main thread only.
#pragma once
#include <cstddef>

#include "platform/coroutine.h"

namespace Tarnwick {

class Yielder {
public:
    using Seconds = engine::TimedAwaiter<engine::WaitKind::Seconds>;
    using Realtime = engine::TimedAwaiter<engine::WaitKind::Realtime>;
    using Frame = engine::TimedAwaiter<engine::WaitKind::NextFrame>;
    using FrameEnd = engine::TimedAwaiter<engine::WaitKind::EndOfFrame>;

    // Seconds of scaled game time.
    static Seconds& Wait(float seconds);
    // Real seconds.
    static Realtime& WaitRealtime(float seconds);
    static Frame& NextFrame();
    static FrameEnd& EndOfFrame();

    // Distinct cached durations (game and real time together).
    static std::size_t CachedCount();
};

}  // namespace Tarnwick
