// CArea: a filled, framed or faded rectangle.
#include "lumoui/CArea.h"

#include "AreaFill.h"
#include "lumoui/ControlFactory.h"
#include "lumoui/MRender.h"

namespace LumoUI {

LUMO_REGISTER_CONTROL(CArea, FACTORY_WINDOW | FACTORY_PANEL,
                      [](const ControlArgs& a) -> MControl* { return new CArea(a.visible, a.enabled); })

CArea::CArea(int visible, int enabled) {
  m_visible = visible ? 1 : 0;
  m_enabled = enabled ? 1 : 0;
}

void CArea::SetTransparent(int startPercent, int endPercent, COLORREF colour, int vertical) {
  m_startPercent = startPercent;
  m_endPercent = endPercent;
  m_color = colour;
  m_vertical = vertical;
  UpdateControl(1, 0);
}

void CArea::SetFrame(int width, Color colour, int) {
  m_frameWidth = width;
  m_frameColor = colour;
  UpdateControl(1, 0);
}

void CArea::DrawControl(MCanvas& dc, CRect) {
  int w = m_rect.Width(), h = m_rect.Height();
  if (w <= 0 || h <= 0) return;
  if (!m_update || !GetMemBitmap()) {
    cairo_surface_t* mem = UpdateMemDC(dc, w, h);
    MCanvas canvas(mem);
    PaintAreaFill(canvas, w, h, m_color, m_startPercent, m_endPercent, m_vertical, m_frameWidth, m_frameColor);
  }
  BlitMemDC(dc, 0, 0);
}

}  // namespace LumoUI
