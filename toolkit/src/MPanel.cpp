// MPanel: child factory, scroll offset, scroll bars and update forwarding of containers.
#include "lumoui/MPanel.h"

#include "lumoui/CScrollHorizontal.h"
#include "lumoui/CScrollVertical.h"
#include "lumoui/ControlFactory.h"
#include "lumoui/Notify.h"
#include "lumoui/PaintManager.h"

namespace LumoUI {

MPanel::MPanel(int visible) : MControlFont("") {
  m_visible = visible ? 1 : 0;
  m_vScroll = new CScrollVertical();
  m_vScroll->SetControlID(1);
  m_vScroll->SetParent(this);
  m_vScroll->SetControlVisible(0);
  m_hScroll = new CScrollHorizontal();
  m_hScroll->SetControlID(2);
  m_hScroll->SetParent(this);
  m_hScroll->SetControlVisible(0);
  AddControl(m_vScroll);
  AddControl(m_hScroll);
}

MPanel::~MPanel() = default;

MControl* MPanel::CreateArea(const char* cls, UINT id, CRect rect, const char* title, int visible, int enabled) {
  return CreateControl(CONTROL_KIND_AREA, this, cls, id, rect, title, visible, enabled);
}

MControl* MPanel::CreateControl(UINT kind, MObject* parent, const char* cls, UINT id, CRect rect, const char* title,
                                int visible, int enabled) {
  MControl* c = ControlFactory::Create(FACTORY_PANEL, parent, m_manager, cls, id, rect, title, visible, enabled);
  if (!c) return nullptr;
  if (kind == CONTROL_KIND_AREA) {
    AddArea(c);
  } else {
    AddControl(c);
  }
  return c;
}

MControl* MPanel::CreateControl(const char* cls, UINT id, CRect rect, const char* title, int visible, int enabled) {
  return CreateControl(CONTROL_KIND_CONTROL, this, cls, id, rect, title, visible, enabled);
}

int MPanel::OnControlKeyUp(UINT, UINT, UINT) { return 0; }

void MPanel::InitControl(PaintManager* manager) {
  m_initialised = 1;
  for (MScroll* bar : {static_cast<MScroll*>(m_vScroll), static_cast<MScroll*>(m_hScroll)}) {
    bar->SetManager(manager);
    bar->InitControl(manager);
  }
  SetControlRect(m_rect);
}

void MPanel::DrawControl(MCanvas&, CRect) {}

bool MPanel::ContentFits() const { return m_rect.Height() >= m_virtualHeight && m_rect.Width() >= m_virtualWidth; }

CPoint MPanel::GetScrollOffset() {
  CPoint off;
  if (!m_enableScroll || ContentFits()) return off;
  int vrange = m_vScroll->GetScrollMaxRange(), hrange = m_hScroll->GetScrollMaxRange();
  if (vrange > 0 && m_virtualHeight > m_rect.Height()) {
    off.y = static_cast<int>(static_cast<long long>(m_virtualHeight - m_rect.Height()) *
                             m_vScroll->GetScrollCurrentPos() / vrange);
  }
  if (hrange > 0 && m_virtualWidth > m_rect.Width()) {
    off.x = static_cast<int>(static_cast<long long>(m_virtualWidth - m_rect.Width()) *
                             m_hScroll->GetScrollCurrentPos() / hrange);
  }
  return off;
}

void MPanel::DrawSubControls(MCanvas& dc, CRect clip) {
  CPoint off = GetScrollOffset();
  if (off.x == 0 && off.y == 0) {
    MControl::DrawSubControls(dc, clip);
    return;
  }
  // Scrolled content: children draw shifted and clipped to the panel; the bars stay in place.
  cairo_t* cr = dc.Cr();
  std::lock_guard<std::recursive_mutex> l(m_controlsLock);
  cairo_save(cr);
  cairo_rectangle(cr, m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height());
  cairo_clip(cr);
  cairo_translate(cr, -off.x, -off.y);
  CRect shifted = clip;
  shifted.OffsetRect(off.x, off.y);
  for (MControl* c : m_controls) {
    if (c->IsVisible() && c != m_vScroll && c != m_hScroll) c->Draw(dc, shifted);
  }
  cairo_restore(cr);
  for (MControl* c : {static_cast<MControl*>(m_vScroll), static_cast<MControl*>(m_hScroll)}) {
    if (c->IsVisible()) c->Draw(dc, clip);
  }
}

int MPanel::OnMousePointChange(CPoint& point) {
  CPoint off = GetScrollOffset();
  if (off.x == 0 && off.y == 0) return 0;
  point.Offset(off.x, off.y);
  return 1;
}

LRESULT MPanel::OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  std::lock_guard<std::recursive_mutex> l(m_controlsLock);
  for (MControl* c : m_controls) {
    if (LRESULT r = c->OnWindowMessage(msg, wParam, lParam)) return r;
  }
  return 0;
}

void MPanel::UpdateScrollBars() {
  CRect v(m_rect.right - m_scrollThickness, m_rect.top, m_rect.right, m_rect.bottom);
  CRect h(m_rect.left, m_rect.bottom - m_scrollThickness, m_rect.right, m_rect.bottom);
  m_vScroll->SetControlRect(v);
  m_hScroll->SetControlRect(h);
  bool needV = m_rect.Height() < m_virtualHeight;
  bool needH = m_rect.Width() < m_virtualWidth;
  m_vScroll->SetScrollInfo(needV ? m_virtualHeight : 0, 0, m_rect.Height(), 10);
  m_hScroll->SetScrollInfo(needH ? m_virtualWidth : 0, 0, m_rect.Width(), 10);
  m_vScroll->SetControlVisible(needV ? 1 : 0);
  m_hScroll->SetControlVisible(needH ? 1 : 0);
}

void MPanel::SetControlRect(CRect rect) {
  m_rect = rect;
  m_virtualHeight = 0;
  m_virtualWidth = 0;
  UpdateScrollBars();
}

void MPanel::SetVirtualHeight(int h) {
  m_virtualHeight = h;
  UpdateScrollBars();
}

void MPanel::SetVirtualWidth(int w) {
  m_virtualWidth = w;
  UpdateScrollBars();
}

void MPanel::SetControlEnabled(int enabled) {
  m_enabled = enabled;
  std::lock_guard<std::recursive_mutex> l(m_controlsLock);
  for (MControl* c : m_controls) c->SetEnabled(enabled);
}

int MPanel::OnControlScroll(int, UINT direction, CPoint) {
  if (!m_enableScroll || m_virtualHeight <= m_rect.Height()) return 0;
  int before = m_vScroll->GetScrollCurrentPos();
  int step = m_vScroll->GetScrollStep();
  m_vScroll->SetScrollCurrentPos(before + (direction == 1 ? step : -step));
  if (m_vScroll->GetScrollCurrentPos() != before) {
    UpdateControl(1, 0);
    m_vScroll->UpdateControl(1, 0);
  }
  return 1;
}

LRESULT MPanel::OnBaseMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) {
  if (code == NOTIFY_SCROLL && (id == 1 || id == 2)) UpdateControl(1, 0);
  return m_parent ? m_parent->OnBaseMessage(id, code, wParam, lParam) : 0;
}

LRESULT MPanel::OnControlUpdate(CRect rect, int redraw, MControl* control) {
  if (redraw && control) control->SetUpdate(0);
  if (!m_initialised) return 0;
  CRect area = rect;
  {
    std::lock_guard<std::recursive_mutex> l(m_controlsLock);
    bool after = false;
    for (MControl* c : m_controls) {
      if (c == control) {
        after = true;
        continue;
      }
      if (after && c->IsVisible() && c->GetRect().Intersects(rect)) area.UnionRect(area, c->GetRect());
    }
  }
  bool isBar = control == m_vScroll || control == m_hScroll;
  CPoint off = GetScrollOffset();
  if (!isBar && (off.x || off.y)) {
    area.OffsetRect(-off.x, -off.y);
    CRect clipped;
    if (!clipped.IntersectRect(area, m_rect)) return 0;
    area = clipped;
  }
  InvalidateRect(&area, 0);
  return 1;
}

}  // namespace LumoUI
