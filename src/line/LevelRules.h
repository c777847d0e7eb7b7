// What makes one line level differ from another: the note sizes and faces, belt speed, press
// and layout kind, the grid it starts with and the largest it can reach, the upgrade limits and
// steps, the price formulas and lists, layout constants, the level factor and the seal faces.
// The director, the seal machine and the scene builders read their numbers from here instead of
// testing the level number.
//
// The rules come from assets/levels/level_N.json, read and checked by the scenes layer
// (scenes/level_files.h), which installs itself as the source; the defaults below are level 1's
// and stand for any field a file gets wrong.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Cutter style of levels 1 and 3: which cutter set is shown.
enum class 样式 { knife = 0, laser = 1 };

// The purchases of the line, by the numbers the price function has always used.
enum class PurchaseKind { merge = 1, seal = 2, space = 3, thickness = 4, nextLevel = 5, income = 6 };

// The six upgrade buttons (index of btnImgs), and the price text each writes: cashShowText has
// five entries (0 merge, 1 seal, 2 space, 3 thickness, 4 income); the next-level button writes
// nextLevelCash instead.
enum class UpgradeButton { merge = 0, seal = 1, space = 2, thickness = 3, nextLevel = 4, income = 5 };
// Index into cashShowText, or -1 for the next-level button.
constexpr int PriceTextIndex(UpgradeButton b) {
    switch (b) {
        case UpgradeButton::merge:
            return 0;
        case UpgradeButton::seal:
            return 1;
        case UpgradeButton::space:
            return 2;
        case UpgradeButton::thickness:
            return 3;
        case UpgradeButton::income:
            return 4;
        case UpgradeButton::nextLevel:
            break;
    }
    return -1;
}

// Single-precision arithmetic as the stored prices and incomes were always computed: each step
// is rounded to float before the next (no fused multiply-add, no wider intermediate). The build
// also sets -ffp-contract=off; the volatile store keeps the rounding even where an optimiser
// would otherwise carry a wider value along.
inline float F32(float v) {
    volatile float r = v;
    return r;
}

struct LevelRules {
    // The press: a stamping press, or the rotating drum of level 3 (prints row by row while the
    // belt runs, reloads the scene on a space upgrade).
    enum class Press { stamp, drum };
    // The line's shape: wide notes with cutter sets and a cash box that follows the rows
    // (levels 1, 3), or narrow notes cut by frames with a fixed cash box (levels 2, 4).
    enum class Shape { wide, narrow };
    // Which way a space upgrade grows the grid (columns C, rows R).
    enum class Growth {
        rowsOverTwiceColumns,  // a column if R > 2C
        rowsOverColumnsLess2,  // a column if R > C - 2
        shelfSteps,            // a column at (C, R) = (1, 4) and (2, 5)
        columnsBelowRows,      // a column if C < R
    };
    // A price from a purchase count k.
    struct Formula {
        enum class Kind {
            linear,       // a k + b, integers
            square,       // (k + 1)^2 a + b in float, truncated
            fourth,       // (k + 1)^4 a + b in float, truncated
            fourthPlusB,  // (k + 1)^4 a in float, truncated, then + b
        };
        Kind kind = Kind::linear;
        double a = 0, b = 0;
        std::int64_t Price(int k) const;
    };
    // A fixed price for one purchase count.
    struct Fixed {
        int count;
        std::int64_t price;
    };

    static constexpr int kLevels = 4;  // level_1.json ... level_4.json; after the last comes the first
    static constexpr std::int64_t kMaxPrice = 1000000000000000000LL;  // 1e18, under the 64-bit limit
    // Counts of merges, seals and income upgrades are read up to this (no player gets near it;
    // beyond it the float prices stop being exact and could leave the 64-bit range).
    static constexpr int kMaxCount = 100000;

    int level = 1;
    std::string file;  // where the rules came from, for log lines

    // Notes.
    float 钱长度 = 1.0f, 钱宽度 = 0.43f, 钱高度 = 0.02f;  // column, row and sheet spacing
    bool coins = false;
    std::vector<int> noteFaces{1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000, 50000};
    float moveSpeed = 1.0f;
    样式 cuttype = 样式::knife;
    Press press = Press::stamp;
    Shape shape = Shape::wide;

    // Grid: first entry, the largest reachable, space upgrades.
    int startColumns = 1, startRows = 2;
    int maxColumns = 3, maxRows = 7;
    int spaceLimit = 7;
    Growth growth = Growth::rowsOverTwiceColumns;

    // Thickness: +fastStep while below fastBelow, else +step; bought while at most buyMax; the
    // price list is indexed by (g - 1) / priceDivisor; maxThickness is the highest value any
    // upgrade (bought or rewarded) can leave.
    int thicknessStep = 2, thicknessFastStep = 3, thicknessFastBelow = 10;
    int thicknessBuyMax = 30, maxThickness = 33, thicknessPriceDivisor = 3;

    // Prices.
    Formula merge{Formula::Kind::linear, 125, -200};
    Formula seal{Formula::Kind::linear, 54, -69};
    Formula space{Formula::Kind::fourthPlusB, 42, 27};
    std::int64_t advancePrice = 15000000;
    // One cup round costs S g cupPriceFactor + cupPriceBase (S the sum of the level's seals, g its
    // thickness).
    std::int64_t cupPriceFactor = 7, cupPriceBase = 100;
    std::vector<Fixed> firstMerges{{0, 25}, {1, 75}, {2, 125}};
    std::vector<Fixed> firstSeals{{1, 20}, {3, 59}};  // a count below the first entry's takes it
    std::vector<std::int64_t> 升级厚度花钱2;          // thickness prices
    std::vector<std::int64_t> 升级cash2;              // income prices
    std::vector<float> 长度方面;                      // camera pull-back per space upgrade

    // Seals and faces: seal values print times printFactor and credit times creditFactor.
    std::int64_t printFactor = 1, creditFactor = 1;
    int topSeal = 5000;      // two seals of it never merge
    int cashLevelCap = 8;    // the cash-upgrade panel leads up to this "addCashLevel"
    int panelLevelMax = 12;  // "addCashLevel" 2 ... this shows its face on the panel
    std::vector<std::array<int, 2>> startSeals{{1, 1}};  // (row, column) holding a 1 at first
    std::vector<std::array<int, 2>> shelves;             // drum k + 1 serves (columns, rows)[k]
    // The first level's entrances wait: the side buttons (income, next level, ranking, missions,
    // the cup and count-money entries) for the progress condition, the cup for a record seal of
    // 10, the boost offers for the tutorial's thickness or second seal; elsewhere they show from
    // the start.
    bool sideButtonsWait = true;

    // Layout constants.
    float blockTolerance = 0.35f;  // how far past the block's last row a blank note still prints
    float knifeDown = 0.1f, knifeRest = 0.4f, knifePerSheet = 0.03f;  // knife y: rest + (H - 1) per
    float exitPerSheet = 0.05f;                                       // exit arch height per extra sheet
    float cameraBase = 3.0f;                                          // camera distance added to 长度方面
    float showcaseLineZ = -0.25f;     // the line's z when the showcase stands beside it
    float cashNearZ = -3.2f;          // near edge of the cash box with two rows
    std::vector<float> pressRodLift;  // extra press-rod height by rows (index R), drum only
    int cutFrameFromRows = 0;         // from this many rows the cut-frame anchor moves ...
    std::vector<float> cutFrameZ;     // ... to entry min(R - from, last)

    // The note-value bar above the line: its strip of five ladder entries starts at `window`
    // once the level's highest merged value reaches `from` (the last entry reached applies;
    // the entries rise in `from`, the first from 0).
    struct UnlockWindow {
        int from;
        int window;
    };
    std::vector<UnlockWindow> unlockWindows{{0, 0}, {11, 4}, {201, 7}, {10001, 8}};

    // The build sites of the level's top room (idle layout): groups whose sites appear one after
    // another. A site's money is stored under its id written twice, so ids stay unique across
    // the levels.
    enum class Room { shelf, plant, sofa, lamp };  // what a completed site turns into
    struct BuildSite {
        std::string id;
        std::int64_t price = 1000;
        int slices = 10;          // the price is paid in this many slices
        Room room = Room::shelf;  // a shelf room goes to the collection showcase
        bool decoration = false;  // the room is not added to the collection showcase
        int shelf = 0;            // a shelf room's group of showcase items (1 ...), 0: none
        float x = 0, z = 0;       // where the site lies on the room's floor
    };
    struct SiteGroup {
        std::string key;       // the stored count of the group's visible sites
        bool haveone = false;  // two sites visible from the start instead of one
        std::vector<BuildSite> sites;
    };
    std::vector<SiteGroup> siteGroups;  // none unless the level file lists them

    // The strip's first ladder entry for a highest merged value.
    int UnlockWindowFor(int value) const;

    // The level's face scale: printFactor x creditFactor (1, 100, 10000, 1000000).
    std::int64_t FaceScale() const { return printFactor * creditFactor; }
    // Face index of a printed value: its place in noteFaces, 0 when absent.
    int FaceIndex(int value) const;
    // The thickness after one more upgrade, and whether one may still be bought.
    int NextThickness(int thickness) const;
    bool ThicknessOpen(int thickness) const { return thickness <= thicknessBuyMax; }
    // The grid after one more space upgrade.
    void Grow(int& columns, int& rows) const;
    // The drum model for a grid (1 when none fits).
    int ShelfFor(int columns, int rows) const;
    // The price of `kind` with the stored count `count` (fixed prices are not applied here).
    std::int64_t FormulaPrice(PurchaseKind kind, int count) const;
    // The fixed price for a count, or -1.
    static std::int64_t FixedPrice(const std::vector<Fixed>& list, int count);

    // The rules of a level, from the source once (levels outside 1 ... kLevels read as level 1).
    static const LevelRules& For(int level);
    // Forgets the loaded rules (tests that change an asset).
    static void Reload();
    // Where For() takes a level's rules from; without one every level has the defaults.
    using Source = LevelRules (*)(int level);
    static void SetSource(Source source);

private:
    static inline Source source_ = nullptr;  // constant-initialised: set from a static initialiser
};
