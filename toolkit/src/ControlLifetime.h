// Deferred deletion of controls. A control taken out of its window while a window message is being handled on
// this thread (its own click, a notification it sent, a timer tick, a modal loop opened from one of them, the end
// of the window itself) may still have code running further up the stack; it is deleted only once the outermost
// message has returned, so that code never touches freed memory.
#pragma once

#include <cstddef>

namespace LumoUI {

class MControl;

// Marks the handling of one window message (or animation tick) on this thread. The outermost scope deletes, on its
// way out, the controls that waited for it.
class DispatchScope {
 public:
  DispatchScope();
  ~DispatchScope();
  DispatchScope(const DispatchScope&) = delete;
  DispatchScope& operator=(const DispatchScope&) = delete;
};

// Deletes `control`, which its parent has already taken out of its lists. Outside any message it is deleted at
// once. Inside one it is first cut off from its window (its timers, ticks, focus, hover and caret are let go, and an
// inert parent and paint manager stand in for the real ones, so what it still does — a repaint request, a
// notification — reaches nothing) and deleted when the outermost message returns. Window thread.
void DeleteControl(MControl* control);

// Controls waiting for the outermost message to return (tests).
std::size_t ControlsAwaitingDeletion();

}  // namespace LumoUI
