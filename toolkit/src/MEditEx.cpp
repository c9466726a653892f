// MEditEx: frame drawing and hover tracking over the rich edit.
#include "lumoui/MEditEx.h"

#include <cmath>

#include "lumoui/ControlFactory.h"
#include "lumoui/MEdit.h"

namespace LumoUI {

LUMO_REGISTER_CONTROL(MEditEx, FACTORY_WINDOW | FACTORY_PANEL,
                      [](const ControlArgs& a) -> MControl* { return new MEditEx(a.visible, a.enabled); })

void MEditEx::SetFrameColors(Color normal, Color hover, Color editing) {
  m_frame[0] = normal;
  m_frame[1] = hover;
  m_frame[2] = editing;
  UpdateControl(1, 0);
}

int MEditEx::GetLook() const {
  if (m_edit && m_edit->IsEditing()) return 2;
  return m_hover ? 1 : 0;
}

int MEditEx::OnControlMouseMove(UINT, CPoint point) {
  int inside = m_rect.PtInRect(point) ? 1 : 0;
  if (inside != m_hover) {
    m_hover = inside;
    UpdateControl(1, 0);
  }
  return inside;
}

void MEditEx::DrawFrame(cairo_t* cr, CRect rect) {
  Color c = m_enabled ? m_frame[GetLook()] : Color(0xFF303030);
  cairo_set_source_rgba(cr, c.GetR() / 255.0, c.GetG() / 255.0, c.GetB() / 255.0, c.GetA() / 255.0);
  cairo_set_line_width(cr, 1);
  double x = rect.left + 0.5, y = rect.top + 0.5, w = rect.Width() - 1, h = rect.Height() - 1;
  double r = std::min({FrameRadius(), w / 2, h / 2});
  cairo_new_path(cr);
  if (r <= 0) {
    cairo_rectangle(cr, x, y, w, h);
  } else {
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
  }
  cairo_stroke(cr);
}

}  // namespace LumoUI
