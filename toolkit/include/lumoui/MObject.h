// MObject: the root of everything that can be the parent of controls.
#pragma once

#include "lumoui/Types.h"

namespace LumoUI {

class MControl;

// Holds nothing but its virtual table. The order of the virtual operations is part of the
// contract between the library and the program; new ones go at the end of a class.
class MObject {
 public:
  virtual ~MObject();
  // True when GetClassNameW() equals `name` exactly (case-sensitive); false for a null name.
  virtual int IsClass(const char* name);
  // The class name; null for MObject.
  virtual const char* GetClassNameW() const;
  virtual const char* GetObjectClass();
  virtual const char* BaseObjectClassName();
  // A notification from child `id` (code NOTIFY_...); returns 0 unless a subclass handles it.
  virtual LRESULT OnBaseMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam);
  // A child asks to be repainted in `rect` (window coordinates); `redraw` clears its cache.
  virtual LRESULT OnControlUpdate(CRect rect, int redraw, MControl* control);
};

}  // namespace LumoUI
