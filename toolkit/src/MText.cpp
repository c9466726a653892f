// MText: passive single- or multi-line text with optional background fill and shadow.
#include "lumoui/MText.h"

#include "lumoui/ControlFactory.h"
#include "lumoui/MTextLayout.h"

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

void MText::SetMarkText(const char* mark, int searchStart) {
  m_mark = mark ? mark : "";
  m_markStart = searchStart < 0 ? 0 : searchStart;
  UpdateControl(1, 0);
}

void MText::SetTitleMarkText(const char* title, const char* mark, Color markColour) {
  SetControlTitle(title);
  m_markColor = markColour;
  SetMarkText(mark, 0);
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
    size_t at = m_mark.empty() || static_cast<size_t>(m_markStart) > title.size() ? CString::npos
                                                                                  : title.find(m_mark, m_markStart);
    auto draw = [&](const CString& text, Color colour, CRect where) {
      if (m_shadow) {
        CRect s = where;
        s.OffsetRect(1, 1);
        MRender::DrawString(cr, text, font, m_shadowColor, s, format);
      }
      MRender::DrawString(cr, text, font, colour, where, format);
    };
    if (at == CString::npos) {
      draw(title, m_textColor, box);
    } else {
      // Before the mark, the mark, after it: measured and drawn one after another from the left.
      CString before = title.substr(0, at), after = title.substr(at + m_mark.size());
      TextFormat left = format;
      left.hAlign = ALIGN_LEFT;
      format = left;
      int x = x0;
      if (!before.empty()) draw(before, m_textColor, CRect(x, 0, w, h));
      // Logical widths, so spaces at the ends of the parts keep their room.
      auto width = [&](const CString& t) { return MTextLayout(font, t, left, w).GetSize().cx; };
      int beforeW = before.empty() ? 0 : width(before);
      x += beforeW + (before.empty() ? 0 : 2);
      draw(m_mark, m_markColor, CRect(x, 0, w, h));
      x += width(m_mark) + 4;
      if (!after.empty()) draw(after, m_textColor, CRect(x, 0, w, h));
    }
    cairo_destroy(cr);
  }
  BlitMemDC(dc, 0, 0);
}

}  // namespace LumoUI
