// The application of the focused top-level window on X11, from the window manager's _NET_ACTIVE_WINDOW.
#pragma once

#include <string>
#include <vector>

#include "host/FocusWatch.h"

struct _XDisplay;  // Xlib's Display

namespace keltrane::host {

// Owns two display connections of its own (the toolkit's is untouched): one that only receives the root window's
// property notices, whose ConnectionFd() the window watches in its main loop before it calls ReadPending, and one for
// every question to the server. A question asked on the first would read notices that came meanwhile into Xlib's
// queue, where no readable descriptor announces them any more, and a focus change would go unreported. Used by one
// thread.
class ActiveWindowWatch final : public FocusWatch {
 public:
  ActiveWindowWatch() = default;
  ~ActiveWindowWatch() override;
  ActiveWindowWatch(const ActiveWindowWatch&) = delete;
  ActiveWindowWatch& operator=(const ActiveWindowWatch&) = delete;

  // Opens display `displayName` (null: $DISPLAY) and listens for changes of the root window's active-window
  // property. False when there is no X display.
  bool Start(const char* displayName = nullptr) override;
  void Stop() override;
  bool IsStarted() const override { return m_display != nullptr; }
  // The connection's file descriptor; -1 when not started.
  int ConnectionFd() const override;

  // Reads every event already received without blocking. True, with `focused` set, when the active window is now
  // another one than at the last call (a window that vanished meanwhile reads as an empty application).
  bool ReadPending(FocusedApp* focused) override;
  // The application of the active window now (empty fields when none is active or the window manager says nothing).
  FocusedApp Active() override;
  // The applications of the window manager's client list, each class once, in the list's order.
  std::vector<FocusedApp> RunningApplications() override;

 private:
  unsigned long ActiveWindow();
  FocusedApp AppOf(unsigned long window);

  ::_XDisplay* m_display = nullptr;  // the root window's property notices, nothing else
  ::_XDisplay* m_query = nullptr;    // properties and class hints asked of the server
  unsigned long m_root = 0;
  unsigned long m_activeAtom = 0;
  unsigned long m_clientListAtom = 0;
  unsigned long m_pidAtom = 0;
  unsigned long m_lastActive = 0;
};

}  // namespace keltrane::host
