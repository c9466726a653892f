// Program entry: device name, single instance, folders, language, main window.
#pragma once

#include <functional>
#include <mutex>
#include <utility>

namespace keltrane {

// Where the main window registers what a later start of the program does to
// it ("come forward"). Set on the window thread, called on the listener thread.
// Later copies are listened for from the first Set with a handler on, so a copy
// started before the window can come forward simply gives way.
class ActivationHook {
 public:
  explicit ActivationHook(std::function<void()> onReady = {}) : m_onReady(std::move(onReady)) {}

  void Set(std::function<void()> handler) {
    bool ready = static_cast<bool>(handler);
    {
      std::lock_guard lock(m_mutex);
      m_handler = std::move(handler);
    }
    if (ready && m_onReady) std::exchange(m_onReady, nullptr)();
  }
  void Call() {
    std::lock_guard lock(m_mutex);
    if (m_handler) m_handler();
  }

 private:
  std::mutex m_mutex;
  std::function<void()> m_handler;  // guarded by m_mutex
  std::function<void()> m_onReady;  // window thread only
};

// Runs the main window until it closes; the window sets `hook` once it can be
// brought forward. Returns the program's exit code when the window's loop ends.
using MainWindowRunner = std::function<int(ActivationHook& hook)>;

// Exit code when the single-instance lock cannot be had for another reason
// than a running copy (a runtime folder that is not private, a planted link).
inline constexpr int kExitLockFailed = 2;

// The start-up sequence. Returns what the main window returns (1 after a normal
// run, 0 after its exit sequence), 0 when another copy was already running (that
// copy is asked to come forward), and kExitLockFailed, after a message on
// standard error, when the lock cannot be had.
int RunProgram(int argc, char** argv, const MainWindowRunner& runMainWindow);

}  // namespace keltrane
