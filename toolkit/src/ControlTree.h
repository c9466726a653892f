// ControlTree: the lookup, removal and teardown shared by the two owners of child lists, a
// window's paint manager and a control (areas are drawn first, then controls; each list has a lock).
#pragma once

#include <mutex>
#include <vector>

#include "lumoui/MControl.h"

namespace LumoUI::ControlTree {

// One child list and the lock that guards it.
struct List {
  std::vector<MControl*>& controls;
  std::recursive_mutex& lock;
};

// Takes `child` out of `controls`, else out of `areas`; false when it is in neither.
// The child itself is left alone: the caller deletes it.
bool Detach(List controls, List areas, MControl* child);

// The control of `id` among the controls and then the areas, each searched depth first; null when none.
MControl* FindById(List controls, List areas, UINT id);

// Empties both lists; returns what they held, the controls before the areas (the deletion order).
std::vector<MControl*> TakeAll(List controls, List areas);

}  // namespace LumoUI::ControlTree
