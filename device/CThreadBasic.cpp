// The program's small periodic-thread base class.
#include "device/CThreadBasic.h"
#include "platform/ThreadName.h"

namespace keltrane {

CThreadBasic::~CThreadBasic() {
  m_running.store(0);
  m_wake.notify_all();
  if (m_thread.joinable()) m_thread.join();
}

int CThreadBasic::Start(void*, void*, void*) {
  std::lock_guard<std::mutex> guard(m_lock);
  if (m_running.load() != 0 || !m_stopped) return 0;
  if (m_thread.joinable()) m_thread.join();  // a thread that ended earlier
  m_period.store(kPeriodMs);
  m_repeat.store(1);
  m_startTick = std::chrono::steady_clock::now();
  m_stopped = false;
  m_running.store(1);
  m_thread = std::thread(&CThreadBasic::ThreadProc, this);
  return 1;
}

void CThreadBasic::SetTimeCritical(std::string name, platform::SchedulingCalls& calls) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_criticalName = std::move(name);
  m_schedulingCalls = &calls;
}

void CThreadBasic::SetNormalScheduling() {
  std::lock_guard<std::mutex> guard(m_lock);
  m_schedulingCalls = nullptr;
}

platform::Grant CThreadBasic::SchedulingGrant() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_grant;
}

void CThreadBasic::RunAtNormalPriority(const std::function<void()>& work) {
  std::string name;
  platform::SchedulingCalls* calls = nullptr;
  platform::Grant grant;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    name = m_criticalName;
    calls = m_schedulingCalls;
    grant = m_grant;
  }
  if (!calls) {
    work();
    return;
  }
  platform::RunAtNormalScheduling(name.c_str(), grant, work, *calls);
  std::lock_guard<std::mutex> guard(m_lock);
  m_grant = std::move(grant);
}

void CThreadBasic::ThreadProc() {
  if (!m_threadName.empty()) platform::NameThisThread(m_threadName.c_str());
  std::string name;
  platform::SchedulingCalls* calls = nullptr;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    name = m_criticalName;
    calls = m_schedulingCalls;
  }
  if (calls) {
    platform::Grant grant = platform::RaiseCurrentThread(name.c_str(), *calls);
    std::lock_guard<std::mutex> guard(m_lock);
    m_grant = std::move(grant);
  }
  if (m_repeat.load() == 1) {
    while (m_running.load() != 0) {
      Pass();
      platform::SleepUntil(std::chrono::steady_clock::now() + std::chrono::milliseconds(m_period.load()),
                           [this] { return m_running.load() == 0; });
    }
  } else {
    Pass();
  }
  std::lock_guard<std::mutex> guard(m_lock);
  m_stopped = true;
  m_running.store(0);
  m_wake.notify_all();
}

bool CThreadBasic::Stop(int waitMs) {
  std::unique_lock<std::mutex> lock(m_lock);
  m_running.store(0);
  m_wake.notify_all();
  return m_wake.wait_for(lock, std::chrono::milliseconds(waitMs), [this] { return m_stopped; });
}

void CThreadBasic::Join() {
  if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id()) m_thread.join();
}

}  // namespace keltrane
