// CCheckButton: a check box drawn from an 8-frame strip (four states, unchecked then checked).
#pragma once

#include "lumoui/MControlFont.h"

namespace LumoUI {

class CCheckButton : public MControlFont {
 public:
  CCheckButton(const char* title, int visible, int enabled);

  void DrawControl(MCanvas& dc, CRect clip) override;
  void SetControlEnabled(int enabled) override;
  int OnControlMouseMove(UINT flags, CPoint point) override;
  int OnControlLButtonDown(UINT flags, CPoint point) override;
  int OnControlLButtonUp(UINT flags, CPoint point) override;
  int OnControlKeyDown(UINT vk, UINT repeat, UINT modifiers) override;

  int GetCheck() const { return m_check; }
  // Sets the check without notifying; does nothing while disabled. Returns the check.
  virtual int SetCheck(int check);
  // Frame shown: 0 normal, 1 hover, 2 pressed, 3 disabled, 4–7 the same while checked.
  int GetState() const { return m_state; }

 protected:
  // The frame for a plain state (0–3) in the current check.
  int Frame(int plain) const { return m_check ? plain + 4 : plain; }
  void SetState(int state);
  // What a completed click (release inside after a press inside) and a key press do.
  virtual void OnClicked();
  virtual void OnKeyPressed();
  // Where frame k's title goes inside a frame of w x h whose image is `imageW` wide.
  virtual CRect TitleBox(int frameX, int w, int h, int imageW, CSize text) const;

  int m_state = 0;
  int m_check = 0;
  int m_pressed = 0;
  int m_reserved = 1;
};

}  // namespace LumoUI
