// ControlTimers: window timer ids handed to controls, and their records.
#include "ControlTimers.h"

#include <algorithm>

#include "WindowHandle.h"
#include "lumoui/PaintManager.h"

namespace LumoUI {

namespace {

// Control timers take ids 1 … 239, wrapping.
constexpr UINT kControlTimerIdSpan = 240;

bool IsManagerTimer(UINT id) {
  return id == 0 || id == TIMER_MESSAGE_HOLD || id == TIMER_MESSAGE_FADE || id == TIMER_PROGRESS;
}

}  // namespace

UINT ControlTimers::NextFreeId() {
  for (UINT tries = 0; tries < kControlTimerIdSpan; ++tries) {
    m_lastId = (m_lastId + 1) % kControlTimerIdSpan;
    UINT candidate = m_lastId;
    if (IsManagerTimer(candidate)) continue;
    bool used = std::any_of(m_records.begin(), m_records.end(),
                            [candidate](const Record& r) { return r.timerId == candidate; });
    if (!used) return candidate;
  }
  return 0;
}

UINT ControlTimers::Set(WindowHandle& window, MControl* control, UINT key, UINT elapseMs) {
  if (!control) return 0;
  std::lock_guard<std::recursive_mutex> l(m_lock);
  for (Record& r : m_records) {
    if (r.control == control && r.key == key) {
      if (!r.killed) return 0;
      r.killed = false;
      window.SetTimer(r.timerId, elapseMs);
      return r.timerId;
    }
  }
  UINT id = NextFreeId();
  if (id == 0) return 0;
  m_records.push_back({key, id, false, control});
  window.SetTimer(id, elapseMs);
  return id;
}

void ControlTimers::Kill(WindowHandle* window, MControl* control, UINT key) {
  std::lock_guard<std::recursive_mutex> l(m_lock);
  for (Record& r : m_records) {
    if (r.control == control && r.key == key && !r.killed) {
      if (window) window->KillTimer(r.timerId);
      r.killed = true;
    }
  }
}

void ControlTimers::Forget(WindowHandle* window, MControl* control) {
  std::lock_guard<std::recursive_mutex> l(m_lock);
  for (auto it = m_records.begin(); it != m_records.end();) {
    if (it->control == control) {
      if (window && !it->killed) window->KillTimer(it->timerId);
      it = m_records.erase(it);
    } else {
      ++it;
    }
  }
}

void ControlTimers::Clear(WindowHandle* window) {
  std::lock_guard<std::recursive_mutex> l(m_lock);
  for (const Record& r : m_records) {
    if (window && !r.killed) window->KillTimer(r.timerId);
  }
  m_records.clear();
}

MControl* ControlTimers::Owner(UINT timerId) {
  std::lock_guard<std::recursive_mutex> l(m_lock);
  MControl* owner = nullptr;
  for (const Record& r : m_records) {
    if (r.timerId == timerId && !r.killed) owner = r.control;
  }
  return owner;
}

}  // namespace LumoUI
