// CCheckButton: the check box's eight pre-rendered frames, toggling by click and Space.
#include "lumoui/CCheckButton.h"

#include "lumoui/ControlFactory.h"
#include "lumoui/MTextLayout.h"
#include "lumoui/Messages.h"
#include "lumoui/Notify.h"

namespace LumoUI {

LUMO_REGISTER_CONTROL(CCheckButton, FACTORY_WINDOW | FACTORY_PANEL,
                      [](const ControlArgs& a) -> MControl* { return new CCheckButton(a.title, a.visible, a.enabled); })

CCheckButton::CCheckButton(const char* title, int visible, int enabled) : MControlFont(title) {
  m_visible = visible ? 1 : 0;
  m_enabled = enabled ? 1 : 0;
  m_state = m_enabled ? 0 : 3;
  m_tabStop = 1;
  m_vAlign = VALIGN_CENTER;
  m_imageCount = 8;
}

void CCheckButton::SetState(int state) {
  if (state == m_state) return;
  m_state = state;
  UpdateControl(0, 0);  // every frame is in the cache
}

int CCheckButton::SetCheck(int check) {
  if (!m_enabled) return m_check;
  m_check = check ? 1 : 0;
  SetState(Frame(0));
  return m_check;
}

void CCheckButton::SetControlEnabled(int enabled) {
  m_enabled = enabled;
  m_pressed = 0;
  m_state = Frame(enabled ? 0 : 3);
}

int CCheckButton::OnControlMouseMove(UINT, CPoint point) {
  if (!m_enabled) return 0;
  bool inside = m_rect.PtInRect(point);
  if (!m_pressed) SetState(Frame(inside ? 1 : 0));
  return inside ? 1 : 0;
}

int CCheckButton::OnControlLButtonDown(UINT, CPoint point) {
  if (!m_enabled || !m_rect.PtInRect(point)) return 0;
  m_pressed = 1;
  SetState(Frame(2));
  return 1;
}

int CCheckButton::OnControlLButtonUp(UINT, CPoint point) {
  if (!m_enabled) return 0;
  bool inside = m_rect.PtInRect(point);
  bool wasPressed = m_pressed != 0;
  m_pressed = 0;
  if (inside && wasPressed) OnClicked();
  SetState(Frame(inside ? 1 : 0));
  return 1;
}

void CCheckButton::OnClicked() {
  m_check = m_check ? 0 : 1;
  SendMessageW(NOTIFY_CLICK, 0, 0);
}

void CCheckButton::OnKeyPressed() {
  SetCheck(m_check ? 0 : 1);
  SendMessageW(NOTIFY_CHECKKEY, 0, m_check);
}

int CCheckButton::OnControlKeyDown(UINT vk, UINT repeat, UINT modifiers) {
  if (!m_enabled) return 0;
  bool accel = MControlFont::OnControlKeyDown(vk, repeat, modifiers) != 0;
  if (!accel && !(m_focused && vk == VK_SPACE && modifiers == 0)) return 0;
  OnKeyPressed();
  return 1;
}

CRect CCheckButton::TitleBox(int frameX, int, int h, int imageW, CSize text) const {
  int x = frameX + imageW + 8;
  int y = (h - text.cy) / 2;
  return CRect(x, y, x + text.cx, y + text.cy);
}

void CCheckButton::DrawControl(MCanvas& dc, CRect) {
  int w = m_rect.Width(), h = m_rect.Height();
  if (w <= 0 || h <= 0) return;
  if (!m_update || !GetMemBitmap()) {
    cairo_surface_t* mem = UpdateMemDC(dc, w * 8, h);
    cairo_t* cr = cairo_create(mem);
    const bool hasImage = m_image && m_image->image;
    const int fw = hasImage ? m_image->frameWidth : 0, fh = hasImage ? m_image->height : 0;
    CString title = GetControlTitle();
    TextFormat format;
    MTextLayout text(GetFontSpec(), title, format, w);
    for (int k = 0; k < 8; ++k) {
      cairo_save(cr);
      cairo_rectangle(cr, k * w, 0, w, h);
      cairo_clip(cr);
      if (hasImage && k < m_image->count) {
        int y = (h - fh) / 2;
        MRender::DrawImage(cr, m_image->image.get(), CRect(k * w, y, k * w + fw, y + fh), k * fw, 0, fw, fh);
      }
      if (!title.empty()) {
        Color colour = (k == 3 || k == 7) ? Color(0xFE808080) : m_textColor;
        text.Draw(cr, colour, TitleBox(k * w, w, h, fw, text.GetSize()));
      }
      cairo_restore(cr);
    }
    cairo_destroy(cr);
  }
  BlitMemDC(dc, m_state * w, 0);
}

}  // namespace LumoUI
