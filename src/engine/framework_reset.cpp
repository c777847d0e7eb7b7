// The framework's static state (singletons, their quit flag) starts over with the world.
#include "engine/runtime.h"
#include "framework/core/singleton.h"

namespace {
const bool kHooked = (engine::AddHook(engine::Phase::Reset, [] { Tarnwick::ResetSingletons(); }), true);
}
