// PaintManager: the per-window engine that owns the control tree, paints it, routes input,
// keeps focus, hover and capture, runs control timers and the animation timer, and caches
// images and fonts.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "lumoui/ImgResInfo.h"
#include "lumoui/MControl.h"
#include "lumoui/Messages.h"
#include "lumoui/RKTimer.h"

namespace LumoUI {

class MWindow;
class MShadow;
class AnimationTicks;
class Caret;
class ControlTimers;
class FontTable;
class ImageCache;
class Overlay;
class Tooltip;
namespace ControlTree {
struct List;
}

// How the background image is drawn: at its own size from (0,0), or as a nine-grid frame.
enum enumBackMode { BACK_MODE_NORMAL = 0, BACK_MODE_FRAME = 1 };
// Level of an overlay message (stored, not drawn differently).
enum MsgLevel { MSG_LEVEL_INFO = 0, MSG_LEVEL_WARNING = 1, MSG_LEVEL_ERROR = 2 };

// Ids of the manager's own window timers. Control timers never use them.
constexpr UINT TIMER_MESSAGE_HOLD = 66;
constexpr UINT TIMER_MESSAGE_FADE = 88;
constexpr UINT TIMER_PROGRESS = 99;
constexpr UINT TIMER_CARET = 6553;
constexpr UINT TIMER_TOOLTIP = 6554;
constexpr UINT kHoverTimeMs = 400;

// Threads: everything runs on the window thread except what says otherwise. The control lists,
// the tick list, the control-timer records, the image cache and the font map each have a lock
// because the program's worker may create images or change controls; never hold one of them
// while waiting for the window thread.
class PaintManager : public RKTimer {
 public:
  PaintManager();
  ~PaintManager() override;

  // Attaches to a window: keeps the handle, loads the default face from <skin>/font/ when present,
  // sets the scroll-bar resources 102/101 and registers the compiled-in font. Ignores a dead handle.
  void Init(HWND hwnd, MWindow* window);
  int IsInitialised() const { return m_initialised; }
  HWND GetPaintWnd() const { return m_hwnd; }
  MWindow* GetMDialog() const { return m_window; }
  // Handles a window message; returns non-zero when handled.
  LRESULT OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam);
  // Releases the tree, timers, image cache and fonts (once).
  void DestroyData();

  // Control tree.
  // The window factory: creates by class name and appends to the areas (kind 0) or controls (1).
  MControl* CreateControl(UINT kind, MObject* parent, const char* cls, UINT id, CRect rect, const char* title,
                          int visible, int enabled);
  std::vector<MControl*> GetControls();
  std::vector<MControl*> GetAreas();
  MControl* GetControl(UINT id);
  // Removes and deletes a top-level control; 1 when it was one.
  int RemoveControl(MControl* control);
  // Repaint request of a control: clears its cache when `redraw`, invalidates `rect`.
  LRESULT OnControlUpdate(CRect rect, int redraw, MControl* control);
  // Invalidates part of the client area (all of it when layered or `rect` is null). Any thread.
  void InvalidateRect(const CRect* rect);

  // Background.
  void SetBackColor(COLORREF fill, COLORREF border);
  void SetCaptionRect(CRect rect) { m_captionRect = rect; }
  CRect GetCaptionRect() const { return m_captionRect; }
  // Limits of the window size the user can drag to (0 = unlimited); told to the window system.
  void SetWindowMaxSize(int w, int h);
  void SetWindowMixSize(int w, int h);
  CSize GetWindowMaxSize() const { return m_maxSize; }
  CSize GetWindowMinSize() const { return m_minSize; }
  // Opaque pixels of exactly this COLORREF become fully transparent when painted (0xFFFFFFFF =
  // none). Only a layered window shows them as holes.
  void SetColorKey(COLORREF colour) {
    m_colorKey = colour;
    m_shapeDirty = true;
  }
  int LoadBKImage(const CString& file);
  int LoadBKImage(UINT resourceId, const CString& type);
  void SetBackMode(enumBackMode mode, int corner);
  void SetLayeredWindow(int layered) {
    m_layered = layered;
    m_shapeDirty = true;
    DropBackgroundCache();  // the alpha of a plain background depends on it
  }
  int IsLayered() const { return m_layered; }

  // Input state.
  void EnableWndDrag(int enable) { m_wndDrag = enable; }
  int IsWndDragEnabled() const { return m_wndDrag; }
  void SetScrollResID(UINT vertical, UINT horizontal) {
    m_scrollResV = vertical;
    m_scrollResH = horizontal;
  }
  UINT GetScrollResIDV() const { return m_scrollResV; }
  UINT GetScrollResIDH() const { return m_scrollResH; }
  COLORREF GetDefaultEnabledColor() const { return m_disabledTextColor; }
  void SetDefaultEnabledColor(COLORREF c) { m_disabledTextColor = c; }
  MControl* GetHoverControl() const { return m_hover; }
  MControl* GetFocusControl() const { return m_focus; }
  void SetFocusControl(MControl* control);
  int IsCaptured() const { return m_captured; }
  // Moves the focus to the next (or previous) visible, enabled tab-stop control, wrapping.
  // Returns true when the focus changed.
  bool MoveFocus(bool backwards);

  // Tooltips: shown by the backend after the hover time while the pointer stays.
  void SetTooltip(const CString& text, CRect rect);
  void ClearTooltip();
  UINT GetTooltipOwner() const;
  void SetTooltipOwner(UINT id);
  CString GetTooltipText() const;
  bool IsTooltipShown() const;

  // Animation timer (ticks on the window thread to controls registered with AddMTimer).
  UINT SetMTimer(UINT periodMs);
  void KillMTimer(UINT id);
  UINT GetMTimerId() const { return m_mtimerId; }
  // Appends to the tick list (no duplicate check) and wakes the timer.
  void AddMTimer(MControl* control);
  // Removes the first occurrence.
  void DeleteFSTimer(MControl* control);
  // Restarts a parked animation timer; any thread, cheap when it runs.
  void WakeMTimer();
  bool IsMTimerParked();
  void OnMTimer(UINT id) override;

  // Control timers: WM_TIMER of a system id runs the control's OnTimer. Returns the system id
  // (never 0, never one of the manager's own ids), or 0 when a live record exists for the key.
  UINT SetTimer(MControl* control, UINT key, UINT elapseMs);
  void KillTimer(MControl* control, UINT key);
  void KillTimer(MControl* control);
  void ClearTimers();

  // Caret of an edit control: a rectangle drawn over the controls while its blink phase is on.
  void CreateCaret(MControl* owner, CRect rect, Color colour = Color(0xFFFFFFFF));
  void SetCaretPos(CRect rect);
  void ShowCaret(bool show);
  void DestroyCaret();
  MControl* GetCurrentCaretObject() const;

  // Image cache. The first request of a name fixes its frame count; later counts are ignored.
  // Null (and nothing cached) when the file cannot be decoded.
  ImgResInfo* AddImgResInfo(const char* name, int count);
  ImgResInfo* AddImgResInfo(UINT id, const CString& type, int count, int fromApplication);
  void ClearImgResInfo();
  size_t GetImageCacheSize();
  // A nine-grid rendering of part of a cached image at one size, made once and shared by every
  // control of the window that draws the same frame at the same size (owned by the cache; null for
  // an empty size or a missing image).
  cairo_surface_t* NineGridSurface(const ImgResInfo* info, CRect src, int left, int top, int right, int bottom,
                                   int width, int height);

  // Fonts.
  int AddGDITempFont(UINT resourceId);
  int AddTempFont(const char* family, const char* file);
  int AddTempFont(const char* family, UINT resourceId);
  // The family text is drawn in: the default face (whatever `name` says) when it is available,
  // else an installed fallback; never empty.
  CString FindTempFont(const char* name);
  void ClearTempFont();
  // The default face resolved without a window (fallbacks included); never empty.
  static CString ResolveDefaultFace();

  // Overlay message and progress.
  void SetMessage(const CString& text, CRect rect, MsgLevel level, int messageOffset = 0);
  void SetProgress(int percent, const CString& text, CRect rect);
  int GetOverlayAlpha() const;

  // The shadow that follows this window (null: none); not owned. Cleared when it is destroyed.
  void SetShadow(MShadow* shadow) { m_shadow = shadow; }
  MShadow* GetShadow() const { return m_shadow; }

  // Renders `update` of the window into `target` (an ARGB32 surface of the client size).
  void Render(cairo_surface_t* target, CRect update);
  // Paint statistics (window thread): number of Draw calls made by the last paint.
  int GetLastPaintDrawCount() const { return m_lastDrawCount; }
  void CountDraw() { ++m_drawCount; }
  // Shows a cursor (IDC_...) over the window.
  void SetCursor(int cursorId);
  // Drops every pointer the manager keeps to a control that is being deleted.
  void ForgetControl(MControl* control);

 private:
  void Paint();
  void DrawBackground(MCanvas& dc);
  void RenderBackground(MCanvas& dc);
  void OnMouseMessage(UINT msg, WPARAM wParam, LPARAM lParam);
  // One path for both buttons: a press (or the second press of a double click) and a release.
  void OnButtonDown(MControl::MouseButton button, bool doubleClick, UINT flags, CPoint pt);
  void OnButtonUp(MControl::MouseButton button, UINT flags, CPoint pt);
  // Makes the top-level control under `pt` that answers the move the hover control.
  void HitTest(UINT flags, CPoint pt);
  // True when `control` is there, visible, responding and takes the pointer at `pt`.
  static bool TakesPointer(MControl* control, UINT flags, CPoint pt);
  void OnKeyMessage(UINT msg, WPARAM wParam, LPARAM lParam);
  void OnTimerMessage(UINT id);
  void OnActivate(int active);
  UINT CurrentModifiers() const;
  // Lists of the control tree, each with its lock.
  ControlTree::List ControlList();
  ControlTree::List AreaList();

  MWindow* m_window = nullptr;
  int m_initialised = 0;
  HWND m_hwnd = nullptr;
  bool m_destroyed = false;
  // Background.
  COLORREF m_fillColor = 0x130D09;
  COLORREF m_borderColor = 0x0000FF;
  CRect m_captionRect;
  CSize m_maxSize;
  CSize m_minSize;
  std::unique_ptr<MImage> m_bkImage;
  enumBackMode m_backMode = BACK_MODE_NORMAL;
  int m_backCorner = 4;
  int m_layered = 0;
  bool m_shapeDirty = true;  // a layered window without a compositor re-cuts its shape at the next paint
  // Back buffer of the client size, kept between paints (window thread).
  cairo_surface_t* m_backBuffer = nullptr;
  int m_paintScale = 1;  // the scale factor of the last paint; caches are redrawn when it changes
  // The background rendered at the client size; dropped when the background or the size changes.
  cairo_surface_t* m_backgroundCache = nullptr;
  void DropBackgroundCache();
  // Animation timer.
  std::atomic<UINT> m_mtimerId{0};
  // Input state (window thread).
  int m_active = 0;
  int m_tracking = 0;
  int m_pressed[2] = {0, 0};  // by MControl::MouseButton
  int m_captured = 0;
  int m_wndDrag = 1;
  UINT m_scrollResV = 0;
  UINT m_scrollResH = 0;
  COLORREF m_disabledTextColor = 0x808080;
  MControl* m_hover = nullptr;
  MControl* m_focus = nullptr;
  CPoint m_lastMouse{-1, -1};
  // Control tree.
  std::vector<MControl*> m_areas;
  std::vector<MControl*> m_controls;
  std::recursive_mutex m_areasLock;
  std::recursive_mutex m_controlsLock;
  // Parts with their own state and locks.
  std::unique_ptr<AnimationTicks> m_ticks;
  std::unique_ptr<ControlTimers> m_controlTimers;
  std::unique_ptr<Tooltip> m_tooltip;
  std::unique_ptr<Caret> m_caret;
  std::unique_ptr<ImageCache> m_images;
  std::unique_ptr<FontTable> m_fonts;
  std::unique_ptr<Overlay> m_overlay;
  int m_lastDrawCount = 0;
  int m_drawCount = 0;
  int m_cursor = 0;
  COLORREF m_colorKey = 0xFFFFFFFF;
  MShadow* m_shadow = nullptr;
  void ApplyColorKey(cairo_surface_t* target, CRect update);
};

}  // namespace LumoUI
