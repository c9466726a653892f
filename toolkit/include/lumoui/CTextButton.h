// CTextButton: a push button that is only its title, in one colour per state.
#pragma once

#include "lumoui/MControlFont.h"

namespace LumoUI {

class CTextButton : public MControlFont {
 public:
  CTextButton(const char* title, int visible, int enabled);

  void DrawControl(MCanvas& dc, CRect clip) override;
  void SetControlEnabled(int enabled) override;
  int OnControlMouseMove(UINT flags, CPoint point) override;
  int OnControlLButtonDown(UINT flags, CPoint point) override;
  int OnControlLButtonUp(UINT flags, CPoint point) override;
  int OnControlKeyDown(UINT vk, UINT repeat, UINT modifiers) override;

  // The title colours of the normal, hover, pressed and disabled states; repaints.
  void SetTextButtonColor(Color normal, Color hover, Color pressed, Color disabled);
  // 0 normal, 1 hover, 2 pressed, 3 disabled.
  int GetState() const { return m_state; }

 protected:
  void SetState(int state);

  int m_state = 0;
  Color m_colors[4] = {Color(0xFECCCCCC), Color(0xFEFEDB00), Color(0xFEA0A0A0), Color(0xFE808080)};
};

}  // namespace LumoUI
