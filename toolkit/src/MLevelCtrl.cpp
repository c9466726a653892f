// MLevelCtrl: equal steps across the control, lit up to the level; a click sends the new level.
#include "lumoui/MLevelCtrl.h"

#include <algorithm>

#include "lumoui/ControlFactory.h"
#include "lumoui/Notify.h"

namespace LumoUI {

LUMO_REGISTER_CONTROL(MLevelCtrl, FACTORY_WINDOW | FACTORY_PANEL,
                      [](const ControlArgs& a) -> MControl* { return new MLevelCtrl(a.title, a.visible, a.enabled); })

MLevelCtrl::MLevelCtrl(const char* title, int visible, int enabled) : MControlFont(title) {
  m_visible = visible ? 1 : 0;
  m_enabled = enabled ? 1 : 0;
}

void MLevelCtrl::SetRangeValue(int minimum, int maximum) {
  m_min = minimum;
  m_max = std::max(minimum, maximum);
  m_level = std::clamp(m_level, m_min, m_max);
  UpdateControl(1, 0);
}

void MLevelCtrl::SetLevelValue(int level) {
  level = std::clamp(level, m_min, m_max);
  if (level == m_level) return;
  m_level = level;
  UpdateControl(1, 0);
}

int MLevelCtrl::LevelAt(CPoint point) const {
  const int steps = m_max - m_min + 1, w = m_rect.Width();
  if (w <= 0) return m_min;
  int step = (point.x - m_rect.left) * steps / w;
  return std::clamp(m_min + step, m_min, m_max);
}

void MLevelCtrl::DrawControl(MCanvas& dc, CRect) {
  const int w = m_rect.Width(), h = m_rect.Height();
  if (w <= 0 || h <= 0) return;
  if (!m_update || !GetMemBitmap()) {
    cairo_surface_t* mem = UpdateMemDC(dc, w, h);
    cairo_t* cr = cairo_create(mem);
    const int steps = m_max - m_min + 1;
    for (int i = 0; i < steps; ++i) {
      CRect cell(i * w / steps + 1, 1, (i + 1) * w / steps - 1, h - 1);
      MRender::DrawColor(cr, cell, m_min + i <= m_level ? m_textColor : Color(0xFF505050));
    }
    cairo_destroy(cr);
  }
  BlitMemDC(dc, 0, 0);
}

int MLevelCtrl::OnControlMouseMove(UINT, CPoint point) { return m_enabled && m_rect.PtInRect(point) ? 1 : 0; }

int MLevelCtrl::OnControlLButtonUp(UINT, CPoint point) {
  if (!m_enabled || !m_rect.PtInRect(point)) return 0;
  SetLevelValue(LevelAt(point));
  SendMessageW(NOTIFY_CLICK, static_cast<WPARAM>(m_level), 0);
  return 1;
}

}  // namespace LumoUI
