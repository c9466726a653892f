// CKeyboardTips: the key tip of the keyboard picture: three centred lines in a small rounded window.
#pragma once

#include <memory>

#include "lumoui/MImage.h"
#include "lumoui/MWindow.h"

namespace LumoUI {

// A topmost window that never takes the focus, 190 x 100 pixels, placed with its bottom centre
// on the anchor point (the top centre of a key). Line 1 is a grey caption, line 2 white, line 3
// white and larger. Window thread only.
class CKeyboardTips : public MWindow {
 public:
  static constexpr int kWidth = 190;
  static constexpr int kHeight = 100;

  CKeyboardTips();
  ~CKeyboardTips() override;

  // Makes the hidden tip window owned by `owner`; 1, or 0 when no window can be made.
  int Create(HWND owner);
  // Sets the lines, places the tip above `anchor` (screen) and shows it without taking the focus.
  void ShowTips(const CString& line1, const CString& line2, const CString& line3, CPoint anchor);
  void HideTips();
  // The background (nine-grid, corner 6); a missing file keeps the drawn one (0).
  int LoadBKImage(const CString& file);
  CString GetLine(int index) const { return index >= 0 && index < 3 ? m_lines[index] : CString(); }

  LRESULT OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  void Draw(cairo_t* cr, int width, int height);

  CString m_lines[3];
  CPoint m_anchor;
  std::unique_ptr<MImage> m_back;
};

}  // namespace LumoUI
