// The engine side of Prefs: the SQLite file behind the in-memory preference table.
//
// The file holds one table, prefs(key TEXT PRIMARY KEY, kind INTEGER, ival INTEGER, fval REAL,
// sval TEXT), in WAL mode with synchronous=NORMAL, so a killed process loses at most the changes
// made since the last Commit. Floats keep their exact bits in ival (so -0 and NaN survive);
// fval holds the same value for people reading the file with other tools.
//
// Open loads every row into memory and replaces whatever Prefs held before (keys set while no
// store was open are dropped). A file that is not a database, fails the quick check or has a
// foreign layout of its own table (or a trigger on it) is renamed to
// "<path>.corrupt-<YYYYMMDD-HHMMSS>" (with "-N" appended if
// that name is taken), together with its -wal/-shm/-journal companions; one Log::Error line names
// both paths and the store starts empty in a new file. Close commits and closes; Prefs keeps its
// memory content afterwards and goes on working in memory only.
//
// Prefs and PrefsStore belong to the main thread.
#pragma once
#include <string>

namespace engine {

class PrefsStore {
public:
    // Opens or creates the file and loads it. False (with a logged error) only when no file
    // could be used at all, e.g. the folder is missing, the file is locked by another process or
    // a corrupt file could not be moved aside; Prefs then keeps working in memory.
    // A file that can be read but not written (a read-only file or folder, a lock held by another
    // process) is loaded from a private copy instead: Open returns false, IsReadOnly() is true and
    // Notice() tells the player that progress will not be kept.
    static bool Open(const std::string& path);
    // Writes every set, delete and delete-all since the last commit in one transaction. Cheap
    // when nothing changed. A failed commit is rolled back, logged, and retried by the next one.
    static void Commit();
    // Commits and closes. False when the last changes could not be written: the final commit
    // failed, or the store ran read-only and something changed.
    static bool Close();
    static bool IsOpen();
    // Opening found no file it could write: changes are kept in memory only.
    static bool IsReadOnly();
    // One line for the player about the save ("... progress will not be kept"), empty when fine.
    static const std::string& Notice();
};

}  // namespace engine
