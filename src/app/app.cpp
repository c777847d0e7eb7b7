// Start-up of the executable: parses options, prepares the data directory, starts the engine
// and runs the chosen mode.
#include "app/app.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <unistd.h>

#include "app/sim.h"
#include "bot/Autoplay.h"
#include "engine/console/commands.h"
#include "engine/prefs_store.h"
#include "engine/render/renderer.h"
#include "engine/runtime.h"
#include "engine/save_notice.h"
#include "engine/window/window.h"
#include "platform/application.h"
#include "platform/engine.h"
#include "platform/scene.h"
#include "services/services.h"

namespace app {

namespace {

bool ParseNumber(const std::string& s, long long& out) { return reflect::ParseInt(s, out); }

// "720x1280" -> 720, 1280 (each 16 to 16384).
bool ParseSize(const std::string& s, int& w, int& h) {
    // Cuts at the first x, so "720x1280" gives "720" and "1280". Both halves are parsed and
    // checked before w and h are written, so a refused size leaves the caller's values as they
    // were.
    std::size_t x = s.find_first_of("xX");
    long long a, b;
    if (x == std::string::npos || !ParseNumber(s.substr(0, x), a) || !ParseNumber(s.substr(x + 1), b))
        return false;
    // Tested on the long long, before narrowing to int, so a huge number is refused instead of
    // wrapping into the range.
    if (a < 16 || b < 16 || a > 16384 || b > 16384) return false;
    w = static_cast<int>(a);
    h = static_cast<int>(b);
    return true;
}

// Takes 0 to 86400, both ends included, and writes `out` only on success; --after and --sdk share
// it.
bool ParseSeconds(const std::string& s, double& out) {
    double v = 0;
    if (!reflect::ParseDouble(s, v) || v < 0 || v > 86400) return false;
    out = v;
    return true;
}

// One option: its name, the placeholder of its value (none for a switch), what --help says, and
// what it does to the command line; `apply` returns an error text, empty when the value is good.
struct Option {
    const char* name;
    // Null marks a switch: Parse then hands `apply` an empty string. Otherwise Parse consumes the
    // next argument as the value, even if it looks like an option.
    const char* value;
    const char* help;
    std::string (*apply)(CommandLine& c, const std::string& value);
};

// Parse, Usage and HelpText all walk this one table, so an entry added here is accepted and
// documented at once, in this order. The lambdas capture nothing, which is what lets them convert
// to the plain function pointer in Option.
const Option kOptions[] = {
    {"--headless", nullptr, "run without a window; the console reads standard input (type 'help')",
     [](CommandLine& c, const std::string&) {
         c.headless = true;
         return std::string();
     }},
    {"--script", "FILE|-", "run a console script headless and exit with its status (- reads standard input)",
     [](CommandLine& c, const std::string& v) {
         c.script = v;
         // Besides describing the run, this flag lets Main turn a failed final save into the exit
         // status.
         c.headless = true;
         return std::string();
     }},
    {"--windowed", "WxH", "window size (also the screenshot size), each from 16 to 16384; default 720x1280",
     [](CommandLine& c, const std::string& v) {
         if (!ParseSize(v, c.width, c.height))
             return std::string("--windowed needs WxH, each from 16 to 16384");
         c.windowed = true;
         return std::string();
     }},
    {"--screenshot", "FILE",
     "render offscreen (no display needed), write a PNG into an existing folder, exit",
     [](CommandLine& c, const std::string& v) {
         c.screenshot = v;
         return std::string();
     }},
    {"--after", "SECONDS", "seconds of game (0 to 86400) before the --screenshot is taken",
     [](CommandLine& c, const std::string& v) {
         return ParseSeconds(v, c.after) ? std::string()
                                         : std::string("--after needs seconds from 0 to 86400");
     }},
    {"--data-dir", "DIR",
     "where the save, the log and the game's other files live; default $XDG_DATA_HOME/mintline, else "
     "~/.local/share/mintline",
     [](CommandLine& c, const std::string& v) {
         c.dataDir = v;
         return std::string();
     }},
    {"--fresh-data", nullptr,
     "start from nothing: remove the game's own files from the data directory first (refused when the "
     "folder holds anything else)",
     [](CommandLine& c, const std::string&) {
         c.freshData = true;
         return std::string();
     }},
    {"--seed", "N", "seed of the game's random numbers (a non-negative integer; default from the clock)",
     [](CommandLine& c, const std::string& v) {
         long long n;
         if (!ParseNumber(v, n) || n < 0) return std::string("--seed needs a non-negative integer");
         c.seed = static_cast<std::uint64_t>(n);
         return std::string();
     }},
    {"--fps", "N", "headless frames per real second, 1 to 1000; default 120",
     [](CommandLine& c, const std::string& v) {
         long long n;
         if (!ParseNumber(v, n) || n < 1 || n > 1000)
             return std::string("--fps needs an integer from 1 to 1000");
         c.fps = static_cast<int>(n);
         return std::string();
     }},
    {"--assets", "DIR", "read the game's assets from DIR instead of the source tree's assets/",
     [](CommandLine& c, const std::string& v) {
         c.assetDir = v;
         return std::string();
     }},
    {"--quiet", nullptr, "no log lines on standard error (the log file still gets them)",
     [](CommandLine& c, const std::string&) {
         c.quiet = true;
         return std::string();
     }},
    {"--sdk", "never|SECONDS",
     "the publisher stand-in reports ready after SECONDS (0 to 86400) of real time, or never; default 0.3",
     [](CommandLine& c, const std::string& v) {
         // A negative delay means never. ParseSeconds refuses negative numbers, so only the word
         // "never" leaves the -1 in place.
         double s = -1;
         if (v != "never" && !ParseSeconds(v, s))
             return std::string("--sdk needs never or seconds from 0 to 86400");
         c.sdkGiven = true;
         c.sdkDelay = s;
         return std::string();
     }},
    {"--remote", "KEY=VALUE", "set a remote option of the publisher stand-in to an integer (repeatable)",
     [](CommandLine& c, const std::string& v) {
         // Splits at the first '=', so "x=5" gives key "x" and 5. An empty key is refused by eq ==
         // 0, and the value must fit an int before it is narrowed. Repeated keys are kept in order
         // here; ConfigureServices lets the last one win.
         std::size_t eq = v.find('=');
         long long n;
         if (eq == 0 || eq == std::string::npos || !ParseNumber(v.substr(eq + 1), n) || n < INT32_MIN ||
             n > INT32_MAX)
             return std::string("--remote needs KEY=VALUE with an integer value");
         c.remote.emplace_back(v.substr(0, eq), static_cast<int>(n));
         return std::string();
     }},
    {"--ads", "none|all", "the ad stand-in fills no ad request, or every one (default: services.json)",
     [](CommandLine& c, const std::string& v) {
         if (v != "none" && v != "all") return std::string("--ads needs none or all");
         c.ads = v;
         return std::string();
     }},
    {"--bot", "STRATEGY",
     "let the autoplay bot play (idle|greedy|cheapest|merge-first); see also mintline sim",
     [](CommandLine& c, const std::string& v) {
         if (!bot::FindStrategy(v)) return "--bot needs one of " + bot::StrategyNames();
         c.bot = v;
         return std::string();
     }},
    {"--bot-ads", "yes|no", "whether the bot watches rewarded videos (default no)",
     [](CommandLine& c, const std::string& v) {
         if (v != "yes" && v != "no") return std::string("--bot-ads needs yes or no");
         c.botAds = v == "yes";
         return std::string();
     }},
    {"--help", nullptr, "print this text and exit",
     [](CommandLine& c, const std::string&) {
         // Help travels in the error field because a non-empty error ends Parse's loop. "--help
         // --bogus" therefore prints the help with status 0, while "--bogus --help" reports the
         // unknown option.
         c.error = "help";
         return std::string();
     }},
};

const Option* FindOption(const std::string& name) {
    // -h has no table entry of its own, so the printed texts show just the long name. The
    // conditional yields a temporary string, and binding it to a const reference keeps it alive
    // until the function returns.
    const std::string& n = name == "-h" ? std::string("--help") : name;
    for (const Option& o : kOptions)
        if (n == o.name) return &o;
    return nullptr;
}

std::string Usage() {
    std::string text, line = "usage: mintline";
    for (const Option& o : kOptions) {
        std::string word = std::string(" [") + o.name + (o.value ? std::string(" ") + o.value : "") + "]";
        // Each word carries its leading space. A word that would push the line past 100 characters
        // starts a new one, whose 15 spaces are as wide as "usage: mintline", so the options line
        // up.
        if (line.size() + word.size() > 100) {
            text += line + "\n";
            line = "               ";
        }
        line += word;
    }
    return text + line + "\n";
}

}  // namespace

// Works from left to right and stops at the first error, which is handed back in `error` rather
// than printed. An option given twice keeps the later value: "--fps 30 --fps 60" gives 60, while
// --remote adds to its list.
CommandLine Parse(const std::vector<std::string>& args) {
    CommandLine c;
    for (std::size_t i = 0; i < args.size() && c.error.empty(); ++i) {
        const Option* o = FindOption(args[i]);
        if (!o) {
            c.error = "unknown option " + args[i];
            break;
        }
        std::string value;
        if (o->value) {
            if (i + 1 >= args.size()) {
                c.error = args[i] + " needs a value";
                break;
            }
            // Advances the loop's own index, so the value is not looked up as an option on the
            // next turn.
            value = args[++i];
        }
        std::string why = o->apply(c, value);
        if (!why.empty()) c.error = why;
    }
    // Checked after the loop because the two options may come in either order.
    if (c.error.empty() && !c.screenshot.empty() && !c.script.empty())
        c.error = "--screenshot does not go with --script";
    // An empty --data-dir value also ends up here and gets the default folder.
    if (c.dataDir.empty() && c.error.empty()) c.dataDir = DefaultDataDir();
    return c;
}

std::string HelpText() {
    std::string text = Usage() + "\nmintline, an idle arcade game about a money-printing line. Options:\n";
    for (const Option& o : kOptions) {
        std::string head = std::string("  ") + o.name + (o.value ? std::string(" ") + o.value : "");
        // Pads the name column to 26 characters, or to two spaces past a longer entry so that name
        // and text never touch. "  --seed N" is 10 characters long and gets 16 spaces.
        head.resize(std::max<std::size_t>(head.size() + 2, 26), ' ');
        text += head + o.help + "\n";
    }
    text +=
        "\nmintline sim --bot STRATEGY --hours H --seed N --out DIR runs the bot headless as fast as the "
        "game runs\n"
        "(mintline sim --help explains it).\n"
        "\nWith no option the game opens its window; without a display it boots the game headless and reads\n"
        "console commands from standard input. Exit status of headless runs: 0 clean, 1 an expect failed,\n"
        "2 an error, 3 the final state could not be saved.\n";
    return text;
}

std::string DefaultDataDir() {
    // A variable set to an empty string counts as unset; otherwise the path would become
    // "/mintline" at the file system's root. With neither variable the folder is relative to the
    // current directory.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/mintline";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/mintline";
    return ".mintline";
}

namespace {

// The names the game gives its files in the data directory; `remove` false: ours, but kept.
struct OwnName {
    const char* prefix;
    const char* suffix;  // the whole name when prefix and suffix are equal
    bool remove;
};
// An entry with an empty suffix matches any name starting with its prefix, and "screenshot-" with
// ".png" needs both ends. A new kind of file written at the top of the data directory needs an
// entry, or ClearDataDir takes it for a stranger and refuses the whole folder.
const OwnName kOwnNames[] = {
    {"prefs.sqlite3", "prefs.sqlite3", true},
    {"prefs.sqlite3-wal", "prefs.sqlite3-wal", true},
    {"prefs.sqlite3-shm", "prefs.sqlite3-shm", true},
    {"prefs.sqlite3-journal", "prefs.sqlite3-journal", true},
    {"prefs.sqlite3.corrupt-", "", true},
    {"mintline.log", "mintline.log", true},
    {"mintline.log.1", "mintline.log.1", true},
    {"clock.json", "clock.json", true},
    {"analytics.jsonl", "analytics.jsonl", true},
    {"screenshot-", ".png", true},
    {"persistent", "persistent", true},
    {"services.json", "services.json", false},
};

// Finds the entry that claims a name, or null for a stranger. "clock.json.tmp" is looked up again
// as "clock.json", and "services.json.tmp" is kept just as its file is. The size test leaves a
// bare ".tmp" a stranger.
const OwnName* Own(const std::string& name) {
    // The temporary of an atomic write goes with its file.
    if (name.size() > 4 && name.ends_with(".tmp")) return Own(name.substr(0, name.size() - 4));
    for (const OwnName& o : kOwnNames) {
        std::string_view p = o.prefix, s = o.suffix;
        // Equal prefix and suffix ask for an exact match. Otherwise the name must be long enough
        // to hold both parts without overlap.
        if (p == s ? name == p
                   : name.size() >= p.size() + s.size() && name.starts_with(p) && name.ends_with(s))
            return &o;
    }
    return nullptr;
}

}  // namespace

bool ClearDataDir(const std::string& dir, std::string& why) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // symlink_status does not follow links, so a data directory that is itself a link is refused
    // below instead of being cleared through it. A status that cannot be read is not of type
    // directory either and is refused the same way.
    fs::file_status st = fs::symlink_status(dir, ec);
    if (st.type() == fs::file_type::not_found) return true;
    if (st.type() != fs::file_type::directory) {
        why = dir + " is not a plain folder; not clearing it";
        return false;
    }
    // Look at everything first: one stranger and nothing is removed.
    std::vector<fs::path> doomed;
    // The error_code forms do not throw on a file system error: a failed open or step sets ec and
    // ends the loop. The test after the loop is what tells a complete listing from a broken one,
    // before anything is deleted.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // Only names at the top level are judged; "persistent" goes with whatever it contains.
        const OwnName* own = Own(name);
        if (!own) {
            why = dir + " holds files mintline did not make (" + name + "); not clearing it";
            return false;
        }
        if (own->remove) doomed.push_back(it->path());
    }
    if (ec) {
        why = "cannot list " + dir + ": " + ec.message();
        return false;
    }
    // From here on there is no way back: a failure stops the loop, and entries already removed
    // stay removed.
    for (const fs::path& p : doomed) {
        fs::remove_all(p, ec);  // a symbolic link goes, not what it points to
        if (ec) {
            why = "cannot remove " + p.string() + ": " + ec.message();
            return false;
        }
    }
    return true;
}

// Does nothing when a scene is already loaded or when neither scene exists. The load takes effect
// at the end of a frame, so callers run one frame before relying on the scene.
void LoadFirstScene() {
    if (SceneManager::GetActiveScene().loaded) return;
    if (SceneManager::Exists(0))
        SceneManager::LoadScene(0);
    else if (SceneManager::Exists("Demo"))
        SceneManager::LoadScene("Demo");
}

namespace {

// Unlike the other modes, this one does not call LoadFirstScene before the first command. The
// interpreter's result becomes the exit status in Main.
int RunScript(const CommandLine& c) {
    console::Interpreter in = console::MakeInterpreter();
    if (c.script == "-") return in.RunScript(std::cin, std::cout);
    std::ifstream file(c.script);
    if (!file) {
        // Reported on standard output, with 0 for the line number since no line has run; 2 is the
        // status for an error.
        std::cout << "ERROR 0: cannot open script " << c.script << "\n";
        return 2;
    }
    return in.RunScript(file, std::cout);
}

// The console on standard input over the booted game, as the window would show it.
int RunInteractive() {
    LoadFirstScene();
    engine::RunFrames(1);  // the scene load happens at the end of the first frame
    console::Interpreter in = console::MakeInterpreter();
    // The prompt appears only when a person types at a terminal, so piped input gives output
    // without "> " in it.
    bool tty = isatty(STDIN_FILENO);
    std::cout << "mintline (headless): the console drives the game.\n"
                 "Type 'help' for commands, 'run SECONDS' to let the game run; end with Ctrl-D.\n";
    if (const std::string& notice = engine::PrefsStore::Notice(); !notice.empty())
        std::cout << "mintline: " << notice << "\n";
    std::string line;
    int number = 0;
    while (true) {
        if (tty) std::cout << "> " << std::flush;
        if (!std::getline(std::cin, line)) break;
        // Lines are numbered from 1, with empty ones counted too.
        std::string out = in.Execute(line, ++number);
        if (!out.empty()) std::cout << out << "\n";
    }
    return in.ExitCode();
}

// --screenshot: headless fixed steps for --after seconds, then one offscreen frame to a PNG.
int RunScreenshot(const CommandLine& c) {
    // The size is set before the scene loads, so code that runs during the load already sees the
    // picture's dimensions.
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

// `headless` is an output: it turns true when the window cannot open and the console takes over,
// so that Main judges the final save as it does for a headless run.
int RunWindow(const CommandLine& c, bool& headless) {
    engine::window::Options w;
    w.width = c.width;
    w.height = c.height;
    w.screenshotDir = c.dataDir;
    int status = engine::window::Run(w);
    if (status != 0) {
        std::cerr << "mintline: no window (see the log); the game runs headless, driven by the console.\n";
        headless = true;
        return RunInteractive();
    }
    return 0;
}

// The settings file comes first and the command line on top. sdkGiven is needed because each value
// of sdkDelay has a meaning, negatives included, so none is left to say "not given"; without the
// flag the 0.3 in CommandLine is not used.
void ConfigureServices(const CommandLine& c) {
    services::Config sc = services::LoadSettings(c.dataDir);
    if (c.sdkGiven) sc.sdkReadyDelay = c.sdkDelay;
    for (const auto& [key, value] : c.remote) sc.remote[key] = value;
    // One comparison sets all three kinds: "all" gives true and "none" false. Without --ads the
    // loaded settings stand.
    if (!c.ads.empty()) sc.fillRewarded = sc.fillInterstitial = sc.fillBanner = c.ads == "all";
    services::Configure(sc);
}

}  // namespace

int Main(int argc, char** argv) {
    // Taken out before Parse because sim has its own options and gives each run a data directory
    // of its own.
    if (argc > 1 && std::string(argv[1]) == "sim")
        return sim::Main(std::vector<std::string>(argv + 2, argv + argc));
    CommandLine c = Parse(std::vector<std::string>(argv + 1, argv + argc));
    if (c.error == "help") {
        std::cout << HelpText();
        return 0;
    }
    if (!c.error.empty()) {
        std::cerr << "mintline: " << c.error << "\n"
                  << Usage() << "(mintline --help explains every option)\n";
        return 2;
    }
    // Must come before engine::Init, which is handed this directory and starts to use it.
    if (c.freshData) {
        std::string why;
        if (!ClearDataDir(c.dataDir, why)) {
            std::cerr << "mintline: --fresh-data: " << why << "\n";
            return 2;
        }
    }
    engine::Options o;
    o.dataDir = c.dataDir;
    o.assetDir = c.assetDir;
    o.seed = c.seed;
    o.quiet = c.quiet;
    // 1.0 keeps the division in floating point; the default of 120 gives steps of about 0.0083
    // seconds. Parse has made sure that fps is at least 1.
    o.headlessStep = 1.0 / c.fps;
    engine::Init(o);
    ConfigureServices(c);
    engine::ShowSaveNotice();
    if (!c.quiet) Log::Info("mintline: data in " + c.dataDir + ", seed " + std::to_string(Random::seed()));
    // The bot takes the seed from Random, not from c.seed, which is just 0 when no --seed was
    // given. It starts before the run mode is chosen, so it can play in each of them.
    if (!c.bot.empty()) {
        bot::Options bo;
        bo.strategy = bot::FindStrategy(c.bot);
        bo.ads = c.botAds;
        bo.seed = Random::seed();
        bot::Autoplay::Begin(bo);
    }
    // A screenshot run counts as headless although --screenshot does not set c.headless itself.
    bool headless = c.headless || !c.screenshot.empty();
    // The order settles combinations: --script sets c.headless too and must be tested before it,
    // and --screenshot wins over a plain --headless. Script and screenshot together were refused
    // in Parse.
    int status = !c.script.empty()       ? RunScript(c)
                 : !c.screenshot.empty() ? RunScreenshot(c)
                 : c.headless            ? RunInteractive()
                                         : RunWindow(c, headless);
    if (!engine::Shutdown()) {
        std::cerr << "mintline: the final state could not be saved (see " << c.dataDir << "/mintline.log)\n";
        // The larger status wins, so a script that ended with 1 and could not save exits with 3. A
        // run in a window prints the message but keeps its status.
        if (headless) status = std::max(status, kExitNotSaved);
    }
    return status;
}

}  // namespace app
