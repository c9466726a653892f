// FocusOrder: the tab order of a window's top-level controls.
#pragma once

#include <vector>

namespace LumoUI {

class MControl;

// The control the focus moves to from `current` in `controls` (their order is the tab order):
// the next (or previous) visible, enabled tab stop, wrapping round; from no focus (or a focus not
// in the list) the first (or last) one. Null when there is none.
MControl* NextTabStop(const std::vector<MControl*>& controls, const MControl* current, bool backwards);

}  // namespace LumoUI
