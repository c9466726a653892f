// One key and button sequence for both recorders: the X11 recorder plays it
// through XTest, the kernel recorder (in the real-kernel guest) through uinput
// devices, and both must record the same events from it.
#pragma once

#include <linux/input-event-codes.h>

#include <string>
#include <vector>

#include "host/MacroRecorder.h"
#include "platform/KeyNameSource.h"

namespace keltrane::host::testing {

// One input as the kernel reports it: a key or button (EV_KEY, pressed 1,
// released 0) or a wheel step (EV_REL REL_WHEEL, +1 up, -1 down).
struct SequenceInput {
  int type;
  int code;
  int value;
};

// Alt+Tab (the combination a desktop would act on), a letter, Ctrl, the
// right and first side button of a mouse and a wheel step up and down.
inline const std::vector<SequenceInput>& RecordingSequence() {
  static const std::vector<SequenceInput> sequence = {
      {EV_KEY, KEY_LEFTALT, 1}, {EV_KEY, KEY_TAB, 1},    {EV_KEY, KEY_TAB, 0},      {EV_KEY, KEY_LEFTALT, 0},
      {EV_KEY, KEY_A, 1},       {EV_KEY, KEY_A, 0},      {EV_KEY, KEY_LEFTCTRL, 1}, {EV_KEY, KEY_LEFTCTRL, 0},
      {EV_KEY, BTN_RIGHT, 1},   {EV_KEY, BTN_RIGHT, 0},  {EV_KEY, BTN_SIDE, 1},     {EV_KEY, BTN_SIDE, 0},
      {EV_REL, REL_WHEEL, 1},   {EV_REL, REL_WHEEL, -1},
  };
  return sequence;
}

// The events recorded from it. A wheel step is a press and release of a mouse
// button without a name (X buttons 4 and 5), which the step list leaves out.
inline const std::vector<RecordedEvent>& RecordedSequence() {
  static const std::vector<RecordedEvent> events = {
      {kRecordedKeyboard, 0, 164, "Alt"},
      {kRecordedKeyboard, 0, 9, "Tab"},
      {kRecordedKeyboard, 1, 9, "Tab"},
      {kRecordedKeyboard, 1, 164, "Alt"},
      {kRecordedKeyboard, 0, 65, "A"},
      {kRecordedKeyboard, 1, 65, "A"},
      {kRecordedKeyboard, 0, 162, "Ctrl"},
      {kRecordedKeyboard, 1, 162, "Ctrl"},
      {kRecordedMouse, 0, 3, "mouse_right"},
      {kRecordedMouse, 1, 3, "mouse_right"},
      {kRecordedMouse, 0, 8, "mouse_button4"},
      {kRecordedMouse, 1, 8, "mouse_button4"},
      {kRecordedMouse, 0, 0, ""},  // wheel up
      {kRecordedMouse, 0, 0, ""},
      {kRecordedMouse, 0, 0, ""},  // wheel down
      {kRecordedMouse, 0, 0, ""},
  };
  return events;
}

// Names the sequence's letters as a layout would.
class SequenceLayout : public platform::KeyNameSource {
 public:
  std::string KeyName(int virtualKey) const override {
    switch (virtualKey) {
      case 9:
        return "Tab";
      case 65:
        return "A";
      default:
        return "";
    }
  }
};

// Decodes each input as the recording window does.
inline std::vector<RecordedEvent> DecodeAll(const std::vector<RawInput>& inputs) {
  const SequenceLayout layout;
  std::vector<RecordedEvent> events;
  for (const RawInput& raw : inputs) {
    RecordedEvent event;
    DecodeRawInput(raw, layout, &event);
    events.push_back(event);
  }
  return events;
}

}  // namespace keltrane::host::testing
