// The HID transport seen by the device link: enumeration, opening by path and the
// three transfers, behind an interface with a hidapi backend and an emulator backend.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace keltrane {

// One enumerated HID interface (one top-level collection).
struct HidDeviceInfo {
  std::string path;
  std::uint16_t vendorId = 0;
  std::uint16_t productId = 0;
  std::uint16_t release = 0;
  int usagePage = 0;
  int usage = 0;
  int interfaceNumber = -1;  // -1 when the bus gives none
  std::string product;       // UTF-8 product string, empty when unreadable
};

// One opened interface. Calls on one handle come from one thread at a time.
class HidHandle {
 public:
  virtual ~HidHandle() = default;

  // Writes an output report; data[0] is the report id. Returns the number of bytes
  // written, or -1 on failure.
  virtual int Write(const std::uint8_t* data, std::size_t length) = 0;

  // Sends a feature report; data[0] is the report id. Returns the number of bytes
  // sent, or -1 on failure.
  virtual int SendFeatureReport(const std::uint8_t* data, std::size_t length) = 0;

  // Reads a feature report; data[0] holds the wanted report id on entry. Returns
  // the number of bytes read (report id included), or -1 on failure.
  virtual int GetFeatureReport(std::uint8_t* data, std::size_t length) = 0;

  // Length of the interface's output reports, report id included.
  virtual std::size_t OutputReportLength() const { return 65; }

  // True once the interface is known to be gone (unplugged).
  virtual bool Disconnected() const = 0;

  // Text of the last failure, cut at the first carriage return; empty when none.
  virtual std::string LastError() const = 0;
};

class HidTransport {
 public:
  virtual ~HidTransport() = default;

  // Lists every HID interface of the machine; empty when the bus cannot be read.
  virtual std::vector<HidDeviceInfo> Enumerate() = 0;

  // Opens an interface by path for reading and writing; null when it cannot be
  // opened (gone, or held exclusively by another process).
  virtual std::unique_ptr<HidHandle> Open(const std::string& path) = 0;
};

}  // namespace keltrane
