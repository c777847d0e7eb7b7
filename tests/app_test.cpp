// The executable end to end: scripts from standard input, exit codes, and the preference
// store surviving a restart with the same data directory.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>

#include "app/app.h"

namespace {

struct GameRun {
    int status = -1;
    std::string out;
};

GameRun RunGame(const std::string& dataDir, const std::string& script, const std::string& extra = "") {
    std::string scriptPath = dataDir + ".mls";
    std::filesystem::create_directories(std::filesystem::path(dataDir).parent_path());
    std::ofstream(scriptPath) << script;
    std::string cmd = std::string(MINTLINE_EXE) + " --headless --quiet --data-dir " + dataDir + " " + extra +
                      " --script " + scriptPath + " 2>/dev/null";
    GameRun r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    while (std::fgets(buf.data(), static_cast<int>(buf.size()), p)) r.out += buf.data();
    int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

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
        GameRun r = RunGame(TempDir("status" + std::to_string(i++)), c.script);
        EXPECT_EQ(r.status, c.status) << c.script;
        EXPECT_EQ(r.out, c.output) << c.script;
    }
}

TEST(App, PrefsSurviveARestartWithTheSameDataDir) {
    std::string dir = TempDir("restart");
    GameRun first = RunGame(
        dir, "prefs set Money string 1234567890123\nprefs set 关卡 int 3\nprefs set f float 0.25\nrun 0.1\n");
    ASSERT_EQ(first.status, 0) << first.out;
    GameRun second =
        RunGame(dir, "expect prefs get Money == 1234567890123\nexpect prefs get 关卡 == 3\nprefs dump\n");
    EXPECT_EQ(second.status, 0) << second.out;
    EXPECT_NE(second.out.find("Money=1234567890123 f=0.25 关卡=3"), std::string::npos) << second.out;
    EXPECT_TRUE(std::filesystem::exists(dir + "/prefs.sqlite3"));
    EXPECT_TRUE(std::filesystem::exists(dir + "/mintline.log"));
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
    EXPECT_TRUE(ok.headless);
    EXPECT_EQ(ok.seed, 7u);
    EXPECT_EQ(ok.dataDir, "/tmp/d");
}
