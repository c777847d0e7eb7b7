// Writing the arrival at a level. The figures carried over are those of the greedy bot's run
// through level 1 (docs/balance.md): its record seal, its gems and its missions handed out, once
// per level passed.
#include "bot/Arrival.h"

#include <string_view>

#include "platform/prefs.h"
#include "wallet/KeyRegistry.h"

namespace bot {

namespace {

constexpr int kFirstLevelRecord = 50;  // level 1's highest merged seal at its advance
constexpr int kGemsPerLevel = 30;      // gems a level's missions pay
constexpr int kMissionsPerLevel = 8;   // missions handed out and finished on a level

}  // namespace

bool ArriveAtLevel(int level, std::string& why) {
    if (level < 1 || level > kArrivalLevels) {
        why = "no level " + std::to_string(level) + " to arrive at (1 to " + std::to_string(kArrivalLevels) +
              ")";
        return false;
    }
    if (level == 1) return true;
    const int passed = level - 1;
    Prefs::SetInt(keys::Level_map, level);
    Prefs::SetInt(keys::real_level, level);
    // Tutorials, stars and show-once prompts of the levels before.
    for (std::string_view done :
         {keys::teach_adddallor_1, keys::teach_mix, keys::teach_adddallor_2, keys::teach_addthink,
          keys::tspeed_1, keys::waitometime, keys::unlock50, keys::flyanioms, keys::flyanioms50,
          keys::pingjia_1, keys::乐观评价_1, keys::乐观评价_2, keys::show_sk2, keys::starttrack,
          keys::FirstEnter_cupchallenge, keys::首次进入游戏加载banner})
        Prefs::SetInt(done, 1);
    for (int i = 1; i <= 5; ++i) Prefs::SetInt(keys::AdButtonSeen(i), 1);
    for (int before = 1; before < level; ++before)
        Prefs::SetInt(std::string(keys::LevelNotice_) + std::to_string(before), 1);
    // Level 1's record opens the side games on every level.
    Prefs::SetInt(keys::LevelKey(keys::MaxCashValue, 1), kFirstLevelRecord);
    // The wallet after paying the advance; the gems kept.
    Prefs::SetString(keys::Money, "0");
    Prefs::SetString(keys::Gems, std::to_string(kGemsPerLevel * passed));
    // Missions go on from where the earlier levels left them, the three slots to be handed out.
    Prefs::SetInt(keys::misIndex, kMissionsPerLevel * passed);
    Prefs::SetInt(keys::finishNums, kMissionsPerLevel * passed);
    Prefs::SetString(keys::mis_1_title_new, "");
    Prefs::SetString(keys::mis_2_title, "");
    Prefs::SetString(keys::mis_3_title, "");
    for (std::string_view mark : {keys::m_1_mark, keys::m_2_mark, keys::m_3_mark}) Prefs::SetInt(mark, -1);
    for (std::string_view fins : {keys::fins_1_nums, keys::fins_2_nums, keys::fins_3_nums})
        Prefs::SetInt(fins, 0);
    Prefs::SetInt(keys::misfin4, 0);
    Prefs::SetInt(keys::finbigcounts, passed);
    Prefs::Save();
    return true;
}

}  // namespace bot
