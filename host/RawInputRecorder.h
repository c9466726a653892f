// The macro recorder's input source: raw key and button events of the whole
// X display, whichever window has the focus, read through the X input
// extension on the root window.
#pragma once

#include <vector>

#include "host/MacroRecorder.h"

struct _XDisplay;  // Xlib's Display

namespace keltrane::host {

// The recorder's source of raw key and button events of the whole desktop: the
// X display's (an X11 session) or the kernel's input nodes (a Wayland session,
// EvdevInputHub). Used by one thread; the window watches ConnectionFd() in its
// main loop and calls ReadPending when it becomes readable.
class RawInputSource {
 public:
  virtual ~RawInputSource() = default;
  // Starts recording; false when the source cannot be read.
  virtual bool RegisterRecorder() = 0;
  // Stops recording.
  virtual void Unregister() = 0;
  virtual bool IsRegistered() const = 0;
  // Readable when events wait; -1 when not registered.
  virtual int ConnectionFd() const = 0;
  // Waits up to `timeoutMs` for an event to be readable; false on timeout.
  virtual bool WaitForInput(int timeoutMs) = 0;
  // Appends every event already received, without blocking.
  virtual void ReadPending(std::vector<RawInput>* inputs) = 0;
};

// Owns its own display connection, so the recording window's toolkit
// connection is untouched; the window watches ConnectionFd() in its main loop
// and calls ReadPending when it becomes readable. Used by one thread.
class RawInputRecorder : public RawInputSource {
 public:
  RawInputRecorder() = default;
  ~RawInputRecorder() override;
  RawInputRecorder(const RawInputRecorder&) = delete;
  RawInputRecorder& operator=(const RawInputRecorder&) = delete;

  // Opens display `displayName` (null: $DISPLAY) and asks for raw key and
  // button events of the master devices on its root window; a failed request
  // is made once more. False when there is no display or the server lacks
  // X input 2.1 (raw events outside a grab).
  bool RegisterRecorder(const char* displayName);
  bool RegisterRecorder() override { return RegisterRecorder(nullptr); }
  // Stops recording and closes the connection.
  void Unregister() override;
  bool IsRegistered() const override { return m_display != nullptr; }

  // The connection's file descriptor; -1 when not registered.
  int ConnectionFd() const override;
  // Waits up to `timeoutMs` for an event to be readable; false on timeout.
  bool WaitForInput(int timeoutMs) override;
  // Appends every event already received, without blocking.
  void ReadPending(std::vector<RawInput>* inputs) override;

 private:
  ::_XDisplay* m_display = nullptr;
  int m_opcode = 0;
};

}  // namespace keltrane::host
