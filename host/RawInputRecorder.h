// The macro recorder's input source: raw key and button events of the whole
// X display, whichever window has the focus, read through the X input
// extension on the root window.
#pragma once

#include <vector>

#include "host/MacroRecorder.h"

struct _XDisplay;  // Xlib's Display

namespace keltrane::host {

// Owns its own display connection, so the recording window's toolkit
// connection is untouched; the window watches ConnectionFd() in its main loop
// and calls ReadPending when it becomes readable. Used by one thread.
class RawInputRecorder {
 public:
  RawInputRecorder() = default;
  ~RawInputRecorder();
  RawInputRecorder(const RawInputRecorder&) = delete;
  RawInputRecorder& operator=(const RawInputRecorder&) = delete;

  // Opens display `displayName` (null: $DISPLAY) and asks for raw key and
  // button events of the master devices on its root window; a failed request
  // is made once more. False when there is no display or the server lacks
  // X input 2.1 (raw events outside a grab).
  bool RegisterRecorder(const char* displayName = nullptr);
  // Stops recording and closes the connection.
  void Unregister();
  bool IsRegistered() const { return m_display != nullptr; }

  // The connection's file descriptor; -1 when not registered.
  int ConnectionFd() const;
  // Waits up to `timeoutMs` for an event to be readable; false on timeout.
  bool WaitForInput(int timeoutMs);
  // Appends every event already received, without blocking.
  void ReadPending(std::vector<RawInput>* inputs);

 private:
  ::_XDisplay* m_display = nullptr;
  int m_opcode = 0;
};

}  // namespace keltrane::host
