// SQLiteStatement: one prepared statement of the profile store's connection.
#include "store/SQLiteStatement.h"

#include <sqlite3.h>

namespace keltrane {

SQLiteStatement::~SQLiteStatement() { Finalize(); }

int SQLiteStatement::Finalize() {
  if (m_stmt == nullptr) return SQLITE_OK;
  // sqlite3_finalize releases the statement whatever it returns; the result
  // only repeats the error of the last step.
  int rc = sqlite3_finalize(m_stmt);
  m_stmt = nullptr;
  return rc;
}

int SQLiteStatement::Reset() {
  if (m_stmt == nullptr) return SQLITE_MISUSE;
  int rc = sqlite3_reset(m_stmt);
  sqlite3_clear_bindings(m_stmt);
  return rc;
}

int SQLiteStatement::BindInt(int index, int value) {
  if (m_stmt == nullptr) return SQLITE_MISUSE;
  return sqlite3_bind_int(m_stmt, index, value);
}

int SQLiteStatement::BindText(int index, const char* text, int length) {
  if (m_stmt == nullptr) return SQLITE_MISUSE;
  return sqlite3_bind_text(m_stmt, index, text, length, SQLITE_STATIC);
}

int SQLiteStatement::Step() {
  if (m_stmt == nullptr) return SQLITE_MISUSE;
  return sqlite3_step(m_stmt);
}

int SQLiteStatement::ColumnInt(int column) const {
  if (m_stmt == nullptr) return 0;
  return sqlite3_column_int(m_stmt, column);
}

const char* SQLiteStatement::ColumnText(int column) const {
  if (m_stmt == nullptr) return nullptr;
  return reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
}

}  // namespace keltrane
