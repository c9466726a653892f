// The step recorder of the macro page: delays, delay policies, the held-key filter and the clean end of a
// recording.
#include "ui/MacroStepRecorder.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "model/Records.h"

namespace keltrane::ui {

using namespace LumoUI;

MacroStepRecorder::MacroStepRecorder(CRecordList& list, int policy, int fixedDelayMs)
    : m_list(list), m_policy(policy), m_fixedDelayMs(fixedDelayMs) {}

bool MacroStepRecorder::Record(const RecordedStep& event) {
  const std::pair<bool, int> key(event.isKey, event.code);
  if (!event.released && m_held.count(key)) return false;  // auto-repeat of a held key
  if (event.released && !m_held.count(key)) return false;  // pressed before the recording started
  if (event.released)
    m_held.erase(key);
  else
    m_held.insert(key);

  int delay = 0;
  if (m_havePrevious) {
    const double gap = std::max(0.0, event.atMs - m_previousMs);
    delay = static_cast<int>(std::min<double>(std::lround(gap), kMaxRecordedDelayMs));
  }
  m_havePrevious = true;
  m_previousMs = event.atMs;
  if (m_policy == kDelayPolicyRecorded && delay != 0) m_list.UpdateDelayTime(delay);
  if (m_policy == kDelayPolicyFixed) m_list.UpdateDelayTime(m_fixedDelayMs);
  m_list.AddString(event.name.c_str(), event.released ? kStepTypeKeyReleased : kStepTypeKeyPressed, event.code, 0);
  return true;
}

void MacroStepRecorder::ReleaseHeld(double atMs) {
  // Copies: Record changes the set.
  const std::vector<std::pair<bool, int>> held(m_held.begin(), m_held.end());
  for (const auto& [isKey, code] : held) {
    std::string name;
    for (RecordItem* item : m_list.GetRecordItems())
      if (item->data == code && item->kind == kStepTypeKeyPressed) name = item->text;
    Record(RecordedStep{isKey, code, name, true, atMs});
  }
}

void MacroStepRecorder::DropFinalClick(int code) {
  auto isClickStep = [&](int index, int kind) {
    std::vector<RecordItem*> items = m_list.GetRecordItems();
    return index >= 0 && index < static_cast<int>(items.size()) && items[index]->kind == kind &&
           items[index]->data == code && items[index]->text.rfind("mouse_", 0) == 0;
  };
  int last = m_list.GetItemCount() - 1;
  if (isClickStep(last, kStepTypeKeyReleased) && isClickStep(last - 1, kStepTypeKeyPressed)) {
    m_list.DeleteItem(last);
    m_list.DeleteItem(last - 1);
  } else if (isClickStep(last, kStepTypeKeyPressed)) {
    m_list.DeleteItem(last);
    m_held.erase({false, code});
  } else {
    return;
  }
  if (m_list.GetItemCount() > 0) m_list.UpdateDelayTime(0);
}

}  // namespace keltrane::ui
