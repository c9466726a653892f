#include "platform/SingleInstance.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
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
