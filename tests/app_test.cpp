// The executable end to end: scripts from standard input, exit codes, and the preference
// store surviving a restart with the same data directory.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/app.h"

namespace {

// The status stays -1 when the command could not be started or the process ended without a normal
// exit, so it cannot be taken for one of the game's exit codes.
struct GameRun {
    int status = -1;
    std::string out;
};

// Runs the executable headless on a script and returns its standard output and exit code. The
// script lies beside the data folder, not in it, because --fresh-data refuses a folder with files
// the game did not make. Paths go into the shell command unquoted, so dataDir must have no spaces
// or shell characters.
GameRun RunGame(const std::string& dataDir, const std::string& script, const std::string& extra = "") {
    std::string scriptPath = dataDir + ".mls";
    std::filesystem::create_directories(std::filesystem::path(dataDir).parent_path());
    std::ofstream(scriptPath) << script;
    // Standard error is dropped, which lets tests compare the output as a whole string.
    std::string cmd = std::string(MINTLINE_EXE) + " --headless --quiet --data-dir " + dataDir + " " + extra +
                      " --script " + scriptPath + " 2>/dev/null";
    GameRun r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    // A line longer than the buffer arrives in several reads, and appending them joins it again.
    std::array<char, 4096> buf{};
    while (std::fgets(buf.data(), static_cast<int>(buf.size()), p)) r.out += buf.data();
    // pclose waits for the process and returns a wait status, not the exit code, so the code has
    // to be extracted from it.
    int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

// Returns a path without creating it, after deleting what an earlier call left there. The process
// id keeps test programs that run at the same time apart. Tests that need the folder to exist make
// it themselves.
std::string TempDir(const std::string& name) {
    auto dir =
        std::filesystem::temp_directory_path() / ("mintline-app-test-" + std::to_string(getpid())) / name;
    std::filesystem::remove_all(dir);
    return dir.string();
}

}  // namespace

TEST(App, ExitStatusTellsCleanFailedAndErroredRuns) {
    struct Case {
        const char* script;
        int status;
        const char* output;
    } cases[] = {
        {"prefs set a int 3\nexpect prefs get a == 3\n", 0, "ok\nok\n"},
        {"# comment only\n\nexpect prefs get nothing == 1\nprefs get nothing\n", 1,
         "FAIL 3: expected prefs get nothing == 1, found <missing>\n<missing>\n"},
        {"frobnicate\nexpect prefs get x == 1\n", 2,
         "ERROR 1: unknown command 'frobnicate'\nFAIL 2: expected prefs get x == 1, found <missing>\n"},
        {"scene load NoSuchScene\n", 2, "ERROR 1: no scene 'NoSuchScene'\n"},
    };
    int i = 0;
    for (const Case& c : cases) {
        // Each case gets its own folder, so a key stored by one script cannot be seen by the next.
        GameRun r = RunGame(TempDir("status" + std::to_string(i++)), c.script);
        EXPECT_EQ(r.status, c.status) << c.script;
        EXPECT_EQ(r.out, c.output) << c.script;
    }
}

TEST(App, PrefsSurviveARestartWithTheSameDataDir) {
    std::string dir = TempDir("restart");
    // The amount does not fit into 32 bits and is stored as a string. The key outside ASCII checks
    // that names survive the store as well as values.
    GameRun first = RunGame(
        dir, "prefs set Money string 1234567890123\nprefs set 关卡 int 3\nprefs set f float 0.25\nrun 0.1\n");
    ASSERT_EQ(first.status, 0) << first.out;
    GameRun second =
        RunGame(dir, "expect prefs get Money == 1234567890123\nexpect prefs get 关卡 == 3\nprefs dump\n");
    EXPECT_EQ(second.status, 0) << second.out;
    EXPECT_NE(second.out.find("Money=1234567890123 f=0.25 关卡=3"), std::string::npos) << second.out;
    EXPECT_TRUE(std::filesystem::exists(dir + "/prefs.sqlite3"));
    EXPECT_TRUE(std::filesystem::exists(dir + "/mintline.log"));
    // The folder is the one that held the amount a moment ago, so <missing> proves that the option
    // cleared the store before the script ran.
    GameRun fresh = RunGame(dir, "expect prefs get Money == <missing>\n", "--fresh-data");
    EXPECT_EQ(fresh.status, 0) << fresh.out;
}

TEST(App, CommandLineParsing) {
    struct Case {
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        {{"--headless", "--seed", "7", "--fps", "60"}, ""},
        {{"--seed"}, "--seed needs a value"},
        {{"--fps", "0"}, "--fps needs an integer from 1 to 1000"},
        {{"--bogus"}, "unknown option --bogus"},
    };
    for (const Case& c : cases) EXPECT_EQ(app::Parse(c.args).error, c.error);
    app::CommandLine ok = app::Parse({"--script", "x.mls", "--data-dir", "/tmp/d", "--seed", "7"});
    // The arguments above do not include --headless: giving a script is enough to turn it on.
    EXPECT_TRUE(ok.headless);
    EXPECT_EQ(ok.seed, 7u);
    EXPECT_EQ(ok.dataDir, "/tmp/d");
}

namespace {

// Unlike RunGame this feeds the text through standard input, adds no --headless and merges
// standard error into the output, so refusals and warnings can be checked. The prefix goes in
// front of the executable and must end with a space when it is not empty.
GameRun RunWithInput(const std::string& prefix, const std::string& dataDir, const std::string& args,
                     const std::string& input) {
    std::string inputPath = dataDir + ".in";
    std::filesystem::create_directories(std::filesystem::path(dataDir).parent_path());
    std::ofstream(inputPath) << input;
    std::string cmd = prefix + std::string(MINTLINE_EXE) + " --quiet --data-dir " + dataDir + " " + args +
                      " < " + inputPath + " 2>&1";
    GameRun r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    while (std::fgets(buf.data(), static_cast<int>(buf.size()), p)) r.out += buf.data();
    int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

void Touch(const std::filesystem::path& p, const std::string& text = "x") {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p) << text;
}

}  // namespace

// --fresh-data once ran a recursive delete on whatever --data-dir named.
TEST(App, FreshDataRemovesOnlyTheGamesOwnFiles) {
    namespace fs = std::filesystem;
    // Clearing is all or nothing: a single foreign file such as report.odt keeps even the game's
    // own prefs.sqlite3 in place. Names must match closely, so mintline.log.1 goes but
    // mintline.log.old blocks the clearing. services.json does not block it, yet it is kept.
    struct Case {
        const char* name;
        std::vector<const char*> files;  // made in the folder before
        bool cleared;
        std::vector<const char*> left;  // still there after
    } cases[] = {
        {"the game's own files",
         {"prefs.sqlite3", "prefs.sqlite3-wal", "prefs.sqlite3.corrupt-20240101-101010", "mintline.log",
          "mintline.log.1", "clock.json", "clock.json.tmp", "analytics.jsonl", "screenshot-20240101-1-2.png",
          "persistent/AssetList.json", "services.json"},
         true,
         {"services.json"}},
        {"a folder of documents",
         {"prefs.sqlite3", "report.odt", "photos/cat.png"},
         false,
         {"prefs.sqlite3", "report.odt", "photos/cat.png"}},
        {"a look-alike name",
         {"mintline.log", "mintline.log.old"},
         false,
         {"mintline.log", "mintline.log.old"}},
        {"a hidden file", {".bashrc"}, false, {".bashrc"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path dir = TempDir(std::string("fresh-") + c.name);
        for (const char* f : c.files) Touch(dir / f);
        std::string why;
        EXPECT_EQ(app::ClearDataDir(dir.string(), why), c.cleared) << why;
        std::vector<std::string> left;
        for (const auto& e : fs::recursive_directory_iterator(dir))
            if (!e.is_directory()) left.push_back(fs::relative(e.path(), dir).string());
        // Directory iteration has no set order, so both lists are sorted before they are compared.
        std::sort(left.begin(), left.end());
        std::vector<std::string> want(c.left.begin(), c.left.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(left, want);
        if (!c.cleared) {
            EXPECT_NE(why.find("did not make"), std::string::npos) << why;
        }
    }
    std::string why;
    // TempDir has removed this path and nothing has created it again, so a folder that does not
    // exist counts as cleared.
    EXPECT_TRUE(app::ClearDataDir(TempDir("fresh-missing"), why)) << "nothing to clear";

    // A link named like our folder goes; what it points to stays.
    fs::path outside = TempDir("fresh-outside"), dir = TempDir("fresh-link");
    Touch(outside / "keep.txt");
    fs::create_directories(dir);
    // "persistent" is a folder name the game uses itself, so the clearing reaches this link. It
    // has to delete the link without walking through it.
    fs::create_directory_symlink(outside, dir / "persistent");
    EXPECT_TRUE(app::ClearDataDir(dir.string(), why)) << why;
    EXPECT_FALSE(fs::exists(dir / "persistent"));
    EXPECT_TRUE(fs::exists(outside / "keep.txt"));

    // The executable refuses, with status 2, and starts nothing.
    fs::path docs = TempDir("fresh-run");
    Touch(docs / "thesis.tex", "years of work");
    GameRun run =
        RunWithInput("", docs.string(), "--headless --fresh-data --script -", "prefs set a int 1\n");
    EXPECT_EQ(run.status, 2) << run.out;
    EXPECT_NE(run.out.find("did not make (thesis.tex)"), std::string::npos) << run.out;
    EXPECT_TRUE(fs::exists(docs / "thesis.tex"));
    // The script would have stored a key. With no database file in the folder, the run must have
    // stopped before it opened the store.
    EXPECT_FALSE(fs::exists(docs / "prefs.sqlite3"));
}

TEST(App, HelpExplainsEveryOption) {
    GameRun r = RunWithInput("", TempDir("help"), "--help", "");
    EXPECT_EQ(r.status, 0);
    for (const char* option :
         {"--headless", "--script", "--windowed", "--screenshot", "--after", "--data-dir", "--fresh-data",
          "--seed", "--fps", "--assets", "--quiet", "--sdk", "--remote", "--ads", "--help"}) {
        // The newline and two spaces tie the match to the start of an entry, so an option that is
        // mentioned inside another explanation does not count.
        const std::string line = std::string("\n  ") + option;
        std::size_t at = r.out.find(line);
        ASSERT_NE(at, std::string::npos) << option << " in\n" << r.out;
        // The match begins at the newline before the entry, so the search for the end of the line
        // starts one character later. The entry then needs more than 20 characters after the
        // option name.
        std::size_t end = r.out.find('\n', at + 1);
        EXPECT_GT(end - at, line.size() + 20) << option << " has an explanation";
    }
}

// The console on standard input drives a booted game, as the window would show it: asked for
// (--headless) or as the fallback without a display.
TEST(App, TheInteractiveConsoleBootsTheGame) {
    struct Case {
        const char* name;
        const char* prefix;
        const char* args;
    } cases[] = {
        {"headless", "", "--headless"},
        {"no_display", "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameRun r =
            RunWithInput(c.prefix, TempDir(std::string("boot-") + c.name), c.args,
                         "run 3\nscene name\ntext UIRoot/TopBar/MoneyText\nobjects UIRoot/TopBar/Money\n");
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_NE(r.out.find("\nLevel_1\n30\nUIRoot/TopBar/MoneyText"), std::string::npos) << r.out;
    }
}

TEST(App, OutOfRangeConsoleInputIsAnError) {
    GameRun r = RunGame(TempDir("ranges"),
                        "prefs set K int 3000000000\nprefs get K\nscene load 99999999999\n"
                        "call SaveManager.NumDispose 1234 -2147483648\nset NoSuch.x 1\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(
        r.out.find("ERROR 1: out of range: 3000000000\n<missing>\nERROR 3: scene index 99999999999 is out "
                   "of range\n1K\n"),
        std::string::npos)
        << r.out;
}

// A last commit that cannot land (the file locked by another process) fails a headless run.
TEST(App, AFinalStateThatCannotBeSavedFailsTheRun) {
    std::string dir = TempDir("locked");
    GameRun first = RunGame(dir, "prefs set Money string 777\n");
    ASSERT_EQ(first.status, 0) << first.out;
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((dir + "/prefs.sqlite3").c_str(), &other), SQLITE_OK);
    // The open transaction keeps other connections from writing until the rollback below. The run
    // can still read 777 and accept the new value, so the failure shows up when the final state is
    // committed.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    GameRun locked = RunWithInput("", dir, "--headless --script -",
                                  "expect prefs get Money == 777\nprefs set Money string 1\n");
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(locked.status, app::kExitNotSaved) << locked.out;
    EXPECT_NE(locked.out.find("ok\nok\nmintline: the final state could not be saved"), std::string::npos)
        << locked.out;
    // The lock is gone by now. Finding 777 again shows that the refused write left no trace in the
    // file.
    GameRun after = RunGame(dir, "expect prefs get Money == 777\n");
    EXPECT_EQ(after.status, 0) << after.out;
}

// A save in a folder the game may not write once started a new game over it and dropped the run's
// progress with one log line. Now the save is read, the screen says that progress will not be
// kept, and the run fails when it had progress to keep.
TEST(App, AReadOnlySaveIsPlayedAndTheLossIsShownAndReported) {
    namespace fs = std::filesystem;
    fs::path root = TempDir("read-only");
    // The data folder sits one level below root, so the script and input files written beside it
    // land in a folder that stays writable.
    fs::path dir = root / "data";
    GameRun first = RunGame(dir.string(), "prefs set Money string 777\n");
    ASSERT_EQ(first.status, 0) << first.out;
    // As root permissions do not bind: the game then runs as nobody.
    std::string prefix;
    if (geteuid() == 0) {
        // The files change owner too, not just the folder, because the game is about to run as
        // that user and still has to read the save.
        for (const auto& e : fs::recursive_directory_iterator(root)) chown(e.path().c_str(), 65534, 65534);
        chown(root.c_str(), 65534, 65534);
        prefix = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    }
    fs::permissions(dir, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    GameRun run = RunWithInput(prefix, dir.string(), "--headless --script -",
                               "expect prefs get Money == 777\n"
                               "expect text SaveNotice/Strip/Text contains \"progress will not be kept\"\n"
                               "prefs set Money string 1\n");
    // Write access comes back before the checks, so the next run can open the store normally and
    // TempDir can delete the folder later.
    fs::permissions(dir, fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(run.status, app::kExitNotSaved) << run.out;
    EXPECT_NE(run.out.find("ok\nok\nok\n"), std::string::npos) << run.out;
    GameRun after = RunGame(dir.string(), "expect prefs get Money == 777\n");
    EXPECT_EQ(after.status, 0) << after.out;
}
