// Tooltip: arming, showing and hiding the tip window of a toolkit window.
#include "Tooltip.h"

#include "WindowHandle.h"
#include "lumoui/PaintManager.h"

namespace LumoUI {

namespace {

// The tip appears below and to the right of the pointer.
CPoint TipPosition(const WindowHandle& window, CPoint pointer) {
  return CPoint(window.rect.left + pointer.x + 12, window.rect.top + pointer.y + 20);
}

}  // namespace

void Tooltip::Set(WindowHandle* window, const CString& text, CPoint pointer) {
  if (text.empty()) {
    Clear(window);
    return;
  }
  m_pending = text;
  if (m_shown) {
    // Moving from one tipped control to another: the tip follows at once.
    m_text = text;
    if (window && window->native) window->native->ShowTooltip(text, TipPosition(*window, pointer));
    return;
  }
  if (window) window->SetTimer(TIMER_TOOLTIP, kHoverTimeMs);
}

void Tooltip::Clear(WindowHandle* window) {
  m_owner = 0;
  m_pending.clear();
  if (window) window->KillTimer(TIMER_TOOLTIP);
  if (m_shown) {
    m_shown = false;
    m_text.clear();
    if (window) {
      window->tooltipText.clear();
      if (window->native) window->native->HideTooltip();
    }
  }
}

void Tooltip::OnHoverTimer(WindowHandle& window, CPoint pointer) {
  window.KillTimer(TIMER_TOOLTIP);
  if (m_pending.empty()) return;
  m_shown = true;
  m_text = m_pending;
  window.tooltipText = m_text;
  if (window.native) window.native->ShowTooltip(m_text, TipPosition(window, pointer));
}

}  // namespace LumoUI
