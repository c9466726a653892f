// MAirBladder: the balloon tip: a few lines of text in a rounded bubble with an arrow towards a point.
#pragma once

#include <memory>

#include "lumoui/MImage.h"
#include "lumoui/MWindow.h"
#include "lumoui/PaintManager.h"

namespace LumoUI {

// Where the balloon goes relative to its point: below it with the arrow at the left, centre or
// right (the point being a control's bottom-left, bottom-centre or bottom-right corner), above it,
// or below it centred and without the hiding timer.
enum AIRBLADDER_TYPE : int {
  AIRBLADDER_LEFT = 0,
  AIRBLADDER_CENTER = 1,
  AIRBLADDER_RIGHT = 2,
  AIRBLADDER_ABOVE = 3,
  AIRBLADDER_STAY = 4,
};
// The side a button's balloon goes to: none, right of the button or left of it. The balloon
// window stores the mode it was given and draws alike for every mode.
enum AIRBLADDER_MODE : int { AIRBLADDER_MODE_NONE = 0, AIRBLADDER_MODE_RIGHT = 1, AIRBLADDER_MODE_LEFT = 2 };

// A topmost window that never takes the focus. It hides itself after the hide delay (5 s) unless
// its type is AIRBLADDER_STAY. Window thread only.
class MAirBladder : public MWindow {
 public:
  MAirBladder();
  ~MAirBladder() override;

  // Makes the (hidden) balloon window, owned by `owner`. Returns 1, 0 when no window can be made.
  int Create(HWND owner);
  // Shows `text` (line feeds separate lines) by `point` (screen). Does nothing and returns 0 while
  // the balloon shows the same text, point, type and mode (the hide timer keeps running); otherwise
  // fits, places and shows the balloon, restarts the hide timer and returns 1. Empty text hides it.
  int SetAirBladderMsg(const CString& text, CPoint point, AIRBLADDER_TYPE type, AIRBLADDER_MODE mode);
  void HideBalloon();
  // Skin images; a missing file leaves the drawn default (0).
  int LoadBKImage(const CString& file);
  int LoadArrowLImage(const CString& file);
  int LoadArrowRImage(const CString& file);
  int LoadArrowTImage(const CString& file);
  void SetBackMode(enumBackMode mode, int corner);
  void SetHideDelay(UINT ms) { m_hideDelayMs = ms; }
  CString GetText() const { return m_text; }
  int GetLineCount() const { return m_lines; }
  AIRBLADDER_TYPE GetType() const { return m_type; }

  LRESULT OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

  static constexpr UINT kHideTimer = 10;

 private:
  void Draw(cairo_t* cr, int width, int height);
  int ArrowHeight() const;

  CString m_text;
  CPoint m_point{-1, -1};
  AIRBLADDER_TYPE m_type = AIRBLADDER_LEFT;
  AIRBLADDER_MODE m_mode = AIRBLADDER_MODE_NONE;
  bool m_shown = false;
  std::unique_ptr<MImage> m_back;
  std::unique_ptr<MImage> m_arrowLeft;
  std::unique_ptr<MImage> m_arrowRight;
  std::unique_ptr<MImage> m_arrowTop;
  enumBackMode m_backMode = BACK_MODE_FRAME;
  int m_corner = 6;
  int m_lines = 0;
  int m_textHeight = 18;
  int m_arrowX = 0;  // centre of the arrow, client x
  UINT m_hideDelayMs = 5000;
};

}  // namespace LumoUI
