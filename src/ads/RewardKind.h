// What a rewarded video pays for: the reward kinds of the routing table, and the table itself,
// from the pending pair (adtypes, curAdIndex) a request recorded to the kind whose owner gets it.
//
//   adtypes 1, any index     upgrade        the line's RvAdBack(index)
//   adtypes 2, any index     skill          the line's RvAdBack_Special(index)
//   adtypes 3, index 6 ... 12               cup double, cup play, cup exclude, cup extra chance,
//                                           count-money 15 s, count-money play, cash upgrade
//   adtypes 4, any index     missionRefresh the missions' refresh of mission `index`
//   adtypes 5, any index     missionDouble  the missions' doubled claim of mission `index`
//   anything else            none           logged and dropped
#pragma once
#include <array>
#include <string_view>

enum class RewardKind {
    none,
    upgrade,         // RvAdBack
    skill,           // RvAdBack_Special
    cupDouble,       // CupChallenge.当双倍领取回
    cupPlay,         // DollorSpawnMove.当广告开始游戏
    cupExclude,      // CupChallenge.移除一个错误答案
    cupExtraChance,  // CupChallenge.再选一次杯子
    countMoreTime,   // CountMoneyManager.广告回来再来15秒
    countPlay,       // GameManager.GoToCountMoney_Game_Free (below ads: called directly)
    cashUpgrade,     // PrintMachine.AdBackUpgeadeTheCash
    missionRefresh,  // MissionSystem.当广告重置任务
    missionDouble,   // MissionSystem.当广告双倍领取
};
inline constexpr int kRewardKinds = static_cast<int>(RewardKind::missionDouble) + 1;

constexpr RewardKind RewardKindOf(int adtypes, int index) {
    switch (adtypes) {
        case 1:
            return RewardKind::upgrade;
        case 2:
            return RewardKind::skill;
        case 3:
            switch (index) {
                case 6:
                    return RewardKind::cupDouble;
                case 7:
                    return RewardKind::cupPlay;
                case 8:
                    return RewardKind::cupExclude;
                case 9:
                    return RewardKind::cupExtraChance;
                case 10:
                    return RewardKind::countMoreTime;
                case 11:
                    return RewardKind::countPlay;
                case 12:
                    return RewardKind::cashUpgrade;
                default:
                    return RewardKind::none;
            }
        case 4:
            return RewardKind::missionRefresh;
        case 5:
            return RewardKind::missionDouble;
        default:
            return RewardKind::none;
    }
}

constexpr std::string_view RewardKindName(RewardKind kind) {
    constexpr std::array<std::string_view, kRewardKinds> names{
        "none",           "upgrade",       "skill",     "cupDouble",   "cupPlay",        "cupExclude",
        "cupExtraChance", "countMoreTime", "countPlay", "cashUpgrade", "missionRefresh", "missionDouble"};
    return names[static_cast<std::size_t>(kind)];
}
