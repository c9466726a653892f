// MText: passive single- or multi-line text with optional background fill and shadow.
#include "lumoui/MText.h"

#include "lumoui/ControlFactory.h"

namespace LumoUI {

LUMO_REGISTER_CONTROL(MText, FACTORY_WINDOW | FACTORY_PANEL,
                      [](const ControlArgs& a) -> MControl* { return new MText(a.title, a.visible); })

MText::MText(const char* title, int visible) : MControlFont(title) {
  m_visible = visible ? 1 : 0;
  m_enabled = 0;  // text never takes the mouse
}

void MText::EnableTextBack(int enable, Color colour) {
  m_backFill = enable;
  m_backColor = colour;
  UpdateControl(1, 0);
}

void MText::EnableMultiLine(int enable) {
  m_multiLine = enable;
  UpdateControl(1, 0);
}

void MText::EnableVCenter(int enable) {
  m_vCenter = enable;
  UpdateControl(1, 0);
}

void MText::EnableShadow(int enable) {
  m_shadow = enable;
  UpdateControl(1, 0);
}

void MText::DrawControl(MCanvas& dc, CRect) {
  int w = m_rect.Width(), h = m_rect.Height();
  if (w <= 0 || h <= 0) return;
  if (!m_update || !GetMemBitmap()) {
    cairo_surface_t* mem = UpdateMemDC(dc, w, h);
    cairo_t* cr = cairo_create(mem);
    if (m_backFill) MRender::DrawColor(cr, CRect(0, 0, w, h), m_backColor);
    int x0 = 0;
    if (m_image && m_image->image) {
      MRender::DrawImage(
          cr, m_image->image.get(),
          CRect(0, (h - m_image->height) / 2, m_image->frameWidth, (h - m_image->height) / 2 + m_image->height), 0, 0,
          m_image->frameWidth, m_image->height);
      x0 = m_image->frameWidth + 5;
    }
    TextFormat format;
    format.hAlign = m_hAlign;
    format.vAlign = m_multiLine && !m_vCenter ? VALIGN_TOP : m_vAlign;
    format.flags = m_multiLine ? (STRINGFORMAT_NOCLIP | STRINGFORMAT_MEASURE_TRAILING_SPACES)
                               : (STRINGFORMAT_NOWRAP | STRINGFORMAT_MEASURE_TRAILING_SPACES);
    FontSpec font = GetFontSpec();
    CString title = GetControlTitle();
    CRect box(x0, 0, w, h);
    if (m_shadow) {
      CRect s = box;
      s.OffsetRect(1, 1);
      MRender::DrawString(cr, title, font, m_shadowColor, s, format);
    }
    MRender::DrawString(cr, title, font, m_textColor, box, format);
    cairo_destroy(cr);
  }
  BlitMemDC(dc, 0, 0);
}

}  // namespace LumoUI
