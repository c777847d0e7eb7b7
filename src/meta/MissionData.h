// The missions' data asset ("missionData/missionData"): the missions in the order they are handed
// out, and the big mission's gem rewards by how many big missions were collected before (the last
// entry repeats). The scenes layer reads and checks the file and hands the record to MissionSystem.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

struct Missions {
    // The kinds of action counted; each name is also the preference key of its counter.
    enum class TYPES {
        m_earncashs,
        m_adddollars,
        m_merges,
        m_watchads,
        m_upspaces,
        m_upthicks,
        m_playcups,
        m_playcounts
    };
    static constexpr int kTypeCount = 8;

    TYPES type = TYPES::m_earncashs;
    std::int64_t nums = 1;      // how many actions finish it (1 or more)
    bool isGem = false;         // reward in gems, else cash
    std::int64_t giveNums = 0;  // reward amount

    static constexpr std::string_view Name(TYPES t) {
        constexpr std::string_view names[kTypeCount] = {"m_earncashs", "m_adddollars", "m_merges",
                                                        "m_watchads",  "m_upspaces",   "m_upthicks",
                                                        "m_playcups",  "m_playcounts"};
        return names[static_cast<int>(t)];
    }
    static constexpr std::optional<TYPES> FromName(std::string_view name) {
        for (int i = 0; i < kTypeCount; ++i)
            if (Name(static_cast<TYPES>(i)) == name) return static_cast<TYPES>(i);
        return std::nullopt;
    }
};

struct MissionData {
    std::vector<int> bigMissionGive;  // at least one entry
    std::vector<Missions> missions;   // at least one entry
};
