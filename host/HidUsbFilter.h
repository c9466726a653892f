// The key filter's monitor: the layer's key table and key map, the observers
// of reported keys, and the monitor thread that delivers them.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "host/EvdevKeyFilter.h"
#include "host/KeyFilter.h"
#include "model/Records.h"

namespace keltrane::host {

// An observer of reported keys; a non-zero result keeps the event from the
// observers after it.
class IMonitorProxy {
 public:
  virtual ~IMonitorProxy() = default;
  virtual int OnKeyEvent(std::uint8_t flags, std::uint16_t keyCode, int pressed) = 0;
  // Whether `other` calls the same member on the same owner.
  virtual bool SameAs(const IMonitorProxy& other) const = 0;
};

// Calls `member` of `owner` with the event's three values.
template <class Owner>
class MonitorProxy : public IMonitorProxy {
 public:
  using Member = int (Owner::*)(std::uint8_t, std::uint16_t, int);
  MonitorProxy(Owner* owner, Member member) : m_owner(owner), m_member(member) {}
  int OnKeyEvent(std::uint8_t flags, std::uint16_t keyCode, int pressed) override {
    return (m_owner->*m_member)(flags, keyCode, pressed);
  }
  bool SameAs(const IMonitorProxy& other) const override {
    const auto* same = dynamic_cast<const MonitorProxy*>(&other);
    return same != nullptr && same->m_owner == m_owner && same->m_member == m_member;
  }

 private:
  Owner* m_owner;
  Member m_member;
};

// ConfigureFilter, StopMonitor and ShutdownFilter are called by one thread at
// a time; an observer may call them from inside a delivery.
class HidUsbFilter {
 public:
  // Idle period of the monitor thread when no event could be waited for.
  static constexpr auto kRetryPeriod = std::chrono::milliseconds(10);

  // `filter` may be null (no engine): the key map is still kept, and no monitor runs. `releaseAll`
  // releases every key of the virtual device before the table changes.
  HidUsbFilter(KeyFilterDevice* filter, std::function<void()> releaseAll, ThreadStartHook threadStart = {});
  ~HidUsbFilter();
  HidUsbFilter(const HidUsbFilter&) = delete;
  HidUsbFilter& operator=(const HidUsbFilter&) = delete;

  // Adds the observer unless one calling the same member of the same owner is there.
  void AddObserver(std::unique_ptr<IMonitorProxy> observer);
  template <class Owner>
  void AddObserver(Owner* owner, typename MonitorProxy<Owner>::Member member) {
    AddObserver(std::make_unique<MonitorProxy<Owner>>(owner, member));
  }
  std::size_t ObserverCount() const;

  // Hands the layer's mappings (store order) to the filter and starts the monitor (not without an engine).
  void ConfigureFilter(const std::vector<KeyMapping>& layerMappings);
  // Ends the monitor thread, waiting for it.
  void StopMonitor();
  // Stops the monitor and clears the filter's table.
  void ShutdownFilter();
  bool MonitorRunning() const;

  // The mapping sent in the last table for `keyCode`.
  bool LookUpMapping(int keyCode, KeyMapping* mapping) const;

 private:
  void Monitor(unsigned id);

  KeyFilterDevice* m_filter;
  std::function<void()> m_releaseAll;
  ThreadStartHook m_threadStart;
  mutable std::recursive_mutex m_lock;  // observers and key map
  std::vector<std::unique_ptr<IMonitorProxy>> m_observers;
  std::map<int, KeyMapping> m_keyMap;
  std::thread m_thread;
  std::vector<std::thread> m_retired;  // monitor threads that stopped themselves
  std::atomic<unsigned> m_threadId{0};
  unsigned m_lastId = 0;
};

}  // namespace keltrane::host
