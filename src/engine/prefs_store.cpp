// Prefs (platform/prefs.h) and its SQLite store: the in-memory table every read comes from, the
// dirty list that Commit writes in one transaction, and opening, checking and moving aside the file.
#include "engine/prefs_store.h"

#include "platform/log.h"
#include "platform/prefs.h"

#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <limits>
#include <stdlib.h>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const noexcept { return std::hash<std::string_view>{}(key); }
};
struct KeyEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const noexcept { return a == b; }
};

struct Entry {
    std::string text;        // the string value; keeps its capacity when the key changes kind
    std::int64_t rowid = 0;  // its row in the file as last seen, 0 when not known
    std::int32_t i = 0;
    float f = 0.0f;
    Prefs::Kind kind = Prefs::Kind::Int;
    bool dirty = false;    // listed in State::dirty
    bool deleted = false;  // deleted since the last commit; erased once the commit lands
};

using Map = std::unordered_map<std::string, Entry, KeyHash, KeyEqual>;
using Node = Map::value_type;

// The kind column.
constexpr int kKindInt = 0;
constexpr int kKindFloat = 1;
constexpr int kKindString = 2;

struct State {
    Map map;
    // Entries changed since the last commit (only while a store is open). Its capacity never
    // drops below map.size(), so listing an existing entry never allocates; node addresses in
    // an unordered_map survive rehashing.
    std::vector<Node*> dirty;
    bool clearAll = false;  // DeleteAll since the last commit

    sqlite3* db = nullptr;
    std::string path;
    sqlite3_stmt* begin = nullptr;
    sqlite3_stmt* commit = nullptr;
    sqlite3_stmt* rollback = nullptr;
    sqlite3_stmt* updateRow = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* remove = nullptr;
    sqlite3_stmt* removeAll = nullptr;
    bool commitFailing = false;  // the last commit failed: only the first failure of a streak is logged
    // No file could be written: changes stay in memory, and `unsaved` tells whether there were any.
    bool readOnly = false;
    bool unsaved = false;
    std::string notice;  // what the player must know about the save, shown on screen
};

State& S() {
    static State state;
    return state;
}

// ---- memory table ------------------------------------------------------------------------

const Entry* Live(std::string_view key) {
    const State& s = S();
    auto it = s.map.find(key);
    if (it == s.map.end() || it->second.deleted) return nullptr;
    return &it->second;
}

struct Slot {
    Node* node;
    bool inserted;
};

Slot FindOrInsert(std::string_view key) {
    State& s = S();
    if (auto it = s.map.find(key); it != s.map.end()) return {&*it, false};
    if (s.dirty.capacity() < s.map.size() + 1)
        s.dirty.reserve(std::max<std::size_t>(64, 2 * (s.map.size() + 1)));
    return {&*s.map.try_emplace(std::string(key)).first, true};
}

void MarkDirty(Node& node) {
    State& s = S();
    if (s.readOnly) s.unsaved = true;
    if (!s.db || node.second.dirty) return;
    node.second.dirty = true;
    s.dirty.push_back(&node);  // within the capacity reserved by FindOrInsert
}

// Sets `key` to kind `kind`; `same` tells whether the entry already holds the value, `store`
// writes it. An unchanged value is not marked dirty.
template <class Same, class Store>
void Set(std::string_view key, Prefs::Kind kind, Same same, Store store) {
    Slot slot = FindOrInsert(key);
    Entry& e = slot.node->second;
    if (!slot.inserted && !e.deleted && e.kind == kind && same(e)) return;
    if (e.kind == Prefs::Kind::String && kind != Prefs::Kind::String) e.text.clear();
    e.kind = kind;
    e.deleted = false;
    store(e);
    MarkDirty(*slot.node);
}

std::string ValueText(const Entry& e) {
    char buf[64];
    switch (e.kind) {
        case Prefs::Kind::Int:
            return std::string(buf, std::to_chars(buf, buf + sizeof buf, e.i).ptr);
        case Prefs::Kind::Float:
            return std::string(buf, std::to_chars(buf, buf + sizeof buf, e.f).ptr);
        case Prefs::Kind::String:
            return e.text;
    }
    return {};
}

// Empties the dirty list: deletions are final now, so their entries go.
void ForgetPending() {
    State& s = S();
    for (Node* node : s.dirty) {
        node->second.dirty = false;
        if (node->second.deleted) s.map.erase(s.map.find(node->first));
    }
    s.dirty.clear();
    s.clearAll = false;
}

// ---- SQLite helpers ----------------------------------------------------------------------

enum class Outcome { Ok, Corrupt, Failed, ReadOnly };

bool IsCorruptCode(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

Outcome FromCode(int rc) { return IsCorruptCode(rc) ? Outcome::Corrupt : Outcome::Failed; }

// Steps a kept statement once and resets it; returns the step's code.
int StepOnce(sqlite3_stmt* stmt) {
    int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    return rc;
}

struct Statement {
    sqlite3_stmt* stmt = nullptr;
    ~Statement() { sqlite3_finalize(stmt); }
};

std::string_view ColumnText(sqlite3_stmt* stmt, int column) {
    const unsigned char* text = sqlite3_column_text(stmt, column);
    if (!text) return {};
    return {reinterpret_cast<const char*>(text),
            static_cast<std::size_t>(sqlite3_column_bytes(stmt, column))};
}

bool SameWord(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

struct Opened {
    Outcome outcome = Outcome::Failed;
    int code = SQLITE_OK;  // of the failed step
    std::string why;
    sqlite3* db = nullptr;
    Map map;
    std::size_t skipped = 0;          // rows of an unknown kind or out of range
    std::vector<std::string> others;  // tables and views that are not ours
};

// Runs `sql` and hands each row to `row`; a false from `row` stops. Returns the final code
// (SQLITE_DONE when every row was read).
template <class Row>
int Query(sqlite3* db, const char* sql, Row row) {
    Statement st;
    int rc = sqlite3_prepare_v2(db, sql, -1, &st.stmt, nullptr);
    if (rc != SQLITE_OK) return rc;
    while ((rc = sqlite3_step(st.stmt)) == SQLITE_ROW) {
        if (!row(st.stmt)) return SQLITE_DONE;
    }
    return rc;
}

constexpr const char* kCreate =
    "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, ival INTEGER, fval REAL, sval "
    "TEXT)";

// The steps of OpenChecked. Each returns false after recording in `out` why the file is unusable.
struct Checker {
    const std::string& path;
    Opened& out;

    bool Fail(int rc, std::string why) {
        out.outcome = FromCode(rc);
        out.code = rc;
        out.why = std::move(why);
        if (out.db) out.why += std::string(": ") + sqlite3_errmsg(out.db);
        return false;
    }
    bool Corrupt(std::string why) {
        out.outcome = Outcome::Corrupt;
        out.why = std::move(why);
        return false;
    }

    bool OpenFile() {
        int rc = sqlite3_open_v2(
            path.c_str(), &out.db,
            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE,
            nullptr);
        if (rc != SQLITE_OK) return Fail(rc, "open");
        sqlite3_extended_result_codes(out.db, 1);
        // Until the file passed the checks, closing must not checkpoint (and so delete) a -wal that
        // came with it: a file moved aside keeps its companions as they were.
        sqlite3_db_config(out.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        sqlite3_busy_timeout(out.db, 100);  // a locked file fails this commit; the next frame retries
        // SQLite falls back to reading a file it may not write; we want to know.
        if (sqlite3_db_readonly(out.db, "main") == 1) {
            out.outcome = Outcome::ReadOnly;
            out.why = "the file is read-only";
            return false;
        }
        return true;
    }

    bool QuickCheck() {
        std::string check;
        int rc = Query(out.db, "PRAGMA quick_check", [&](sqlite3_stmt* st) {
            check = ColumnText(st, 0);
            return false;
        });
        if (rc != SQLITE_DONE) return Fail(rc, "quick check");
        if (check != "ok") return Corrupt("quick check: " + check);
        return true;
    }

    // Our table, if any. Other tables and views are left alone; a trigger on our table would
    // change what our writes do, so it makes the file foreign.
    bool Schema(bool& hasTable) {
        hasTable = false;
        std::string foreign;
        int rc =
            Query(out.db,
                  "SELECT type, name, tbl_name FROM sqlite_master WHERE type IN ('table', 'view', 'trigger') "
                  "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'",
                  [&](sqlite3_stmt* st) {
                      std::string_view type = ColumnText(st, 0), name = ColumnText(st, 1),
                                       table = ColumnText(st, 2);
                      if (type == "table" && name == "prefs")
                          hasTable = true;
                      else if (type == "trigger" && SameWord(table, "prefs"))
                          foreign = "trigger " + std::string(name) + " on table prefs";
                      else
                          out.others.push_back(std::string(type) + " " + std::string(name));
                      return foreign.empty();
                  });
        if (rc != SQLITE_DONE) return Fail(rc, "schema");
        if (!foreign.empty()) return Corrupt("foreign " + foreign);
        return true;
    }

    bool Columns() {
        struct Column {
            const char* name;
            const char* type;
            int pk;
        };
        static constexpr Column kColumns[] = {{"key", "TEXT", 1},
                                              {"kind", "INTEGER", 0},
                                              {"ival", "INTEGER", 0},
                                              {"fval", "REAL", 0},
                                              {"sval", "TEXT", 0}};
        std::size_t n = 0;
        bool match = true;
        int rc = Query(out.db, "PRAGMA table_info(prefs)", [&](sqlite3_stmt* st) {
            if (n >= std::size(kColumns)) return match = false;
            const Column& want = kColumns[n++];
            match = ColumnText(st, 1) == want.name && SameWord(ColumnText(st, 2), want.type) &&
                    (sqlite3_column_int(st, 5) != 0) == (want.pk != 0);
            return match;
        });
        if (rc != SQLITE_DONE) return Fail(rc, "table layout");
        bool withoutRowid = false;  // rows are addressed by rowid
        rc = Query(out.db, "PRAGMA table_list(prefs)", [&](sqlite3_stmt* st) {
            withoutRowid = sqlite3_column_int(st, 4) != 0;
            return false;
        });
        if (rc != SQLITE_DONE) return Fail(rc, "table layout");
        if (!match || n != std::size(kColumns) || withoutRowid)
            return Corrupt("foreign layout of table prefs");
        return true;
    }

    bool Load() {
        int rc = Query(out.db, "SELECT key, kind, ival, fval, sval, rowid FROM prefs", [&](sqlite3_stmt* st) {
            std::string_view key = ColumnText(st, 0);
            std::int64_t kind = sqlite3_column_int64(st, 1);
            std::int64_t ival = sqlite3_column_int64(st, 2);
            bool hasInt = sqlite3_column_type(st, 2) == SQLITE_INTEGER;
            Entry e;
            e.rowid = sqlite3_column_int64(st, 5);
            if (kind == kKindInt && hasInt && ival >= std::numeric_limits<std::int32_t>::min() &&
                ival <= std::numeric_limits<std::int32_t>::max()) {
                e.kind = Prefs::Kind::Int;
                e.i = static_cast<std::int32_t>(ival);
            } else if (kind == kKindFloat && hasInt && ival >= 0 &&
                       ival <= std::numeric_limits<std::uint32_t>::max()) {
                e.kind = Prefs::Kind::Float;
                e.f = std::bit_cast<float>(static_cast<std::uint32_t>(ival));
            } else if (kind == kKindFloat && sqlite3_column_type(st, 3) == SQLITE_FLOAT) {
                e.kind = Prefs::Kind::Float;  // written by another tool: value without its bits
                e.f = static_cast<float>(sqlite3_column_double(st, 3));
            } else if (kind == kKindString) {
                e.kind = Prefs::Kind::String;
                e.text = ColumnText(st, 4);
            } else {
                ++out.skipped;
                return true;
            }
            out.map.insert_or_assign(std::string(key), std::move(e));
            return true;
        });
        return rc == SQLITE_DONE || Fail(rc, "load");
    }

    // WAL and our table: the first writes, so a file we may not write fails here.
    bool Prepare(bool hasTable, std::string& mode) {
        sqlite3_db_config(out.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
        int rc = Query(out.db, "PRAGMA journal_mode=WAL", [&](sqlite3_stmt* st) {
            mode = ColumnText(st, 0);
            return false;
        });
        if (rc != SQLITE_DONE) return Fail(rc, "journal mode");
        if (rc = sqlite3_exec(out.db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
            rc != SQLITE_OK)
            return Fail(rc, "synchronous");
        if (!hasTable) {
            if (rc = sqlite3_exec(out.db, kCreate, nullptr, nullptr, nullptr); rc != SQLITE_OK)
                return Fail(rc, "create table");
        }
        return true;
    }
};

// Checks the file before anything writes to it, then loads it and switches it to WAL.
void OpenChecked(const std::string& path, Opened& out) {
    Checker c{path, out};
    bool hasTable = false;
    if (!c.OpenFile() || !c.QuickCheck() || !c.Schema(hasTable)) return;
    if (hasTable && (!c.Columns() || !c.Load())) return;
    std::string mode;
    if (!c.Prepare(hasTable, mode)) return;

    if (mode != "wal") Log::Warning("prefs: " + path + " runs in journal mode '" + mode + "', not WAL");
    if (out.skipped)
        Log::Warning("prefs: " + path + ": ignored " + std::to_string(out.skipped) +
                     " rows with an unknown kind or an out-of-range value");
    for (const std::string& other : out.others)
        Log::Info("prefs: " + path + " also holds " + other + "; left alone");
    out.outcome = Outcome::Ok;
}

// Renames a corrupt file and its companions to "<path>.corrupt-<stamp>[-N]".
bool MoveAside(const std::string& path, std::string& moved, std::string& error) {
    namespace fs = std::filesystem;
    static constexpr const char* kCompanions[] = {"", "-wal", "-shm", "-journal"};
    auto exists = [](const std::string& p) {
        std::error_code ec;
        return fs::symlink_status(p, ec).type() != fs::file_type::not_found;
    };

    char stamp[32];
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string base = path + ".corrupt-" + stamp;

    moved.clear();
    for (int n = 0; n < 10000 && moved.empty(); ++n) {
        std::string candidate = n == 0 ? base : base + "-" + std::to_string(n);
        if (std::none_of(std::begin(kCompanions), std::end(kCompanions),
                         [&](const char* suffix) { return exists(candidate + suffix); }))
            moved = candidate;
    }
    if (moved.empty()) {
        error = "no free name next to " + base;
        return false;
    }
    for (const char* suffix : kCompanions) {
        if (!exists(path + suffix)) continue;
        std::error_code ec;
        fs::rename(path + suffix, moved + suffix, ec);
        if (ec) {
            error = "renaming " + path + suffix + ": " + ec.message();
            return false;
        }
    }
    return true;
}

void CloseDatabase() {
    State& s = S();
    for (sqlite3_stmt** stmt :
         {&s.begin, &s.commit, &s.rollback, &s.updateRow, &s.upsert, &s.remove, &s.removeAll}) {
        sqlite3_finalize(*stmt);
        *stmt = nullptr;
    }
    sqlite3_close_v2(s.db);
    s.db = nullptr;
    s.path.clear();
}

bool PrepareStatements() {
    State& s = S();
    struct Kept {
        sqlite3_stmt** stmt;
        const char* sql;
    };
    const Kept kept[] = {
        {&s.begin, "BEGIN IMMEDIATE"},
        {&s.commit, "COMMIT"},
        {&s.rollback, "ROLLBACK"},
        // Most writes go to keys whose row is known: an update by rowid is a third cheaper than
        // one by key. The key check makes a stale rowid (another writer, a vacuum) harmless: it
        // updates nothing and the upsert runs instead, handing back the row's current rowid.
        {&s.updateRow,
         "UPDATE prefs SET kind = ?2, ival = ?3, fval = ?4, sval = ?5 WHERE rowid = ?6 AND key = ?1"},
        {&s.upsert,
         "INSERT INTO prefs(key, kind, ival, fval, sval) VALUES(?1, ?2, ?3, ?4, ?5) ON CONFLICT(key) DO "
         "UPDATE SET "
         "kind = excluded.kind, ival = excluded.ival, fval = excluded.fval, sval = excluded.sval RETURNING "
         "rowid"},
        {&s.remove, "DELETE FROM prefs WHERE key = ?1"},
        {&s.removeAll, "DELETE FROM prefs"},
    };
    for (const Kept& k : kept) {
        if (sqlite3_prepare_v3(s.db, k.sql, -1, SQLITE_PREPARE_PERSISTENT, k.stmt, nullptr) != SQLITE_OK)
            return false;
    }
    return true;
}

int BindKey(sqlite3_stmt* stmt, const std::string& key) {
    return sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
}

void BindRow(sqlite3_stmt* st, const Node& node) {
    const Entry& e = node.second;
    BindKey(st, node.first);
    switch (e.kind) {
        case Prefs::Kind::Int:
            sqlite3_bind_int(st, 2, kKindInt);
            sqlite3_bind_int64(st, 3, e.i);
            sqlite3_bind_null(st, 4);
            sqlite3_bind_null(st, 5);
            break;
        case Prefs::Kind::Float:
            sqlite3_bind_int(st, 2, kKindFloat);
            sqlite3_bind_int64(st, 3, std::bit_cast<std::uint32_t>(e.f));
            if (std::isnan(e.f))
                sqlite3_bind_null(st, 4);
            else
                sqlite3_bind_double(st, 4, e.f);
            sqlite3_bind_null(st, 5);
            break;
        case Prefs::Kind::String:
            sqlite3_bind_int(st, 2, kKindString);
            sqlite3_bind_null(st, 3);
            sqlite3_bind_null(st, 4);
            sqlite3_bind_text(st, 5, e.text.data(), static_cast<int>(e.text.size()), SQLITE_STATIC);
            break;
    }
}

int WriteEntry(Node& node) {
    State& s = S();
    Entry& e = node.second;
    if (e.deleted) {
        BindKey(s.remove, node.first);
        return StepOnce(s.remove);
    }
    if (e.rowid != 0) {
        BindRow(s.updateRow, node);
        sqlite3_bind_int64(s.updateRow, 6, e.rowid);
        int rc = StepOnce(s.updateRow);
        if (rc != SQLITE_DONE || sqlite3_changes(s.db) > 0) return rc;
    }
    BindRow(s.upsert, node);
    int rc = sqlite3_step(s.upsert);
    if (rc == SQLITE_ROW) {
        e.rowid = sqlite3_column_int64(s.upsert, 0);
        rc = sqlite3_step(s.upsert);
    }
    sqlite3_reset(s.upsert);
    return rc;
}

}  // namespace

// ---- Prefs ---------------------------------------------------------------------------------

int Prefs::GetInt(std::string_view key, int defaultValue) {
    const Entry* e = Live(key);
    return e && e->kind == Kind::Int ? e->i : defaultValue;
}

float Prefs::GetFloat(std::string_view key, float defaultValue) {
    const Entry* e = Live(key);
    return e && e->kind == Kind::Float ? e->f : defaultValue;
}

std::string Prefs::GetString(std::string_view key, std::string_view defaultValue) {
    const Entry* e = Live(key);
    return e && e->kind == Kind::String ? e->text : std::string(defaultValue);
}

std::string_view Prefs::PeekString(std::string_view key, std::string_view defaultValue) {
    const Entry* e = Live(key);
    return e && e->kind == Kind::String ? std::string_view(e->text) : defaultValue;
}

void Prefs::SetInt(std::string_view key, int value) {
    Set(
        key, Kind::Int, [&](const Entry& e) { return e.i == value; }, [&](Entry& e) { e.i = value; });
}

void Prefs::SetFloat(std::string_view key, float value) {
    // Compared by bits, so -0 replaces 0 and a NaN is stored as given.
    Set(
        key, Kind::Float,
        [&](const Entry& e) {
            return std::bit_cast<std::uint32_t>(e.f) == std::bit_cast<std::uint32_t>(value);
        },
        [&](Entry& e) { e.f = value; });
}

void Prefs::SetString(std::string_view key, std::string_view value) {
    Set(
        key, Kind::String, [&](const Entry& e) { return e.text == value; },
        [&](Entry& e) { e.text.assign(value); });
}

bool Prefs::HasKey(std::string_view key) { return Live(key) != nullptr; }

void Prefs::DeleteKey(std::string_view key) {
    State& s = S();
    auto it = s.map.find(key);
    if (it == s.map.end() || it->second.deleted) return;
    if (!s.db) {
        s.unsaved |= s.readOnly;
        s.map.erase(it);
        return;
    }
    it->second.deleted = true;
    MarkDirty(*it);
}

void Prefs::DeleteAll() {
    State& s = S();
    s.unsaved |= s.readOnly && !s.map.empty();
    s.map.clear();
    s.dirty.clear();
    s.clearAll = s.db != nullptr;
}

void Prefs::Save() { engine::PrefsStore::Commit(); }

void Prefs::ForEach(
    const std::function<void(const std::string& key, Kind kind, const std::string& text)>& visit) {
    // A snapshot, so `visit` may change prefs.
    struct Row {
        std::string key;
        Kind kind;
        std::string text;
    };
    std::vector<Row> rows;
    rows.reserve(S().map.size());
    for (const auto& [key, e] : S().map) {
        if (!e.deleted) rows.push_back({key, e.kind, ValueText(e)});
    }
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.key < b.key; });
    for (const Row& row : rows) visit(row.key, row.kind, row.text);
}

// ---- PrefsStore ----------------------------------------------------------------------------

namespace engine {

namespace {

// A file we may read but not write (or not open for writing at all: a read-only file or folder,
// another process holding the lock): a private copy of it and its -wal is opened and loaded, so
// the save is shown as it is, and nothing is ever written back.
bool LoadCopy(const std::string& path, Opened& out) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return false;
    std::string dir = (fs::temp_directory_path(ec) / "mintline-prefs-XXXXXX").string();
    if (ec || !mkdtemp(dir.data())) return false;
    const std::string copy = dir + "/prefs.sqlite3";
    bool copied = fs::copy_file(path, copy, ec);
    if (copied && fs::exists(path + "-wal", ec)) copied = fs::copy_file(path + "-wal", copy + "-wal", ec);
    for (const std::string& p : {copy, copy + "-wal"})  // copies keep the modes of what may be read-only
        fs::permissions(p, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ec);
    if (copied) {
        OpenChecked(copy, out);
        sqlite3_close_v2(out.db);
        out.db = nullptr;
    }
    fs::remove_all(dir, ec);
    return copied && out.outcome == Outcome::Ok;
}

bool OpenReadOnly(const std::string& path, const std::string& why) {
    State& s = S();
    Opened copy;
    if (!LoadCopy(path, copy)) return false;
    s.map = std::move(copy.map);
    s.readOnly = true;
    s.unsaved = false;
    s.notice = "The save cannot be written: progress will not be kept";
    Log::Error("prefs: " + path + " cannot be written (" + why +
               "); loaded it read-only: progress of this run will not be kept");
    return true;
}

}  // namespace

bool PrefsStore::Open(const std::string& path) {
    if (IsOpen()) Close();
    State& s = S();
    s.readOnly = false;
    s.unsaved = false;
    s.notice.clear();

    Opened opened;
    OpenChecked(path, opened);
    if (opened.outcome == Outcome::Corrupt) {
        sqlite3_close_v2(opened.db);
        std::string moved, error;
        if (!MoveAside(path, moved, error)) {
            Log::Error("prefs: " + path + " is unusable (" + opened.why + ") and could not be moved aside (" +
                       error + "); prefs stay in memory only");
            s.readOnly = true;
            s.notice = "The save is unusable and cannot be moved aside: progress will not be kept";
            return false;
        }
        Log::Error("prefs: " + path + " is unusable (" + opened.why + "); moved it to " + moved +
                   " and started empty");
        opened = Opened{};
        OpenChecked(path, opened);
    }
    if (opened.outcome != Outcome::Ok) {
        sqlite3_close_v2(opened.db);
        if (OpenReadOnly(path, opened.why)) return false;
        Log::Error("prefs: cannot open " + path + " (" + opened.why +
                   "); prefs stay in memory only: progress will not be kept");
        s.readOnly = true;
        s.notice = "The save cannot be opened: progress will not be kept";
        return false;
    }

    s.db = opened.db;
    s.path = path;
    if (!PrepareStatements()) {
        Log::Error("prefs: cannot prepare statements for " + path + ": " + sqlite3_errmsg(s.db) +
                   "; prefs stay in memory only: progress will not be kept");
        CloseDatabase();
        s.readOnly = true;
        s.notice = "The save cannot be written: progress will not be kept";
        return false;
    }
    s.map = std::move(opened.map);
    s.dirty.clear();
    s.dirty.reserve(s.map.size() + 64);
    s.clearAll = false;
    s.commitFailing = false;
    return true;
}

void PrefsStore::Commit() {
    State& s = S();
    if (!s.db || (!s.clearAll && s.dirty.empty())) return;

    int rc = StepOnce(s.begin);
    if (rc == SQLITE_DONE && s.clearAll) rc = StepOnce(s.removeAll);
    for (Node* node : s.dirty) {
        if (rc != SQLITE_DONE) break;
        rc = WriteEntry(*node);
    }
    if (rc == SQLITE_DONE) rc = StepOnce(s.commit);
    if (rc != SQLITE_DONE) {
        std::string why = sqlite3_errmsg(s.db);
        if (!sqlite3_get_autocommit(s.db)) StepOnce(s.rollback);
        if (!s.commitFailing) Log::Error("prefs: commit to " + s.path + " failed (" + why + "); will retry");
        s.commitFailing = true;
        return;  // the dirty list stays for the next commit
    }
    if (s.commitFailing) Log::Info("prefs: commits to " + s.path + " work again");
    s.commitFailing = false;
    ForgetPending();
}

bool PrefsStore::Close() {
    State& s = S();
    const bool lost = s.readOnly && s.unsaved;
    s.readOnly = s.unsaved = false;
    s.notice.clear();
    if (!IsOpen()) return !lost;
    Commit();
    const bool saved = !s.commitFailing;
    if (!saved) Log::Error("prefs: the last changes could not be written to " + s.path);
    ForgetPending();  // whatever a failed last commit left becomes plain memory content
    CloseDatabase();
    s.commitFailing = false;
    return saved;
}

bool PrefsStore::IsOpen() { return S().db != nullptr; }
bool PrefsStore::IsReadOnly() { return S().readOnly; }
const std::string& PrefsStore::Notice() { return S().notice; }

}  // namespace engine
