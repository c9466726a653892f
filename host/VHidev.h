// The program's writer for the virtual input device: the keyboard, mouse,
// consumer and fourth parts, and the reports it writes for them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/VHidevReport.h"
#include "host/VirtualInput.h"

namespace keltrane::host {

// Receives the device look-up's diagnostic lines (standard output by default).
using DiagnosticSink = std::function<void(const std::string&)>;
void WriteToStandardOutput(const std::string& text);

class VHidev {
 public:
  // `outputs` are tried in order by FindVirtualDevice.
  explicit VHidev(std::vector<std::unique_ptr<VirtualInputOutput>> outputs,
                  DiagnosticSink diagnostics = WriteToStandardOutput);
  virtual ~VHidev();
  VHidev(const VHidev&) = delete;
  VHidev& operator=(const VHidev&) = delete;

  // The process's device, made with the default outputs on first use.
  static VHidev& Instance();

  // Finds the device: an output already open is kept (a re-made uinput device
  // would have to be found again by the desktop and would drop keys), else the
  // first output that opens becomes the device. Writes the diagnostic lines.
  bool FindVirtualDevice();
  // Releases what the device holds pressed and closes it.
  void Close();

  // Writes the 64-byte report of `length` data bytes for `subReportId` under the
  // lock; false when there is no device, the data does not fit or the write fails.
  virtual bool Write(const std::uint8_t* data, std::size_t length, int subReportId);

  // Sets or clears keyboard usage `usage` (0..255) and writes the keyboard part.
  bool SetKey(int usage, bool pressed);
  // Sets or clears mouse bit `bit` (0..7) and writes the mouse part.
  bool SetMouseButton(int bit, bool pressed);
  // Writes the consumer part with `usage` when pressed, 0 when released.
  bool SetConsumer(int usage, bool pressed);
  // Clears all four parts and writes each: keyboard, mouse, consumer, fourth.
  void ReleaseAll();

 private:
  std::recursive_mutex m_lock;
  std::vector<std::unique_ptr<VirtualInputOutput>> m_outputs;
  VirtualInputOutput* m_device = nullptr;
  DiagnosticSink m_diagnostics;
  std::array<std::uint8_t, kVHidevKeyboardBytes> m_keyboard{};
  std::array<std::uint8_t, kVHidevMouseBytes> m_mouse{};
  std::array<std::uint8_t, kVHidevConsumerBytes> m_consumer{};
  std::array<std::uint8_t, kVHidevFourthBytes> m_fourth{};
};

}  // namespace keltrane::host
