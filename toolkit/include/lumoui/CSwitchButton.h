// CSwitchButton: an on/off switch drawn from two state strips, one for each position.
#pragma once

#include "lumoui/MControlFont.h"

namespace LumoUI {

class CSwitchButton : public MControlFont {
 public:
  CSwitchButton(const char* title, int visible, int enabled);

  void DrawControl(MCanvas& dc, CRect clip) override;
  void SetControlEnabled(int enabled) override;
  int OnControlMouseMove(UINT flags, CPoint point) override;
  int OnControlLButtonDown(UINT flags, CPoint point) override;
  int OnControlLButtonUp(UINT flags, CPoint point) override;
  int OnControlKeyDown(UINT vk, UINT repeat, UINT modifiers) override;

  using MControlFont::SetImage;
  // Loads the strips of the on and off positions (`count` state frames each) from the skin folder.
  // Returns 1 when both load; a strip that fails to load is left out of the drawing.
  int SetImage(const char* onFile, const char* offFile, int count);
  int GetCheck() const { return m_on; }
  // Sets the position without notifying; returns it.
  int SetCheck(int on);
  // 0 normal, 1 hover, 2 pressed, 3 disabled (within the strip of the current position).
  int GetState() const { return m_state; }

 protected:
  void SetState(int state);
  void Toggle();

  int m_state = 0;
  int m_on = 0;
  const ImgResInfo* m_onImage = nullptr;   // owned by the manager's image cache
  const ImgResInfo* m_offImage = nullptr;  // owned by the manager's image cache
};

}  // namespace LumoUI
