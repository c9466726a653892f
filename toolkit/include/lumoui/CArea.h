// CArea: a plain filled or faded rectangle, usually created as an area behind other controls.
#pragma once

#include "lumoui/MControl.h"

namespace LumoUI {

class CArea : public MControl {
 public:
  CArea(int visible, int enabled);

  void DrawControl(MCanvas& dc, CRect clip) override;

  // Fades the fill colour (COLORREF) from `startPercent` to `endPercent` transparency.
  void SetTransparent(int startPercent, int endPercent, COLORREF colour, int vertical = 1);
  void SetFrame(int width, Color colour, int reserved = 0);

 protected:
  COLORREF m_color = 0xFFFFFF;
  int m_startPercent = 80;
  int m_endPercent = 80;
  int m_vertical = 1;
  int m_frameWidth = 0;
  Color m_frameColor{0xFF050505};
};

}  // namespace LumoUI
