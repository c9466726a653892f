// CIconButton: four pre-rendered frames (background strip, icon, title) and the group release.
#include "lumoui/CIconButton.h"

#include <algorithm>

#include "PressKeys.h"
#include "StateFrames.h"
#include "lumoui/ControlFactory.h"
#include "lumoui/MTextLayout.h"
#include "lumoui/Notify.h"

namespace LumoUI {

LUMO_REGISTER_CONTROL(CIconButton, FACTORY_WINDOW | FACTORY_PANEL,
                      [](const ControlArgs& a) -> MControl* { return new CIconButton(a.title, a.visible, a.enabled); })

CIconButton::CIconButton(const char* title, int visible, int enabled) : MControlFont(title) {
  m_visible = visible ? 1 : 0;
  m_enabled = enabled ? 1 : 0;
  m_hAlign = ALIGN_CENTER;
}

int CIconButton::GetState() const {
  if (!m_enabled) return 3;
  if (m_pressing || m_down || m_check) return 2;
  return m_hover ? 1 : 0;
}

int CIconButton::SetIconImage(const char* file, int count) {
  m_icon = nullptr;
  if (!m_manager || !file || count <= 0) return 0;
  m_icon = m_manager->AddImgResInfo(file, count);
  UpdateControl(1, 0);
  return m_icon ? 1 : 0;
}

void CIconButton::SetCheck(int check) {
  m_check = check ? 1 : 0;
  m_down = 0;
  UpdateTip();
  UpdateControl(0, 0);
}

void CIconButton::SetControlCheck(int check) {
  SetCheck(check);
  if (m_check) ResetGroupCheck();
}

void CIconButton::SetDownState(int down) {
  m_down = down ? 1 : 0;
  UpdateControl(0, 0);
}

void CIconButton::Release() {
  m_check = 0;
  m_down = 0;
  m_pressing = 0;
  UpdateTip();
  UpdateControl(0, 0);
}

void CIconButton::ResetGroupCheck() {
  std::vector<MControl*> siblings;
  if (m_parent && m_parent->IsClass("MDialog")) {
    if (m_manager) siblings = m_manager->GetControls();
  } else if (auto* parent = dynamic_cast<MControl*>(m_parent)) {
    siblings = parent->GetControls();
  }
  for (MControl* c : siblings) {
    if (c == this || !c->IsClass("IconButton")) continue;
    auto* other = static_cast<CIconButton*>(c);
    if (other->m_group == m_group) other->Release();
  }
}

void CIconButton::SetTips(const char* normal, const char* checked, const char* disabled) {
  m_tips[0] = normal ? normal : "";
  m_tips[1] = checked ? checked : "";
  m_tips[2] = disabled ? disabled : "";
  UpdateTip();
}

void CIconButton::SetShowTips(int show) {
  m_showTips = show;
  UpdateTip();
}

void CIconButton::UpdateTip() {
  if (!m_showTips) return;
  const CString& tip = !m_enabled ? m_tips[2] : m_check ? m_tips[1] : m_tips[0];
  if (tip.empty()) {
    ClearTooltip();
  } else {
    SetTooltip(tip.c_str());
  }
}

void CIconButton::SetFrameSize(int corner) {
  m_frameSize = corner;
  UpdateControl(1, 0);
}

void CIconButton::SetTextRect(CRect rect) {
  m_textRect = rect;
  UpdateControl(1, 0);
}

void CIconButton::SetHover(int hover) {
  if (hover == m_hover) return;
  m_hover = hover;
  UpdateControl(0, 0);
}

void CIconButton::SetControlEnabled(int enabled) {
  m_enabled = enabled;
  m_pressing = 0;
  m_hover = 0;
  UpdateTip();
}

int CIconButton::OnControlMouseMove(UINT, CPoint point) {
  if (!m_enabled) return 0;
  bool inside = m_rect.PtInRect(point);
  if (!m_pressing) SetHover(inside ? 1 : 0);
  return inside ? 1 : 0;
}

int CIconButton::OnControlLButtonDown(UINT, CPoint point) {
  if (!m_enabled || !m_rect.PtInRect(point)) return 0;
  m_pressing = 1;
  UpdateControl(0, 0);
  SendMessageW(NOTIFY_LBUTTONDOWN, 0, 0);
  return 1;
}

int CIconButton::OnControlLButtonUp(UINT, CPoint point) {
  if (!m_enabled) return 0;
  bool wasPressed = m_pressing != 0;
  bool inside = m_rect.PtInRect(point);
  m_pressing = 0;
  m_hover = inside ? 1 : 0;
  if (inside && wasPressed) {
    m_down = 1;
    m_check = 1;
    ResetGroupCheck();
    UpdateTip();
    UpdateControl(0, 0);
    SendMessageW(NOTIFY_CLICK, 0, 0);
  } else {
    UpdateControl(0, 0);
  }
  return 1;
}

int CIconButton::OnControlKeyDown(UINT vk, UINT repeat, UINT modifiers) {
  if (!m_enabled) return 0;
  bool accel = MControlFont::OnControlKeyDown(vk, repeat, modifiers) != 0;
  if (!accel && !(m_focused && IsPressKey(vk, modifiers))) return 0;
  SendMessageW(NOTIFY_LBUTTONDOWN, 0, 0);
  m_down = 1;
  m_check = 1;
  ResetGroupCheck();
  UpdateTip();
  UpdateControl(0, 0);
  SendMessageW(NOTIFY_CLICK, 0, 0);
  return 1;
}

void CIconButton::DrawControl(MCanvas& dc, CRect) {
  int w = m_rect.Width(), h = m_rect.Height();
  if (w <= 0 || h <= 0) return;
  if (!m_update || !GetMemBitmap()) {
    cairo_surface_t* mem = UpdateMemDC(dc, w * 4, h);
    cairo_t* cr = cairo_create(mem);
    DrawNineGridFrames(cr, m_manager, m_image, 4, w, h, m_frameSize);
    CString title = GetControlTitle();
    TextFormat format;
    format.hAlign = m_hAlign;
    format.vAlign = m_vAlign;
    MTextLayout text(GetFontSpec(), title, format, w);
    for (int k = 0; k < 4; ++k) {
      if (m_icon && m_icon->image && m_icon->count > 0) {
        int f = std::min(k, m_icon->count - 1);
        int iw = m_icon->frameWidth, ih = m_icon->height;
        // Without a title the icon is centred; with one it sits in the upper part.
        int x = k * w + (w - iw) / 2;
        int y = title.empty() || !m_textRect.IsRectEmpty() ? (h - ih) / 2 : std::max(0, (h - ih) / 2 - 8);
        MRender::DrawImage(cr, m_icon->image.get(), CRect(x, y, x + iw, y + ih), f * iw, 0, iw, ih);
      }
      if (title.empty()) continue;
      CRect box = m_textRect.IsRectEmpty() ? CRect(k * w, h - 20, (k + 1) * w, h) : m_textRect;
      if (!m_textRect.IsRectEmpty()) box.OffsetRect(k * w, 0);
      text.Draw(cr, k == 3 ? Color(0xFF808080) : m_textColor, box);
    }
    cairo_destroy(cr);
  }
  BlitMemDC(dc, GetState() * w, 0);
}

}  // namespace LumoUI
