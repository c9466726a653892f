// CColorCombo: swatch and arrow drawing, press and click reports.
#include "lumoui/CColorCombo.h"

#include "PushInput.h"

#include <algorithm>

#include "lumoui/Notify.h"
#include "lumoui/PaintManager.h"

namespace LumoUI {

CColorCombo::CColorCombo(int visible, int enabled) : MControlFont("") {
  m_visible = visible ? 1 : 0;
  m_enabled = enabled ? 1 : 0;
  m_state = m_enabled ? 0 : 3;
}

void CColorCombo::SetState(int state) {
  if (state == m_state) return;
  m_state = state;
  UpdateControl(1, 0);
}

void CColorCombo::SetColor(COLORREF colour) {
  if (colour == m_colour) return;
  m_colour = colour;
  UpdateControl(1, 0);
}

void CColorCombo::SetControlEnabled(int enabled) {
  m_enabled = enabled ? 1 : 0;
  m_state = m_enabled ? 0 : 3;
}

int CColorCombo::OnControlMouseMove(UINT, CPoint point) {
  return PushInput::Move(*this, m_state, point, [this](int s) { SetState(s); });
}

int CColorCombo::OnControlLButtonDown(UINT, CPoint point) {
  return PushInput::Down(*this, point, [this](int s) { SetState(s); });
}

int CColorCombo::OnControlLButtonUp(UINT, CPoint point) {
  return PushInput::Up(*this, m_state, point, [this](int s) { SetState(s); });
}

void CColorCombo::DrawControl(MCanvas& dc, CRect) {
  int w = m_rect.Width(), h = m_rect.Height();
  if (w <= 0 || h <= 0) return;
  if (!m_update || !GetMemBitmap()) {
    cairo_surface_t* mem = UpdateMemDC(dc, w, h);
    cairo_t* cr = cairo_create(mem);
    // Frame, swatch on the left, arrow in the last h pixels.
    const Color frame = m_state == 3 ? Color(0xFF303030) : m_state == 0 ? Color(0xFF3A4150) : Color(0xFF4A8BFF);
    MRender::DrawColor(cr, CRect(0, 0, w, h), frame);
    MRender::DrawColor(cr, CRect(1, 1, w - 1, h - 1), Color(0xFF061835));
    int arrow = std::min(h, w / 2);
    MRender::FillSolidRect(cr, CRect(3, 3, w - arrow, h - 3), m_colour);
    double cx = w - arrow / 2.0, cy = h / 2.0;
    cairo_move_to(cr, cx - 4, cy - 2);
    cairo_line_to(cr, cx + 4, cy - 2);
    cairo_line_to(cr, cx, cy + 3);
    cairo_close_path(cr);
    double grey = m_state == 3 ? 0.5 : 0.9;
    cairo_set_source_rgb(cr, grey, grey, grey);
    cairo_fill(cr);
    cairo_destroy(cr);
  }
  BlitMemDC(dc, 0, 0);
}

}  // namespace LumoUI
