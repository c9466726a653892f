// Keyboard and consumer usages to evdev keys, and evdev keys to table key codes,
// built on the platform key table and the virtual-key-to-usage table.
#include "host/KeyUsage.h"

#include <linux/input-event-codes.h>

#include <array>

#include "formats/KeyCodes.h"
#include "platform/KeyCodeTable.h"

namespace keltrane::host {

namespace {

constexpr int kLastScannedEvdevKey = 255;
// Keypad Enter's usage: its virtual key is Enter's, so the virtual-key route
// would make the two keys one.
constexpr int kKeypadEnterUsage = 88;

// Inverse of TableKeyCodeOfEvdev over the keyboard's evdev keys; the lowest
// evdev code wins where several keys share one usage.
const std::array<int, 256>& UsageToEvdev() {
  static const std::array<int, 256> table = [] {
    std::array<int, 256> t{};
    for (int code = 1; code <= kLastScannedEvdevKey; ++code) {
      const int usage = TableKeyCodeOfEvdev(code);
      if (usage > 0 && usage < 256 && t[usage] == 0) t[usage] = code;
    }
    return t;
  }();
  return table;
}

constexpr ConsumerKey kConsumerKeys[] = {
    {0x183, KEY_CONFIG},       {0x0EA, KEY_VOLUMEDOWN}, {0x0E9, KEY_VOLUMEUP}, {0x0E2, KEY_MUTE}, {0x0B7, KEY_STOPCD},
    {0x0B6, KEY_PREVIOUSSONG}, {0x0CD, KEY_PLAYPAUSE},  {0x0B5, KEY_NEXTSONG}, {0x18A, KEY_MAIL}, {0x223, KEY_HOMEPAGE},
    {0x192, KEY_CALC},         {0x224, KEY_BACK},       {0x225, KEY_FORWARD},  {0x226, KEY_STOP}, {0x227, KEY_REFRESH},
    {0x221, KEY_SEARCH},       {0x22A, KEY_BOOKMARKS},  {0x194, KEY_FILE},
};

}  // namespace

std::span<const ConsumerKey> ConsumerKeys() { return kConsumerKeys; }

int TableKeyCodeOfEvdev(int evdevCode) {
  if (evdevCode == KEY_KPENTER) return kKeypadEnterUsage;
  const int virtualKey = platform::EvdevToVirtualKey(evdevCode);
  return virtualKey == 0 ? 0 : VirtualKeyToHidUsage(virtualKey);
}

int EvdevOfKeyboardUsage(int usage) {
  if (usage <= 0 || usage > 255) return 0;
  return UsageToEvdev()[usage];
}

int EvdevOfConsumerUsage(int usage) {
  for (const ConsumerKey& key : kConsumerKeys) {
    if (key.usage == usage) return key.evdev;
  }
  return 0;
}

}  // namespace keltrane::host
