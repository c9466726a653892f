// Realtime scheduling requests: the order of the fallbacks against a scripted
// stand-in, the real calls in child processes (privileged, unprivileged, and through
// RealtimeKit when a system bus offers it), and the absolute-deadline sleep.
#include "platform/Realtime.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/platform/FakeSchedulingCalls.h"

namespace keltrane {
namespace {

using platform::Grant;
using platform::Scheduling;
using testing::FakeSchedulingCalls;
using namespace std::chrono_literals;

struct ChainCase {
  const char* name;
  std::function<void(FakeSchedulingCalls&)> setup;
  Scheduling how;
  int priority;
  int nice;
  std::vector<std::string> calls;
};

TEST(RaiseCurrentThread, TriesRealtimeKitThenSchedulerThenNiceInThisOrder) {
  const std::vector<ChainCase> cases = {
      {"RealtimeKit grants, after the CPU limit is set",
       [](FakeSchedulingCalls& f) {
         f.kitPresent = true;
         f.kitGrantsRealtime = true;
       },
       Scheduling::RealtimeKit, 10, 0, {"slack", "kit query", "rttime 200000", "kit realtime 4242 10"}},
      {"RealtimeKit's lower maximum priority and CPU limit are kept",
       [](FakeSchedulingCalls& f) {
         f.kitPresent = true;
         f.kitGrantsRealtime = true;
         f.kitLimits = {5, -15, 50000};
       },
       Scheduling::RealtimeKit, 5, 0, {"slack", "kit query", "rttime 50000", "kit realtime 4242 5"}},
      {"RealtimeKit allowing no realtime priority is not asked",
       [](FakeSchedulingCalls& f) {
         f.kitPresent = true;
         f.kitGrantsRealtime = true;
         f.kitLimits = {0, -15, 200000};
         f.roundRobinAllowed = true;
       },
       Scheduling::RoundRobin, 10, 0, {"slack", "kit query", "rttime 200000", "rr 10"}},
      {"RealtimeKit refuses, the scheduler allows",
       [](FakeSchedulingCalls& f) {
         f.kitPresent = true;
         f.roundRobinAllowed = true;
       },
       Scheduling::RoundRobin, 10, 0,
       {"slack", "kit query", "rttime 200000", "kit realtime 4242 10", "rttime 200000", "rr 10"}},
      {"no RealtimeKit, no scheduler: the lowest nice RLIMIT_NICE allows",
       [](FakeSchedulingCalls& f) { f.lowestNice = -5; }, Scheduling::Nice, 0, -5,
       {"slack", "kit query", "rttime 200000", "rr 10", "nice -5"}},
      {"nice goes no lower than wanted even when allowed",
       [](FakeSchedulingCalls& f) { f.lowestNice = -20; }, Scheduling::Nice, 0, -10,
       {"slack", "kit query", "rttime 200000", "rr 10", "nice -10"}},
      {"RealtimeKit gives the lower nice value when the limit allows none",
       [](FakeSchedulingCalls& f) {
         f.kitPresent = true;
         f.kitGrantsNice = true;
       },
       Scheduling::Nice, 0, -10,
       {"slack", "kit query", "rttime 200000", "kit realtime 4242 10", "rttime 200000", "rr 10",
        "kit nice 4242 -10"}},
      {"an already lower nice value is never raised",
       [](FakeSchedulingCalls& f) {
         f.nice = -12;
         f.lowestNice = -20;
       },
       Scheduling::Normal, 0, -12, {"slack", "kit query", "rttime 200000", "rr 10"}},
      {"no realtime scheduling without a CPU limit",
       [](FakeSchedulingCalls& f) {
         f.kitPresent = true;
         f.kitGrantsRealtime = true;
         f.roundRobinAllowed = true;
         f.rtTimeLimitAllowed = false;
         f.lowestNice = -3;
       },
       Scheduling::Nice, 0, -3,
       {"slack", "kit query", "rttime 200000", "rttime 200000", "kit nice 4242 -10", "nice -3"}},
      {"everything refused: the thread runs as before",
       [](FakeSchedulingCalls&) {}, Scheduling::Normal, 0, 0, {"slack", "kit query", "rttime 200000", "rr 10"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeSchedulingCalls fake;
    c.setup(fake);
    Grant g = platform::RaiseCurrentThread("test", fake);
    EXPECT_EQ(g.how, c.how);
    EXPECT_EQ(g.priority, c.priority);
    EXPECT_EQ(g.nice, c.nice);
    EXPECT_EQ(fake.Names(), c.calls);
    if (c.how != Scheduling::RealtimeKit) {
      EXPECT_FALSE(g.refused.empty());
    }
  }
}

TEST(RaiseCurrentThread, DescribesEachGrant) {
  Grant g;
  EXPECT_EQ(platform::Describe(g), "normal scheduling");
  g = {Scheduling::RealtimeKit, 10, 0, ""};
  EXPECT_EQ(platform::Describe(g), "SCHED_RR 10 via RealtimeKit");
  g = {Scheduling::RoundRobin, 7, 0, ""};
  EXPECT_EQ(platform::Describe(g), "SCHED_RR 7 via sched_setscheduler");
  g = {Scheduling::Nice, 0, -5, ""};
  EXPECT_EQ(platform::Describe(g), "nice -5");
}

TEST(RunAtNormalScheduling, LowersRealtimeThreadsForTheWorkAndRestoresThem) {
  struct Case {
    const char* name;
    Grant grant;
    bool restoreAllowed;
    std::vector<std::string> calls;  // "work" marks when the work ran
    Scheduling after;
  };
  const std::vector<Case> cases = {
      {"SCHED_RR set directly", {Scheduling::RoundRobin, 10, 0, ""}, true, {"normal", "work", "rr 10"},
       Scheduling::RoundRobin},
      {"SCHED_RR from RealtimeKit", {Scheduling::RealtimeKit, 5, 0, ""}, true,
       {"normal", "work", "kit realtime 4242 5"}, Scheduling::RealtimeKit},
      {"realtime refused afterwards", {Scheduling::RoundRobin, 10, 0, ""}, false, {"normal", "work", "rr 10"},
       Scheduling::Normal},
      {"nice is kept", {Scheduling::Nice, 0, -5, ""}, true, {"work"}, Scheduling::Nice},
      {"normal stays normal", {}, true, {"work"}, Scheduling::Normal},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeSchedulingCalls fake;
    fake.kitGrantsRealtime = c.restoreAllowed;
    fake.roundRobinAllowed = c.restoreAllowed;
    Grant grant = c.grant;
    platform::RunAtNormalScheduling("test", grant, [&] { fake.Note("work"); }, fake);
    EXPECT_EQ(fake.Names(), c.calls);
    EXPECT_EQ(grant.how, c.after);
  }
}

// Runs `body` in a child process and returns what it reported: "" for success,
// "SKIP: ..." to skip, any other text for a failure.
std::string InChild(const std::function<std::string()>& body) {
  int fds[2];
  if (pipe(fds) != 0) return "pipe failed";
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    std::string out = body();
    if (write(fds[1], out.data(), out.size()) < 0) _exit(2);
    _exit(0);
  }
  close(fds[1]);
  std::string text;
  char buf[256];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<std::size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "child died: " + text;
  return text;
}

int Policy() { return sched_getscheduler(0) & ~SCHED_RESET_ON_FORK; }

// The policy a child process of the calling thread starts with.
int PolicyOfChild() {
  pid_t pid = fork();
  if (pid == 0) _exit(Policy());
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Report(const std::string& got, const std::string& wanted) {
  return got == wanted ? "" : "got " + got + ", wanted " + wanted;
}

// No RealtimeKit for these children: the bus address leads nowhere.
void WithoutSystemBus() { setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/keltrane-bus", 1); }

TEST(RaiseCurrentThread, PrivilegedProcessGetsRoundRobinThatItsChildrenDoNotInherit) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root (CAP_SYS_NICE)";
  std::string out = InChild([] {
    WithoutSystemBus();
    Grant g = platform::RaiseCurrentThread("test");
    if (g.how != Scheduling::RoundRobin) return "grant: " + platform::Describe(g);
    if (Policy() != SCHED_RR) return std::string("policy is not SCHED_RR");
    // Newer kernels report 0 for realtime threads, which have no slack at all.
    if (prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0) > 1) return std::string("timer slack not minimal");
    rlimit lim{};
    getrlimit(RLIMIT_RTTIME, &lim);
    if (lim.rlim_max == RLIM_INFINITY || lim.rlim_max > platform::kRealtimeCpuLimitUs)
      return std::string("RLIMIT_RTTIME not limited");
    if (PolicyOfChild() != SCHED_OTHER) return std::string("a started program inherited SCHED_RR");
    return std::string();
  });
  EXPECT_EQ(out, "");
}

TEST(RaiseCurrentThread, UnprivilegedProcessFallsBackToNiceAndKeepsWorking) {
  std::string out = InChild([] {
    WithoutSystemBus();
    rlimit none{0, 0};
    setrlimit(RLIMIT_RTPRIO, &none);
    // As a normal user whose RLIMIT_NICE allows nice -5 where this process may
    // raise that limit, otherwise one that may not lower its nice value at all.
    int wantedNice = 0;
    rlimit nice{25, 25};
    if (setrlimit(RLIMIT_NICE, &nice) == 0) wantedNice = -5;
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return std::string("could not drop privileges");
    if (wantedNice == 0) {
      rlimit lim{};
      getrlimit(RLIMIT_NICE, &lim);
      if (lim.rlim_cur > 20) return std::string("SKIP: RLIMIT_NICE already allows a lower nice value");
    }
    Grant g = platform::RaiseCurrentThread("test");
    if (g.how == Scheduling::RealtimeKit || g.how == Scheduling::RoundRobin)
      return "realtime without the right to it: " + platform::Describe(g);
    if (Policy() != SCHED_OTHER) return std::string("policy changed");
    if (prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0) != 1) return std::string("timer slack not minimal");
    std::string r = Report(platform::Describe(g), wantedNice != 0 ? "nice " + std::to_string(wantedNice)
                                                                  : std::string("normal scheduling"));
    if (!r.empty()) return r;
    if (getpriority(PRIO_PROCESS, 0) != wantedNice) return std::string("nice value not as granted");
    auto start = std::chrono::steady_clock::now();
    if (!platform::SleepUntil(start + 5ms)) return std::string("sleep failed");
    if (std::chrono::steady_clock::now() - start < 5ms) return std::string("sleep ended early");
    return std::string();
  });
  if (out.rfind("SKIP: ", 0) == 0) GTEST_SKIP() << out.substr(6);
  EXPECT_EQ(out, "");
}

// RealtimeKit's polkit policy grants realtime only to users with a login session,
// so this runs as the test's own user.
TEST(RaiseCurrentThread, RealtimeKitOnTheSystemBusGrantsRoundRobin) {
  std::string out = InChild([] {
    platform::RealtimeKitLimits limits;
    std::string error;
    if (!platform::SystemSchedulingCalls().QueryRealtimeKit(limits, error)) return "SKIP: " + error;
    Grant g = platform::RaiseCurrentThread("test");
    int priority = std::min(platform::kRealtimePriority, limits.maxRealtimePriority);
    std::string r = Report(platform::Describe(g), "SCHED_RR " + std::to_string(priority) + " via RealtimeKit");
    if (!r.empty()) return r + " (" + g.refused + ")";
    if (Policy() != SCHED_RR) return std::string("policy is not SCHED_RR");
    if (PolicyOfChild() != SCHED_OTHER) return std::string("a started program inherited SCHED_RR");
    return std::string();
  });
  if (out.rfind("SKIP: ", 0) == 0) GTEST_SKIP() << "no RealtimeKit on a system bus: " << out.substr(6);
  EXPECT_EQ(out, "");
}

TEST(SleepUntil, SleepsToTheDeadlineAndEndsEarlyOnlyWhenCancelled) {
  auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(platform::SleepUntil(start + 30ms, [] { return false; }));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 30ms);

  start = std::chrono::steady_clock::now();
  EXPECT_TRUE(platform::SleepUntil(start - 1s));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 20ms);

  start = std::chrono::steady_clock::now();
  EXPECT_FALSE(platform::SleepUntil(start + 5s, [] { return true; }));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 20ms);

  std::atomic<bool> cancel{false};
  std::thread canceller([&] {
    std::this_thread::sleep_for(30ms);
    cancel = true;
  });
  start = std::chrono::steady_clock::now();
  EXPECT_FALSE(platform::SleepUntil(start + 5s, [&] { return cancel.load(); }));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
  canceller.join();
}

}  // namespace
}  // namespace keltrane
