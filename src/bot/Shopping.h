// What a player weighs before a purchase: the line as the screen shows it (LineView), the
// purchases on offer with what each is worth (Offers), and the pick a strategy makes (Choose).
// The value model is a player's rule of thumb, not the game's arithmetic: income is taken as
// (sum of the seals) x thickness x (1 + 0.1 x income upgrades) per print, and a print of R rows
// of H sheets as taking about 2.3 + 0.3 (R - 2) + max(0.16 H - 0.3, 0) s plus the belt's travel
// over R rows; more room counts as that many seals of today's average value. Each offer's `gain` is the
// income it adds as a share of today's, so price / gain orders offers by how soon they pay for themselves
// whatever today's income is.
//
// Observe() reads the view off the line director and the seal machine; the rest is plain
// arithmetic on the view (tests build views by hand).
#pragma once
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "bot/Strategy.h"
#include "line/LevelRules.h"

namespace bot {

// The purchases, in the order of their buttons' video alternatives (1 merge ... 5 income).
enum class Buy { merge, seal, space, thickness, income, nextLevel };
inline constexpr int kBuys = 6;
std::string_view BuyName(Buy b);
// Index of the button in the line's button images (btnImgs), and of its video alternative
// (UpBtnsAdManager::OnClickAd; 0 for none).
int ButtonOf(Buy b);
int VideoOf(Buy b);

struct LineView {
    int level = 1;
    std::int64_t money = 0;
    std::vector<int> seals;                    // slot values in row-major order, 0 empty
    int columns = 1, rows = 2, thickness = 1;  // the grid new paper is printed on
    int spaceUps = 0;                          // "addspace"
    int incomeUps = 0;                         // "addcash_time"
    int cashLevel = 1;                         // "addCashLevel": the face of new seals
    bool highestPair = false;                  // merges take the highest pair
    bool merging = false;                      // the seal machine is busy
    float moveSpeed = 1;
    std::array<std::int64_t, kBuys> price{};
    std::array<bool, kBuys> shown{};  // the button is on screen (limits aside)
};

struct Offer {
    Buy what = Buy::seal;
    std::int64_t price = 0;  // the button's price
    std::int64_t cost = 0;   // the price with the seal's when `withSeal`
    double gain = 0;         // added income as a share of today's
    bool withSeal = false;   // makes room for a seal, which is counted in
    // Seconds until it has paid for itself at one unit of income per second.
    double Payback() const { return gain > 0 ? static_cast<double>(cost) / gain : 1e300; }
};

// Estimated seconds of one print at time scale 1.
double PrintSeconds(int rows, int sheets, float rowSpacing, float moveSpeed);

// Everything the line offers now, next level excluded (Choose takes that first).
std::vector<Offer> Offers(const LineView& v, const LevelRules& r);

// The pick: the offer to buy now (null: nothing now). `incomePerSecond` (0: unknown) lets the
// value strategies save for the next level when no upgrade would pay for itself before it.
struct Pick {
    const Offer* buy = nullptr;
    bool nextLevel = false;  // buy the next level now
    bool saving = false;     // waiting for `wanted` (not affordable yet)
    const Offer* wanted = nullptr;
};
Pick Choose(const LineView& v, const std::vector<Offer>& offers, Choice choice, double incomePerSecond);

// The view of the line in the scene now; false when there is no line.
bool Observe(LineView& out);

}  // namespace bot
