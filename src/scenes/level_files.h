// The level files assets/levels/level_N.json read into LevelRules. Every field is checked: a
// missing, non-finite, non-positive or out-of-range value (prices from 1 to
// LevelRules::kMaxPrice) logs one error naming the file and the field and keeps that field's
// default. Installed as LevelRules' source when the program starts. The same files hold the gem
// offers' numbers (GemRules).
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "line/LevelRules.h"

namespace level_files {

// A level's rules from parsed data; `file` names it in the log lines.
LevelRules Parse(const nlohmann::json& data, int level, std::string_view file);
// The rules of assets/levels/level_N.json (the defaults when the file is missing).
LevelRules Load(int level);

// The numbers of the gem shop and the pay-with-gems offers: the "gems" object of a level file,
// checked the same way. The advertising layer owns them, so they stay out of the line's rules.
struct GemRules {
    std::int64_t incomeFactor = 1;                                   // the shop's income estimate
    std::vector<int> upAdd{20, 30, 40, 60, 80, 100, 130, 160, 200};  // the cash upgrade, by step
    std::vector<int> upCash{5, 6, 8, 10, 12, 14, 16, 18, 20};        // an income upgrade, by step
};
GemRules ParseGems(const nlohmann::json& data, std::string_view file);
GemRules LoadGems(int level);

}  // namespace level_files
