// The save a player has on arriving at a level by playing the levels before it, written before
// the first scene loads, so the simulator can start a run there instead of playing hours of the
// earlier levels first (mintline sim --start-level N).
//
// It is what the level advance leaves (the level and the count of level entries), what the
// earlier levels leave behind that later ones read (the tutorials and show-once prompts done,
// the record seals that open the side games, the side games' stars), and the little money left
// after paying the advance. Each level's own line starts from its fresh state, as after a real
// advance.
#pragma once
#include <string>

namespace bot {

inline constexpr int kArrivalLevels = 4;

// Writes the arrival at `level` (2 ... kArrivalLevels; 1 is a fresh install and writes nothing)
// into the preference store. False with `why` for a level out of range.
bool ArriveAtLevel(int level, std::string& why);

}  // namespace bot
