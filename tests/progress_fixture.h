// A level stored as a player leaves it past the first tutorial, for tests that load its scene.
#pragma once
#include <string>

#include "line/DollorSpawnMove.h"
#include "platform/prefs.h"

// Level `level` as saved: the lessons done, a 2 x 4 grid at thickness 4 with its upgrades bought,
// one seal of `seal` at row 1, column 1, and `record` as the best note value so far.
inline void StoreProgressedLevel(int level, int seal = 2, int record = 20) {
    const std::string m = DollorSpawnMove::LevelMark(level);
    Prefs::SetInt("Level_map", level);
    Prefs::SetInt("real_level", level);
    for (const char* k :
         {"teach_adddallor_1", "teach_mix", "teach_adddallor_2", "teach_addthink", "tspeed_1"})
        Prefs::SetInt(k, 1);
    Prefs::SetInt("mp_lie" + m, 2);
    Prefs::SetInt("mp_hang" + m, 4);
    Prefs::SetInt("mp_gao" + m, 4);
    Prefs::SetInt("addone" + m, 3);
    Prefs::SetInt("addspace" + m, 2);
    Prefs::SetInt("mixtime" + m, 2);
    Prefs::SetInt("machinesave" + m, 1);
    Prefs::SetInt("MaxCashValue" + m, record);
    Prefs::SetInt("addCashLevel" + m, 1);
    Prefs::SetInt("part_1_1" + m, seal);
}
