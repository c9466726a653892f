// PaintManager: painting, input routing, focus, timers, image cache and fonts of one window.
#include "lumoui/PaintManager.h"

#include <glib.h>

#include <algorithm>

#include "FontRegistry.h"
#include "WindowHandle.h"
#include "lumoui/ControlFactory.h"
#include "lumoui/MRender.h"
#include "lumoui/MWindow.h"
#include "lumoui/Manager.h"

namespace LumoUI {

namespace {

constexpr UINT kControlTimerIdSpan = 240;

bool IsManagerTimer(UINT id) {
  return id == 0 || id == TIMER_MESSAGE_HOLD || id == TIMER_MESSAGE_FADE || id == TIMER_PROGRESS;
}

}  // namespace

PaintManager::PaintManager() = default;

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
  {
    std::lock_guard<std::recursive_mutex> l(m_controlsLock);
    for (MControl* c : m_controls) {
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
  {
    std::lock_guard<std::recursive_mutex> l(m_tickLock);
    m_tickList.clear();
  }
  std::vector<MControl*> areas, controls;
  {
    std::lock_guard<std::recursive_mutex> l(m_areasLock);
    areas.swap(m_areas);
  }
  {
    std::lock_guard<std::recursive_mutex> l(m_controlsLock);
    controls.swap(m_controls);
  }
  m_hover = nullptr;
  m_focus = nullptr;
  m_caretOwner = nullptr;
  for (MControl* c : controls) delete c;
  for (MControl* c : areas) delete c;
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

MControl* PaintManager::GetControl(UINT id) {
  {
    std::lock_guard<std::recursive_mutex> l(m_controlsLock);
    for (MControl* c : m_controls) {
      if (c->GetControlID() == id) return c;
      if (MControl* found = c->GetControl(id)) return found;
    }
  }
  std::lock_guard<std::recursive_mutex> l(m_areasLock);
  for (MControl* c : m_areas) {
    if (c->GetControlID() == id) return c;
    if (MControl* found = c->GetControl(id)) return found;
  }
  return nullptr;
}

int PaintManager::RemoveControl(MControl* control) {
  bool found = false;
  {
    std::lock_guard<std::recursive_mutex> l(m_controlsLock);
    auto it = std::find(m_controls.begin(), m_controls.end(), control);
    if (it != m_controls.end()) {
      m_controls.erase(it);
      found = true;
    }
  }
  if (!found) {
    std::lock_guard<std::recursive_mutex> l(m_areasLock);
    auto it = std::find(m_areas.begin(), m_areas.end(), control);
    if (it != m_areas.end()) {
      m_areas.erase(it);
      found = true;
    }
  }
  if (!found) return 0;
  CRect r = control->GetRect();
  delete control;
  InvalidateRect(&r);
  return 1;
}

void PaintManager::ForgetControl(MControl* control) {
  if (m_hover == control) m_hover = nullptr;
  if (m_focus == control) m_focus = nullptr;
  if (m_caretOwner == control) DestroyCaret();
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
  if (!m_backBuffer || cairo_image_surface_get_width(m_backBuffer) != w ||
      cairo_image_surface_get_height(m_backBuffer) != hgt) {
    if (m_backBuffer) cairo_surface_destroy(m_backBuffer);
    m_backBuffer = MRender::CreateARGB32Bitmap(w, hgt, nullptr);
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
  if (m_backgroundCache && (cairo_image_surface_get_width(m_backgroundCache) != w ||
                            cairo_image_surface_get_height(m_backgroundCache) != h)) {
    DropBackgroundCache();
  }
  if (!m_backgroundCache) {
    // Rendered once per size and background: a paint then copies it instead of scaling the image.
    m_backgroundCache = MRender::CreateARGB32Bitmap(w, h, nullptr);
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
  if (m_caretShown && m_caretPhase && !m_caretRect.IsRectEmpty()) MRender::DrawColor(cr, m_caretRect, m_caretColor);
  if (m_overlayAlpha > 10 && !m_overlayText.empty()) DrawOverlay(dc);
  m_lastDrawCount = m_drawCount;
}

void PaintManager::DrawOverlay(MCanvas& dc) {
  cairo_t* cr = dc.Cr();
  int a = std::clamp(m_overlayAlpha, 0, 255);
  CRect r = m_overlayRect;
  MRender::DrawColor(cr, r, Color(a, 0xE6, 0xE6, 0xE6));
  CRect inner = r;
  inner.DeflateRect(2, 2);
  MRender::DrawColor(cr, inner, Color(a, 0xFE, 0xFE, 0xFE));
  FontSpec font;
  font.family = FindTempFont(nullptr);
  font.sizePx = 12;
  TextFormat f;
  f.vAlign = VALIGN_CENTER;
  if (m_progressTarget < 0) {
    MRender::DrawString(cr, m_overlayText, font, Color(a, 5, 5, 5), CRect(r.left + 5, r.top + 5, r.left + 195, r.top + 55), f);
    return;
  }
  f.hAlign = ALIGN_CENTER;
  int mid = r.top + (r.Height() - 30) / 2;
  MRender::DrawString(cr, m_overlayText, font, Color(a, 5, 5, 5), CRect(r.left, mid - 8, r.right, mid + 22), f);
  MRender::DrawColor(cr, CRect(r.left + 10, r.bottom - 15, r.right - 10, r.bottom - 14), Color(0xC8C8C8C8));
  int barW = (r.Width() - 20) * std::clamp(m_progress, 0, 100) / 100;
  MRender::DrawColor(cr, CRect(r.left + 10, r.bottom - 16 - 3, r.left + 10 + barW, r.bottom - 16), Color(0xFEFFE100));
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
  std::vector<MControl*> list = GetControls();
  auto focusable = [](MControl* c) { return c->IsVisible() && c->IsEnabled() && c->IsTabStop(); };
  int n = static_cast<int>(list.size());
  int cur = -1;
  for (int i = 0; i < n; ++i) {
    if (list[i] == m_focus) cur = i;
  }
  MControl* next = nullptr;
  if (cur >= 0) {
    for (int k = 1; k < n && !next; ++k) {
      int i = backwards ? cur - k : cur + k;
      if (i < 0 || i >= n) break;
      if (focusable(list[i])) next = list[i];
    }
  }
  if (!next) {
    for (int k = 0; k < n && !next; ++k) {
      int i = backwards ? n - 1 - k : k;
      if (focusable(list[i])) next = list[i];
    }
  }
  if (!next || next == m_focus) return false;
  SetFocusControl(next);
  return true;
}

void PaintManager::OnMouseMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  UINT flags = static_cast<UINT>(wParam & 0xFFFF);
  CPoint pt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
  auto hitTest = [&](UINT f, CPoint p) {
    MControl* found = nullptr;
    std::lock_guard<std::recursive_mutex> l(m_controlsLock);
    for (MControl* c : m_controls) {
      if (c->OnMouseMove(f, p) && c->PtInRect(p) && c->GetRresponse()) found = c;
    }
    if (found != m_hover) {
      m_hover = found;
      if (!found) ClearTooltip();
    }
  };
  auto takes = [&](MControl* c, CPoint p) {
    return c && c->IsVisible() && c->GetRresponse() && c->PtInRect(p) && c->OnCheckMouseResponse(flags, p);
  };
  switch (msg) {
    case WM_MOUSEMOVE: {
      m_lastMouse = pt;
      m_tracking = 1;
      if (takes(m_hover, pt)) {
        m_hover->OnMouseMove(flags, pt);
        return;
      }
      if (m_lPressed && m_hover) {
        // A press captures: the control it started in keeps getting the moves.
        m_hover->OnMouseMove(flags, pt);
        return;
      }
      ClearTooltip();
      hitTest(flags, pt);
      return;
    }
    case WM_MOUSELEAVE:
      ClearTooltip();
      m_tracking = 0;
      if (!m_lPressed && m_hover) {
        MControl* h = m_hover;
        m_hover = nullptr;
        h->OnMouseMove(0, CPoint(-1, -1));
      }
      return;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      ClearTooltip();
      if (m_focus && m_focus != m_hover) SetFocusControl(nullptr);
      if (!takes(m_hover, pt)) hitTest(flags, pt);
      if (takes(m_hover, pt)) {
        m_lPressed = 1;
        m_lDouble = msg == WM_LBUTTONDBLCLK;
        MControl* target = m_hover;
        m_focus = target;
        if (msg == WM_LBUTTONDOWN) {
          target->OnLButtonDown(flags, pt);
        } else {
          target->OnLButtonDblClk(flags, pt);
        }
        m_captured = 1;
        return;
      }
      if (m_wndDrag && msg == WM_LBUTTONDOWN) {
        m_captured = 0;
        auto h = WindowHandle::Lookup(m_hwnd);
        if (h) SendMessageW(m_hwnd, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(h->rect.left + pt.x, h->rect.top + pt.y));
      }
      return;
    }
    case WM_LBUTTONUP: {
      m_captured = 0;
      bool wasPressed = m_lPressed;
      m_lPressed = 0;
      m_lDouble = 0;
      if (m_hover && m_hover->IsVisible() && m_hover->GetRresponse()) {
        MControl* target = m_hover;
        target->OnLButtonUp(flags, pt);
        if (m_hover == target && !target->PtInRect(pt)) {
          m_hover = nullptr;
          if (wasPressed) hitTest(flags, pt);
        }
      }
      return;
    }
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK: {
      ClearTooltip();
      if (m_focus && m_focus != m_hover) SetFocusControl(nullptr);
      if (!takes(m_hover, pt)) hitTest(flags, pt);
      if (takes(m_hover, pt)) {
        m_rPressed = 1;
        m_rDouble = msg == WM_RBUTTONDBLCLK;
        MControl* target = m_hover;
        m_focus = target;
        if (msg == WM_RBUTTONDOWN) {
          target->OnRButtonDown(flags, pt);
        } else {
          target->OnRButtonDblClk(flags, pt);
        }
        m_captured = 1;
      }
      return;
    }
    case WM_RBUTTONUP: {
      m_captured = 0;
      m_rPressed = 0;
      m_rDouble = 0;
      if (m_hover && m_hover->IsVisible() && m_hover->GetRresponse()) {
        MControl* target = m_hover;
        target->OnRButtonUp(flags, pt);
        if (m_hover == target && !target->PtInRect(pt)) m_hover = nullptr;
      }
      return;
    }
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
        for (MControl* c : m_controls) {
          if (c->OnScroll(1, direction, client)) break;
        }
      }
      return;
    }
    default:
      return;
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
    if (m_hover) {
      MControl* h = m_hover;
      m_hover = nullptr;
      if (m_lPressed) {
        h->OnLButtonUp(0, CPoint(-1, -1));
      } else {
        h->OnMouseMove(0, CPoint(-1, -1));
      }
    }
    m_lPressed = 0;
    m_rPressed = 0;
  }
  InvalidateRect(nullptr);
}

// Tooltips.

void PaintManager::SetTooltip(const CString& text, CRect) {
  if (text.empty()) {
    ClearTooltip();
    return;
  }
  m_pendingTooltip = text;
  if (m_tooltipShown) {
    // Moving from one tipped control to another: the tip follows at once.
    m_tooltipText = text;
    if (auto h = WindowHandle::Lookup(m_hwnd); h && h->native) {
      h->native->ShowTooltip(text, CPoint(h->rect.left + m_lastMouse.x + 12, h->rect.top + m_lastMouse.y + 20));
    }
    return;
  }
  ArmTooltipTimer();
}

void PaintManager::ArmTooltipTimer() {
  if (auto h = WindowHandle::Lookup(m_hwnd)) h->SetTimer(TIMER_TOOLTIP, kHoverTimeMs);
}

void PaintManager::ClearTooltip() {
  m_tooltipOwner = 0;
  m_pendingTooltip.clear();
  auto h = WindowHandle::Lookup(m_hwnd);
  if (h) h->KillTimer(TIMER_TOOLTIP);
  if (m_tooltipShown) {
    m_tooltipShown = false;
    m_tooltipText.clear();
    if (h) {
      h->tooltipText.clear();
      if (h->native) h->native->HideTooltip();
    }
  }
}

// Timers.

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
  {
    std::lock_guard<std::recursive_mutex> l(m_tickLock);
    m_tickList.push_back(control);
  }
  WakeMTimer();
}

void PaintManager::DeleteFSTimer(MControl* control) {
  std::lock_guard<std::recursive_mutex> l(m_tickLock);
  auto it = std::find(m_tickList.begin(), m_tickList.end(), control);
  if (it != m_tickList.end()) m_tickList.erase(it);
}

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
  bool any = false;
  {
    std::lock_guard<std::recursive_mutex> l(m_tickLock);
    // A control's tick may remove it from the list; walk a copy.
    std::vector<MControl*> list = m_tickList;
    for (MControl* c : list) {
      if (c->IsRunTimer() && c->IsVisible() && c->IsParentVisible()) {
        any = true;
        c->OnTimer();
      }
    }
  }
  // Nothing to animate: stop waking up until a control starts running or shows.
  if (!any) ParkTimer(id);
}

UINT PaintManager::SetTimer(MControl* control, UINT key, UINT elapseMs) {
  auto h = WindowHandle::Lookup(m_hwnd);
  if (!h || !control) return 0;
  std::lock_guard<std::recursive_mutex> l(m_controlTimerLock);
  for (ControlTimer& t : m_controlTimers) {
    if (t.control == control && t.key == key) {
      if (!t.killed) return 0;
      t.killed = false;
      h->SetTimer(t.systemId, elapseMs);
      return t.systemId;
    }
  }
  // Ids wrap within 1 … 239 and skip the manager's own ids and those in use.
  UINT id = 0;
  for (UINT tries = 0; tries < kControlTimerIdSpan; ++tries) {
    m_lastSystemTimerId = (m_lastSystemTimerId + 1) % kControlTimerIdSpan;
    UINT candidate = m_lastSystemTimerId;
    if (IsManagerTimer(candidate)) continue;
    bool used = std::any_of(m_controlTimers.begin(), m_controlTimers.end(),
                            [candidate](const ControlTimer& t) { return t.systemId == candidate; });
    if (!used) {
      id = candidate;
      break;
    }
  }
  if (id == 0) return 0;
  m_controlTimers.push_back({key, id, false, control});
  h->SetTimer(id, elapseMs);
  return id;
}

void PaintManager::KillTimer(MControl* control, UINT key) {
  auto h = WindowHandle::Lookup(m_hwnd);
  std::lock_guard<std::recursive_mutex> l(m_controlTimerLock);
  for (ControlTimer& t : m_controlTimers) {
    if (t.control == control && t.key == key && !t.killed) {
      if (h) h->KillTimer(t.systemId);
      t.killed = true;
    }
  }
}

void PaintManager::KillTimer(MControl* control) {
  auto h = WindowHandle::Lookup(m_hwnd);
  std::lock_guard<std::recursive_mutex> l(m_controlTimerLock);
  for (auto it = m_controlTimers.begin(); it != m_controlTimers.end();) {
    if (it->control == control) {
      if (h && !it->killed) h->KillTimer(it->systemId);
      it = m_controlTimers.erase(it);
    } else {
      ++it;
    }
  }
}

void PaintManager::ClearTimers() {
  auto h = WindowHandle::Lookup(m_hwnd);
  std::lock_guard<std::recursive_mutex> l(m_controlTimerLock);
  for (ControlTimer& t : m_controlTimers) {
    if (h && !t.killed) h->KillTimer(t.systemId);
  }
  m_controlTimers.clear();
}

void PaintManager::OnTimerMessage(UINT id) {
  auto h = WindowHandle::Lookup(m_hwnd);
  if (!h) return;
  switch (id) {
    case TIMER_MESSAGE_HOLD:
      h->KillTimer(TIMER_MESSAGE_HOLD);
      h->SetTimer(TIMER_MESSAGE_FADE, 50);
      return;
    case TIMER_MESSAGE_FADE:
      m_overlayAlpha -= 10;
      if (m_overlayAlpha < 20) {
        h->KillTimer(TIMER_MESSAGE_FADE);
        m_overlayAlpha = 0;
        m_overlayText.clear();
        m_progressTarget = -1;
      }
      InvalidateRect(&m_overlayRect);
      return;
    case TIMER_PROGRESS:
      m_progress = std::min(m_progress + 2, m_progressTarget);
      if (m_progress >= m_progressTarget) {
        h->KillTimer(TIMER_PROGRESS);
        if (m_progress >= 100) h->SetTimer(TIMER_MESSAGE_FADE, 50);
      }
      InvalidateRect(&m_overlayRect);
      return;
    case TIMER_CARET:
      m_caretPhase = !m_caretPhase;
      InvalidateRect(&m_caretRect);
      return;
    case TIMER_TOOLTIP:
      h->KillTimer(TIMER_TOOLTIP);
      if (!m_pendingTooltip.empty()) {
        m_tooltipShown = true;
        m_tooltipText = m_pendingTooltip;
        h->tooltipText = m_tooltipText;
        if (h->native) {
          h->native->ShowTooltip(m_tooltipText,
                                 CPoint(h->rect.left + m_lastMouse.x + 12, h->rect.top + m_lastMouse.y + 20));
        }
      }
      return;
    default:
      break;
  }
  MControl* target = nullptr;
  {
    std::lock_guard<std::recursive_mutex> l(m_controlTimerLock);
    for (ControlTimer& t : m_controlTimers) {
      if (t.systemId == id && !t.killed) target = t.control;
    }
  }
  if (target) target->OnTimer();
}

// Caret.

void PaintManager::CreateCaret(MControl* owner, CRect rect, Color colour) {
  m_caretOwner = owner;
  m_caretRect = rect;
  m_caretColor = colour;
  m_caretPhase = true;
  m_caretShown = true;
  if (auto h = WindowHandle::Lookup(m_hwnd)) h->SetTimer(TIMER_CARET, 530);
  InvalidateRect(&m_caretRect);
}

void PaintManager::SetCaretPos(CRect rect) {
  CRect old = m_caretRect;
  m_caretRect = rect;
  m_caretPhase = true;
  InvalidateRect(&old);
  InvalidateRect(&m_caretRect);
}

void PaintManager::ShowCaret(bool show) {
  m_caretShown = show;
  InvalidateRect(&m_caretRect);
}

void PaintManager::DestroyCaret() {
  if (auto h = WindowHandle::Lookup(m_hwnd)) h->KillTimer(TIMER_CARET);
  CRect old = m_caretRect;
  m_caretOwner = nullptr;
  m_caretShown = false;
  m_caretRect.SetRectEmpty();
  InvalidateRect(&old);
}

// Image cache.

ImgResInfo* PaintManager::AddImgResInfo(const char* name, int count) {
  if (!name || !*name) return nullptr;
  std::lock_guard<std::recursive_mutex> l(m_imageLock);
  auto it = m_imagesByName.find(name);
  if (it != m_imagesByName.end()) return it->second.get();
  auto img = MImage::FromFile(Manager::SkinPath(name));
  if (!img) return nullptr;
  auto info = std::make_unique<ImgResInfo>();
  info->count = count > 0 ? count : 1;
  info->frameWidth = img->GetWidth() / info->count;
  info->height = img->GetHeight();
  info->path = name;
  info->image = std::move(img);
  ImgResInfo* raw = info.get();
  m_imagesByName[name] = std::move(info);
  return raw;
}

ImgResInfo* PaintManager::AddImgResInfo(UINT id, const CString& type, int count, int fromApplication) {
  std::lock_guard<std::recursive_mutex> l(m_imageLock);
  auto& map = fromApplication ? m_imagesByAppId : m_imagesByLibId;
  auto it = map.find(id);
  if (it != map.end()) return it->second.get();
  auto img = MRender::LoadImageFromIDResource(id, type, fromApplication);
  if (!img) return nullptr;
  auto info = std::make_unique<ImgResInfo>();
  info->count = count > 0 ? count : 1;
  info->frameWidth = img->GetWidth() / info->count;
  info->height = img->GetHeight();
  info->resourceId = static_cast<int>(id);
  info->image = std::move(img);
  ImgResInfo* raw = info.get();
  map[id] = std::move(info);
  return raw;
}

cairo_surface_t* PaintManager::NineGridSurface(const ImgResInfo* info, CRect src, int left, int top, int right,
                                               int bottom, int width, int height) {
  if (!info || !info->image || width <= 0 || height <= 0) return nullptr;
  std::lock_guard<std::recursive_mutex> l(m_imageLock);
  auto key = std::make_tuple(info, src.left, src.top, src.right, src.bottom, left, top, right, bottom, width, height);
  auto it = m_nineGrids.find(key);
  if (it != m_nineGrids.end()) return it->second;
  cairo_surface_t* s = MRender::CreateARGB32Bitmap(width, height, nullptr);
  if (!s) return nullptr;
  cairo_t* cr = cairo_create(s);
  MRender::DrawImageFrameMID(cr, info->image.get(), CRect(0, 0, width, height), src.left, src.top, src.Width(),
                             src.Height(), left, top, right, bottom);
  cairo_destroy(cr);
  m_nineGrids[key] = s;
  return s;
}

void PaintManager::ClearImgResInfo() {
  std::lock_guard<std::recursive_mutex> l(m_imageLock);
  for (auto& [key, surface] : m_nineGrids) cairo_surface_destroy(surface);
  m_nineGrids.clear();
  m_imagesByName.clear();
  m_imagesByAppId.clear();
  m_imagesByLibId.clear();
}

size_t PaintManager::GetImageCacheSize() {
  std::lock_guard<std::recursive_mutex> l(m_imageLock);
  return m_imagesByName.size() + m_imagesByAppId.size() + m_imagesByLibId.size();
}

// Fonts.

int PaintManager::AddGDITempFont(UINT resourceId) {
  if (resourceId != IDR_FONT_OPENSANS) return 0;
  return FontRegistry::Instance().EnsureBuiltinFont().empty() ? 0 : 1;
}

int PaintManager::AddTempFont(const char* family, const char* file) {
  if (!family || !file) return 0;
  CString real = FontRegistry::Instance().AddFontFile(file);
  if (real.empty()) return 0;
  FontRegistry::Instance().SetAlias(family, real);
  std::lock_guard<std::mutex> l(m_fontLock);
  m_fonts[family] = real;
  return 1;
}

int PaintManager::AddTempFont(const char* family, UINT resourceId) {
  if (!family) return 0;
  CString real;
  if (resourceId == IDR_FONT_OPENSANS) {
    real = FontRegistry::Instance().EnsureBuiltinFont();
  } else if (const std::vector<BYTE>* bytes = Manager::FindResource(resourceId, "ttf", 1)) {
    real = FontRegistry::Instance().AddFontBytes(bytes->data(), bytes->size(),
                                                 "resource-" + std::to_string(resourceId) + ".ttf");
  }
  if (real.empty()) return 0;
  FontRegistry::Instance().SetAlias(family, real);
  std::lock_guard<std::mutex> l(m_fontLock);
  m_fonts[family] = real;
  return 1;
}

CString PaintManager::FindTempFont(const char*) {
  // Every control draws in the default face, whatever face it names.
  CString name = Manager::GetFontName();
  std::lock_guard<std::mutex> l(m_fontLock);
  auto it = m_fonts.find(name);
  if (it != m_fonts.end()) return it->second;
  CString family = FontRegistry::Instance().Resolve(name);
  m_fonts[name] = family;
  return family;
}

void PaintManager::ClearTempFont() {
  std::lock_guard<std::mutex> l(m_fontLock);
  m_fonts.clear();
}

CString PaintManager::ResolveDefaultFace() { return FontRegistry::Instance().Resolve(Manager::GetFontName()); }

// Overlay.

void PaintManager::SetMessage(const CString& text, CRect rect, MsgLevel level, int messageOffset) {
  auto h = WindowHandle::Lookup(m_hwnd);
  if (!h) return;
  h->KillTimer(TIMER_MESSAGE_HOLD);
  h->KillTimer(TIMER_MESSAGE_FADE);
  m_overlayAlpha = 255;
  m_overlayText = text;
  m_overlayLevel = level;
  if (rect.IsRectEmpty()) {
    int w = h->rect.Width(), hh = h->rect.Height();
    rect = CRect((w - 200) / 2, hh - 2 - 58, (w - 200) / 2 + 200, hh - 2);
    rect.OffsetRect(0, messageOffset);
  }
  InvalidateRect(&m_overlayRect);
  m_overlayRect = rect;
  m_progressTarget = -1;
  m_progress = 0;
  InvalidateRect(&m_overlayRect);
  h->SetTimer(TIMER_MESSAGE_HOLD, 3000);
}

void PaintManager::SetProgress(int percent, const CString& text, CRect rect) {
  auto h = WindowHandle::Lookup(m_hwnd);
  if (!h || percent == m_progressTarget) return;
  if (percent < 5) h->KillTimer(TIMER_MESSAGE_FADE);
  m_overlayAlpha = 255;
  m_overlayText = text;
  if (rect.IsRectEmpty()) rect = CRect(0, h->rect.Height() - 60, h->rect.Width(), h->rect.Height() - 2);
  m_overlayRect = rect;
  if (m_progressTarget < 0) m_progress = 0;
  m_progressTarget = percent;
  if (m_progressTarget - m_progress < 6) {
    m_progress = m_progressTarget;
    if (m_progress >= 100) h->SetTimer(TIMER_MESSAGE_FADE, 50);
  } else {
    h->SetTimer(TIMER_PROGRESS, 10);
  }
  InvalidateRect(&m_overlayRect);
}

}  // namespace LumoUI
