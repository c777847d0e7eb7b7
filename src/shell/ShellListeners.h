// Hook points through which the mode director reaches the subsystems it drives: the line's
// side-game buttons, the two side games, the advertising service and the cross-promotion widget.
// Those subsystems include the director (they call GameManager::instance), so the director
// cannot include them; each fills its slots in Awake and empties them in OnDestroy, e.g.
//     ShellListeners::canPlayCup = [] { return DollorSpawnMove::instance &&
//     DollorSpawnMove::instance->canPlayCup; };
// An empty slot is skipped; an empty query reads as false (or 0).
// The mission counter and the line's button refresh use the wallet's slots (WalletListeners).
#pragma once
#include <cstdint>
#include <functional>

struct ShellListeners {
    // ---- the line (DollorSpawnMove) -----------------------------------------------------------
    // canPlayCup: the player can pay for a cup round now.
    static inline std::function<bool()> canPlayCup;
    // 当前玩一次杯子need: the price of one cup round.
    static inline std::function<std::int64_t()> cupPlayPrice;
    // 挑战过此数值的_cupchanllenge = true: recompute the cup price at the next refresh.
    static inline std::function<void()> allowCupAgain;
    // 刷新cup按钮: redraw the cup button.
    static inline std::function<void()> refreshCupButton;
    // gussBtn shown / hidden.
    static inline std::function<void(bool)> setCupButtonActive;
    // 提示面板 hidden (the cup tip panel).
    static inline std::function<void()> hideCupTipPanel;
    // btn2_countMoney shown.
    static inline std::function<void()> showCountMoneyButton;
    // 展示三种技能面板中的一种(kind): pop one of the boost offers (1 = auto click).
    static inline std::function<void(int)> showSkillPanel;

    // ---- cup challenge (CupChallenge) ----------------------------------------------------------
    // Init(price): start a round with this stake.
    static inline std::function<void(std::int64_t)> cupChallengeInit;
    // 清理存钱罐: empty the piggy bank.
    static inline std::function<void()> cupClearPiggyBank;

    // ---- count-money game (CountMoneyManager) --------------------------------------------------
    static inline std::function<void()> countMoneyInit;
    // 展示玩法小动画 / 关闭玩法小动画: the preview animation on the offer panel.
    static inline std::function<void()> countMoneyShowPreview;
    static inline std::function<void()> countMoneyHidePreview;

    // ---- rewarded videos and interstitials (UpBtnsAdManager) -----------------------------------
    // 展示广告中: a rewarded video or an interstitial is on screen.
    static inline std::function<bool()> adShowing;
    // 点击按钮时重置20s插屏倒计时: the player touched the screen.
    static inline std::function<void()> resetInterstitialCountdown;
    // 当AD玩数钱游戏: show the count-money rewarded video.
    static inline std::function<void()> showCountMoneyVideo;
    // countgaming: the count-money game runs.
    static inline std::function<void(bool)> setCountGaming;

    // ---- publisher widgets ---------------------------------------------------------------------
    // CrossProm.Hide: a tap on the playfield (the widget hides from the third on).
    static inline std::function<void()> crossPromTap;
    // PrivacyBtn.OpenPrivacy: the privacy page.
    static inline std::function<void()> openPrivacy;

    static bool AdShowing() { return adShowing && adShowing(); }

    static void Clear() {
        canPlayCup = nullptr;
        cupPlayPrice = nullptr;
        allowCupAgain = nullptr;
        refreshCupButton = nullptr;
        setCupButtonActive = nullptr;
        hideCupTipPanel = nullptr;
        showCountMoneyButton = nullptr;
        showSkillPanel = nullptr;
        cupChallengeInit = nullptr;
        cupClearPiggyBank = nullptr;
        countMoneyInit = nullptr;
        countMoneyShowPreview = nullptr;
        countMoneyHidePreview = nullptr;
        adShowing = nullptr;
        resetInterstitialCountdown = nullptr;
        showCountMoneyVideo = nullptr;
        setCountGaming = nullptr;
        crossPromTap = nullptr;
        openPrivacy = nullptr;
    }
};
