// CTextButton: four pre-rendered frames of the title, one colour per state.
#include "lumoui/CTextButton.h"

#include "PushInput.h"

#include "PressKeys.h"
#include "lumoui/ControlFactory.h"
#include "lumoui/MTextLayout.h"
#include "lumoui/Notify.h"

namespace LumoUI {

LUMO_REGISTER_CONTROL(CTextButton, FACTORY_WINDOW | FACTORY_PANEL,
                      [](const ControlArgs& a) -> MControl* { return new CTextButton(a.title, a.visible, a.enabled); })

CTextButton::CTextButton(const char* title, int visible, int enabled) : MControlFont(title) {
  m_visible = visible ? 1 : 0;
  m_enabled = enabled ? 1 : 0;
  m_state = m_enabled ? 0 : 3;
  m_hAlign = ALIGN_CENTER;
}

void CTextButton::SetTextButtonColor(Color normal, Color hover, Color pressed, Color disabled) {
  m_colors[0] = normal;
  m_colors[1] = hover;
  m_colors[2] = pressed;
  m_colors[3] = disabled;
  UpdateControl(1, 0);
}

void CTextButton::SetState(int state) {
  if (state == m_state) return;
  m_state = state;
  UpdateControl(0, 0);
}

void CTextButton::SetControlEnabled(int enabled) {
  m_enabled = enabled;
  m_state = enabled ? 0 : 3;
}

void CTextButton::DrawControl(MCanvas& dc, CRect) {
  int w = m_rect.Width(), h = m_rect.Height();
  if (w <= 0 || h <= 0) return;
  if (!m_update || !GetMemBitmap()) {
    cairo_surface_t* mem = UpdateMemDC(dc, w * 4, h);
    CString title = GetControlTitle();
    if (!title.empty()) {
      cairo_t* cr = cairo_create(mem);
      TextFormat format;
      MTextLayout text(GetFontSpec(), title, format, w);
      CSize size = text.GetSize();
      CPoint at = MRender::GetOriginPoint(w, h, size.cx, size.cy, m_hAlign, m_vAlign);
      for (int k = 0; k < 4; ++k) {
        CRect box(k * w + at.x, at.y, k * w + at.x + size.cx, at.y + size.cy);
        if (k == 2) box.OffsetRect(1, 1);
        text.Draw(cr, m_colors[k], box);
      }
      cairo_destroy(cr);
    }
  }
  BlitMemDC(dc, m_state * w, 0);
}

int CTextButton::OnControlMouseMove(UINT, CPoint point) {
  return PushInput::Move(*this, m_state, point, [this](int s) { SetState(s); });
}

int CTextButton::OnControlLButtonDown(UINT, CPoint point) {
  return PushInput::Down(*this, point, [this](int s) { SetState(s); });
}

int CTextButton::OnControlLButtonUp(UINT, CPoint point) {
  return PushInput::Up(*this, m_state, point, [this](int s) { SetState(s); });
}

int CTextButton::OnControlKeyDown(UINT vk, UINT repeat, UINT modifiers) {
  if (MControlFont::OnControlKeyDown(vk, repeat, modifiers)) return 1;
  if (!m_enabled || !m_focused || !IsPressKey(vk, modifiers)) return 0;
  SendMessageW(NOTIFY_LBUTTONDOWN, 0, 0);
  SendMessageW(NOTIFY_CLICK, 0, 0);
  return 1;
}

}  // namespace LumoUI
