// MDialog: the borderless skinned top-level window from which every window of the program derives.
#pragma once

#include <memory>

#include "lumoui/MAirBladder.h"
#include "lumoui/MObject.h"
#include "lumoui/MShadow.h"
#include "lumoui/MWindow.h"
#include "lumoui/PaintManager.h"

namespace LumoUI {

// The program derives from MDialog, calls Create, builds its controls in InitUI with
// CreateArea/CreateControl and receives notifications in OnMessage. Window thread only, except
// the posting functions (DoOK, DoCancel, ... post and may be called from any thread).
class MDialog : public MWindow, public MObject {
 public:
  MDialog();
  ~MDialog() override;

  // MWindow table.
  LRESULT OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  int PreTranslateMessage(MSG* msg) override;
  int OnInitDialog() override;
  void OnDestroyMessage(HWND hwnd) override;
  // Virtual operations of MDialog, in table order.
  // Screen point for a balloon tip under `control`: bottom-left (0), bottom-centre (1), bottom-right (2).
  virtual CPoint GetAirBladderPoint(MControl* control, UINT side);
  virtual void OnMinimize();
  virtual void OnMaximize();
  virtual void InitUI(CRect client);
  virtual void UISize(CRect client);
  virtual LRESULT OnMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam);
  virtual LRESULT OnUserCloseWindow(WPARAM wParam, LPARAM lParam);
  virtual LRESULT OnCreate(void* createStruct);
  virtual LRESULT OnSize(UINT type, int width, int height);
  virtual LRESULT OnMouseMove(UINT flags, CPoint point);
  virtual LRESULT OnMouseLeave();
  virtual LRESULT OnMouseHover(UINT flags, CPoint point);
  virtual LRESULT OnMouseWheel(UINT flags, short delta, CPoint point);
  virtual LRESULT OnLButtonDown(UINT flags, CPoint point);
  virtual LRESULT OnLButtonUp(UINT flags, CPoint point);
  virtual LRESULT OnLButtonDblClk(UINT flags, CPoint point);
  virtual LRESULT OnRButtonDown(UINT flags, CPoint point);
  virtual LRESULT OnRButtonUp(UINT flags, CPoint point);
  virtual LRESULT OnRButtonDblClk(UINT flags, CPoint point);
  virtual LRESULT OnKeyDown(UINT vk, UINT repeat, UINT flags);
  virtual LRESULT OnNcHitTest(CPoint point);
  virtual LRESULT OnGetMinMaxInfo(MINMAXINFO* info);
  virtual LRESULT OnNcCalcSize(int calcValidRects, void* params);
  virtual LRESULT OnNcActivate(int active);
  virtual LRESULT OnWindowPosChanging(void* pos);
  virtual LRESULT OnWindowPosChanged(void* pos);
  virtual LRESULT OnPaint();
  virtual void OnTimer(UINT id);
  virtual LRESULT OnNcPaint();
  virtual LRESULT OnClose();
  virtual LRESULT OnDestroy();
  virtual LRESULT PostNcDestroy();
  // Files dropped on the window (local paths, never empty) at a client point; 0 by default.
  virtual LRESULT OnDropFiles(const std::vector<CString>& files, CPoint point);

  // MObject table.
  const char* GetClassNameW() const override;
  LRESULT OnBaseMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnControlUpdate(CRect rect, int redraw, MControl* control) override;

  // Controls by class name (the window factory), with the dialog as parent; null for an unknown
  // name or before the window exists.
  MControl* CreateArea(const char* cls, UINT id, CRect rect, const char* title, int visible, int enabled);
  MControl* CreateControl(const char* cls, UINT id, CRect rect, const char* title, int visible, int enabled);
  MControl* GetControl(UINT id);
  std::vector<MControl*> GetControls();
  void SetFocusControl(MControl* control);
  int LoadBKImage(const CString& file);
  int LoadBKImage(UINT resourceId, const CString& type);
  void SetBackMode(enumBackMode mode, int corner);
  void SetScrollResID(UINT vertical, UINT horizontal);
  void SetLayeredWindow(int layered);
  void EnableWndDrag(int enable);
  // Starts the animation timer (ticks to controls registered with AddMTimer); returns its id.
  UINT SetMTimer(UINT periodMs);
  void KillMTimer(UINT id);
  // Close with a result: post WM_LUMO_CLOSE with IDOK, IDCANCEL, IDCANCEL, IDYES, IDNO.
  void DoOK();
  void DoCancel();
  void DoClose();
  void DoYes();
  void DoNo();
  void SetTooltip(const CString& text, CRect rect);
  void ClearTooltip();
  void SetTooltipCtrlID(UINT id) { m_tooltipCtrlId = id; }
  UINT GetTooltipCtrlID() const { return m_tooltipCtrlId; }
  // The fading overlay message and the progress overlay.
  void SetMessage(const CString& text, CRect rect, MsgLevel level);
  void SetProgress(int percent, const CString& text, CRect rect);
  // Makes the window translucent as a whole when the alpha is below 255.
  void SetupBackTranslucent();
  void SetWindowAlpha(int alpha) { m_windowAlpha = alpha; }
  void SetMessageOffset(int dy) { m_messageOffset = dy; }

  // A balloon tip by `point` (screen), made on first use and owned by the dialog; empty text hides
  // it. Returns what MAirBladder::SetAirBladderMsg returns (0 before the window exists).
  int SetAirBladderMsg(const char* text, CPoint point, AIRBLADDER_TYPE type);
  MAirBladder* GetAirBladder() { return m_airBladder.get(); }
  // The dialog's drop shadow, made (hidden) on first use; null before the window exists.
  MShadow* CreateShadow();
  MShadow* GetShadow() { return m_shadow.get(); }

  PaintManager& GetPaintManager() { return m_pm; }
  CRect GetClientRectCached() const { return m_clientRect; }

 protected:
  PaintManager m_pm;
  CRect m_clientRect;
  COLORREF m_colourKey = 0xFFFFFF;  // 0xFFFFFF = none
  int m_windowAlpha = 255;
  int m_messageOffset = 0;
  UINT m_tooltipCtrlId = 0;
  std::unique_ptr<MAirBladder> m_airBladder;
  std::unique_ptr<MShadow> m_shadow;
};

}  // namespace LumoUI
