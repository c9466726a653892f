// CColorSelect: a panel with a row of seven preset colour buttons that reports the one pressed.
#pragma once

#include "lumoui/MPanel.h"

namespace LumoUI {

class CColorButton;

class CColorSelect : public MPanel {
 public:
  explicit CColorSelect(int visible);

  void InitControl(PaintManager* manager) override;
  // A press of one of the buttons is reported as NOTIFY_COLOR (wParam index, lParam colour)
  // before the button's own notification goes on to the parent.
  LRESULT OnBaseMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) override;

  // Checks button `index` (0 … 6); -1 unchecks all; other values change nothing.
  void SetColorIndex(int index);
  // The colour of the checked button, 0 when none is checked.
  COLORREF GetSelectColor();
  // The preset colours are fixed: this does nothing.
  void SetSelectColor(COLORREF) {}

  static constexpr UINT kFirstId = 631;
  static constexpr int kCount = 7;

 private:
  CColorButton* Button(int index);
};

}  // namespace LumoUI
