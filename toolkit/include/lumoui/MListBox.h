// MListBox: the older list: rows of 30 pixels, a press reports the row under the pointer.
#pragma once

#include "lumoui/DListBox.h"

namespace LumoUI {

// The rows, drawing, scrolling and editor of DListBox with other notifications: NOTIFY_LBUTTONDOWN
// on a press (wParam = the row under the pointer, -1 off the rows), NOTIFY_DBLCLK on a double click
// (wParam = the selected row), NOTIFY_RBUTTONUP on a right release over a row and NOTIFY_EDITEND.
class MListBox : public DListBox {
 public:
  MListBox();

  int OnControlLButtonDown(UINT flags, CPoint point) override;
  int OnControlLButtonUp(UINT flags, CPoint point) override;
  int OnControlLButtonDblClk(UINT flags, CPoint point) override;
  int OnControlRButtonUp(UINT flags, CPoint point) override;
  // The edit-frame image is not used by this list; 0.
  int SetEditImage(const char* file, int count);
};

}  // namespace LumoUI
