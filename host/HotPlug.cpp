// Keyboard arrival and removal notices: interface names and the notice handler.
#include "host/HotPlug.h"

#include <cctype>
#include <cstdio>

#include "device/TaskCodes.h"

namespace keltrane::host {
namespace {

std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// Parses exactly the whole of `text` as hexadecimal of at most `maxDigits` digits.
bool ParseHex(std::string_view text, std::size_t maxDigits, unsigned long& value) {
  if (text.empty() || text.size() > maxDigits) return false;
  value = 0;
  for (char c : text) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    const int digit = std::isdigit(static_cast<unsigned char>(c))
                          ? c - '0'
                          : std::tolower(static_cast<unsigned char>(c)) - 'a' + 10;
    value = value * 16 + static_cast<unsigned long>(digit);
  }
  return true;
}

// Splits "A:B:C" into exactly three fields of hexadecimal digits.
std::optional<HidNodeIdentity> ParseTriple(std::string_view text, std::size_t busDigits,
                                           std::size_t idDigits) {
  const std::size_t c1 = text.find(':');
  if (c1 == std::string_view::npos) return std::nullopt;
  const std::size_t c2 = text.find(':', c1 + 1);
  if (c2 == std::string_view::npos) return std::nullopt;
  unsigned long bus = 0, vid = 0, pid = 0;
  if (!ParseHex(text.substr(0, c1), busDigits, bus) ||
      !ParseHex(text.substr(c1 + 1, c2 - c1 - 1), idDigits, vid) ||
      !ParseHex(text.substr(c2 + 1), idDigits, pid) || vid > 0xFFFF || pid > 0xFFFF)
    return std::nullopt;
  HidNodeIdentity id;
  id.bus = static_cast<int>(bus);
  id.vendorId = static_cast<std::uint16_t>(vid);
  id.productId = static_cast<std::uint16_t>(pid);
  return id;
}

}  // namespace

std::optional<HidNodeIdentity> ParseHidId(std::string_view hidId) {
  return ParseTriple(hidId, 4, 8);
}

std::optional<HidNodeIdentity> ParseHidFolderName(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return std::nullopt;
  unsigned long sequence = 0;
  if (!ParseHex(name.substr(dot + 1), 8, sequence)) return std::nullopt;
  return ParseTriple(name.substr(0, dot), 4, 4);
}

int InterfaceNumberFromPhys(std::string_view phys) {
  constexpr std::string_view kMarker = "/input";
  const std::size_t at = phys.rfind(kMarker);
  if (at == std::string_view::npos) return -1;
  const std::string_view digits = phys.substr(at + kMarker.size());
  if (digits.empty() || digits.size() > 3) return -1;
  int value = 0;
  for (char c : digits) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

std::optional<HidNodeIdentity> IdentityFromHidUevent(std::string_view uevent,
                                                     std::string_view node) {
  std::optional<HidNodeIdentity> id;
  std::string_view phys;
  while (!uevent.empty()) {
    const std::size_t end = uevent.find('\n');
    const std::string_view line = uevent.substr(0, end);
    uevent = end == std::string_view::npos ? std::string_view() : uevent.substr(end + 1);
    if (line.rfind("HID_ID=", 0) == 0) id = ParseHidId(line.substr(7));
    else if (line.rfind("HID_PHYS=", 0) == 0) phys = line.substr(9);
  }
  if (!id) return std::nullopt;
  id->interfaceNumber = InterfaceNumberFromPhys(phys);
  id->node = std::string(node);
  return id;
}

std::string ComposeInterfaceName(const HidNodeIdentity& id) {
  char ids[64];
  if (id.bus == kBusBluetooth) {
    std::snprintf(ids, sizeof ids, "{%s}_DEV_VID&02%04X_PID&%04X",
                  std::string(kBluetoothHidService).c_str(), id.vendorId, id.productId);
  } else if (id.interfaceNumber >= 0 && id.interfaceNumber <= 0xFF) {
    std::snprintf(ids, sizeof ids, "VID_%04X&PID_%04X&MI_%02X", id.vendorId, id.productId,
                  id.interfaceNumber);
  } else {
    std::snprintf(ids, sizeof ids, "VID_%04X&PID_%04X", id.vendorId, id.productId);
  }
  return Upper("HID#" + std::string(ids) + "#" + id.node);
}

HotPlugOutcome HandleDeviceChange(unsigned event, std::string_view interfaceName,
                                  std::vector<CatalogueEntry>& connections) {
  HotPlugOutcome out;
  if (event != kDeviceArrival && event != kDeviceRemoveComplete) return out;
  const std::string name = Upper(interfaceName);
  const bool bluetooth = name.find(kBluetoothHidService) != std::string::npos;
  for (std::size_t i = 0; i < connections.size(); ++i) {
    CatalogueEntry& entry = connections[i];
    if (event == kDeviceRemoveComplete && entry.present == 0) continue;
    if (bluetooth) return out;
    // An empty text is contained in every name, so such an entry matches all.
    if (name.find(entry.hidInterface) == std::string::npos) continue;
    out.entry = static_cast<int>(i);
    if (event == kDeviceArrival) {
      out.eventKind = 1;
      out.eventValue = entry.deviceType;
      out.task = task::kDeviceArrived;
    } else {
      entry.present = 0;
      out.eventKind = 2;
      out.eventValue = entry.modeValue;
      out.task = task::kDeviceRemoved;
    }
    return out;
  }
  return out;
}

}  // namespace keltrane::host
