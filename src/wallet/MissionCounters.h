// The mission counters' one entry point. Whatever counts towards a mission (the wallet's
// earnings "m_earncashs", the line's purchases and merges, videos watched, side games played)
// adds here, and the missions system listens. It lives in the wallet, below every subsystem
// that counts, so each can add without knowing the missions system; with no listener an entry
// is simply dropped.
#pragma once
#include <string>

#include "platform/event.h"

class MissionCounters {
public:
    MissionCounters() = delete;

    // kind ("m_earncashs", "m_merges", ...), value: a counter grew by value.
    static inline Event<const std::string&, int> added;

    static void Add(const std::string& kind, int value) { added.Invoke(kind, value); }
};
