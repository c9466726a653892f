// The class-name factory through which windows and panels create controls.
#pragma once

#include <vector>

#include "lumoui/MControl.h"

namespace LumoUI {

// Where a created control goes: the areas list (drawn first, behind) or the controls list.
enum ControlKind : UINT { CONTROL_KIND_AREA = 0, CONTROL_KIND_CONTROL = 1 };

// Which factory knows a class: the window's, the panel's, or both.
constexpr unsigned FACTORY_WINDOW = 1;
constexpr unsigned FACTORY_PANEL = 2;

// The arguments a maker receives. The title is given to classes whose constructor takes one; the
// others ignore it. Makers map visible and enabled as their class wants (MText is always disabled,
// panels take only visible).
struct ControlArgs {
  UINT id = 0;
  CRect rect;
  const char* title = "";
  int visible = 1;
  int enabled = 1;
};

using ControlMaker = MControl* (*)(const ControlArgs& args);

class ControlFactory {
 public:
  // Adds a class. Returns false (and changes nothing) for an empty name or a name already known.
  static bool Register(const char* className, unsigned factories, ControlMaker maker);
  // True when `factory` (FACTORY_WINDOW or FACTORY_PANEL) knows the class.
  static bool IsKnown(const char* className, unsigned factory);
  // Every known class name, in registration order.
  static std::vector<CString> ClassNames();
  // Constructs the control, sets its id, rectangle, parent and manager and calls InitControl.
  // The caller appends it to its list. Null for an empty or unknown name (exact, case-sensitive).
  static MControl* Create(unsigned factory, MObject* parent, PaintManager* manager, const char* className, UINT id,
                          CRect rect, const char* title, int visible, int enabled);
};

// Registers a control class beside its definition:
//   LUMO_REGISTER_CONTROL(MButton, FACTORY_WINDOW | FACTORY_PANEL,
//                         [](const ControlArgs& a) -> MControl* { return new MButton(a.title, a.visible, a.enabled); })
#define LUMO_REGISTER_CONTROL(Class, Factories, Maker)                  \
  namespace {                                                           \
  [[maybe_unused]] const bool lumo_registered_##Class =                 \
      ::LumoUI::ControlFactory::Register(#Class, (Factories), (Maker)); \
  }

}  // namespace LumoUI
