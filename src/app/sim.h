// `mintline sim`: the balance simulator. The autoplay bot plays fresh installs headless, as fast
// as the game runs, each run in a child process of its own (several at once), each writing its
// time series and events; then the report: summary.md and the charts.
//
//   mintline sim --bot greedy,idle --bot-ads no,yes --hours 1 --seed 1-3 --out DIR [--jobs 4]
//                [--start-level N]
//
// DIR/runs/<strategy>[-ads]-s<seed>/ holds series.csv, events.csv, run.txt and the game's data
// directory; DIR/summary.md and DIR/*.png the report. A progress bar runs on the terminal.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace sim {

struct Plan {
    std::vector<std::string> strategies;
    std::vector<bool> ads;
    std::vector<unsigned long long> seeds;
    double hours = 1;
    std::string out;
    int jobs = 4;
    int fps = 120;
    std::string assets;
    int startLevel = 1;       // --start-level: the runs begin as a player arrives on this level
    bool child = false;       // one run in this process (the parent starts these)
    bool reportOnly = false;  // --report: the summary and charts of the runs already in `out`
    std::string error;        // "help" for --help
};

// Parses the arguments after "sim".
Plan Parse(const std::vector<std::string>& args);
std::string HelpText();
// Seeds from "1,2,5-7".
bool ParseSeeds(const std::string& text, std::vector<unsigned long long>& out);

int Main(const std::vector<std::string>& args);

// The physics layers a run parks (physics::SetParkedLayers): no frame is drawn, and the notes cut
// loose or falling into the cash box touch nothing the game reads (notes collide with the static
// scene only, and the line's triggers heed blank paper and the stacks' leaders alone), so they
// stay where they came loose until their pool takes them back. Leaders are simulated: their fall
// into the cash box credits their stack.
std::uint32_t ParkedLayers();

}  // namespace sim
