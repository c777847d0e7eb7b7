// The price formulas, the rules' small queries, and the per-level cache.
#include "line/LevelRules.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace {

// float -> int64 toward zero, saturating (the wallet's limit) instead of leaving the range.
std::int64_t Truncate(float v) {
    // NaN fails both range comparisons, so without its own test it would reach the cast, whose
    // result would be undefined.
    if (std::isnan(v) || v >= 1e18f) return LevelRules::kMaxPrice;
    if (v <= -1e18f) return -LevelRules::kMaxPrice;
    return static_cast<std::int64_t>(v);
}

}  // namespace

std::int64_t LevelRules::Formula::Price(int k) const {
    // k + 1 in 64 bits: the stored count may be at the top of the int range.
    const float p = static_cast<float>(static_cast<std::int64_t>(k) + 1);
    const float fa = static_cast<float>(a), fb = static_cast<float>(b);
    switch (kind) {
        case Kind::linear: {
            // The double estimate catches a result above the cap before the integer multiplication
            // could overflow. The price itself is computed in integers, so fractions of a and b
            // are dropped: 125 and -200 at k = 3 give 175.
            const double v = a * static_cast<double>(k) + b;
            if (v >= static_cast<double>(kMaxPrice)) return kMaxPrice;
            return static_cast<std::int64_t>(a) * k + static_cast<std::int64_t>(b);
        }
        case Kind::square:
            return Truncate(F32(F32(F32(p * p) * fa) + fb));
        case Kind::fourth: {
            const float p2 = F32(p * p);
            return Truncate(F32(F32(F32(p2 * p2) * fa) + fb));
        }
        case Kind::fourthPlusB: {
            const float p2 = F32(p * p);
            // b is added as an integer after truncation, so float rounding cannot swallow it, and
            // a capped t returns first so that b cannot push it past the limit. With a = 42 and b
            // = 27, k = 0 costs 69 and k = 1 costs 16 * 42 + 27 = 699.
            const std::int64_t t = Truncate(F32(F32(p2 * p2) * fa));
            return t >= kMaxPrice ? kMaxPrice : t + static_cast<std::int64_t>(b);
        }
    }
    return 100;
}

int LevelRules::FaceIndex(int value) const {
    for (std::size_t i = 0; i < noteFaces.size(); ++i)
        if (noteFaces[i] == value) return static_cast<int>(i);
    return 0;
}

int LevelRules::UnlockWindowFor(int value) const {
    int window = 0;
    // No early exit: later entries overwrite earlier ones, so the list must rise in `from`. With
    // the default list 250 passes 0, 11 and 201 and ends at window 7.
    for (const UnlockWindow& w : unlockWindows)
        if (value >= w.from) window = w.window;
    return window;
}

int LevelRules::NextThickness(int thickness) const {
    return thickness < thicknessFastBelow ? thickness + thicknessFastStep : thickness + thicknessStep;
}

void LevelRules::Grow(int& columns, int& rows) const {
    bool column = false;
    switch (growth) {
        case Growth::rowsOverColumnsLess2:
            column = rows > columns - 2;
            break;
        case Growth::shelfSteps:
            column = (rows == 4 && columns == 1) || (rows == 5 && columns == 2);
            break;
        case Growth::columnsBelowRows:
            column = columns < rows;
            break;
        case Growth::rowsOverTwiceColumns:
            column = rows > 2 * columns;
            break;
    }
    // Exactly one side grows per call, and no limit is checked here. The default rule takes (1, 2)
    // through (1, 3), (2, 3), (2, 4), (2, 5), (3, 5) and (3, 6) to (3, 7), which uses up the seven
    // space upgrades.
    if (column)
        ++columns;
    else
        ++rows;
}

int LevelRules::ShelfFor(int columns, int rows) const {
    int widest = 0;
    for (const auto& s : shelves) widest = std::max(widest, s[0]);
    const int c = std::min(columns, widest);  // the widest drum serves every wider grid
    for (std::size_t k = 0; k < shelves.size(); ++k)
        if (shelves[k][0] == c && shelves[k][1] == rows) return static_cast<int>(k) + 1;
    return 1;
}

std::int64_t LevelRules::FixedPrice(const std::vector<Fixed>& list, int count) {
    // Exact matches only: in the default firstSeals, counts 0 and 2 both give -1.
    for (const Fixed& f : list)
        if (f.count == count) return f.price;
    return -1;
}

std::int64_t LevelRules::FormulaPrice(PurchaseKind kind, int count) const {
    switch (kind) {
        case PurchaseKind::merge:
            return merge.Price(count);
        case PurchaseKind::seal:
            return seal.Price(count);
        case PurchaseKind::space:
            return space.Price(count);
        case PurchaseKind::nextLevel:
            return advancePrice;
        case PurchaseKind::thickness:
        case PurchaseKind::income:
            break;  // from the price lists
    }
    return 100;
}

namespace {
// Rules loaded so far, by level.
std::array<std::optional<LevelRules>, LevelRules::kLevels + 1> gLoaded;
}  // namespace

const LevelRules& LevelRules::For(int level) {
    if (level < 1 || level > kLevels) level = 1;
    auto& slot = gLoaded[static_cast<std::size_t>(level)];
    // Filled on first request and kept. The returned reference points into this slot, so it must
    // not be used after Reload() or SetSource().
    if (!slot) {
        if (source_) {
            slot = source_(level);
        } else {
            slot = LevelRules{};
            slot->level = level;
        }
    }
    return *slot;
}

void LevelRules::SetSource(Source source) {
    source_ = source;
    // Levels cached from the earlier source, or from the defaults, must be read again.
    Reload();
}

void LevelRules::Reload() {
    for (auto& slot : gLoaded) slot.reset();
}
