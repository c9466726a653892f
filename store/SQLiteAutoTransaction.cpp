// SQLiteAutoTransaction: a transaction that commits when it leaves its scope.
#include "store/SQLiteAutoTransaction.h"

#include <sqlite3.h>

#include "store/SQLiteDB.h"

namespace keltrane {

namespace {
constexpr const char* kBegin = "BEGIN";
constexpr const char* kEnd = "END";
constexpr const char* kRollback = "ROLLBACK";

// "END"; when it fails and leaves the transaction open (a full disk or an I/O
// error at commit time), the transaction is rolled back: its changes cannot
// reach the file, and a connection left inside it would make every later
// change look stored until the close threw it all away.
int EndTransaction(SQLiteDB& db) {
  int rc = db.Execute(kEnd);
  if (rc != SQLITE_OK && sqlite3_get_autocommit(db.Handle()) == 0) db.Execute(kRollback);
  return rc;
}
}  // namespace

SQLiteAutoTransaction::SQLiteAutoTransaction(SQLiteDB* db) : m_db(db) {
  if (m_db == nullptr) return;
  if (m_db->IsOpen()) m_db->Execute(kBegin);
  m_active = true;
}

SQLiteAutoTransaction::~SQLiteAutoTransaction() {
  if (m_active && m_db != nullptr && m_db->IsOpen()) EndTransaction(*m_db);
}

bool SQLiteAutoTransaction::Begin() {
  if (m_db == nullptr || m_active) return false;
  int rc = m_db->IsOpen() ? m_db->Execute(kBegin) : SQLITE_MISUSE;
  m_active = true;
  return rc == SQLITE_OK;
}

bool SQLiteAutoTransaction::Commit() {
  int rc = SQLITE_MISUSE;
  if (m_db != nullptr && m_db->IsOpen()) rc = EndTransaction(*m_db);
  m_active = false;
  return rc == SQLITE_OK;
}

}  // namespace keltrane
