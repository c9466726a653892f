// The macro recorder's decoder: raw key and button events of the whole desktop
// turned into recorded events (device kind, key or button, pressed or released,
// display name).
#pragma once

#include <string>

#include "platform/KeyNameSource.h"

namespace keltrane::host {

// Device kinds of a recorded event.
inline constexpr int kRecordedMouse = 1;
inline constexpr int kRecordedKeyboard = 2;
inline constexpr int kRecordedOtherDevice = 3;

// One recorded event. `code` is the mouse button code (1 left, 2 middle,
// 3 right, 8 button 4, 7 button 5) or the key's Windows virtual key.
struct RecordedEvent {
  int kind = 0;
  int released = 0;
  int code = 0;
  std::string name;
  bool operator==(const RecordedEvent&) const = default;
};

// One raw event as the X input extension reports it.
enum class RawInputType { kMouse, kKeyboard, kOther };
struct RawInput {
  RawInputType type = RawInputType::kOther;
  bool released = false;
  int detail = 0;  // X button number (mouse) or X key code (keyboard)
  bool operator==(const RawInput&) const = default;
};

// Decodes `raw` into `event`. A mouse button sets kind, code, released and the
// button's name; the wheel and other buttons give kind 1 with an empty name and
// leave code and released as they were. A key becomes its virtual key through
// the platform key table and is named by `layout` with the recorder's fixed
// names; a key the table lacks keeps code 0 and the layout's (empty) name.
// Other devices give kind 3 and nothing else.
void DecodeRawInput(const RawInput& raw, const platform::KeyNameSource& layout, RecordedEvent* event);

// The keyboard half of DecodeRawInput for a key already known by its virtual
// key (what the key capture hook hands over).
void DecodeVirtualKey(int virtualKey, bool released, const platform::KeyNameSource& layout, RecordedEvent* event);

}  // namespace keltrane::host
