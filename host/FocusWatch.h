// The focused application as the desktop tells it: the interface both backends share (the window manager's active
// window on X11, the compositor's toplevel list on Wayland).
#pragma once

#include <memory>
#include <vector>

#include "host/AppProfiles.h"
#include "platform/Session.h"

namespace keltrane::host {

// Owns its own connection to the desktop; the window watches ConnectionFd() in its main loop and calls ReadPending
// when it becomes readable. Used by one thread.
class FocusWatch {
 public:
  virtual ~FocusWatch() = default;

  // Connects to the desktop named `displayName` (null: the environment's) and starts listening. False when there is
  // no connection or the desktop does not tell which application has the focus.
  virtual bool Start(const char* displayName = nullptr) = 0;
  virtual void Stop() = 0;
  virtual bool IsStarted() const = 0;
  // The connection's file descriptor; -1 when not started.
  virtual int ConnectionFd() const = 0;

  // Reads every event already received without blocking. True, with `focused` set, when the focus is now on
  // another window than at the last call (no focused window reads as an empty application). A connection that broke
  // stops the watch (IsStarted turns false).
  virtual bool ReadPending(FocusedApp* focused) = 0;
  // The application of the focused window now (empty fields when none has the focus).
  virtual FocusedApp Active() = 0;
  // The applications of the desktop's windows, each class once, in the order the desktop lists them.
  virtual std::vector<FocusedApp> RunningApplications() = 0;
};

// The watch of the session's focus backend, not started.
std::unique_ptr<FocusWatch> MakeFocusWatch(platform::FocusBackend backend);

}  // namespace keltrane::host
