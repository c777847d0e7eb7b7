// The autoplay strategies: how a simulated player taps the playfield, how often it looks at the
// screen, and which purchase it makes when it looks. Chosen by name (--bot idle|greedy|cheapest|
// merge-first); --bot-ads says whether it watches rewarded videos.
//
//   idle         never taps; looks every few seconds and buys the best value per price
//   greedy       taps in bursts with pauses; buys the best value per price
//   cheapest     taps in bursts; buys the cheapest thing it can afford
//   merge-first  taps in bursts; merges whenever it can, otherwise buys as greedy does
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bot {

// How the shopper picks among what the line offers.
enum class Choice { bestValue, cheapest, mergeFirst };

struct Strategy {
    std::string name;
    Choice choice = Choice::bestValue;
    bool taps = false;        // taps the playfield in bursts
    float lookEvery = 0.5f;   // real seconds between looks at the screen
    float burst[2] = {0, 0};  // a burst of taps lasts this long (real seconds, min and max) ...
    float pause[2] = {0, 0};  // ... then the thumb rests this long
    float rate[2] = {0, 0};   // taps per second within a burst
};

// Every strategy, in the order --help lists them.
const std::vector<Strategy>& Strategies();
// The strategy of that name, or null.
const Strategy* FindStrategy(std::string_view name);
// "idle|greedy|cheapest|merge-first".
std::string StrategyNames();

// What the bot plays with.
struct Options {
    const Strategy* strategy = nullptr;
    bool ads = false;        // watches rewarded videos (offers, free upgrades, cash upgrades)
    std::uint64_t seed = 1;  // its own random numbers (taps, pauses, reaction times)
    // The least real seconds between two videos the bot asks for itself (a free upgrade, a boost
    // from its side button, the cash upgrade); offers that pop up are taken whenever they come.
    float videoGap = 90.0f;
};

}  // namespace bot
