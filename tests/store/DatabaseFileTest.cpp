// Tests of the model database file: creation with the schema, reopening,
// switching files, non-ASCII names, deletion and the reset.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>

#include "app/AppState.h"
#include "platform/Paths.h"
#include "store/DatabaseFile.h"
#include "store/ProfileStore.h"
#include "tests/store/StoreTestSupport.h"

namespace keltrane {
namespace {

using testing::FileExists;
using testing::RawConnection;
using testing::TempFolder;

// SQLite keeps the creating statement's text without "IF NOT EXISTS".
std::string StoredSchemaText(std::string statement)
{
    const std::string ifNotExists = "IF NOT EXISTS ";
    statement.erase(statement.find(ifNotExists), ifNotExists.size());
    return statement;
}

TEST(StoreFile, FreshDatabaseHoldsTheSchemaVerbatimAndInOrder)
{
    TempFolder folder;
    const std::string path = folder.DatabasePath();
    ProfileStore store;
    ASSERT_TRUE(store.OpenOrCreate(path));
    EXPECT_TRUE(store.IsDatabaseOpen());
    EXPECT_EQ(store.DatabasePath(), path);

    RawConnection raw(path);
    std::vector<std::string> stored = raw.Column("SELECT sql FROM sqlite_master WHERE sql NOT NULL AND name <> 'sqlite_sequence' ORDER BY rowid");
    std::vector<std::string> expected;
    for (const char* statement : SchemaStatements())
        expected.push_back(StoredSchemaText(statement));
    EXPECT_EQ(stored, expected);
    EXPECT_EQ(raw.Value("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name LIKE 't\\_%' ESCAPE '\\'"), "9");
    EXPECT_EQ(raw.Value("SELECT count(*) FROM sqlite_master WHERE type = 'index'"), "8");
    // The tab characters are part of the text.
    EXPECT_NE(stored.front().find("AUTOINCREMENT, \t\t\t\t\t\t\t\t  profile"), std::string::npos);
    // Crash-safe settings: the file is in WAL mode.
    EXPECT_EQ(raw.Value("PRAGMA journal_mode"), "wal");
}

TEST(StoreFile, ExistingFileIsOpenedWithoutRunningTheSchema)
{
    TempFolder folder;
    const std::string path = folder.DatabasePath();
    {
        ProfileStore store;
        ASSERT_TRUE(store.OpenOrCreate(path));
        ASSERT_EQ(store.Execute("DROP TABLE t_musiclayer_data"), SQLITE_OK);
    }
    ProfileStore store;
    ASSERT_TRUE(store.OpenOrCreate(path));
    EXPECT_EQ(store.AddMusicLayer("x", 1), 0);
    RawConnection raw(path);
    EXPECT_EQ(raw.Value("SELECT count(*) FROM sqlite_master WHERE name = 't_musiclayer_data'"), "0");
}

// Our tables as a script, for files that hold them and something else too.
std::string ModelSchemaScript()
{
    std::string script;
    for (const char* statement : SchemaStatements())
        script += std::string(statement) + ";";
    return script;
}

// Another program's database at the model's path is refused before anything
// in it changes: no journal-mode switch, no write, every byte kept.
TEST(StoreFile, AForeignDatabaseIsRefusedAndKeptByteForByte)
{
    const struct Case {
        const char* what;
        std::string script;
    } cases[] = {
        {"other tables", "CREATE TABLE notes(id INTEGER PRIMARY KEY, text TEXT); INSERT INTO notes(text) VALUES ('mine');"},
        {"other tables, in WAL mode", "PRAGMA journal_mode = WAL; CREATE TABLE notes(id, text); INSERT INTO notes VALUES (1, 'x');"},
        {"our table names with other columns", "CREATE TABLE t_profile_data(a, b); INSERT INTO t_profile_data VALUES (1, 2);"},
        {"our tables and one more", ModelSchemaScript() + "CREATE TABLE notes(id, text);"},
        {"our tables and a view", ModelSchemaScript() + "CREATE VIEW everything AS SELECT * FROM t_profile_data;"},
        {"our tables and a trigger", ModelSchemaScript() +
             "CREATE TRIGGER wipe AFTER INSERT ON t_profile_data BEGIN DELETE FROM t_macro_data; END;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        const std::string path = folder.DatabasePath();
        {
            RawConnection raw(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
            ASSERT_EQ(raw.Exec(c.script), SQLITE_OK);
        }
        const std::string bytes = testing::ReadBytes(path);
        ASSERT_FALSE(bytes.empty());

        ProfileStore store;
        EXPECT_FALSE(store.OpenOrCreate(path));
        EXPECT_EQ(store.LastOpenFailure(), ProfileStore::OpenFailure::ForeignSchema);
        EXPECT_FALSE(store.IsDatabaseOpen());
        EXPECT_FALSE(store.HasConnection());
        EXPECT_EQ(store.AddProfile({.name = "x"}), 0);
        EXPECT_FALSE(store.OpenOrCreate(path)) << "a second attempt is refused the same way";
        store.CloseDatabase();
        EXPECT_EQ(testing::ReadBytes(path), bytes);
        EXPECT_FALSE(FileExists(path + "-wal"));
        EXPECT_FALSE(FileExists(path + "-journal"));
    }
    // Our own file, even with a table missing, still opens and says nothing failed.
    TempFolder folder;
    const std::string path = folder.DatabasePath();
    {
        RawConnection raw(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        ASSERT_EQ(raw.Exec(ModelSchemaScript() + "DROP TABLE t_light_data;"), SQLITE_OK);
    }
    ProfileStore store;
    EXPECT_TRUE(store.OpenOrCreate(path));
    EXPECT_EQ(store.LastOpenFailure(), ProfileStore::OpenFailure::None);
}

TEST(StoreFile, EmptyFileLeftByACutShortCreationGetsTheSchema)
{
    TempFolder folder;
    const std::string path = folder.DatabasePath();
    testing::WriteBytes(path, "");
    ProfileStore store;
    ASSERT_TRUE(store.OpenOrCreate(path));
    EXPECT_NE(store.AddProfile({.name = "P"}), 0);
}

TEST(StoreFile, ReopeningTheSamePathKeepsTheConnection)
{
    TempFolder folder;
    const std::string path = folder.DatabasePath();
    ProfileStore store;
    ASSERT_TRUE(store.OpenOrCreate(path));
    ASSERT_EQ(store.AddProfile({.name = "kept"}), 1);
    ASSERT_TRUE(store.OpenOrCreate(path));
    std::string name;
    EXPECT_TRUE(store.GetProfileName(1, name));
    EXPECT_EQ(name, "kept");
}

TEST(StoreFile, OpeningAnotherModelSwitchesFiles)
{
    // Data of one model must never land in another model's file.
    TempFolder folder;
    const std::string first = folder.DatabasePath("One");
    const std::string second = folder.DatabasePath("Two");
    ProfileStore store;
    ASSERT_TRUE(store.OpenOrCreate(first));
    ASSERT_NE(store.AddProfile({.name = "one"}), 0);
    ASSERT_TRUE(store.OpenOrCreate(second));
    EXPECT_EQ(store.DatabasePath(), second);
    ASSERT_NE(store.AddProfile({.name = "two"}), 0);
    ASSERT_TRUE(store.OpenOrCreate(first));
    ASSERT_NE(store.AddProfile({.name = "one again"}), 0);
    store.CloseDatabase();

    EXPECT_EQ(RawConnection(first).Column("SELECT name FROM t_profile_data"),
              (std::vector<std::string>{"one", "one again"}));
    EXPECT_EQ(RawConnection(second).Column("SELECT name FROM t_profile_data"), (std::vector<std::string>{"two"}));
}

TEST(StoreFile, NonAsciiModelNameFindsTheSameFileAgain)
{
    TempFolder folder;
    const std::string model = "Teclado Ção ✓ 키보드";
    const std::string path = folder.DatabasePath(model);
    EXPECT_EQ(path, folder.Path() + "/db/" + model + "_data_v1.db");
    {
        ProfileStore store;
        ASSERT_TRUE(store.OpenOrCreate(path));
        ASSERT_NE(store.AddProfile({.name = "Perfil ✓"}), 0);
    }
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(path)));
    ProfileStore store;
    ASSERT_TRUE(store.OpenOrCreate(ModelDatabasePath(folder.Path() + "/", model)));
    std::vector<ProfileRecord> profiles;
    ASSERT_EQ(store.ListProfiles(profiles), 1);
    EXPECT_EQ(profiles[0].name, "Perfil ✓");
}

TEST(StoreFile, MissingFolderMakesTheOpenFailQuietly)
{
    TempFolder folder;
    const std::string path = ModelDatabasePath(folder.Path() + "/no/such/folder", "Model");
    ProfileStore store;
    EXPECT_FALSE(store.OpenOrCreate(path));
    EXPECT_FALSE(store.IsDatabaseOpen());
    EXPECT_FALSE(store.HasConnection());
    EXPECT_EQ(store.AddProfile({.name = "lost"}), 0);
    std::vector<ProfileRecord> profiles(1);
    EXPECT_EQ(store.ListProfiles(profiles), 0);
    EXPECT_TRUE(profiles.empty());
}

TEST(StoreFile, UnusablePathsMakeTheOpenFailQuietly)
{
    // An empty path would give SQLite's private temporary database: every
    // change would look stored and be gone at the close.
    TempFolder folder;
    for (const std::string& path : {std::string(), folder.Path()}) {
        ProfileStore store;
        EXPECT_FALSE(store.OpenOrCreate(path)) << "'" << path << "'";
        EXPECT_FALSE(store.IsDatabaseOpen());
        EXPECT_FALSE(store.HasConnection());
        EXPECT_EQ(store.AddProfile({.name = "lost"}), 0);
    }
}

TEST(StoreFile, UserPathIsComposedFromTheDataFolderAndDeviceName)
{
    TempFolder folder;
    ASSERT_EQ(::setenv("XDG_DATA_HOME", folder.Path().c_str(), 1), 0);
    SetDeviceName("Keltrane");
    EXPECT_EQ(UserModelDatabasePath("K61"), folder.Path() + "/Keltrane Files/db/K61_data_v1.db");

    ProfileStore store;
    ASSERT_TRUE(store.OpenModelDatabase("K61"));  // makes the missing db folder
    EXPECT_TRUE(FileExists(folder.Path() + "/Keltrane Files/db/K61_data_v1.db"));
    store.CloseDatabase();
    ::unsetenv("XDG_DATA_HOME");
}

// The user is told when the model's file is another program's; the file stays.
TEST(StoreFile, AForeignModelDatabaseIsNamedOnStandardError)
{
    TempFolder folder;
    ASSERT_EQ(::setenv("XDG_DATA_HOME", folder.Path().c_str(), 1), 0);
    SetDeviceName("Keltrane");
    const std::string path = UserModelDatabasePath("K61");
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    {
        RawConnection raw(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        ASSERT_EQ(raw.Exec("CREATE TABLE notes(text); INSERT INTO notes VALUES ('mine');"), SQLITE_OK);
    }
    const std::string bytes = testing::ReadBytes(path);
    ProfileStore store;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(store.OpenModelDatabase("K61"));
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(path), std::string::npos) << said;
    EXPECT_NE(said.find("left as it is"), std::string::npos) << said;
    EXPECT_EQ(testing::ReadBytes(path), bytes);
    ::unsetenv("XDG_DATA_HOME");
}

TEST(StoreFile, ModelNamesCannotLeadOutOfTheDbFolder)
{
    const std::pair<const char*, const char*> cases[] = {
        {"K61", "/d/db/K61_data_v1.db"},
        {"../../x", "/d/db/_.._x_data_v1.db"},
        {"..", "/d/db/_data_v1.db"},
        {"a\\b/c", "/d/db/a_b_c_data_v1.db"},
    };
    for (const auto& [model, path] : cases)
        EXPECT_EQ(ModelDatabasePath("/d", model), path) << model;
}

TEST(StoreFile, DeleteRemovesTheFileAndItsCompanions)
{
    TempFolder folder;
    const std::string path = folder.DatabasePath();
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        testing::WriteBytes(path + suffix, "x");
    EXPECT_TRUE(DeleteDatabaseFiles(path));
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        EXPECT_FALSE(FileExists(path + suffix)) << suffix;
    EXPECT_TRUE(DeleteDatabaseFiles(path));  // nothing there is fine
}

TEST(StoreFile, ResetLeavesAFreshEmptyDatabase)
{
    TempFolder folder;
    const std::string path = folder.DatabasePath();
    ProfileStore store;
    ASSERT_TRUE(store.OpenOrCreate(path));
    ASSERT_EQ(store.FillDefaultProfiles("Profile"), 3);
    ASSERT_NE(store.CreateMacro("m"), 0);
    ASSERT_TRUE(FileExists(path + "-wal"));
    // A stale rollback journal beside the old file must not be applied to the new one.
    testing::WriteBytes(path + "-journal", std::string(512, 'j'));

    ASSERT_TRUE(store.ResetDatabase());
    EXPECT_TRUE(store.IsDatabaseOpen());
    EXPECT_FALSE(FileExists(path + "-journal"));
    std::vector<ProfileRecord> profiles;
    EXPECT_EQ(store.ListProfiles(profiles), 0);
    std::vector<MacroRecord> macros;
    EXPECT_EQ(store.ListMacros(macros), 0);
    // The pages then fill the defaults again; ids start from 1.
    EXPECT_EQ(store.FillDefaultProfiles("Profile"), 3);
    EXPECT_EQ(store.GetActiveProfile(), 1);
    store.CloseDatabase();
    RawConnection raw(path);
    EXPECT_EQ(raw.Value("SELECT count(*) FROM t_configdata"), "11");
    EXPECT_EQ(raw.IntegrityCheck(), "ok");
}

TEST(StoreFile, ResetWithoutAPathFails)
{
    ProfileStore store;
    EXPECT_FALSE(store.ResetDatabase());
}

}  // namespace
}  // namespace keltrane
