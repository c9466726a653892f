// CScrollHorizontal: the horizontal scroll bar of panels (image: 4 frames stacked vertically).
#pragma once

#include "lumoui/MScroll.h"

namespace LumoUI {

class CScrollHorizontal : public MScroll {
 public:
  CScrollHorizontal() : MScroll(false) {}
};

}  // namespace LumoUI
