// CColorCombo: a colour swatch with a drop-down arrow; the owner opens its own chooser on a press.
#pragma once

#include "lumoui/MControlFont.h"

namespace LumoUI {

// Not created by the class-name factory: the program constructs it and adds it to a panel.
class CColorCombo : public MControlFont {
 public:
  CColorCombo(int visible, int enabled);

  void DrawControl(MCanvas& dc, CRect clip) override;
  void SetControlEnabled(int enabled) override;
  int OnControlMouseMove(UINT flags, CPoint point) override;
  int OnControlLButtonDown(UINT flags, CPoint point) override;
  int OnControlLButtonUp(UINT flags, CPoint point) override;

  // Stores the swatch colour (COLORREF) and repaints when it differs.
  void SetColor(COLORREF colour);
  COLORREF GetColor() const { return m_colour; }
  int GetState() const { return m_state; }

 private:
  void SetState(int state);

  int m_state = 0;  // 0 normal, 1 hover, 2 pressed, 3 disabled
  COLORREF m_colour = 0xFFFFFF;
};

}  // namespace LumoUI
