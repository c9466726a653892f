// MTabLayout: the page container of a tab control; transparent where it holds no control.
#pragma once

#include "lumoui/MPanel.h"

namespace LumoUI {

// Draws only its children, lets timer ticks reach them, and takes the pointer only where one of
// its children lies, so that empty parts of a page fall through to what is below.
class MTabLayout : public MPanel {
 public:
  explicit MTabLayout(int visible = 1);

  int OnCheckMouseResponse(UINT flags, CPoint point) override;
  int PtInRect(CPoint point) override;
};

}  // namespace LumoUI
