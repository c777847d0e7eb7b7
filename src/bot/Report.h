// The simulator's report: the runs' files read back (series.csv, events.csv, run.txt), the pace
// figures of each run (time to the first purchase, the gaps between purchases by phase, the time
// to each level and to each seal of a level), the summary table over all runs (medians over the
// seeds of a strategy) and the charts (one line per strategy).
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace bot {

struct RunEvent {
    double t = 0;
    int level = 1;
    std::string event, what;  // purchase/video/level/seal and its detail
    std::int64_t price = 0;
};

struct Run {
    std::string dir;
    std::map<std::string, std::string> info;  // run.txt: label, strategy, ads, seed, hours, rss ...
    std::vector<std::string> columns;         // of series.csv
    std::vector<std::vector<double>> rows;
    std::vector<RunEvent> events;

    std::string Label() const;
    double Info(const std::string& key, double fallback = 0) const;
    // The series column by name (empty when absent).
    std::vector<double> Column(const std::string& name) const;
};

// Reads a run's folder; false with the reason.
bool ReadRun(const std::string& dir, Run& run, std::string& why);
// Writes run.txt (key=value lines).
bool WriteRunInfo(const std::string& dir, const std::map<std::string, std::string>& info, std::string& why);

// The pace of one run.
struct Pace {
    double firstPurchase = -1;  // seconds; -1: none
    struct Phase {
        double from, to;  // seconds
        int purchases = 0;
        double medianGap = -1, longestGap = -1;  // -1: fewer than two purchases to measure
    };
    std::vector<Phase> phases;
    std::map<int, double> levelAt;                // real level n first reached (seconds)
    std::map<int, std::map<int, double>> sealAt;  // level -> seal -> first time it was the highest
    int purchases = 0, videos = 0;
    double lifetime = 0, end = 0;
};
// Phases: the first minute, to 10 min, to 30 min, to 1 h, to 3 h, the rest.
Pace Measure(const Run& run);

// The longest wait between purchases within [from, to) (from the start of the window to the
// first purchase and from the last to its end included); `to` past the run ends it there.
double LongestWait(const std::vector<double>& purchaseTimes, double from, double to);

// "8.2 s", "3.5 min", "2.1 h"; "-" for a negative time.
std::string Duration(double seconds);

// The summary over every run as a Markdown document.
std::string SummaryTable(const std::vector<Run>& runs);
// The charts into `dir` (money.png, lifetime.png, level.png, purchases.png, and memory.png when the
// runs recorded it); false with why.
bool WriteCharts(const std::vector<Run>& runs, const std::string& dir, std::string& why);

}  // namespace bot
