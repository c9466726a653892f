// Overlay: the message or progress box a window shows over its controls, held for a while and
// then faded out.
#pragma once

#include <cairo.h>

#include "lumoui/PaintManager.h"

namespace LumoUI {

class WindowHandle;

// Window thread. The overlay drives its own window timers (TIMER_MESSAGE_HOLD, _FADE,
// TIMER_PROGRESS) but does not repaint: the caller invalidates Rect() and any rect a call returns.
class Overlay {
 public:
  // Shows `text` (in `rect`, or a 200 × 58 box centred at the bottom moved down by
  // `messageOffset`) for three seconds before it fades. Returns the rect it replaced.
  CRect ShowMessage(WindowHandle& window, const CString& text, CRect rect, MsgLevel level, int messageOffset);
  // Shows `text` over a bar that runs up to `percent` (in `rect`, or along the bottom); at 100 the
  // box fades. False when `percent` is already the target.
  bool ShowProgress(WindowHandle& window, int percent, const CString& text, CRect rect);
  // What a timer did to the overlay.
  enum class TimerResult { NotOverlay, Waited, Changed };
  // A timer fired: advances the hold, the fade or the bar. Changed means Rect() needs a repaint.
  TimerResult OnTimer(WindowHandle& window, UINT id);
  // Draws the box in `family` when it is visible.
  void Draw(cairo_t* cr, const CString& family) const;
  bool IsVisible() const { return m_alpha > 10 && !m_text.empty(); }

  int Alpha() const { return m_alpha; }
  const CRect& Rect() const { return m_rect; }

 private:
  CString m_text;
  MsgLevel m_level = MSG_LEVEL_INFO;
  int m_alpha = 0;
  int m_progress = 0;
  int m_progressTarget = -1;  // -1: a message, no bar
  CRect m_rect;
};

}  // namespace LumoUI
