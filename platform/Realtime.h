// Scheduling for the time-critical threads (device worker, filter monitor, audio
// capture): asking for realtime priority, and the absolute-deadline sleep they pause with.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace keltrane::platform {

// The realtime priority a time-critical thread asks for: above every normal thread,
// low among realtime ones so that sound servers and the kernel's own threads stay ahead.
inline constexpr int kRealtimePriority = 10;
// The most CPU time (µs) a realtime thread may use without blocking before the
// kernel stops it; RealtimeKit demands such a limit and may ask for a lower one.
inline constexpr long kRealtimeCpuLimitUs = 200000;
// The nice value asked for when realtime scheduling is refused; lower numbers run first.
inline constexpr int kWantedNice = -10;

enum class Scheduling {
  Normal,       // nothing granted: the thread runs as before
  RealtimeKit,  // SCHED_RR granted by the RealtimeKit service
  RoundRobin,   // SCHED_RR set by the process itself
  Nice,         // a lower nice value than before
};

// What a thread got.
struct Grant {
  Scheduling how = Scheduling::Normal;
  int priority = 0;    // the SCHED_RR priority (RealtimeKit, RoundRobin)
  int nice = 0;        // the thread's nice value afterwards
  std::string refused; // why the better ways were refused, "; "-separated
};

// A short text for logs and benchmarks, e.g. "SCHED_RR 10 via RealtimeKit" or "nice -5".
std::string Describe(const Grant& grant);

// RealtimeKit's limits (its D-Bus properties).
struct RealtimeKitLimits {
  int maxRealtimePriority = 0;
  int minNiceLevel = 0;
  long long rtTimeUSecMax = 0;
};

// The operating-system calls the request is made of, so that the order of the
// fallbacks can be checked without a privileged process. Each call acts on the
// calling thread and returns false with `error` set when it was refused.
class SchedulingCalls {
 public:
  virtual ~SchedulingCalls() = default;
  virtual std::uint64_t ThreadId() = 0;  // the kernel's id of the calling thread
  virtual void SetMinimalTimerSlack() = 0;
  // Lowers the process's RLIMIT_RTTIME (soft and hard) to `usec`; never raises it.
  virtual bool LimitRealtimeCpu(long long usec, std::string& error) = 0;
  virtual bool QueryRealtimeKit(RealtimeKitLimits& limits, std::string& error) = 0;
  virtual bool RealtimeKitMakeRealtime(std::uint64_t tid, int priority, std::string& error) = 0;
  virtual bool RealtimeKitMakeHighPriority(std::uint64_t tid, int nice, std::string& error) = 0;
  // SCHED_RR with reset-on-fork, so that programs the thread starts run normally.
  virtual bool SetRoundRobin(int priority, std::string& error) = 0;
  // Back to SCHED_OTHER (with reset-on-fork), keeping the nice value.
  virtual bool SetNormal(std::string& error) = 0;
  virtual int CurrentNice() = 0;
  // The lowest nice value RLIMIT_NICE lets the process set without privileges.
  virtual int LowestNiceAllowed() = 0;
  virtual bool SetNice(int nice, std::string& error) = 0;
};

// The real calls: the kernel and RealtimeKit on the system bus (GDBus).
SchedulingCalls& SystemSchedulingCalls();

// Gives the calling thread the best scheduling it may have: SCHED_RR through
// RealtimeKit (after lowering RLIMIT_RTTIME as it demands, priority within its
// maximum), else SCHED_RR set directly, else the lowest nice value allowed
// (directly or through RealtimeKit). Also sets the minimal timer slack. Writes one
// line naming `thread` and what it got to stderr. A thread that gets nothing keeps
// running at normal priority.
Grant RaiseCurrentThread(const char* thread, SchedulingCalls& calls = SystemSchedulingCalls());

// Runs `work` with the calling thread at normal scheduling, for work that is not
// time-critical and may use the CPU for long without sleeping (downloads, unpacking),
// which the realtime CPU limit would punish by stopping the process. Afterwards
// the thread gets the SCHED_RR of `grant` back; when that is refused, `grant`
// becomes normal scheduling and one line says so. Other grants run `work` as is.
void RunAtNormalScheduling(const char* thread, Grant& grant, const std::function<void()>& work,
                           SchedulingCalls& calls = SystemSchedulingCalls());

// Sleeps until `deadline` on the monotonic clock (clock_nanosleep on an absolute
// time, so time spent waiting for the CPU is not added to the pause). When
// `cancelled` is given it is checked at least every kCancelCheckMs; returns false
// as soon as it holds (also before sleeping), true when the deadline was reached.
inline constexpr int kCancelCheckMs = 20;
bool SleepUntil(std::chrono::steady_clock::time_point deadline, const std::function<bool()>& cancelled = {});

}  // namespace keltrane::platform
