// One entry of the device catalogue: a keyboard model or one of its connection
// modes (USB identity), with the numbers of the connection kinds.
#pragma once

#include <cstdint>
#include <string>

namespace keltrane {

// Connection kinds, the `value` of a catalogue mode.
inline constexpr int kConnectionWired = 0;
inline constexpr int kConnectionReceiver = 1;
inline constexpr int kConnectionWireless = 2;

// A `mode` element of a catalogue keyboard carries every field; a `keyboard`
// element only the model's name, device type and layout name. A fresh entry has
// empty texts and zeros.
struct CatalogueEntry {
  std::string name;        // model name; for a connection the `product_name` (empty: any product)
  int32_t deviceType = 0;  // selects the command set (CommandSetOf)
  std::string layoutName;  // base name of "layouts/<name>.xml"
  int32_t modeValue = 0;   // connection kind (discovery prefers 0, 1, 2)
  uint32_t vendorId = 0;
  uint32_t productId = 0;
  std::string modeLabel;     // `desc` of the mode
  std::string hidInterface;  // text the hot-plug handler looks for in interface names
  int32_t present = 0;       // set by detection, cleared by removal
};

// A `keyboard` element (model list): the same record with the mode fields unset.
using DeviceEntry = CatalogueEntry;

}  // namespace keltrane
