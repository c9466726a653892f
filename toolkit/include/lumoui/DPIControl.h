// DPIControl: one resolution value with a colour swatch, checked like a radio button within its named group.
#pragma once

#include "lumoui/MPanel.h"

namespace LumoUI {

class DPIControl : public MPanel {
 public:
  explicit DPIControl(int visible = 1);
  const char* GetClassNameW() const override;

  void SetDPIValue(int value);
  int GetDPIValue() const { return m_value; }
  void SetColor(COLORREF colour);
  COLORREF GetColor() const { return m_colour; }
  // Checking one control unchecks the other DPIControls of its group among its siblings.
  void SetCheck(int checked);
  int GetCheck() const { return m_checked; }
  void SetGroupName(const CString& name) { m_group = name; }
  CString GetGroupName() const { return m_group; }
  // Unchecks every control of this group among the siblings, this one included.
  void ResetGroupCheck();

  void DrawControl(MCanvas& dc, CRect clip) override;
  int OnControlMouseMove(UINT flags, CPoint point) override;
  int OnControlLButtonDown(UINT flags, CPoint point) override;
  int OnControlLButtonUp(UINT flags, CPoint point) override;

 private:
  std::vector<DPIControl*> GroupMembers();

  int m_value = 0;
  COLORREF m_colour = RGB(255, 0, 0);
  int m_checked = 0;
  CString m_group;
};

}  // namespace LumoUI
