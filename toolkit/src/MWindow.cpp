// MWindow: creation, modal loop, geometry and messaging of one toolkit window.
#include "lumoui/MWindow.h"

#include <glib.h>

#include "ControlLifetime.h"
#include "WindowHandle.h"
#include "lumoui/MRender.h"
#include "lumoui/Manager.h"

namespace LumoUI {

namespace {

// Runs `fn` on the window's live record, on its thread; `fallback` when the window is gone.
template <typename F>
LRESULT WithWindow(HWND hwnd, F fn, LRESULT fallback = 0) {
  auto h = WindowHandle::Lookup(hwnd);
  if (!h || h->destroying) return fallback;
  if (h->OnWindowThread()) return fn(*h);
  return WindowHandle::RunOnThread(hwnd, [hwnd, fn, fallback]() -> LRESULT {
    auto hh = WindowHandle::Lookup(hwnd);
    return hh && !hh->destroying ? fn(*hh) : fallback;
  });
}

}  // namespace

LRESULT DefWindowProcW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto h = WindowHandle::Lookup(hwnd);
  if (!h) return 0;
  switch (msg) {
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_SYSCOMMAND:
      if ((wParam & 0xFFF0) == SC_CLOSE) return SendMessageW(hwnd, WM_CLOSE, 0, 0);
      if ((wParam & 0xFFF0) == SC_MINIMIZE) return ShowWindow(hwnd, SW_MINIMIZE);
      if ((wParam & 0xFFF0) == SC_RESTORE) return ShowWindow(hwnd, SW_RESTORE);
      return 0;
    case WM_NCLBUTTONDOWN:
      if (static_cast<LRESULT>(wParam) == HTCAPTION && h->native) {
        CPoint screen(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        if (!h->native->BeginMoveDrag(1, screen, NowMs())) {
          h->moveDrag = true;
          h->moveDragAnchor = screen;
        }
      }
      return 0;
    case WM_NCHITTEST:
      return HTCLIENT;
    default:
      return 0;
  }
}

MWindow::MWindow() = default;

MWindow::~MWindow() {
  if (m_hWnd) {
    HWND h = m_hWnd;
    m_hWnd = nullptr;
    if (auto rec = WindowHandle::Lookup(h)) {
      rec->object = nullptr;  // the object is going away: no more calls into it
      rec->Destroy();
    }
  }
  Manager::DeleteWnd(this);
}

const char* MWindow::GetWindowClassName() const { return "LumoClient"; }
const char* MWindow::GetSuperClassName() const { return nullptr; }

void MWindow::ShowWindow(int cmdShow) { LumoUI::ShowWindow(m_hWnd, cmdShow); }

LRESULT MWindow::OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  return m_fallbackProc(m_hWnd, msg, wParam, lParam);
}

int MWindow::PreTranslateMessage(MSG*) { return 0; }
int MWindow::OnInitDialog() { return 1; }
void MWindow::OnDestroyMessage(HWND) {}

HWND MWindow::Create(HWND parent) { return Create(parent, "LumoClient", 0x80B, 0, CRect(0, 0, 800, 600)); }

HWND MWindow::Create(HWND parent, CRect rect) { return Create(parent, "LumoClient", 0x80B, 0, rect); }

HWND MWindow::Create(HWND parent, const char* name, DWORD style, DWORD exStyle, CRect rect, void*) {
  if (m_hWnd && WindowHandle::Lookup(m_hWnd)) return m_hWnd;
  if (!Manager::InitGdiplus()) return nullptr;
  m_hParent = parent;
  if (rect.Width() < 0) rect.right = rect.left;
  if (rect.Height() < 0) rect.bottom = rect.top;
  auto h =
      WindowHandle::Create(this, parent, GetWindowClassName(), name ? name : "", style, exStyle, rect, m_windowKind);
  if (!h) return nullptr;
  m_hWnd = h->self;
  Manager::AddWnd(this);
  h->Call(WM_CREATE, 0, 0);
  if (!WindowHandle::Lookup(m_hWnd)) return nullptr;
  h->Call(WM_SIZE, 0, MAKELPARAM(rect.Width(), rect.Height()));
  if (style & WS_VISIBLE) ShowWindow(SW_SHOW);
  OnInitDialog();
  return m_hWnd;
}

UINT MWindow::ShowModal(int cmdShow) {
  auto h = WindowHandle::Lookup(m_hWnd);
  if (!h || !h->OnWindowThread()) return static_cast<UINT>(-1);
  HWND self = m_hWnd;
  HWND owner = h->owner;
  ShowWindow(cmdShow);
  if (owner) LumoUI::EnableWindow(owner, 0);
  WindowHandle::Modal modal;
  modal.loop = g_main_loop_new(g_main_context_default(), FALSE);
  h->modal = &modal;
  PushLoop(modal.loop);
  if (!QuitRequested(nullptr) && WindowHandle::Lookup(self)) g_main_loop_run(modal.loop);
  PopLoop(modal.loop);
  g_main_loop_unref(modal.loop);
  h->modal = nullptr;
  if (owner && WindowHandle::Lookup(owner)) {
    LumoUI::EnableWindow(owner, 1);
    if (auto oh = WindowHandle::Lookup(owner); oh && oh->native) oh->native->GrabFocus();
  }
  // A quit request ended the loop: it stays set, so the outer loop ends too.
  return modal.result;
}

int MWindow::DestroyWindow() { return LumoUI::DestroyWindow(m_hWnd); }

void MWindow::CenterWindow(MWindow* alternateOwner) {
  auto h = WindowHandle::Lookup(m_hWnd);
  if (!h) return;
  CRect me = h->rect;
  CRect work = ScreenWorkArea();
  CRect ref = work;
  HWND refHwnd = alternateOwner ? alternateOwner->GetSafeHwnd() : h->owner;
  if (auto r = WindowHandle::Lookup(refHwnd); r && r->visible && !r->iconic) ref = r->rect;
  int x = ref.left + (ref.Width() - me.Width()) / 2;
  int y = ref.top + (ref.Height() - me.Height()) / 2;
  // Keep the window inside the work area: right/bottom edge first, then left/top.
  if (x + me.Width() > work.right) x = work.right - me.Width();
  if (y + me.Height() > work.bottom) y = work.bottom - me.Height();
  if (x < work.left) x = work.left;
  if (y < work.top) y = work.top;
  MoveWindow(x, y, me.Width(), me.Height());
}

void MWindow::BringToTop() {
  WithWindow(m_hWnd, [](WindowHandle& h) -> LRESULT {
    if (h.iconic) LumoUI::ShowWindow(h.self, SW_RESTORE);
    if (!h.visible) LumoUI::ShowWindow(h.self, SW_SHOW);
    if (h.native) h.native->Raise();
    return 1;
  });
}

void MWindow::SetIcon(UINT resourceId) {
  // The icon is an application resource registered as "PNG" (or "ICON").
  auto img = MRender::LoadImageFromIDResource(resourceId, "PNG", 1);
  if (!img) img = MRender::LoadImageFromIDResource(resourceId, "ICON", 1);
  if (!img) return;
  cairo_surface_t* s = img->GetSurface();
  WithWindow(m_hWnd, [s](WindowHandle& h) -> LRESULT {
    if (h.native) h.native->SetIcon(s);
    return 1;
  });
}

DWORD MWindow::GetStyle() const {
  auto h = WindowHandle::Lookup(m_hWnd);
  if (!h) return 0;
  DWORD s = h->style & ~(WS_VISIBLE | WS_DISABLED);
  if (h->visible) s |= WS_VISIBLE;
  if (!h->enabled) s |= WS_DISABLED;
  return s;
}

DWORD MWindow::GetExStyle() const {
  auto h = WindowHandle::Lookup(m_hWnd);
  return h ? h->exStyle : 0;
}

int MWindow::ModifyStyle(DWORD remove, DWORD add) {
  return static_cast<int>(WithWindow(m_hWnd, [=](WindowHandle& h) -> LRESULT {
    h.style = (h.style & ~remove) | add;
    return 1;
  }));
}

int MWindow::ModifyExStyle(DWORD remove, DWORD add) {
  return static_cast<int>(WithWindow(m_hWnd, [=](WindowHandle& h) -> LRESULT {
    h.exStyle = (h.exStyle & ~remove) | add;
    return 1;
  }));
}

int MWindow::GetClientRect(CRect* rect) const {
  auto h = WindowHandle::Lookup(m_hWnd);
  if (!h || !rect) return 0;
  *rect = CRect(0, 0, h->rect.Width(), h->rect.Height());
  return 1;
}

int MWindow::GetWindowRect(CRect* rect) const {
  auto h = WindowHandle::Lookup(m_hWnd);
  if (!h || !rect) return 0;
  *rect = h->rect;
  return 1;
}

int MWindow::SetWindowTextW(const char* text) {
  CString t = text ? text : "";
  return static_cast<int>(WithWindow(m_hWnd, [t](WindowHandle& h) -> LRESULT {
    h.SetTitle(t);
    if (h.native) h.native->SetTitle(t);
    return 1;
  }));
}

CString MWindow::GetWindowTextW() const { return LumoUI::GetWindowTextW(m_hWnd); }
int MWindow::GetWindowTextLengthW() const { return static_cast<int>(GetWindowTextW().size()); }
int MWindow::EnableWindow(int enable) { return LumoUI::EnableWindow(m_hWnd, enable); }
int MWindow::IsWindowEnabled() const { return LumoUI::IsWindowEnabled(m_hWnd); }
int MWindow::IsWindowVisible() const { return LumoUI::IsWindowVisible(m_hWnd); }

int MWindow::IsIconic() const {
  auto h = WindowHandle::Lookup(m_hWnd);
  return h && h->iconic ? 1 : 0;
}

int MWindow::InvalidateRect(const CRect* rect, int) {
  auto h = WindowHandle::Lookup(m_hWnd);
  if (!h) return 0;
  h->Invalidate(rect);
  return 1;
}

int MWindow::SetCapture() { return WindowHandle::Lookup(m_hWnd) ? 1 : 0; }
int MWindow::ReleaseCapture() { return WindowHandle::Lookup(m_hWnd) ? 1 : 0; }

int MWindow::SetFocus() {
  return static_cast<int>(WithWindow(m_hWnd, [](WindowHandle& h) -> LRESULT {
    if (h.native) h.native->GrabFocus();
    return 1;
  }));
}

int MWindow::SetTimer(UINT id, UINT elapseMs) {
  auto h = WindowHandle::Lookup(m_hWnd);
  return h && h->SetTimer(id, elapseMs) ? 1 : 0;
}

int MWindow::KillTimer(UINT id) {
  auto h = WindowHandle::Lookup(m_hWnd);
  return h && h->KillTimer(id) ? 1 : 0;
}

int MWindow::ClientToScreen(CPoint* point) const {
  auto h = WindowHandle::Lookup(m_hWnd);
  if (!h || !point) return 0;
  point->Offset(h->rect.left, h->rect.top);
  return 1;
}

int MWindow::ScreenToClient(CPoint* point) const {
  auto h = WindowHandle::Lookup(m_hWnd);
  if (!h || !point) return 0;
  point->Offset(-h->rect.left, -h->rect.top);
  return 1;
}

int MWindow::SetWindowPos(HWND, int x, int y, int cx, int cy, UINT flags) {
  return static_cast<int>(WithWindow(m_hWnd, [=](WindowHandle& h) -> LRESULT {
    CRect r = h.rect;
    if (!(flags & SWP_NOMOVE)) r.MoveToXY(x, y);
    if (!(flags & SWP_NOSIZE)) {
      r.right = r.left + cx;
      r.bottom = r.top + cy;
    }
    if (r != h.rect) {
      if (h.native) h.native->SetBounds(r);
      h.InputMoved(r);
    }
    if (flags & SWP_SHOWWINDOW) LumoUI::ShowWindow(h.self, SW_SHOW);
    if (flags & SWP_HIDEWINDOW) LumoUI::ShowWindow(h.self, SW_HIDE);
    return 1;
  }));
}

int MWindow::MoveWindow(int x, int y, int width, int height, int) {
  return SetWindowPos(nullptr, x, y, width, height, SWP_NOZORDER);
}

LRESULT MWindow::SendMessageW(UINT msg, WPARAM wParam, LPARAM lParam) {
  return LumoUI::SendMessageW(m_hWnd, msg, wParam, lParam);
}

int MWindow::PostMessageW(UINT msg, WPARAM wParam, LPARAM lParam) {
  return LumoUI::PostMessageW(m_hWnd, msg, wParam, lParam);
}

LRESULT MWindow::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto h = WindowHandle::Lookup(hwnd);
  MWindow* obj = h ? h->object : nullptr;
  if (!obj) return DefWindowProcW(hwnd, msg, wParam, lParam);
  // Controls taken out while this message runs (by it, by a notification, by a modal loop it opens) are deleted
  // once the outermost message returns.
  DispatchScope scope;
  if (msg == WM_NCDESTROY) {
    LRESULT r = obj->m_fallbackProc(hwnd, msg, wParam, lParam);
    h->object = nullptr;
    obj->m_hWnd = nullptr;
    obj->OnDestroyMessage(hwnd);  // may delete the object
    return r;
  }
  return obj->OnWindowMessage(msg, wParam, lParam);
}

LRESULT MWindow::ControlProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return WndProc(hwnd, msg, wParam, lParam);
}

// Free functions.

int PostMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return WindowHandle::Post(hwnd, msg, wParam, lParam) ? 1 : 0;
}

LRESULT SendMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return WindowHandle::Send(hwnd, msg, wParam, lParam);
}

int IsWindow(HWND hwnd) {
  auto h = WindowHandle::Lookup(hwnd);
  return h && !h->destroying ? 1 : 0;
}

int EnableWindow(HWND hwnd, int enable) {
  return static_cast<int>(WithWindow(hwnd, [enable](WindowHandle& h) -> LRESULT {
    bool was = !h.enabled;
    bool now = enable != 0;
    if (h.enabled != now) {
      h.enabled = now;
      h.Call(WM_ENABLE, now ? 1 : 0, 0);
    }
    return was ? 1 : 0;
  }));
}

int IsWindowEnabled(HWND hwnd) {
  auto h = WindowHandle::Lookup(hwnd);
  return h && h->enabled ? 1 : 0;
}

int IsWindowVisible(HWND hwnd) {
  auto h = WindowHandle::Lookup(hwnd);
  return h && h->visible ? 1 : 0;
}

int ShowWindow(HWND hwnd, int cmdShow) {
  return static_cast<int>(WithWindow(hwnd, [cmdShow](WindowHandle& h) -> LRESULT {
    bool wasVisible = h.visible;
    if (cmdShow == SW_HIDE) {
      h.visible = false;
      if (h.native) h.native->Hide();
    } else if (cmdShow == SW_MINIMIZE || cmdShow == SW_SHOWMINIMIZED) {
      h.iconic = true;
      h.visible = true;
      if (h.native) h.native->Iconify();
    } else {
      h.iconic = false;
      h.visible = true;
      if (h.native) h.native->Show(cmdShow);
    }
    h.UpdateGrab();
    if (!wasVisible && h.visible && h.kind == WINDOW_KIND_NORMAL) {
      // A window that appears (a dialog opened from a pop-up) takes the activation: the pop-up
      // holding the input loses it, as it would to a click elsewhere, instead of keeping the new
      // window from ever getting input.
      if (auto grab = WindowHandle::GrabOwner()) grab->InputActivate(false);
    }
    if (wasVisible != h.visible) {
      h.Call(WM_SHOWWINDOW, h.visible ? 1 : 0, 0);
      if (h.visible) h.Invalidate(nullptr);
    }
    return wasVisible ? 1 : 0;
  }));
}

int DestroyWindow(HWND hwnd) {
  return static_cast<int>(WithWindow(hwnd, [](WindowHandle& h) -> LRESULT {
    h.Destroy();
    return 1;
  }));
}

CString GetWindowTextW(HWND hwnd) {
  auto h = WindowHandle::Lookup(hwnd);
  return h ? WindowHandle::TitleOf(*h) : CString();
}

CString GetClassNameW(HWND hwnd) {
  auto h = WindowHandle::Lookup(hwnd);
  return h ? h->className : CString();
}

HWND GetOwner(HWND hwnd) {
  auto h = WindowHandle::Lookup(hwnd);
  return h && WindowHandle::Lookup(h->owner) ? h->owner : nullptr;
}

MWindow* GetWindowObject(HWND hwnd) {
  auto h = WindowHandle::Lookup(hwnd);
  return h ? h->object : nullptr;
}

}  // namespace LumoUI
