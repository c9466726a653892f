// DownloadButton: background frame, the progress fill, icon and text.
#include "lumoui/DownloadButton.h"

#include <algorithm>

#include "lumoui/ControlFactory.h"
#include "lumoui/Manager.h"
#include "lumoui/Notify.h"

namespace LumoUI {

LUMO_REGISTER_CONTROL(DownloadButton, FACTORY_PANEL, [](const ControlArgs& a) -> MControl* {
  return new DownloadButton(a.title, a.visible, a.enabled);
})

DownloadButton::DownloadButton(const char* title, int visible, int enabled) : MControlFont(title) {
  m_visible = visible ? 1 : 0;
  m_enabled = enabled ? 1 : 0;
  m_hAlign = ALIGN_CENTER;
}

void DownloadButton::SetDownloadProcess(int percent) {
  percent = std::clamp(percent, 0, 100);
  if (percent == m_percent) return;
  m_percent = percent;
  UpdateControl(1, 0);
}

void DownloadButton::SetIconImage(const CString& file) {
  m_icon = file.empty() ? nullptr : MImage::FromFile(Manager::SkinPath(file));
  UpdateControl(1, 0);
}

void DownloadButton::DrawControl(MCanvas& dc, CRect) {
  const int w = m_rect.Width(), h = m_rect.Height();
  if (w <= 0 || h <= 0) return;
  if (!m_update || !GetMemBitmap()) {
    cairo_surface_t* mem = UpdateMemDC(dc, w, h);
    cairo_t* cr = cairo_create(mem);
    CRect all(0, 0, w, h);
    if (m_image && m_image->image && m_image->frameWidth > 0)
      MRender::DrawImageFrame(cr, m_image->image.get(), all, 0, 0, m_image->frameWidth, m_image->height, m_corner);
    if (m_percent > 0) MRender::DrawColor(cr, CRect(0, 0, w * m_percent / 100, h), Color(0x8010A9FD));
    CRect text = m_textRect.IsRectEmpty() ? all : m_textRect;
    if (m_icon) {
      int iw = m_icon->GetWidth(), ih = m_icon->GetHeight();
      MRender::DrawImage(cr, m_icon.get(), CRect(4, (h - ih) / 2, 4 + iw, (h + ih) / 2), 0, 0, iw, ih);
      if (m_textRect.IsRectEmpty()) text.left += iw + 8;
    }
    TextFormat format;
    format.hAlign = m_hAlign;
    format.vAlign = VALIGN_CENTER;
    MRender::DrawString(cr, GetControlTitle(), GetFontSpec(), m_textColor, text, format);
    cairo_destroy(cr);
  }
  BlitMemDC(dc, 0, 0);
}

int DownloadButton::OnControlMouseMove(UINT, CPoint point) { return m_enabled && m_rect.PtInRect(point) ? 1 : 0; }

int DownloadButton::OnControlLButtonDown(UINT, CPoint point) {
  if (!m_enabled || !m_rect.PtInRect(point)) return 0;
  m_pressed = true;
  SendMessageW(NOTIFY_LBUTTONDOWN, 0, 0);
  return 1;
}

int DownloadButton::OnControlLButtonUp(UINT, CPoint point) {
  if (!m_enabled) return 0;
  const bool click = m_pressed && m_rect.PtInRect(point);
  m_pressed = false;
  if (click) SendMessageW(NOTIFY_CLICK, 0, 0);
  return 1;
}

}  // namespace LumoUI
