// Every reader of the program's files refuses a device, a FIFO, a directory
// and an oversized file at once, without blocking and without big allocations.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/Catalogue.h"
#include "formats/KeyboardLayout.h"
#include "formats/ProfileFiles.h"
#include "formats/XmlDocument.h"
#include "platform/FileRead.h"
#include "platform/PrivateProfile.h"
#include "store/ProfileStore.h"

namespace keltrane {
namespace {

namespace fs = std::filesystem;

// Loose bounds for a loaded test machine; the figures printed show the real cost.
constexpr double kMaxMilliseconds = 250.0;
constexpr long kMaxPeakGrowthKiB = 20 * 1024;

long PeakRssKiB() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

class HostileInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/keltrane-hostile-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_dir = pattern;
        ASSERT_EQ(::mkfifo((m_dir + "/fifo.xml").c_str(), 0600), 0);
        ASSERT_EQ(::mkdir((m_dir + "/folder.xml").c_str(), 0700), 0);
        ASSERT_TRUE(m_store.OpenOrCreate(m_dir + "/store.db"));
    }
    void TearDown() override {
        m_store.CloseDatabase();
        fs::remove_all(m_dir);
    }

    // A sparse file one byte past `limit`: costs no disk, and a reader that
    // ignored the limit would have to allocate it all.
    std::string Oversized(std::size_t limit) {
        const std::string path = m_dir + "/big-" + std::to_string(limit) + ".xml";
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(::ftruncate(fd, static_cast<off_t>(limit + 1)), 0);
        ::close(fd);
        return path;
    }

    std::string m_dir;
    ProfileStore m_store;
};

TEST_F(HostileInputTest, every_reader_refuses_devices_fifos_folders_and_oversized_files_at_once) {
    struct Reader {
        const char* name;
        std::size_t limit;
        std::function<bool(const std::string&)> refuses;  // true when nothing was taken from the input
    };
    const Reader readers[] = {
        {"xml document", platform::kMaxXmlFileBytes,
         [](const std::string& path) {
             XmlDocument doc;
             return !doc.LoadFile(path) && doc.GetResult().rfind("file_error", 0) == 0;
         }},
        {"language file", platform::kMaxLanguageFileBytes,
         [](const std::string& path) {
             platform::ClearPrivateProfileCache();
             return platform::GetPrivateProfileString("s", "k", path).empty();
         }},
        {"catalogue name", platform::kMaxCatalogueFileBytes,
         [](const std::string& path) { return LoadDeviceNameFromCatalogue(path).empty(); }},
        {"catalogue", platform::kMaxCatalogueFileBytes,
         [](const std::string& path) {
             Catalogue catalogue;
             return !catalogue.Load(path, nullptr) && catalogue.Models().empty();
         }},
        {"layout", platform::kMaxLayoutFileBytes,
         [](const std::string& path) { return !KeyboardLayout().LoadFile(path, nullptr); }},
        {"profile file", platform::kMaxProfileFileBytes,
         [this](const std::string& path) {
             const ImportResult result = ProfileFiles(m_store).ImportProfile(path, nullptr);
             return result.id == 0 && result.failure == ImportFailure::FileUnreadable && !result.reason.empty();
         }},
        {"macro file", platform::kMaxProfileFileBytes,
         [this](const std::string& path) {
             const ImportResult result = ProfileFiles(m_store).ImportMacro(path, nullptr);
             return result.id == 0 && result.failure == ImportFailure::FileUnreadable && !result.reason.empty();
         }},
    };
    for (const Reader& reader : readers) {
        const std::pair<const char*, std::string> inputs[] = {
            {"/dev/zero", "/dev/zero"},
            {"fifo", m_dir + "/fifo.xml"},
            {"directory", m_dir + "/folder.xml"},
            {"oversized", Oversized(reader.limit)},
        };
        for (const auto& [what, path] : inputs) {
            SCOPED_TRACE(std::string(reader.name) + " / " + what);
            const long peakBefore = PeakRssKiB();
            const auto start = std::chrono::steady_clock::now();
            EXPECT_TRUE(reader.refuses(path));
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            const long growth = PeakRssKiB() - peakBefore;
            std::printf("  %-15s %-10s refused in %7.3f ms, peak RSS +%ld KiB\n", reader.name, what, ms, growth);
            EXPECT_LT(ms, kMaxMilliseconds);
            EXPECT_LT(growth, kMaxPeakGrowthKiB);
        }
    }
    std::vector<ProfileRecord> profiles;
    std::vector<MacroRecord> macros;
    EXPECT_EQ(m_store.ListProfiles(profiles), 0);
    EXPECT_EQ(m_store.ListMacros(macros), 0);
}

}  // namespace
}  // namespace keltrane
