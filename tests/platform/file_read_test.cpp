// The bounded reader: what it reads, what it refuses, and that it never blocks.
#include "platform/FileRead.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

using namespace keltrane::platform;
using keltrane::testing::TempDir;

TEST(FileRead, ReadsRegularFilesWithinTheLimitAndRefusesEverythingElse) {
    TempDir tmp;
    tmp.Write("ten", "0123456789");
    ASSERT_EQ(::mkfifo((tmp / "fifo").c_str(), 0600), 0);
    ASSERT_EQ(::symlink((tmp / "fifo").c_str(), (tmp / "link-to-fifo").c_str()), 0);
    ASSERT_EQ(::symlink((tmp / "ten").c_str(), (tmp / "link-to-ten").c_str()), 0);
    struct Case {
        const char* what;
        std::string path;
        std::size_t limit;
        ReadError error;
        std::string bytes;  // when read
    } cases[] = {
        {"small file", tmp / "ten", 100, ReadError::None, "0123456789"},
        {"exactly at the limit", tmp / "ten", 10, ReadError::None, "0123456789"},
        {"one byte past the limit", tmp / "ten", 9, ReadError::TooLarge, ""},
        {"link to a file", tmp / "link-to-ten", 100, ReadError::None, "0123456789"},
        {"missing", tmp / "none", 100, ReadError::CannotOpen, ""},
        {"directory", tmp.path(), 100, ReadError::NotRegular, ""},
        {"fifo without writer", tmp / "fifo", 100, ReadError::NotRegular, ""},
        {"link to a fifo", tmp / "link-to-fifo", 100, ReadError::NotRegular, ""},
        {"endless device", "/dev/zero", 100, ReadError::NotRegular, ""},
        // Files of /proc say they are empty and still have contents.
        {"file larger than its size says", "/proc/self/maps", 16, ReadError::TooLarge, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = "old";
        const FileReadResult result = ReadRegularFile(c.path, c.limit, bytes);
        EXPECT_EQ(result.error, c.error) << DescribeReadError(result);
        EXPECT_EQ(bytes, c.bytes);
        if (c.error == ReadError::None) {
            EXPECT_EQ(result.stamp.size, static_cast<std::int64_t>(c.bytes.size()));
        }
        if (c.error == ReadError::CannotOpen) {
            EXPECT_EQ(result.systemError, ENOENT);
        }
        EXPECT_FALSE(DescribeReadError(result).empty());
    }
    // A /proc file within the limit is read whole although its size says 0.
    std::string status;
    ASSERT_TRUE(ReadRegularFile("/proc/self/status", 1 << 20, status).ok());
    EXPECT_NE(status.find("VmRSS"), std::string::npos);
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KELTRANE_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define KELTRANE_SANITIZED 1
#endif
#endif

TEST(FileRead, AFailedAllocationIsAnErrorNotAnAbort) {
#ifdef KELTRANE_SANITIZED
    GTEST_SKIP() << "sanitizers reserve more address space than the limit allows";
#else
    TempDir tmp;
    tmp.Write("big", std::string(64u << 20, 'x'));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Room for the process as it is, not for a 64 MiB buffer.
        rlimit limit{};
        ::getrlimit(RLIMIT_AS, &limit);
        long pages = 0;
        if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
            std::fclose(statm);
        }
        limit.rlim_cur = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + (16u << 20);
        ::setrlimit(RLIMIT_AS, &limit);
        std::string bytes;
        const FileReadResult result = ReadRegularFile(tmp / "big", 128u << 20, bytes);
        ::_exit(result.error == ReadError::OutOfMemory ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child died of signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
#endif
}
