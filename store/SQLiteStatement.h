// SQLiteStatement: one prepared statement of the profile store's connection.
#pragma once

struct sqlite3_stmt;

namespace keltrane {

class SQLiteDB;

// Holds at most one prepared statement; SQLiteDB::Prepare fills it. Every call
// on an empty statement fails without touching SQLite. Not thread-safe on its
// own: the statement is used by one operation under the ProfileStore lock.
class SQLiteStatement {
 public:
  SQLiteStatement() = default;
  // Finalises what the statement holds.
  virtual ~SQLiteStatement();
  SQLiteStatement(const SQLiteStatement&) = delete;
  SQLiteStatement& operator=(const SQLiteStatement&) = delete;

  // True while a statement is prepared.
  bool IsPrepared() const { return m_stmt != nullptr; }

  // Binds a 32-bit integer to the 1-based parameter `index`. Returns the
  // SQLite result code; SQLITE_MISUSE when nothing is prepared.
  int BindInt(int index, int value);

  // Binds `length` bytes of UTF-8 text without copying them: the caller keeps
  // the bytes alive until the statement has been stepped. Returns the SQLite
  // result code; SQLITE_MISUSE when nothing is prepared.
  int BindText(int index, const char* text, int length);

  // Advances the statement: SQLITE_ROW, SQLITE_DONE or an error code;
  // SQLITE_MISUSE when nothing is prepared.
  int Step();

  // Integer value of the 0-based column of the current row; 0 when nothing
  // is prepared.
  int ColumnInt(int column) const;

  // UTF-8 text of the 0-based column of the current row, valid until the next
  // step or finalisation; null for NULL values and when nothing is prepared.
  const char* ColumnText(int column) const;

  // Rewinds a prepared statement so it can be stepped again with new bindings
  // (all parameters are cleared). Returns the result of the last step, as
  // sqlite3_reset does; SQLITE_MISUSE when nothing is prepared.
  int Reset();

  // Finalises the statement if one is prepared; the statement is empty
  // afterwards. Returns the finalise result (SQLITE_OK when nothing was held;
  // an error of the last step is reported again here).
  int Finalize();

 private:
  friend class SQLiteDB;
  sqlite3_stmt* m_stmt = nullptr;
};

}  // namespace keltrane
