// Fault injection on the database file: a read-only file, files that are not
// (or no longer) sound databases, and a disk that fills up during writes. In
// every case the data stored before stays intact and the file stays sound.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <sstream>

#include "model/KeyFunctionType.h"
#include "store/ProfileStore.h"
#include "tests/store/StoreTestSupport.h"

namespace keltrane {
namespace {

using testing::FileExists;
using testing::RawConnection;
using testing::ReadBytes;
using testing::TempFolder;

// Runs `body` in a forked child and returns what it reports. The child only
// reports; the parent makes the assertions. Empty when the child crashed.
std::string RunInChild(const std::function<std::string()>& body) {
  int fds[2];
  if (::pipe(fds) != 0) return "<pipe failed>";
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    const std::string report = body();
    ssize_t written = ::write(fds[1], report.data(), report.size());
    ::_exit(written == static_cast<ssize_t>(report.size()) ? 0 : 1);
  }
  ::close(fds[1]);
  std::string report;
  char buffer[256];
  ssize_t got;
  while ((got = ::read(fds[0], buffer, sizeof buffer)) > 0) report.append(buffer, static_cast<size_t>(got));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return "<child failed: status " + std::to_string(status) + "> " + report;
  return report;
}

// A database with the default profiles, one macro of ten steps and a key
// mapping, closed again (everything checkpointed into the file).
void MakeUserData(const std::string& path) {
  ProfileStore store;
  ASSERT_TRUE(store.OpenOrCreate(path));
  ASSERT_EQ(store.FillDefaultProfiles("Profile"), 3);
  const int macro = store.CreateMacro("Earlier");
  ASSERT_EQ(macro, 1);
  std::vector<MacroStep> steps;
  for (int i = 0; i < 10; ++i)
    steps.push_back({.macroId = macro, .type = kStepTypeKeyPressed, .recordIndex = i, .value = 0x41 + i});
  store.AddMacroSteps(steps);
  ASSERT_NE(store.SaveKeyMapping({.profile = 1, .keyCode = 4, .macroType = fn::kMacro, .macroValue = macro}), 0);
  ASSERT_TRUE(store.CloseDatabase());
}

// The data of MakeUserData is all there and the file is sound.
void ExpectUserDataIntact(const std::string& path) {
  RawConnection raw(path);
  ASSERT_TRUE(raw.IsOpen());
  EXPECT_EQ(raw.IntegrityCheck(), "ok");
  EXPECT_EQ(raw.Column("SELECT name || ':' || status FROM t_profile_data ORDER BY profile"),
            (std::vector<std::string>{"Profile 1:1", "Profile 2:0", "Profile 3:0"}));
  EXPECT_EQ(raw.Value("SELECT count(*) FROM t_macrorecord WHERE macro_id = 1"), "10");
  EXPECT_EQ(raw.Value("SELECT macro_value FROM t_key_macro_data WHERE profile = 1 AND key_code = 4"), "1");
  EXPECT_EQ(raw.Value("SELECT count(*) FROM t_configdata"), "11");
}

TEST(StoreFaults, ReadOnlyFileRefusesWritesAndKeepsItsData) {
  TempFolder folder;
  const std::string path = folder.DatabasePath();
  MakeUserData(path);
  // Root ignores file modes, so the child gives up root before touching the file.
  ASSERT_EQ(::chmod(folder.Path().c_str(), 0777), 0);
  ASSERT_EQ(::chmod((folder.Path() + "/db").c_str(), 0777), 0);
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  const std::string before = ReadBytes(path);

  const std::string report = RunInChild([&] {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return std::string("<could not drop root>");
    std::ostringstream out;
    ProfileStore store;
    const bool opened = store.OpenOrCreate(path);
    out << "open=" << opened;
    out << " add=" << store.AddProfile({.name = "new"});
    out << " save=" << store.SaveKeyMapping({.profile = 1, .keyCode = 5, .macroValue = 9});
    out << " active=" << store.SetActiveProfile(2);
    out << " delete=" << store.DeleteMacro(1);
    std::vector<MacroStep> steps(3, MacroStep{.macroId = 1});
    store.AddMacroSteps(steps);
    std::vector<ProfileRecord> profiles;
    out << " profiles=" << store.ListProfiles(profiles);
    out << " activeNow=" << store.GetActiveProfile();
    std::vector<MacroStep> read;
    out << " steps=" << store.ListMacroSteps(1, read);
    return out.str();
  });
  // Reading still works; every write fails and says so.
  EXPECT_EQ(report, "open=1 add=0 save=0 active=0 delete=0 profiles=3 activeNow=1 steps=10");
  EXPECT_EQ(ReadBytes(path), before);
  ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
  ExpectUserDataIntact(path);
}

// Returns the bytes of a file that is not a sound database, made from a good one.
struct Damage {
  const char* what;
  std::function<std::string(const std::string& good)> make;
};

std::string Overwrite(std::string bytes, size_t offset, size_t length) {
  for (size_t i = offset; i < offset + length && i < bytes.size(); ++i)
    bytes[i] = static_cast<char>((i * 167 + 13) & 0xFF);
  return bytes;
}

TEST(StoreFaults, DamagedFileMakesOpenFailAndIsOnlyReplacedByReset) {
  TempFolder folder;
  const std::string goodPath = folder.DatabasePath("Good");
  MakeUserData(goodPath);
  {
    // Enough key mappings for their table to span several pages.
    ProfileStore store;
    ASSERT_TRUE(store.OpenOrCreate(goodPath));
    for (int code = 10; code < 400; ++code)
      ASSERT_NE(
          store.SaveKeyMapping({.profile = 2, .keyCode = code, .macroValue = code, .macroDesc = std::string(40, 'k')}),
          0);
    store.CloseDatabase();
  }
  const std::string good = ReadBytes(goodPath);
  ASSERT_EQ(good.size() % 4096, 0u);
  int mappingRoot = 0;
  {
    RawConnection raw(goodPath);
    mappingRoot = std::stoi(raw.Value("SELECT rootpage FROM sqlite_master WHERE name = 't_key_macro_data'"));
  }
  ASSERT_GT(mappingRoot, 1);

  const Damage cases[] = {
      {"garbage bytes", [](const std::string& g) { return Overwrite(g, 0, g.size()); }},
      {"text file", [](const std::string&) { return std::string("profile=1\nname=not a database\n"); }},
      {"damaged header", [](const std::string& g) { return Overwrite(g, 16, 84); }},
      {"truncated file", [](const std::string& g) { return g.substr(0, g.size() / 2 + 100); }},
      {"damaged table page",
       [&](const std::string& g) { return Overwrite(g, static_cast<size_t>(mappingRoot - 1) * 4096, 4096); }},
      {"damaged schema page", [](const std::string& g) { return Overwrite(g, 100, 4096 - 100); }},
  };
  for (const Damage& damage : cases) {
    SCOPED_TRACE(damage.what);
    const std::string path = folder.DatabasePath("Damaged");
    const std::string bytes = damage.make(good);
    testing::WriteBytes(path, bytes);

    ProfileStore store;
    EXPECT_FALSE(store.OpenOrCreate(path));
    EXPECT_FALSE(store.IsDatabaseOpen());
    EXPECT_FALSE(store.HasConnection());
    EXPECT_EQ(store.AddProfile({.name = "x"}), 0);
    std::vector<KeyMapping> mappings(1);
    EXPECT_EQ(store.ListKeyMappings(2, 0, mappings), 0);
    EXPECT_TRUE(mappings.empty());
    // A second attempt and a close leave the file exactly as it was.
    EXPECT_FALSE(store.OpenOrCreate(path));
    store.CloseDatabase();
    EXPECT_EQ(ReadBytes(path), bytes);
    EXPECT_FALSE(FileExists(path + "-wal"));

    // Only the reset replaces it, with a fresh database.
    ASSERT_TRUE(store.ResetDatabase());
    std::vector<ProfileRecord> profiles;
    EXPECT_EQ(store.ListProfiles(profiles), 0);
    EXPECT_EQ(store.FillDefaultProfiles("Profile"), 3);
    store.CloseDatabase();
    EXPECT_EQ(RawConnection(path).IntegrityCheck(), "ok");
    DeleteDatabaseFiles(path);
  }
}

TEST(StoreFaults, FullDiskFailsTheWritesAndKeepsEarlierData) {
  TempFolder folder;
  const std::string path = folder.DatabasePath();
  MakeUserData(path);
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  // No file of the child may grow past this: the database file as it is plus
  // a little room, so the write-ahead log fills up after a few batches.
  const rlim_t limit = static_cast<rlim_t>(info.st_size) + 48 * 1024;

  const std::string report = RunInChild([&] {
    ::signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG
    rlimit size{limit, limit};
    if (::setrlimit(RLIMIT_FSIZE, &size) != 0) return std::string("<setrlimit failed>");
    std::ostringstream out;
    ProfileStore store;
    if (!store.OpenOrCreate(path)) return std::string("<open failed>");
    int stored = 0;
    int failedBatches = 0;
    int failedMacros = 0;
    for (int batch = 0; batch < 60 && failedBatches < 3; ++batch) {
      const int macro = store.CreateMacro("Filler " + std::to_string(batch));
      if (macro == 0) {
        ++failedMacros;
        ++failedBatches;
        continue;
      }
      std::vector<MacroStep> steps;
      for (int i = 0; i < 40; ++i)
        steps.push_back({.macroId = macro,
                         .type = kStepTypeKeyPressed,
                         .recordIndex = i,
                         .value = i,
                         .description = std::string(200, 'a' + batch % 26)});
      const int reported = store.AddMacroSteps(steps);
      std::vector<MacroStep> read;
      const int count = store.ListMacroSteps(macro, read);
      if (reported != count) out << "<" << reported << " steps reported stored, " << count << " stored> ";
      if (count == 40)
        ++stored;
      else if (count == 0)
        ++failedBatches;
      else
        out << "<partial batch " << count << "> ";
    }
    // Status flags: both statements or neither (clearing all and failing
    // to set one would leave no active profile).
    const bool active = store.SetActiveProfile(1);
    std::vector<ProfileRecord> profiles;
    store.ListProfiles(profiles);
    int flagged = 0;
    for (const ProfileRecord& p : profiles) flagged += p.status;
    out << "stored>0=" << (stored > 0) << " failed=" << (failedBatches > 0) << " activeOk=" << active
        << " activeNow=" << store.GetActiveProfile() << " flagged=" << flagged << " profiles=" << profiles.size();
    store.CloseDatabase();
    return out.str();
  });
  // The batches that fit were stored, then writes failed. The status change
  // at the end may or may not fit; either way exactly one profile is active.
  const std::string activeOk = report.find("activeOk=1") != std::string::npos ? "1" : "0";
  EXPECT_EQ(report, "stored>0=1 failed=1 activeOk=" + activeOk + " activeNow=1 flagged=1 profiles=3");

  ExpectUserDataIntact(path);
  // Whatever the child could commit is whole: every filler macro has all
  // of its forty steps or none.
  RawConnection raw(path);
  EXPECT_EQ(raw.Value("SELECT count(*) FROM (SELECT macro_id, count(*) AS n FROM t_macrorecord "
                      "WHERE macro_id > 1 GROUP BY macro_id HAVING n <> 40)"),
            "0");
  EXPECT_NE(raw.Value("SELECT count(*) FROM t_macro_data"), "1");
}

}  // namespace
}  // namespace keltrane
