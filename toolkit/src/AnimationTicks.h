// AnimationTicks: the controls that receive the window's animation tick, in registration order.
#pragma once

#include <mutex>
#include <vector>

namespace LumoUI {

class MControl;

class AnimationTicks {
 public:
  // Appends (no duplicate check). Any thread.
  void Add(MControl* control);
  // Removes the first occurrence. Any thread.
  void Remove(MControl* control);
  void Clear();
  // Ticks every registered control that runs and is visible; false when none did, so the timer
  // may park until one starts.
  bool Tick();

 private:
  std::recursive_mutex m_lock;
  std::vector<MControl*> m_controls;  // guarded by m_lock
};

}  // namespace LumoUI
