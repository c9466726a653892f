// PushInput: the pointer input that four-state push buttons share (normal 0, hover 1, pressed 2,
// disabled 3): the hover frame follows the pointer, a press inside reports NOTIFY_LBUTTONDOWN and a
// release inside after a press inside reports NOTIFY_CLICK.
#pragma once

#include <functional>

#include "lumoui/MControl.h"
#include "lumoui/Notify.h"

namespace LumoUI::PushInput {

// `state` is the button's frame now; `set` changes it (and repaints). Each returns what the
// control's hook returns.
inline int Move(MControl& button, int state, CPoint point, const std::function<void(int)>& set) {
  if (!button.IsEnabled()) return 0;
  const bool inside = button.GetRect().PtInRect(point);
  if (state != 2) set(inside ? 1 : 0);
  return inside ? 1 : 0;
}

inline int Down(MControl& button, CPoint point, const std::function<void(int)>& set) {
  if (!button.IsEnabled() || !button.GetRect().PtInRect(point)) return 0;
  set(2);
  button.SendMessageW(NOTIFY_LBUTTONDOWN, 0, 0);
  return 1;
}

inline int Up(MControl& button, int state, CPoint point, const std::function<void(int)>& set) {
  if (!button.IsEnabled()) return 0;
  const bool inside = button.GetRect().PtInRect(point);
  set(inside ? 1 : 0);
  if (inside && state == 2) button.SendMessageW(NOTIFY_CLICK, 0, 0);
  return 1;
}

}  // namespace LumoUI::PushInput
