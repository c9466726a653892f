// AnimationTicks: registration and ticking of animated controls.
#include "AnimationTicks.h"

#include <algorithm>

#include "lumoui/MControl.h"

namespace LumoUI {

void AnimationTicks::Add(MControl* control) {
  std::lock_guard<std::recursive_mutex> l(m_lock);
  m_controls.push_back(control);
}

void AnimationTicks::Remove(MControl* control) {
  std::lock_guard<std::recursive_mutex> l(m_lock);
  auto it = std::find(m_controls.begin(), m_controls.end(), control);
  if (it != m_controls.end()) m_controls.erase(it);
}

void AnimationTicks::Clear() {
  std::lock_guard<std::recursive_mutex> l(m_lock);
  m_controls.clear();
}

bool AnimationTicks::Tick() {
  bool any = false;
  std::lock_guard<std::recursive_mutex> l(m_lock);
  // A control's tick may remove it from the list; walk a copy.
  std::vector<MControl*> list = m_controls;
  for (MControl* c : list) {
    if (c->IsRunTimer() && c->IsVisible() && c->IsParentVisible()) {
      any = true;
      c->OnTimer();
    }
  }
  return any;
}

}  // namespace LumoUI
