// The mintline executable: command-line options, data directory, and the run modes: the window
// (default), headless script, headless interactive console, and offscreen screenshots.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace app {

struct CommandLine {
    bool headless = false;
    bool quiet = false;
    bool freshData = false;  // clear the game's own files from the data directory first (tests)
    std::string script;      // "-" reads standard input
    std::string dataDir;
    std::string assetDir;
    std::uint64_t seed = 0;
    int fps = 120;
    int width = 720, height = 1280;  // --windowed WxH: window size, also the screenshot size
    bool windowed = false;           // --windowed given
    std::string screenshot;          // --screenshot FILE: render offscreen, write a PNG, exit
    double after = 0;                // --after SECONDS of headless game before the screenshot
    // Service stand-ins (over services.json): --sdk never|DELAY, --remote KEY=VALUE, --ads none|all.
    bool sdkGiven = false;
    double sdkDelay = 0.3;  // real seconds until the publisher is ready; negative: never
    std::vector<std::pair<std::string, int>> remote;
    std::string ads;      // "", "none" or "all"
    std::string bot;      // --bot STRATEGY: the autoplay bot plays ("" none)
    bool botAds = false;  // --bot-ads yes: it watches rewarded videos
    std::string error;    // set when the arguments are bad; "help" for --help
};

CommandLine Parse(const std::vector<std::string>& args);
// The text --help prints: every option with what it does.
std::string HelpText();
// --data-dir, else $XDG_DATA_HOME/mintline, else ~/.local/share/mintline.
std::string DefaultDataDir();

// --fresh-data: removes the files the game makes in `dir` (its preference store with companions
// and moved-aside copies, log files, clock, analytics, screenshots, persistent/) and keeps
// services.json. A folder holding anything else is left untouched: false, with `why` naming it.
// A missing folder is fine.
bool ClearDataDir(const std::string& dir, std::string& why);

// Exit status of a headless run whose last state could not be written (after 1 and 2 of scripts).
constexpr int kExitNotSaved = 3;

int Main(int argc, char** argv);

// The first scene to show: build index 0 when registered, else the demo.
void LoadFirstScene();

}  // namespace app
