// MObject and MControl: class names, child lists, caching, update requests and input routing.
#include "lumoui/MControl.h"

#include "lumoui/MRender.h"

#include <cstring>

#include "ControlLifetime.h"
#include "ControlTree.h"
#include "lumoui/Messages.h"
#include "lumoui/Notify.h"
#include "lumoui/PaintManager.h"

namespace LumoUI {

// MObject.

MObject::~MObject() = default;

int MObject::IsClass(const char* name) {
  const char* mine = GetClassNameW();
  return name && mine && std::strcmp(mine, name) == 0 ? 1 : 0;
}

const char* MObject::GetClassNameW() const { return nullptr; }
const char* MObject::GetObjectClass() { return nullptr; }
const char* MObject::BaseObjectClassName() { return nullptr; }
LRESULT MObject::OnBaseMessage(UINT, UINT, WPARAM, LPARAM) { return 0; }
LRESULT MObject::OnControlUpdate(CRect, int, MControl*) { return 0; }

// MControl.

MControl::MControl() = default;

MControl::~MControl() {
  if (m_manager) {
    m_manager->DeleteFSTimer(this);
    m_manager->KillTimer(this);
    m_manager->ForgetControl(this);
  }
  RemoveAllControl();
  if (m_memBitmap) cairo_surface_destroy(m_memBitmap);
  if (m_animBitmap) cairo_surface_destroy(m_animBitmap);
}

const char* MControl::GetClassNameW() const { return "FSControl"; }

void MControl::InitControl(PaintManager*) {}

int MControl::PtInRect(CPoint point) { return m_visible && m_rect.PtInRect(point) ? 1 : 0; }

void MControl::DrawSubControls(MCanvas& dc, CRect clip) {
  std::lock_guard<std::recursive_mutex> l(m_controlsLock);
  for (MControl* c : m_controls) {
    if (c->m_visible) c->Draw(dc, clip);
  }
}

int MControl::IsDraw(CPoint) { return 0; }

void MControl::SetUpdate(int update, COLORREF colour) {
  m_update = update;
  std::lock_guard<std::recursive_mutex> l(m_controlsLock);
  for (MControl* c : m_controls) {
    if (c->m_rect.Intersects(m_rect)) c->SetUpdate(update, colour);
  }
}

void MControl::SetControlFocus(int focus) {
  m_focused = focus;
  if (!focus) {
    std::lock_guard<std::recursive_mutex> l(m_controlsLock);
    for (MControl* c : m_controls) {
      if (c->m_focused) c->SetControlFocus(0);
    }
  }
}

void MControl::InitUI(CRect) {}
int MControl::OnMousePointChange(CPoint&) { return 0; }
int MControl::OnCheckMouseResponse(UINT, CPoint) { return 1; }
LRESULT MControl::OnWindowMessage(UINT, WPARAM, LPARAM) { return 0; }
LRESULT MControl::OnMessage(UINT, UINT, WPARAM, LPARAM) { return 0; }
void MControl::SetControlRect(CRect rect) { m_rect = rect; }
void MControl::SetControlVisible(int visible) { m_visible = visible; }
void MControl::SetControlWndVisible(int) {}
void MControl::SetControlEnabled(int enabled) { m_enabled = enabled; }
int MControl::OnControlTimer() { return 0; }
cairo_surface_t* MControl::GetControlDropBitmap() { return nullptr; }
int MControl::OnControlMouseMove(UINT, CPoint) { return 0; }

int MControl::OnControlSetCursor(UINT, CPoint point) {
  if (m_cursor == 0 || !m_rect.PtInRect(point) || !m_manager) return 0;
  m_manager->SetCursor(m_cursor);
  return 1;
}

int MControl::OnControlLButtonDown(UINT, CPoint) { return 0; }
int MControl::OnControlLButtonUp(UINT, CPoint) { return 0; }
int MControl::OnControlLButtonDblClk(UINT, CPoint) { return 0; }
int MControl::OnControlScroll(int, UINT, CPoint) { return 0; }
int MControl::OnControlRButtonDown(UINT, CPoint) { return 0; }
int MControl::OnControlRButtonUp(UINT, CPoint) { return 0; }
int MControl::OnControlRButtonDblClk(UINT, CPoint) { return 0; }

int MControl::OnControlKeyDown(UINT vk, UINT, UINT modifiers) {
  return m_accelKey != 0 && vk == m_accelKey && modifiers == m_accelModifiers ? 1 : 0;
}

void MControl::OnPositionChange() {}

void MControl::InvalidateRect(const CRect* rect, int) {
  if (!m_manager) return;
  m_manager->InvalidateRect(rect ? rect : &m_rect);
}

void MControl::SetRect(CRect rect) {
  CRect old = m_rect;
  SetControlRect(rect);
  OnPositionChange();
  CRect both;
  both.UnionRect(old, m_rect);
  UpdateControl(both, 1, 0);
}

void MControl::SetRect(int x, int y, int width, int height) { SetRect(CRect(x, y, x + width, y + height)); }

void MControl::SetVisible(int visible) { SetVisible(visible, 1); }

void MControl::SetVisible(int visible, int notify) {
  visible = visible ? 1 : 0;
  if (visible == m_visible) return;
  SetControlVisible(visible);
  SetControlWndVisible(visible);
  if (!visible && m_manager) {
    if (m_manager->GetHoverControl() == this) m_manager->ClearTooltip();
  }
  if (notify) UpdateControl(m_rect, 1, 1);
  if (visible && m_manager) m_manager->WakeMTimer();
}

int MControl::IsParentVisible() {
  MObject* p = m_parent;
  if (!p) return 0;
  if (p->IsClass("MDialog")) return 1;
  auto* pc = dynamic_cast<MControl*>(p);
  if (!pc) return 0;
  return pc->m_visible && pc->IsParentVisible() ? 1 : 0;
}

void MControl::SetEnabled(int enabled) {
  enabled = enabled ? 1 : 0;
  if (enabled == m_enabled) return;
  SetControlEnabled(enabled);
  if (m_visible) UpdateControl(m_rect, 1, 0);
}

void MControl::SetRunTimer(int run) {
  m_runTimer = run;
  if (run && m_manager) m_manager->WakeMTimer();
}

int MControl::SetCursorEx(const char* name) {
  static const struct {
    const char* name;
    int id;
  } kCursors[] = {{"arrow", IDC_ARROW},   {"wait", IDC_WAIT}, {"cross", IDC_CROSS}, {"sizewe", IDC_SIZEWE},
                  {"sizens", IDC_SIZENS}, {"hand", IDC_HAND}, {"help", IDC_HELP}};
  if (!name) return 0;
  for (const auto& c : kCursors) {
    if (std::strcmp(c.name, name) == 0) {
      m_cursor = c.id;
      return 1;
    }
  }
  return 0;
}

int MControl::SetTooltip(const char* text) {
  if (!m_manager) return 0;
  m_tooltip = text ? text : "";
  return 1;
}

int MControl::SetTooltip(const CString& text, CRect) { return SetTooltip(text.c_str()); }

void MControl::ClearTooltip() {
  m_tooltip.clear();
  if (m_manager && m_manager->GetTooltipOwner() == m_id) m_manager->ClearTooltip();
}

CString MControl::GetTooltip() const { return m_tooltip; }

void MControl::UpdateControl(int redraw, int force) { UpdateControl(m_rect, redraw, force); }

void MControl::UpdateControl(CRect rect, int redraw, int force) {
  if (!m_visible && !force) return;
  if (m_parent) m_parent->OnControlUpdate(rect, redraw, this);
}

void MControl::UpdateAControl(int redraw, int force) { UpdateControl(m_rect, redraw, force); }

int MControl::AddMTimer() {
  if (!m_manager) return 0;
  m_manager->AddMTimer(this);
  return 1;
}

MControl* MControl::GetControl(UINT id) {
  return ControlTree::FindById({m_controls, m_controlsLock}, {m_areas, m_areasLock}, id);
}

int MControl::RemoveControl(MControl* child) {
  if (!ControlTree::Detach({m_controls, m_controlsLock}, {m_areas, m_areasLock}, child)) return 0;
  if (m_hot == child) m_hot = nullptr;
  CRect r = child->m_rect;
  DeleteControl(child);
  InvalidateRect(&r, 0);
  return 1;
}

void MControl::RemoveAllControl() {
  std::vector<MControl*> children = ControlTree::TakeAll({m_controls, m_controlsLock}, {m_areas, m_areasLock});
  m_hot = nullptr;
  for (MControl* c : children) DeleteControl(c);
}

void MControl::AddArea(MControl* child) {
  std::lock_guard<std::recursive_mutex> l(m_areasLock);
  m_areas.push_back(child);
}

void MControl::AddControl(MControl* child) {
  std::lock_guard<std::recursive_mutex> l(m_controlsLock);
  m_controls.push_back(child);
}

std::vector<MControl*> MControl::GetControls() {
  std::lock_guard<std::recursive_mutex> l(m_controlsLock);
  return m_controls;
}

std::vector<MControl*> MControl::GetAreas() {
  std::lock_guard<std::recursive_mutex> l(m_areasLock);
  return m_areas;
}

int MControl::IsFocusControl() { return m_manager && m_manager->GetFocusControl() == this ? 1 : 0; }

void MControl::OnFocus(int focus) { SetControlFocus(focus); }

LRESULT MControl::SendMessageW(UINT code, WPARAM wParam, LPARAM lParam) {
  return m_parent ? m_parent->OnBaseMessage(m_id, code, wParam, lParam) : 0;
}

void MControl::Draw(MCanvas& dc, CRect clip) {
  if (!m_visible || !m_rect.Intersects(clip)) return;
  if (m_manager) m_manager->CountDraw();
  {
    std::lock_guard<std::recursive_mutex> l(m_areasLock);
    for (MControl* a : m_areas) {
      if (a->m_rect.Intersects(m_rect)) a->Draw(dc, clip);
    }
  }
  DrawControl(dc, clip);
  DrawSubControls(dc, clip);
}

namespace {

// A cache of width x height logical pixels at `scale`; an error surface (drawing on it does
// nothing) when it cannot be made.
cairo_surface_t* MakeCache(int width, int height, int scale) {
  if (cairo_surface_t* s = MRender::CreateScaledBitmap(width, height, scale)) return s;
  return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
}

}  // namespace

cairo_surface_t* MControl::UpdateMemDC(MCanvas& dc, int width, int height) {
  m_update = 1;
  width = std::max(1, width);
  height = std::max(1, height);
  // The cache is drawn at the window's scale, so a high-density screen gets crisp pixels.
  if (!m_memBitmap || width != m_memWidth || height != m_memHeight ||
      MRender::SurfaceScale(m_memBitmap) != dc.Scale()) {
    if (m_memBitmap) cairo_surface_destroy(m_memBitmap);
    m_memBitmap = MakeCache(width, height, dc.Scale());
    m_memWidth = width;
    m_memHeight = height;
  } else {
    cairo_t* cr = cairo_create(m_memBitmap);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_destroy(cr);
  }
  return m_memBitmap;
}

cairo_surface_t* MControl::UpdateAnimateDC(MCanvas& dc, int width, int height) {
  m_animate = 1;
  width = std::max(1, width);
  height = std::max(1, height);
  if (!m_animBitmap || width != m_animWidth || height != m_animHeight ||
      MRender::SurfaceScale(m_animBitmap) != dc.Scale()) {
    if (m_animBitmap) cairo_surface_destroy(m_animBitmap);
    m_animBitmap = MakeCache(width, height, dc.Scale());
    m_animWidth = width;
    m_animHeight = height;
  }
  return m_animBitmap;
}

void MControl::BlitMemDC(MCanvas& dc, int srcX, int srcY) {
  if (!m_memBitmap) return;
  cairo_t* cr = dc.Cr();
  cairo_save(cr);
  cairo_rectangle(cr, m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height());
  cairo_clip(cr);
  cairo_set_source_surface(cr, m_memBitmap, m_rect.left - srcX, m_rect.top - srcY);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_paint(cr);
  cairo_restore(cr);
}

CPoint MControl::ChildPoint(const MControl* child, CPoint raw, CPoint translated) {
  return child->m_id == 1 || child->m_id == 2 ? raw : translated;
}

MControl* MControl::FindChildAt(CPoint raw, CPoint translated, bool needEnabled) {
  std::lock_guard<std::recursive_mutex> l(m_controlsLock);
  MControl* found = nullptr;
  for (MControl* c : m_controls) {
    CPoint cp = ChildPoint(c, raw, translated);
    if (c->PtInRect(cp) && c->m_response && (!needEnabled || c->m_enabled)) found = c;
  }
  return found;
}

void MControl::TakeFocus() {
  if (!m_manager) {
    SetControlFocus(1);
    return;
  }
  if (m_manager->GetFocusControl() == this) {
    SetControlFocus(1);
    return;
  }
  // The manager takes the focus from the old control and gives it here, once each: a second
  // round would close and reopen what a control opens on focus (an edit's text entry).
  m_manager->SetFocusControl(this);
}

int MControl::OnMouseMove(UINT flags, CPoint point) {
  if (!m_visible || !m_response) return 0;
  CPoint raw = point;
  OnMousePointChange(point);
  MControl* hadHot = m_hot;
  if (m_hot) {
    CPoint cp = ChildPoint(m_hot, raw, point);
    if (m_hot->PtInRect(cp) && m_hot->OnCheckMouseResponse(flags, cp)) return m_hot->OnMouseMove(flags, cp);
    if (m_pressedInside) return m_hot->OnMouseMove(flags, cp);
  }
  m_hot = nullptr;
  bool inside = m_rect.PtInRect(raw);
  if (!m_tooltip.empty() && inside && m_response && m_manager && m_manager->GetTooltipOwner() != m_id) {
    m_manager->SetTooltip(m_tooltip, m_rect);
    m_manager->SetTooltipOwner(m_id);
  }
  OnControlSetCursor(flags, raw);
  int result = OnControlMouseMove(flags, raw);
  if (m_trackInside) m_pointerOutside = inside ? 0 : 1;
  if (m_pressedInside) return result;
  {
    std::lock_guard<std::recursive_mutex> l(m_controlsLock);
    for (MControl* c : m_controls) {
      CPoint cp = ChildPoint(c, raw, point);
      if (c->OnMouseMove(flags, cp) && c->PtInRect(cp)) {
        m_hot = c;
        result = 1;
      }
    }
  }
  return m_hot || hadHot ? 1 : result;
}

int MControl::OnLButtonDown(UINT flags, CPoint point) { return ButtonDown(MouseButton::Left, flags, point); }
int MControl::OnLButtonUp(UINT flags, CPoint point) { return ButtonUp(MouseButton::Left, flags, point); }
int MControl::OnLButtonDblClk(UINT flags, CPoint point) { return ButtonDblClk(MouseButton::Left, flags, point); }
int MControl::OnRButtonDown(UINT flags, CPoint point) { return ButtonDown(MouseButton::Right, flags, point); }
int MControl::OnRButtonUp(UINT flags, CPoint point) { return ButtonUp(MouseButton::Right, flags, point); }
int MControl::OnRButtonDblClk(UINT flags, CPoint point) { return ButtonDblClk(MouseButton::Right, flags, point); }

int MControl::ControlButtonDown(MouseButton button, UINT flags, CPoint point) {
  return button == MouseButton::Left ? OnControlLButtonDown(flags, point) : OnControlRButtonDown(flags, point);
}

int MControl::ControlButtonUp(MouseButton button, UINT flags, CPoint point) {
  return button == MouseButton::Left ? OnControlLButtonUp(flags, point) : OnControlRButtonUp(flags, point);
}

int MControl::ControlButtonDblClk(MouseButton button, UINT flags, CPoint point) {
  return button == MouseButton::Left ? OnControlLButtonDblClk(flags, point) : OnControlRButtonDblClk(flags, point);
}

int MControl::ButtonDown(MouseButton button, UINT flags, CPoint point) {
  if (!m_visible || !m_response) return 0;
  CPoint raw = point;
  OnMousePointChange(point);
  m_pressedInside = m_rect.PtInRect(raw) ? 1 : 0;
  MControl* child = FindChildAt(raw, point, true);
  if (child) {
    m_hot = child;
    return child->ButtonDown(button, flags, ChildPoint(child, raw, point));
  }
  TakeFocus();
  return ControlButtonDown(button, flags, raw);
}

int MControl::ButtonUp(MouseButton button, UINT flags, CPoint point) {
  CPoint raw = point;
  OnMousePointChange(point);
  m_pressedInside = 0;
  if (m_hot) return m_hot->ButtonUp(button, flags, ChildPoint(m_hot, raw, point));
  return ControlButtonUp(button, flags, raw);
}

int MControl::ButtonDblClk(MouseButton button, UINT flags, CPoint point) {
  if (!m_visible || !m_response) return 0;
  CPoint raw = point;
  OnMousePointChange(point);
  // The second press of a double click starts a press like the first one did.
  m_pressedInside = m_rect.PtInRect(raw) ? 1 : 0;
  if (!m_hot) m_hot = FindChildAt(raw, point, true);
  if (m_hot) {
    MControl* child = m_hot;
    CPoint cp = ChildPoint(child, raw, point);
    int r = child->ButtonDblClk(button, flags, cp);
    if (r == 0 && !child->m_dblClk && !child->m_hot) r = child->ButtonDown(button, flags, cp);
    return r;
  }
  const bool left = button == MouseButton::Left;
  if (!m_dblClk) {
    // Without double clicks the second press is a plain press; a left one also takes the focus.
    if (left) TakeFocus();
    return ControlButtonDown(button, flags, raw);
  }
  // Only a left double click is announced to the owner.
  if (left && m_dblClkNotify && m_rect.PtInRect(raw)) {
    CPoint p = raw;
    SendMessageW(NOTIFY_DBLCLK, flags, reinterpret_cast<LPARAM>(&p));
  }
  return ControlButtonDblClk(button, flags, raw);
}

int MControl::OnScroll(int amount, UINT direction, CPoint point) {
  if (!m_visible || !m_response || !m_enabled) return 0;
  CPoint raw = point;
  OnMousePointChange(point);
  if (m_hot) {
    CPoint cp = ChildPoint(m_hot, raw, point);
    if (m_hot->PtInRect(cp) && m_hot->m_response && m_hot->OnScroll(amount, direction, cp)) return 1;
  }
  if (!m_rect.PtInRect(raw)) return 0;
  if (OnControlScroll(amount, direction, raw)) return 1;
  std::lock_guard<std::recursive_mutex> l(m_controlsLock);
  for (MControl* c : m_controls) {
    CPoint cp = ChildPoint(c, raw, point);
    if (c->PtInRect(cp) && c->OnScroll(amount, direction, cp)) return 1;
  }
  return 0;
}

int MControl::OnKeyDown(UINT vk, UINT repeat, UINT modifiers) {
  if (!m_visible || !m_enabled) return 0;
  // The key goes to the deepest focused descendant first.
  {
    std::lock_guard<std::recursive_mutex> l(m_controlsLock);
    for (MControl* c : m_controls) {
      if (c->m_focused && c != m_hot) {
        if (c->OnKeyDown(vk, repeat, modifiers)) return 1;
        break;
      }
    }
  }
  if (m_hot && m_hot->OnKeyDown(vk, repeat, modifiers)) return 1;
  if (OnControlKeyDown(vk, repeat, modifiers)) {
    if (m_keyNotify) SendMessageW(NOTIFY_KEYDOWN, vk, modifiers);
    return 1;
  }
  {
    std::lock_guard<std::recursive_mutex> l(m_controlsLock);
    for (MControl* c : m_controls) {
      if (c->OnKeyDown(vk, repeat, modifiers)) return 1;
    }
  }
  if (m_keyNotify) SendMessageW(NOTIFY_KEYDOWN, vk, modifiers);
  return 0;
}

int MControl::OnKeyUp(UINT, UINT, UINT) { return 0; }

int MControl::OnTimer() {
  int result = OnControlTimer();
  std::lock_guard<std::recursive_mutex> l(m_controlsLock);
  for (MControl* c : m_controls) {
    if (c->m_runTimer && c->m_visible && c->OnTimer()) result = 1;
  }
  return result;
}

}  // namespace LumoUI
