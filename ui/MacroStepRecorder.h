// Turns the key and mouse-button events of a recording into macro steps with their delays, under the macro's
// delay policy, keeping a held key to one press.
#pragma once

#include <lumoui/LumoUI.h>

#include <set>
#include <string>
#include <utility>

namespace keltrane::ui {

// Delay policies of a macro (delay_type).
inline constexpr int kDelayPolicyRecorded = 1;  // the recorded delays
inline constexpr int kDelayPolicyNone = 2;      // no delays
inline constexpr int kDelayPolicyFixed = 3;     // the macro's fixed delay for every step
// The longest delay a recording writes between two events.
inline constexpr int kMaxRecordedDelayMs = 31000;

// One recorded event: a key (Windows virtual key) or a mouse button (the recorder's button code), named.
struct RecordedStep {
  bool isKey = true;
  int code = 0;
  std::string name;
  bool released = false;
  double atMs = 0;  // monotonic milliseconds
};

// Appends the steps of one recording to a record list. Window thread only.
class MacroStepRecorder {
 public:
  MacroStepRecorder(LumoUI::CRecordList& list, int policy, int fixedDelayMs);

  // Records `event`: the delay since the previous recorded event (0 for the first, at most 31000 ms) goes into
  // the list's last step as the policy says, then the press or release is appended with delay 0. A press of a key
  // or button that is already held, and a release of one not pressed since the recording started, are left out.
  // Returns whether a step was appended.
  bool Record(const RecordedStep& event);
  // Appends a release for every key and button still held, so the macro leaves nothing pressed.
  void ReleaseHeld(double atMs);
  // Removes the press (and the release after it) of mouse button `code` at the end of the list: the click that
  // stopped the recording. The step before it gets delay 0 again, as the last step of a recording has.
  void DropFinalClick(int code);

 private:
  LumoUI::CRecordList& m_list;
  int m_policy;
  int m_fixedDelayMs;
  bool m_havePrevious = false;
  double m_previousMs = 0;
  std::set<std::pair<bool, int>> m_held;  // (is a key, code)
};

}  // namespace keltrane::ui
