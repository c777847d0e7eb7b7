// The value model, the strategies' picks, and the view read off the line.
#include "bot/Shopping.h"

#include <algorithm>
#include <numeric>

#include "line/DollorSpawnMove.h"
#include "line/PrintMachine.h"
#include "platform/prefs.h"
#include "wallet/KeyRegistry.h"
#include "wallet/SaveManager.h"

namespace bot {

namespace {

// Turns the scene's line into plain numbers, rates each purchase on show by the share of income it
// would add, and lets a strategy pick one. Observe fills a LineView, Offers turns the view into a
// list, and Choose walks that list by the strategy's rule. The price and shown arrays are indexed
// by Buy, while the scene's button images go by ButtonOf, so the two kinds of index must not be
// mixed. Observe is where the scene's instances are read; the others work on their arguments.
constexpr int kFaces[] = {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000, 50000};

// The face one step up the table: 2 gives 5. The last face, an empty slot and a value not in the
// table give 0, so 0 means there is no next face.
int Merged(int v) {
    for (std::size_t i = 0; i + 1 < std::size(kFaces); ++i)
        if (kFaces[i] == v) return kFaces[i + 1];
    return 0;
}

// Relies on Buy counting up from 0 without gaps, as the arrays have kBuys entries.
std::size_t I(Buy b) { return static_cast<std::size_t>(b); }

// A button counts as on screen when its object and every parent are active and no canvas group
// above it has faded it out.
bool OnScreen(const GameObject* go) {
    return go && go->activeInHierarchy() && CanvasGroup::EffectiveAlpha(go) > 0;
}

}  // namespace

std::string_view BuyName(Buy b) {
    switch (b) {
        case Buy::merge:
            return "merge";
        case Buy::seal:
            return "seal";
        case Buy::space:
            return "space";
        case Buy::thickness:
            return "thickness";
        case Buy::income:
            return "income";
        case Buy::nextLevel:
            return "level";
    }
    return "?";
}

int ButtonOf(Buy b) {
    switch (b) {
        case Buy::merge:
            return static_cast<int>(UpgradeButton::merge);
        case Buy::seal:
            return static_cast<int>(UpgradeButton::seal);
        case Buy::space:
            return static_cast<int>(UpgradeButton::space);
        case Buy::thickness:
            return static_cast<int>(UpgradeButton::thickness);
        case Buy::income:
            return static_cast<int>(UpgradeButton::income);
        case Buy::nextLevel:
            return static_cast<int>(UpgradeButton::nextLevel);
    }
    // Observe casts this to an unsigned index, where -1 becomes huge and fails the bounds check.
    return -1;
}

// Merge is 0 in Buy, so adding one gives merge 1 to income 5 and leaves 0 free to mean no video.
int VideoOf(Buy b) { return b == Buy::nextLevel ? 0 : static_cast<int>(b) + 1; }

// For 4 rows of 5 sheets at spacing 1 and speed 1: 2.3 + 0.6 + 0.5 for the cut + 4 for the belt =
// 7.4 s.
double PrintSeconds(int rows, int sheets, float rowSpacing, float moveSpeed) {
    // One sheet would give 0.16 - 0.3, a negative time, hence the floor at 0.
    const double cut = std::max(0.16 * sheets - 0.3, 0.0);
    // The floor of 0.05 keeps a stopped belt from dividing by zero.
    const double belt = rows * static_cast<double>(rowSpacing) / std::max(moveSpeed, 0.05f);
    return 2.3 + 0.3 * (rows - 2) + cut + belt;
}

std::vector<Offer> Offers(const LineView& v, const LevelRules& r) {
    std::vector<Offer> out;
    if (v.merging) return out;  // the seal machine takes no order while it merges
    // At least 1, so the gains stay finite on an empty grid; the 0LL start makes the addition
    // 64-bit.
    const double sum =
        std::max(1.0, static_cast<double>(std::accumulate(v.seals.begin(), v.seals.end(), 0LL)));
    // A view without any slots also counts as full.
    const bool full = std::none_of(v.seals.begin(), v.seals.end(), [](int s) { return s <= 0; });
    const double face = DollorSpawnMove::SealFace(v.cashLevel);
    const std::int64_t sealPrice = v.price[I(Buy::seal)];
    const double print = PrintSeconds(v.rows, v.thickness, r.钱宽度, v.moveSpeed);

    if (v.shown[I(Buy::seal)] && !full) out.push_back({Buy::seal, sealPrice, sealPrice, face / sum, false});

    if (v.shown[I(Buy::merge)]) {
        auto [i, j] = PrintMachine::PickPair(v.seals, r.topSeal, v.highestPair);
        // A negative index means there is no pair to merge.
        if (i >= 0) {
            const int s = v.seals[static_cast<std::size_t>(i)];
            // Two seals become one of the next face. Two 2s become a 5 and add 1, but two 5s
            // become a 10 and add nothing, so such a merge has no value of its own.
            const double gain = (Merged(s) - 2.0 * s) / sum;
            const std::int64_t p = v.price[I(Buy::merge)];
            // On a full grid a merge is how the next seal finds a slot.
            if (full)
                out.push_back({Buy::merge, p, p + sealPrice, gain + face / sum, true});
            else
                out.push_back({Buy::merge, p, p, gain, false});
        }
    }

    if (v.shown[I(Buy::space)] && v.spaceUps < r.spaceLimit) {
        const std::int64_t p = v.price[I(Buy::space)];
        if (full) {
            // Copies for Grow to change, since today's grid is still needed for the comparison
            // below.
            int columns = v.columns, rows = v.rows;
            r.Grow(columns, rows);
            // Below 1 when the larger grid takes longer to print; it scales down the income of the
            // added seals.
            const double slower = print / PrintSeconds(rows, v.thickness, r.钱宽度, v.moveSpeed);
            // Room for a row (or column) of seals, each counted at today's average: merges bring
            // new seals up to it. Worth buying when the grid's seals are dear to merge further.
            const int added = std::max(1, columns * rows - v.columns * v.rows);
            const double average = sum / static_cast<double>(std::max<std::size_t>(1, v.seals.size()));
            // With sum 40 over 4 slots, face 2, 2 added slots and slower 0.9: (40 + 2 x 10) / 40 x
            // 0.9 - 1 = 0.35.
            out.push_back({Buy::space, p, p + sealPrice,
                           (sum + added * std::max(face, average)) / sum * slower - 1.0, true});
        } else {
            out.push_back({Buy::space, p, p, 0.0, false});  // room the grid does not need yet
        }
    }

    if (v.shown[I(Buy::thickness)] && r.ThicknessOpen(v.thickness)) {
        const int next = r.NextThickness(v.thickness);
        // Income follows sheets per second, so the longer cut eats part of the gain. Going from 5
        // sheets in 7.4 s to 6 in 7.56 s gains about 0.17, not 0.2.
        const double after = next / PrintSeconds(v.rows, next, r.钱宽度, v.moveSpeed);
        const double before = v.thickness / print;
        const std::int64_t p = v.price[I(Buy::thickness)];
        out.push_back({Buy::thickness, p, p, after / before - 1.0, false});
    }

    if (v.shown[I(Buy::income)]) {
        const std::int64_t p = v.price[I(Buy::income)];
        // An upgrade adds a fixed tenth of the base, so its share shrinks: 0.1 for the first, 0.05
        // after ten.
        out.push_back({Buy::income, p, p, 0.1 / (1.0 + 0.1 * v.incomeUps), false});
    }
    return out;
}

// The pick points into `offers`, so that vector must stay alive and unchanged while the pick is in
// use.
Pick Choose(const LineView& v, const std::vector<Offer>& offers, Choice choice, double incomePerSecond) {
    Pick pick;
    const std::int64_t next = v.price[I(Buy::nextLevel)];
    if (v.shown[I(Buy::nextLevel)] && v.money >= next) {
        pick.nextLevel = true;
        return pick;
    }
    if (offers.empty()) return pick;

    if (choice == Choice::cheapest) {
        // Compares bare prices and ignores gain, so this strategy may buy room the grid does not
        // need. On equal prices the earlier offer stays.
        for (const Offer& o : offers)
            if (v.money >= o.price && (!pick.buy || o.price < pick.buy->price)) pick.buy = &o;
        return pick;
    }
    if (choice == Choice::mergeFirst) {
        // Takes a merge even at zero gain; without an affordable one it goes on to the best value
        // rule.
        for (const Offer& o : offers)
            if (o.what == Buy::merge && v.money >= o.price) {
                pick.buy = &o;
                return pick;
            }
    }

    // Best value: the offer that pays for itself soonest.
    const Offer* best = nullptr;
    for (const Offer& o : offers)
        if (o.gain > 0 && (!best || o.Payback() < best->Payback())) best = &o;
    if (!best) return pick;
    // No upgrade pays for itself before the next level does: save for it.
    if (incomePerSecond > 0 && v.shown[I(Buy::nextLevel)]) {
        // Payback is cost over a share of income, so dividing by the income gives seconds. Cost
        // 100 at gain 0.1 is 1000, or 100 s at 10 per second; a next level 500 away takes 50 s, so
        // the bot saves.
        const double untilNext = static_cast<double>(next - v.money) / incomePerSecond;
        if (best->Payback() / incomePerSecond > untilNext) {
            pick.saving = true;
            return pick;
        }
    }
    // Tests cost, not price: an offer that makes room is worth its gain once the seal to fill it
    // can be paid too.
    if (v.money >= best->cost) {
        pick.buy = best;
        return pick;
    }
    // Something nearly as good that is affordable now, else wait for the best.
    for (const Offer& o : offers)
        if (o.gain > 0 && v.money >= o.cost && o.Payback() <= 1.5 * best->Payback() &&
            (!pick.buy || o.Payback() < pick.buy->Payback()))
            pick.buy = &o;
    // The fallback accepts up to 1.5 times the best payback, so 1500 against 1000. `wanted` is set
    // here but stays null when saving for the next level.
    if (!pick.buy) {
        pick.saving = true;
        pick.wanted = best;
    }
    return pick;
}

// Returns false before touching the view, so the caller's old values remain; on true all the
// fields are fresh.
bool Observe(LineView& v) {
    DollorSpawnMove* d = DollorSpawnMove::instance;
    PrintMachine* m = PrintMachine::instance;
    if (!d || !m || !SaveManager::instance) return false;
    auto count = [d](std::string_view key) { return UpgradeButtons::Count(*d, key); };
    v.level = d->level;
    v.money = SaveManager::instance->MyMoney();
    v.seals.assign(m->面板values临时.begin(), m->面板values临时.end());
    v.columns = d->印刷列数量临时;
    v.rows = d->印刷行数量;
    v.thickness = count(keys::mp_gao);
    v.spaceUps = count(keys::addspace);
    v.incomeUps = count(keys::addcash_time);
    v.cashLevel = count(keys::addCashLevel);
    v.highestPair = PrintMachine::HighestPairRule();
    v.merging = m->merging;
    v.moveSpeed = d->moveSpeed;
    v.price[I(Buy::merge)] = d->MergePrice();
    v.price[I(Buy::seal)] = d->SealPrice();
    v.price[I(Buy::space)] = d->Price(PurchaseKind::space);
    v.price[I(Buy::thickness)] = d->Price(PurchaseKind::thickness);
    v.price[I(Buy::income)] = d->Price(PurchaseKind::income);
    v.price[I(Buy::nextLevel)] = d->Price(PurchaseKind::nextLevel);
    for (int b = 0; b < kBuys; ++b) {
        const auto button = static_cast<std::size_t>(ButtonOf(static_cast<Buy>(b)));
        v.shown[static_cast<std::size_t>(b)] =
            button < d->btnImgs.size() && d->btnImgs[button] && OnScreen(d->btnImgs[button]->gameObject());
    }
    return true;
}

}  // namespace bot
