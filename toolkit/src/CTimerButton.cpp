// CTimerButton: nine-grid state frames, a countdown title and the click when the countdown ends.
#include "lumoui/CTimerButton.h"

#include <cstdio>

#include "PressKeys.h"
#include "StateFrames.h"
#include "lumoui/ControlFactory.h"
#include "lumoui/MTextLayout.h"
#include "lumoui/Notify.h"

namespace LumoUI {

LUMO_REGISTER_CONTROL(CTimerButton, FACTORY_WINDOW | FACTORY_PANEL,
                      [](const ControlArgs& a) -> MControl* { return new CTimerButton(a.title, a.visible, a.enabled); })

CTimerButton::CTimerButton(const char* title, int visible, int enabled) : MControlFont(title) {
  m_visible = visible ? 1 : 0;
  m_enabled = enabled ? 1 : 0;
  m_state = m_enabled ? 0 : 3;
  m_hAlign = ALIGN_CENTER;
}

void CTimerButton::SetRun(int run) {
  if (run && !m_enabled) return;
  m_running = run ? 1 : 0;
  if (m_running) {
    m_startMs = MonotonicMs();
    if (!m_ticking && AddMTimer()) m_ticking = 1;
  }
  SetRunTimer(m_running);
  m_shownSeconds = GetRemainingSeconds();
  UpdateControl(1, 0);
}

int CTimerButton::GetRemainingSeconds() const {
  if (!m_running) return 0;
  long long left = m_countdownMs - (MonotonicMs() - m_startMs);
  if (left <= 0) return 0;
  return static_cast<int>((left + 999) / 1000);
}

CString CTimerButton::GetShownTitle() const {
  CString title = const_cast<CTimerButton*>(this)->GetControlTitle();
  if (!m_running) return title;
  char suffix[24];
  std::snprintf(suffix, sizeof suffix, "(%ds)", GetRemainingSeconds());
  return title + suffix;
}

void CTimerButton::Stop() {
  m_running = 0;
  SetRunTimer(0);
}

void CTimerButton::Finish() {
  Stop();
  m_shownSeconds = 0;
  UpdateControl(1, 0);
  SendMessageW(NOTIFY_CLICK, 0, 0);
}

int CTimerButton::OnControlTimer() {
  if (!m_running) return 0;
  if (MonotonicMs() - m_startMs >= m_countdownMs) {
    Finish();
    return 1;
  }
  int seconds = GetRemainingSeconds();
  if (seconds != m_shownSeconds) {
    m_shownSeconds = seconds;
    UpdateControl(1, 0);  // the title changed in every frame
  }
  return 1;
}

void CTimerButton::SetFrameSize(int corner) {
  m_frameSize = corner;
  UpdateControl(1, 0);
}

void CTimerButton::SetState(int state) {
  if (state == m_state) return;
  m_state = state;
  UpdateControl(0, 0);
}

void CTimerButton::SetControlEnabled(int enabled) {
  m_enabled = enabled;
  m_state = enabled ? 0 : 3;
}

int CTimerButton::OnControlMouseMove(UINT, CPoint point) {
  if (!m_enabled) return 0;
  bool inside = m_rect.PtInRect(point);
  if (m_state != 2) SetState(inside ? 1 : 0);
  return inside ? 1 : 0;
}

int CTimerButton::OnControlLButtonDown(UINT, CPoint point) {
  if (!m_enabled || !m_rect.PtInRect(point)) return 0;
  SetState(2);
  SendMessageW(NOTIFY_LBUTTONDOWN, 0, 0);
  return 1;
}

int CTimerButton::OnControlLButtonUp(UINT, CPoint point) {
  if (!m_enabled) return 0;
  bool wasPressed = m_state == 2;
  bool inside = m_rect.PtInRect(point);
  SetState(inside ? 1 : 0);
  if (inside && wasPressed) {
    // A click ends a running countdown early.
    if (m_running) {
      Stop();
      UpdateControl(1, 0);
    }
    SendMessageW(NOTIFY_CLICK, 0, 0);
  }
  return 1;
}

int CTimerButton::OnControlKeyDown(UINT vk, UINT repeat, UINT modifiers) {
  if (MControlFont::OnControlKeyDown(vk, repeat, modifiers)) return 1;
  if (!m_enabled || !m_focused || !IsPressKey(vk, modifiers)) return 0;
  SendMessageW(NOTIFY_LBUTTONDOWN, 0, 0);
  if (m_running) {
    Stop();
    UpdateControl(1, 0);
  }
  SendMessageW(NOTIFY_CLICK, 0, 0);
  return 1;
}

void CTimerButton::DrawControl(MCanvas& dc, CRect) {
  int w = m_rect.Width(), h = m_rect.Height();
  if (w <= 0 || h <= 0) return;
  if (!m_update || !GetMemBitmap()) {
    cairo_surface_t* mem = UpdateMemDC(dc, w * 4, h);
    cairo_t* cr = cairo_create(mem);
    DrawNineGridFrames(cr, m_manager, m_image, 4, w, h, m_frameSize);
    CString title = GetShownTitle();
    if (!title.empty()) {
      TextFormat format;
      format.hAlign = ALIGN_CENTER;
      format.vAlign = VALIGN_CENTER;
      MTextLayout text(GetFontSpec(), title, format, w);
      for (int k = 0; k < 4; ++k) {
        CRect box(k * w, 0, (k + 1) * w, h);
        if (k == 2) box.OffsetRect(1, 1);
        text.Draw(cr, k == 3 ? Color(0xFF808080) : m_textColor, box);
      }
    }
    cairo_destroy(cr);
  }
  BlitMemDC(dc, m_state * w, 0);
}

}  // namespace LumoUI
