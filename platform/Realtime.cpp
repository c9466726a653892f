// Realtime priority for time-critical threads through RealtimeKit, the scheduler or
// nice, and the absolute-deadline sleep.
#include "platform/Realtime.h"

#include <gio/gio.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace keltrane::platform {
namespace {

constexpr const char* kKitName = "org.freedesktop.RealtimeKit1";
constexpr const char* kKitPath = "/org/freedesktop/RealtimeKit1";
// How long a RealtimeKit call may take before the thread goes on without it.
constexpr int kBusTimeoutMs = 2000;

std::string ErrnoText(int err) { return std::strerror(err); }

// A private connection to the system bus, so that the bus going away later never
// ends the process (shared bus connections exit on close). Null with `error` set
// when there is no system bus.
GDBusConnection* OpenSystemBus(std::string& error) {
  GError* err = nullptr;
  gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SYSTEM, nullptr, &err);
  GDBusConnection* bus = nullptr;
  if (address) {
    bus = g_dbus_connection_new_for_address_sync(
        address,
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &err);
    g_free(address);
  }
  if (!bus) {
    error = std::string("no system bus: ") + (err ? err->message : "unknown error");
    if (err) g_error_free(err);
    return nullptr;
  }
  g_dbus_connection_set_exit_on_close(bus, FALSE);
  return bus;
}

void CloseBus(GDBusConnection* bus) {
  g_dbus_connection_close_sync(bus, nullptr, nullptr);
  g_object_unref(bus);
}

// Calls `interface`.`method` on RealtimeKit; the reply (or null) is returned to the
// caller, who unrefs it. `args` is consumed.
GVariant* CallKit(GDBusConnection* bus, const char* interface, const char* method, GVariant* args,
                  const GVariantType* replyType, std::string& error) {
  GError* err = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(bus, kKitName, kKitPath, interface, method, args, replyType,
                                                G_DBUS_CALL_FLAGS_NONE, kBusTimeoutMs, nullptr, &err);
  if (!reply) {
    if (err) {
      g_dbus_error_strip_remote_error(err);
      error = err->message;
      g_error_free(err);
    } else {
      error = "no answer";
    }
  }
  return reply;
}

bool GetKitProperty(GDBusConnection* bus, const char* name, long long& value, std::string& error) {
  GVariant* reply = CallKit(bus, "org.freedesktop.DBus.Properties", "Get", g_variant_new("(ss)", kKitName, name),
                            G_VARIANT_TYPE("(v)"), error);
  if (!reply) return false;
  GVariant* inner = nullptr;
  g_variant_get(reply, "(v)", &inner);
  bool ok = true;
  if (g_variant_is_of_type(inner, G_VARIANT_TYPE_INT32)) {
    value = g_variant_get_int32(inner);
  } else if (g_variant_is_of_type(inner, G_VARIANT_TYPE_INT64)) {
    value = g_variant_get_int64(inner);
  } else {
    error = std::string("unexpected type of ") + name;
    ok = false;
  }
  g_variant_unref(inner);
  g_variant_unref(reply);
  return ok;
}

class SystemCalls : public SchedulingCalls {
 public:
  std::uint64_t ThreadId() override { return static_cast<std::uint64_t>(gettid()); }

  // 1 ns: the kernel's smallest slack (0 would mean "back to the default").
  void SetMinimalTimerSlack() override { prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL); }

  bool LimitRealtimeCpu(long long usec, std::string& error) override {
    rlimit lim{};
    if (getrlimit(RLIMIT_RTTIME, &lim) != 0) {
      error = ErrnoText(errno);
      return false;
    }
    rlim_t want = static_cast<rlim_t>(usec);
    if (lim.rlim_max != RLIM_INFINITY && lim.rlim_max < want) want = lim.rlim_max;
    rlimit next{want, want};
    if (lim.rlim_cur != RLIM_INFINITY && lim.rlim_cur < want) next.rlim_cur = lim.rlim_cur;
    if (setrlimit(RLIMIT_RTTIME, &next) != 0) {
      error = ErrnoText(errno);
      return false;
    }
    return true;
  }

  bool QueryRealtimeKit(RealtimeKitLimits& limits, std::string& error) override {
    GDBusConnection* bus = OpenSystemBus(error);
    if (!bus) return false;
    long long maxPrio = 0, minNice = 0, rtTime = 0;
    bool ok = GetKitProperty(bus, "MaxRealtimePriority", maxPrio, error) &&
              GetKitProperty(bus, "MinNiceLevel", minNice, error) &&
              GetKitProperty(bus, "RTTimeUSecMax", rtTime, error);
    CloseBus(bus);
    if (!ok) return false;
    limits.maxRealtimePriority = static_cast<int>(maxPrio);
    limits.minNiceLevel = static_cast<int>(minNice);
    limits.rtTimeUSecMax = rtTime;
    return true;
  }

  bool RealtimeKitMakeRealtime(std::uint64_t tid, int priority, std::string& error) override {
    return KitCall("MakeThreadRealtime", g_variant_new("(tu)", static_cast<guint64>(tid), static_cast<guint32>(priority)),
                   error);
  }

  bool RealtimeKitMakeHighPriority(std::uint64_t tid, int nice, std::string& error) override {
    return KitCall("MakeThreadHighPriority", g_variant_new("(ti)", static_cast<guint64>(tid), static_cast<gint32>(nice)),
                   error);
  }

  bool SetRoundRobin(int priority, std::string& error) override {
    sched_param param{};
    param.sched_priority = priority;
    if (sched_setscheduler(0, SCHED_RR | SCHED_RESET_ON_FORK, &param) != 0) {
      error = ErrnoText(errno);
      return false;
    }
    return true;
  }

  bool SetNormal(std::string& error) override {
    sched_param param{};
    if (sched_setscheduler(0, SCHED_OTHER | SCHED_RESET_ON_FORK, &param) != 0) {
      error = ErrnoText(errno);
      return false;
    }
    return true;
  }

  int CurrentNice() override {
    errno = 0;
    int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    return errno == 0 ? nice : 0;
  }

  int LowestNiceAllowed() override {
    rlimit lim{};
    if (getrlimit(RLIMIT_NICE, &lim) != 0) return CurrentNice();
    if (lim.rlim_cur == RLIM_INFINITY || lim.rlim_cur >= 40) return -20;
    return 20 - static_cast<int>(lim.rlim_cur);
  }

  bool SetNice(int nice, std::string& error) override {
    // Programs started from this thread get the default nice value back.
    sched_param param{};
    sched_setscheduler(0, SCHED_OTHER | SCHED_RESET_ON_FORK, &param);
    if (setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), nice) != 0) {
      error = ErrnoText(errno);
      return false;
    }
    return true;
  }

 private:
  static bool KitCall(const char* method, GVariant* args, std::string& error) {
    GDBusConnection* bus = OpenSystemBus(error);
    if (!bus) {
      g_variant_unref(g_variant_ref_sink(args));
      return false;
    }
    GVariant* reply = CallKit(bus, kKitName, method, args, nullptr, error);
    CloseBus(bus);
    if (!reply) return false;
    g_variant_unref(reply);
    return true;
  }
};

timespec ToTimespec(std::chrono::steady_clock::time_point t) {
  auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
  timespec ts{};
  ts.tv_sec = static_cast<time_t>(ns / 1000000000);
  ts.tv_nsec = static_cast<long>(ns % 1000000000);
  return ts;
}

}  // namespace

std::string Describe(const Grant& grant) {
  switch (grant.how) {
    case Scheduling::RealtimeKit:
      return "SCHED_RR " + std::to_string(grant.priority) + " via RealtimeKit";
    case Scheduling::RoundRobin:
      return "SCHED_RR " + std::to_string(grant.priority) + " via sched_setscheduler";
    case Scheduling::Nice:
      return "nice " + std::to_string(grant.nice);
    case Scheduling::Normal:
      break;
  }
  return "normal scheduling";
}

SchedulingCalls& SystemSchedulingCalls() {
  static SystemCalls calls;
  return calls;
}

Grant RaiseCurrentThread(const char* thread, SchedulingCalls& calls) {
  calls.SetMinimalTimerSlack();
  const std::uint64_t tid = calls.ThreadId();
  Grant grant;
  auto refuse = [&](const std::string& why) {
    if (!grant.refused.empty()) grant.refused += "; ";
    grant.refused += why;
  };
  auto granted = [&](Scheduling how, int priority) {
    grant.how = how;
    grant.priority = priority;
    grant.nice = calls.CurrentNice();
  };

  std::string error;
  RealtimeKitLimits kit;
  const bool haveKit = calls.QueryRealtimeKit(kit, error);
  if (!haveKit) {
    refuse("RealtimeKit: " + error);
  } else {
    const int priority = std::min(kRealtimePriority, kit.maxRealtimePriority);
    long long cpuLimit = kRealtimeCpuLimitUs;
    if (kit.rtTimeUSecMax > 0) cpuLimit = std::min(cpuLimit, kit.rtTimeUSecMax);
    if (priority < 1) {
      refuse("RealtimeKit: no realtime priority allowed");
    } else if (!calls.LimitRealtimeCpu(cpuLimit, error)) {
      refuse("RealtimeKit: RLIMIT_RTTIME: " + error);
    } else if (calls.RealtimeKitMakeRealtime(tid, priority, error)) {
      granted(Scheduling::RealtimeKit, priority);
    } else {
      refuse("RealtimeKit: " + error);
    }
  }

  // A realtime thread without a CPU limit could stall a core for good, so the
  // direct way also sets one first.
  if (grant.how == Scheduling::Normal) {
    if (calls.LimitRealtimeCpu(kRealtimeCpuLimitUs, error) && calls.SetRoundRobin(kRealtimePriority, error)) {
      granted(Scheduling::RoundRobin, kRealtimePriority);
    } else {
      refuse("SCHED_RR: " + error);
    }
  }

  if (grant.how == Scheduling::Normal) {
    const int before = calls.CurrentNice();
    const int direct = std::max(kWantedNice, calls.LowestNiceAllowed());
    const int viaKit = haveKit ? std::max(kWantedNice, kit.minNiceLevel) : before;
    if (viaKit < direct && viaKit < before) {
      if (calls.RealtimeKitMakeHighPriority(tid, viaKit, error)) {
        granted(Scheduling::Nice, 0);
      } else {
        refuse("RealtimeKit nice: " + error);
      }
    }
    if (grant.how == Scheduling::Normal) {
      if (before <= kWantedNice) {
        refuse("nice: already " + std::to_string(before));
      } else if (direct >= before) {
        refuse("nice: may not go below " + std::to_string(before));
      } else if (calls.SetNice(direct, error)) {
        granted(Scheduling::Nice, 0);
      } else {
        refuse("nice: " + error);
      }
    }
    if (grant.how == Scheduling::Normal) grant.nice = before;
  }

  if (grant.how == Scheduling::RealtimeKit) {
    std::fprintf(stderr, "keltrane: %s thread %llu: %s\n", thread, static_cast<unsigned long long>(tid),
                 Describe(grant).c_str());
  } else {
    std::fprintf(stderr, "keltrane: %s thread %llu: %s (%s)\n", thread, static_cast<unsigned long long>(tid),
                 Describe(grant).c_str(), grant.refused.c_str());
  }
  return grant;
}

void RunAtNormalScheduling(const char* thread, Grant& grant, const std::function<void()>& work,
                           SchedulingCalls& calls) {
  std::string error;
  const bool realtime = grant.how == Scheduling::RealtimeKit || grant.how == Scheduling::RoundRobin;
  if (!realtime || !calls.SetNormal(error)) {
    work();
    return;
  }
  work();
  const bool back = grant.how == Scheduling::RealtimeKit
                        ? calls.RealtimeKitMakeRealtime(calls.ThreadId(), grant.priority, error)
                        : calls.SetRoundRobin(grant.priority, error);
  if (back) return;
  grant.how = Scheduling::Normal;
  grant.priority = 0;
  grant.nice = calls.CurrentNice();
  grant.refused = "SCHED_RR again: " + error;
  std::fprintf(stderr, "keltrane: %s thread %llu: %s from now on (%s)\n", thread,
               static_cast<unsigned long long>(calls.ThreadId()), Describe(grant).c_str(), error.c_str());
}

bool SleepUntil(std::chrono::steady_clock::time_point deadline, const std::function<bool()>& cancelled) {
  // steady_clock is CLOCK_MONOTONIC on Linux, so its time points are the kernel's.
  const auto slice = std::chrono::milliseconds(kCancelCheckMs);
  for (;;) {
    if (cancelled && cancelled()) return false;
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return true;
    const auto wake = cancelled && deadline - now > slice ? now + slice : deadline;
    const timespec ts = ToTimespec(wake);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
  }
}

}  // namespace keltrane::platform
