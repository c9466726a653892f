// DPIControl: the value and swatch drawing and the group that keeps one control checked.
#include "lumoui/DPIControl.h"

#include <cstring>
#include <string>

#include "lumoui/ControlFactory.h"
#include "lumoui/MDialog.h"
#include "lumoui/Notify.h"

namespace LumoUI {

LUMO_REGISTER_CONTROL(DPIControl, FACTORY_WINDOW | FACTORY_PANEL, [](const ControlArgs& a) -> MControl* {
  auto* c = new DPIControl(a.visible);
  c->SetControlTitle(a.title);
  c->SetEnabled(a.enabled);
  return c;
})

DPIControl::DPIControl(int visible) : MPanel(visible) { SetEnableScroll(0); }

const char* DPIControl::GetClassNameW() const { return "DPIControl"; }

void DPIControl::SetDPIValue(int value) {
  m_value = value;
  UpdateControl(1, 0);
}

void DPIControl::SetColor(COLORREF colour) {
  m_colour = colour;
  UpdateControl(1, 0);
}

// The DPIControls of the same group beside this one (under the same parent).
std::vector<DPIControl*> DPIControl::GroupMembers() {
  std::vector<MControl*> siblings;
  if (auto* parent = dynamic_cast<MControl*>(m_parent)) {
    siblings = parent->GetControls();
  } else if (auto* dialog = dynamic_cast<MDialog*>(m_parent)) {
    siblings = dialog->GetControls();
  }
  std::vector<DPIControl*> members;
  for (MControl* c : siblings) {
    if (!c->IsClass("DPIControl")) continue;
    auto* d = static_cast<DPIControl*>(c);
    if (d->m_group == m_group) members.push_back(d);
  }
  if (members.empty()) members.push_back(this);
  return members;
}

void DPIControl::SetCheck(int checked) {
  if (checked) {
    for (DPIControl* d : GroupMembers()) {
      if (d != this && d->m_checked) {
        d->m_checked = 0;
        d->UpdateControl(1, 0);
      }
    }
  }
  m_checked = checked ? 1 : 0;
  UpdateControl(1, 0);
}

void DPIControl::ResetGroupCheck() {
  for (DPIControl* d : GroupMembers()) {
    d->m_checked = 0;
    d->UpdateControl(1, 0);
  }
}

void DPIControl::DrawControl(MCanvas& dc, CRect) {
  const int w = m_rect.Width(), h = m_rect.Height();
  if (w <= 0 || h <= 0) return;
  if (!m_update || !GetMemBitmap()) {
    cairo_surface_t* mem = UpdateMemDC(dc, w, h);
    cairo_t* cr = cairo_create(mem);
    const int swatch = std::min(h, 16);
    CRect box(2, (h - swatch) / 2, 2 + swatch, (h + swatch) / 2);
    MRender::DrawColor(cr, box, Color::FromCOLORREF(m_colour));
    if (m_checked) MRender::DrawRoundRectange(cr, 0.5, 0.5, w - 1, h - 1, 12, m_textColor, 1, false, Color(0));
    TextFormat left;
    left.vAlign = VALIGN_CENTER;
    MRender::DrawString(cr, std::to_string(m_value), GetFontSpec(), m_textColor, CRect(box.right + 6, 0, w, h), left);
    cairo_destroy(cr);
  }
  BlitMemDC(dc, 0, 0);
}

int DPIControl::OnControlMouseMove(UINT, CPoint point) { return m_rect.PtInRect(point) ? 1 : 0; }

int DPIControl::OnControlLButtonDown(UINT, CPoint point) { return m_enabled && m_rect.PtInRect(point) ? 1 : 0; }

int DPIControl::OnControlLButtonUp(UINT, CPoint point) {
  if (!m_enabled || !m_rect.PtInRect(point)) return 0;
  SetCheck(1);
  SendMessageW(NOTIFY_CLICK, static_cast<WPARAM>(m_value), 0);
  return 1;
}

}  // namespace LumoUI
