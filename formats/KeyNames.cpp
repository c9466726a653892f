// Fixed key names of the dialog and hook variants and the hook's numeric-pad rule.
#include "formats/KeyNames.h"

namespace keltrane {
namespace {

struct FixedName {
  int virtualKey;
  const char* name;
};

constexpr FixedName kDialogNames[] = {
    {19, "Pause"}, {44, "Print Screen"}, {91, "Windows"}, {92, "RWindows"}, {93, "Application"}, {144, "Num Lock"},
    {186, ";:"},   {187, "=+"},          {188, "<,"},     {189, "-_"},      {190, ">."},         {191, "?/"},
    {192, "`~"},   {219, "[{"},          {220, "\\||"},   {221, "]}"},      {222, "'\""},
};

constexpr FixedName kHookNames[] = {
    {19, "Pause"},       {44, "Print Screen"}, {91, "Windows"},        {92, "RWindows"},     {93, "Application"},
    {144, "Num Lock"},   {160, "Shift"},       {161, "RShift"},        {162, "Ctrl"},        {163, "RCtrl"},
    {164, "Alt"},        {165, "RAlt"},        {166, "Web-Backward"},  {167, "Web-Forward"}, {168, "Web-Refresh"},
    {169, "Web-Stop"},   {170, "Web-Search"},  {171, "Web-Favorites"}, {172, "Web-Home"},    {173, "Vol Mute"},
    {174, "Vol Down"},   {175, "Vol Up"},      {176, "Next Track"},    {177, "Prev Track"},  {178, "Stop"},
    {179, "Play/Pause"}, {180, "EMail"},       {181, "Multimedia"},    {182, "My Computer"}, {183, "Calculator"},
};

// Keypad keys a plain (not extended) scan code stands for.
struct PadScan {
  int scanCode;
  int virtualKey;
};
constexpr PadScan kPadScans[] = {
    {71, 103}, {72, 104}, {73, 105}, {75, 100}, {76, 101}, {77, 102}, {79, 97}, {80, 98}, {81, 99}, {82, 96}, {83, 110},
};
constexpr int kEnterScanCode = 28;
constexpr int kVirtualKeyPadEnter = 108;

template <std::size_t N>
const char* FindName(const FixedName (&table)[N], int virtualKey) {
  for (const FixedName& entry : table) {
    if (entry.virtualKey == virtualKey) return entry.name;
  }
  return nullptr;
}

}  // namespace

std::string DialogKeyName(int virtualKey, const platform::KeyNameSource& layout) {
  if (virtualKey >= 124 && virtualKey <= 135) {
    // Appended rather than "F" + to_string(): GCC 12 at -O3 warns falsely (-Wrestrict) on the latter.
    std::string name = "F";
    name += std::to_string(virtualKey - 111);
    return name;
  }
  if (const char* fixed = FindName(kDialogNames, virtualKey)) return fixed;
  return layout.KeyName(virtualKey);
}

int HookVirtualKey(const HookKeyEvent& event) {
  const bool keyDown = event.message == kMessageKeyDown || event.message == kMessageSysKeyDown;
  const bool keyUp = event.message == kMessageKeyUp || event.message == kMessageSysKeyUp;
  if (!keyDown && !keyUp) return event.virtualKey;
  const std::uint32_t plain = keyUp ? kHookFlagUp : 0;
  if (event.flags == plain) {
    for (const PadScan& pad : kPadScans) {
      if (pad.scanCode == event.scanCode) return pad.virtualKey;
    }
  }
  if (event.flags == (plain | kHookFlagExtended) && event.scanCode == kEnterScanCode) {
    return kVirtualKeyPadEnter;
  }
  return event.virtualKey;
}

HookKeyName HookKeyDisplayName(const HookKeyEvent& event, const platform::KeyNameSource& layout) {
  HookKeyName result;
  result.isKeyMessage = event.message == kMessageKeyDown || event.message == kMessageKeyUp ||
                        event.message == kMessageSysKeyDown || event.message == kMessageSysKeyUp;
  result.released = event.message == kMessageKeyUp || event.message == kMessageSysKeyUp;
  int vk = HookVirtualKey(event);
  // The generic modifier codes are stored as their left-hand keys.
  if (vk == 16) vk = 160;
  if (vk == 17) vk = 162;
  if (vk == 18) vk = 164;
  result.virtualKey = vk;
  if (const char* fixed = FindName(kHookNames, vk)) {
    result.name = fixed;
  } else {
    result.name = layout.KeyName(vk);
  }
  return result;
}

}  // namespace keltrane
