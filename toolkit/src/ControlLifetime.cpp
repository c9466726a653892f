// Deferred deletion of controls: see ControlLifetime.h.
#include "ControlLifetime.h"

#include <vector>

#include "lumoui/MControl.h"
#include "lumoui/PaintManager.h"

namespace LumoUI {

namespace {

thread_local int t_depth = 0;
thread_local std::vector<MControl*> t_waiting;

// Stand-ins for the parent and the paint manager of a control cut off from its window: a parent that takes no
// notification and no repaint request, and a manager attached to no window (its timers never start, its repaints
// go nowhere). Never destroyed: a waiting control may outlive any other object.
MObject& InertParent() {
  static MObject* parent = new MObject();
  return *parent;
}

PaintManager& InertManager() {
  static PaintManager* manager = new PaintManager();
  return *manager;
}

void CutOff(MControl* control, PaintManager& inert) {
  PaintManager* manager = control->GetManager();
  if (manager && manager != &inert) {
    manager->DeleteFSTimer(control);
    manager->KillTimer(control);
    manager->ForgetControl(control);
  }
  control->SetManager(&inert);
  for (MControl* child : control->GetControls()) CutOff(child, inert);
  for (MControl* child : control->GetAreas()) CutOff(child, inert);
}

}  // namespace

DispatchScope::DispatchScope() { ++t_depth; }

DispatchScope::~DispatchScope() {
  if (--t_depth > 0) return;
  // Deleting one may delete its children; those go at once (the depth is 0 now).
  while (!t_waiting.empty()) {
    std::vector<MControl*> batch;
    batch.swap(t_waiting);
    for (MControl* c : batch) delete c;
  }
}

void DeleteControl(MControl* control) {
  if (!control) return;
  if (t_depth == 0) {
    delete control;
    return;
  }
  CutOff(control, InertManager());
  control->SetParent(&InertParent());
  t_waiting.push_back(control);
}

std::size_t ControlsAwaitingDeletion() { return t_waiting.size(); }

}  // namespace LumoUI
