/*
 * Turns a JSON document into a newly built MissionData, checking it entry by entry. Load fills the
 * two lists separately, passing their numbers through Whole, and a bad entry costs only itself.
 * Only at the end does it decide whether enough is left to return.
 */
#include "scenes/mission_assets.h"

#include <limits>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/log.h"
#include "platform/resources.h"

namespace mission_assets {

namespace {

// Writes `out` only on success. A number written as 3.0 is a float and is refused. With `min` at 0
// or more, an unsigned value too big for 64 signed bits turns negative in the conversion and fails
// the range test.
bool Whole(const nlohmann::json& v, std::int64_t min, std::int64_t& out) {
    if (!v.is_number_integer()) return false;
    const auto n = v.get<std::int64_t>();
    if (n < min) return false;
    out = n;
    return true;
}

}  // namespace

std::shared_ptr<const MissionData> Load(std::string_view path) {
    const std::string name(path);
    const nlohmann::json* data = Resources::LoadJson(path);
    if (!data || !data->is_object()) {
        Log::Error("mission data missing or not an object: " + name);
        return nullptr;
    }
    auto out = std::make_shared<MissionData>();
    if (auto big = data->find("bigMissionGive"); big != data->end() && big->is_array()) {
        // Counts skipped entries too, so the logged index is the position in the JSON array.
        int i = 0;
        for (const auto& v : *big) {
            std::int64_t n = 0;
            // The upper limit is tested before the cast to int: 2147483648 is left out instead of
            // wrapping.
            if (Whole(v, 0, n) && n <= std::numeric_limits<int>::max())
                out->bigMissionGive.push_back(static_cast<int>(n));
            else
                Log::Error(name + ": bigMissionGive[" + std::to_string(i) +
                           "] is not a whole number from 0; left out");
            ++i;
        }
    }
    if (auto list = data->find("missions"); list != data->end() && list->is_array()) {
        int i = 0;
        for (const auto& entry : *list) {
            // The index advances here, ahead of every `continue`.
            const std::string at = name + ": missions[" + std::to_string(i++) + "]";
            if (!entry.is_object()) {
                Log::Error(at + " is not an object; left out");
                continue;
            }
            Missions m;
            // A missing type, one that is not a string and an unknown name all end as an empty
            // `kind`.
            const auto type = entry.find("type");
            const auto kind = type != entry.end() && type->is_string()
                                  ? Missions::FromName(type->get<std::string>())
                                  : std::nullopt;
            if (!kind) {
                Log::Error(at + ": type is not one of the eight kinds; left out");
                continue;
            }
            m.type = *kind;
            // `contains` must come first, because operator[] on a const object needs the key to
            // exist.
            if (!entry.contains("nums") || !Whole(entry["nums"], 1, m.nums)) {
                Log::Error(at + ": nums is not a whole number from 1; left out");
                continue;
            }
            if (!entry.contains("giveNums") || !Whole(entry["giveNums"], 0, m.giveNums)) {
                Log::Error(at + ": giveNums is not a whole number from 0; left out");
                continue;
            }
            // isGem is optional and absent means false; a present value of another kind drops the
            // mission.
            const auto gem = entry.find("isGem");
            if (gem != entry.end() && !gem->is_boolean()) {
                Log::Error(at + ": isGem is not true or false; left out");
                continue;
            }
            m.isGem = gem != entry.end() && gem->get<bool>();
            out->missions.push_back(m);
        }
    }
    // An absent or non-array key logs nothing above; its list stays empty and is caught here.
    if (out->missions.empty() || out->bigMissionGive.empty()) {
        Log::Error(name + ": no missions or no bigMissionGive left");
        return nullptr;
    }
    return out;
}

}  // namespace mission_assets
