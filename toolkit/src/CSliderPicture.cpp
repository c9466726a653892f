// CSliderPicture: the stretched picture drawn twice, shifted by the running offset.
#include "lumoui/CSliderPicture.h"

#include "lumoui/ControlFactory.h"

namespace LumoUI {

LUMO_REGISTER_CONTROL(CSliderPicture, FACTORY_WINDOW | FACTORY_PANEL, [](const ControlArgs& a) -> MControl* {
  return new CSliderPicture(a.title, a.visible, a.enabled);
})

CSliderPicture::CSliderPicture(const char* title, int visible, int enabled) : MPicture(title, visible, enabled) {}

void CSliderPicture::SetRun(int run, SLIDER_MODE mode) {
  m_mode = mode;
  m_running = run ? 1 : 0;
  if (m_running && !m_ticking && AddMTimer()) m_ticking = 1;
  SetRunTimer(m_running);  // a stopped picture lets the window's animation timer sleep
}

int CSliderPicture::OnControlTimer() {
  if (!m_running) return 0;
  bool horizontal = m_mode == SLIDER_LEFT || m_mode == SLIDER_RIGHT;
  int length = horizontal ? m_rect.Width() : m_rect.Height();
  if (length <= 0) return 0;
  m_offset = (m_offset + 1) % length;
  UpdateControl(1, 0);
  return 1;
}

void CSliderPicture::DrawControl(MCanvas& dc, CRect) {
  int w = m_rect.Width(), h = m_rect.Height();
  if (w <= 0 || h <= 0) return;
  if (!m_update || !GetMemBitmap()) {
    cairo_surface_t* mem = UpdateMemDC(dc, w, h);
    cairo_surface_t* once = MRender::CreateARGB32Bitmap(w, h, nullptr);
    if (once) {
      cairo_t* pc = cairo_create(once);
      DrawPicture(pc, m_image, 0, w, h);
      cairo_destroy(pc);
      // The content leaves on one side and comes back on the other.
      int dx = 0, dy = 0;
      switch (m_mode) {
        case SLIDER_LEFT:
          dx = -m_offset;
          break;
        case SLIDER_RIGHT:
          dx = m_offset;
          break;
        case SLIDER_UP:
          dy = -m_offset;
          break;
        case SLIDER_DOWN:
          dy = m_offset;
          break;
      }
      int wrapX = dx > 0 ? dx - w : dx + w, wrapY = dy > 0 ? dy - h : dy + h;
      cairo_t* cr = cairo_create(mem);
      cairo_set_source_surface(cr, once, dx, dy);
      cairo_paint(cr);
      if (dx != 0 || dy != 0) {
        cairo_set_source_surface(cr, once, dx != 0 ? wrapX : 0, dy != 0 ? wrapY : 0);
        cairo_paint(cr);
      }
      cairo_destroy(cr);
      cairo_surface_destroy(once);
    }
  }
  BlitMemDC(dc, 0, 0);
}

}  // namespace LumoUI
