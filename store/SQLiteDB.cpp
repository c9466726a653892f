// SQLiteDB: one connection to an SQLite database file, a thin layer over the
// library that adds no caching and no retry.
#include "store/SQLiteDB.h"

#include <sqlite3.h>

#include <cstring>

#include "store/SQLiteStatement.h"

namespace keltrane {

namespace {

// A quick structural check of the whole file: fails with SQLITE_NOTADB when the
// file is not a database, and reports anything but "ok" when pages are damaged.
// It only reads.
constexpr const char* kProbeSql = "PRAGMA quick_check(1)";
constexpr const char* kProbeOk = "ok";

bool IsSoundDatabase(sqlite3* db)
{
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, kProbeSql, -1, &stmt, nullptr) != SQLITE_OK)
        return false;
    bool sound = false;
    if (sqlite3_step(stmt) == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(stmt, 0);
        sound = text != nullptr && std::strcmp(reinterpret_cast<const char*>(text), kProbeOk) == 0;
    }
    sqlite3_finalize(stmt);
    return sound;
}

}  // namespace

SQLiteDB::~SQLiteDB()
{
    if (m_db != nullptr && !Close()) {
        // Statements are still prepared somewhere: let the library release the
        // connection once they are finalised.
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

bool SQLiteDB::Open(const char* path, int flags, bool applySettings)
{
    if (m_db != nullptr) {
        // Interrupt only a statement that is running: a pending interrupt also
        // stops the checkpoint of the close, leaving the last changes in the
        // write-ahead log instead of the database file.
        for (sqlite3_stmt* s = sqlite3_next_stmt(m_db, nullptr); s != nullptr; s = sqlite3_next_stmt(m_db, s)) {
            if (sqlite3_stmt_busy(s)) {
                sqlite3_interrupt(m_db);
                break;
            }
        }
        // close_v2 always gives up the handle, even with statements pending.
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
    if (path == nullptr)
        return false;

    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path, &db, flags, nullptr) != SQLITE_OK) {
        sqlite3_close(db);  // the half-open handle (null is harmless)
        return false;
    }
    // The library opens lazily: a file of garbage or with damaged pages only
    // shows itself when read. Check before anything could write to it, so such
    // a file is left exactly as it was (and damage is not spread by new writes).
    if (!IsSoundDatabase(db)) {
        sqlite3_close(db);
        return false;
    }
    m_db = db;
    if (applySettings)
        ApplySettings();
    return true;
}

void SQLiteDB::ApplySettings()
{
    // A read-only file or directory keeps its journal mode; the connection is
    // still usable for reading, and writes then fail one by one.
    Execute(kJournalModePragma);
    Execute(kSynchronousPragma);
}

bool SQLiteDB::Close()
{
    if (m_db != nullptr && sqlite3_close(m_db) == SQLITE_OK)
        m_db = nullptr;
    return m_db == nullptr;
}

int SQLiteDB::Prepare(SQLiteStatement& statement, const char* sql, int length)
{
    statement.Finalize();
    if (m_db == nullptr || sql == nullptr)
        return SQLITE_MISUSE;
    if (length < 0)
        length = static_cast<int>(std::strlen(sql)) + 1;
    return sqlite3_prepare_v2(m_db, sql, length, &statement.m_stmt, nullptr);
}

int SQLiteDB::Execute(const char* sql)
{
    if (m_db == nullptr || sql == nullptr)
        return SQLITE_MISUSE;
    return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr);
}

int64_t SQLiteDB::LastInsertId() const
{
    if (m_db == nullptr)
        return -1;
    return sqlite3_last_insert_rowid(m_db);
}

}  // namespace keltrane
