// CScrollVertical: the vertical scroll bar of panels (image: 4 frames side by side).
#pragma once

#include "lumoui/MScroll.h"

namespace LumoUI {

class CScrollVertical : public MScroll {
 public:
  CScrollVertical() : MScroll(true) {}
};

}  // namespace LumoUI
