// Virtual key to HID usage and HID usage to label tables.
#include "formats/KeyCodes.h"

#include <array>

namespace keltrane {
namespace {

struct UsagePair {
  int virtualKey;
  int usage;
};

// Every virtual key that has a usage, besides the runs handled in code.
constexpr UsagePair kSingleKeys[] = {
    {48, 39},  // 0
    {13, 40},
    {27, 41},
    {8, 42},
    {9, 43},
    {32, 44},
    {189, 45},
    {187, 46},
    {219, 47},
    {221, 48},
    {220, 49},
    {186, 51},
    {222, 52},
    {192, 53},
    {188, 54},
    {190, 55},
    {191, 56},
    {20, 57},
    {44, 70},
    {145, 71},
    {19, 72},
    {45, 73},
    {36, 74},
    {33, 75},
    {46, 76},
    {35, 77},
    {34, 78},
    {39, 79},
    {37, 80},
    {40, 81},
    {38, 82},
    {144, 83},
    {111, 84},
    {106, 85},
    {109, 86},
    {107, 87},
    {108, 88},
    {96, 98},
    {110, 99},
    {226, 100},
    {93, 101},
    {136, 136},
    {137, 137},
    {138, 138},
    {139, 139},
    {162, 224},
    {160, 225},
    {164, 226},
    {91, 227},
    {163, 228},
    {161, 229},
    {165, 230},
    {92, 231},
    {181, 232},
    {174, 233},
    {175, 234},
    {173, 235},
    {178, 236},
    {177, 237},
    {179, 238},
    {176, 239},
    {180, 240},
    {172, 241},
    {183, 242},
    {166, 243},
    {167, 244},
    {169, 245},
    {168, 246},
    {170, 247},
    {171, 248},
    {182, 249},
    {kVirtualKeyFn, 175},
};

// Usage for every virtual key 0..255, built once.
constexpr std::array<unsigned char, 256> BuildUsageTable() {
  std::array<unsigned char, 256> table{};
  for (int vk = 65; vk <= 90; ++vk) table[vk] = static_cast<unsigned char>(vk - 61);    // A-Z
  for (int vk = 49; vk <= 57; ++vk) table[vk] = static_cast<unsigned char>(vk - 19);    // 1-9
  for (int vk = 112; vk <= 123; ++vk) table[vk] = static_cast<unsigned char>(vk - 54);  // F1-F12
  for (int vk = 97; vk <= 105; ++vk) table[vk] = static_cast<unsigned char>(vk - 8);    // pad 1-9
  for (int vk = 124; vk <= 135; ++vk) table[vk] = static_cast<unsigned char>(vk - 20);  // F13-F24
  for (const UsagePair& p : kSingleKeys) table[p.virtualKey] = static_cast<unsigned char>(p.usage);
  return table;
}

constexpr std::array<unsigned char, 256> kUsageByVirtualKey = BuildUsageTable();

constexpr int kNonUsHashUsage = 50;

// Labels of usages 40..101 (index = usage - 40); empty where there is none.
constexpr const char* kLabels40To101[] = {
    "ENTER", "ESC",  "backspace", "TAB", "SPACE",   "-_",    "+=",   "[{",  "]}",   "\\",    "",    ";:",  "'",
    "~`",    "<,",   ">.",        "/?",  "CAPS",    "F1",    "F2",   "F3",  "F4",   "F5",    "F6",  "F7",  "F8",
    "F9",    "F10",  "F11",       "F12", "PRTSC",   "SCRLK", "PASE", "INS", "HOME", "PG UP", "DEL", "END", "PG DN",
    "RIGHT", "LEFT", "DOWN",      "UP",  "NumLock", "/",     "*",    "-",   "+",    "Enter", "1",   "2",   "3",
    "4",     "5",    "6",         "7",   "8",       "9",     "0",    ".",   "",     "MENU",
};
static_assert(sizeof(kLabels40To101) / sizeof(kLabels40To101[0]) == 101 - 40 + 1);

}  // namespace

int VirtualKeyToHidUsage(int virtualKey) {
  if (virtualKey == kVirtualKeyNonUsHash) return kNonUsHashUsage;
  if (virtualKey < 0 || virtualKey > 255) return 0;
  return kUsageByVirtualKey[static_cast<std::size_t>(virtualKey)];
}

std::string HidUsageLabel(int usage) {
  if (usage >= 4 && usage <= 29) return std::string(1, static_cast<char>('A' + usage - 4));
  if (usage >= 30 && usage <= 38) return std::string(1, static_cast<char>('1' + usage - 30));
  if (usage == 39) return "0";
  if (usage >= 40 && usage <= 101) return kLabels40To101[usage - 40];
  switch (usage) {
    case 175:
      return "FN";
    case 224:
      return "CTRL";
    case 225:
      return "SHIFT";
    case 226:
      return "ALT";
    case 227:
      return "WIN";
    case 228:
      return "RCTRL";
    case 229:
      return "RSHIFT";
    case 230:
      return "RALT";
    default:
      return {};
  }
}

}  // namespace keltrane
