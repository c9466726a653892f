// CSliderPicture: a picture whose content slides continuously in one direction while it runs.
#pragma once

#include "lumoui/MPicture.h"

namespace LumoUI {

// The direction the content of a CSliderPicture moves in.
enum SLIDER_MODE { SLIDER_LEFT = 0, SLIDER_RIGHT = 1, SLIDER_UP = 2, SLIDER_DOWN = 3 };

class CSliderPicture : public MPicture {
 public:
  CSliderPicture(const char* title, int visible, int enabled);

  void DrawControl(MCanvas& dc, CRect clip) override;
  int OnControlTimer() override;

  // Starts (run ≠ 0) or stops the sliding in `mode`; the picture moves one pixel per animation tick
  // and wraps round. Needs the window's animation ticks.
  void SetRun(int run, SLIDER_MODE mode);
  // Pixels the content has moved, 0 … picture size − 1 along the direction.
  int GetOffset() const { return m_offset; }

 protected:
  SLIDER_MODE m_mode = SLIDER_LEFT;
  int m_offset = 0;
  int m_ticking = 0;  // registered with the window's animation ticks
};

}  // namespace LumoUI
