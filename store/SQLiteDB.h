// SQLiteDB: one connection to an SQLite database file, a thin layer over the
// library that adds no caching and no retry.
#pragma once

#include <cstdint>

struct sqlite3;

namespace keltrane {

class SQLiteStatement;

// Open flags used by the store (SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX and
// the same with SQLITE_OPEN_CREATE): the connection runs in serialized mode.
inline constexpr int kOpenExisting = 0x00000002 | 0x00010000;            // 65538
inline constexpr int kOpenOrCreate = 0x00000002 | 0x00000004 | 0x00010000;  // 65542

// Run on every open, each on its own. WAL with synchronous NORMAL keeps the file consistent
// through an operating-system crash or power loss (at most the last commits
// are lost); the file stays a plain SQLite 3 database.
inline constexpr const char* kJournalModePragma = "PRAGMA journal_mode = WAL";
inline constexpr const char* kSynchronousPragma = "PRAGMA synchronous = NORMAL";

// Not thread-safe on its own: ProfileStore serialises every use under its lock.
class SQLiteDB {
public:
    SQLiteDB() = default;
    // Closes an open connection.
    virtual ~SQLiteDB();
    SQLiteDB(const SQLiteDB&) = delete;
    SQLiteDB& operator=(const SQLiteDB&) = delete;

    // Opens the UTF-8 `path` with the SQLite open `flags`. An open connection is
    // interrupted and closed first. Fails (false, closed afterwards) when the
    // path is null, the library cannot open the file, or the file is not a
    // sound SQLite database (garbage, or damaged pages found by a quick check):
    // such a file is only read, never changed. On success runs kJournalModePragma and kSynchronousPragma
    // (their failure, as on a read-only file, does not fail the open) and
    // returns true. With `applySettings` false the pragmas are left to an
    // ApplySettings call, so the caller can look at the file before anything
    // in it changes.
    bool Open(const char* path, int flags, bool applySettings = true);

    // Runs kJournalModePragma and kSynchronousPragma on the open connection.
    void ApplySettings();

    // Closes the connection. True when nothing is open afterwards; false when
    // the library refused (statements still prepared), the connection then stays open.
    bool Close();

    // True while a connection is open.
    bool IsOpen() const { return m_db != nullptr; }

    // Finalises whatever `statement` held, then prepares `sql` into it; `length`
    // -1 means the whole NUL-terminated text. Returns the SQLite result code;
    // SQLITE_MISUSE when the connection is closed or `sql` is null. A failed
    // prepare leaves the statement empty.
    int Prepare(SQLiteStatement& statement, const char* sql, int length = -1);

    // Runs `sql` (may hold several statements) without a row callback. Returns
    // the SQLite result code; SQLITE_MISUSE when closed or `sql` is null.
    int Execute(const char* sql);

    // Row id of the last successful insert on this connection; -1 when closed.
    // Callers keep the low 32 bits.
    int64_t LastInsertId() const;

    // The raw connection handle (null while closed), for callers that need a
    // library call this class does not wrap; the caller follows the same locking.
    sqlite3* Handle() const { return m_db; }

private:
    sqlite3* m_db = nullptr;
};

}  // namespace keltrane
