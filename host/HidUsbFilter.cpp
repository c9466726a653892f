// The key filter's monitor: table set-up, observer delivery and the thread.
#include "host/HidUsbFilter.h"
#include "platform/ThreadName.h"

namespace keltrane::host {

HidUsbFilter::HidUsbFilter(KeyFilterDevice* filter, std::function<void()> releaseAll, ThreadStartHook threadStart)
    : m_filter(filter), m_releaseAll(std::move(releaseAll)), m_threadStart(std::move(threadStart)) {}

HidUsbFilter::~HidUsbFilter() {
  StopMonitor();
  for (std::thread& retired : m_retired) retired.join();
  if (m_filter != nullptr) {
    const std::uint8_t zeros[kKeyTableClearBytes] = {};
    m_filter->SetKeyTable(zeros, sizeof zeros);
    m_filter->CommitTable();
  }
}

void HidUsbFilter::AddObserver(std::unique_ptr<IMonitorProxy> observer) {
  if (!observer) return;
  std::lock_guard<std::recursive_mutex> hold(m_lock);
  for (const auto& present : m_observers) {
    if (present->SameAs(*observer)) return;
  }
  m_observers.push_back(std::move(observer));
}

std::size_t HidUsbFilter::ObserverCount() const {
  std::lock_guard<std::recursive_mutex> hold(m_lock);
  return m_observers.size();
}

void HidUsbFilter::ConfigureFilter(const std::vector<KeyMapping>& layerMappings) {
  if (m_releaseAll) m_releaseAll();
  StopMonitor();
  const std::uint8_t zeros[kKeyTableClearBytes] = {};
  if (m_filter != nullptr) m_filter->SetKeyTable(zeros, sizeof zeros);
  KeyTable table;
  {
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    BuildKeyTable(layerMappings, &table, &m_keyMap);
  }
  // Without an engine no key event can ever come: the table is kept for lookups, and no monitor thread wakes
  // a hundred times a second to find nothing.
  if (m_filter == nullptr) return;
  m_filter->SetKeyTable(table.data(), table.size());
  StopMonitor();
  m_filter->CommitTable();
  m_filter->Activate();
  const unsigned id = ++m_lastId;
  m_threadId = id;
  m_thread = std::thread([this, id] {
    platform::NameThisThread("usb-monitor");
    Monitor(id);
  });
}

void HidUsbFilter::StopMonitor() {
  if (!m_thread.joinable()) return;
  m_threadId = 0;
  if (m_thread.get_id() == std::this_thread::get_id()) {
    // An observer reconfigured the filter from inside a delivery: the thread
    // cannot wait for itself; it ends when the delivery returns, since its id
    // no longer matches, and the next stop from another thread joins it.
    m_retired.push_back(std::move(m_thread));
    return;
  }
  if (m_filter != nullptr) m_filter->CancelWait();
  m_thread.join();
  for (std::thread& retired : m_retired) retired.join();
  m_retired.clear();
}

void HidUsbFilter::ShutdownFilter() {
  StopMonitor();
  if (m_filter == nullptr) return;
  const std::uint8_t zeros[kKeyTableClearBytes] = {};
  m_filter->SetKeyTable(zeros, sizeof zeros);
  m_filter->CommitTable();
}

bool HidUsbFilter::MonitorRunning() const { return m_thread.joinable(); }

bool HidUsbFilter::LookUpMapping(int keyCode, KeyMapping* mapping) const {
  std::lock_guard<std::recursive_mutex> hold(m_lock);
  const auto it = m_keyMap.find(keyCode);
  if (it == m_keyMap.end()) return false;
  if (mapping != nullptr) *mapping = it->second;
  return true;
}

void HidUsbFilter::Monitor(unsigned id) {
  if (m_threadStart) m_threadStart();
  while (m_threadId.load() == id) {
    bool observed = false;
    {
      std::lock_guard<std::recursive_mutex> hold(m_lock);
      observed = !m_observers.empty();
    }
    KeyEvent event;
    if (observed && m_filter != nullptr && m_filter->WaitKeyEvent(&event) == WaitResult::kEvent) {
      std::lock_guard<std::recursive_mutex> hold(m_lock);
      for (const auto& observer : m_observers) {
        if (observer->OnKeyEvent(event.extra, event.keyCode, event.pressed ? 1 : 0) != 0) break;
      }
      continue;
    }
    std::this_thread::sleep_for(kRetryPeriod);
  }
}

}  // namespace keltrane::host
