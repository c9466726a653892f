// PaintManager: the window's control tree, painting and input routing, and the calls it hands
// on to its parts (timers, tooltip, caret, image cache, fonts, overlay).
#include "lumoui/PaintManager.h"

#include <glib.h>

#include <algorithm>

#include "AnimationTicks.h"
#include "Caret.h"
#include "ControlLifetime.h"
#include "ControlTimers.h"
#include "ControlTree.h"
#include "FocusOrder.h"
#include "FontRegistry.h"
#include "FontTable.h"
#include "ImageCache.h"
#include "Overlay.h"
#include "Tooltip.h"
#include "WindowHandle.h"
#include "lumoui/ControlFactory.h"
#include "lumoui/MRender.h"
#include "lumoui/MShadow.h"
#include "lumoui/MWindow.h"
#include "lumoui/Manager.h"

namespace LumoUI {

PaintManager::PaintManager()
    : m_ticks(std::make_unique<AnimationTicks>()),
      m_controlTimers(std::make_unique<ControlTimers>()),
      m_tooltip(std::make_unique<Tooltip>()),
      m_caret(std::make_unique<Caret>()),
      m_images(std::make_unique<ImageCache>()),
      m_fonts(std::make_unique<FontTable>()),
      m_overlay(std::make_unique<Overlay>()) {}

PaintManager::~PaintManager() {
  DestroyData();
  if (auto h = WindowHandle::Lookup(m_hwnd); h && h->native) h->native->HideTooltip();
}

void PaintManager::Init(HWND hwnd, MWindow* window) {
  if (!IsWindow(hwnd)) return;
  m_hwnd = hwnd;
  m_window = window;
  // The default face ships in the skin's font folder (or beside the executable) when it is not installed.
  const CString file = "font/SourceHanSansCN-Regular.otf";
  for (const CString& path : {Manager::GetSkinFolder() + file, Manager::GetResourcePath() + file}) {
    if (g_file_test(path.c_str(), G_FILE_TEST_IS_REGULAR)) {
      AddTempFont("SourceHanSansCN-Regular", path.c_str());
      break;
    }
  }
  m_initialised = 1;
  m_scrollResV = 102;
  m_scrollResH = 101;
  AddGDITempFont(IDR_FONT_OPENSANS);
}

LRESULT PaintManager::OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (m_destroyed) return 0;
  if (m_shadow && (msg == WM_MOVE || msg == WM_SIZE || msg == WM_SHOWWINDOW)) m_shadow->Follow();
  {
    // Over a copy: a control's handler may take controls out of the list (the lock keeps other threads out).
    std::lock_guard<std::recursive_mutex> l(m_controlsLock);
    const std::vector<MControl*> controls = m_controls;
    for (MControl* c : controls) {
      if (m_destroyed) return 0;
      if (c->OnWindowMessage(msg, wParam, lParam)) return 0;
    }
  }
  switch (msg) {
    case WM_PAINT:
      Paint();
      return 1;
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
      if (info) {
        if (m_minSize.cx > 0) info->ptMinTrackSize.x = m_minSize.cx;
        if (m_minSize.cy > 0) info->ptMinTrackSize.y = m_minSize.cy;
        if (m_maxSize.cx > 0) info->ptMaxTrackSize.x = info->ptMaxSize.x = m_maxSize.cx;
        if (m_maxSize.cy > 0) info->ptMaxTrackSize.y = info->ptMaxSize.y = m_maxSize.cy;
      }
      return 1;
    }
    case WM_CREATE:
    case WM_DESTROY:
    case WM_SIZE:
    case WM_CHAR:
    case WM_MOUSEHOVER:
      return 1;
    case WM_NCDESTROY:
      DestroyData();
      return 1;
    case WM_NCACTIVATE:
      OnActivate(static_cast<int>(wParam));
      return 1;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP:
      OnKeyMessage(msg, wParam, lParam);
      return 1;
    case WM_TIMER:
      OnTimerMessage(static_cast<UINT>(wParam));
      return 0;
    case WM_MOUSEMOVE:
    case WM_MOUSELEAVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MOUSEWHEEL:
      OnMouseMessage(msg, wParam, lParam);
      return 1;
    default:
      return 0;
  }
}

void PaintManager::DestroyData() {
  if (m_destroyed) return;
  m_destroyed = true;
  RKTimer::KillTimer();
  m_mtimerId = 0;
  ClearTimers();
  m_ticks->Clear();
  std::vector<MControl*> children = ControlTree::TakeAll(ControlList(), AreaList());
  m_hover = nullptr;
  m_focus = nullptr;
  m_caret->Destroy();
  for (MControl* c : children) DeleteControl(c);
  ClearImgResInfo();
  ClearTempFont();
  m_bkImage.reset();
  DropBackgroundCache();
  if (m_backBuffer) {
    cairo_surface_destroy(m_backBuffer);
    m_backBuffer = nullptr;
  }
}

// Control tree.

MControl* PaintManager::CreateControl(UINT kind, MObject* parent, const char* cls, UINT id, CRect rect,
                                      const char* title, int visible, int enabled) {
  if (!m_initialised || m_destroyed) return nullptr;
  MControl* c = ControlFactory::Create(FACTORY_WINDOW, parent, this, cls, id, rect, title, visible, enabled);
  if (!c) return nullptr;
  if (kind == 0) {
    std::lock_guard<std::recursive_mutex> l(m_areasLock);
    m_areas.push_back(c);
  } else {
    std::lock_guard<std::recursive_mutex> l(m_controlsLock);
    m_controls.push_back(c);
  }
  if (visible) InvalidateRect(&rect);
  return c;
}

std::vector<MControl*> PaintManager::GetControls() {
  std::lock_guard<std::recursive_mutex> l(m_controlsLock);
  return m_controls;
}

std::vector<MControl*> PaintManager::GetAreas() {
  std::lock_guard<std::recursive_mutex> l(m_areasLock);
  return m_areas;
}

MControl* PaintManager::GetControl(UINT id) { return ControlTree::FindById(ControlList(), AreaList(), id); }

int PaintManager::RemoveControl(MControl* control) {
  if (!ControlTree::Detach(ControlList(), AreaList(), control)) return 0;
  CRect r = control->GetRect();
  DeleteControl(control);
  InvalidateRect(&r);
  return 1;
}

ControlTree::List PaintManager::ControlList() { return {m_controls, m_controlsLock}; }

ControlTree::List PaintManager::AreaList() { return {m_areas, m_areasLock}; }

void PaintManager::ForgetControl(MControl* control) {
  if (m_hover == control) m_hover = nullptr;
  if (m_focus == control) m_focus = nullptr;
  if (m_caret->Owner() == control) DestroyCaret();
}

LRESULT PaintManager::OnControlUpdate(CRect rect, int redraw, MControl* control) {
  // Caches hold only a control's own pixels (composited over what is below at paint time), so
  // overlapping siblings keep theirs; the region is simply repainted.
  if (redraw && control) control->SetUpdate(0);
  InvalidateRect(&rect);
  return 1;
}

void PaintManager::InvalidateRect(const CRect* rect) {
  if (m_destroyed) return;
  auto h = WindowHandle::Lookup(m_hwnd);
  if (!h) return;
  h->Invalidate(m_layered ? nullptr : rect);
}

// Background.

void PaintManager::SetBackColor(COLORREF fill, COLORREF border) {
  m_fillColor = fill;
  m_borderColor = border;
  DropBackgroundCache();
  InvalidateRect(nullptr);
}

int PaintManager::LoadBKImage(const CString& file) {
  auto img = MImage::FromFile(Manager::SkinPath(file));
  if (!img) return 0;
  m_bkImage = std::move(img);
  m_shapeDirty = true;
  DropBackgroundCache();
  InvalidateRect(nullptr);
  return 1;
}

int PaintManager::LoadBKImage(UINT resourceId, const CString& type) {
  auto img = MRender::LoadImageFromIDResource(resourceId, type, 1);
  if (!img) return 0;
  m_bkImage = std::move(img);
  m_shapeDirty = true;
  DropBackgroundCache();
  InvalidateRect(nullptr);
  return 1;
}

void PaintManager::SetWindowMaxSize(int w, int h) {
  m_maxSize = {w, h};
  if (auto hd = WindowHandle::Lookup(m_hwnd); hd && hd->native) hd->native->SetSizeHints(m_minSize, m_maxSize);
}

void PaintManager::SetWindowMixSize(int w, int h) {
  m_minSize = {w, h};
  if (auto hd = WindowHandle::Lookup(m_hwnd); hd && hd->native) hd->native->SetSizeHints(m_minSize, m_maxSize);
}

void PaintManager::ApplyColorKey(cairo_surface_t* target, CRect update) {
  cairo_surface_flush(target);
  unsigned char* data = cairo_image_surface_get_data(target);
  int stride = cairo_image_surface_get_stride(target);
  CRect all(0, 0, cairo_image_surface_get_width(target), cairo_image_surface_get_height(target));
  const int scale = MRender::SurfaceScale(target);
  update = CRect(update.left * scale, update.top * scale, update.right * scale, update.bottom * scale);
  CRect r;
  if (!data || !r.IntersectRect(update, all)) return;
  const Color key = Color::FromCOLORREF(m_colorKey);
  // Opaque pixels only (a layered window's own background has alpha 254); their colour is
  // compared un-premultiplied, within rounding.
  auto near = [](uint32_t premultiplied, uint32_t alpha, int want) {
    int v = static_cast<int>((premultiplied * 255 + alpha / 2) / alpha);
    return std::abs(v - want) <= 1;
  };
  for (int y = r.top; y < r.bottom; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
    for (int x = r.left; x < r.right; ++x) {
      uint32_t px = row[x], a = px >> 24;
      if (a >= 254 && near((px >> 16) & 0xFF, a, key.GetR()) && near((px >> 8) & 0xFF, a, key.GetG()) &&
          near(px & 0xFF, a, key.GetB())) {
        row[x] = 0;
      }
    }
  }
  cairo_surface_mark_dirty(target);
}

void PaintManager::SetBackMode(enumBackMode mode, int corner) {
  m_backMode = mode;
  m_backCorner = corner;
  m_shapeDirty = true;
  DropBackgroundCache();
  InvalidateRect(nullptr);
}

// Painting.

void PaintManager::Paint() {
  auto h = WindowHandle::Lookup(m_hwnd);
  if (!h || h->iconic) return;
  int w = h->rect.Width(), hgt = h->rect.Height();
  if (w <= 0 || hgt <= 0) return;
  // The back buffer has the window's scale factor (2 on a high-density screen): everything is
  // drawn in logical pixels and comes out at the screen's density.
  const int scale = h->native ? std::max(1, h->native->ScaleFactor()) : 1;
  if (scale != m_paintScale) {
    // The window moved to a screen of another density: every cache is drawn again at the new scale.
    m_paintScale = scale;
    DropBackgroundCache();
    std::lock_guard<std::recursive_mutex> l(m_controlsLock);
    for (MControl* c : m_controls) c->SetUpdate(0);
  }
  if (!m_backBuffer || cairo_image_surface_get_width(m_backBuffer) != w * scale ||
      cairo_image_surface_get_height(m_backBuffer) != hgt * scale) {
    if (m_backBuffer) cairo_surface_destroy(m_backBuffer);
    m_backBuffer = MRender::CreateScaledBitmap(w, hgt, scale);
    if (!m_backBuffer) return;
    h->paintRect = CRect(0, 0, w, hgt);
    m_shapeDirty = true;
  }
  CRect update = m_layered ? CRect(0, 0, w, hgt) : h->paintRect;
  Render(m_backBuffer, update);
  cairo_surface_flush(m_backBuffer);
  if (!h->native) return;
  h->native->Present(m_backBuffer, update);
  if (m_layered && m_shapeDirty && !h->native->IsComposited()) {
    // Without a compositor there is no per-pixel alpha: cut the window to its visible pixels.
    h->native->SetShapeFromAlpha(m_backBuffer);
    m_shapeDirty = false;
  }
}

void PaintManager::DropBackgroundCache() {
  if (m_backgroundCache) cairo_surface_destroy(m_backgroundCache);
  m_backgroundCache = nullptr;
}

void PaintManager::DrawBackground(MCanvas& dc) {
  int w = dc.Width(), h = dc.Height();
  const int scale = dc.Scale();
  if (m_backgroundCache && (cairo_image_surface_get_width(m_backgroundCache) != w * scale ||
                            cairo_image_surface_get_height(m_backgroundCache) != h * scale)) {
    DropBackgroundCache();
  }
  if (!m_backgroundCache) {
    // Rendered once per size and background: a paint then copies it instead of scaling the image.
    m_backgroundCache = MRender::CreateScaledBitmap(w, h, scale);
    if (!m_backgroundCache) return;
    MCanvas bg(m_backgroundCache);
    RenderBackground(bg);
    cairo_surface_flush(m_backgroundCache);
  }
  cairo_t* cr = dc.Cr();
  cairo_save(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, m_backgroundCache, 0, 0);
  cairo_paint(cr);
  cairo_restore(cr);
}

void PaintManager::RenderBackground(MCanvas& dc) {
  cairo_t* cr = dc.Cr();
  int w = dc.Width(), h = dc.Height();
  CRect client(0, 0, w, h);
  if (m_bkImage) {
    if (m_backMode == BACK_MODE_FRAME) {
      MRender::DrawImageFrame(cr, m_bkImage.get(), client, 0, 0, m_bkImage->GetWidth(), m_bkImage->GetHeight(),
                              m_backCorner);
    } else {
      MRender::DrawImage(cr, m_bkImage.get(), CRect(0, 0, m_bkImage->GetWidth(), m_bkImage->GetHeight()), 0, 0,
                         m_bkImage->GetWidth(), m_bkImage->GetHeight());
    }
    return;
  }
  // A layered window keeps alpha 254 so it stays distinguishable from what the toolkit clears.
  int alpha = m_layered ? 254 : 255;
  Color border(alpha, GetRValue(m_borderColor), GetGValue(m_borderColor), GetBValue(m_borderColor));
  Color fill(alpha, GetRValue(m_fillColor), GetGValue(m_fillColor), GetBValue(m_fillColor));
  MRender::DrawColor(cr, client, border);
  CRect inner = client;
  inner.DeflateRect(1, 1);
  cairo_save(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  MRender::DrawColor(cr, inner, fill);
  cairo_restore(cr);
}

void PaintManager::Render(cairo_surface_t* target, CRect update) {
  MCanvas dc(target);
  cairo_t* cr = dc.Cr();
  cairo_rectangle(cr, update.left, update.top, update.Width(), update.Height());
  cairo_clip(cr);
  DrawBackground(dc);  // replaces every pixel of the update area, transparent ones included
  m_drawCount = 0;
  {
    std::lock_guard<std::recursive_mutex> l(m_areasLock);
    for (MControl* c : m_areas) c->Draw(dc, update);
  }
  {
    std::lock_guard<std::recursive_mutex> l(m_controlsLock);
    for (MControl* c : m_controls) c->Draw(dc, update);
  }
  m_caret->Draw(cr);
  if (m_overlay->IsVisible()) m_overlay->Draw(cr, FindTempFont(nullptr));
  m_lastDrawCount = m_drawCount;
  if (m_colorKey != 0xFFFFFFFF) ApplyColorKey(target, update);
}

// Input.

UINT PaintManager::CurrentModifiers() const {
  UINT s = GetInputKeyState();
  UINT m = (s & KS_ALT) ? VK_MENU : (s & KS_SHIFT) ? VK_SHIFT : 0;
  if (s & KS_CONTROL) m |= VK_CONTROL;
  return m;
}

void PaintManager::SetCursor(int cursorId) {
  if (cursorId == m_cursor) return;
  m_cursor = cursorId;
  if (auto h = WindowHandle::Lookup(m_hwnd); h && h->native) h->native->SetCursor(cursorId);
}

void PaintManager::SetFocusControl(MControl* control) {
  if (control == m_focus) return;
  MControl* old = m_focus;
  m_focus = control;
  if (old) {
    old->SetControlFocus(0);
    old->UpdateControl(1, 0);
  }
  if (control) {
    control->SetControlFocus(1);
    control->UpdateControl(1, 0);
  }
}

bool PaintManager::MoveFocus(bool backwards) {
  MControl* next = NextTabStop(GetControls(), m_focus, backwards);
  if (!next || next == m_focus) return false;
  SetFocusControl(next);
  return true;
}

bool PaintManager::TakesPointer(MControl* control, UINT flags, CPoint pt) {
  return control && control->IsVisible() && control->GetRresponse() && control->PtInRect(pt) &&
         control->OnCheckMouseResponse(flags, pt);
}

void PaintManager::HitTest(UINT flags, CPoint pt) {
  MControl* found = nullptr;
  {
    std::lock_guard<std::recursive_mutex> l(m_controlsLock);
    for (MControl* c : m_controls) {
      if (c->OnMouseMove(flags, pt) && c->PtInRect(pt) && c->GetRresponse()) found = c;
    }
  }
  if (found != m_hover) {
    m_hover = found;
    if (!found) ClearTooltip();
  }
}

void PaintManager::OnMouseMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  using Button = MControl::MouseButton;
  UINT flags = static_cast<UINT>(wParam & 0xFFFF);
  CPoint pt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
  switch (msg) {
    case WM_MOUSEMOVE:
      m_lastMouse = pt;
      m_tracking = 1;
      if (TakesPointer(m_hover, flags, pt)) {
        m_hover->OnMouseMove(flags, pt);
        return;
      }
      if (m_pressed[static_cast<int>(Button::Left)] && m_hover) {
        // A left press captures: the control it started in keeps getting the moves.
        m_hover->OnMouseMove(flags, pt);
        return;
      }
      ClearTooltip();
      HitTest(flags, pt);
      return;
    case WM_MOUSELEAVE:
      ClearTooltip();
      m_tracking = 0;
      if (!m_pressed[static_cast<int>(Button::Left)] && m_hover) {
        MControl* h = m_hover;
        m_hover = nullptr;
        h->OnMouseMove(0, CPoint(-1, -1));
      }
      return;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      OnButtonDown(Button::Left, msg == WM_LBUTTONDBLCLK, flags, pt);
      return;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
      OnButtonDown(Button::Right, msg == WM_RBUTTONDBLCLK, flags, pt);
      return;
    case WM_LBUTTONUP:
      OnButtonUp(Button::Left, flags, pt);
      return;
    case WM_RBUTTONUP:
      OnButtonUp(Button::Right, flags, pt);
      return;
    case WM_MOUSEWHEEL: {
      auto h = WindowHandle::Lookup(m_hwnd);
      if (!h) return;
      CPoint client(pt.x - h->rect.left, pt.y - h->rect.top);
      int delta = GET_WHEEL_DELTA_WPARAM(wParam);
      int steps = std::abs(delta) / WHEEL_DELTA;
      UINT direction = delta <= 0 ? 1 : 0;
      for (int s = 0; s < steps; ++s) {
        if (m_hover && m_hover->OnScroll(1, direction, client)) continue;
        std::lock_guard<std::recursive_mutex> l(m_controlsLock);
        const std::vector<MControl*> controls = m_controls;  // a handler may take controls out
        for (MControl* c : controls) {
          if (c->OnScroll(1, direction, client)) break;
        }
      }
      return;
    }
    default:
      return;
  }
}

void PaintManager::OnButtonDown(MControl::MouseButton button, bool doubleClick, UINT flags, CPoint pt) {
  ClearTooltip();
  if (m_focus && m_focus != m_hover) SetFocusControl(nullptr);
  if (!TakesPointer(m_hover, flags, pt)) HitTest(flags, pt);
  if (TakesPointer(m_hover, flags, pt)) {
    m_pressed[static_cast<int>(button)] = 1;
    MControl* target = m_hover;
    m_focus = target;
    if (doubleClick) {
      target->ButtonDblClk(button, flags, pt);
    } else {
      target->ButtonDown(button, flags, pt);
    }
    m_captured = 1;
    return;
  }
  // A left press on no control moves the window, when the window allows it.
  if (button == MControl::MouseButton::Left && !doubleClick && m_wndDrag) {
    m_captured = 0;
    auto h = WindowHandle::Lookup(m_hwnd);
    if (h) SendMessageW(m_hwnd, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(h->rect.left + pt.x, h->rect.top + pt.y));
  }
}

void PaintManager::OnButtonUp(MControl::MouseButton button, UINT flags, CPoint pt) {
  m_captured = 0;
  const bool wasPressed = m_pressed[static_cast<int>(button)];
  m_pressed[static_cast<int>(button)] = 0;
  if (!m_hover || !m_hover->IsVisible() || !m_hover->GetRresponse()) return;
  MControl* target = m_hover;
  target->ButtonUp(button, flags, pt);
  if (m_hover == target && !target->PtInRect(pt)) {
    m_hover = nullptr;
    // Only a left press captures the moves, so only its release looks for the control now under
    // the pointer.
    if (button == MControl::MouseButton::Left && wasPressed) HitTest(flags, pt);
  }
}

void PaintManager::OnKeyMessage(UINT msg, WPARAM wParam, LPARAM) {
  if (msg != WM_KEYDOWN && msg != WM_SYSKEYDOWN) return;  // releases are not routed
  UINT vk = static_cast<UINT>(wParam);
  UINT mods = CurrentModifiers();
  if (m_focus && m_focus->OnKeyDown(vk, 1, mods)) return;
  if (m_hover && m_hover != m_focus && m_hover->OnKeyDown(vk, 1, mods)) return;
  std::lock_guard<std::recursive_mutex> l(m_controlsLock);
  for (MControl* c : m_controls) {
    if (c != m_focus && c != m_hover && c->OnKeyDown(vk, 1, mods)) return;
  }
}

void PaintManager::OnActivate(int active) {
  m_active = active;
  if (!active) {
    m_tracking = 0;
    m_captured = 0;
    const bool leftPressed = m_pressed[static_cast<int>(MControl::MouseButton::Left)];
    if (m_hover) {
      MControl* h = m_hover;
      m_hover = nullptr;
      // A left press in progress ends as a release outside; otherwise the pointer just leaves.
      if (leftPressed) {
        h->OnLButtonUp(0, CPoint(-1, -1));
      } else {
        h->OnMouseMove(0, CPoint(-1, -1));
      }
    }
    for (int& pressed : m_pressed) pressed = 0;
  }
  InvalidateRect(nullptr);
}

// Tooltips.

void PaintManager::SetTooltip(const CString& text, CRect) {
  m_tooltip->Set(WindowHandle::Lookup(m_hwnd).get(), text, m_lastMouse);
}

void PaintManager::ClearTooltip() { m_tooltip->Clear(WindowHandle::Lookup(m_hwnd).get()); }

UINT PaintManager::GetTooltipOwner() const { return m_tooltip->Owner(); }

void PaintManager::SetTooltipOwner(UINT id) { m_tooltip->SetOwner(id); }

CString PaintManager::GetTooltipText() const { return m_tooltip->Text(); }

bool PaintManager::IsTooltipShown() const { return m_tooltip->IsShown(); }

// Animation timer.

UINT PaintManager::SetMTimer(UINT periodMs) {
  UINT old = m_mtimerId.exchange(0);
  if (old) RKTimer::KillTimer(old);
  UINT id = RKTimer::SetTimer(periodMs, "", 0);
  m_mtimerId = id;
  return id;
}

void PaintManager::KillMTimer(UINT id) {
  RKTimer::KillTimer(id);
  UINT expected = id;
  m_mtimerId.compare_exchange_strong(expected, 0);
}

void PaintManager::AddMTimer(MControl* control) {
  m_ticks->Add(control);
  WakeMTimer();
}

void PaintManager::DeleteFSTimer(MControl* control) { m_ticks->Remove(control); }

void PaintManager::WakeMTimer() {
  UINT id = m_mtimerId.load();
  if (id && IsParked(id)) WakeTimer(id);
}

bool PaintManager::IsMTimerParked() {
  UINT id = m_mtimerId.load();
  return id == 0 || IsParked(id);
}

void PaintManager::OnMTimer(UINT id) {
  if (id != m_mtimerId.load() || m_destroyed) return;
  DispatchScope scope;  // a tick may take controls out of the window
  // Nothing to animate: stop waking up until a control starts running or shows.
  if (!m_ticks->Tick()) ParkTimer(id);
}

// Control timers.

UINT PaintManager::SetTimer(MControl* control, UINT key, UINT elapseMs) {
  auto h = WindowHandle::Lookup(m_hwnd);
  if (!h) return 0;
  return m_controlTimers->Set(*h, control, key, elapseMs);
}

void PaintManager::KillTimer(MControl* control, UINT key) {
  m_controlTimers->Kill(WindowHandle::Lookup(m_hwnd).get(), control, key);
}

void PaintManager::KillTimer(MControl* control) {
  m_controlTimers->Forget(WindowHandle::Lookup(m_hwnd).get(), control);
}

void PaintManager::ClearTimers() { m_controlTimers->Clear(WindowHandle::Lookup(m_hwnd).get()); }

void PaintManager::OnTimerMessage(UINT id) {
  auto h = WindowHandle::Lookup(m_hwnd);
  if (!h) return;
  switch (m_overlay->OnTimer(*h, id)) {
    case Overlay::TimerResult::Changed: {
      CRect r = m_overlay->Rect();
      InvalidateRect(&r);
      return;
    }
    case Overlay::TimerResult::Waited:
      return;
    case Overlay::TimerResult::NotOverlay:
      break;
  }
  if (id == TIMER_CARET) {
    m_caret->Blink();
    CRect r = m_caret->Rect();
    InvalidateRect(&r);
    return;
  }
  if (id == TIMER_TOOLTIP) {
    m_tooltip->OnHoverTimer(*h, m_lastMouse);
    return;
  }
  if (MControl* target = m_controlTimers->Owner(id)) target->OnTimer();
}

// Caret.

void PaintManager::CreateCaret(MControl* owner, CRect rect, Color colour) {
  m_caret->Create(owner, rect, colour);
  if (auto h = WindowHandle::Lookup(m_hwnd)) h->SetTimer(TIMER_CARET, Caret::kBlinkMs);
  InvalidateRect(&rect);
}

void PaintManager::SetCaretPos(CRect rect) {
  CRect old = m_caret->Move(rect);
  InvalidateRect(&old);
  InvalidateRect(&rect);
}

void PaintManager::ShowCaret(bool show) {
  m_caret->Show(show);
  CRect r = m_caret->Rect();
  InvalidateRect(&r);
}

void PaintManager::DestroyCaret() {
  if (auto h = WindowHandle::Lookup(m_hwnd)) h->KillTimer(TIMER_CARET);
  CRect old = m_caret->Destroy();
  InvalidateRect(&old);
}

MControl* PaintManager::GetCurrentCaretObject() const { return m_caret->Owner(); }

// Image cache.

ImgResInfo* PaintManager::AddImgResInfo(const char* name, int count) { return m_images->ByName(name, count); }

ImgResInfo* PaintManager::AddImgResInfo(UINT id, const CString& type, int count, int fromApplication) {
  return m_images->ById(id, type, count, fromApplication);
}

cairo_surface_t* PaintManager::NineGridSurface(const ImgResInfo* info, CRect src, int left, int top, int right,
                                               int bottom, int width, int height) {
  return m_images->NineGrid(info, src, left, top, right, bottom, width, height);
}

void PaintManager::ClearImgResInfo() { m_images->Clear(); }

size_t PaintManager::GetImageCacheSize() { return m_images->Size(); }

// Fonts.

int PaintManager::AddGDITempFont(UINT resourceId) {
  if (resourceId != IDR_FONT_OPENSANS) return 0;
  return FontRegistry::Instance().EnsureBuiltinFont().empty() ? 0 : 1;
}

int PaintManager::AddTempFont(const char* family, const char* file) { return m_fonts->AddFile(family, file) ? 1 : 0; }

int PaintManager::AddTempFont(const char* family, UINT resourceId) {
  return m_fonts->AddResource(family, resourceId) ? 1 : 0;
}

// Every control draws in the default face, whatever face it names.
CString PaintManager::FindTempFont(const char*) { return m_fonts->DefaultFamily(); }

void PaintManager::ClearTempFont() { m_fonts->Clear(); }

CString PaintManager::ResolveDefaultFace() { return FontRegistry::Instance().Resolve(Manager::GetFontName()); }

// Overlay.

void PaintManager::SetMessage(const CString& text, CRect rect, MsgLevel level, int messageOffset) {
  auto h = WindowHandle::Lookup(m_hwnd);
  if (!h) return;
  CRect old = m_overlay->ShowMessage(*h, text, rect, level, messageOffset);
  CRect now = m_overlay->Rect();
  InvalidateRect(&old);
  InvalidateRect(&now);
}

void PaintManager::SetProgress(int percent, const CString& text, CRect rect) {
  auto h = WindowHandle::Lookup(m_hwnd);
  if (!h || !m_overlay->ShowProgress(*h, percent, text, rect)) return;
  CRect r = m_overlay->Rect();
  InvalidateRect(&r);
}

int PaintManager::GetOverlayAlpha() const { return m_overlay->Alpha(); }

}  // namespace LumoUI
