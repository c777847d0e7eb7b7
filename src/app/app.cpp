// Start-up of the executable: parses options, prepares the data directory, starts the engine
// and runs the chosen mode.
#include "app/app.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <unistd.h>

#include "engine/console/commands.h"
#include "engine/render/renderer.h"
#include "engine/runtime.h"
#include "engine/window/window.h"
#include "platform/application.h"
#include "platform/engine.h"
#include "platform/scene.h"
#include "services/services.h"

namespace app {

namespace {
const char* kUsage =
    "usage: mintline [--headless] [--script FILE|-] [--windowed WxH] [--screenshot FILE --after SECONDS]\n"
    "                [--data-dir DIR] [--fresh-data] [--seed N] [--fps N] [--assets DIR] [--quiet]\n"
    "                [--sdk never|DELAY] [--remote KEY=VALUE]... [--ads none|all]\n";

bool ParseNumber(const std::string& s, long long& out) { return reflect::ParseInt(s, out); }

// "720x1280" -> 720, 1280 (each 16 to 16384).
bool ParseSize(const std::string& s, int& w, int& h) {
    std::size_t x = s.find_first_of("xX");
    long long a, b;
    if (x == std::string::npos || !ParseNumber(s.substr(0, x), a) || !ParseNumber(s.substr(x + 1), b))
        return false;
    if (a < 16 || b < 16 || a > 16384 || b > 16384) return false;
    w = static_cast<int>(a);
    h = static_cast<int>(b);
    return true;
}
}  // namespace

CommandLine Parse(const std::vector<std::string>& args) {
    CommandLine c;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& into) {
            if (i + 1 >= args.size()) {
                c.error = a + " needs a value";
                return false;
            }
            into = args[++i];
            return true;
        };
        std::string v;
        long long n;
        if (a == "--headless")
            c.headless = true;
        else if (a == "--quiet")
            c.quiet = true;
        else if (a == "--fresh-data")
            c.freshData = true;
        else if (a == "--script") {
            if (!value(c.script)) break;
            c.headless = true;
        } else if (a == "--data-dir") {
            if (!value(c.dataDir)) break;
        } else if (a == "--assets") {
            if (!value(c.assetDir)) break;
        } else if (a == "--seed") {
            if (!value(v)) break;
            if (!ParseNumber(v, n) || n < 0) {
                c.error = "--seed needs a non-negative integer";
                break;
            }
            c.seed = static_cast<std::uint64_t>(n);
        } else if (a == "--fps") {
            if (!value(v)) break;
            if (!ParseNumber(v, n) || n < 1 || n > 1000) {
                c.error = "--fps needs an integer from 1 to 1000";
                break;
            }
            c.fps = static_cast<int>(n);
        } else if (a == "--windowed") {
            if (!value(v)) break;
            if (!ParseSize(v, c.width, c.height)) {
                c.error = "--windowed needs WxH, each from 16 to 16384";
                break;
            }
            c.windowed = true;
        } else if (a == "--screenshot") {
            if (!value(c.screenshot)) break;
        } else if (a == "--after") {
            if (!value(v)) break;
            double s = 0;
            if (!reflect::ParseDouble(v, s) || s < 0 || s > 86400) {
                c.error = "--after needs seconds from 0 to 86400";
                break;
            }
            c.after = s;
        } else if (a == "--sdk") {
            if (!value(v)) break;
            double s = 0;
            if (v == "never")
                s = -1;
            else if (!reflect::ParseDouble(v, s) || s < 0 || s > 86400) {
                c.error = "--sdk needs never or seconds from 0 to 86400";
                break;
            }
            c.sdkGiven = true;
            c.sdkDelay = s;
        } else if (a == "--remote") {
            if (!value(v)) break;
            std::size_t eq = v.find('=');
            if (eq == 0 || eq == std::string::npos || !ParseNumber(v.substr(eq + 1), n) || n < INT32_MIN ||
                n > INT32_MAX) {
                c.error = "--remote needs KEY=VALUE with an integer value";
                break;
            }
            c.remote.emplace_back(v.substr(0, eq), static_cast<int>(n));
        } else if (a == "--ads") {
            if (!value(v)) break;
            if (v != "none" && v != "all") {
                c.error = "--ads needs none or all";
                break;
            }
            c.ads = v;
        } else if (a == "--help" || a == "-h") {
            c.error = "help";
            break;
        } else {
            c.error = "unknown option " + a;
            break;
        }
    }
    if (c.error.empty() && !c.screenshot.empty() && !c.script.empty())
        c.error = "--screenshot does not go with --script";
    if (c.dataDir.empty() && c.error.empty()) c.dataDir = DefaultDataDir();
    return c;
}

std::string DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/mintline";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/mintline";
    return ".mintline";
}

namespace {
int RunScript(const CommandLine& c) {
    console::Interpreter in = console::MakeInterpreter();
    if (c.script == "-") return in.RunScript(std::cin, std::cout);
    std::ifstream file(c.script);
    if (!file) {
        std::cout << "ERROR 0: cannot open script " << c.script << "\n";
        return 2;
    }
    return in.RunScript(file, std::cout);
}

int RunInteractive() {
    console::Interpreter in = console::MakeInterpreter();
    bool tty = isatty(STDIN_FILENO);
    std::cout << "mintline (headless): the console drives the game.\n"
                 "Type 'help' for commands, 'run SECONDS' to let the game run; end with Ctrl-D.\n";
    std::string line;
    int number = 0;
    while (true) {
        if (tty) std::cout << "> " << std::flush;
        if (!std::getline(std::cin, line)) break;
        std::string out = in.Execute(line, ++number);
        if (!out.empty()) std::cout << out << "\n";
    }
    return in.ExitCode();
}
// The first scene to show: build index 0 when registered, else the demo.
void LoadFirstScene() {
    if (SceneManager::Exists(0))
        SceneManager::LoadScene(0);
    else if (SceneManager::Exists("Demo"))
        SceneManager::LoadScene("Demo");
}

// --screenshot: headless fixed steps for --after seconds, then one offscreen frame to a PNG.
int RunScreenshot(const CommandLine& c) {
    Screen::SetSize(c.width, c.height);
    LoadFirstScene();
    engine::RunFrames(1);  // the scene load happens at the end of the first frame
    engine::RunSeconds(c.after);
    std::string why;
    if (!engine::render::Screenshot(c.screenshot, c.width, c.height, why)) {
        std::cerr << "mintline: screenshot failed: " << why << "\n";
        return 1;
    }
    if (!c.quiet) Log::Info("mintline: screenshot " + c.screenshot);
    return 0;
}

int RunWindow(const CommandLine& c) {
    engine::window::Options w;
    w.width = c.width;
    w.height = c.height;
    w.screenshotDir = c.dataDir;
    int status = engine::window::Run(w);
    if (status != 0) {
        std::cerr << "mintline: no window (see the log); the console drives the game instead.\n";
        return RunInteractive();
    }
    return 0;
}
}  // namespace

int Main(int argc, char** argv) {
    CommandLine c = Parse(std::vector<std::string>(argv + 1, argv + argc));
    if (c.error == "help") {
        std::cout << kUsage;
        return 0;
    }
    if (!c.error.empty()) {
        std::cerr << "mintline: " << c.error << "\n" << kUsage;
        return 2;
    }
    if (c.freshData) {
        std::error_code ec;
        std::filesystem::remove_all(c.dataDir, ec);
    }
    engine::Options o;
    o.dataDir = c.dataDir;
    o.assetDir = c.assetDir;
    o.seed = c.seed;
    o.quiet = c.quiet;
    o.headlessStep = 1.0 / c.fps;
    engine::Init(o);
    services::Config sc = services::LoadSettings(c.dataDir);
    if (c.sdkGiven) sc.sdkReadyDelay = c.sdkDelay;
    for (const auto& [key, value] : c.remote) sc.remote[key] = value;
    if (!c.ads.empty()) sc.fillRewarded = sc.fillInterstitial = sc.fillBanner = c.ads == "all";
    services::Configure(sc);
    if (!c.quiet) Log::Info("mintline: data in " + c.dataDir + ", seed " + std::to_string(Random::seed()));
    int status = !c.script.empty()       ? RunScript(c)
                 : !c.screenshot.empty() ? RunScreenshot(c)
                 : c.headless            ? RunInteractive()
                                         : RunWindow(c);
    engine::Shutdown();
    return status;
}

}  // namespace app
