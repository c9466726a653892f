// Overlay: showing, advancing, fading and drawing a window's message and progress box.
#include "Overlay.h"

#include <algorithm>

#include "WindowHandle.h"
#include "lumoui/MRender.h"

namespace LumoUI {

namespace {

constexpr UINT kHoldMs = 3000;
constexpr UINT kFadeStepMs = 50;
constexpr UINT kProgressStepMs = 10;

}  // namespace

CRect Overlay::ShowMessage(WindowHandle& window, const CString& text, CRect rect, MsgLevel level, int messageOffset) {
  window.KillTimer(TIMER_MESSAGE_HOLD);
  window.KillTimer(TIMER_MESSAGE_FADE);
  m_alpha = 255;
  m_text = text;
  m_level = level;
  if (rect.IsRectEmpty()) {
    int w = window.rect.Width(), h = window.rect.Height();
    rect = CRect((w - 200) / 2, h - 2 - 58, (w - 200) / 2 + 200, h - 2);
    rect.OffsetRect(0, messageOffset);
  }
  CRect old = m_rect;
  m_rect = rect;
  m_progressTarget = -1;
  m_progress = 0;
  window.SetTimer(TIMER_MESSAGE_HOLD, kHoldMs);
  return old;
}

bool Overlay::ShowProgress(WindowHandle& window, int percent, const CString& text, CRect rect) {
  if (percent == m_progressTarget) return false;
  if (percent < 5) window.KillTimer(TIMER_MESSAGE_FADE);
  m_alpha = 255;
  m_text = text;
  if (rect.IsRectEmpty()) rect = CRect(0, window.rect.Height() - 60, window.rect.Width(), window.rect.Height() - 2);
  m_rect = rect;
  if (m_progressTarget < 0) m_progress = 0;
  m_progressTarget = percent;
  if (m_progressTarget - m_progress < 6) {
    m_progress = m_progressTarget;
    if (m_progress >= 100) window.SetTimer(TIMER_MESSAGE_FADE, kFadeStepMs);
  } else {
    window.SetTimer(TIMER_PROGRESS, kProgressStepMs);
  }
  return true;
}

Overlay::TimerResult Overlay::OnTimer(WindowHandle& window, UINT id) {
  switch (id) {
    case TIMER_MESSAGE_HOLD:
      window.KillTimer(TIMER_MESSAGE_HOLD);
      window.SetTimer(TIMER_MESSAGE_FADE, kFadeStepMs);
      return TimerResult::Waited;
    case TIMER_MESSAGE_FADE:
      m_alpha -= 10;
      if (m_alpha < 20) {
        window.KillTimer(TIMER_MESSAGE_FADE);
        m_alpha = 0;
        m_text.clear();
        m_progressTarget = -1;
      }
      return TimerResult::Changed;
    case TIMER_PROGRESS:
      m_progress = std::min(m_progress + 2, m_progressTarget);
      if (m_progress >= m_progressTarget) {
        window.KillTimer(TIMER_PROGRESS);
        if (m_progress >= 100) window.SetTimer(TIMER_MESSAGE_FADE, kFadeStepMs);
      }
      return TimerResult::Changed;
    default:
      return TimerResult::NotOverlay;
  }
}

void Overlay::Draw(cairo_t* cr, const CString& family) const {
  int a = std::clamp(m_alpha, 0, 255);
  CRect r = m_rect;
  MRender::DrawColor(cr, r, Color(a, 0xE6, 0xE6, 0xE6));
  CRect inner = r;
  inner.DeflateRect(2, 2);
  MRender::DrawColor(cr, inner, Color(a, 0xFE, 0xFE, 0xFE));
  FontSpec font;
  font.family = family;
  font.sizePx = 12;
  TextFormat f;
  f.vAlign = VALIGN_CENTER;
  if (m_progressTarget < 0) {
    MRender::DrawString(cr, m_text, font, Color(a, 5, 5, 5), CRect(r.left + 5, r.top + 5, r.left + 195, r.top + 55), f);
    return;
  }
  f.hAlign = ALIGN_CENTER;
  int mid = r.top + (r.Height() - 30) / 2;
  MRender::DrawString(cr, m_text, font, Color(a, 5, 5, 5), CRect(r.left, mid - 8, r.right, mid + 22), f);
  MRender::DrawColor(cr, CRect(r.left + 10, r.bottom - 15, r.right - 10, r.bottom - 14), Color(0xC8C8C8C8));
  int barW = (r.Width() - 20) * std::clamp(m_progress, 0, 100) / 100;
  MRender::DrawColor(cr, CRect(r.left + 10, r.bottom - 16 - 3, r.left + 10 + barW, r.bottom - 16), Color(0xFEFFE100));
}

}  // namespace LumoUI
