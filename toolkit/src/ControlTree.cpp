// ControlTree: lookup, removal and teardown of a window's or a control's child lists.
#include "ControlTree.h"

#include <algorithm>

namespace LumoUI::ControlTree {

namespace {

bool EraseFrom(List list, MControl* child) {
  std::lock_guard<std::recursive_mutex> l(list.lock);
  auto it = std::find(list.controls.begin(), list.controls.end(), child);
  if (it == list.controls.end()) return false;
  list.controls.erase(it);
  return true;
}

MControl* FindIn(List list, UINT id) {
  std::lock_guard<std::recursive_mutex> l(list.lock);
  for (MControl* c : list.controls) {
    if (c->GetControlID() == id) return c;
    if (MControl* found = c->GetControl(id)) return found;
  }
  return nullptr;
}

std::vector<MControl*> Take(List list) {
  std::vector<MControl*> out;
  std::lock_guard<std::recursive_mutex> l(list.lock);
  out.swap(list.controls);
  return out;
}

}  // namespace

bool Detach(List controls, List areas, MControl* child) {
  if (!child) return false;
  return EraseFrom(controls, child) || EraseFrom(areas, child);
}

MControl* FindById(List controls, List areas, UINT id) {
  if (MControl* found = FindIn(controls, id)) return found;
  return FindIn(areas, id);
}

std::vector<MControl*> TakeAll(List controls, List areas) {
  std::vector<MControl*> out = Take(controls);
  std::vector<MControl*> rest = Take(areas);
  out.insert(out.end(), rest.begin(), rest.end());
  return out;
}

}  // namespace LumoUI::ControlTree
