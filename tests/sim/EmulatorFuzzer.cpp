// Feeds arbitrary reports to the keyboard emulator (its firmware must take any host
// input) and arbitrary read-back bytes to the slot table lookups.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "device/ProtocolB.h"
#include "sim/EmulatedKeyboard.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace keltrane;
  sim::EmulatedKeyboard kbd;
  std::size_t at = 0;
  while (at < size) {
    std::uint8_t op = data[at++];
    int iface = op & 3;
    std::size_t want = (op & 4) != 0 ? kFeatureReportSize : kOutputReportSize;
    std::size_t n = std::min(want, size - at);
    std::uint8_t buffer[kOutputReportSize] = {};
    std::copy(data + at, data + at + n, buffer);
    at += n;
    if ((op & 0x18) == 0)
      kbd.OnWrite(iface, buffer, n == 0 ? 1 : n);
    else if ((op & 0x18) == 0x08)
      kbd.OnSetFeature(iface, buffer, n == 0 ? 1 : n);
    else
      kbd.OnGetFeature(iface, buffer, n == 0 ? 1 : n);
  }
  SlotTable table;
  table.bytes = kbd.SlotTableBytes();
  for (std::size_t i = 0; i < size && i < table.bytes.size(); ++i) table.bytes[i] ^= data[i];
  for (int key = 0; key < 256; ++key) {
    int m = table.MacroSlotOf(key);
    int r = table.RemapSlotOf(key);
    if (m < 0 || m > protoB::kMacroSlots || r < 0 || r > protoB::kRemapSlots) __builtin_trap();
  }
  (void)kbd.State();
  return 0;
}
