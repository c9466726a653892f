// The outputs that turn the virtual device's reports into system input: the
// interface, the uinput and XTest backends, and a recording stand-in.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/VHidevReport.h"

namespace keltrane::host {

class VirtualInputOutput {
 public:
  virtual ~VirtualInputOutput() = default;
  // Creates or connects the output; on failure `*error` gets an errno-style code.
  virtual bool Open(int* error) = 0;
  // Releases whatever the output holds pressed and closes it.
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
  // Turns one report into input; false when the output is closed or the write fails.
  virtual bool WriteReport(const VHidevReport& report) = 0;
};

// A uinput device named "vhidev" (ids 0xDEED/0xFEED) with every keyboard usage
// that has an evdev key, the five mouse buttons and the sent consumer usages.
std::unique_ptr<VirtualInputOutput> MakeUinputOutput();
// The same input faked on the X display of $DISPLAY through XTest.
std::unique_ptr<VirtualInputOutput> MakeXTestOutput();
// The outputs tried in order: uinput (where /dev/uinput is writable), then XTest
// when `withXTest` (an X11 session: under Wayland XTest reaches only Xwayland's
// clients, so there the virtual device is uinput or nothing, and the driver
// set-up is offered).
std::vector<std::unique_ptr<VirtualInputOutput>> DefaultVirtualInputOutputs(bool withXTest);

// Keeps every report written while open; a stand-in for tests.
class RecordingOutput : public VirtualInputOutput {
 public:
  explicit RecordingOutput(int openError = 0) : m_openError(openError) {}
  bool Open(int* error) override;
  void Close() override;
  bool IsOpen() const override;
  bool WriteReport(const VHidevReport& report) override;
  std::vector<VHidevReport> Reports() const;
  int OpenCount() const;

 private:
  mutable std::mutex m_lock;
  int m_openError;
  bool m_open = false;
  int m_openCount = 0;
  std::vector<VHidevReport> m_reports;
};

}  // namespace keltrane::host
