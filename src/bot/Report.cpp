// Reading runs back, measuring their pace, the summary table and the charts.
#include "bot/Report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include "bot/Plot.h"

namespace bot {

namespace {

// getline yields nothing after a final separator, so the empty last cell is added by hand: "a,b,"
// gives three cells. An empty line gives none.
std::vector<std::string> Split(const std::string& line, char sep) {
    std::vector<std::string> out;
    std::string cell;
    std::istringstream in(line);
    while (std::getline(in, cell, sep)) out.push_back(cell);
    if (!line.empty() && line.back() == sep) out.emplace_back();
    return out;
}

// NaN marks text that doesn't start with a number, an empty cell included, so callers can tell it
// from a real 0. Text after the number is ignored.
double Number(const std::string& s) {
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    return end == s.c_str() ? std::nan("") : v;
}

// Takes a copy because it sorts. Empty input gives -1, which Duration prints as "-" and the
// summary rows treat as missing. An even count averages the middle two: 2, 4, 7, 9 gives 5.5.
double Median(std::vector<double> v) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::string Money(double v) {
    std::string s = plot::TickLabel(v);
    return "$" + s;
}

// Runs grouped by label, in the order the labels first appear.
std::vector<std::pair<std::string, std::vector<const Run*>>> ByLabel(const std::vector<Run>& runs) {
    std::vector<std::pair<std::string, std::vector<const Run*>>> groups;
    for (const Run& r : runs) {
        auto it =
            std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == r.Label(); });
        if (it == groups.end()) {
            groups.push_back({r.Label(), {}});
            it = groups.end() - 1;
        }
        // The groups point into `runs`, so that vector must stay alive and unchanged while they
        // are in use.
        it->second.push_back(&r);
    }
    return groups;
}

// A cell of figures over the seeds: the median, with the range when there are several.
std::string Cell(const std::vector<double>& values, int runs, std::string (*format)(double)) {
    if (values.empty()) return "never";
    // Durations of 30, 40 and 100 s from four runs come out as "40.0 s (30.0 s–1.7 min), 3 of 4
    // runs". The range is left out when the lowest and highest are equal.
    std::string s = format(Median(values));
    if (values.size() > 1) {
        const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
        if (*lo != *hi) s += " (" + format(*lo) + "–" + format(*hi) + ")";
    }
    if (static_cast<int>(values.size()) < runs)
        s += ", " + std::to_string(values.size()) + " of " + std::to_string(runs) + " runs";
    return s;
}

std::string Count(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f", v);
    return buf;
}

std::string Times(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0fx", v);
    return buf;
}

std::string Megabytes(double kb) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f MB", kb / 1024.0);
    return buf;
}

// These names must stay in step with the phase bounds in Measure; an index past the end gives "?".
const char* PhaseName(std::size_t i) {
    static const char* kNames[] = {"0-1 min", "1-10 min", "10-30 min", "30-60 min", "1-3 h", "3 h on"};
    return i < std::size(kNames) ? kNames[i] : "?";
}

}  // namespace

// Takes the label from run.txt, else the strategy, else the directory. Runs that share a result
// are pooled into one group by ByLabel, and so into one table column and one chart line.
std::string Run::Label() const {
    auto it = info.find("label");
    if (it != info.end()) return it->second;
    auto s = info.find("strategy");
    return s == info.end() ? dir : s->second;
}

// The fallback covers both a missing key and a value that isn't a number.
double Run::Info(const std::string& key, double fallback) const {
    auto it = info.find(key);
    if (it == info.end()) return fallback;
    const double v = Number(it->second);
    return std::isnan(v) ? fallback : v;
}

// An unknown name gives an empty vector, which callers read as no data. Otherwise the result has
// one value per row, so columns of the same run can be paired by index.
std::vector<double> Run::Column(const std::string& name) const {
    auto it = std::find(columns.begin(), columns.end(), name);
    if (it == columns.end()) return {};
    const auto c = static_cast<std::size_t>(it - columns.begin());
    std::vector<double> out;
    out.reserve(rows.size());
    for (const auto& r : rows) out.push_back(c < r.size() ? r[c] : std::nan(""));
    return out;
}

// Starts from a blank Run, so nothing from an earlier read remains. run.txt is optional: without
// it info stays empty and Label falls back to the directory. The two CSV files must open, and
// series.csv must have a header line.
bool ReadRun(const std::string& dir, Run& run, std::string& why) {
    run = Run{};
    run.dir = dir;
    std::ifstream info(dir + "/run.txt"), series(dir + "/series.csv"), events(dir + "/events.csv");
    if (!series || !events) {
        why = "no series.csv or events.csv in " + dir;
        return false;
    }
    std::string line;
    while (std::getline(info, line)) {
        // Splits at the first '=', so a value may contain more of them: "a=b=c" gives key "a" and
        // value "b=c". Lines without one are skipped.
        const std::size_t eq = line.find('=');
        if (eq != std::string::npos) run.info[line.substr(0, eq)] = line.substr(eq + 1);
    }
    if (!std::getline(series, line)) {
        why = dir + "/series.csv is empty";
        return false;
    }
    // The header decides the names and the width that rows are checked against. Columns are later
    // looked up by name, so their order in the file doesn't matter here.
    run.columns = Split(line, ',');
    while (std::getline(series, line)) {
        std::vector<double> row;
        for (const std::string& cell : Split(line, ',')) row.push_back(Number(cell));
        if (row.size() == run.columns.size())
            run.rows.push_back(std::move(row));  // a cut last line is left out
    }
    std::getline(events, line);  // header
    while (std::getline(events, line)) {
        const std::vector<std::string> cell = Split(line, ',');
        // The five cells are those of kEventColumns; a line of another width is skipped without
        // failing the read.
        if (cell.size() != 5) continue;
        RunEvent e;
        e.t = Number(cell[0]);
        e.level = static_cast<int>(Number(cell[1]));
        e.event = cell[2];
        e.what = cell[3];
        e.price = static_cast<std::int64_t>(Number(cell[4]));
        if (!std::isnan(e.t)) run.events.push_back(std::move(e));
    }
    return true;
}

// Keys must hold no '=' and neither part a line break, or ReadRun would split them differently. A
// failed open leaves the stream in a failed state, so the one check after the loop covers that as
// well.
bool WriteRunInfo(const std::string& dir, const std::map<std::string, std::string>& info, std::string& why) {
    std::ofstream out(dir + "/run.txt", std::ios::trunc);
    for (const auto& [k, v] : info) out << k << '=' << v << '\n';
    if (!out) {
        why = "cannot write " + dir + "/run.txt";
        return false;
    }
    return true;
}

// Expects ascending times, since it stops at the first one at or past `to`. The stretches before
// the first time and after the last count as waits: 10 and 25 within 0 to 60 give waits of 10, 15
// and 35, so 35. With no times in range the result is the whole span.
double LongestWait(const std::vector<double>& times, double from, double to) {
    double last = from, longest = 0;
    for (double t : times) {
        if (t < from) continue;
        if (t >= to) break;
        longest = std::max(longest, t - last);
        last = t;
    }
    return std::max(longest, to - last);
}

// Purchases and seals come from the events, the rest from the sampled columns. The length of play
// is the time of the last sample, and the phases are cut to it.
Pace Measure(const Run& run) {
    Pace p;
    std::vector<double> buys;
    for (const RunEvent& e : run.events) {
        if (e.event == "purchase") buys.push_back(e.t);
        if (e.event == "seal") {
            auto& at = p.sealAt[e.level];
            const int v = std::atoi(e.what.c_str());
            // Keeps the first time a seal value turns up on a level; a later event with the same
            // value changes nothing.
            if (!at.count(v)) at[v] = e.t;
        }
    }
    // The gaps below and LongestWait both need the purchases in time order.
    std::sort(buys.begin(), buys.end());
    p.purchases = static_cast<int>(buys.size());
    if (!buys.empty()) p.firstPurchase = buys.front();
    const std::vector<double> t = run.Column("time_s"), real = run.Column("real_level"),
                              videos = run.Column("videos"), lifetime = run.Column("lifetime");
    p.end = t.empty() ? 0 : t.back();
    if (!videos.empty()) p.videos = static_cast<int>(videos.back());
    if (!lifetime.empty()) p.lifetime = lifetime.back();
    // A level counts as reached at the first sample showing it or a higher one, so the time is as
    // fine as the sampling. If real_level goes from 1 to 3 between samples, levels 2 and 3 get the
    // same time.
    for (std::size_t i = 0; i < t.size() && i < real.size(); ++i)
        for (int n = 2; n <= static_cast<int>(real[i]); ++n)
            if (!p.levelAt.count(n)) p.levelAt[n] = t[i];

    // Phase edges in seconds, with 1e300 as an open end that is cut to p.end. A run of 700 s has
    // three phases: 0 to 60, 60 to 600 and 600 to 700. Changing the edges means changing PhaseName
    // too.
    const double bounds[] = {0, 60, 600, 1800, 3600, 10800, 1e300};
    for (std::size_t i = 0; i + 1 < std::size(bounds); ++i) {
        Pace::Phase ph{bounds[i], std::min(bounds[i + 1], p.end)};
        if (ph.from >= p.end) break;
        std::vector<double> gaps;
        for (std::size_t k = 0; k < buys.size(); ++k) {
            // The start belongs to the phase and the end doesn't, so a purchase at exactly 60 s
            // counts in the second phase alone.
            if (buys[k] < ph.from || buys[k] >= ph.to) continue;
            ++ph.purchases;
            // A gap belongs to the phase in which it ends, even if it began earlier: purchases at
            // 50 and 70 s put a 20 s gap in the second phase. The run's first purchase has no gap.
            if (k > 0) gaps.push_back(buys[k] - buys[k - 1]);
        }
        ph.medianGap = Median(gaps);
        // Unlike the gaps above, this wait is measured from the start of the phase, so a phase
        // without purchases reports its full length.
        ph.longestGap = LongestWait(buys, ph.from, ph.to);
        p.phases.push_back(ph);
    }
    return p;
}

std::string Duration(double s) {
    if (s < 0) return "-";
    char buf[32];
    if (s < 90)
        std::snprintf(buf, sizeof buf, "%.1f s", s);
    else if (s < 5400)
        std::snprintf(buf, sizeof buf, "%.1f min", s / 60);
    else
        std::snprintf(buf, sizeof buf, "%.2f h", s / 3600);
    return buf;
}

// Builds Markdown tables with one column per label. Runs are measured once up front, then `row`
// asks a small function for one figure per run and lets Cell merge the figures of a group.
std::string SummaryTable(const std::vector<Run>& runs) {
    const auto groups = ByLabel(runs);
    // paces[g][k] belongs to groups[g].second[k]; `row` relies on the two having the same shape.
    std::vector<std::vector<Pace>> paces;
    for (const auto& [label, rs] : groups) {
        paces.emplace_back();
        for (const Run* r : rs) paces.back().push_back(Measure(*r));
    }
    std::ostringstream out;
    auto header = [&](const std::string& first) {
        out << "| " << first << " |";
        for (const auto& g : groups) out << ' ' << g.first << " |";
        // Markdown needs this separator line, with as many cells as the header above it.
        out << "\n|---|";
        for (std::size_t i = 0; i < groups.size(); ++i) out << "---|";
        out << '\n';
    };
    // A row from one figure of each run (a negative figure counts as missing).
    auto row = [&](const std::string& name, auto figure, std::string (*format)(double)) {
        out << "| " << name << " |";
        for (std::size_t g = 0; g < groups.size(); ++g) {
            std::vector<double> v;
            for (std::size_t k = 0; k < paces[g].size(); ++k) {
                const double x = figure(paces[g][k], *groups[g].second[k]);
                // NaN fails this comparison too, so unreadable figures are left out along with
                // negative ones.
                if (x >= 0) v.push_back(x);
            }
            // Passes the full number of runs, not just those with a figure, so that Cell can add
            // "2 of 3 runs".
            out << ' ' << Cell(v, static_cast<int>(paces[g].size()), format) << " |";
        }
        out << '\n';
    };

    header("pace");
    row(
        "first purchase", [](const Pace& p, const Run&) { return p.firstPurchase; }, Duration);
    std::size_t phases = 0;
    // The longest run decides how many phases get rows; shorter runs count as missing in the later
    // ones.
    for (const auto& ps : paces)
        for (const Pace& p : ps) phases = std::max(phases, p.phases.size());
    for (std::size_t i = 0; i < phases; ++i) {
        // Null for a run that ended before this phase, which the rows below turn into -1.
        auto at = [i](const Pace& p) { return i < p.phases.size() ? &p.phases[i] : nullptr; };
        const std::string name = PhaseName(i);
        row(
            name + ": purchases", [at](const Pace& p, const Run&) { return at(p) ? at(p)->purchases : -1.0; },
            Count);
        row(
            name + ": median gap",
            [at](const Pace& p, const Run&) { return at(p) ? at(p)->medianGap : -1.0; }, Duration);
        row(
            name + ": longest wait",
            [at](const Pace& p, const Run&) { return at(p) ? at(p)->longestGap : -1.0; }, Duration);
    }
    // Starts at 1, so no level rows are written when no run got past the first. The last key of
    // levelAt is the highest level of that run.
    int levels = 1;
    for (const auto& ps : paces)
        for (const Pace& p : ps)
            if (!p.levelAt.empty()) levels = std::max(levels, p.levelAt.rbegin()->first);
    // Levels repeat in rounds of four, so from 5 on the name also gives the level within the
    // round: 5 is level 1 again and 7 is level 3.
    for (int n = 2; n <= levels; ++n)
        row(
            n <= 4 ? "level " + std::to_string(n) + " reached"
                   : "level " + std::to_string(n) + " reached (again level " +
                         std::to_string((n - 1) % 4 + 1) + ")",
            [n](const Pace& p, const Run&) { return p.levelAt.count(n) ? p.levelAt.at(n) : -1.0; }, Duration);
    row(
        "purchases", [](const Pace& p, const Run&) { return static_cast<double>(p.purchases); }, Count);
    row(
        "videos watched", [](const Pace& p, const Run&) { return static_cast<double>(p.videos); }, Count);
    row(
        "lifetime earnings", [](const Pace& p, const Run&) { return p.lifetime; }, Money);
    row(
        "played", [](const Pace& p, const Run&) { return p.end; }, Duration);
    // 7200 s of play in 60 s of wall time shows as "120x". The check for a positive wall_s also
    // avoids dividing by zero.
    row(
        "simulated per real second",
        [](const Pace& p, const Run& r) { return r.Info("wall_s") > 0 ? p.end / r.Info("wall_s") : -1.0; },
        Times);
    row(
        "memory at start", [](const Pace&, const Run& r) { return r.Info("rss_start_kb", -1); }, Megabytes);
    row(
        "memory at end", [](const Pace&, const Run& r) { return r.Info("rss_end_kb", -1); }, Megabytes);

    // Time to each seal, per level.
    std::map<int, std::set<int>> seals;
    // Gathers the seal values seen in at least one run, so the groups share the same rows and one
    // that didn't get there shows "never".
    for (const auto& ps : paces)
        for (const Pace& p : ps)
            for (const auto& [level, at] : p.sealAt)
                for (const auto& [v, t] : at) seals[level].insert(v);
    // The map and set are sorted, so the tables go by level and their rows by rising seal value.
    for (const auto& [level, values] : seals) {
        out << "\nHighest seal on level " << level << ", first reached at:\n\n";
        header("seal");
        for (int v : values)
            row(
                std::to_string(v),
                [level, v](const Pace& p, const Run&) {
                    // Uses find because the pace is const and either the level or the value may be
                    // absent; both cases give -1, a missing figure.
                    auto l = p.sealAt.find(level);
                    if (l == p.sealAt.end()) return -1.0;
                    auto s = l->second.find(v);
                    return s == l->second.end() ? -1.0 : s->second;
                },
                Duration);
    }
    return out.str();
}

namespace {

// Points of one chart line; x and y are filled together and have equal length.
struct Aggregate {
    std::vector<double> x, y;
};

// The median over the runs of one column, sample by sample (as long as the shortest run).
Aggregate MedianColumn(const std::vector<const Run*>& runs, const std::string& column, double unit) {
    Aggregate a;
    std::vector<std::vector<double>> cols, times;
    std::size_t n = SIZE_MAX;
    for (const Run* r : runs) {
        cols.push_back(r->Column(column));
        times.push_back(r->Column("time_s"));
        // A run without the column brings n down to 0, so the whole group then gets an empty line.
        n = std::min(n, std::min(cols.back().size(), times.back().size()));
    }
    if (runs.empty() || n == SIZE_MAX) return a;
    for (std::size_t i = 0; i < n; ++i) {
        std::vector<double> v;
        for (const auto& c : cols) v.push_back(c[i]);
        // Samples are paired by index and the times come from the first run, so the runs of a
        // group should be sampled at the same moments.
        a.x.push_back(times[0][i] / unit);
        a.y.push_back(Median(v));
    }
    return a;
}

// Purchases per minute in bins of `bin` seconds, the median over the runs.
Aggregate PurchaseRate(const std::vector<const Run*>& runs, double end, double bin, double unit) {
    Aggregate a;
    const std::size_t bins = static_cast<std::size_t>(std::ceil(end / bin));
    // A run that ended before others keeps zeros in its later bins, and these count in the median.
    std::vector<std::vector<double>> counts(runs.size(), std::vector<double>(bins, 0));
    for (std::size_t k = 0; k < runs.size(); ++k)
        for (const RunEvent& e : runs[k]->events)
            if (e.event == "purchase" && e.t < end) counts[k][static_cast<std::size_t>(e.t / bin)] += 1;
    for (std::size_t b = 0; b < bins; ++b) {
        std::vector<double> v;
        // Scales the count in a bin to a minute: 8 purchases in a 240 s bin are 2 per minute.
        for (const auto& c : counts) v.push_back(c[b] * 60.0 / bin);
        // Places the point at the middle of its bin: the first 240 s bin sits at 2 on an axis in
        // minutes.
        a.x.push_back((static_cast<double>(b) + 0.5) * bin / unit);
        a.y.push_back(Median(v));
    }
    return a;
}

}  // namespace

// The longest run sets the time axis for the charts together: its unit, its label and the width of
// the purchase bins.
bool WriteCharts(const std::vector<Run>& runs, const std::string& dir, std::string& why) {
    const auto groups = ByLabel(runs);
    double end = 0;
    for (const Run& r : runs) {
        const auto t = r.Column("time_s");
        if (!t.empty()) end = std::max(end, t.back());
    }
    // Past three hours the axis counts hours. Times are divided by `unit` before plotting, so
    // marks have to be given in that unit as well.
    const bool hours = end > 3 * 3600.0;
    const double unit = hours ? 3600.0 : 60.0;
    const std::string timeLabel = hours ? "hours of play" : "minutes of play";
    std::string seeds;
    {
        std::set<std::string> s;
        // Counts different seeds, not runs: two strategies played on the same three seeds read
        // "median of 3 seeds". Runs without a seed share the one entry "?".
        for (const Run& r : runs) s.insert(r.info.count("seed") ? r.info.at("seed") : "?");
        seeds = s.size() == 1 ? "seed " + *s.begin() : "median of " + std::to_string(s.size()) + " seeds";
    }

    auto chart = [&](const std::string& title, const std::string& yLabel, bool logY) {
        plot::Chart c;
        c.title = title;
        c.yLabel = yLabel + " (" + seeds + ")";
        c.xLabel = timeLabel;
        c.logY = logY;
        return c;
    };
    // The two money charts use a log axis, which leaves out values at or below 0, such as an empty
    // wallet.
    plot::Chart money = chart("Money in the wallet", "money", true);
    plot::Chart lifetime = chart("Lifetime earnings", "lifetime earnings", true);
    plot::Chart level = chart("Level reached", "level (5 and on: round two)", false);
    plot::Chart rate = chart("Purchases per minute", "purchases per minute", false);
    plot::Chart memory = chart("Resident memory of the run", "MB", false);
    money.yPrefix = lifetime.yPrefix = "$";
    // Bins are at least a minute wide and grow so that about 90 cover the run. Six hours give 240
    // s bins, and the title then says "in 4.0 min bins".
    const double bin = std::max(60.0, end / 90.0);
    rate.title += hours ? " (in " + Duration(bin) + " bins)" : "";
    int colour = 0;
    for (const auto& [label, rs] : groups) {
        // The colour is picked once per label, so a label looks the same in each chart.
        const plot::Rgb c = plot::Palette(colour++);
        auto add = [&](plot::Chart& ch, Aggregate a, bool steps) {
            plot::Line l;
            l.name = label;
            l.color = c;
            l.x = std::move(a.x);
            l.y = std::move(a.y);
            l.steps = steps;
            ch.lines.push_back(std::move(l));
        };
        add(money, MedianColumn(rs, "money", unit), false);
        add(lifetime, MedianColumn(rs, "lifetime", unit), false);
        // Drawn as steps, because a level holds until the next one is reached and a sloped line
        // would show levels in between.
        add(level, MedianColumn(rs, "real_level", unit), true);
        add(rate, PurchaseRate(rs, end, bin, unit), false);
        Aggregate rss = MedianColumn(rs, "rss_kb", unit);
        for (double& kb : rss.y) kb /= 1024.0;
        if (!rss.y.empty()) add(memory, std::move(rss), false);
    }
    // The mark positions are in minutes, so they are set only when the axis is too. A mark later
    // than the longest run is left out.
    if (!hours)
        for (double m : {10.0, 15.0, 25.0, 60.0})
            if (m * 60 <= end) {
                level.marks.push_back({m, plot::TickLabel(m)});  // the axis says minutes
                if (m == 10.0) rate.marks.push_back({m, "10 min"});
            }
    // Stops at the first chart that can't be written, with the reason from plot::Write in `why`;
    // charts written before it stay on disk.
    for (auto& [name, ch] : std::vector<std::pair<std::string, plot::Chart*>>{{"money.png", &money},
                                                                              {"lifetime.png", &lifetime},
                                                                              {"level.png", &level},
                                                                              {"purchases.png", &rate}})
        if (!plot::Write(*ch, dir + "/" + name, 960, 540, why)) return false;
    return true;
}

}  // namespace bot
