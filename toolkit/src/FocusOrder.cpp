// FocusOrder: choosing the next tab stop.
#include "FocusOrder.h"

#include "lumoui/MControl.h"

namespace LumoUI {

MControl* NextTabStop(const std::vector<MControl*>& controls, const MControl* current, bool backwards) {
  auto focusable = [](MControl* c) { return c->IsVisible() && c->IsEnabled() && c->IsTabStop(); };
  const int n = static_cast<int>(controls.size());
  int cur = -1;
  for (int i = 0; i < n; ++i) {
    if (controls[i] == current) cur = i;
  }
  if (cur >= 0) {
    for (int k = 1; k < n; ++k) {
      int i = backwards ? cur - k : cur + k;
      if (i < 0 || i >= n) break;
      if (focusable(controls[i])) return controls[i];
    }
  }
  for (int k = 0; k < n; ++k) {
    int i = backwards ? n - 1 - k : k;
    if (focusable(controls[i])) return controls[i];
  }
  return nullptr;
}

}  // namespace LumoUI
