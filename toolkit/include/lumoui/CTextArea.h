// CTextArea: a filled, framed or faded rectangle, as CArea draws it, with its title on top.
#pragma once

#include "lumoui/MControlFont.h"

namespace LumoUI {

class CTextArea : public MControlFont {
 public:
  CTextArea(const char* title, int visible, int enabled);

  void DrawControl(MCanvas& dc, CRect clip) override;

  // Fades the fill colour (COLORREF) from `startPercent` to `endPercent` transparency.
  void SetTransparent(int startPercent, int endPercent, COLORREF colour, int vertical = 1);
  void SetFrame(int width, Color colour, int reserved = 0);

 protected:
  COLORREF m_color = 0xFFFFFF;
  int m_startPercent = 80;
  int m_endPercent = 80;
  int m_vertical = 1;
  int m_frameWidthPx = 0;
  Color m_frameColor{0xFF050505};
};

}  // namespace LumoUI
