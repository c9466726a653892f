// ControlTimers: the window timers controls start through their window, each record keyed by
// control and key and given a window timer id of its own.
#pragma once

#include <mutex>
#include <vector>

#include "lumoui/Types.h"

namespace LumoUI {

class MControl;
class WindowHandle;

class ControlTimers {
 public:
  // Starts the timer of (control, key) on `window`, or restarts it when it was killed. Returns
  // its window timer id (never 0, never one of the manager's own ids), or 0 when the timer
  // already runs or every id is taken.
  UINT Set(WindowHandle& window, MControl* control, UINT key, UINT elapseMs);
  // Stops the timer of (control, key); the record stays so a restart keeps its id.
  void Kill(WindowHandle* window, MControl* control, UINT key);
  // Stops every timer of `control` and forgets its records.
  void Forget(WindowHandle* window, MControl* control);
  // Stops every timer and forgets every record.
  void Clear(WindowHandle* window);
  // The control whose running timer has this window timer id; null when none.
  MControl* Owner(UINT timerId);

 private:
  struct Record {
    UINT key = 0;
    UINT timerId = 0;
    bool killed = false;
    MControl* control = nullptr;
  };
  UINT NextFreeId();

  std::recursive_mutex m_lock;
  std::vector<Record> m_records;  // guarded by m_lock
  UINT m_lastId = 4096;           // guarded by m_lock
};

}  // namespace LumoUI
