// Tests of the macro recorder's decoder: raw X events to recorded events.
#include <gtest/gtest.h>

#include <linux/input-event-codes.h>

#include <map>
#include <string>

#include "host/MacroRecorder.h"

namespace keltrane::host {
namespace {

constexpr int kX = 8;  // X key codes are evdev codes plus 8

// A layout that names keys from a fixed table.
class TableLayout : public platform::KeyNameSource {
 public:
  std::string KeyName(int virtualKey) const override {
    static const std::map<int, std::string> names = {
        {38, "Up"},  {104, "Num 8"}, {33, "Page Up"}, {105, "Num 9"},   {46, "Delete"}, {65, "A"},
        {18, "Alt"}, {164, "Alt"},   {165, "Alt Gr"}, {8, "Backspace"}, {37, "Left"},   {100, "Num 4"},
    };
    const auto it = names.find(virtualKey);
    return it == names.end() ? std::string() : it->second;
  }
};

RawInput Mouse(int button, bool released) { return {RawInputType::kMouse, released, button}; }
RawInput Key(int evdev, bool released) { return {RawInputType::kKeyboard, released, evdev + kX}; }

TEST(MacroRecorderTest, DecodesEventsInSequence) {
  struct Case {
    const char* name;
    RawInput raw;
    RecordedEvent expected;
  };
  // One event object is reused, as the recording window does: the wheel keeps
  // the previous button's code.
  const Case cases[] = {
      {"right button pressed", Mouse(3, false), {1, 0, 3, "mouse_right"}},
      {"right button released", Mouse(3, true), {1, 1, 3, "mouse_right"}},
      {"wheel up keeps the code, empty name", Mouse(4, false), {1, 1, 3, ""}},
      {"wheel right", Mouse(7, false), {1, 1, 3, ""}},
      {"left button", Mouse(1, false), {1, 0, 1, "mouse_left"}},
      {"middle button", Mouse(2, true), {1, 1, 2, "mouse_middle"}},
      {"back button is button 4", Mouse(8, false), {1, 0, 8, "mouse_button4"}},
      {"forward button is button 5", Mouse(9, true), {1, 1, 7, "mouse_button5"}},
      {"right Alt", Key(KEY_RIGHTALT, false), {2, 0, 165, "RAlt"}},
      {"left Alt", Key(KEY_LEFTALT, true), {2, 1, 164, "Alt"}},
      {"left Shift", Key(KEY_LEFTSHIFT, false), {2, 0, 160, "Shift"}},
      {"right Shift", Key(KEY_RIGHTSHIFT, false), {2, 0, 161, "RShift"}},
      {"left Ctrl", Key(KEY_LEFTCTRL, false), {2, 0, 162, "Ctrl"}},
      {"right Ctrl", Key(KEY_RIGHTCTRL, false), {2, 0, 163, "RCtrl"}},
      {"left Windows", Key(KEY_LEFTMETA, false), {2, 0, 91, "Windows"}},
      {"right Windows", Key(KEY_RIGHTMETA, false), {2, 0, 92, "RWindows"}},
      {"Application", Key(KEY_COMPOSE, false), {2, 0, 93, "Application"}},
      {"Pause", Key(KEY_PAUSE, false), {2, 0, 19, "Pause"}},
      {"Print Screen", Key(KEY_SYSRQ, false), {2, 0, 44, "Print Screen"}},
      {"Num Lock", Key(KEY_NUMLOCK, true), {2, 1, 144, "Num Lock"}},
      {"cursor up is the arrow", Key(KEY_UP, false), {2, 0, 38, "Up"}},
      {"numeric pad 8 is its own key", Key(KEY_KP8, false), {2, 0, 104, "Num 8"}},
      {"page up is the navigation key", Key(KEY_PAGEUP, true), {2, 1, 33, "Page Up"}},
      {"cursor left", Key(KEY_LEFT, false), {2, 0, 37, "Left"}},
      {"delete", Key(KEY_DELETE, false), {2, 0, 46, "Delete"}},
      {"letter", Key(KEY_A, false), {2, 0, 65, "A"}},
      {"backspace is not mouse button 4", Key(KEY_BACKSPACE, false), {2, 0, 8, "Backspace"}},
      {"other device only sets the kind", {RawInputType::kOther, false, 30}, {3, 0, 8, "Backspace"}},
  };
  const TableLayout layout;
  RecordedEvent event;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DecodeRawInput(c.raw, layout, &event);
    EXPECT_EQ(event.kind, c.expected.kind);
    EXPECT_EQ(event.released, c.expected.released);
    EXPECT_EQ(event.code, c.expected.code);
    EXPECT_EQ(event.name, c.expected.name);
  }
}

TEST(MacroRecorderTest, LeftAltByEitherVirtualKeyIsStoredAsLeftAlt) {
  const TableLayout layout;
  for (int virtualKey : {18, 164}) {
    SCOPED_TRACE(virtualKey);
    RecordedEvent event;
    DecodeVirtualKey(virtualKey, false, layout, &event);
    EXPECT_EQ(event, (RecordedEvent{2, 0, 164, "Alt"}));
  }
  RecordedEvent right;
  DecodeVirtualKey(165, true, layout, &right);
  EXPECT_EQ(right, (RecordedEvent{2, 1, 165, "RAlt"}));
}

TEST(MacroRecorderTest, UnknownKeyCodeGivesAnEmptyKeyboardEvent) {
  const TableLayout layout;
  RecordedEvent event{1, 0, 3, "mouse_right"};
  DecodeRawInput({RawInputType::kKeyboard, false, 0}, layout, &event);
  EXPECT_EQ(event, (RecordedEvent{2, 0, 0, ""}));
  DecodeRawInput({RawInputType::kKeyboard, true, 100000}, layout, &event);
  EXPECT_EQ(event, (RecordedEvent{2, 1, 0, ""}));
}

}  // namespace
}  // namespace keltrane::host
