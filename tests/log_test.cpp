// The log's bounds: memory keeps the newest lines within its budget, a repeated line is written
// once and counted, the file moves to "<file>.1" past its cap, and overlong lines are cut.
#include "platform/log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

// Gives the static log a file of its own in the temporary directory and empties its memory, so the
// counts and sizes checked below come from one test alone.
class LogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // directory.
        dir_ = fs::temp_directory_path() / ("mintline-log-test-" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        path_ = (dir_ / "mintline.log").string();
        Log::ClearMemory();
        Log::SetQuiet(true);
        Log::SetFile(path_);
    }
    void TearDown() override {
        Log::SetFile("");
        Log::ClearMemory();
        fs::remove_all(dir_);
    }
    std::string File(const std::string& path) const {
        std::ifstream in(path);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static std::size_t Occurrences(const std::string& text, const std::string& needle) {
        std::size_t n = 0;
        // The search resumes one character on, so overlapping matches count too: "aa" occurs twice
        // in "aaa".
        for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
        return n;
    }
    fs::path dir_;
    std::string path_;
};

TEST_F(LogTest, MemoryKeepsTheNewestLinesWithinItsBudget) {
    for (int i = 0; i < 200000; ++i) Log::Info("line " + std::to_string(i));
    // Of 200,000 short lines, memory may hold 20,000 at most and must still hold 10,000, so
    // trimming can't throw nearly everything away.
    EXPECT_LE(Log::Lines().size(), 20000u);
    EXPECT_GE(Log::Lines().size(), 10000u);
    EXPECT_EQ(Log::Lines().back(), "line 199999");
    Log::ClearMemory();
    const std::string big(4000, 'x');
    for (int i = 0; i < 5000; ++i) Log::Info(big);
    std::size_t bytes = 0;
    for (const std::string& l : Log::Lines()) bytes += l.size();
    // 5000 lines of 4000 bytes make 20,000,000 bytes, far over 4 MiB (4,194,304); the bound leaves
    // room for one more line.
    EXPECT_LE(bytes, (4u << 20) + big.size());
}

TEST_F(LogTest, ARepeatedLineIsWrittenOnceAndCounted) {
    for (int i = 0; i < 500; ++i) Log::Warning("Scene 'Level_7' couldn't be loaded");
    // A different line ends the run. Of the 500 warnings the file holds the first, and the other
    // 499 become the count checked below.
    Log::Info("next");
    const std::string file = File(path_);
    EXPECT_EQ(Occurrences(file, "Scene 'Level_7' couldn't be loaded"), 1u);
    EXPECT_EQ(Occurrences(file, "(the line before repeated 499 more times)"), 1u);
    EXPECT_EQ(Occurrences(file, "next"), 1u);
    EXPECT_EQ(Log::Count("Level_7"), 500u) << "memory keeps each line for the console";
}

TEST_F(LogTest, TheFileMovesAsidePastItsCap) {
    const std::string line(1000, 'y');
    for (int i = 0; i < 20000; ++i) Log::Info(line + std::to_string(i));  // about 20 MB
    EXPECT_TRUE(fs::exists(path_ + ".1"));
    EXPECT_LE(fs::file_size(path_), 8u << 20);
    // The moved file may pass 8 MiB by up to 2000 bytes, enough for a line of at most 1005
    // characters that crosses the cap.
    EXPECT_LE(fs::file_size(path_ + ".1"), (8u << 20) + 2000);
    EXPECT_NE(File(path_).find(line + "19999"), std::string::npos) << "the newest line is in the file";
}

TEST_F(LogTest, AnOverlongLineIsCut) {
    Log::Info(std::string(1 << 20, 'z'));
    ASSERT_EQ(Log::Lines().size(), 1u);
    EXPECT_LE(Log::Lines()[0].size(), 4200u);
    // The cut line still tells its full length, 1 << 20 = 1,048,576 bytes.
    EXPECT_NE(Log::Lines()[0].find("(1048576 bytes)"), std::string::npos);
    EXPECT_LE(fs::file_size(path_), 4300u);
}

}  // namespace
