// MButton: a push button drawn from a 4-state strip (normal, hover, pressed, disabled) with text.
#pragma once

#include "lumoui/MControlFont.h"

namespace LumoUI {

class MButton : public MControlFont {
 public:
  MButton(const char* title, int visible, int enabled);

  void DrawControl(MCanvas& dc, CRect clip) override;
  void SetControlEnabled(int enabled) override;
  int OnControlMouseMove(UINT flags, CPoint point) override;
  int OnControlLButtonDown(UINT flags, CPoint point) override;
  int OnControlLButtonUp(UINT flags, CPoint point) override;
  int OnControlKeyDown(UINT vk, UINT repeat, UINT modifiers) override;

  void SetFrameSize(int corner);
  void SetTextRect(CRect rect);
  int GetState() const { return m_state; }

 protected:
  void SetState(int state);
  // Renders every state into the memory bitmap, side by side.
  virtual void RenderStates(cairo_t* cr, int frameW, int frameH);

  int m_state = 0;  // 0 normal, 1 hover, 2 pressed, 3 disabled
  int m_frameSize = 10;
  CRect m_textRect;
};

}  // namespace LumoUI
