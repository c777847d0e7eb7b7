// The line's purchases and their buttons: the price of each purchase kind, the four money
// upgrades (seal, space, thickness, income) and the gem-bought income, the press animation of
// the buttons, the refresh of every button's text and look with the tutorial arrows and side
// buttons, and the out-of-money check that now and then offers the income booster.
//
// A plain class held by the director, like PrintCycle: the buttons, texts and arrows are the
// director's fields (the scene fills them, scripts read them), so each step takes the director.
//
// Parts of the refresh that belong to subsystems not in the game yet (rewarded-video
// alternatives, gem offers, the shop reveal, the cup button, the booster multiplier display) are
// left out until those subsystems exist; the booster offer is announced (boostOfferDue).
#pragma once
#include <cstdint>
#include <string>

#include "line/LevelRules.h"

class DollorSpawnMove;

class UpgradeButtons {
public:
    std::int64_t Price(const DollorSpawnMove& d, PurchaseKind kind) const;
    std::int64_t MergePrice(const DollorSpawnMove& d) const;
    std::int64_t SealPrice(const DollorSpawnMove& d) const;

    void AddSeal(DollorSpawnMove& d);
    void AddSpace(DollorSpawnMove& d);
    void AddThickness(DollorSpawnMove& d);
    void AddIncome(DollorSpawnMove& d);
    void GemIncome(DollorSpawnMove& d);
    void Press(DollorSpawnMove& d, UpgradeButton button);

    void Refresh(DollorSpawnMove& d);
    void CheckOutOfMoney(DollorSpawnMove& d);

    void SetGreyed(DollorSpawnMove& d, UpgradeButton button, bool greyed);
    bool IsGreyed(const DollorSpawnMove& d, UpgradeButton button) const;

private:
    // What every price read at one refresh needs.
    struct Prices {
        std::int64_t money, merge, seal, space, thickness, next, income;
        bool merging;
    };
    // The common end of a money upgrade after its own steps.
    void AfterUpgrade(DollorSpawnMove& d, const std::string& event, const char* mission, const char* track);
    void SetPriceText(DollorSpawnMove& d, UpgradeButton button, const std::string& text);
    // The steps of Refresh.
    void RefreshNextLevel(DollorSpawnMove& d, const Prices& p);
    void RefreshIncome(DollorSpawnMove& d, const Prices& p);
    void RefreshMerge(DollorSpawnMove& d, const Prices& p);
    void RefreshSeal(DollorSpawnMove& d, const Prices& p);
    void RefreshSealPanel(DollorSpawnMove& d);
    void RefreshLimits(DollorSpawnMove& d, const Prices& p);
    void RefreshArrows(DollorSpawnMove& d);
    void RefreshSideButtons(DollorSpawnMove& d);
};
