// Program entry: device name, single instance, folders, language, main window.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/SingleInstance.h"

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

  // What a command line sent by a later copy does (set on the window thread, called on the listener thread).
  // The handler is called outside the lock, since it waits for the window; whoever sets it keeps what it uses
  // alive until it answers.
  using CommandHandler = platform::SingleInstance::CommandHandler;
  void SetCommandHandler(CommandHandler handler) {
    std::lock_guard lock(m_mutex);
    m_command = std::make_shared<CommandHandler>(std::move(handler));
  }
  platform::CommandResponse Command(const std::vector<std::string>& words) {
    std::shared_ptr<CommandHandler> handler;
    {
      std::lock_guard lock(m_mutex);
      handler = m_command;
    }
    if (handler && *handler) return (*handler)(words);
    platform::CommandResponse refused;
    refused.code = 1;
    refused.err.push_back("keltrane: the running copy is not ready for commands");
    return refused;
  }

 private:
  std::mutex m_mutex;
  std::function<void()> m_handler;            // guarded by m_mutex
  std::shared_ptr<CommandHandler> m_command;  // guarded by m_mutex
  std::function<void()> m_onReady;            // window thread only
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

// The start-up of a command line (`keltrane <command> ...`): when a copy of the program runs, `words` go to it
// over the single-instance socket and its answer is printed (its exit code returned; 1 with a message when it
// does not answer); otherwise `runHere` carries the command out in this process, holding the lock meanwhile
// so no window starts half-way through it. A holder that does not listen (a window still starting, another command
// running by itself) is waited for up to 5 s. kExitLockFailed when the lock cannot be had.
int RunCommandProgram(const std::vector<std::string>& words, const std::function<int()>& runHere);

}  // namespace keltrane
