#include "platform/SingleInstance.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <thread>

using namespace keltrane::platform;
using keltrane::testing::ScopedEnv;
using keltrane::testing::TempDir;

namespace {
class SingleInstanceTest : public ::testing::Test {
protected:
    TempDir tmp;
    ScopedEnv runtime{"XDG_RUNTIME_DIR", tmp.path()};
};

bool WaitFor(const std::atomic<int>& value, int expected) {
    for (int i = 0; i < 200 && value.load() < expected; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return value.load() >= expected;
}
}  // namespace

TEST_F(SingleInstanceTest, SecondCopyGivesWayAndAsksTheFirstToComeForward) {
    SingleInstance first;
    ASSERT_EQ(first.Acquire("Keltrane"), SingleInstance::Result::First);
    std::atomic<int> activations{0};
    ASSERT_TRUE(first.Listen([&] { ++activations; }));

    SingleInstance second;
    EXPECT_EQ(second.Acquire("Keltrane"), SingleInstance::Result::AlreadyRuns);
    EXPECT_TRUE(WaitFor(activations, 1));
    SingleInstance third;
    EXPECT_EQ(third.Acquire("Keltrane"), SingleInstance::Result::AlreadyRuns);
    EXPECT_TRUE(WaitFor(activations, 2));

    SingleInstance other;
    EXPECT_EQ(other.Acquire("Other"), SingleInstance::Result::First) << "another device name runs apart";
}

TEST_F(SingleInstanceTest, SecondCopyGivesWayWhenTheFirstDoesNotListenYet) {
    SingleInstance first;
    ASSERT_EQ(first.Acquire("Keltrane"), SingleInstance::Result::First);
    SingleInstance second;
    EXPECT_EQ(second.Acquire("Keltrane"), SingleInstance::Result::AlreadyRuns);
}

TEST_F(SingleInstanceTest, ReleasingLetsTheNextCopyRunAndStaleSocketsAreReplaced) {
    {
        SingleInstance first;
        ASSERT_EQ(first.Acquire("Keltrane"), SingleInstance::Result::First);
        ASSERT_TRUE(first.Listen([] {}));
    }
    // A socket file left by a copy that crashed must not stop the next one listening.
    tmp.Write("Keltrane.sock", "stale");
    SingleInstance next;
    ASSERT_EQ(next.Acquire("Keltrane"), SingleInstance::Result::First);
    std::atomic<int> activations{0};
    EXPECT_TRUE(next.Listen([&] { ++activations; }));
    SingleInstance later;
    EXPECT_EQ(later.Acquire("Keltrane"), SingleInstance::Result::AlreadyRuns);
    EXPECT_TRUE(WaitFor(activations, 1));
}

TEST_F(SingleInstanceTest, EmptyNameTakesNoLock) {
    SingleInstance a, b;
    EXPECT_EQ(a.Acquire(""), SingleInstance::Result::NoName);
    EXPECT_EQ(b.Acquire(""), SingleInstance::Result::NoName);
    EXPECT_FALSE(a.Listen([] {}));
}

namespace {

// An unprivileged user id that is not ours, for the folders "another user" makes.
constexpr uid_t kOtherUid = 4242;

// Runs `plant` in a child that has become kOtherUid; false when it failed.
bool AsOtherUser(const std::function<bool()>& plant) {
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        if (::setgid(kOtherUid) != 0 || ::setuid(kOtherUid) != 0) ::_exit(2);
        ::umask(0);
        ::_exit(plant() ? 0 : 1);
    }
    int status = 0;
    return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

// Without XDG_RUNTIME_DIR the lock lives in a folder of the user's cache. A
// folder there that someone else made, that others may enter, or a link
// planted for the lock file, is refused (and said why) instead of being used.
TEST(SingleInstanceRuntimeFolder, OnlyAPrivateFolderOfTheUserIsUsed) {
    TempDir tmp;
    ASSERT_EQ(::chmod(tmp.path().c_str(), 0755), 0);  // another user may pass through
    // The cache folder as open as /tmp, so that another user can plant things in it.
    const std::string cache = tmp / "cache";
    ASSERT_EQ(::mkdir(cache.c_str(), 0700), 0);
    ASSERT_EQ(::chmod(cache.c_str(), 0777), 0);
    ScopedEnv cacheHome("XDG_CACHE_HOME", cache);
    ScopedEnv runtime("XDG_RUNTIME_DIR", "");
    ::unsetenv("XDG_RUNTIME_DIR");
    const std::string folder = cache + "/keltrane-runtime";
    const std::string victim = tmp / "victim";
    const bool root = ::geteuid() == 0;

    struct Case {
        const char* what;
        bool needsOtherUser;
        std::function<bool()> plant;  // prepares the folder; false when that failed
        const char* error;            // part of the message; null: the lock is taken
    } cases[] = {
        {"a fresh start", false, [] { return true; }, nullptr},
        {"folder made 0777 by another user, lock linked elsewhere", true,
         [&] {
             return ::mkdir(folder.c_str(), 0777) == 0 &&
                    ::symlink(victim.c_str(), (folder + "/Keltrane.lock").c_str()) == 0;
         },
         "another user"},
        {"folder made 0700 by another user", true, [&] { return ::mkdir(folder.c_str(), 0700) == 0; },
         "another user"},
        {"link to another user's folder in place of the folder", true,
         [&] {
             return ::mkdir((cache + "/theirs").c_str(), 0777) == 0 &&
                    ::symlink((cache + "/theirs").c_str(), folder.c_str()) == 0;
         },
         "not a directory"},
        {"own folder open to others", false,
         [&] { return ::mkdir(folder.c_str(), 0700) == 0 && ::chmod(folder.c_str(), 0777) == 0; },
         "open to other users"},
        {"own private folder with a planted lock link", false,
         [&] {
             return ::mkdir(folder.c_str(), 0700) == 0 &&
                    ::symlink(victim.c_str(), (folder + "/Keltrane.lock").c_str()) == 0;
         },
         "Keltrane.lock"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(folder);
        std::filesystem::remove_all(cache + "/theirs");
        if (c.needsOtherUser) {
            if (!root) {
                std::printf("  skipped (needs root to act as another user): %s\n", c.what);
                continue;
            }
            ASSERT_TRUE(AsOtherUser(c.plant));
        } else {
            ASSERT_TRUE(c.plant());
        }
        SingleInstance instance;
        const SingleInstance::Result result = instance.Acquire("Keltrane");
        EXPECT_FALSE(std::filesystem::exists(victim)) << "a planted link was followed";
        if (c.error == nullptr) {
            EXPECT_EQ(result, SingleInstance::Result::First);
            struct stat st{};
            ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
            EXPECT_TRUE(S_ISDIR(st.st_mode));
            EXPECT_EQ(st.st_mode & 0777, 0700u);
            EXPECT_EQ(st.st_uid, ::geteuid());
            EXPECT_TRUE(instance.Listen([] {}));
            EXPECT_EQ(SingleInstance::SocketPath("Keltrane"), folder + "/Keltrane.sock");
        } else {
            EXPECT_EQ(result, SingleInstance::Result::Failed);
            EXPECT_NE(instance.Error().find(c.error), std::string::npos) << instance.Error();
            EXPECT_FALSE(instance.Listen([] {}));
        }
    }
}
