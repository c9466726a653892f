// The recording output and the choice of the default outputs.
#include "host/VirtualInput.h"

namespace keltrane::host {

std::vector<std::unique_ptr<VirtualInputOutput>> DefaultVirtualInputOutputs(bool withXTest) {
  // Both, in this order: uinput opens only where /dev/uinput is writable, and
  // a later look-up (after the access rules were installed) may still find it.
  std::vector<std::unique_ptr<VirtualInputOutput>> outputs;
  outputs.push_back(MakeUinputOutput());
  if (withXTest) outputs.push_back(MakeXTestOutput());
  return outputs;
}

bool RecordingOutput::Open(int* error) {
  std::lock_guard<std::mutex> hold(m_lock);
  if (m_openError != 0) {
    if (error != nullptr) *error = m_openError;
    return false;
  }
  m_open = true;
  ++m_openCount;
  return true;
}

void RecordingOutput::Close() {
  std::lock_guard<std::mutex> hold(m_lock);
  m_open = false;
}

bool RecordingOutput::IsOpen() const {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_open;
}

bool RecordingOutput::WriteReport(const VHidevReport& report) {
  std::lock_guard<std::mutex> hold(m_lock);
  if (!m_open) return false;
  m_reports.push_back(report);
  return true;
}

std::vector<VHidevReport> RecordingOutput::Reports() const {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_reports;
}

int RecordingOutput::OpenCount() const {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_openCount;
}

}  // namespace keltrane::host
