// CColorButton: a colour swatch that behaves as a radio button among the buttons of its named group.
#pragma once

#include "lumoui/MControlFont.h"

namespace LumoUI {

class CColorButton : public MControlFont {
 public:
  CColorButton(int visible, int enabled);

  const char* GetClassNameW() const override { return "ColorButton"; }
  void DrawControl(MCanvas& dc, CRect clip) override;
  void SetControlEnabled(int enabled) override;
  int OnControlMouseMove(UINT flags, CPoint point) override;
  int OnControlLButtonDown(UINT flags, CPoint point) override;
  int OnControlLButtonUp(UINT flags, CPoint point) override;

  // Stores the swatch colour (COLORREF) and repaints when it differs.
  void SetColor(COLORREF colour);
  COLORREF GetColor() const { return m_colour; }
  // Checks (non-zero) or unchecks the button; a newly checked button unchecks the rest of its
  // group. A disabled button changes nothing. Returns the checked value afterwards.
  int SetCheck(int check);
  int GetCheck() const { return m_checked; }
  // Sets the checked value and its state without touching the group, also when disabled.
  void SetControlCheck(int check);
  // Unchecks every other visible, enabled colour button of the same group under the same parent;
  // returns how many it unchecked.
  int ResetGroupCheck();
  void SetGroupName(const char* name) { m_group = name ? name : ""; }
  CString GetGroupName() const { return m_group; }
  void SetVisibleBorder(bool border);
  int GetState() const { return m_state; }

 private:
  void SetState(int state);

  int m_state = 0;  // 0 normal, 1 hover, 2 pressed, 3 disabled
  COLORREF m_colour = 0xFFFFFF;
  int m_checked = 0;
  bool m_border = false;
  CString m_group;
};

}  // namespace LumoUI
