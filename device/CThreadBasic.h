// The program's small periodic-thread base class: a thread that calls the pass
// again and again with a pause after each, until it is asked to stop.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "platform/Realtime.h"

namespace keltrane {

class CThreadBasic {
 public:
  static constexpr int kPeriodBeforeStart = 1;
  static constexpr int kPeriodMs = 16;
  static constexpr int kStopWaitMs = 1000;

  // `threadName`: the thread's name as `top -H` shows it (at most 15 bytes); empty keeps the process's name.
  explicit CThreadBasic(std::string threadName = {}) : m_threadName(std::move(threadName)) {}
  CThreadBasic(const CThreadBasic&) = delete;
  CThreadBasic& operator=(const CThreadBasic&) = delete;
  // Derived classes call Stop() and Join() in their own destructor, before their
  // members go away; this one only joins a thread that is still there.
  virtual ~CThreadBasic();

  // Starts the thread with period 16 ms and repeat on. The three arguments are
  // ignored. Returns 0 when the thread is already running, 1 when it was started.
  int Start(void* = nullptr, void* = nullptr, void* = nullptr);

  // Asks the thread to end and waits at most `waitMs` for it. Returns true when it
  // ended in time; otherwise it is still finishing its pass (Join waits for it).
  virtual bool Stop(int waitMs = kStopWaitMs);
  // Waits without limit for a stopped thread to end.
  void Join();

  // Makes the thread ask for realtime scheduling when it starts, naming itself
  // `name` in the log line. `calls` must outlive the thread. Call before Start.
  void SetTimeCritical(std::string name, platform::SchedulingCalls& calls = platform::SystemSchedulingCalls());
  // The thread keeps normal scheduling and says nothing about it (a short-lived
  // process such as a command line). Call before Start.
  void SetNormalScheduling();
  // What the thread got at its last start (normal scheduling before that, or
  // when it is not time-critical).
  platform::Grant SchedulingGrant() const;

  bool Running() const { return m_running.load() != 0; }
  std::chrono::steady_clock::time_point StartTick() const { return m_startTick; }

 protected:
  // One pass of the thread; the only virtual operation.
  virtual void Pass() = 0;

  // Runs `work` on this thread at normal scheduling (realtime afterwards again),
  // for work that may use the CPU for long without sleeping.
  void RunAtNormalPriority(const std::function<void()>& work);

  std::atomic<int> m_repeat{0};
  std::atomic<int> m_period{kPeriodBeforeStart};

 private:
  void ThreadProc();

  std::atomic<int> m_running{0};
  std::chrono::steady_clock::time_point m_startTick{};
  std::thread m_thread;
  mutable std::mutex m_lock;  // guards m_stopped, m_grant and the waits on m_wake
  std::condition_variable m_wake;
  bool m_stopped = true;
  const std::string m_threadName;
  std::string m_criticalName;
  platform::SchedulingCalls* m_schedulingCalls = nullptr;  // null: not time-critical
  platform::Grant m_grant;
};

}  // namespace keltrane
