// CHelpButton: a one-frame picture that shows its title as a tip while the pointer is over it.
#pragma once

#include "lumoui/MControlFont.h"

namespace LumoUI {

class CHelpButton : public MControlFont {
 public:
  CHelpButton(const char* title, int visible, int enabled);

  void DrawControl(MCanvas& dc, CRect clip) override;
  int OnControlMouseMove(UINT flags, CPoint point) override;

  // True while the pointer is over the button and its tip is up.
  bool IsTipShown() const { return m_tipShown; }

 protected:
  bool m_tipShown = false;
};

}  // namespace LumoUI
