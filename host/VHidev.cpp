// The virtual input device writer: part bitmaps, the report writes and the
// device look-up with its diagnostic lines.
#include "host/VHidev.h"

#include "platform/Session.h"

#include <cstdio>

namespace keltrane::host {

namespace {

std::string Format(const char* format, unsigned a, unsigned b = 0) {
  char text[160];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

}  // namespace

void WriteToStandardOutput(const std::string& text) {
  std::fputs(text.c_str(), stdout);
  std::fflush(stdout);
}

VHidev::VHidev(std::vector<std::unique_ptr<VirtualInputOutput>> outputs, DiagnosticSink diagnostics)
    : m_outputs(std::move(outputs)), m_diagnostics(std::move(diagnostics)) {
  if (!m_diagnostics) m_diagnostics = [](const std::string&) {};
}

VHidev::~VHidev() { Close(); }

VHidev& VHidev::Instance() {
  static VHidev device(DefaultVirtualInputOutputs(platform::CurrentSession().xtestOutput));
  return device;
}

bool VHidev::FindVirtualDevice() {
  std::lock_guard<std::recursive_mutex> hold(m_lock);
  if (m_outputs.empty()) {
    m_diagnostics("Error: No active device interfaces found.\n Is the sample driver loaded?");
    return false;
  }
  m_diagnostics(
      Format("\n....looking for our HID device (with UP=0x%04X and Usage=0x%02X)\n", kVHidevUsagePage, kVHidevUsage));
  if (m_device != nullptr && m_device->IsOpen()) {
    m_diagnostics(Format("Device Attributes - PID: 0x%x, VID: 0x%x \n", kVHidevProductId, kVHidevVendorId));
    m_diagnostics("Success: Found my device.. \n");
    return true;
  }
  m_device = nullptr;
  for (const auto& output : m_outputs) {
    int error = 0;
    if (!output->Open(&error)) {
      m_diagnostics(Format("Warning: CreateFile failed: %d\n", static_cast<unsigned>(error)));
      continue;
    }
    m_diagnostics(Format("Device Attributes - PID: 0x%x, VID: 0x%x \n", kVHidevProductId, kVHidevVendorId));
    m_diagnostics("Success: Found my device.. \n");
    m_device = output.get();
    return true;
  }
  return false;
}

void VHidev::Close() {
  std::lock_guard<std::recursive_mutex> hold(m_lock);
  if (m_device != nullptr) m_device->Close();
  m_device = nullptr;
}

bool VHidev::Write(const std::uint8_t* data, std::size_t length, int subReportId) {
  std::lock_guard<std::recursive_mutex> hold(m_lock);
  VHidevReport report;
  if (m_device == nullptr || !EncodeVHidevReport(subReportId, data, length, &report)) return false;
  return m_device->WriteReport(report);
}

bool VHidev::SetKey(int usage, bool pressed) {
  if (usage < 0 || usage > 255) return false;
  std::lock_guard<std::recursive_mutex> hold(m_lock);
  std::uint8_t& byte = m_keyboard[1 + usage / 8];
  const std::uint8_t bit = static_cast<std::uint8_t>(1u << (usage % 8));
  byte = pressed ? (byte | bit) : (byte & ~bit);
  return Write(m_keyboard.data(), m_keyboard.size(), kVHidevKeyboardPart);
}

bool VHidev::SetMouseButton(int bit, bool pressed) {
  if (bit < 0 || bit > 7) return false;
  std::lock_guard<std::recursive_mutex> hold(m_lock);
  const std::uint8_t mask = static_cast<std::uint8_t>(1u << bit);
  m_mouse[0] = pressed ? (m_mouse[0] | mask) : (m_mouse[0] & ~mask);
  return Write(m_mouse.data(), m_mouse.size(), kVHidevMousePart);
}

bool VHidev::SetConsumer(int usage, bool pressed) {
  const int value = pressed ? usage : 0;
  std::lock_guard<std::recursive_mutex> hold(m_lock);
  m_consumer[0] = static_cast<std::uint8_t>(value & 0xFF);
  m_consumer[1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
  return Write(m_consumer.data(), m_consumer.size(), kVHidevConsumerPart);
}

void VHidev::ReleaseAll() {
  std::lock_guard<std::recursive_mutex> hold(m_lock);
  m_keyboard.fill(0);
  m_mouse.fill(0);
  m_consumer.fill(0);
  m_fourth.fill(0);
  Write(m_keyboard.data(), m_keyboard.size(), kVHidevKeyboardPart);
  Write(m_mouse.data(), m_mouse.size(), kVHidevMousePart);
  Write(m_consumer.data(), m_consumer.size(), kVHidevConsumerPart);
  Write(m_fourth.data(), m_fourth.size(), kVHidevFourthPart);
}

}  // namespace keltrane::host
