// Level marks and the composed keys of the registry.
#include "wallet/KeyRegistry.h"

namespace keys {

// The mark is part of the stored key, so changing its form would cut players off from values
// already saved.
std::string LevelMark(int level) { return level <= 1 ? std::string() : "_" + std::to_string(level) + "_"; }

std::string LevelKey(std::string_view base, int level) { return MarkedKey(base, LevelMark(level)); }

// Copies both parts, so a temporary mark, as LevelKey passes, need only live through the call.
std::string MarkedKey(std::string_view base, std::string_view mark) {
    std::string key;
    key.reserve(base.size() + mark.size());
    key.append(base).append(mark);
    return key;
}

std::string BuildSiteKey(std::string_view siteKey) { return MarkedKey(currBuildValue_, siteKey); }

std::string CollectKey(int item) { return MarkedKey(collect_itm_, std::to_string(item)); }

std::string CollectPlacedKey(int item) { return MarkedKey(collect_itm_putted_, std::to_string(item)); }

// The underscore between the numbers keeps cells apart: row 1, column 12 gives "part_1_12", row
// 11, column 2 "part_11_2".
std::string SealKey(int row, int column, std::string_view mark) {
    std::string key = "part_" + std::to_string(row) + "_" + std::to_string(column);
    key.append(mark);
    return key;
}

std::string SkillSideButton(int k) { return "spskillbtn_" + std::to_string(k); }

std::string AdButtonSeen(int index) { return "imp1st" + std::to_string(index); }

}  // namespace keys
