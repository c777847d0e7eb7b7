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
    bool freshData = false;  // wipe the data directory first (tests)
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
    std::string ads;    // "", "none" or "all"
    std::string error;  // set when the arguments are bad
};

CommandLine Parse(const std::vector<std::string>& args);
// --data-dir, else $XDG_DATA_HOME/mintline, else ~/.local/share/mintline.
std::string DefaultDataDir();
int Main(int argc, char** argv);

}  // namespace app
