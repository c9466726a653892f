// Tests of the key filter monitor: request order, key map, observer delivery,
// stopping and idling.
#include <gtest/gtest.h>

#include <linux/input-event-codes.h>

#include <chrono>
#include <string>
#include <thread>

#include "host/HidUsbFilter.h"

namespace keltrane::host {
namespace {

// The engine core behind a log of the requests it was sent.
class LoggingFilter : public KeyFilterDevice {
 public:
  KeyFilterCore core{[](int code) { return code; }};
  std::mutex lock;
  std::vector<std::string> log;
  std::atomic<int> waits{0};

  bool SetKeyTable(const std::uint8_t* data, std::size_t size) override {
    bool zero = true;
    for (std::size_t i = 0; i < size; ++i) zero = zero && data[i] == 0;
    Add("set " + std::to_string(size) + (zero ? " zero" : ""));
    return core.SetKeyTable(data, size);
  }
  bool CommitTable() override {
    Add("commit");
    return core.CommitTable();
  }
  bool Activate() override {
    Add("activate");
    return core.Activate();
  }
  WaitResult WaitKeyEvent(KeyEvent* event) override {
    ++waits;
    return core.WaitKeyEvent(event);
  }
  void CancelWait() override { core.CancelWait(); }
  void Add(const std::string& entry) {
    std::lock_guard<std::mutex> hold(lock);
    log.push_back(entry);
  }
  std::vector<std::string> Log() {
    std::lock_guard<std::mutex> hold(lock);
    return log;
  }
  void Press(int code, int value) {
    std::vector<InputEvent> passed;
    const InputEvent event{EV_KEY, static_cast<std::uint16_t>(code), value};
    core.Feed(0, &event, 1, &passed);
  }
};

struct Observer {
  std::mutex lock;
  std::vector<std::tuple<int, int>> seen;
  int result = 0;
  int OnKey(std::uint8_t, std::uint16_t keyCode, int pressed) {
    std::lock_guard<std::mutex> hold(lock);
    seen.emplace_back(keyCode, pressed);
    return result;
  }
  int OnOther(std::uint8_t, std::uint16_t, int) { return 0; }
  std::size_t Count() {
    std::lock_guard<std::mutex> hold(lock);
    return seen.size();
  }
};

bool WaitFor(const std::function<bool()>& done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

std::vector<KeyMapping> Mappings(std::initializer_list<int> codes) {
  std::vector<KeyMapping> mappings;
  for (int code : codes) mappings.push_back(KeyMapping{.keyCode = code, .macroType = 2, .macroValue = code + 1});
  return mappings;
}

TEST(HidUsbFilterTest, ConfigureSendsTheRequestsInOrderAndKeepsTheKeyMap) {
  LoggingFilter filter;
  HidUsbFilter monitor(&filter, [&] { filter.Add("release"); });
  monitor.ConfigureFilter(Mappings({KEY_A, KEY_B}));
  EXPECT_EQ(filter.Log(), (std::vector<std::string>{"release", "set 256 zero", "set 1024", "commit", "activate"}));
  EXPECT_TRUE(monitor.MonitorRunning());
  KeyMapping mapping;
  ASSERT_TRUE(monitor.LookUpMapping(KEY_B, &mapping));
  EXPECT_EQ(mapping.macroValue, KEY_B + 1);

  monitor.ConfigureFilter(Mappings({KEY_C}));
  EXPECT_FALSE(monitor.LookUpMapping(KEY_B, nullptr)) << "the key map is rebuilt";
  EXPECT_TRUE(monitor.LookUpMapping(KEY_C, nullptr));

  monitor.ShutdownFilter();
  EXPECT_FALSE(monitor.MonitorRunning());
  EXPECT_EQ(filter.Log().back(), "commit");
  EXPECT_EQ(filter.Log()[filter.Log().size() - 2], "set 256 zero") << "shutdown clears the table";
}

TEST(HidUsbFilterTest, DeliversToObserversInOrderUntilOneTakesTheEvent) {
  LoggingFilter filter;
  filter.core.SetAvailable(true);
  HidUsbFilter monitor(&filter, nullptr);
  Observer first, second;
  monitor.AddObserver(&first, &Observer::OnKey);
  monitor.AddObserver(&first, &Observer::OnKey);    // already there
  monitor.AddObserver(&first, &Observer::OnOther);  // another member
  monitor.AddObserver(&second, &Observer::OnKey);
  EXPECT_EQ(monitor.ObserverCount(), 3u);
  monitor.ConfigureFilter(Mappings({KEY_A}));
  filter.Press(KEY_A, 1);
  filter.Press(KEY_B, 1);  // not in the table
  filter.Press(KEY_A, 0);
  ASSERT_TRUE(WaitFor([&] { return second.Count() == 2; }));
  EXPECT_EQ(first.seen, (std::vector<std::tuple<int, int>>{{KEY_A, 1}, {KEY_A, 0}}));
  EXPECT_EQ(second.seen, first.seen);

  first.result = 1;
  filter.Press(KEY_A, 1);
  ASSERT_TRUE(WaitFor([&] { return first.Count() == 3; }));
  monitor.StopMonitor();
  EXPECT_EQ(second.Count(), 2u) << "a non-zero result stops the delivery";
}

TEST(HidUsbFilterTest, AnObserverMayReconfigureTheFilter) {
  LoggingFilter filter;
  filter.core.SetAvailable(true);
  HidUsbFilter monitor(&filter, nullptr);
  struct Switcher {
    HidUsbFilter* monitor;
    std::atomic<int> calls{0};
    int OnKey(std::uint8_t, std::uint16_t keyCode, int pressed) {
      if (pressed) monitor->ConfigureFilter(Mappings({keyCode == KEY_A ? KEY_B : KEY_A}));
      ++calls;
      return 0;
    }
  } switcher{&monitor};
  monitor.AddObserver(&switcher, &Switcher::OnKey);
  monitor.ConfigureFilter(Mappings({KEY_A}));
  filter.Press(KEY_A, 1);
  ASSERT_TRUE(WaitFor([&] { return switcher.calls.load() == 1; }));
  filter.Press(KEY_A, 0);  // released on its reported path
  filter.Press(KEY_B, 1);  // the new table's key
  ASSERT_TRUE(WaitFor([&] { return switcher.calls.load() == 3; }));
  EXPECT_TRUE(monitor.LookUpMapping(KEY_A, nullptr));
  monitor.StopMonitor();
}

TEST(HidUsbFilterTest, EachMonitorThreadRunsTheStartHookFirst) {
  LoggingFilter filter;
  std::mutex lock;
  std::vector<std::thread::id> started;
  HidUsbFilter monitor(&filter, nullptr, [&] {
    std::lock_guard<std::mutex> hold(lock);
    started.push_back(std::this_thread::get_id());
  });
  monitor.ConfigureFilter(Mappings({KEY_A}));
  monitor.ConfigureFilter(Mappings({KEY_B}));
  monitor.StopMonitor();
  std::lock_guard<std::mutex> hold(lock);
  ASSERT_EQ(started.size(), 2u);
  EXPECT_NE(started[0], std::this_thread::get_id());
}

TEST(HidUsbFilterTest, IdlesWithoutKeyboardObserversOrEngineAndStopsAtOnce) {
  struct Case {
    const char* name;
    bool engine;
    bool available;
    bool observer;
  };
  const Case cases[] = {{"no engine", false, false, true},
                        {"no keyboard", true, false, true},
                        {"no observer", true, true, false},
                        {"blocked in a wait", true, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoggingFilter filter;
    filter.core.SetAvailable(c.available);
    HidUsbFilter monitor(c.engine ? &filter : nullptr, nullptr);
    Observer observer;
    if (c.observer) monitor.AddObserver(&observer, &Observer::OnKey);
    monitor.ConfigureFilter(Mappings({KEY_A}));
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_TRUE(monitor.LookUpMapping(KEY_A, nullptr)) << "the key map is kept in every case";
    // Without an engine no event can come, so no thread waits for one.
    EXPECT_EQ(monitor.MonitorRunning(), c.engine);
    if (!c.observer) {
      EXPECT_EQ(filter.waits.load(), 0) << "nobody to deliver to: no wait";
    }
    if (c.engine && !c.available && c.observer) {
      // Failed waits are retried every 10 ms, not in a busy loop.
      EXPECT_GE(filter.waits.load(), 2);
      EXPECT_LE(filter.waits.load(), 10);
    }
    const auto start = std::chrono::steady_clock::now();
    monitor.StopMonitor();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    EXPECT_FALSE(monitor.MonitorRunning());
  }
}

}  // namespace
}  // namespace keltrane::host
