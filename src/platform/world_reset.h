// The start-over hook. Game code and the framework keep a little static state (registries, the
// listeners of static events); whatever registers here is cleared each time the engine resets
// the world (between tests, at shutdown), after every object has been destroyed.
#pragma once
#include <functional>

namespace WorldReset {

// Runs `fn` at every reset, in the order registered. Safe to call from static initialisers.
void Add(std::function<void()> fn);

}  // namespace WorldReset
