// Tests of the thin SQLite classes: misuse results, open and close, pragmas and
// the commit-on-scope transaction.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "store/SQLiteAutoTransaction.h"
#include "store/SQLiteDB.h"
#include "store/SQLiteStatement.h"
#include "tests/store/StoreTestSupport.h"

namespace keltrane {
namespace {

using testing::RawConnection;
using testing::TempFolder;

TEST(StoreWrapper, ClosedConnectionAndEmptyStatementReportMisuse) {
  SQLiteDB db;
  SQLiteStatement statement;
  EXPECT_FALSE(db.IsOpen());
  EXPECT_EQ(db.Prepare(statement, "SELECT 1"), SQLITE_MISUSE);
  EXPECT_EQ(db.Execute("SELECT 1"), SQLITE_MISUSE);
  EXPECT_EQ(db.LastInsertId(), -1);
  EXPECT_TRUE(db.Close());

  EXPECT_FALSE(statement.IsPrepared());
  EXPECT_EQ(statement.BindInt(1, 5), SQLITE_MISUSE);
  EXPECT_EQ(statement.BindText(1, "x", 1), SQLITE_MISUSE);
  EXPECT_EQ(statement.Step(), SQLITE_MISUSE);
  EXPECT_EQ(statement.Reset(), SQLITE_MISUSE);
  EXPECT_EQ(statement.ColumnInt(0), 0);
  EXPECT_EQ(statement.ColumnText(0), nullptr);
}

TEST(StoreWrapper, FailedPrepareLeavesTheStatementEmpty) {
  TempFolder folder;
  SQLiteDB db;
  ASSERT_TRUE(db.Open((folder.Path() + "/a.db").c_str(), kOpenOrCreate));
  SQLiteStatement statement;
  ASSERT_EQ(db.Prepare(statement, "SELECT 42"), SQLITE_OK);
  ASSERT_TRUE(statement.IsPrepared());

  // Preparing again finalises the previous statement first, also when the
  // new text does not compile.
  EXPECT_NE(db.Prepare(statement, "SELEKT nonsense"), SQLITE_OK);
  EXPECT_FALSE(statement.IsPrepared());
  EXPECT_EQ(statement.BindInt(1, 1), SQLITE_MISUSE);
  EXPECT_EQ(statement.Step(), SQLITE_MISUSE);
  EXPECT_EQ(db.Prepare(statement, nullptr), SQLITE_MISUSE);
  EXPECT_EQ(db.Execute(nullptr), SQLITE_MISUSE);
}

TEST(StoreWrapper, StatementBindsStepsAndReadsColumns) {
  TempFolder folder;
  SQLiteDB db;
  ASSERT_TRUE(db.Open((folder.Path() + "/a.db").c_str(), kOpenOrCreate));
  ASSERT_EQ(db.Execute("CREATE TABLE t(a INTEGER, b TEXT)"), SQLITE_OK);

  SQLiteStatement insert;
  ASSERT_EQ(db.Prepare(insert, "INSERT INTO t(a, b) VALUES (?, ?)"), SQLITE_OK);
  const char text[] = "Ação✓xyz";
  EXPECT_EQ(insert.BindInt(1, -7), SQLITE_OK);
  EXPECT_EQ(insert.BindText(2, text, 9), SQLITE_OK);  // "Ação✓" is 9 bytes
  EXPECT_EQ(insert.Step(), SQLITE_DONE);
  EXPECT_EQ(db.LastInsertId(), 1);

  SQLiteStatement select;
  ASSERT_EQ(db.Prepare(select, "SELECT a, b, NULL FROM t"), SQLITE_OK);
  ASSERT_EQ(select.Step(), SQLITE_ROW);
  EXPECT_EQ(select.ColumnInt(0), -7);
  EXPECT_STREQ(select.ColumnText(1), "Ação✓");
  EXPECT_EQ(select.ColumnText(2), nullptr);
  EXPECT_EQ(select.Step(), SQLITE_DONE);
}

TEST(StoreWrapper, OpenRejectsNullPathAndLeavesObjectClosed) {
  SQLiteDB db;
  EXPECT_FALSE(db.Open(nullptr, kOpenOrCreate));
  EXPECT_FALSE(db.IsOpen());
  TempFolder folder;
  // No such file and no create flag.
  EXPECT_FALSE(db.Open((folder.Path() + "/missing.db").c_str(), kOpenExisting));
  EXPECT_FALSE(db.IsOpen());
  EXPECT_FALSE(testing::FileExists(folder.Path() + "/missing.db"));
}

TEST(StoreWrapper, OpenSetsWalAndNormalSync) {
  TempFolder folder;
  SQLiteDB db;
  ASSERT_TRUE(db.Open((folder.Path() + "/a.db").c_str(), kOpenOrCreate));
  SQLiteStatement statement;
  ASSERT_EQ(db.Prepare(statement, "PRAGMA journal_mode"), SQLITE_OK);
  ASSERT_EQ(statement.Step(), SQLITE_ROW);
  EXPECT_STREQ(statement.ColumnText(0), "wal");
  ASSERT_EQ(db.Prepare(statement, "PRAGMA synchronous"), SQLITE_OK);
  ASSERT_EQ(statement.Step(), SQLITE_ROW);
  EXPECT_EQ(statement.ColumnInt(0), 1);  // NORMAL
}

TEST(StoreWrapper, OpeningAnotherFileClosesTheFirst) {
  TempFolder folder;
  const std::string first = folder.Path() + "/first.db";
  const std::string second = folder.Path() + "/second.db";
  SQLiteDB db;
  ASSERT_TRUE(db.Open(first.c_str(), kOpenOrCreate));
  ASSERT_EQ(db.Execute("CREATE TABLE t(a); INSERT INTO t VALUES (1)"), SQLITE_OK);
  // A WAL file exists while a connection has the database open; the last
  // connection's close checkpoints and removes it.
  ASSERT_TRUE(testing::FileExists(first + "-wal"));

  ASSERT_TRUE(db.Open(second.c_str(), kOpenOrCreate));
  EXPECT_FALSE(testing::FileExists(first + "-wal"));
  EXPECT_EQ(db.Execute("SELECT * FROM t"), SQLITE_ERROR);  // the second file has no table t
  RawConnection raw(first);
  EXPECT_EQ(raw.Value("SELECT a FROM t"), "1");
}

TEST(StoreWrapper, OpenRefusesAFileThatIsNotADatabaseAndLeavesItAlone) {
  TempFolder folder;
  const std::string path = folder.Path() + "/junk.db";
  std::string junk(8192, '\0');
  for (size_t i = 0; i < junk.size(); ++i) junk[i] = static_cast<char>((i * 131 + 7) & 0xFF);
  testing::WriteBytes(path, junk);

  SQLiteDB db;
  EXPECT_FALSE(db.Open(path.c_str(), kOpenExisting));
  EXPECT_FALSE(db.IsOpen());
  EXPECT_FALSE(db.Open(path.c_str(), kOpenOrCreate));
  EXPECT_EQ(testing::ReadBytes(path), junk);
  EXPECT_FALSE(testing::FileExists(path + "-wal"));
}

TEST(StoreWrapper, CloseFailsWhileAStatementIsPrepared) {
  TempFolder folder;
  SQLiteDB db;
  ASSERT_TRUE(db.Open((folder.Path() + "/a.db").c_str(), kOpenOrCreate));
  {
    SQLiteStatement statement;
    ASSERT_EQ(db.Prepare(statement, "SELECT 1"), SQLITE_OK);
    EXPECT_FALSE(db.Close());
    EXPECT_TRUE(db.IsOpen());
  }
  EXPECT_TRUE(db.Close());
  EXPECT_FALSE(db.IsOpen());
}

class StoreTransaction : public ::testing::Test {
 protected:
  void SetUp() override {
    m_path = m_folder.Path() + "/t.db";
    ASSERT_TRUE(m_db.Open(m_path.c_str(), kOpenOrCreate));
    ASSERT_EQ(m_db.Execute("CREATE TABLE t(a INTEGER)"), SQLITE_OK);
  }
  // Rows as another connection sees them (uncommitted rows are invisible).
  std::string CommittedRows() { return RawConnection(m_path).Value("SELECT count(*) FROM t"); }

  TempFolder m_folder;
  std::string m_path;
  SQLiteDB m_db;
};

TEST_F(StoreTransaction, LeavingTheScopeCommits) {
  {
    SQLiteAutoTransaction transaction(&m_db);
    EXPECT_TRUE(transaction.IsActive());
    EXPECT_FALSE(transaction.Begin());  // already active
    ASSERT_EQ(m_db.Execute("INSERT INTO t VALUES (1); INSERT INTO t VALUES (2)"), SQLITE_OK);
    EXPECT_EQ(CommittedRows(), "0");
  }
  EXPECT_EQ(CommittedRows(), "2");
}

TEST_F(StoreTransaction, CommitThenBeginAgain) {
  SQLiteAutoTransaction transaction(&m_db);
  ASSERT_EQ(m_db.Execute("INSERT INTO t VALUES (1)"), SQLITE_OK);
  EXPECT_TRUE(transaction.Commit());
  EXPECT_FALSE(transaction.IsActive());
  EXPECT_EQ(CommittedRows(), "1");
  EXPECT_TRUE(transaction.Begin());
  ASSERT_EQ(m_db.Execute("INSERT INTO t VALUES (2)"), SQLITE_OK);
  EXPECT_EQ(CommittedRows(), "1");
  EXPECT_TRUE(transaction.Commit());
  EXPECT_EQ(CommittedRows(), "2");
  EXPECT_FALSE(transaction.Commit());  // END without a transaction fails
}

TEST_F(StoreTransaction, WithoutDatabaseOrConnectionNothingRuns) {
  SQLiteAutoTransaction none(nullptr);
  EXPECT_FALSE(none.IsActive());
  EXPECT_FALSE(none.Begin());
  EXPECT_FALSE(none.Commit());

  SQLiteDB closed;
  SQLiteAutoTransaction onClosed(&closed);
  EXPECT_TRUE(onClosed.IsActive());  // active whenever a database is given
  EXPECT_FALSE(onClosed.Commit());
  EXPECT_FALSE(onClosed.Begin());  // no connection: BEGIN cannot succeed
}

}  // namespace
}  // namespace keltrane
