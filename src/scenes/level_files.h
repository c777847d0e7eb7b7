// The level files assets/levels/level_N.json read into LevelRules. Every field is checked: a
// missing, non-finite, non-positive or out-of-range value (prices from 1 to
// LevelRules::kMaxPrice) logs one error naming the file and the field and keeps that field's
// default. Installed as LevelRules' source when the program starts.
#pragma once
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "line/LevelRules.h"

namespace level_files {

// A level's rules from parsed data; `file` names it in the log lines.
LevelRules Parse(const nlohmann::json& data, int level, std::string_view file);
// The rules of assets/levels/level_N.json (the defaults when the file is missing).
LevelRules Load(int level);

}  // namespace level_files
