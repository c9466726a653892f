// CArea: a filled, framed or faded rectangle.
#include "lumoui/CArea.h"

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
    CRect all(0, 0, w, h);
    if (m_startPercent != 0 || m_endPercent != 0) {
      cairo_surface_t* fill = MRender::CreateARGB32Bitmap(w, h, nullptr);
      cairo_t* fcr = cairo_create(fill);
      MRender::FillSolidRect(fcr, all, m_color);
      cairo_destroy(fcr);
      if (m_vertical) {
        MRender::DrawVerticalTransition(canvas, fill, all, all, m_startPercent, m_endPercent);
      } else {
        MRender::DrawHorizontalTransition(canvas, fill, all, all, m_startPercent, m_endPercent);
      }
      cairo_surface_destroy(fill);
    } else if (m_frameWidth > 0) {
      MRender::DrawColor(canvas.Cr(), all, m_frameColor);
      CRect inner = all;
      inner.DeflateRect(1, 1);
      MRender::FillSolidRect(canvas.Cr(), inner, m_color);
    } else {
      MRender::FillSolidRect(canvas.Cr(), all, m_color);
    }
  }
  BlitMemDC(dc, 0, 0);
}

}  // namespace LumoUI
