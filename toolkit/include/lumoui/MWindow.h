// MWindow: a thin wrapper of one toolkit top-level window and its message procedure.
#pragma once

#include <vector>

#include "lumoui/Messages.h"
#include "lumoui/Types.h"

namespace LumoUI {

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

// What WM_DROPFILES carries: local paths of the dropped files, in the order dragged, and the
// client point of the drop.
struct DropFiles {
  std::vector<CString> files;
  CPoint point;
};

// How the window system shows a window. A tip is a topmost window that never takes the focus
// (balloons, key tips, shadows). A pop-up is a topmost window that, while shown, takes every
// pointer and key event of the process (menus, drop-downs): a press outside it deactivates it.
enum WindowKind : int { WINDOW_KIND_NORMAL = 0, WINDOW_KIND_TIP = 1, WINDOW_KIND_POPUP = 2 };

// The default handling of a message no one else handled: WM_CLOSE destroys the window,
// WM_SYSCOMMAND SC_CLOSE sends WM_CLOSE, WM_NCLBUTTONDOWN HTCAPTION starts a window move.
LRESULT DefWindowProcW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Threads: a window belongs to the thread that created it (the window thread). PostMessageW and
// SendMessageW may be called from any thread; every other operation must run on the window thread.
// Each operation does nothing and returns 0 when the window does not exist.
class MWindow {
 public:
  MWindow();
  virtual ~MWindow();

  // Virtual operations, in table order.
  virtual const char* GetWindowClassName() const;  // "LumoClient"
  virtual const char* GetSuperClassName() const;   // null: own class
  virtual void ShowWindow(int cmdShow);
  // Handles a message; by default passes it to the fallback procedure.
  virtual LRESULT OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam);
  // Non-zero consumes an input message before it is dispatched.
  virtual int PreTranslateMessage(MSG* msg);
  virtual int OnInitDialog();
  virtual void OnDestroyMessage(HWND hwnd);

  // Creates the window (or returns the existing one): name "LumoClient", style 0x80B,
  // rectangle 0,0,800,600 for the short form. Calls OnInitDialog. Null when no backend runs.
  HWND Create(HWND parent);
  HWND Create(HWND parent, CRect rect);
  HWND Create(HWND parent, const char* name, DWORD style, DWORD exStyle, CRect rect, void* menu = nullptr);

  // Shows the window and runs a nested loop until it is destroyed. Returns the wParam of the last
  // WM_CLOSE posted to it (IDOK from DoOK, IDCANCEL from DoCancel), 0 when none, or
  // (UINT)-1 when the window does not exist. The owner is disabled meanwhile.
  UINT ShowModal(int cmdShow = SW_SHOWNORMAL);
  int DestroyWindow();
  // Centres on the alternate owner, else the owner, else the work area; kept inside the work area.
  void CenterWindow(MWindow* alternateOwner = nullptr);
  void BringToTop();
  // Sets the window icon from an application resource (Manager::RegisterResource, type "PNG" or "ICON").
  void SetIcon(UINT resourceId);

  HWND GetSafeHwnd() const { return m_hWnd; }
  HWND GetParentHwnd() const { return m_hParent; }
  DWORD GetStyle() const;
  DWORD GetExStyle() const;
  int ModifyStyle(DWORD remove, DWORD add);
  int ModifyExStyle(DWORD remove, DWORD add);
  int GetClientRect(CRect* rect) const;
  // Window rectangle in screen coordinates.
  int GetWindowRect(CRect* rect) const;
  int SetWindowTextW(const char* text);
  CString GetWindowTextW() const;
  int GetWindowTextLengthW() const;
  int EnableWindow(int enable);
  int IsWindowEnabled() const;
  int IsWindowVisible() const;
  int IsIconic() const;
  int InvalidateRect(const CRect* rect, int erase);
  int SetCapture();
  int ReleaseCapture();
  int SetFocus();
  // A window timer: WM_TIMER(id) every `elapseMs` on the window thread. Re-arming an id restarts it.
  int SetTimer(UINT id, UINT elapseMs);
  int KillTimer(UINT id);
  int ClientToScreen(CPoint* point) const;
  int ScreenToClient(CPoint* point) const;
  int SetWindowPos(HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
  int MoveWindow(int x, int y, int width, int height, int repaint = 1);
  LRESULT SendMessageW(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
  int PostMessageW(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);

  // The procedure of toolkit windows: routes a message to the window object.
  static LRESULT WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  static LRESULT ControlProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

 protected:
  HWND m_hParent = nullptr;
  HWND m_hWnd = nullptr;
  WNDPROC m_fallbackProc = &DefWindowProcW;
  // Set by a subclass before Create; read once when the window is made.
  WindowKind m_windowKind = WINDOW_KIND_NORMAL;
};

// SetWindowPos flags.
constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;
#define HWND_TOP (static_cast<::LumoUI::HWND>(nullptr))

// Free functions on window handles, safe on dead or null handles (they return 0).
// Queues a message for the window's thread; any thread. 0 when the window does not exist.
int PostMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Delivers a message and returns the answer. From another thread it waits until the window
// thread handled it (0 when the window dies meanwhile).
LRESULT SendMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
int IsWindow(HWND hwnd);
int EnableWindow(HWND hwnd, int enable);
int IsWindowEnabled(HWND hwnd);
int IsWindowVisible(HWND hwnd);
int ShowWindow(HWND hwnd, int cmdShow);
int DestroyWindow(HWND hwnd);
CString GetWindowTextW(HWND hwnd);
CString GetClassNameW(HWND hwnd);
// The owner window given to Create; null when none or the handle is dead.
HWND GetOwner(HWND hwnd);
// The window object behind a handle; null when dead. Window thread only.
MWindow* GetWindowObject(HWND hwnd);

}  // namespace LumoUI
