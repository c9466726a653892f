// MDialog: message dispatch to the program's hooks and the paint manager, closing with a result.
#include "lumoui/MDialog.h"

#include "WindowHandle.h"

namespace LumoUI {

MDialog::MDialog() = default;

MDialog::~MDialog() {
  // Destroy the window while this object's overrides still exist.
  if (m_hWnd) DestroyWindow();
}

LRESULT MDialog::OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  CPoint pt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
  UINT flags = static_cast<UINT>(wParam & 0xFFFF);
  switch (msg) {
    case WM_CREATE:
      OnCreate(nullptr);
      break;
    case WM_DESTROY:
      OnDestroy();
      break;
    case WM_SIZE:
      OnSize(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
      break;
    case WM_PAINT:
      OnPaint();
      break;
    case WM_CLOSE:
      OnClose();
      break;
    case WM_WINDOWPOSCHANGING:
      OnWindowPosChanging(nullptr);
      break;
    case WM_WINDOWPOSCHANGED:
      OnWindowPosChanged(nullptr);
      break;
    case WM_NCACTIVATE:
      OnNcActivate(static_cast<int>(wParam));
      break;
    case WM_TIMER:
      OnTimer(static_cast<UINT>(wParam));
      break;
    case WM_MOUSEMOVE:
      OnMouseMove(flags, pt);
      break;
    case WM_MOUSELEAVE:
      OnMouseLeave();
      break;
    case WM_MOUSEHOVER:
      OnMouseHover(flags, pt);
      break;
    case WM_MOUSEWHEEL:
      OnMouseWheel(flags, static_cast<short>(GET_WHEEL_DELTA_WPARAM(wParam)), pt);
      break;
    case WM_LBUTTONDOWN:
      OnLButtonDown(flags, pt);
      break;
    case WM_LBUTTONUP:
      OnLButtonUp(flags, pt);
      break;
    case WM_LBUTTONDBLCLK:
      OnLButtonDblClk(flags, pt);
      break;
    case WM_RBUTTONDOWN:
      OnRButtonDown(flags, pt);
      break;
    case WM_RBUTTONUP:
      OnRButtonUp(flags, pt);
      break;
    case WM_RBUTTONDBLCLK:
      OnRButtonDblClk(flags, pt);
      break;
    case WM_KEYDOWN:
      OnKeyDown(static_cast<UINT>(wParam), 1, 0);
      break;
    case WM_DROPFILES:
      if (const auto* drop = reinterpret_cast<const DropFiles*>(wParam)) return OnDropFiles(drop->files, drop->point);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_LUMO_CLOSE:
      return OnUserCloseWindow(wParam, lParam);
    default:
      break;
  }
  if (LRESULT r = m_pm.OnWindowMessage(msg, wParam, lParam)) return r;
  return m_fallbackProc(m_hWnd, msg, wParam, lParam);
}

int MDialog::PreTranslateMessage(MSG* msg) {
  if (!msg) return 0;
  if ((msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN) && msg->wParam == VK_TAB) {
    UINT s = GetInputKeyState();
    bool shiftOnly = (s & KS_SHIFT) && !(s & (KS_CONTROL | KS_ALT));
    bool none = !(s & (KS_SHIFT | KS_CONTROL | KS_ALT));
    if (none || shiftOnly) return m_pm.MoveFocus(shiftOnly) ? 1 : 0;
  }
  return 0;
}

int MDialog::OnInitDialog() {
  m_pm.Init(m_hWnd, this);
  GetClientRect(&m_clientRect);
  InitUI(m_clientRect);
  return 1;
}

void MDialog::OnDestroyMessage(HWND) {
  m_pm.DestroyData();
  PostNcDestroy();
}

CPoint MDialog::GetAirBladderPoint(MControl* control, UINT side) {
  if (!control) return {};
  CRect r = control->GetRect();
  CPoint p(side == 1 ? (r.left + r.right) / 2 : side == 2 ? r.right : r.left, r.bottom);
  ClientToScreen(&p);
  return p;
}

void MDialog::OnMinimize() { ShowWindow(SW_MINIMIZE); }

void MDialog::OnMaximize() { ShowWindow(IsIconic() ? SW_RESTORE : SW_SHOWMAXIMIZED); }

void MDialog::InitUI(CRect) {}
void MDialog::UISize(CRect) {}
LRESULT MDialog::OnMessage(UINT, UINT, WPARAM, LPARAM) { return 0; }

LRESULT MDialog::OnUserCloseWindow(WPARAM wParam, LPARAM lParam) { return PostMessageW(WM_CLOSE, wParam, lParam); }

LRESULT MDialog::OnCreate(void*) {
  ModifyStyle(WS_CAPTION | WS_THICKFRAME, 0x06000008);
  return 0;
}

LRESULT MDialog::OnSize(UINT, int, int) {
  if (IsIconic()) return 0;
  SetupBackTranslucent();
  GetClientRect(&m_clientRect);
  if (m_clientRect.Width() > 1 && m_clientRect.Height() > 1) UISize(m_clientRect);
  InvalidateRect(nullptr, 0);
  return 0;
}

LRESULT MDialog::OnMouseMove(UINT, CPoint) { return 0; }
LRESULT MDialog::OnMouseLeave() { return 0; }
LRESULT MDialog::OnMouseHover(UINT, CPoint) { return 0; }
LRESULT MDialog::OnMouseWheel(UINT, short, CPoint) { return 0; }
LRESULT MDialog::OnLButtonDown(UINT, CPoint) { return 0; }
LRESULT MDialog::OnLButtonUp(UINT, CPoint) { return 0; }
LRESULT MDialog::OnLButtonDblClk(UINT, CPoint) { return 0; }
LRESULT MDialog::OnRButtonDown(UINT, CPoint) { return 0; }
LRESULT MDialog::OnRButtonUp(UINT, CPoint) { return 0; }
LRESULT MDialog::OnRButtonDblClk(UINT, CPoint) { return 0; }
LRESULT MDialog::OnKeyDown(UINT, UINT, UINT) { return 0; }
LRESULT MDialog::OnNcHitTest(CPoint) { return 0; }
LRESULT MDialog::OnGetMinMaxInfo(MINMAXINFO*) { return 0; }
LRESULT MDialog::OnNcCalcSize(int, void*) { return 0; }
LRESULT MDialog::OnNcActivate(int) { return 0; }
LRESULT MDialog::OnWindowPosChanging(void*) { return 1; }
LRESULT MDialog::OnWindowPosChanged(void*) { return 1; }
LRESULT MDialog::OnPaint() { return 0; }
void MDialog::OnTimer(UINT) {}
LRESULT MDialog::OnNcPaint() { return 0; }
LRESULT MDialog::OnClose() { return 1; }
LRESULT MDialog::OnDestroy() { return 0; }
LRESULT MDialog::PostNcDestroy() { return 0; }
LRESULT MDialog::OnDropFiles(const std::vector<CString>&, CPoint) { return 0; }

const char* MDialog::GetClassNameW() const { return "MDialog"; }

LRESULT MDialog::OnBaseMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) {
  return OnMessage(id, code, wParam, lParam);
}

LRESULT MDialog::OnControlUpdate(CRect rect, int redraw, MControl* control) {
  return m_pm.OnControlUpdate(rect, redraw, control);
}

MControl* MDialog::CreateArea(const char* cls, UINT id, CRect rect, const char* title, int visible, int enabled) {
  return m_pm.CreateControl(0, this, cls, id, rect, title, visible, enabled);
}

MControl* MDialog::CreateControl(const char* cls, UINT id, CRect rect, const char* title, int visible, int enabled) {
  return m_pm.CreateControl(1, this, cls, id, rect, title, visible, enabled);
}

MControl* MDialog::GetControl(UINT id) { return m_pm.GetControl(id); }
std::vector<MControl*> MDialog::GetControls() { return m_pm.GetControls(); }
void MDialog::SetFocusControl(MControl* control) { m_pm.SetFocusControl(control); }
int MDialog::LoadBKImage(const CString& file) { return m_pm.LoadBKImage(file); }
int MDialog::LoadBKImage(UINT resourceId, const CString& type) { return m_pm.LoadBKImage(resourceId, type); }
void MDialog::SetBackMode(enumBackMode mode, int corner) { m_pm.SetBackMode(mode, corner); }
void MDialog::SetScrollResID(UINT vertical, UINT horizontal) { m_pm.SetScrollResID(vertical, horizontal); }

void MDialog::SetLayeredWindow(int layered) {
  m_pm.SetLayeredWindow(layered);
  if (layered) ModifyExStyle(0, WS_EX_LAYERED);
  InvalidateRect(nullptr, 0);
}

void MDialog::EnableWndDrag(int enable) { m_pm.EnableWndDrag(enable); }
UINT MDialog::SetMTimer(UINT periodMs) { return m_pm.SetMTimer(periodMs); }
void MDialog::KillMTimer(UINT id) { m_pm.KillMTimer(id); }
void MDialog::DoOK() { PostMessageW(WM_LUMO_CLOSE, IDOK, 0); }
void MDialog::DoCancel() { PostMessageW(WM_LUMO_CLOSE, IDCANCEL, 0); }
void MDialog::DoClose() { PostMessageW(WM_LUMO_CLOSE, IDCANCEL, 0); }
void MDialog::DoYes() { PostMessageW(WM_LUMO_CLOSE, IDYES, 0); }
void MDialog::DoNo() { PostMessageW(WM_LUMO_CLOSE, IDNO, 0); }
void MDialog::SetTooltip(const CString& text, CRect rect) { m_pm.SetTooltip(text, rect); }
void MDialog::ClearTooltip() { m_pm.ClearTooltip(); }

void MDialog::SetMessage(const CString& text, CRect rect, MsgLevel level) {
  m_pm.SetMessage(text, rect, level, m_messageOffset);
}

void MDialog::SetProgress(int percent, const CString& text, CRect rect) { m_pm.SetProgress(percent, text, rect); }

int MDialog::SetAirBladderMsg(const char* text, CPoint point, AIRBLADDER_TYPE type) {
  if (!m_hWnd) return 0;
  if (!m_airBladder) {
    auto balloon = std::make_unique<MAirBladder>();
    if (!balloon->Create(m_hWnd)) return 0;
    m_airBladder = std::move(balloon);
  }
  return m_airBladder->SetAirBladderMsg(text ? text : "", point, type, AIRBLADDER_MODE_NONE);
}

MShadow* MDialog::CreateShadow() {
  if (!m_shadow && m_hWnd) {
    auto shadow = std::make_unique<MShadow>();
    if (shadow->Create(&m_pm)) m_shadow = std::move(shadow);
  }
  return m_shadow.get();
}

void MDialog::SetupBackTranslucent() {
  auto h = WindowHandle::Lookup(m_hWnd);
  if (!h || !h->native) return;
  h->native->SetOpacity(m_windowAlpha < 255 ? m_windowAlpha / 255.0 : 1.0);
}

}  // namespace LumoUI
