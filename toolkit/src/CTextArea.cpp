// CTextArea: the area fill with the title drawn over it.
#include "lumoui/CTextArea.h"

#include "AreaFill.h"
#include "lumoui/MRender.h"

namespace LumoUI {

// Not created by class name: the program constructs it directly.
CTextArea::CTextArea(const char* title, int visible, int enabled) : MControlFont(title) {
  m_visible = visible ? 1 : 0;
  m_enabled = enabled ? 1 : 0;
  m_hAlign = ALIGN_CENTER;
}

void CTextArea::SetTransparent(int startPercent, int endPercent, COLORREF colour, int vertical) {
  m_startPercent = startPercent;
  m_endPercent = endPercent;
  m_color = colour;
  m_vertical = vertical;
  UpdateControl(1, 0);
}

void CTextArea::SetFrame(int width, Color colour, int) {
  m_frameWidthPx = width;
  m_frameColor = colour;
  UpdateControl(1, 0);
}

void CTextArea::DrawControl(MCanvas& dc, CRect) {
  int w = m_rect.Width(), h = m_rect.Height();
  if (w <= 0 || h <= 0) return;
  if (!m_update || !GetMemBitmap()) {
    cairo_surface_t* mem = UpdateMemDC(dc, w, h);
    MCanvas canvas(mem);
    PaintAreaFill(canvas, w, h, m_color, m_startPercent, m_endPercent, m_vertical, m_frameWidthPx, m_frameColor);
    CString title = GetControlTitle();
    if (!title.empty()) {
      TextFormat format;
      format.hAlign = m_hAlign;
      format.vAlign = m_vAlign;
      MRender::DrawString(canvas.Cr(), title, GetFontSpec(), m_textColor, CRect(0, 0, w, h), format);
    }
  }
  BlitMemDC(dc, 0, 0);
}

}  // namespace LumoUI
