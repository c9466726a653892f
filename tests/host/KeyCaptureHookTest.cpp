// Tests of the key capture hook's subscriber rules and its use of the grab.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/KeyCaptureHook.h"

namespace keltrane::host {
namespace {

struct Log {
  std::vector<std::string> calls;
};

class Window : public CaptureSubscriber {
 public:
  Window(Log& log, std::uintptr_t id, long answer) : m_log(log), m_id(id), m_answer(answer) {}
  std::uintptr_t WindowId() const override { return m_id; }
  bool WindowExists() const override { return exists; }
  long OnCaptureMessage(unsigned message, unsigned keyMessage, const CapturedKey& key) override {
    m_log.calls.push_back(std::to_string(m_id) + ":" + std::to_string(message) + ":" + std::to_string(keyMessage) +
                          ":" + std::to_string(key.record.virtualKey));
    return m_answer;
  }
  bool exists = true;

 private:
  Log& m_log;
  std::uintptr_t m_id;
  long m_answer;
};

class FakeGrab : public KeyboardGrab {
 public:
  explicit FakeGrab(bool granted, Log& log) : m_granted(granted), m_log(log) {}
  bool Take() override {
    m_log.calls.push_back("take");
    return m_granted;
  }
  void Release() override { m_log.calls.push_back("release"); }
  void ReadKeys(std::vector<std::pair<unsigned, CapturedKey>>* keys) override {
    keys->insert(keys->end(), pending.begin(), pending.end());
    pending.clear();
  }
  int ConnectionFd() const override { return -1; }
  std::vector<std::pair<unsigned, CapturedKey>> pending;

 private:
  bool m_granted;
  Log& m_log;
};

CapturedKey KeyOf(int virtualKey) {
  CapturedKey key;
  key.record.virtualKey = virtualKey;
  return key;
}

TEST(KeyCaptureHookTest, SubscriberRulesDecideWhoSeesAndKeepsAKey) {
  struct Case {
    const char* name;
    std::vector<long> answers;    // one window each, ids 1, 2, ...
    std::vector<bool> destroyed;  // per window
    int kept;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {"nobody answers: every window sees it, it goes on",
       {0, 0},
       {false, false},
       0,
       {"1:1654:256:65", "2:1654:256:65"}},
      {"first non-zero answer ends the round", {0, 1, 1}, {false, false, false}, 1, {"1:1654:256:65", "2:1654:256:65"}},
      {"destroyed window is skipped", {1, 1}, {true, false}, 1, {"2:1654:256:65"}},
      {"no living window", {1}, {true}, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Log log;
    KeyCaptureHook hook(std::make_unique<FakeGrab>(true, log));
    for (std::size_t i = 0; i < c.answers.size(); ++i) {
      auto window = std::make_shared<Window>(log, i + 1, c.answers[i]);
      window->exists = !c.destroyed[i];
      hook.Subscribe(window);
    }
    log.calls.clear();
    EXPECT_EQ(hook.Deliver(kKeyMessageDown, KeyOf(65)), c.kept);
    EXPECT_EQ(log.calls, c.calls);
  }
}

TEST(KeyCaptureHookTest, OneEntryPerWindowAndNothingWhileNotInstalled) {
  Log log;
  KeyCaptureHook hook(std::make_unique<FakeGrab>(true, log));
  EXPECT_EQ(hook.Deliver(kKeyMessageDown, KeyOf(65)), 0);
  hook.Subscribe(std::make_shared<Window>(log, 7, 1));
  hook.Subscribe(std::make_shared<Window>(log, 7, 1));  // the same window again
  EXPECT_EQ(hook.SubscriberCount(), 1u);
  // Each subscription sets the hook again so it comes first.
  EXPECT_EQ(log.calls, (std::vector<std::string>{"take", "release", "take"}));
  log.calls.clear();
  hook.Uninstall();
  EXPECT_EQ(log.calls, (std::vector<std::string>{"release"}));
  log.calls.clear();
  EXPECT_EQ(hook.Deliver(kKeyMessageDown, KeyOf(65)), 0) << "an uninstalled hook passes keys on";
  EXPECT_TRUE(log.calls.empty());
  hook.Install();
  hook.UnsubscribeAll();
  EXPECT_EQ(hook.SubscriberCount(), 0u);
  log.calls.clear();
  EXPECT_EQ(hook.Deliver(kKeyMessageDown, KeyOf(65)), 0);
  EXPECT_TRUE(log.calls.empty());
}

TEST(KeyCaptureHookTest, RefusedGrabStillDeliversAndIsNotReleased) {
  Log log;
  auto grab = std::make_unique<FakeGrab>(false, log);
  FakeGrab* fake = grab.get();
  KeyCaptureHook hook(std::move(grab));
  hook.Subscribe(std::make_shared<Window>(log, 3, 1));
  EXPECT_TRUE(hook.IsInstalled());
  EXPECT_FALSE(hook.IsGrabbing());
  fake->pending.push_back({kKeyMessageSystemDown, KeyOf(164)});
  log.calls.clear();
  hook.Dispatch();
  EXPECT_EQ(log.calls, (std::vector<std::string>{"3:1654:260:164"}));
  log.calls.clear();
  hook.Uninstall();
  EXPECT_TRUE(log.calls.empty()) << "a grab never taken is not released";
}

TEST(KeyCaptureHookTest, HandlerMayUnsubscribeWhileItRuns) {
  Log log;
  KeyCaptureHook hook(std::make_unique<FakeGrab>(true, log));
  class Leaver : public Window {
   public:
    Leaver(Log& log, KeyCaptureHook& hook) : Window(log, 9, 0), m_hook(hook) {}
    long OnCaptureMessage(unsigned m, unsigned k, const CapturedKey& key) override {
      Window::OnCaptureMessage(m, k, key);
      m_hook.UnsubscribeAll();
      return 0;
    }

   private:
    KeyCaptureHook& m_hook;
  };
  hook.Subscribe(std::make_shared<Leaver>(log, hook));
  hook.Subscribe(std::make_shared<Window>(log, 10, 0));
  log.calls.clear();
  EXPECT_EQ(hook.Deliver(kKeyMessageDown, KeyOf(65)), 0);
  EXPECT_EQ(log.calls, (std::vector<std::string>{"9:1654:256:65", "10:1654:256:65"}));
  EXPECT_EQ(hook.SubscriberCount(), 0u);
}

}  // namespace
}  // namespace keltrane::host
