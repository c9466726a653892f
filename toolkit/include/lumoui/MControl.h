// MControl: the windowless control base with its child lists, memory bitmap and input routing.
#pragma once

#include <cairo.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "lumoui/MCanvas.h"
#include "lumoui/MObject.h"
#include "lumoui/Types.h"

namespace LumoUI {

class PaintManager;

// A control has a rectangle in its window's client coordinates, renders itself into a cached
// ARGB32 bitmap, receives input routed by its window or parent and reports to its parent with
// SendMessageW. Controls are created by the class-name factory and owned by their window's paint
// manager (top level) or their parent control (children); nobody else deletes them.
//
// Threads: created, drawn and fed input on the window thread. Another thread (the program's
// worker) may change properties; every walk over the child lists takes their lock, and update
// requests only invalidate: the painting happens on the window thread.
class MControl : public MObject {
 public:
  MControl();
  ~MControl() override;

  const char* GetClassNameW() const override;

  // Virtual operations, in table order.
  virtual void InitControl(PaintManager* manager);
  // Visible and the point lies in the rectangle.
  virtual int PtInRect(CPoint point);
  // Renders the control's own content. Subclasses draw through their memory bitmap.
  virtual void DrawControl(MCanvas& dc, CRect clip) = 0;
  // Draws every visible child in the controls list.
  virtual void DrawSubControls(MCanvas& dc, CRect clip);
  virtual int IsDraw(CPoint point);
  // Stores the update flag and passes it to every child whose rectangle meets this one.
  virtual void SetUpdate(int update, COLORREF colour = 0);
  // Stores the focus flag; on loss of focus takes the focus from every child.
  virtual void SetControlFocus(int focus);
  virtual void InitUI(CRect rect);
  // Translates a point for the children (panels add their scroll offset); 0 by default.
  virtual int OnMousePointChange(CPoint& point);
  virtual int OnCheckMouseResponse(UINT flags, CPoint point);
  // A raw window message offered before the paint manager handles it; non-zero consumes it.
  virtual LRESULT OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam);
  virtual LRESULT OnMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam);
  virtual void SetControlRect(CRect rect);
  virtual void SetControlVisible(int visible);
  virtual void SetControlWndVisible(int visible);
  virtual void SetControlEnabled(int enabled);
  virtual int OnControlTimer();
  // The picture dragged when the control starts a drag; null by default. The caller owns it.
  virtual cairo_surface_t* GetControlDropBitmap();
  virtual int OnControlMouseMove(UINT flags, CPoint point);
  // Shows the control's cursor when one is set and the point is inside; returns 1 then.
  virtual int OnControlSetCursor(UINT flags, CPoint point);
  virtual int OnControlLButtonDown(UINT flags, CPoint point);
  virtual int OnControlLButtonUp(UINT flags, CPoint point);
  virtual int OnControlLButtonDblClk(UINT flags, CPoint point);
  virtual int OnControlScroll(int amount, UINT direction, CPoint point);
  virtual int OnControlRButtonDown(UINT flags, CPoint point);
  virtual int OnControlRButtonUp(UINT flags, CPoint point);
  virtual int OnControlRButtonDblClk(UINT flags, CPoint point);
  // 1 when an accelerator key is set and both the key and the modifiers match it.
  virtual int OnControlKeyDown(UINT vk, UINT repeat, UINT modifiers);
  virtual void OnPositionChange();
  // Invalidates `rect` (the control's rectangle when null) in the window.
  virtual void InvalidateRect(const CRect* rect, int erase);

  // Properties.
  MObject* GetParantObject() const { return m_parent; }
  void SetParent(MObject* parent) { m_parent = parent; }
  PaintManager* GetManager() const { return m_manager; }
  void SetManager(PaintManager* manager) { m_manager = manager; }
  UINT GetControlID() const { return m_id; }
  void SetControlID(UINT id) { m_id = id; }
  CRect GetRect() const { return m_rect; }
  // Moves the control; repaints the union of the old and new rectangle.
  void SetRect(CRect rect);
  void SetRect(int x, int y, int width, int height);
  int IsVisible() const { return m_visible; }
  // Shows or hides; does nothing for the current value; repaints the area the control covers.
  void SetVisible(int visible);
  void SetVisible(int visible, int notify);
  // 1 when every ancestor up to the dialog is visible; 0 without a parent.
  int IsParentVisible();
  int IsEnabled() const { return m_enabled; }
  void SetEnabled(int enabled);
  int IsDragDrop() const { return m_dragDrop; }
  void SetDragDrop(int v) { m_dragDrop = v; }
  int GetRresponse() const { return m_response; }
  void SetRresponse(int v) { m_response = v; }
  int IsTabStop() const { return m_tabStop; }
  void SetTabStop(int v) { m_tabStop = v; }
  int GetDblClk() const { return m_dblClk; }
  void SetDblClk(int v) { m_dblClk = v; }
  void SetDblClkNotify(int v) { m_dblClkNotify = v; }
  void SetKeyNotify(int v) { m_keyNotify = v; }
  void SetTrackInside(int v) { m_trackInside = v; }
  int IsPointerOutside() const { return m_pointerOutside; }
  int IsKeyDown() const { return m_keyDown; }
  int IsFocused() const { return m_focused; }
  int IsPressedInside() const { return m_pressedInside; }
  // The accelerator: a virtual-key code (0 = none) and the modifier value that must accompany it.
  void SetAccelerator(UINT vk, UINT modifiers) {
    m_accelKey = vk;
    m_accelModifiers = modifiers;
  }
  int GetUpdate() const { return m_update; }
  int IsRunTimer() const { return m_runTimer; }
  // Lets the control receive animation ticks; wakes the window's animation timer.
  void SetRunTimer(int run);
  int GetRun() const { return m_running; }
  void SetRunState(int running) { m_running = running; }
  int UseImageECM() const { return m_imageECM; }
  MControl* GetHotChild() const { return m_hot; }

  // Cursor by name: "arrow", "wait", "cross", "sizewe", "sizens", "hand", "help". Any other name
  // leaves the cursor alone and returns 0.
  int SetCursorEx(const char* name);
  int GetCursorId() const { return m_cursor; }
  // Tooltip text; shown by the window after the hover time. Returns 0 without a manager.
  int SetTooltip(const char* text);
  int SetTooltip(const CString& text, CRect rect);
  void ClearTooltip();
  CString GetTooltip() const;

  // Asks the parent to repaint the control: nothing when invisible and not forced.
  void UpdateControl(int redraw, int force);
  void UpdateControl(CRect rect, int redraw, int force);
  void UpdateAControl(int redraw, int force);
  // Registers for the window's animation ticks; 0 without a manager.
  int AddMTimer();

  // Child lookup by id: depth-first through the controls, then the areas; null when absent.
  MControl* GetControl(UINT id);
  // Removes and deletes a child at once. Returns 1 when it was a child.
  int RemoveControl(MControl* child);
  void RemoveAllControl();
  // Appends an already created child (used by the factory of panels).
  void AddArea(MControl* child);
  void AddControl(MControl* child);
  // Snapshot copies of the child lists.
  std::vector<MControl*> GetControls();
  std::vector<MControl*> GetAreas();
  int IsFocusControl();
  void OnFocus(int focus);
  // Reports to the parent: its OnBaseMessage(this id, code, wParam, lParam).
  LRESULT SendMessageW(UINT code, WPARAM wParam, LPARAM lParam);

  // Draws areas, own content and children when visible and meeting `clip`.
  void Draw(MCanvas& dc, CRect clip);
  // Marks the cache current and (re)creates it when the size changed; returns the cleared
  // cache surface (owned by the control).
  cairo_surface_t* UpdateMemDC(MCanvas& dc, int width, int height);
  cairo_surface_t* UpdateAnimateDC(MCanvas& dc, int width, int height);
  cairo_surface_t* GetMemBitmap() const { return m_memBitmap; }
  // Composites the cache region at (srcX, srcY) of the control's size onto the window at its rect.
  void BlitMemDC(MCanvas& dc, int srcX, int srcY);

  // Routing entry points (called by the paint manager and by parent controls).
  int OnMouseMove(UINT flags, CPoint point);
  int OnLButtonDown(UINT flags, CPoint point);
  int OnLButtonUp(UINT flags, CPoint point);
  int OnLButtonDblClk(UINT flags, CPoint point);
  int OnRButtonDown(UINT flags, CPoint point);
  int OnRButtonUp(UINT flags, CPoint point);
  int OnRButtonDblClk(UINT flags, CPoint point);
  int OnScroll(int amount, UINT direction, CPoint point);
  int OnKeyDown(UINT vk, UINT repeat, UINT modifiers);
  int OnKeyUp(UINT vk, UINT repeat, UINT modifiers);
  int OnTimer();

 protected:
  // The point a child receives: scroll bars (ids 1 and 2) get the untranslated one.
  static CPoint ChildPoint(const MControl* child, CPoint raw, CPoint translated);
  MControl* FindChildAt(CPoint raw, CPoint translated, bool needEnabled);
  void TakeFocus();

  MObject* m_parent = nullptr;
  PaintManager* m_manager = nullptr;
  UINT m_id = 0;
  CRect m_rect;
  int m_visible = 1;
  int m_enabled = 1;
  int m_dragDrop = 0;
  int m_response = 1;
  int m_tabStop = 0;
  int m_dblClk = 0;
  int m_pressedInside = 0;
  int m_keyDown = 0;
  int m_focused = 0;
  UINT m_accelKey = 0;
  UINT m_accelModifiers = 0;
  std::atomic<int> m_update{0};  // cleared from any thread by update requests
  int m_animate = 0;
  int m_runTimer = 0;
  int m_running = 0;
  int m_imageECM = 0;
  // Guard the two child lists (window thread and any thread that changes the tree).
  std::vector<MControl*> m_areas;
  std::vector<MControl*> m_controls;
  mutable std::recursive_mutex m_areasLock;
  mutable std::recursive_mutex m_controlsLock;
  MControl* m_hot = nullptr;
  cairo_surface_t* m_memBitmap = nullptr;
  int m_memWidth = 0;
  int m_memHeight = 0;
  cairo_surface_t* m_animBitmap = nullptr;
  int m_animWidth = 0;
  int m_animHeight = 0;
  CString m_tooltip;
  int m_cursor = 0;  // 0 = leave the cursor alone
  int m_trackInside = 0;
  int m_dblClkNotify = 0;
  int m_keyNotify = 0;
  int m_pointerOutside = 1;

 private:
  friend class PaintManager;  // routes window button messages through the same path
  enum class MouseButton { Left, Right };
  // One routing path for both buttons: to the child under the point (or the hot child), else to
  // this control's own hook for the button.
  int ButtonDown(MouseButton button, UINT flags, CPoint point);
  int ButtonUp(MouseButton button, UINT flags, CPoint point);
  int ButtonDblClk(MouseButton button, UINT flags, CPoint point);
  int ControlButtonDown(MouseButton button, UINT flags, CPoint point);
  int ControlButtonUp(MouseButton button, UINT flags, CPoint point);
  int ControlButtonDblClk(MouseButton button, UINT flags, CPoint point);
};

}  // namespace LumoUI
