// The table of strategies.
#include "bot/Strategy.h"

namespace bot {

const std::vector<Strategy>& Strategies() {
    static const std::vector<Strategy> all = [] {
        Strategy idle;
        idle.name = "idle";
        idle.lookEvery = 3.0f;
        // A thumb on the playfield: bursts of 4 to 12 s at 2.5 to 4 taps a second, rests of 2 to 8 s.
        Strategy greedy;
        greedy.name = "greedy";
        greedy.taps = true;
        greedy.lookEvery = 0.5f;
        greedy.burst[0] = 4, greedy.burst[1] = 12;
        greedy.pause[0] = 2, greedy.pause[1] = 8;
        greedy.rate[0] = 2.5f, greedy.rate[1] = 4.0f;
        Strategy cheapest = greedy;
        cheapest.name = "cheapest";
        cheapest.choice = Choice::cheapest;
        Strategy mergeFirst = greedy;
        mergeFirst.name = "merge-first";
        mergeFirst.choice = Choice::mergeFirst;
        return std::vector<Strategy>{idle, greedy, cheapest, mergeFirst};
    }();
    return all;
}

const Strategy* FindStrategy(std::string_view name) {
    for (const Strategy& s : Strategies())
        if (s.name == name) return &s;
    return nullptr;
}

std::string StrategyNames() {
    std::string names;
    for (const Strategy& s : Strategies()) names += (names.empty() ? "" : "|") + s.name;
    return names;
}

}  // namespace bot
