// The bot's habits: each is one thing a player keeps an eye on. At every look the bot asks them
// in the order MakeHabits lists them; the first that acts ends the look.
//
//   popups         answers the framework's popups (the new-level notice) and the review prompt
//   rooms          back to the line from a room above it (the top room, the showcase's)
//   offline reward the welcome-back panel: tripled by video (ads on) or the plain claim
//   boost offers   takes the boost panel that popped up (ads on) or refuses it
//   cash upgrade   the seal machine's cash-upgrade panel: gems, a video (ads on) or no thanks;
//                  and its button beside the line, when the bot feels like a video
//   shortcut       the level shortcut, once the player has been further
//   missions       claims a finished mission (doubled by video when the bot feels like one)
//   count money    the count-money game (strategies that tap): enter, tap fast, extend, collect
//   cup challenge  the cup challenge (strategies that tap): in from the cup button when it is
//                  lit and its prize is worth a couple of minutes of income, a tap to start
//                  each challenge, a pick that follows the ball as well as a player's eye does,
//                  Continue after each pass, a wrong pick taken again and the prize doubled by
//                  video (ads on)
//   shopping       next level, merges and upgrades by the strategy's choice; a free upgrade by
//                  video when the wanted one is far off (ads on)
//   boost buttons  a boost's side button, when the bot feels like a video (ads on)
//
// A feature that lands adds its habit here: a class with Look(), and a line in MakeHabits.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bot/Strategy.h"

namespace bot {

class Autoplay;

class Habit {
public:
    virtual ~Habit() = default;
    virtual std::string_view Name() const = 0;
    // One look at the screen: true when the habit did something.
    virtual bool Look(Autoplay& bot) = 0;
};

std::vector<std::shared_ptr<Habit>> MakeHabits(const Options& options);

// The chance that the bot's eye follows the ball to the right cup in challenge 1 ... 5 (they
// get faster, with more cups and balls); past the range 0.
float CupPickChance(int challenge);

// The text of the log line a finished cup round leaves: "bot: cup round: staked S, passed N,
// paid P" (S the price paid to enter, 0 by video; P what the wallet was credited).
std::string CupRoundLine(std::int64_t staked, int passed, std::int64_t paid);

}  // namespace bot
