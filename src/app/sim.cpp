// `mintline sim`: the parent lays out the runs, starts one child process per run (at most --jobs
// at once), draws the progress bar from the children's progress files, then reads every run back
// and writes the summary and the charts. A child plays one fresh install with the bot.
#include "app/sim.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <thread>

#include "app/app.h"
#include "bot/Arrival.h"
#include "bot/Autoplay.h"
#include "bot/Recorder.h"
#include "bot/Report.h"
#include "engine/physics/world.h"
#include "engine/runtime.h"
#include "line/Dollor.h"
#include "platform/engine.h"
#include "services/services.h"

namespace sim {

namespace fs = std::filesystem;

namespace {

constexpr double kSampleEvery = 5.0;  // seconds of play between rows of series.csv

// Empty parts are dropped: "a,,b," gives "a" and "b", and an empty text gives an empty list, which
// the callers report as a missing value.
std::vector<std::string> SplitList(const std::string& text) {
    std::vector<std::string> out;
    std::size_t from = 0;
    while (from <= text.size()) {
        const std::size_t comma = text.find(',', from);
        const std::size_t end = comma == std::string::npos ? text.size() : comma;
        if (end > from) out.push_back(text.substr(from, end - from));
        if (comma == std::string::npos) break;
        from = comma + 1;
    }
    return out;
}

// The whole text must be digits. from_chars skips no blanks, takes no sign and reports overflow,
// and the end test refuses leftovers such as "7x".
bool ParseUnsigned(const std::string& s, unsigned long long& v) {
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc() && p == s.data() + s.size();
}

std::string Label(const std::string& strategy, bool ads) { return strategy + (ads ? "+videos" : ""); }

// Parent and child each build this path from their own Plan, and it is where they meet: the parent
// reads the progress and the results that the child writes there. Strategy "greedy" with videos
// and seed 3 gives OUT/runs/greedy-ads-s3. A setting missing from the name, such as the start
// level, does not separate two runs.
std::string RunDir(const Plan& p, const std::string& strategy, bool ads, unsigned long long seed) {
    return p.out + "/runs/" + strategy + (ads ? "-ads" : "") + "-s" + std::to_string(seed);
}

// Resident memory of this process in kB (0 when unknown).
long RssKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    // The line looks like "VmRSS:   1234 kB": skipping six characters passes the label, and atol
    // skips the blanks and stops at the unit. Where /proc is absent the loop does not run and the
    // result is 0.
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

}  // namespace

// One bit for each of the two layers, as << binds tighter than |. Layers numbered 3 and 5, say,
// would give 8 + 32 = 40.
std::uint32_t ParkedLayers() { return 1u << Dollor::kLayerLine | 1u << Dollor::kLayerFalling; }

namespace {

// --start-level N: the save a player has on arriving at level N, written before the first scene.
bool StartAtLevel(const Plan& p) {
    // Level 1 is simply a fresh install, so there is nothing to prepare.
    if (p.startLevel <= 1) return true;
    std::string why;
    if (bot::ArriveAtLevel(p.startLevel, why)) return true;
    std::cerr << "mintline sim: " << why << "\n";
    return false;
}

// One run in this process.
int RunChild(const Plan& p) {
    // Parse has refused unknown strategies and insists on exactly one strategy, video choice and
    // seed for a child, so the pointer is set and front() has an element.
    const bot::Strategy* strategy = bot::FindStrategy(p.strategies.front());
    const bool ads = p.ads.front();
    const unsigned long long seed = p.seeds.front();
    const std::string dir = RunDir(p, strategy->name, ads, seed);
    std::error_code ec;
    // An earlier run with the same name may have left a save here, and the bot would carry on from
    // it instead of starting fresh.
    fs::remove_all(dir, ec);
    fs::create_directories(dir + "/data", ec);

    engine::Options o;
    o.dataDir = dir + "/data";
    o.assetDir = p.assets;
    o.seed = seed;
    o.quiet = true;
    o.headlessStep = 1.0 / p.fps;
    engine::Init(o);
    services::Config sc = services::LoadSettings(o.dataDir);
    // Overrides the loaded settings so that ads are filled in each run; whether videos are watched
    // then depends on the bot's option alone.
    sc.fillRewarded = sc.fillInterstitial = sc.fillBanner = true;
    services::Configure(sc);
    physics::SetParkedLayers(ParkedLayers());
    // The order matters: the engine has to be up, and the save has to be in place before the first
    // scene loads and reads it.
    if (!StartAtLevel(p)) return 2;
    app::LoadFirstScene();
    // The scene load completes at the end of this frame, so the bot begins with the scene present.
    engine::RunFrames(1);

    bot::Options bo;
    bo.strategy = strategy;
    bo.ads = ads;
    bo.seed = seed;
    bot::Autoplay* player = bot::Autoplay::Begin(bo);
    bot::Recorder rec;
    std::string why;
    if (!rec.Open(dir, why)) {
        std::cerr << "mintline sim: " << why << "\n";
        return 2;
    }
    rec.Attach(player);

    const long rssStart = RssKb();
    const auto wallStart = std::chrono::steady_clock::now();
    const double end = p.hours * 3600.0;
    // Play time is counted from here in game time, which leaves out the start-up frame. The clock
    // of the machine is used only for wall_s.
    const double t0 = Time::unscaledTime();
    double played = 0;
    int sinceProgress = 0;
    rec.Sample(0, rssStart);
    // Rounds to a whole number of equal steps that together fill the run. One hour gives 720 steps
    // of 5 seconds; 12 seconds gives 2.4, rounded to 2 steps of 6 seconds. The lower limit of 1
    // serves runs shorter than 2.5 seconds, which would round to 0.
    const long samples = std::max(1L, std::lround(end / kSampleEvery));
    for (long k = 1; k <= samples; ++k) {
        engine::RunSeconds(end / static_cast<double>(samples));
        // Read from the game clock instead of multiplied out, since whole frames need not add up
        // to exactly the time asked for.
        played = Time::unscaledTime() - t0;
        // A replaced bot must be attached again, or the recorder would go on watching the old one.
        // The new pointer may be null, which is why the counters below are read with a check.
        if (bot::Autoplay::instance != player) {  // a scene load cannot take it, but be sure
            player = bot::Autoplay::instance;
            rec.Attach(player);
        }
        rec.Poll(played);
        rec.Sample(played, RssKb());
        // With 5-second samples this writes about once per minute of play. Truncating keeps a
        // single number in the file, which is what Progress reads.
        if (++sinceProgress >= 12) {
            sinceProgress = 0;
            std::ofstream(dir + "/progress", std::ios::trunc) << played / end << "\n";
        }
    }
    // Taken before the files are closed and written, so that wall_s measures the play alone.
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    const long rssEnd = RssKb();
    rec.Close();
    std::ofstream(dir + "/progress", std::ios::trunc) << 1.0 << "\n";

    // Has to be filled before Autoplay::End, while the bot's counters can still be read.
    std::map<std::string, std::string> info{{"label", Label(strategy->name, ads)},
                                            {"strategy", strategy->name},
                                            {"ads", ads ? "yes" : "no"},
                                            {"seed", std::to_string(seed)},
                                            {"hours", std::to_string(p.hours)},
                                            {"fps", std::to_string(p.fps)},
                                            {"start_level", std::to_string(p.startLevel)},
                                            {"wall_s", std::to_string(wall)},
                                            {"rss_start_kb", std::to_string(rssStart)},
                                            {"rss_end_kb", std::to_string(rssEnd)},
                                            {"purchases", std::to_string(player ? player->purchases : 0)},
                                            {"taps", std::to_string(player ? player->taps : 0)}};
    bot::Autoplay::End();
    if (!bot::WriteRunInfo(dir, info, why)) {
        std::cerr << "mintline sim: " << why << "\n";
        return 2;
    }
    // A final state that cannot be saved fails the run: the parent sees status 2, and Report
    // leaves the run out.
    return engine::Shutdown() ? 0 : 2;
}

// A file that is missing, or caught empty while being rewritten, reads as 0. The clamp takes care
// of a run that overshoots its time slightly, such as 1.001.
double Progress(const std::string& dir) {
    std::ifstream in(dir + "/progress");
    double v = 0;
    in >> v;
    return std::clamp(v, 0.0, 1.0);
}

// `done` must lie between 0 and 1, as it sets the length of the bar: 0.5 gives 20 '#' and the
// resize adds 20 dots. The carriage return redraws over the same line, and without a newline the
// flush is needed to show it.
void DrawBar(double done, int running, int finished, int total) {
    constexpr int kWidth = 40;
    const int full = static_cast<int>(done * kWidth);
    std::string bar(static_cast<std::size_t>(full), '#');
    bar.resize(kWidth, '.');
    std::fprintf(stderr, "\r[%s] %3.0f%%  %d of %d runs done, %d running ", bar.c_str(), done * 100, finished,
                 total, running);
    std::fflush(stderr);
}

// A job moves from waiting (pid -1, status -1) to running (pid set, status still -1) to ended
// (status 0 or more). The progress bar and Report tell the stages apart by these two fields.
struct Job {
    std::vector<std::string> args;
    std::string dir;
    pid_t pid = -1;
    int status = -1;
};

int Report(const Plan& p, const std::vector<Job>& jobs);

// The runs already in DIR/runs, in name order.
int ReportOnly(const Plan& p) {
    std::vector<Job> jobs;
    std::error_code ec;
    // A folder that is missing gives an empty loop instead of an exception, and so ends in the
    // message about no runs.
    for (const fs::directory_entry& e : fs::directory_iterator(p.out + "/runs", ec))
        if (e.is_directory()) {
            Job j;
            j.dir = e.path().string();
            j.status = 0;
            jobs.push_back(std::move(j));
        }
    if (jobs.empty()) {
        std::cerr << "mintline sim: no runs in " << p.out << "/runs\n";
        return 2;
    }
    // Directory iteration has no fixed order; sorting makes repeated reports list the runs alike.
    std::sort(jobs.begin(), jobs.end(), [](const Job& a, const Job& b) { return a.dir < b.dir; });
    return Report(p, jobs);
}

// Makes one job for each combination, so two strategies, both video choices and seeds 1-3 give 2 x
// 2 x 3 = 12. The loop below then fills the free places, collects one ended child, and sleeps only
// when there was none to collect.
int RunParent(const Plan& p) {
    std::vector<Job> jobs;
    for (const std::string& s : p.strategies)
        for (bool a : p.ads)
            for (unsigned long long seed : p.seeds) {
                Job j;
                j.dir = RunDir(p, s, a, seed);
                // These arguments go through Parse again in the child, so they must lead to the
                // same RunDir. An option that affects the play has to be passed on here, or the
                // children run with its default.
                j.args = {"sim",       "--child",
                          "--bot",     s,
                          "--bot-ads", a ? "yes" : "no",
                          "--seed",    std::to_string(seed),
                          "--hours",   std::to_string(p.hours),
                          "--out",     p.out,
                          "--fps",     std::to_string(p.fps)};
                if (!p.assets.empty()) j.args.insert(j.args.end(), {"--assets", p.assets});
                if (p.startLevel > 1)
                    j.args.insert(j.args.end(), {"--start-level", std::to_string(p.startLevel)});
                jobs.push_back(std::move(j));
            }
    std::error_code ec;
    fs::create_directories(p.out + "/runs", ec);
    // The link names the running executable itself, so the children start the same program
    // whatever the current directory or PATH.
    const std::string self = fs::read_symlink("/proc/self/exe", ec).string();
    if (ec) {
        std::cerr << "mintline sim: cannot find its own executable\n";
        return 2;
    }
    std::size_t next = 0;
    int running = 0, finished = 0;
    const int total = static_cast<int>(jobs.size());
    const bool bar = isatty(STDERR_FILENO);
    while (finished < total) {
        while (running < p.jobs && next < jobs.size()) {
            Job& j = jobs[next++];
            // A file left by an earlier run would show this one as complete until the child clears
            // its folder.
            fs::remove(j.dir + "/progress", ec);
            // execv wants pointers to writable characters and a null at the end. The strings
            // belong to `name` and the job, which both outlive the call. Everything is built
            // before the fork, so the child has nothing left to do but execv.
            std::vector<char*> argv;
            std::string name = self;
            argv.push_back(name.data());
            for (std::string& a : j.args) argv.push_back(a.data());
            argv.push_back(nullptr);
            const pid_t pid = fork();
            if (pid == 0) {
                execv(self.c_str(), argv.data());
                // Reached only when execv fails. _exit leaves without flushing the stream buffers
                // copied from the parent or running its destructors, and 127 marks the run as
                // failed.
                _exit(127);
            }
            if (pid < 0) {
                std::cerr << "mintline sim: cannot start a run\n";
                return 2;
            }
            j.pid = pid;
            ++running;
        }
        int status = 0;
        // Asks for any ended child without waiting; 0 means that all are still running, so the bar
        // can be redrawn in between.
        const pid_t done = waitpid(-1, &status, WNOHANG);
        if (done > 0) {
            // A child ended by a signal has no exit code and gets 128, so Report counts it as
            // failed.
            for (Job& j : jobs)
                if (j.pid == done) j.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
            --running;
            ++finished;
            // Goes back at once, without the sleep, to refill the free place or collect another
            // ended child.
            continue;
        }
        if (bar) {
            double sum = 0;
            // An ended run counts as 1 even if it failed, a running one by its progress file and a
            // waiting one as 0. Of four runs, one ended and one half done give 1.5 / 4, shown as
            // 38%.
            for (const Job& j : jobs) sum += j.status >= 0 ? 1.0 : j.pid > 0 ? Progress(j.dir) : 0.0;
            DrawBar(sum / total, running, finished, total);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    if (bar) {
        DrawBar(1.0, 0, total, total);
        std::fputc('\n', stderr);
    }

    return Report(p, jobs);
}

int Report(const Plan& p, const std::vector<Job>& jobs) {
    std::vector<bot::Run> runs;
    int failed = 0;
    for (const Job& j : jobs) {
        bot::Run r;
        std::string why;
        // A run with a bad status is not read at all, so `why` stays empty and the message shows
        // the status alone. A failed run is skipped and the others are still reported.
        if (j.status != 0 || !bot::ReadRun(j.dir, r, why)) {
            std::cerr << "mintline sim: run " << j.dir << " failed (status " << j.status << ")"
                      << (why.empty() ? "" : ": " + why) << "\n";
            ++failed;
            continue;
        }
        runs.push_back(std::move(r));
    }
    if (runs.empty()) return 2;
    std::string why;
    std::ofstream summary(p.out + "/summary.md", std::ios::trunc);
    summary << "# mintline sim: " << p.hours << " h per run\n\n" << bot::SummaryTable(runs);
    // The stream test catches both a summary that could not be opened and one that could not be
    // written. WriteCharts is not called then, so an empty `why` points to the summary.
    if (!summary || !bot::WriteCharts(runs, p.out, why)) {
        std::cerr << "mintline sim: " << (why.empty() ? "cannot write " + p.out + "/summary.md" : why)
                  << "\n";
        return 2;
    }
    std::cout << bot::SummaryTable(runs) << "\nmintline sim: " << runs.size() << " runs in " << p.out
              << " (summary.md, money.png, lifetime.png, level.png, purchases.png, memory.png)\n";
    // Status 1 says that the summary was written but some runs are missing from it; 2 is used
    // above when there is no usable result.
    return failed ? 1 : 0;
}

}  // namespace

// Replaces what `out` held, so the default seed does not slip in. "1,2,5-7" gives 1, 2, 5, 6, 7. A
// half-open range such as "5-" or "-5" is refused, since an empty half does not parse.
bool ParseSeeds(const std::string& text, std::vector<unsigned long long>& out) {
    out.clear();
    for (const std::string& part : SplitList(text)) {
        const std::size_t dash = part.find('-');
        unsigned long long lo = 0, hi = 0;
        if (dash == std::string::npos) {
            if (!ParseUnsigned(part, lo)) return false;
            hi = lo;
        } else if (!ParseUnsigned(part.substr(0, dash), lo) || !ParseUnsigned(part.substr(dash + 1), hi) ||
                   hi < lo || hi - lo >= 1000) {
            return false;
        }
        // Both ends are included, so the limit above allows up to 1000 seeds per range. There hi <
        // lo is tested before hi - lo, which would wrap around in unsigned arithmetic.
        for (unsigned long long s = lo; s <= hi; ++s) out.push_back(s);
    }
    return !out.empty();
}

std::string HelpText() {
    return "mintline sim --bot STRATEGY[,..] [--bot-ads no|yes[,..]] [--hours H] [--seed N[,N-M..]] --out "
           "DIR\n"
           "             [--jobs J] [--fps F] [--assets DIR] [--start-level N]\n"
           "Plays fresh installs headless with the autoplay bot, as fast as the game runs: one child "
           "process\n"
           "per strategy, video choice and seed (J at once, default 4). Strategies: " +
           bot::StrategyNames() +
           ".\n"
           "Writes DIR/runs/<run>/series.csv, events.csv and run.txt, then DIR/summary.md and the charts\n"
           "DIR/money.png, lifetime.png, level.png, purchases.png and memory.png (one line per strategy, the "
           "median of\n"
           "the seeds). --start-level N (2 to 4) begins each run as a player arrives on level N, with\n"
           "what the levels before leave. Defaults: --bot-ads no, --hours 1, --seed 1, --fps 120.\n"
           "mintline sim --report DIR writes the summary and the charts again from the runs in DIR/runs.\n";
}

Plan Parse(const std::vector<std::string>& args) {
    Plan p;
    // Defaults for a plain run; --bot-ads and --seed replace these lists rather than add to them.
    p.ads = {false};
    p.seeds = {1};
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help") {
            p.error = "help";
            return p;
        }
        // Passed by RunParent to the processes it starts; HelpText does not mention it.
        if (a == "--child") {
            p.child = true;
            continue;
        }
        // As the last argument, without a folder, --report falls through to the message about a
        // missing value.
        if (a == "--report" && i + 1 < args.size()) {
            p.reportOnly = true;
            p.out = args[++i];
            continue;
        }
        if (i + 1 >= args.size()) {
            p.error = a + " needs a value";
            return p;
        }
        const std::string& v = args[++i];
        unsigned long long n = 0;
        if (a == "--bot") {
            p.strategies = SplitList(v);
            for (const std::string& s : p.strategies)
                if (!bot::FindStrategy(s)) p.error = "no strategy '" + s + "' (" + bot::StrategyNames() + ")";
            if (p.strategies.empty()) p.error = "--bot needs a strategy";
        } else if (a == "--bot-ads") {
            // Cleared first, because otherwise "yes" would be added to the default and run both
            // choices.
            p.ads.clear();
            for (const std::string& s : SplitList(v)) {
                if (s != "yes" && s != "no") p.error = "--bot-ads takes yes, no or both";
                p.ads.push_back(s == "yes");
            }
            if (p.ads.empty()) p.error = "--bot-ads takes yes, no or both";
        } else if (a == "--hours") {
            char* end = nullptr;
            p.hours = std::strtod(v.c_str(), &end);
            // Refuses text with no number, text after the number, and values out of range. Written
            // as !(hours > 0), the test also catches NaN, which a plain hours <= 0 would let
            // through.
            if (end == v.c_str() || *end || !(p.hours > 0) || p.hours > 240)
                p.error = "--hours needs a number of hours up to 240";
        } else if (a == "--seed") {
            if (!ParseSeeds(v, p.seeds)) p.error = "--seed needs numbers or ranges, e.g. 1,2,5-7";
        } else if (a == "--out") {
            p.out = v;
        } else if (a == "--jobs") {
            if (!ParseUnsigned(v, n) || n < 1 || n > 8) p.error = "--jobs needs 1 to 8";
            // Assigned even when the check failed, but the error ends Parse below, before the
            // value can be used.
            p.jobs = static_cast<int>(n);
        } else if (a == "--fps") {
            if (!ParseUnsigned(v, n) || n < 1 || n > 1000) p.error = "--fps needs 1 to 1000";
            p.fps = static_cast<int>(n);
        } else if (a == "--assets") {
            p.assets = v;
        } else if (a == "--start-level") {
            if (!ParseUnsigned(v, n) || n < 1 || n > static_cast<unsigned long long>(bot::kArrivalLevels))
                p.error = "--start-level needs a level from 1 to " + std::to_string(bot::kArrivalLevels);
            p.startLevel = static_cast<int>(n);
        } else {
            p.error = "unknown option " + a;
        }
        if (!p.error.empty()) return p;
    }
    // Returns before the checks below, as a report needs neither a strategy nor --out: its folder
    // was stored in `out` above.
    if (p.reportOnly) {
        if (p.child || !p.strategies.empty()) p.error = "--report takes only the folder of the runs";
        return p;
    }
    if (p.strategies.empty())
        p.error = "--bot is needed";
    else if (p.out.empty())
        p.error = "--out is needed";
    else if (p.child && (p.strategies.size() != 1 || p.ads.size() != 1 || p.seeds.size() != 1))
        p.error = "a child run takes one strategy, one video choice and one seed";
    return p;
}

int Main(const std::vector<std::string>& args) {
    const Plan p = Parse(args);
    if (p.error == "help") {
        std::cout << HelpText();
        return 0;
    }
    // A bad option prints the whole help on standard error and exits with 2; --help prints it on
    // standard output with 0.
    if (!p.error.empty()) {
        std::cerr << "mintline sim: " << p.error << "\n" << HelpText();
        return 2;
    }
    return p.reportOnly ? ReportOnly(p) : p.child ? RunChild(p) : RunParent(p);
}

}  // namespace sim
