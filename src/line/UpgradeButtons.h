// The line's purchases and their buttons: the price of each purchase kind, the four money
// upgrades (seal, space, thickness, income) and the gem-bought income, the press animation of
// the buttons, the refresh of every button's text and look with the tutorial arrows and side
// buttons, and the out-of-money check that now and then offers the income booster.
//
// A plain class held by the director, like PrintCycle: the buttons, texts and arrows are the
// director's fields (the scene fills them, scripts read them), so each step takes the director.
//
// The refresh also offers each upgrade's rewarded video where money is short (through the
// advertising layer's 显示or隐藏) and the income upgrade for gems (AbGemBuyOrNot), reveals the
// gem shop's buttons (ABtestFunc), refreshes the cup button and the booster multiplier label.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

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

    // Steps the purchases share with the rewarded upgrades.
    // A level-scoped count of the line ("addone", "mp_gao" ...), and adding to it (saturating).
    static int Count(const DollorSpawnMove& d, std::string_view base);
    static void AddCount(const DollorSpawnMove& d, std::string_view base, int delta);
    // The tutorial steps of a seal purchase, and of a thickness upgrade.
    void SealTutorial(DollorSpawnMove& d);
    void ThicknessTutorial(DollorSpawnMove& d);
    // One more space: "addspace" + 1, the grid grown and stored, the layout and the seal grid.
    // True on the drum, which is built for one grid: the scene must then start again.
    bool GrowSpace(DollorSpawnMove& d);
    void ReloadForNewGrid();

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
