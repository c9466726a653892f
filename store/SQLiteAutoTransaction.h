// SQLiteAutoTransaction: a transaction that commits when it leaves its scope.
#pragma once

namespace keltrane {

class SQLiteDB;

// BEGIN on construction, END on Commit or at the end of the scope. Leaving the
// scope commits what was done, so a batch whose single row fails still keeps
// the other rows. Only when the END itself fails (full disk, I/O error) is the
// transaction rolled back, so the connection never stays inside it.
// Used under the ProfileStore lock.
class SQLiteAutoTransaction {
 public:
  // Executes "BEGIN" when `db` is given and open; active whenever `db` is given.
  explicit SQLiteAutoTransaction(SQLiteDB* db);
  // Executes "END" when still active and the connection is open.
  virtual ~SQLiteAutoTransaction();
  SQLiteAutoTransaction(const SQLiteAutoTransaction&) = delete;
  SQLiteAutoTransaction& operator=(const SQLiteAutoTransaction&) = delete;

  // Starts a transaction again after Commit. False without a database or
  // while already active; otherwise true when "BEGIN" succeeded.
  bool Begin();

  // Executes "END" (when the connection is open) and becomes inactive. True
  // when the statement succeeded, that is the changes are committed.
  bool Commit();

  bool IsActive() const { return m_active; }

 private:
  SQLiteDB* m_db = nullptr;
  bool m_active = false;
};

}  // namespace keltrane
