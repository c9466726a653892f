// Keyboard arrival and removal notices: the interface names they carry, composed from
// the kernel's HID identity, and the handler that turns a notice into a detection task.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/Catalogue.h"

namespace keltrane::host {

// The main window's device-change message and the two events it acts on.
inline constexpr unsigned kDeviceChangeMessage = 0x219;
inline constexpr unsigned kDeviceArrival = 0x8000;
inline constexpr unsigned kDeviceRemoveComplete = 0x8004;

// Interface names carrying this service text belong to a Bluetooth HID device;
// the handler leaves them to the Bluetooth stack.
inline constexpr std::string_view kBluetoothHidService = "00001812-0000-1000-8000-00805F9B34FB";

// Kernel bus numbers (linux/input.h) the names distinguish.
inline constexpr int kBusUsb = 0x03;
inline constexpr int kBusBluetooth = 0x05;

// A HID device as the kernel names it: the bus, ids and physical path of the
// hidraw node's parent, and the node's own name ("hidraw3").
struct HidNodeIdentity {
  int bus = 0;
  std::uint16_t vendorId = 0;
  std::uint16_t productId = 0;
  int interfaceNumber = -1;  // -1 when the physical path names none
  std::string node;
};

// Reads the kernel's HID_ID text "BBBB:VVVVVVVV:PPPPPPPP" (hexadecimal) into bus and
// ids; nullopt when the text is not in that form.
std::optional<HidNodeIdentity> ParseHidId(std::string_view hidId);

// The interface number at the end of a HID physical path ("usb-0000:00:14.0-1/input1"
// gives 1); -1 when the path does not end in "/input<decimal>".
int InterfaceNumberFromPhys(std::string_view phys);

// The identity of a HID device from its sysfs folder name "BBBB:VVVV:PPPP.NNNN"
// (the parent of a hidraw node in its device path); nullopt for another form.
std::optional<HidNodeIdentity> ParseHidFolderName(std::string_view name);

// The identity in the text of a HID device's sysfs "uevent" file (lines "HID_ID=..."
// and "HID_PHYS=..."), for the hidraw node `node`; nullopt without a valid HID_ID.
std::optional<HidNodeIdentity> IdentityFromHidUevent(std::string_view uevent, std::string_view node);

// The interface name handed to the main window for a hidraw node, in the upper-case
// form the catalogue's hid_interface texts are written against, e.g.
// "HID#VID_1209&PID_0001&MI_01#HIDRAW3"; "&MI_xx" only when the interface is known.
// A Bluetooth device's name carries kBluetoothHidService instead of the ids' path part.
std::string ComposeInterfaceName(const HidNodeIdentity& id);

// What one notice did: the event kind (1 arrival, 2 removal, 0 nothing), the event's
// value (device type on arrival, mode value on removal), the detection task to queue
// (0 for none) and the catalogue entry it matched (-1 for none).
struct HotPlugOutcome {
  int eventKind = 0;
  int eventValue = 0;
  int task = 0;
  int entry = -1;
};

// The device-change handler: matches the upper-cased name against the catalogue's
// connection entries in order, clears an entry's present mark on removal, and says
// what to record and queue. Arrival matches any entry; removal only a present one.
// A Bluetooth HID name, an unmatched name or another event does nothing.
HotPlugOutcome HandleDeviceChange(unsigned event, std::string_view interfaceName,
                                  std::vector<CatalogueEntry>& connections);

}  // namespace keltrane::host
