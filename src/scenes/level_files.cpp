// Reading and checking the level files into LevelRules, and installing them as the rules'
// source.
#include "scenes/level_files.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <nlohmann/json.hpp>

#include "platform/log.h"
#include "platform/resources.h"

namespace {

constexpr int kLevels = 4;

// Reads fields of one file, logging each bad one with the file and the field.
class Reader {
public:
    // The JSON is held by reference and must outlive the Reader, while the file name is copied.
    // The error count starts at zero for each Reader, which lets a caller judge one object by
    // itself.
    Reader(const nlohmann::json& data, std::string_view file) : data_(data), file_(file) {}

    // Null means either that the key is absent or that the data is not an object. Most readers
    // below return silently on null, so an optional field may be left out and its default stays.
    const nlohmann::json* Find(const char* key) const {
        if (!data_.is_object()) return nullptr;
        auto it = data_.find(key);
        return it == data_.end() ? nullptr : &*it;
    }

    // Reading goes on after a bad field, so one run can log several. The count is mutable because
    // the read methods are const; ReadFormula, ReadSite and ReadSiteGroups check it to decide
    // whether to keep what they read.
    void Bad(const std::string& field, const std::string& why) const {
        Log::Error(file_ + ": " + field + " " + why + "; the default is used");
        ++errors_;
    }
    int errors() const { return errors_; }
    const std::string& file() const { return file_; }

    // A finite number in [lo, hi].
    std::optional<double> Number(const nlohmann::json& v, const std::string& field, double lo,
                                 double hi) const {
        if (!v.is_number()) {
            Bad(field, "is not a number");
            return std::nullopt;
        }
        const double d = v.get<double>();
        // Both limits are allowed values. The finite test is needed because a NaN compares false
        // with both limits and would pass the range test alone.
        if (!std::isfinite(d) || d < lo || d > hi) {
            Bad(field, "= " + v.dump() + " is out of " + Num(lo) + " ... " + Num(hi));
            return std::nullopt;
        }
        return d;
    }

    // A whole number in [lo, hi].
    std::optional<std::int64_t> Whole(const nlohmann::json& v, const std::string& field, double lo,
                                      double hi) const {
        // The value passes through a double, so 3.0 is accepted as 3 and 3.5 is refused. The
        // limits a caller gives must fit in 64 bits, since the cast at the end relies on them.
        auto d = Number(v, field, lo, hi);
        if (!d) return std::nullopt;
        if (std::floor(*d) != *d) {
            Bad(field, "= " + v.dump() + " is not a whole number");
            return std::nullopt;
        }
        return static_cast<std::int64_t>(*d);
    }

    // The target is written only after the checks pass, so an absent or bad field leaves the value
    // the caller put there. Number works in double and the result is narrowed to T here.
    template <class T>
    void Float(const char* key, T& out, double lo, double hi) const {
        if (const nlohmann::json* v = Find(key))
            if (auto d = Number(*v, key, lo, hi)) out = static_cast<T>(*d);
    }

    template <class T>
    void Int(const char* key, T& out, double lo, double hi) const {
        if (const nlohmann::json* v = Find(key))
            if (auto d = Whole(*v, key, lo, hi)) out = static_cast<T>(*d);
    }

    // Only the JSON words true and false count; 0, 1 and quoted words are logged and leave the
    // flag as it was.
    void Flag(const char* key, bool& out) const {
        const nlohmann::json* v = Find(key);
        if (!v) return;
        if (v->is_boolean())
            out = v->get<bool>();
        else
            Bad(key, "is not true or false");
    }

    // One of `names`; the enum value is its index.
    template <class E, std::size_t N>
    void Choice(const char* key, E& out, const std::array<const char*, N>& names) const {
        // The order of the names must match the order of the enum, as only the index is cast: with
        // {"stamp", "drum"}, "drum" gives the value 1. A value that is not a string skips the loop
        // and ends in the same error as an unknown word.
        const nlohmann::json* v = Find(key);
        if (!v) return;
        if (v->is_string())
            for (std::size_t i = 0; i < N; ++i)
                if (*v == names[i]) {
                    out = static_cast<E>(i);
                    return;
                }
        Bad(key, "= " + v->dump() + " is not a known choice");
    }

    // A list of numbers in [lo, hi] (whole when `whole`), at least `minSize` long; all or nothing.
    template <class T>
    void List(const char* key, std::vector<T>& out, double lo, double hi, bool whole,
              std::size_t minSize) const {
        // A minimum size above zero also makes the key required. With a minimum of 0, absence is
        // silent and an empty list is accepted, replacing the default with nothing.
        const nlohmann::json* v = Find(key);
        if (!v) {
            if (minSize > 0) Bad(key, "is missing");
            return;
        }
        if (!v->is_array() || v->size() < minSize) {
            Bad(key, "is not a list of at least " + std::to_string(minSize) + " entries");
            return;
        }
        // Entries gather in a local list that replaces the target only after the last one passes.
        // If the third of five is bad, the function returns and the default list stays whole,
        // never mixed with file values.
        std::vector<T> read;
        for (std::size_t i = 0; i < v->size(); ++i) {
            const std::string field = std::string(key) + "[" + std::to_string(i) + "]";
            std::optional<double> d;
            if (whole) {
                if (auto w = Whole((*v)[i], field, lo, hi)) d = static_cast<double>(*w);
            } else {
                d = Number((*v)[i], field, lo, hi);
            }
            if (!d) return;
            read.push_back(static_cast<T>(*d));
        }
        out = std::move(read);
    }

    // A list of pairs of whole numbers, each in [lo, hi].
    template <class P>
    bool Pairs(const char* key, std::vector<P>& out, double lo, double hi) const {
        // True means the target was replaced, possibly by an empty list; false covers both an
        // absent key, which is silent, and a logged error. Callers with further checks of their
        // own need this result, others can ignore it. One range serves both members of a pair, and
        // it must fit in an int.
        const nlohmann::json* v = Find(key);
        if (!v) return false;
        if (!v->is_array()) {
            Bad(key, "is not a list of pairs");
            return false;
        }
        std::vector<P> read;
        for (std::size_t i = 0; i < v->size(); ++i) {
            const std::string field = std::string(key) + "[" + std::to_string(i) + "]";
            const nlohmann::json& e = (*v)[i];
            if (!e.is_array() || e.size() != 2) {
                Bad(field, "is not a pair");
                return false;
            }
            auto x = Whole(e[0], field + "[0]", lo, hi);
            auto y = Whole(e[1], field + "[1]", lo, hi);
            if (!x || !y) return false;
            read.push_back(P{static_cast<int>(*x), static_cast<int>(*y)});
        }
        out = std::move(read);
        return true;
    }

    // A nested object read by its own Reader.
    std::optional<Reader> Object(const char* key) const {
        const nlohmann::json* v = Find(key);
        if (!v) return std::nullopt;
        if (!v->is_object()) {
            Bad(key, "is not an object");
            return std::nullopt;
        }
        // The nested Reader extends the name used in messages, as in "file: prices: merge". Its
        // errors are counted in itself and not added to this one, so the caller must ask the
        // nested Reader whether its object was good.
        return Reader(*v, file_ + ": " + key);
    }

private:
    // Prints limits for messages: a whole 5.0 would be dumped as "5.0", so it is turned into an
    // integer and shows as "5", while 0.05 stays as it is. The bound of 1e15 keeps the cast within
    // 64 bits.
    static std::string Num(double d) {
        nlohmann::json j = d;
        if (std::floor(d) == d && std::fabs(d) < 1e15) j = static_cast<std::int64_t>(d);
        return j.dump();
    }

    const nlohmann::json& data_;
    std::string file_;
    mutable int errors_ = 0;
};

// A formula is read whole: one bad part keeps the default formula.
void ReadFormula(const Reader& prices, const char* key, LevelRules::Formula& out) {
    auto r = prices.Object(key);
    if (!r) return;
    // Work starts from a copy of the default, so a file that gives only "a" keeps the default kind
    // and "b". The copy is stored only if this formula's own Reader counted no error.
    LevelRules::Formula f = out;
    r->Choice("formula", f.kind, std::array{"linear", "square", "fourth", "fourthPlusB"});
    // The coefficients keep every price of the kind under the wallet's limit for the counts the
    // game reads (see kMaxCount).
    r->Float("a", f.a, 1e-3, 1e9);
    r->Float("b", f.b, -1e12, 1e12);
    if (r->errors() == 0) out = f;
}

// Pairs does not fit here: it applies one range to both members and narrows them to int, while
// count and price have different limits and the price stays 64 bits wide. Any bad entry keeps the
// whole default list, and an empty list replaces it.
void ReadFixed(const Reader& prices, const char* key, std::vector<LevelRules::Fixed>& out) {
    std::vector<std::array<std::int64_t, 2>> pairs;
    const nlohmann::json* v = prices.Find(key);
    if (!v) return;
    if (!v->is_array()) {
        prices.Bad(key, "is not a list of [count, price] pairs");
        return;
    }
    std::vector<LevelRules::Fixed> read;
    for (std::size_t i = 0; i < v->size(); ++i) {
        const std::string field = std::string(key) + "[" + std::to_string(i) + "]";
        const nlohmann::json& e = (*v)[i];
        if (!e.is_array() || e.size() != 2) {
            prices.Bad(field, "is not a [count, price] pair");
            return;
        }
        auto count = prices.Whole(e[0], field + "[0]", 0, LevelRules::kMaxCount);
        auto price = prices.Whole(e[1], field + "[1]", 1, static_cast<double>(LevelRules::kMaxPrice));
        if (!count || !price) return;
        read.push_back({static_cast<int>(*count), *price});
    }
    out = std::move(read);
}

// The note-value bar's windows: [from, window] pairs rising in `from` from 0; the strip of five
// entries must stay on the fifteen-entry ladder.
void ReadUnlockWindows(const Reader& in, std::vector<LevelRules::UnlockWindow>& out) {
    std::vector<std::array<int, 2>> pairs;
    if (!in.Pairs("unlockWindows", pairs, 0, 1e9)) return;
    std::vector<LevelRules::UnlockWindow> read;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const std::string field = "unlockWindows[" + std::to_string(i) + "]";
        // The rise is strict: [[0, 0], [5, 3], [5, 4]] is refused at index 2. Starting at 0 means
        // that a value of zero or more has a last entry at or below it.
        if ((i == 0 && pairs[i][0] != 0) || (i > 0 && pairs[i][0] <= pairs[i - 1][0])) {
            in.Bad(field, "does not rise in its first value from 0");
            return;
        }
        // A window is the strip's first index on the ladder: 10 covers entries 10 to 14, the last
        // of the fifteen, and 11 would reach index 15.
        if (pairs[i][1] > 10) {
            in.Bad(field, "has a window past 10");
            return;
        }
        read.push_back({pairs[i][0], pairs[i][1]});
    }
    // An empty array passes Pairs and skips the loop, so it has to be caught here before it
    // replaces the default.
    if (read.empty()) {
        in.Bad("unlockWindows", "is empty");
        return;
    }
    out = std::move(read);
}

// Ids and group keys become preference keys: short, letters, digits and underscores.
bool PlainName(const nlohmann::json& v, std::size_t maxLength) {
    // The type test comes first because get_ref throws when the value is not a string. The ranges
    // are compared byte by byte, without the locale, so accented or other non-ASCII letters are
    // refused.
    if (!v.is_string()) return false;
    const std::string& s = v.get_ref<const std::string&>();
    if (s.empty() || s.size() > maxLength) return false;
    return std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    });
}

std::optional<LevelRules::BuildSite> ReadSite(const Reader& site) {
    LevelRules::BuildSite b;
    const nlohmann::json* id = site.Find("id");
    if (!id || !PlainName(*id, 32)) {
        site.Bad("id", "is not a name of 1 to 32 letters, digits or _");
        return std::nullopt;
    }
    b.id = id->get<std::string>();
    // Int says nothing about an absent key, so the required price needs its own test. The slices,
    // room, decoration and shelf fields are optional and keep the defaults of BuildSite.
    if (!site.Find("price")) site.Bad("price", "is missing");
    site.Int("price", b.price, 1, static_cast<double>(LevelRules::kMaxPrice));
    site.Int("slices", b.slices, 1, 1000);
    site.Choice("room", b.room, std::array{"shelf", "plant", "sofa", "lamp"});
    site.Flag("decoration", b.decoration);
    site.Int("shelf", b.shelf, 0, 99);
    std::vector<float> at;
    // The count taken before List tells whether List has already logged this field. It refuses
    // fewer than two numbers itself; the size test after it is left to catch three or more,
    // without a second message for one mistake.
    const int before = site.errors();
    site.List("at", at, -5, 5, false, 2);
    if (site.errors() == before && at.size() != 2) site.Bad("at", "is not [x, z]");
    // This return must stay ahead of the two reads from the list, which is still empty when List
    // has failed.
    if (site.errors() > 0) return std::nullopt;
    b.x = at[0];
    b.z = at[1];
    return b;
}

// The top room's build sites, read whole: one bad entry (logged with its place) leaves the level
// without sites, the default.
void ReadSiteGroups(const Reader& in, std::vector<LevelRules::SiteGroup>& out) {
    const nlohmann::json* v = in.Find("buildSites");
    if (!v) return;
    if (!v->is_array()) {
        in.Bad("buildSites", "is not a list of groups");
        return;
    }
    std::vector<LevelRules::SiteGroup> read;
    // Ids are collected over all groups, so one id may not appear twice in the level, even in
    // different groups. Keys are compared only with the keys of earlier groups.
    std::vector<std::string> ids;
    for (std::size_t g = 0; g < v->size(); ++g) {
        const std::string field = "buildSites[" + std::to_string(g) + "]";
        const nlohmann::json& e = (*v)[g];
        if (!e.is_object()) {
            in.Bad(field, "is not an object");
            return;
        }
        const Reader group(e, in.file() + ": " + field);
        LevelRules::SiteGroup sg;
        const nlohmann::json* key = group.Find("key");
        if (!key || !PlainName(*key, 64)) {
            group.Bad("key", "is not a name of 1 to 64 letters, digits or _");
            return;
        }
        sg.key = key->get<std::string>();
        for (const LevelRules::SiteGroup& earlier : read)
            if (earlier.key == sg.key) {
                group.Bad("key", "repeats a key");
                return;
            }
        group.Flag("haveone", sg.haveone);
        const nlohmann::json* sites = group.Find("sites");
        if (!sites || !sites->is_array() || sites->empty()) {
            in.Bad(field + ".sites", "is not a list of at least one site");
            return;
        }
        for (std::size_t i = 0; i < sites->size(); ++i) {
            const std::string siteField = field + ".sites[" + std::to_string(i) + "]";
            if (!(*sites)[i].is_object()) {
                in.Bad(siteField, "is not an object");
                return;
            }
            const Reader site((*sites)[i], in.file() + ": " + siteField);
            std::optional<LevelRules::BuildSite> b = ReadSite(site);
            if (!b) return;
            if (std::find(ids.begin(), ids.end(), b->id) != ids.end()) {
                in.Bad(siteField + ".id", "repeats an id");
                return;
            }
            ids.push_back(b->id);
            sg.sites.push_back(std::move(*b));
        }
        // A bad site has already returned above, because its errors are counted in its own Reader.
        // What this still catches is a bad "haveone" flag, logged in the group's Reader.
        if (group.errors() > 0) return;
        read.push_back(std::move(sg));
    }
    out = std::move(read);
}

}  // namespace

namespace level_files {

LevelRules Parse(const nlohmann::json& data, int level, std::string_view file) {
    // The result starts with every default and the steps below overwrite only what passes its
    // checks. The caller therefore gets a full set of rules from any input, and errors appear in
    // the log alone.
    LevelRules r;
    r.level = level;
    r.file = std::string(file);
    if (!data.is_object()) {
        Log::Error(r.file + ": not an object; the default is used");
        return r;
    }
    const Reader in(data, r.file);
    in.Float("钱长度", r.钱长度, 0.05, 5);
    in.Float("钱宽度", r.钱宽度, 0.05, 5);
    in.Float("钱高度", r.钱高度, 0.001, 1);
    in.Flag("coins", r.coins);
    in.List("noteFaces", r.noteFaces, 1, 1e6, true, 1);
    in.Float("moveSpeed", r.moveSpeed, 0.01, 20);
    in.Choice("cuttype", r.cuttype, std::array{"knife", "laser"});
    in.Choice("press", r.press, std::array{"stamp", "drum"});
    in.Choice("shape", r.shape, std::array{"wide", "narrow"});
    in.Choice("growth", r.growth,
              std::array{"rowsOverTwiceColumns", "rowsOverColumnsLess2", "shelfSteps", "columnsBelowRows"});

    // The grid: the seal machine holds at most 39 rows and 19 columns.
    std::vector<std::array<int, 2>> grid;
    if (in.Pairs("grid", grid, 1, 19)) {
        // Each pair is columns, then rows: [[2, 3], [6, 9]] starts at 2 columns and 3 rows and
        // ends at 6 and 9. The four values are taken together or not at all, so a start from the
        // file is never joined to a default maximum.
        if (grid.size() == 2 && grid[0][0] <= grid[1][0] && grid[0][1] <= grid[1][1]) {
            r.startColumns = grid[0][0];
            r.startRows = grid[0][1];
            r.maxColumns = grid[1][0];
            r.maxRows = grid[1][1];
        } else {
            in.Bad("grid", "is not [[start columns, start rows], [max columns, max rows]]");
        }
    }
    in.Int("spaceLimit", r.spaceLimit, 0, 100);

    if (auto t = in.Object("thickness")) {
        // The fields are read into a copy because the check below needs the final mix of file
        // values and defaults. With buyMax 200, step 2 and fastStep 5, max must be at least 205;
        // at 204 the whole group is dropped. Nothing may write to the rules between this copy and
        // the move back, or it would be lost.
        LevelRules d = r;
        t->Int("step", d.thicknessStep, 1, 10);
        t->Int("fastStep", d.thicknessFastStep, 1, 10);
        t->Int("fastBelow", d.thicknessFastBelow, 0, 100);
        t->Int("buyMax", d.thicknessBuyMax, 1, 200);
        t->Int("max", d.maxThickness, 1, 210);
        t->Int("priceDivisor", d.thicknessPriceDivisor, 1, 10);
        if (d.maxThickness < d.thicknessBuyMax + std::max(d.thicknessStep, d.thicknessFastStep))
            in.Bad("thickness.max", "is below what one upgrade from buyMax reaches");
        else
            r = std::move(d);
    }

    if (auto p = in.Object("prices")) {
        // Each formula and each fixed list is accepted or refused by itself, so a bad "merge" does
        // not cost the level its "seal" or "space".
        ReadFormula(*p, "merge", r.merge);
        ReadFormula(*p, "seal", r.seal);
        ReadFormula(*p, "space", r.space);
        p->Int("advance", r.advancePrice, 1, static_cast<double>(LevelRules::kMaxPrice));
        if (auto c = p->Object("cup")) {
            // The price saturates at the 64-bit limit (CupEntry::PriceFor).
            c->Int("a", r.cupPriceFactor, 1, 1e12);
            c->Int("b", r.cupPriceBase, 0, 1e12);
        }
        ReadFixed(*p, "firstMerges", r.firstMerges);
        ReadFixed(*p, "firstSeals", r.firstSeals);
    }
    // The Reader takes its limits as doubles, hence the conversion. The lists that follow must
    // have at least one entry, and leaving one out is logged, unlike an absent single number.
    const double maxPrice = static_cast<double>(LevelRules::kMaxPrice);
    in.List("升级厚度花钱2", r.升级厚度花钱2, 1, maxPrice, true, 1);
    in.List("升级cash2", r.升级cash2, 1, maxPrice, true, 1);
    in.List("长度方面", r.长度方面, -100, 100, false, 1);

    in.Int("printFactor", r.printFactor, 1, 1e6);
    in.Int("creditFactor", r.creditFactor, 1, 1e9);
    in.Int("topSeal", r.topSeal, 1, 1e6);
    in.Int("cashLevelCap", r.cashLevelCap, 1, 11);
    in.Int("panelLevelMax", r.panelLevelMax, 2, 12);
    // The results are not needed here: an absent or refused list simply leaves the default in
    // place.
    in.Pairs("startSeals", r.startSeals, 1, 39);
    in.Pairs("shelves", r.shelves, 1, 39);
    in.Flag("sideButtonsWait", r.sideButtonsWait);
    ReadUnlockWindows(in, r.unlockWindows);
    ReadSiteGroups(in, r.siteGroups);

    if (auto l = in.Object("layout")) {
        // These go straight into the rules without a copy, as no field of the layout is checked
        // against another; one bad number costs only itself.
        l->Float("blockTolerance", r.blockTolerance, 0, 2);
        l->Float("knifeDown", r.knifeDown, -5, 5);
        l->Float("knifeRest", r.knifeRest, -5, 5);
        l->Float("knifePerSheet", r.knifePerSheet, 0, 1);
        l->Float("exitPerSheet", r.exitPerSheet, 0, 1);
        l->Float("cameraBase", r.cameraBase, 0, 50);
        l->Float("showcaseLineZ", r.showcaseLineZ, -10, 10);
        l->Float("cashNearZ", r.cashNearZ, -50, 0);
        // The minimum of 0 makes this list and "cutFrameZ" optional, and an empty list in the file
        // is valid.
        l->List("pressRodLift", r.pressRodLift, 0, 10, false, 0);
        l->Int("cutFrameFromRows", r.cutFrameFromRows, 0, 39);
        l->List("cutFrameZ", r.cutFrameZ, -20, 20, false, 0);
    }
    return r;
}

LevelRules Load(int level) {
    // Two spellings of one place: the resource loader gets the path without folder and extension,
    // while the messages name the full file.
    const std::string path = "levels/level_" + std::to_string(level);
    const std::string file = "assets/" + path + ".json";
    if (const nlohmann::json* data = Resources::LoadJson(path)) return Parse(*data, level, file);
    Log::Error("缺少关卡配置: " + path);
    // A missing file is logged and still yields usable rules, all defaults apart from the level
    // number and the file name.
    LevelRules r;
    r.level = level;
    r.file = file;
    return r;
}

GemRules ParseGems(const nlohmann::json& data, std::string_view file) {
    GemRules g;
    if (!data.is_object()) return g;  // Parse has said so
    const Reader in(data, std::string(file));
    auto gems = in.Object("gems");
    if (!gems) {
        in.Bad("gems", "is missing");
        return g;
    }
    // The fields are independent, so a bad list leaves its own default and the others are still
    // read. Both lists are required to have at least one entry, and their absence is logged.
    gems->Int("incomeFactor", g.incomeFactor, 1, 1e9);
    gems->List("升级加等级按钮", g.upAdd, 1, 1e6, true, 1);
    gems->List("升级加cash级按钮", g.upCash, 1, 1e6, true, 1);
    return g;
}

// Reads the same file as Load, but separately, so either can be called without the other's result.
// A missing file gives default gem rules.
GemRules LoadGems(int level) {
    const std::string path = "levels/level_" + std::to_string(level);
    if (const nlohmann::json* data = Resources::LoadJson(path))
        return ParseGems(*data, "assets/" + path + ".json");
    return GemRules{};  // Load has said the file is missing
}

namespace {
// The comma expression registers Load during static initialisation, with no call from elsewhere.
// The order between source files is not fixed at that stage, so other static initialisers cannot
// count on the source being set.
const bool kInstalled [[maybe_unused]] = (LevelRules::SetSource(&Load), true);
}  // namespace

}  // namespace level_files
