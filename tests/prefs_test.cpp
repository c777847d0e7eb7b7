// Prefs and its SQLite store: kinds and defaults, round trips through the file, deletes, key
// order, surviving a killed process, and moving corrupt or foreign files aside.
#include "engine/prefs_store.h"
#include "platform/log.h"
#include "platform/prefs.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using engine::PrefsStore;

namespace {

using Dump = std::map<std::string, std::pair<Prefs::Kind, std::string>>;

// Gathers what ForEach visits into a map of key to kind and text, so one comparison covers the
// whole of memory: an extra key, a lost key or a changed kind fails it as surely as a wrong value.
// Visiting order is lost here, so the order test collects into a vector instead.
Dump DumpPrefs() {
    Dump out;
    Prefs::ForEach([&](const std::string& key, Prefs::Kind kind, const std::string& text) {
        out[key] = {kind, text};
    });
    return out;
}

// Binary mode keeps bytes as they are on disk. A file that cannot be opened reads as an empty
// string, so callers that need the file to exist must check for that separately.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Runs SQL on a file with a plain connection, outside the store.
void RawSql(const fs::path& path, const char* sql) {
    // A failed ASSERT leaves only this helper, not the test that called it; the caller runs on
    // with a failure recorded.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
    // The message is copied before sqlite3_free releases it, and the connection is closed before
    // the result is asserted, so a failing statement leaves no lock on the file.
    std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << message;
}

// Gives each test its own temporary folder and an empty memory. Prefs, PrefsStore and Log are
// shared by the whole process, so state must be cleared both before and after a test.
class PrefsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Close comes before DeleteAll: with a store still open, the delete would count as a
        // change and be written to that store's file.
        PrefsStore::Close();
        Prefs::DeleteAll();
        std::string pattern = (fs::temp_directory_path() / "mintline-prefs-XXXXXX").string();
        // mkdtemp replaces the X characters inside the string itself, so pattern holds the real
        // folder name only after this call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        path_ = (dir_ / "prefs.db").string();
        Log::ClearMemory();
    }
    void TearDown() override {
        PrefsStore::Close();
        Prefs::DeleteAll();
        // The error_code form keeps a failed cleanup from throwing out of TearDown.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // Proves that values come from the file. Close writes the pending changes, which is why tests
    // may call this without a Commit of their own, then memory is emptied and Open must bring
    // everything back.
    void Reopen() {
        PrefsStore::Close();
        Prefs::DeleteAll();  // nothing may survive in memory only
        ASSERT_TRUE(PrefsStore::Open(path_));
    }

    // Files moved aside, without their companions.
    std::vector<fs::path> CorruptFiles() const {
        std::vector<fs::path> out;
        for (const auto& entry : fs::directory_iterator(dir_)) {
            std::string name = entry.path().filename().string();
            // A moved database can have companions with the same prefix, so prefs.db.corrupt-N-wal
            // must not be counted as a second moved file.
            bool companion = name.ends_with("-wal") || name.ends_with("-shm") || name.ends_with("-journal");
            if (name.starts_with("prefs.db.corrupt-") && !companion) out.push_back(entry.path());
        }
        // Directory order is unspecified; sorting makes the result repeatable.
        std::sort(out.begin(), out.end());
        return out;
    }

    fs::path dir_;
    std::string path_;
};

// ---- kinds and defaults --------------------------------------------------------------------

TEST(Prefs, WrongKindOrMissingKeyReadsTheDefault) {
    PrefsStore::Close();
    Prefs::DeleteAll();
    Prefs::SetInt("i", 7);
    Prefs::SetFloat("f", 2.5f);
    Prefs::SetString("s", "text");

    // Each row lists what all the getters must return for one key. A stored 2.5 read as an int
    // gives the default -1, not 2: kinds are never converted.
    struct Case {
        const char* key;
        int asInt;
        float asFloat;
        const char* asString;
    };
    const Case cases[] = {
        {"i", 7, -1.0f, "dflt"},
        {"f", -1, 2.5f, "dflt"},
        {"s", -1, -1.0f, "text"},
        {"missing", -1, -1.0f, "dflt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(Prefs::GetInt(c.key, -1), c.asInt);
        EXPECT_EQ(Prefs::GetFloat(c.key, -1.0f), c.asFloat);
        EXPECT_EQ(Prefs::GetString(c.key, "dflt"), c.asString);
        EXPECT_EQ(Prefs::PeekString(c.key, "dflt"), c.asString);
        EXPECT_EQ(Prefs::HasKey(c.key), std::string(c.key) != "missing");
    }

    // Setting another kind changes the kind; the old kind then reads the default.
    Prefs::SetString("i", "now a string");
    EXPECT_EQ(Prefs::GetInt("i", -1), -1);
    EXPECT_EQ(Prefs::GetString("i"), "now a string");
    Prefs::SetInt("s", 3);
    EXPECT_EQ(Prefs::GetString("s", "dflt"), "dflt");
    EXPECT_EQ(Prefs::PeekString("s", "dflt"), "dflt");
    EXPECT_EQ(Prefs::GetInt("s"), 3);

    Prefs::DeleteKey("f");
    EXPECT_FALSE(Prefs::HasKey("f"));
    // After the delete even the getter of the right kind falls back to its default, here 9 instead
    // of the old 2.5.
    EXPECT_EQ(Prefs::GetFloat("f", 9.0f), 9.0f);
    Prefs::Save();  // no store: nothing to write, memory unchanged
    EXPECT_EQ(Prefs::GetInt("s"), 3);
    Prefs::DeleteAll();
    EXPECT_TRUE(DumpPrefs().empty());
}

TEST(Prefs, ForEachVisitsKeysInByteOrderWithShortestText) {
    PrefsStore::Close();
    Prefs::DeleteAll();
    Prefs::SetString("金币", "一千");
    Prefs::SetFloat("b.tenth", 0.1f);
    Prefs::SetInt("a", -42);
    Prefs::SetFloat("b.three", 3.0f);
    Prefs::SetFloat("b.tiny", std::numeric_limits<float>::denorm_min());
    Prefs::SetFloat("b.big", 3.4028235e38f);
    Prefs::SetString("Z", "");
    Prefs::SetString("a/b", "x y");

    // A vector keeps the order of the visits, which a map would hide by sorting again.
    std::vector<std::tuple<std::string, Prefs::Kind, std::string>> seen;
    Prefs::ForEach([&](const std::string& key, Prefs::Kind kind, const std::string& text) {
        seen.emplace_back(key, kind, text);
        Prefs::DeleteKey(key);  // changing prefs while visiting is allowed
    });
    using K = Prefs::Kind;
    // Bytes decide the order: Z (0x5A) sorts before a (0x61), a before its extension a/b, and the
    // Chinese key last because its first byte is above ASCII. Float text is the shortest that
    // reads back to the same float, so the smallest denormal, about 1.4e-45, needs just one digit
    // and shows as 1e-45.
    const std::vector<std::tuple<std::string, Prefs::Kind, std::string>> expected = {
        {"Z", K::String, ""},          {"a", K::Int, "-42"},
        {"a/b", K::String, "x y"},     {"b.big", K::Float, "3.4028235e+38"},
        {"b.tenth", K::Float, "0.1"},  {"b.three", K::Float, "3"},
        {"b.tiny", K::Float, "1e-45"}, {"金币", K::String, "一千"},
    };
    EXPECT_EQ(seen, expected);
    // The visitor deleted each key it was given, yet all eight were seen above, so deleting during
    // the walk neither skips keys nor stops it.
    EXPECT_TRUE(DumpPrefs().empty());
}

// ---- the file ------------------------------------------------------------------------------

TEST_F(PrefsStoreTest, EveryKindRoundTripsThroughTheFile) {
    // Only the value field that matches kind is used; the other two are fillers.
    struct Case {
        std::string key;
        Prefs::Kind kind;
        int i;
        float f;
        std::string s;
    };
    using K = Prefs::Kind;
    // Edge values for each kind. Strings with a NUL inside are built with an explicit length,
    // since a plain literal would end at the NUL and turn the four-byte key into just k. The key
    // with quotes and SQL would break a statement made by pasting text together.
    const std::vector<Case> cases = {
        {"int.min", K::Int, INT_MIN, 0, ""},
        {"int.max", K::Int, INT_MAX, 0, ""},
        {"int.zero", K::Int, 0, 0, ""},
        {"设置/音量", K::Int, -1, 0, ""},
        {"", K::Int, 5, 0, ""},
        {"float.tenth", K::Float, 0, 0.1f, ""},
        {"float.negzero", K::Float, 0, -0.0f, ""},
        {"float.denorm", K::Float, 0, std::numeric_limits<float>::denorm_min(), ""},
        {"float.inf", K::Float, 0, -std::numeric_limits<float>::infinity(), ""},
        {"float.nan", K::Float, 0, std::numeric_limits<float>::quiet_NaN(), ""},
        {"float.max", K::Float, 0, std::numeric_limits<float>::max(), ""},
        {"str.empty", K::String, 0, 0, ""},
        {"str.chinese", K::String, 0, 0, "第一关：金矿"},
        {"str.nul", K::String, 0, 0, std::string("a\0b", 3)},
        {"str.long", K::String, 0, 0, std::string(100000, 'x')},
        {"key'); DROP TABLE prefs; --", K::String, 0, 0, "\"'; --"},
        {std::string("k\0ey", 4), K::Int, 11, 0, ""},
    };
    ASSERT_TRUE(PrefsStore::Open(path_));
    for (const Case& c : cases) {
        if (c.kind == K::Int) Prefs::SetInt(c.key, c.i);
        if (c.kind == K::Float) Prefs::SetFloat(c.key, c.f);
        if (c.kind == K::String) Prefs::SetString(c.key, c.s);
    }
    // Taken before Reopen empties memory, so it is the reference for what the file must give back.
    const Dump before = DumpPrefs();
    Reopen();
    EXPECT_EQ(DumpPrefs(), before);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        ASSERT_TRUE(Prefs::HasKey(c.key));
        switch (c.kind) {
            case K::Int:
                // The fallback 1234 is not the expected value of any case, so a value lost in the
                // file cannot pass by chance.
                EXPECT_EQ(Prefs::GetInt(c.key, 1234), c.i);
                break;
            case K::Float:
                // Bits are compared, not values: NaN is unequal to itself, and -0.0 equals 0.0, so
                // a plain comparison would fail on the first and miss a lost sign on the second.
                EXPECT_EQ(std::bit_cast<std::uint32_t>(Prefs::GetFloat(c.key, 1234.0f)),
                          std::bit_cast<std::uint32_t>(c.f));
                break;
            case K::String:
                EXPECT_EQ(Prefs::GetString(c.key, "dflt"), c.s);
                break;
        }
    }
    // Every case must have kept a key of its own. If a key were cut at its NUL or merged with
    // another, the count would show it even though both dumps agree.
    EXPECT_EQ(before.size(), cases.size());
}

TEST_F(PrefsStoreTest, KindChangesDeletesAndDeleteAllSurviveReopen) {
    ASSERT_TRUE(PrefsStore::Open(path_));
    Prefs::SetInt("a", 1);
    Prefs::SetInt("b", 2);
    Prefs::SetInt("c", 3);
    Prefs::SetInt("morph", 4);
    // Committing here puts the four rows in the file, so the changes below must update and delete
    // stored rows rather than only adjust pending ones.
    PrefsStore::Commit();

    Prefs::DeleteKey("b");
    Prefs::DeleteKey("c");
    Prefs::SetString("c", "back");  // deleted and set again before the commit
    Prefs::SetFloat("morph", 0.5f);
    Prefs::DeleteKey("never-there");
    Reopen();
    // Key c had both a delete and a later set pending, and the later one wins. Key morph keeps its
    // name but must not keep its old integer kind.
    EXPECT_EQ(DumpPrefs(), (Dump{{"a", {Prefs::Kind::Int, "1"}},
                                 {"c", {Prefs::Kind::String, "back"}},
                                 {"morph", {Prefs::Kind::Float, "0.5"}}}));

    // Order within one batch matters: if the clearing were written after the new key, the file
    // would end up empty instead of holding after.
    Prefs::DeleteAll();
    Prefs::SetInt("after", 9);  // set after DeleteAll in the same frame
    Reopen();
    EXPECT_EQ(DumpPrefs(), (Dump{{"after", {Prefs::Kind::Int, "9"}}}));

    // With no set following it, DeleteAll alone must still count as a change that Close writes.
    Prefs::DeleteAll();
    Reopen();
    EXPECT_TRUE(DumpPrefs().empty());
}

TEST_F(PrefsStoreTest, OpenReplacesMemoryAndCloseKeepsIt) {
    ASSERT_TRUE(PrefsStore::Open(path_));
    Prefs::SetInt("saved", 1);
    PrefsStore::Close();
    EXPECT_FALSE(PrefsStore::IsOpen());
    EXPECT_EQ(Prefs::GetInt("saved"), 1);  // memory goes on after Close
    // Both changes happen with no store open, so they never reach the file. The next Open
    // therefore brings saved back with 1 and drops memory-only: the file replaces memory and is
    // not merged into it.
    Prefs::SetInt("memory-only", 2);
    Prefs::DeleteKey("saved");

    ASSERT_TRUE(PrefsStore::Open(path_));
    EXPECT_EQ(DumpPrefs(), (Dump{{"saved", {Prefs::Kind::Int, "1"}}}));
}

TEST_F(PrefsStoreTest, MissingFileStartsEmptyAndUnusableFolderStaysInMemory) {
    ASSERT_TRUE(PrefsStore::Open(path_));
    EXPECT_TRUE(PrefsStore::IsOpen());
    EXPECT_TRUE(DumpPrefs().empty());
    PrefsStore::Close();

    // The parent folder does not exist, so SQLite cannot create the file. Open must report that
    // and not create the folder itself.
    const std::string nowhere = (dir_ / "no-such-folder" / "prefs.db").string();
    Prefs::SetInt("kept", 5);
    EXPECT_FALSE(PrefsStore::Open(nowhere));
    EXPECT_FALSE(PrefsStore::IsOpen());
    EXPECT_EQ(Log::Count("cannot open " + nowhere), 1u);
    EXPECT_FALSE(fs::exists(dir_ / "no-such-folder"));
    EXPECT_EQ(Prefs::GetInt("kept"), 5);  // a failed Open leaves memory alone
    // With no store open, setting and saving go on working in memory.
    Prefs::SetInt("kept", 6);
    Prefs::Save();
    EXPECT_EQ(Prefs::GetInt("kept"), 6);
    EXPECT_TRUE(CorruptFiles().empty());
}

TEST_F(PrefsStoreTest, CommitBlockedByAnotherWriterRetriesNextTime) {
    ASSERT_TRUE(PrefsStore::Open(path_));
    Prefs::SetInt("x", 1);
    PrefsStore::Commit();

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes SQLite's write lock at once, so the store cannot commit until this
    // connection rolls back.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    // The net result of these three changes is x gone and y at 3; the pending set of x to 2 must
    // not come back when the retry succeeds.
    Prefs::SetInt("x", 2);
    Prefs::DeleteKey("x");
    Prefs::SetInt("y", 3);
    PrefsStore::Commit();
    PrefsStore::Commit();
    EXPECT_EQ(Log::Count("commit to " + path_ + " failed"), 1u);  // one line per failure streak
    EXPECT_EQ(Prefs::GetInt("y"), 3);
    EXPECT_FALSE(Prefs::HasKey("x"));

    ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    // Nothing was changed since the failed tries, so this commit succeeds only if those kept their
    // changes pending. Recovery is logged once as well.
    PrefsStore::Commit();
    EXPECT_EQ(Log::Count("work again"), 1u);
    PrefsStore::Close();

    // What was committed is the memory state, even though the first tries failed.
    Prefs::DeleteAll();
    ASSERT_TRUE(PrefsStore::Open(path_));
    EXPECT_EQ(DumpPrefs(), (Dump{{"y", {Prefs::Kind::Int, "3"}}}));
}

TEST_F(PrefsStoreTest, RenumberedRowsStillGetTheirOwnValues) {
    // A vacuum may renumber rows behind the store's back; writes must still land on their key.
    ASSERT_TRUE(PrefsStore::Open(path_));
    for (int i = 0; i < 5; ++i) Prefs::SetInt("k" + std::to_string(i), i);
    // The rows must be in the file before the raw update, so that the store has row numbers that
    // can go stale.
    PrefsStore::Commit();
    // Two steps, because swapping numbers directly would collide with rows not yet moved. Row 1
    // becomes -1 and then 5, row 2 becomes -2 and then 4, while row 3 ends where it was.
    RawSql(path_, "UPDATE prefs SET rowid = -rowid; UPDATE prefs SET rowid = 6 + rowid;");  // reverses 1..5
    // A write that relied on an old row number would now put one key's value on another key's row.
    for (int i = 0; i < 5; ++i) Prefs::SetInt("k" + std::to_string(i), 10 * i);
    PrefsStore::Commit();
    // A third round of writes shows that the store still hits the right rows after the mismatch,
    // not just once.
    for (int i = 0; i < 5; ++i) Prefs::SetInt("k" + std::to_string(i), 100 * i);  // rowids learnt again
    const Dump expected = DumpPrefs();
    Reopen();
    EXPECT_EQ(DumpPrefs(), expected);
    EXPECT_EQ(Prefs::GetInt("k4"), 400);
}

// ---- a killed process ----------------------------------------------------------------------

std::string FrameKey(int frame) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "frame/%07d", frame);
    return buf;
}

// The child: one frame per loop, each ending with a commit, then the frame number to the pipe.
[[noreturn]] void WriteFramesUntilKilled(const std::string& path, int fd) {
    // _exit ends the forked child without running exit handlers or flushing stdio buffers copied
    // from the test process.
    if (!PrefsStore::Open(path)) _exit(2);
    // Later rounds use the same file, so counting resumes from the last stored frame and the keys
    // stay without gaps from 1 on.
    int frame = Prefs::GetInt("last", 0);
    for (int n = 0; n < 1000000; ++n) {
        ++frame;
        Prefs::SetInt(FrameKey(frame), frame);
        Prefs::SetInt("last", frame);
        for (int k = 0; k < 8; ++k)
            Prefs::SetString("filler/" + std::to_string(k), std::string(200, char('a' + frame % 26)));
        // The commit must come before the report. A number read from the pipe then proves that its
        // frame was committed, which is what the parent checks after the kill.
        PrefsStore::Commit();
        if (write(fd, &frame, sizeof frame) != static_cast<ssize_t>(sizeof frame)) _exit(3);
    }
    _exit(0);
}

TEST_F(PrefsStoreTest, KilledProcessKeepsEveryCommittedFrame) {
    // The file is not reset between rounds, so each later kill hits a larger database that has
    // already been recovered.
    const int killAfter[] = {5, 300, 3000};
    for (int reports : killAfter) {
        SCOPED_TRACE("killed after " + std::to_string(reports) + " reports");
        // An SQLite connection must not be carried across a fork, so the store is closed first and
        // the child opens its own.
        PrefsStore::Close();
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            WriteFramesUntilKilled(path_, fds[1]);
        }
        // The parent must drop its copy of the write end, or the draining read after the kill
        // would wait forever instead of seeing the end of the pipe.
        close(fds[1]);

        int lastReported = 0, got = 0, frame = 0;
        bool childAlive = true;
        while (got < reports) {
            // The 20 second limit turns a stuck child into a test failure rather than a hang; a
            // child that exits early gives a short read and ends the loop too.
            pollfd p{fds[0], POLLIN, 0};
            if (poll(&p, 1, 20000) <= 0 ||
                read(fds[0], &frame, sizeof frame) != static_cast<ssize_t>(sizeof frame)) {
                childAlive = false;
                break;
            }
            lastReported = frame;
            ++got;
        }
        kill(child, SIGKILL);
        int status = 0;
        // Waiting first means the child can write no more. The loop that follows then picks up
        // reports left in the pipe, which may go well beyond the requested count.
        ASSERT_EQ(waitpid(child, &status, 0), child);
        while (read(fds[0], &frame, sizeof frame) == static_cast<ssize_t>(sizeof frame)) lastReported = frame;
        close(fds[0]);
        // Checked only after the child is reaped and the pipe closed, so a failure here leaves no
        // process or descriptor behind.
        ASSERT_TRUE(childAlive) << "the child stopped reporting";
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child status " << status;

        Prefs::DeleteAll();
        ASSERT_TRUE(PrefsStore::Open(path_));
        const int last = Prefs::GetInt("last", -1);
        EXPECT_GE(last, lastReported);
        EXPECT_LE(last, lastReported + 1);  // the frame being reported when the kill came
        int missing = 0;
        // Adds one for every reported frame whose value is absent or wrong, so a failure tells how
        // many were lost.
        for (int f = 1; f <= lastReported; ++f) missing += Prefs::GetInt(FrameKey(f), -1) != f;
        EXPECT_EQ(missing, 0) << "of " << lastReported << " reported frames";
        // A frame's key and last belong to one commit. A key beyond last would mean that half of a
        // commit reached the file.
        EXPECT_FALSE(Prefs::HasKey(FrameKey(last + 1)));
        int frames = 0;
        Prefs::ForEach([&](const std::string& key, Prefs::Kind, const std::string&) {
            frames += key.starts_with("frame/");
        });
        // Frames start at 1 and rise by one, so the number of frame keys must equal last; fewer
        // means a gap, more means leftovers.
        EXPECT_EQ(frames, last);
        EXPECT_TRUE(CorruptFiles().empty());
    }
}

// ---- files that are not ours ---------------------------------------------------------------

struct BadFile {
    const char* name;
    // A plain function pointer, so the builders below capture nothing and get the path as their
    // argument.
    void (*make)(const std::string& path);
    bool withWal;  // a stray -wal companion next to it
};

const BadFile kBadFiles[] = {
    {"garbage",
     [](const std::string& path) {
         std::string bytes;
         // A fixed formula gives the same bytes on every run: 7, 138, 18 and so on. They do not
         // begin with SQLite's header text.
         for (int i = 0; i < 8192; ++i) bytes.push_back(static_cast<char>((i * 131 + 7) % 251));
         WriteFile(path, bytes);
     },
     true},
    {"short text", [](const std::string& path) { WriteFile(path, "not a database\n"); }, false},
    {"truncated database",
     [](const std::string& path) {
         ASSERT_TRUE(PrefsStore::Open(path));
         // Enough rows to fill many pages, so that cutting the file in half keeps a valid header
         // but loses pages it refers to.
         for (int i = 0; i < 2000; ++i) Prefs::SetString("key/" + std::to_string(i), std::string(100, 'v'));
         PrefsStore::Close();
         Prefs::DeleteAll();
         // The database must be complete in its main file before it is cut; a leftover -wal would
         // hold part of the content outside it.
         ASSERT_FALSE(fs::exists(path + "-wal"));
         fs::resize_file(path, fs::file_size(path) / 2);
     },
     false},
    {"foreign columns",
     [](const std::string& path) {
         // A valid SQLite file whose table has the right name but lacks the store's columns.
         RawSql(path,
                "CREATE TABLE prefs(key TEXT PRIMARY KEY, value TEXT); INSERT INTO prefs VALUES('a', 'b');");
     },
     false},
    {"trigger on our table",
     [](const std::string& path) {
         // The columns match here; only the trigger, which would run on every insert, makes the
         // file foreign.
         RawSql(path,
                "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, ival INTEGER, fval "
                "REAL, sval TEXT); CREATE TABLE shadow(key TEXT);"
                "CREATE TRIGGER copy AFTER INSERT ON prefs BEGIN INSERT INTO shadow VALUES(new.key); END;");
     },
     false},
    {"prefs without rowid",
     [](const std::string& path) {
         // The same columns again, but a WITHOUT ROWID table has no row numbers for a store that
         // addresses its rows by them.
         RawSql(path,
                "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, ival INTEGER, fval "
                "REAL, "
                "sval TEXT) WITHOUT ROWID; INSERT INTO prefs VALUES('a', 0, 1, NULL, NULL);");
     },
     false},
};

TEST_F(PrefsStoreTest, UnusableFileIsMovedAsideAndAFreshStoreStarts) {
    for (const BadFile& bad : kBadFiles) {
        SCOPED_TRACE(bad.name);
        // The store from the previous case must let go of its file before the folder is removed.
        PrefsStore::Close();
        fs::remove_all(dir_);
        fs::create_directory(dir_);
        bad.make(path_);
        const std::string bytes = ReadFile(path_);
        // Catches a builder that failed to write, since a missing file also reads as empty and a
        // failed ASSERT in a builder does not stop this loop.
        ASSERT_FALSE(bytes.empty());
        const std::string walBytes = "stray wal bytes";
        if (bad.withWal) WriteFile(path_ + "-wal", walBytes);
        // A leftover in memory: Open must replace it with the empty content of the fresh store.
        Prefs::SetInt("memory", 1);
        // Cleared after the builder has run, because the line count below must cover this Open
        // alone.
        Log::ClearMemory();

        ASSERT_TRUE(PrefsStore::Open(path_));
        EXPECT_TRUE(PrefsStore::IsOpen());
        EXPECT_TRUE(DumpPrefs().empty());

        const std::vector<fs::path> moved = CorruptFiles();
        ASSERT_EQ(moved.size(), 1u);
        EXPECT_EQ(ReadFile(moved[0]), bytes);
        if (bad.withWal) {
            EXPECT_EQ(ReadFile(moved[0].string() + "-wal"), walBytes);
            // The fresh store may have a -wal of its own, so the content is compared rather than
            // the file's absence.
            EXPECT_NE(ReadFile(path_ + "-wal"), walBytes);
        }
        // These three checks together ask for one log line that names both the unusable file and
        // the place it was moved to.
        EXPECT_EQ(Log::Count(moved[0].string()), 1u);
        EXPECT_EQ(Log::Count("prefs: " + path_ + " is unusable"), 1u);
        EXPECT_EQ(Log::Lines().size(), 1u);

        // The fresh file works and the moved one stays untouched.
        Prefs::SetString("fresh", "yes");
        Reopen();
        EXPECT_EQ(DumpPrefs(), (Dump{{"fresh", {Prefs::Kind::String, "yes"}}}));
        EXPECT_EQ(ReadFile(moved[0]), bytes);
        EXPECT_EQ(CorruptFiles().size(), 1u);
    }
}

TEST_F(PrefsStoreTest, RepeatedCorruptionNeverOverwritesAnEarlierCopy) {
    const std::string first = "first garbage, long enough to be read as a header....................";
    const std::string second = "second garbage, long enough to be read as a header...................";
    const std::string third = "third garbage, long enough to be read as a header....................";
    for (const std::string& bytes : {first, second, third}) {
        // Releases the fresh database made in the previous round before its path is overwritten
        // with new garbage.
        PrefsStore::Close();
        WriteFile(path_, bytes);
        ASSERT_TRUE(PrefsStore::Open(path_));
    }
    std::vector<std::string> contents;
    for (const fs::path& p : CorruptFiles()) contents.push_back(ReadFile(p));
    // Sorted by content, so the test does not depend on how the moved files are named. The
    // expected list is already in alphabetical order.
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (std::vector<std::string>{first, second, third}));
}

TEST_F(PrefsStoreTest, RowsOfUnknownKindAreSkippedNotFatal) {
    ASSERT_TRUE(PrefsStore::Open(path_));
    Prefs::SetInt("good", 1);
    PrefsStore::Close();
    // The first row has a kind that matches no pref; the second has the int kind, but 5000000000
    // is above INT_MAX (2147483647). Each is skipped and counted, and the good row still loads.
    RawSql(path_,
           "INSERT INTO prefs VALUES('odd-kind', 7, 1, NULL, NULL);"
           "INSERT INTO prefs VALUES('too-big', 0, 5000000000, NULL, NULL);");
    Log::ClearMemory();
    Prefs::DeleteAll();

    ASSERT_TRUE(PrefsStore::Open(path_));
    EXPECT_EQ(DumpPrefs(), (Dump{{"good", {Prefs::Kind::Int, "1"}}}));
    EXPECT_EQ(Log::Count("ignored 2 rows"), 1u);
    EXPECT_TRUE(CorruptFiles().empty());
}

// ---- files we share or may not write ------------------------------------------------------

constexpr const char* kOurTable =
    "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, ival INTEGER, fval REAL, sval "
    "TEXT);";

TEST_F(PrefsStoreTest, OtherTablesAreLeftAloneAndOurTableLoads) {
    RawSql(path_,
           (std::string(kOurTable) +
            "INSERT INTO prefs VALUES('Money', 2, NULL, NULL, '1234');"
            "CREATE TABLE scores(id INTEGER PRIMARY KEY, points INTEGER); INSERT INTO scores VALUES(1, 100);"
            "CREATE VIEW best AS SELECT max(points) FROM scores;")
               .c_str());
    ASSERT_TRUE(PrefsStore::Open(path_));
    // The row has kind 2 with its text in sval, so 1234 stays a string although it looks like a
    // number.
    EXPECT_EQ(DumpPrefs(), (Dump{{"Money", {Prefs::Kind::String, "1234"}}}));
    EXPECT_TRUE(CorruptFiles().empty());
    EXPECT_EQ(Log::Count("also holds table scores; left alone"), 1u);
    Prefs::SetString("Money", "99");
    Reopen();
    EXPECT_EQ(Prefs::GetString("Money"), "99");
    PrefsStore::Close();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
    // Starts at -1 so that a missing row or a failed query cannot pass for the expected 100.
    int points = -1;
    sqlite3_exec(
        db, "SELECT points FROM scores WHERE id = 1",
        [](void* out, int, char** v, char**) {
            *static_cast<int*>(out) = std::atoi(v[0]);
            return 0;
        },
        &points, nullptr);
    sqlite3_close(db);
    EXPECT_EQ(points, 100) << "the other table keeps its row";
}

TEST_F(PrefsStoreTest, AFailedLastCommitIsReportedByClose) {
    ASSERT_TRUE(PrefsStore::Open(path_));
    Prefs::SetInt("kept", 1);
    // Puts kept in the file before the lock is taken; only lost is pending when Close runs.
    Prefs::Save();
    Prefs::SetInt("lost", 2);
    // Another connection holds the write lock: the last commit cannot land.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    // Close returns false for the unwritten change but still lets go of the file, so the Open
    // below starts from the last good commit.
    EXPECT_FALSE(PrefsStore::Close());
    EXPECT_EQ(Log::Count("the last changes could not be written"), 1u);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    Prefs::DeleteAll();
    ASSERT_TRUE(PrefsStore::Open(path_));
    EXPECT_EQ(Prefs::GetInt("kept"), 1);
    EXPECT_FALSE(Prefs::HasKey("lost"));
    EXPECT_TRUE(PrefsStore::Close()) << "nothing changed since";
}

// Runs `check` in a child process that may not write what root could: as nobody when we are
// root, else as ourselves. Returns the child's exit status (0: every check held).
int AsUnprivileged(const fs::path& dir, int (*check)(const std::string& dir)) {
    // Permission bits do not hold back root. Everything is handed to the unprivileged user first,
    // because the folder made by mkdtemp is open to its owner alone.
    if (geteuid() == 0) {
        for (const auto& entry : fs::recursive_directory_iterator(dir))
            chown(entry.path().c_str(), 65534, 65534);
        // The recursive walk yields only what is inside the folder, so the folder itself needs its
        // own call.
        chown(dir.c_str(), 65534, 65534);
    }
    pid_t pid = fork();
    if (pid == 0) {
        // The group goes first: once the user id is given up, the process may no longer change its
        // group.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(100);
        _exit(check(dir.string()));
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // 200 stands for a child that did not exit normally, such as one ended by a signal. It differs
    // from 100 for failed privilege dropping and from the small numbers the check returns.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 200;
}

struct ReadOnlyCase {
    const char* name;
    bool folder;  // the folder is read-only
    bool files;   // the file and its companions are read-only
    bool wal;     // the last frame is still in the -wal (the game was killed)
};

// GoogleTest finds this overload by argument type and prints the case name instead of raw bytes.
void PrintTo(const ReadOnlyCase& c, std::ostream* os) { *os << c.name; }

class ReadOnlySaveTest : public PrefsStoreTest, public ::testing::WithParamInterface<ReadOnlyCase> {};

// The save is read as it is and kept as it was; the player is told that progress is not kept.
TEST_P(ReadOnlySaveTest, IsReadNotReplacedAndTheLossIsTold) {
    const ReadOnlyCase& c = GetParam();
    ASSERT_TRUE(PrefsStore::Open(path_));
    Prefs::SetString("Money", "777");
    Prefs::SetInt("Level_map", 3);
    // Leaves a complete save on disk and no open connection, as the fork below needs.
    PrefsStore::Close();
    if (c.wal) {
        // A killed process: its last frame stays in the -wal beside the file, unmerged.
        pid_t pid = fork();
        if (pid == 0) {
            Prefs::DeleteAll();
            if (!PrefsStore::Open(path_)) _exit(1);
            Prefs::SetInt("from_wal", 1);
            Prefs::Save();
            // Killing itself skips Close, so nothing merges the -wal into the main file.
            kill(getpid(), SIGKILL);
        }
        int st = 0;
        waitpid(pid, &st, 0);
        ASSERT_TRUE(fs::exists(path_ + "-wal"));
    }
    Prefs::DeleteAll();
    const fs::perms writable = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    // Remembers exactly what was locked, so the same paths can be made writable again afterwards.
    std::vector<fs::path> locked;
    if (c.files)
        for (const char* suffix : {"", "-wal", "-shm"})
            if (fs::exists(path_ + suffix)) locked.push_back(path_ + suffix);
    if (c.folder) locked.push_back(dir_);
    for (const fs::path& p : locked) fs::permissions(p, writable, fs::perm_options::remove);
    const std::string before = ReadFile(path_);

    // Without captures the lambda converts to the function pointer that is needed, so it rebuilds
    // the path from dir. Every check returns a different number, and the failure below shows which
    // step broke.
    const int failed = AsUnprivileged(dir_, [](const std::string& dir) {
        const std::string path = dir + "/prefs.db";
        Log::ClearMemory();
        Prefs::DeleteAll();
        // Open returns false although the values were loaded: true is kept for a store that can
        // also save.
        if (PrefsStore::Open(path)) return 1;
        if (!PrefsStore::IsReadOnly()) return 2;
        if (Prefs::GetString("Money") != "777" || Prefs::GetInt("Level_map") != 3) return 3;
        if (fs::exists(path + "-wal") && Prefs::GetInt("from_wal") != 1) return 4;  // the killed frame too
        if (PrefsStore::Notice().find("progress will not be kept") == std::string::npos) return 5;
        if (Log::Count("loaded it read-only: progress of this run will not be kept") != 1) return 6;
        if (!PrefsStore::Close()) return 7;  // nothing changed yet: nothing lost
        // A second read-only session, this time with a change, must make Close report the loss
        // that the first had no reason to report.
        if (PrefsStore::Open(path)) return 8;
        Prefs::SetString("Money", "800");
        if (PrefsStore::Close()) return 9;  // a change that cannot be kept
        return 0;
    });
    // Write access comes back before the checks, since TearDown must be able to delete the folder.
    for (const fs::path& p : locked) fs::permissions(p, fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(ReadFile(path_), before) << "the save is untouched";
    EXPECT_TRUE(CorruptFiles().empty());
}

INSTANTIATE_TEST_SUITE_P(Saves, ReadOnlySaveTest,
                         ::testing::Values(ReadOnlyCase{"read_only_file", false, true, false},
                                           ReadOnlyCase{"read_only_folder", true, false, false},
                                           ReadOnlyCase{"read_only_copy_after_a_kill", true, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
