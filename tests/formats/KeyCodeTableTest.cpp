// The platform key table (evdev / X codes to virtual keys), the recorder's
// names, and xkbcommon key names.
#include <gtest/gtest.h>

#include <linux/input-event-codes.h>

#include "formats/KeyCodes.h"
#include "formats/KeyNames.h"
#include "platform/KeyCodeTable.h"
#include "platform/XkbKeyNames.h"

namespace keltrane::platform {
namespace {

class NoNames : public KeyNameSource {
 public:
  std::string KeyName(int virtualKey) const override { return "layout-" + std::to_string(virtualKey); }
};

TEST(KeyCodeTable, ConvertsEvdevAndXCodesToVirtualKeys) {
  const std::pair<int, int> cases[] = {
      {KEY_A, 65},         {KEY_Z, 90},
      {KEY_1, 49},         {KEY_0, 48},
      {KEY_ESC, 27},       {KEY_ENTER, 13},
      {KEY_KPENTER, 13},   {KEY_BACKSLASH, 220},
      {KEY_102ND, 226},    {KEY_LEFTCTRL, 162},
      {KEY_RIGHTALT, 165}, {KEY_LEFTMETA, 91},
      {KEY_COMPOSE, 93},   {KEY_KP7, 103},
      {KEY_KP0, 96},       {KEY_KPDOT, 110},
      {KEY_KPSLASH, 111},  {KEY_HOME, 36},
      {KEY_UP, 38},        {KEY_F12, 123},
      {KEY_F13, 124},      {KEY_F24, 135},
      {KEY_SYSRQ, 44},     {KEY_PAUSE, 19},
      {KEY_MUTE, 173},     {KEY_CALC, 183},
      {KEY_FN, 254},       {0, 0},
      {KEY_RESERVED, 0},   {-3, 0},
      {100000, 0},         {KEY_ZENKAKUHANKAKU, 0},
  };
  for (const auto& [evdev, vk] : cases) {
    EXPECT_EQ(EvdevToVirtualKey(evdev), vk) << "evdev " << evdev;
    EXPECT_EQ(XKeycodeToVirtualKey(evdev + kXKeycodeOffset), vk) << "X keycode " << evdev + kXKeycodeOffset;
  }
}

TEST(KeyCodeTable, EveryVirtualKeyLeadsBackToAKeyWithThatNumber) {
  for (int code = 0; code < 0x300; ++code) {
    const int vk = EvdevToVirtualKey(code);
    if (vk == 0) continue;
    EXPECT_EQ(EvdevToVirtualKey(VirtualKeyToEvdev(vk)), vk) << "evdev " << code;
  }
  EXPECT_EQ(VirtualKeyToEvdev(13), KEY_ENTER);
  EXPECT_EQ(VirtualKeyToEvdev(108), KEY_KPENTER);
  EXPECT_EQ(VirtualKeyToEvdev(16), KEY_LEFTSHIFT);
  EXPECT_EQ(VirtualKeyToEvdev(kVirtualKeyNonUsHash), KEY_BACKSLASH);
  EXPECT_EQ(VirtualKeyToEvdev(0), 0);
  EXPECT_EQ(VirtualKeyToEvdev(140), 0);
}

TEST(KeyCodeTable, EveryKeyboardUsageHasALinuxKey) {
  // Each usage 4..101 and the modifiers comes from some virtual key; that key
  // must be producible from evdev, or recorded macros could never hold it.
  for (int vk = 1; vk <= 255; ++vk) {
    const int usage = VirtualKeyToHidUsage(vk);
    if (usage == 0 || usage == 175) continue;
    EXPECT_NE(VirtualKeyToEvdev(vk), 0) << "virtual key " << vk << " (usage " << usage << ")";
  }
}

TEST(KeyCodeTable, CaptureRecordsFollowTheNumericPadRule) {
  static_assert(kCaptureFlagExtended == kHookFlagExtended && kCaptureFlagUp == kHookFlagUp);
  // A keypad key feeds the hook rule a plain scan code and stays a keypad key;
  // the cursor block's keys carry the extended flag and keep their numbers.
  const std::pair<int, int> cases[] = {{KEY_KP7, 103},   {KEY_HOME, 36},     {KEY_KPDOT, 110},
                                       {KEY_DELETE, 46}, {KEY_KPENTER, 108}, {KEY_ENTER, 13}};
  for (const auto& [evdev, stored] : cases) {
    for (bool released : {false, true}) {
      CaptureKeyRecord record;
      ASSERT_TRUE(CaptureRecordFromEvdev(evdev, released, &record));
      HookKeyEvent event{released ? kMessageKeyUp : kMessageKeyDown, record.virtualKey, record.scanCode, record.flags};
      EXPECT_EQ(HookVirtualKey(event), stored) << "evdev " << evdev << " released " << released;
    }
  }
  CaptureKeyRecord untouched{1, 2, 3};
  EXPECT_FALSE(CaptureRecordFromEvdev(KEY_RESERVED, false, &untouched));
  EXPECT_EQ(untouched.virtualKey, 1);
}

TEST(KeyCodeTable, NamesMouseButtonsForTheRecorder) {
  const struct {
    int xButton;
    int code;
    const char* name;
  } cases[] = {{1, 1, "mouse_left"},
               {2, 2, "mouse_middle"},
               {3, 3, "mouse_right"},
               {8, 8, "mouse_button4"},
               {9, 7, "mouse_button5"},
               {4, 0, ""},
               {5, 0, ""},
               {0, 0, ""}};
  for (const auto& c : cases) {
    const MouseButtonName button = MouseButtonFromX(c.xButton);
    EXPECT_EQ(button.code, c.code) << "X button " << c.xButton;
    EXPECT_EQ(button.name, c.name) << "X button " << c.xButton;
  }
}

TEST(KeyCodeTable, RawInputNamesStoreLeftModifiers) {
  NoNames layout;
  const struct {
    int vk;
    int stored;
    const char* name;
  } cases[] = {{16, 160, "Shift"},    {17, 162, "Ctrl"},    {18, 164, "Alt"},         {164, 164, "Alt"},
               {165, 165, "RAlt"},    {161, 161, "RShift"}, {44, 44, "Print Screen"}, {93, 93, "Application"},
               {65, 65, "layout-65"}, {38, 38, "layout-38"}};
  for (const auto& c : cases) {
    const RawInputKeyName key = RawInputKeyDisplayName(c.vk, layout);
    EXPECT_EQ(key.virtualKey, c.stored) << "virtual key " << c.vk;
    EXPECT_EQ(key.name, c.name) << "virtual key " << c.vk;
  }
}

TEST(XkbKeyNames, NamesKeysFromTheUsLayout) {
  XkbKeyNames names({"evdev", "pc105", "us", "", ""});
  if (!names.IsValid()) GTEST_SKIP() << "no xkb data on this machine";
  const std::pair<int, const char*> cases[] = {
      {65, "A"},      {49, "1"},          {219, "["},     {27, "Esc"},       {13, "Enter"}, {38, "Up"}, {33, "Page Up"},
      {103, "Num 7"}, {108, "Num Enter"}, {160, "Shift"}, {20, "Caps Lock"}, {112, "F1"},   {0, ""},    {140, ""}};
  for (const auto& [vk, name] : cases) EXPECT_EQ(names.KeyName(vk), name) << "virtual key " << vk;
}

TEST(XkbKeyNames, FollowsTheLayoutOfTheKeymap) {
  XkbKeyNames german({"evdev", "pc105", "de", "", ""});
  if (!german.IsValid()) GTEST_SKIP() << "no xkb data on this machine";
  // The key that sends virtual key Y on a US board is labelled Z in German.
  EXPECT_EQ(german.KeyName('Y'), "Z");
  EXPECT_EQ(german.KeyName(186), "\xC3\x96");  // Ö
}

TEST(XkbKeyNames, DialogNamesOverrideTheLayout) {
  XkbKeyNames names({"evdev", "pc105", "us", "", ""});
  if (!names.IsValid()) GTEST_SKIP() << "no xkb data on this machine";
  EXPECT_EQ(DialogKeyName(220, names), "\\||");
  EXPECT_EQ(DialogKeyName(124, names), "F13");
  EXPECT_EQ(DialogKeyName(90, names), "Z");
}

}  // namespace
}  // namespace keltrane::platform
