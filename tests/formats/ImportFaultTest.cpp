// Imports that fail half-way (a full disk, a process killed while writing)
// leave the store's content exactly as it was.
#include <gtest/gtest.h>

#include <signal.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "formats/ProfileFiles.h"
#include "store/ProfileStore.h"
#include "tests/store/StoreTestSupport.h"

namespace keltrane {
namespace {

namespace fs = std::filesystem;

// ---- Write faults through the SQLite Unix VFS's system-call table ----------

// After `g_writesLeft` more writes, every write either fails with ENOSPC (a
// full disk) or kills the process (a crash in the middle of the import).
enum class WriteFault { None, DiskFull, Kill };
WriteFault g_fault = WriteFault::None;
long g_writesLeft = 0;
sqlite3_syscall_ptr g_realWrite = nullptr;
sqlite3_syscall_ptr g_realPwrite = nullptr;
sqlite3_syscall_ptr g_realPwrite64 = nullptr;

// True when this write must not happen.
bool Faulted() {
    if (g_fault == WriteFault::None || g_writesLeft-- > 0) return false;
    if (g_fault == WriteFault::Kill) ::raise(SIGKILL);
    errno = ENOSPC;
    return true;
}

ssize_t FaultWrite(int fd, const void* data, size_t size) {
    if (Faulted()) return -1;
    return reinterpret_cast<ssize_t (*)(int, const void*, size_t)>(g_realWrite)(fd, data, size);
}
ssize_t FaultPwrite(int fd, const void* data, size_t size, off_t offset) {
    if (Faulted()) return -1;
    return reinterpret_cast<ssize_t (*)(int, const void*, size_t, off_t)>(g_realPwrite)(fd, data, size, offset);
}
ssize_t FaultPwrite64(int fd, const void* data, size_t size, off64_t offset) {
    if (Faulted()) return -1;
    return reinterpret_cast<ssize_t (*)(int, const void*, size_t, off64_t)>(g_realPwrite64)(fd, data, size, offset);
}

// Routes the VFS's writes through the fault above for the scope.
class WriteFaultScope {
public:
    WriteFaultScope(WriteFault fault, long writesBefore) {
        m_vfs = sqlite3_vfs_find(nullptr);
        g_realWrite = m_vfs->xGetSystemCall(m_vfs, "write");
        g_realPwrite = m_vfs->xGetSystemCall(m_vfs, "pwrite");
        g_realPwrite64 = m_vfs->xGetSystemCall(m_vfs, "pwrite64");
        if (g_realWrite) m_vfs->xSetSystemCall(m_vfs, "write", reinterpret_cast<sqlite3_syscall_ptr>(&FaultWrite));
        if (g_realPwrite) m_vfs->xSetSystemCall(m_vfs, "pwrite", reinterpret_cast<sqlite3_syscall_ptr>(&FaultPwrite));
        if (g_realPwrite64)
            m_vfs->xSetSystemCall(m_vfs, "pwrite64", reinterpret_cast<sqlite3_syscall_ptr>(&FaultPwrite64));
        g_fault = fault;
        g_writesLeft = writesBefore;
    }
    ~WriteFaultScope() {
        g_fault = WriteFault::None;
        m_vfs->xSetSystemCall(m_vfs, nullptr, nullptr);  // every call back to the default
    }
    WriteFaultScope(const WriteFaultScope&) = delete;
    WriteFaultScope& operator=(const WriteFaultScope&) = delete;

private:
    sqlite3_vfs* m_vfs = nullptr;
};

// ---- Fixture -----------------------------------------------------------------

class RecordingListener : public ProfileFilesListener {
public:
    void MacroAdded(int, const std::string&) override { ++heard; }
    void ProfileAdded(int, const std::string&) override { ++heard; }
    int heard = 0;
};

// A profile file with 1024 keys playing 100 macros of 300 steps each (about 2 MB).
std::string BigProfileFile() {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<profile><profileinfo name=\"Big\"/><keyitems>";
    for (int key = 1; key <= kMaxImportedKeyItems; ++key) {
        text += "<item fn_layer=\"0\" key_code=\"" + std::to_string(key) +
                "\" layout_value=\"1\" layout_desc=\"K\" macro_type=\"3\" macro_value=\"" +
                std::to_string(1000 + key % 100) + "\" macro_value2=\"0\" macro_value3=\"0\" macro_desc=\"M\"/>";
    }
    text += "</keyitems>";
    for (int m = 0; m < 100; ++m) {
        text += "<macroinfo name=\"Imported " + std::to_string(m) + "\" macro_id=\"" + std::to_string(1000 + m) +
                "\" times=\"1\" type=\"1\" delaytime=\"5\"><macroitems>";
        for (int s = 0; s < 300; ++s) {
            text += "<item desc=\"step " + std::to_string(s) + "\" type=\"" + std::to_string(2 + s % 2) +
                    "\" value=\"65\" delay_time=\"10\"/>";
        }
        text += "</macroitems></macroinfo>";
    }
    return text + "</profile>";
}

// The user's data: profiles, macros with steps and mappings.
void FillUserData(ProfileStore& store) {
    ASSERT_EQ(store.FillDefaultProfiles("Profile"), 3);
    for (int m = 0; m < 5; ++m) {
        const int id = store.CreateMacro("Own " + std::to_string(m));
        ASSERT_GT(id, 0);
        std::vector<MacroStep> steps;
        for (int s = 0; s < 20; ++s) steps.push_back({.macroId = id, .type = 2, .recordIndex = s, .value = 65 + s});
        store.AddMacroSteps(steps);
        ASSERT_GT(store.SaveKeyMapping({.profile = 1, .keyCode = 4 + m, .macroType = 3, .macroValue = id}), 0);
    }
}

class ImportFaultTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/keltrane-import-fault-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_dir = pattern;
        m_file = m_dir + "/Big.xml";
        std::ofstream(m_file, std::ios::binary) << BigProfileFile();
    }
    void TearDown() override { fs::remove_all(m_dir); }

    std::string m_dir;
    std::string m_file;
};

// Imports the big file into the store at `dbPath` under `fault`, and checks
// that it failed, said why, and left every table as it was, also after the
// store was closed and opened again; then that the store takes the same
// import once the fault is gone.
void ExpectFailedImportChangesNothing(const std::string& dbPath, const std::string& file,
                                      const std::function<void(ProfileStore&)>& fault,
                                      const std::function<void(ProfileStore&)>& clear) {
    ProfileStore store;
    ASSERT_TRUE(store.OpenOrCreate(dbPath));
    const std::string before = testing::RawConnection(dbPath).DumpAllTables();
    ASSERT_FALSE(before.empty());

    RecordingListener listener;
    fault(store);
    const ImportResult result = ProfileFiles(store).ImportProfile(file, &listener);
    clear(store);
    EXPECT_TRUE(result.fileRead);
    EXPECT_EQ(result.id, 0);
    EXPECT_TRUE(result.failure == ImportFailure::WriteFailed || result.failure == ImportFailure::CommitFailed)
        << result.reason;
    EXPECT_FALSE(result.reason.empty());
    EXPECT_EQ(listener.heard, 0);
    EXPECT_EQ(testing::RawConnection(dbPath).DumpAllTables(), before);

    store.CloseDatabase();
    ASSERT_TRUE(store.OpenOrCreate(dbPath));
    EXPECT_EQ(testing::RawConnection(dbPath).DumpAllTables(), before);
    EXPECT_EQ(testing::RawConnection(dbPath).IntegrityCheck(), "ok");
}

TEST_F(ImportFaultTest, a_full_disk_leaves_every_table_as_it_was) {
    struct Case {
        const char* what;
        std::function<void(ProfileStore&)> fault;
        std::function<void(ProfileStore&)> clear;
    };
    std::unique_ptr<WriteFaultScope> scope;
    const auto pageLimit = [](int headroom) {
        return [headroom](ProfileStore& store) {
            testing::RawConnection raw(store.DatabasePath());
            const int pages = std::stoi(raw.Value("PRAGMA page_count"));
            const std::string sql = "PRAGMA max_page_count = " + std::to_string(pages + headroom);
            ASSERT_EQ(store.Execute(sql.c_str()), SQLITE_OK);
        };
    };
    const auto noLimit = [](ProfileStore& store) { store.Execute("PRAGMA max_page_count = 4294967294"); };
    const auto diskFullAfter = [&scope](long writes) {
        return [&scope, writes](ProfileStore&) { scope = std::make_unique<WriteFaultScope>(WriteFault::DiskFull, writes); };
    };
    const auto diskFree = [&scope](ProfileStore&) { scope.reset(); };
    const Case cases[] = {
        {"no page left", pageLimit(0), noLimit},
        {"a few pages left", pageLimit(8), noLimit},
        {"disk full at the first write", diskFullAfter(0), diskFree},
        {"disk full after 40 writes", diskFullAfter(40), diskFree},
        {"disk full after 400 writes", diskFullAfter(400), diskFree},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = m_dir + "/" + std::to_string(&c - cases);
        fs::create_directories(folder);
        const std::string dbPath = folder + "/store.db";
        {
            ProfileStore store;
            ASSERT_TRUE(store.OpenOrCreate(dbPath));
            FillUserData(store);
        }
        ExpectFailedImportChangesNothing(dbPath, m_file, c.fault, c.clear);
        // Without the fault the same import goes through whole.
        ProfileStore store;
        ASSERT_TRUE(store.OpenOrCreate(dbPath));
        const ImportResult again = ProfileFiles(store).ImportProfile(m_file, nullptr);
        EXPECT_GT(again.id, 0) << again.reason;
        EXPECT_EQ(again.macrosCreated, 100);
        EXPECT_EQ(again.mappingsSaved, kMaxImportedKeyItems);
    }
}

TEST_F(ImportFaultTest, a_full_tmpfs_leaves_every_table_as_it_was) {
    const std::string mountPoint = m_dir + "/tiny";
    fs::create_directories(mountPoint);
    if (::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=512k") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    struct Unmount {
        std::string path;
        ~Unmount() { ::umount2(path.c_str(), MNT_DETACH); }
    } unmount{mountPoint};
    const std::string dbPath = mountPoint + "/store.db";
    {
        ProfileStore store;
        ASSERT_TRUE(store.OpenOrCreate(dbPath));
        FillUserData(store);
    }
    // Most of what is left is taken, so the import's pages cannot all go in.
    const std::function<void(ProfileStore&)> nothing = [](ProfileStore&) {};
    std::ofstream(mountPoint + "/filler", std::ios::binary) << std::string(300 << 10, 'f');
    ExpectFailedImportChangesNothing(dbPath, m_file, nothing, nothing);
}

TEST_F(ImportFaultTest, a_process_killed_while_importing_leaves_every_table_as_it_was) {
    const std::string dbPath = m_dir + "/store.db";
    {
        ProfileStore store;
        ASSERT_TRUE(store.OpenOrCreate(dbPath));
        FillUserData(store);
    }
    const std::string before = testing::RawConnection(dbPath).DumpAllTables();
    for (long writes : {0L, 10L, 100L, 400L}) {
        SCOPED_TRACE("killed before write " + std::to_string(writes + 1));
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ProfileStore store;
            if (!store.OpenOrCreate(dbPath)) ::_exit(2);
            WriteFaultScope scope(WriteFault::Kill, writes);
            ProfileFiles(store).ImportProfile(m_file, nullptr);
            ::_exit(3);  // the import finished before the kill
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit code " << WEXITSTATUS(status);
        EXPECT_EQ(WTERMSIG(status), SIGKILL);
        testing::RawConnection raw(dbPath);
        EXPECT_EQ(raw.IntegrityCheck(), "ok");
        EXPECT_EQ(raw.DumpAllTables(), before);
    }
}

}  // namespace
}  // namespace keltrane
