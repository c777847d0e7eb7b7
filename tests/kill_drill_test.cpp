// The kill drill: the real game, headless, killed with SIGKILL at a random moment fifty times in
// five lanes. After every kill the save opens as it is (nothing moved aside), every key parses,
// each level's grid and seal keys agree, and the next start of the lane reads it.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/prefs_store.h"
#include "line/PrintMachine.h"
#include "platform/log.h"
#include "platform/prefs.h"

// Runs the game as child processes, five lanes at a time, each lane keeping its data directory
// from round to round, so a start also has to cope with what the last kill left. Every child gets
// a thread that kills it; once these are joined, the test goes lane by lane, reaps the child,
// opens its save in the test's own process and gathers the faults into one string. The lanes take
// turns there because Prefs and the log memory are process-wide. A last pass starts each lane
// again and lets it finish.
extern char** environ;

namespace fs = std::filesystem;

namespace {

// Boots through the loading scene, then buys, merges and plays in rounds with plenty of money,
// and plays on far longer than any kill waits.
std::string DrillScript() {
    std::string script = "scene load 0\nrun 2.5\ntimescale 3\n";
    // Money is set anew in each round, so what earlier rounds spent does not hold up the later
    // purchases.
    for (int i = 0; i < 30; ++i)
        script +=
            "prefs set Money string 1000000000\n"
            "click UIRoot/Upgrades/BarAnchor/Bar/AddSeal/Button\n"
            "run 20\n"
            "click UIRoot/SealControls/MixHolder/MixBtn\n"
            "click UIRoot/Upgrades/BarAnchor/Bar/Space/Button\n"
            "click UIRoot/Upgrades/BarAnchor/Bar/Thickness/Button\n"
            "run 20\n";
    return script + "run 86400\n";
}

// Returns the child's pid, or -1 when it could not be spawned. The caller has to wait for the
// child, which stays a zombie until then.
pid_t Start(const std::string& dataDir, const std::string& script, int seed) {
    std::vector<std::string> args = {MINTLINE_EXE, "--headless", "--quiet",  "--seed", std::to_string(seed),
                                     "--data-dir", dataDir,      "--script", script};
    // The pointers lead into the strings of args, so args must not change once they are taken. The
    // closing null ends the list for exec.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t io;
    posix_spawn_file_actions_init(&io);
    posix_spawn_file_actions_addopen(&io, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&io, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    // posix_spawn reports failure by its return value and leaves pid unspecified, so pid is put
    // back to -1 for the caller's check.
    if (posix_spawn(&pid, MINTLINE_EXE, &io, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&io);
    return pid;
}

// Takes an optional minus and digits that fit a long long: "-5" passes; "", "-", "+5" and "1e9" do
// not. The limit of 20 characters is the length of the smallest value, -9223372036854775808.
bool IsBalance(const std::string& text) {
    std::size_t i = text.size() > 1 && text[0] == '-' ? 1 : 0;
    if (i == text.size() || text.size() > 20) return false;
    for (; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    // Digits alone do not prove the range: 9223372036854775808 gets through the loop above and
    // makes stoll throw.
    try {
        (void)std::stoll(text);
    } catch (...) {
        return false;
    }
    return true;
}

// What is wrong with the save in `dir`; empty when nothing is.
std::string CheckSave(const std::string& dir) {
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().find(".corrupt-") != std::string::npos)
            return "moved aside: " + e.path().string();
    // Both still hold what the previous lane left. They are emptied before the open, so the
    // "ignored" count and the keys below belong to this save.
    Log::ClearMemory();
    Prefs::DeleteAll();
    if (!engine::PrefsStore::Open(dir + "/prefs.sqlite3")) return "the save does not open";
    std::string why;
    if (Log::Count("ignored") != 0) why += " rows that do not parse;";
    for (const char* key : {"Money", "Gems", "MoneyTotal"})
        if (Prefs::HasKey(key) && !IsBalance(Prefs::GetString(key, "x")))
            why += std::string(" ") + key + " is not a balance;";
    Prefs::ForEach([&](const std::string& key, Prefs::Kind, const std::string&) {
        if (key.find("_unreadable") != std::string::npos) why += " " + key + " was set aside;";
    });
    // The values a slot may hold: 0 for an empty one, and the face value the machine itself gives
    // for levels 1 to 11.
    std::set<int> faces{0};
    for (int level = 1; level <= 11; ++level) faces.insert(PrintMachine::通过面值等级获取面值(level));
    for (const std::string mark : {"", "_2_", "_3_", "_4_"}) {
        const char* grid[] = {"mp_lie", "mp_hang", "mp_gao", "addone", "addspace", "mixtime", "addcash_time"};
        // A level has all seven grid keys or none of them; a write cut in half would show as, say,
        // 4 of 7.
        int present = 0;
        for (const char* k : grid) present += Prefs::HasKey(k + mark);
        if (present != 0 && present != 7)
            why += " level '" + mark + "' has " + std::to_string(present) + " of 7 grid keys;";
        if (Prefs::GetInt("machinesave" + mark) != 1) continue;
        int seals = 0, slots = 0;
        for (int r = 1; r <= 39; ++r)
            for (int c = 1; c <= 19; ++c) {
                const std::string key = "part_" + std::to_string(r) + "_" + std::to_string(c) + mark;
                slots += Prefs::HasKey(key);
                // The fallback -1 is no face, so a missing key is named here and also lowers the
                // slot count.
                const int v = Prefs::GetInt(key, -1);
                if (!faces.count(v)) why += " " + key + "=" + std::to_string(v) + " is no face;";
                seals += v > 0;
            }
        // Empty slots are stored too, as 0, so a whole grid has 39 * 19 = 741 keys.
        if (slots != 39 * 19) why += " level '" + mark + "' has " + std::to_string(slots) + " seal keys;";
        // Every seal was there at the start (at most two) or bought: a frame's writes land together.
        if (seals > Prefs::GetInt("addone" + mark) + 1)
            why += " level '" + mark + "' has " + std::to_string(seals) + " seals for addone " +
                   std::to_string(Prefs::GetInt("addone" + mark)) + ";";
    }
    engine::PrefsStore::Close();
    Prefs::DeleteAll();
    return why;
}

}  // namespace

TEST(KillDrill, EveryKilledRunLeavesASaveTheNextStartReads) {
    const fs::path root = fs::temp_directory_path() / ("mintline-kill-drill-" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    const std::string script = (root / "drill.mls").string();
    // The temporary stream closes at the end of the statement, so the script is on disk before the
    // first game starts.
    std::ofstream(script) << DrillScript();
    constexpr int kLanes = 5, kRounds = 10;
    std::mt19937 random(20261225);
    std::uniform_int_distribution<int> delayMs(50, 2500);
    for (int round = 0; round < kRounds; ++round) {
        std::vector<pid_t> pids(kLanes);
        std::vector<std::thread> killers;
        std::vector<int> delays(kLanes);
        for (int lane = 0; lane < kLanes; ++lane) {
            delays[lane] = delayMs(random);
            // The seeds run from 1 (round 0, lane 0) to 50 (round 9, lane 4), so no two games
            // share one.
            pids[lane] =
                Start((root / ("lane" + std::to_string(lane))).string(), script, round * kLanes + lane + 1);
            ASSERT_GT(pids[lane], 0);
            killers.emplace_back([pid = pids[lane], ms = delays[lane]] {
                std::this_thread::sleep_for(std::chrono::milliseconds(ms));
                kill(pid, SIGKILL);
            });
        }
        // No child is reaped before every kill is sent. A game that ended early stays a zombie
        // until then, so its pid cannot pass to another process, and its wait status shows the
        // early end.
        for (std::thread& t : killers) t.join();
        for (int lane = 0; lane < kLanes; ++lane) {
            int status = 0;
            waitpid(pids[lane], &status, 0);
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
                << "round " << round << " lane " << lane << ": the game ended before its kill, status "
                << status;
            const std::string dir = (root / ("lane" + std::to_string(lane))).string();
            EXPECT_EQ(CheckSave(dir), "")
                << "round " << round << " lane " << lane << ", killed after " << delays[lane] << " ms";
        }
    }
    // After the drill a clean start of each lane reads its save and ends well.
    int bought = 0;  // the drill reached the purchases: its saves were more than a first start
    for (int lane = 0; lane < kLanes; ++lane) {
        const std::string dir = (root / ("lane" + std::to_string(lane))).string();
        ASSERT_TRUE(engine::PrefsStore::Open(dir + "/prefs.sqlite3"));
        bought += Prefs::GetInt("addone") > 1;
        // The store is closed before the game is started on the same file.
        engine::PrefsStore::Close();
        Prefs::DeleteAll();
        const std::string check = (root / "after.mls").string();
        std::ofstream(check)
            << "expect prefs get Level_map >= 1\nscene load 0\nrun 2\nexpect scene index >= 1\n";
        const std::string cmd = std::string(MINTLINE_EXE) + " --headless --quiet --data-dir " + dir +
                                " --script " + check + " > /dev/null 2>&1";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << "lane " << lane;
    }
    EXPECT_GT(bought, 0);
    fs::remove_all(root);
}
