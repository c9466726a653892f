// The macro recorder's decoder of raw key and button events.
#include "host/MacroRecorder.h"

#include "platform/KeyCodeTable.h"

namespace keltrane::host {

void DecodeVirtualKey(int virtualKey, bool released, const platform::KeyNameSource& layout, RecordedEvent* event) {
  // The layout names keys by virtual key, so the arrows and the navigation
  // block get their own names, never those of the numeric pad keys that share
  // their scan codes.
  const platform::RawInputKeyName named = platform::RawInputKeyDisplayName(virtualKey, layout);
  event->kind = kRecordedKeyboard;
  event->released = released ? 1 : 0;
  event->code = named.virtualKey;
  event->name = named.name;
}

void DecodeRawInput(const RawInput& raw, const platform::KeyNameSource& layout, RecordedEvent* event) {
  switch (raw.type) {
    case RawInputType::kMouse: {
      const platform::MouseButtonName button = platform::MouseButtonFromX(raw.detail);
      event->kind = kRecordedMouse;
      event->name = button.name;
      if (button.code != 0) {
        event->code = button.code;
        event->released = raw.released ? 1 : 0;
      }
      return;
    }
    case RawInputType::kKeyboard:
      DecodeVirtualKey(platform::XKeycodeToVirtualKey(raw.detail), raw.released, layout, event);
      return;
    case RawInputType::kOther:
      event->kind = kRecordedOtherDevice;
      return;
  }
}

}  // namespace keltrane::host
