// The missions' data asset from its JSON file (assets/missionData/missionData.json):
//
//   {"bigMissionGive": [20, 30, ...],
//    "missions": [{"type": "m_adddollars", "nums": 3, "isGem": false, "giveNums": 150}, ...]}
#pragma once
#include <memory>
#include <string_view>

#include "meta/MissionData.h"

namespace mission_assets {

// assets/<path>.json as mission data. A mission with an unknown type, a target below 1 or a
// reward below 0 (or not whole numbers) is logged and left out, so is a big-mission reward below
// 0. Null, with the reason logged, when the file is missing or no mission or no big-mission
// reward is left.
std::shared_ptr<const MissionData> Load(std::string_view path);

}  // namespace mission_assets
