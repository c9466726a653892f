// CColorButton: colour swatch with four drawn states and radio behaviour within a named group.
#include "lumoui/CColorButton.h"

#include "lumoui/ControlFactory.h"
#include "lumoui/MPanel.h"
#include "lumoui/Notify.h"
#include "lumoui/PaintManager.h"

namespace LumoUI {

LUMO_REGISTER_CONTROL(CColorButton, FACTORY_WINDOW | FACTORY_PANEL,
                      [](const ControlArgs& a) -> MControl* { return new CColorButton(a.visible, a.enabled); })

CColorButton::CColorButton(int visible, int enabled) : MControlFont("") {
  m_visible = visible ? 1 : 0;
  m_enabled = enabled ? 1 : 0;
  m_state = m_enabled ? 0 : 3;
}

void CColorButton::SetState(int state) {
  if (state == m_state) return;
  m_state = state;
  UpdateControl(0, 0);
}

void CColorButton::SetColor(COLORREF colour) {
  if (colour == m_colour) return;
  m_colour = colour;
  UpdateControl(1, 0);
}

void CColorButton::SetVisibleBorder(bool border) {
  m_border = border;
  UpdateControl(1, 0);
}

int CColorButton::SetCheck(int check) {
  if (!m_enabled) return m_checked;
  int old = m_checked;
  m_checked = check;
  m_state = check ? 2 : 0;
  if (old != m_checked) {
    ResetGroupCheck();
    UpdateControl(0, 0);
  }
  return m_checked;
}

void CColorButton::SetControlCheck(int check) {
  m_checked = check;
  m_state = check ? 2 : (m_enabled ? 0 : 3);
  UpdateControl(0, 0);
}

int CColorButton::ResetGroupCheck() {
  std::vector<MControl*> siblings;
  if (auto* parent = dynamic_cast<MControl*>(m_parent)) {
    siblings = parent->GetControls();
  } else if (m_manager) {
    siblings = m_manager->GetControls();
  }
  int reset = 0;
  for (MControl* c : siblings) {
    if (c == this || !c->IsClass("ColorButton") || !c->IsVisible() || !c->IsEnabled()) continue;
    auto* other = static_cast<CColorButton*>(c);
    if (other->m_group != m_group) continue;
    if (other->m_checked || other->m_state != 0) ++reset;
    other->m_checked = 0;
    other->m_state = 0;
    other->UpdateControl(0, 0);
  }
  return reset;
}

void CColorButton::SetControlEnabled(int enabled) {
  m_enabled = enabled;
  m_state = enabled ? (m_checked ? 2 : 0) : 3;
}

int CColorButton::OnControlMouseMove(UINT, CPoint point) {
  if (!m_enabled) return 0;
  bool inside = m_rect.PtInRect(point);
  if (m_state != 2) {
    int next = inside ? 1 : 0;
    if (next != m_state) {
      if (m_manager) m_manager->SetCursor(inside ? IDC_HAND : IDC_ARROW);
      SetState(next);
    }
  }
  return inside ? 1 : 0;
}

int CColorButton::OnControlLButtonDown(UINT, CPoint point) {
  if (!m_enabled || !m_rect.PtInRect(point)) return 0;
  if (m_manager) m_manager->SetCursor(IDC_HAND);
  m_checked = 1;
  ResetGroupCheck();
  SendMessageW(NOTIFY_LBUTTONDOWN, 0, 0);
  SetState(2);
  return 1;
}

int CColorButton::OnControlLButtonUp(UINT, CPoint point) {
  if (!m_enabled) return 0;
  bool wasPressed = m_state == 2;
  int next = m_rect.PtInRect(point) ? 1 : 0;
  if (next == m_state) return 1;
  SetState(next);
  if (next == 1 && wasPressed) SendMessageW(NOTIFY_CLICK, 0, 0);
  return 1;
}

void CColorButton::DrawControl(MCanvas& dc, CRect) {
  int w = m_rect.Width(), h = m_rect.Height();
  if (w <= 0 || h <= 0) return;
  if (!m_update || !GetMemBitmap()) {
    cairo_surface_t* mem = UpdateMemDC(dc, w * 4, h);
    cairo_t* cr = cairo_create(mem);
    for (int f = 0; f < 4; ++f) {
      CRect frame(f * w, 0, (f + 1) * w, h);
      if (m_border) {
        MRender::FillSolidRect(cr, frame, 0xEBEBEB);
        CRect inner = frame;
        inner.DeflateRect(1, 1);
        MRender::FillSolidRect(cr, inner, 0x050505);
        inner.DeflateRect(2, 2);
        MRender::FillSolidRect(cr, inner, m_colour);
        continue;
      }
      if (m_image && m_image->image) {
        MRender::DrawImage(cr, m_image->image.get(), frame, 0, 0, m_image->image->GetWidth(),
                           m_image->image->GetHeight());
      } else {
        CRect inner = frame;
        inner.DeflateRect(2, 2);
        MRender::FillSolidRect(cr, inner, m_colour);
      }
      if (f == 0) continue;
      // A 2-pixel outline: light for hover and pressed, grey for disabled.
      Color pen = f == 3 ? Color(0xFF808080) : Color(0xFFF5F5F5);
      cairo_set_source_rgba(cr, pen.GetR() / 255.0, pen.GetG() / 255.0, pen.GetB() / 255.0, 1.0);
      cairo_set_line_width(cr, 2);
      cairo_rectangle(cr, frame.left + 1, frame.top + 1, w - 2, h - 2);
      cairo_stroke(cr);
    }
    cairo_destroy(cr);
  }
  BlitMemDC(dc, (m_checked ? 2 : m_state) * w, 0);
}

}  // namespace LumoUI
