// The virtual input device's report encoder and its report-to-input decoder.
#include "host/VHidevReport.h"

#include <cstring>

namespace keltrane::host {

bool EncodeVHidevReport(int subReportId, const std::uint8_t* data, std::size_t length, VHidevReport* report) {
  if (report == nullptr || subReportId < 0 || subReportId > 255) return false;
  const std::size_t start = subReportId == 0 ? 1 : 2;
  if (length > kVHidevReportSize - start || (length > 0 && data == nullptr)) return false;
  report->fill(0);
  (*report)[0] = kVHidevReportId;
  if (subReportId != 0) (*report)[1] = static_cast<std::uint8_t>(subReportId);
  if (length > 0) std::memcpy(report->data() + start, data, length);
  return true;
}

void VHidevDecoder::Apply(const VHidevReport& report, std::vector<VHidevChange>* changes) {
  if (report[0] != kVHidevReportId) return;
  const std::uint8_t* data = report.data() + 2;
  switch (report[1]) {
    case kVHidevKeyboardPart: {
      // Bitmap bytes follow the part's always-zero byte 0.
      for (int byte = 0; byte < 32; ++byte) {
        const std::uint8_t now = data[1 + byte];
        const std::uint8_t diff = now ^ m_keys[byte];
        for (int bit = 0; bit < 8 && diff != 0; ++bit) {
          if (diff & (1u << bit)) changes->push_back({VHidevChange::kKey, byte * 8 + bit, (now & (1u << bit)) != 0});
        }
        m_keys[byte] = now;
      }
      break;
    }
    case kVHidevMousePart: {
      const std::uint8_t now = data[0] & ((1u << kVHidevMouseButtons) - 1);
      const std::uint8_t diff = now ^ m_buttons;
      for (int bit = 0; bit < kVHidevMouseButtons; ++bit) {
        if (diff & (1u << bit)) changes->push_back({VHidevChange::kMouseButton, bit, (now & (1u << bit)) != 0});
      }
      m_buttons = now;
      break;
    }
    case kVHidevConsumerPart: {
      const int now = data[0] | (data[1] << 8);
      if (now == m_consumer) break;
      if (m_consumer != 0) changes->push_back({VHidevChange::kConsumer, m_consumer, false});
      if (now != 0) changes->push_back({VHidevChange::kConsumer, now, true});
      m_consumer = now;
      break;
    }
    default:
      break;
  }
}

void VHidevDecoder::ReleaseAll(std::vector<VHidevChange>* changes) {
  VHidevReport report{};
  report[0] = kVHidevReportId;
  for (int part : {kVHidevKeyboardPart, kVHidevMousePart, kVHidevConsumerPart}) {
    report[1] = static_cast<std::uint8_t>(part);
    Apply(report, changes);
  }
}

}  // namespace keltrane::host
