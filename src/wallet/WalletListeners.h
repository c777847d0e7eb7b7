// Hook points through which the wallet tells the rest of the game that a balance changed.
// The wallet cannot include the subsystems it notifies (they come later and include it), so each
// of them fills its slot from its Awake and empties it in its OnDestroy, e.g.
//     WalletListeners::refreshAllButtons = [] { if (DollorSpawnMove::instance)
//     DollorSpawnMove::instance->刷新所有按钮状态(); };
// An empty slot is skipped. SaveManager calls them in the order its updates document.
#pragma once
#include <functional>
#include <string>

struct WalletListeners {
    // MissionSystem.增加数据(kind, value): one mission counter entry ("m_earncashs").
    static inline std::function<void(const std::string& kind, int value)> addMissionData;
    // DollorSpawnMove.刷新所有按钮状态: the line refreshes every button.
    static inline std::function<void()> refreshAllButtons;
    // RankingManager.更新玩家数值: the ranking board refreshes the player's own entry.
    static inline std::function<void()> updatePlayerValue;
    // 刷新钻石够不够Text of the gem upgrade offers, reached through the seal machine.
    static inline std::function<void()> refreshGemOffers;
    // PrintMachine.外部刷新gem按钮: the seal machine's gem upgrade button.
    static inline std::function<void()> refreshGemButton;

    static void Clear() {
        addMissionData = nullptr;
        refreshAllButtons = nullptr;
        updatePlayerValue = nullptr;
        refreshGemOffers = nullptr;
        refreshGemButton = nullptr;
    }
};
