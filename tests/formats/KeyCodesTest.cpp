// Virtual key to HID usage, usage labels, and the dialog and hook key names.
#include <gtest/gtest.h>

#include <climits>
#include <map>

#include "formats/KeyCodes.h"
#include "formats/KeyNames.h"
#include "model/KeyFunctionType.h"
#include "model/LanguageKeys.h"

namespace keltrane {
namespace {

// A keyboard layout that knows a few names, so the fixed names can be told apart.
class TableLayout : public platform::KeyNameSource {
 public:
  std::string KeyName(int virtualKey) const override {
    static const std::map<int, std::string> names = {{65, "A"},           {36, "Home"},         {103, "Num 7"},
                                                     {13, "Enter"},       {108, "Num Enter"},   {220, "\\"},
                                                     {124, "layout-F13"}, {46, "Delete"},       {110, "Num Del"},
                                                     {160, "Shift"},      {19, "layout-Pause"}, {175, "layout-VolUp"}};
    const auto it = names.find(virtualKey);
    return it == names.end() ? std::string() : it->second;
  }
};

struct UsageCase {
  int virtualKey;
  int usage;
};

TEST(VirtualKeyToHidUsage, MapsEveryRunAndSingleKeyOfTheTable) {
  const UsageCase cases[] = {
      {65, 4},
      {90, 29},
      {49, 30},
      {57, 38},
      {48, 39},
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
      {666, 50},
      {186, 51},
      {222, 52},
      {192, 53},
      {188, 54},
      {190, 55},
      {191, 56},
      {20, 57},
      {112, 58},
      {123, 69},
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
      {97, 89},
      {105, 97},
      {96, 98},
      {110, 99},
      {226, 100},
      {93, 101},
      {124, 104},
      {135, 115},
      {136, 136},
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
      {254, 175},
      // No usage: generic modifiers, unassigned numbers, out of range.
      {0, 0},
      {16, 0},
      {17, 0},
      {18, 0},
      {140, 0},
      {255, 0},
      {-1, 0},
      {256, 0},
      {665, 0},
      {667, 0},
      {INT_MAX, 0},
      {INT_MIN, 0},
  };
  for (const UsageCase& c : cases) {
    EXPECT_EQ(VirtualKeyToHidUsage(c.virtualKey), c.usage) << "virtual key " << c.virtualKey;
  }
}

TEST(VirtualKeyToHidUsage, ReachesEachKeyboardUsageFromExactlyOneVirtualKey) {
  std::map<int, int> hits;
  for (int vk = 0; vk <= 255; ++vk) ++hits[VirtualKeyToHidUsage(vk)];
  ++hits[VirtualKeyToHidUsage(kVirtualKeyNonUsHash)];
  for (int usage = 4; usage <= 101; ++usage) EXPECT_EQ(hits[usage], 1) << "usage " << usage;
  for (int usage = 224; usage <= 249; ++usage) EXPECT_EQ(hits[usage], 1) << "usage " << usage;
}

TEST(HidUsageLabel, GivesTheShortLabelsAndEmptyWhereNone) {
  const std::pair<int, const char*> cases[] = {
      {4, "A"},          {29, "Z"},       {30, "1"},     {38, "9"},     {39, "0"},     {40, "ENTER"}, {41, "ESC"},
      {42, "backspace"}, {44, "SPACE"},   {45, "-_"},    {49, "\\"},    {50, ""},      {52, "'"},     {53, "~`"},
      {56, "/?"},        {57, "CAPS"},    {58, "F1"},    {69, "F12"},   {72, "PASE"},  {75, "PG UP"}, {78, "PG DN"},
      {82, "UP"},        {83, "NumLock"}, {84, "/"},     {88, "Enter"}, {89, "1"},     {97, "9"},     {98, "0"},
      {99, "."},         {100, ""},       {101, "MENU"}, {175, "FN"},   {224, "CTRL"}, {227, "WIN"},  {228, "RCTRL"},
      {230, "RALT"},     {231, ""},       {232, ""},     {249, ""},     {0, ""},       {3, ""},       {-5, ""},
      {1000, ""},
  };
  for (const auto& [usage, label] : cases) EXPECT_EQ(HidUsageLabel(usage), label) << "usage " << usage;
}

TEST(HidUsageLabel, NamesTheFnKeyFromItsVirtualKey) {
  EXPECT_EQ(HidUsageLabel(VirtualKeyToHidUsage(kVirtualKeyFn)), "FN");
}

TEST(DialogKeyName, FixedNamesReplaceTheLayoutName) {
  TableLayout layout;
  const std::pair<int, const char*> cases[] = {
      {124, "F13"},
      {135, "F24"},
      {19, "Pause"},
      {44, "Print Screen"},
      {91, "Windows"},
      {92, "RWindows"},
      {93, "Application"},
      {144, "Num Lock"},
      {186, ";:"},
      {187, "=+"},
      {188, "<,"},
      {189, "-_"},
      {190, ">."},
      {191, "?/"},
      {192, "`~"},
      {219, "[{"},
      {220, "\\||"},
      {221, "]}"},
      {222, "'\""},
      // Without a fixed name the layout's name is used, empty when it has none.
      {65, "A"},
      {36, "Home"},
      {0, ""},
      {123, ""},
  };
  for (const auto& [vk, name] : cases) EXPECT_EQ(DialogKeyName(vk, layout), name) << "virtual key " << vk;
}

struct HookCase {
  HookKeyEvent event;
  int storedKey;
  const char* name;
  bool released;
};

TEST(HookKeyDisplayName, AppliesTheNumericPadRuleAndFixedNames) {
  TableLayout layout;
  const HookCase cases[] = {
      // Num Lock off: keypad 7 arrives as Home with a plain scan code 71.
      {{kMessageKeyDown, 36, 71, 0}, 103, "Num 7", false},
      {{kMessageKeyUp, 36, 71, kHookFlagUp}, 103, "Num 7", true},
      {{kMessageSysKeyDown, 36, 71, 0}, 103, "Num 7", false},
      // The cursor block's Home is extended and stays Home.
      {{kMessageKeyDown, 36, 71, kHookFlagExtended}, 36, "Home", false},
      // Any other flag (here Alt held, 0x20) keeps the key as reported.
      {{kMessageSysKeyDown, 36, 71, 0x20}, 36, "Home", false},
      // A key-up with the flags of a key-down is not plain.
      {{kMessageKeyUp, 36, 71, 0}, 36, "Home", true},
      {{kMessageKeyDown, 46, 83, 0}, 110, "Num Del", false},
      {{kMessageKeyDown, 46, 83, kHookFlagExtended}, 46, "Delete", false},
      // Keypad Enter: extended scan code 28.
      {{kMessageKeyDown, 13, 28, kHookFlagExtended}, 108, "Num Enter", false},
      {{kMessageKeyUp, 13, 28, kHookFlagExtended | kHookFlagUp}, 108, "Num Enter", true},
      {{kMessageKeyDown, 13, 28, 0}, 13, "Enter", false},
      // Generic modifiers are stored as the left-hand keys.
      {{kMessageKeyDown, 16, 42, 0}, 160, "Shift", false},
      {{kMessageKeyDown, 17, 29, 0}, 162, "Ctrl", false},
      {{kMessageSysKeyDown, 18, 56, 0x20}, 164, "Alt", false},
      {{kMessageKeyDown, 165, 56, kHookFlagExtended}, 165, "RAlt", false},
      {{kMessageKeyDown, 19, 69, 0}, 19, "Pause", false},
      {{kMessageKeyDown, 175, 48, kHookFlagExtended}, 175, "Vol Up", false},
      {{kMessageKeyDown, 183, 33, kHookFlagExtended}, 183, "Calculator", false},
      {{kMessageKeyDown, 65, 30, 0}, 65, "A", false},
  };
  for (const HookCase& c : cases) {
    const HookKeyName result = HookKeyDisplayName(c.event, layout);
    SCOPED_TRACE(testing::Message() << "message " << c.event.message << " vk " << c.event.virtualKey << " scan "
                                    << c.event.scanCode << " flags " << c.event.flags);
    EXPECT_EQ(result.virtualKey, c.storedKey);
    EXPECT_EQ(result.name, c.name);
    EXPECT_EQ(result.released, c.released);
    EXPECT_TRUE(result.isKeyMessage);
  }
}

TEST(HookKeyDisplayName, LeavesOtherMessagesAlone) {
  TableLayout layout;
  const HookKeyName result = HookKeyDisplayName({0x200, 36, 71, 0}, layout);
  EXPECT_FALSE(result.isKeyMessage);
  EXPECT_EQ(result.virtualKey, 36);
}

TEST(KeyFunctionType, LabelsFollowTheKinds) {
  const std::pair<int, int> cases[] = {{0, 0},   {1, 202}, {2, 205},  {3, 206}, {4, 0},    {5, 207}, {6, 208}, {7, 209},
                                       {8, 210}, {9, 211}, {10, 212}, {11, 0},  {12, 205}, {13, 0},  {-1, 0}};
  for (const auto& [kind, label] : cases) EXPECT_EQ(lang::KindLabel(kind), label) << "kind " << kind;
  EXPECT_FALSE(IsKeyFunctionType(4));
  EXPECT_FALSE(IsKeyFunctionType(13));
  EXPECT_TRUE(IsKeyFunctionType(12));
  EXPECT_EQ(KindForListCode(249), KeyFunctionType::Key);
  EXPECT_EQ(KindForListCode(500), KeyFunctionType::ListEntry);
  const std::pair<int, int> shortcuts[] = {{1, 701}, {15, 715}, {0, 0}, {16, 0}, {-1, 0}};
  for (const auto& [value, key] : shortcuts) EXPECT_EQ(lang::ShortcutName(value), key) << "shortcut " << value;
  const std::pair<int, int> entries[] = {{1, 230}, {7, 236}, {0, 0}, {8, 0}};
  for (const auto& [value, key] : entries) EXPECT_EQ(lang::FixedFunctionName(value), key) << "entry " << value;
}

}  // namespace
}  // namespace keltrane
