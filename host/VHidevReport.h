// The virtual input device's 64-byte report: its layout, its encoder, and the
// decoder that turns a stream of reports into key, button and consumer changes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace keltrane::host {

inline constexpr std::size_t kVHidevReportSize = 64;
inline constexpr std::uint8_t kVHidevReportId = 5;

// Sub-report ids and their data sizes.
inline constexpr int kVHidevKeyboardPart = 1;
inline constexpr int kVHidevMousePart = 2;
inline constexpr int kVHidevConsumerPart = 3;
inline constexpr int kVHidevFourthPart = 4;
inline constexpr std::size_t kVHidevKeyboardBytes = 33;  // byte 0 zero, 32 bitmap bytes
inline constexpr std::size_t kVHidevMouseBytes = 4;
inline constexpr std::size_t kVHidevConsumerBytes = 2;
inline constexpr std::size_t kVHidevFourthBytes = 2;

// Identity the virtual device carries.
inline constexpr std::uint16_t kVHidevVendorId = 0xDEED;
inline constexpr std::uint16_t kVHidevProductId = 0xFEED;
inline constexpr std::uint16_t kVHidevUsagePage = 0xFF00;
inline constexpr std::uint16_t kVHidevUsage = 1;

// Mouse button bits of the mouse part's byte 0.
inline constexpr int kVHidevMouseButtons = 5;  // left, right, middle, button 4, button 5

using VHidevReport = std::array<std::uint8_t, kVHidevReportSize>;

// Builds the report of `length` data bytes for sub-report `subReportId`:
// [0] 5, [1] the id, [2..] the data; with id 0 the data starts at byte 1.
// False (and `report` untouched) when the data does not fit or the id is not 0..255.
bool EncodeVHidevReport(int subReportId, const std::uint8_t* data, std::size_t length, VHidevReport* report);

// One input change a report stands for.
struct VHidevChange {
  enum Kind { kKey, kMouseButton, kConsumer } kind = kKey;
  int code = 0;  // keyboard usage, mouse button bit, or consumer usage
  bool pressed = false;
};

// Remembers what the reports so far hold pressed and turns each new report into
// the changes against that state: keys in usage order, buttons in bit order, and
// for the consumer part the release of the old usage before the press of the new.
class VHidevDecoder {
 public:
  // Appends the changes of `report` to `changes`; reports that are not ours
  // (wrong report id, unknown part) change nothing.
  void Apply(const VHidevReport& report, std::vector<VHidevChange>* changes);
  // Appends the releases of everything held and forgets it.
  void ReleaseAll(std::vector<VHidevChange>* changes);

 private:
  std::array<std::uint8_t, 32> m_keys{};
  std::uint8_t m_buttons = 0;
  int m_consumer = 0;
};

}  // namespace keltrane::host
