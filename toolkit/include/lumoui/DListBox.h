// DListBox: a scrolled single-column list with an icon per row, selection and in-place renaming.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "lumoui/MPanel.h"

namespace LumoUI {

class MImageList;
class NativeEntry;

// Rows of text with the caller's data, drawn from a row icon strip (frame 0 normal, frame 1
// selected). The list owns a vertical scroll bar (child id 1) shown when the rows do not fit.
// Reports to its parent: NOTIFY_LBUTTONDOWN (row) on a press, NOTIFY_CLICK (row) on a release or a
// selection by key, NOTIFY_RBUTTONUP (row or -1) on a right release, NOTIFY_TEXTCHANGE while the
// in-place editor's text changes and NOTIFY_EDITEND (lParam = row) when a rename changed a row.
//
// Threads: window thread. The item lock guards the rows against the painter.
class DListBox : public MPanel {
 public:
  struct Item {
    CString text;
    int image = 0;  // stored, not drawn
    long data = 0;  // the caller's value
    CRect rect;     // the row in window coordinates at the last layout
  };

  DListBox();
  ~DListBox() override;

  // Appends a row; returns its index.
  int AddString(const char* text, long data, int image);
  int AddString(const char* text, int image);
  // Inserts before `index` (-1 appends); scrolls to the end and repaints. Returns the index of the
  // last row, or -1 (nothing added) for an index outside -1 … count - 1.
  int InsertString(int index, const char* text, int image, long data);
  // Removes a row; hover and selection are cleared. 0 for an index out of range, else 1.
  int DeleteItem(int index);
  // Removes every row; 1.
  int DeleteAllItems();
  int GetItemCount();
  // The row text; empty for an index out of range.
  CString GetItemText(int index);
  // The row data; 0 for an index out of range.
  long GetItemData(int index);
  // 0 for an index out of range, else 1.
  int SetItemData(int index, long data);
  // Replaces the text without repainting; 0 for an index out of range, else 1.
  int ModifyItemString(int index, const char* text);
  // First row with exactly this text (case-sensitive) or this data; -1 when none.
  int FindString(const char* text);
  int FindItemData(long data);
  // Selects a row (-1: none) without notifying; 0 for an index outside -1 … count - 1, else 1.
  int SetCurSel(int index);
  int GetCurSel() const { return m_selected; }
  // Selects the first row with this data; returns its index, or -1 with the selection unchanged.
  int SetCurData(long data);
  // The selected row's data; 0 without a selection.
  int GetCurData();
  // Exchanges two valid, different rows (no repaint); otherwise does nothing.
  void SwapItem(int a, int b);
  // Always an empty rectangle.
  CRect GetItemRect(int index);
  // Loads the edit-frame strip (always 4 frames) from the skin folder; 0 (and the previous image
  // kept) when it cannot be loaded.
  int SetEditImage(const char* file, int count);
  // Opens the in-place editor on the selected row (needs editing enabled, an enabled list and a
  // selection; otherwise does nothing).
  void ShowEdit();
  // Closes the editor. Unforced, it stays open while the edited row is still the selected row.
  // A changed text is stored and reported with NOTIFY_EDITEND.
  void HideEdit(int force);
  // Closes the editor leaving the row as it was.
  void CancelEdit();
  void EnableShowEdit(int enable) { m_enableShowEdit = enable; }
  void SetItemHeight(int height);
  void SetImageList(MImageList* list) { m_imageList = list; }
  // Scrolls so that `index` is fully visible.
  void EnsureVisible(int index);

  // The editor's state: the edited row (-1 when closed) and its text.
  int GetEditIndex() const { return m_editIndex; }
  CString GetEditText();
  // Replaces the editor's text as typing would (the title follows, NOTIFY_TEXTCHANGE is sent).
  // Does nothing while the editor is closed.
  void SetEditText(const char* text);
  // The editor's rectangle in window coordinates (empty while closed).
  CRect GetEditRect() const { return m_editRect; }
  int GetHoverIndex() const { return m_hover; }
  int GetItemHeight() const { return m_rowHeight; }
  // Whether the rows are larger than the list (and the bar shows).
  bool IsScrollable() const;

  // Overrides.
  int SetImage(const char* file, int count) override;
  void InitControl(PaintManager* manager) override;
  void DrawControl(MCanvas& dc, CRect clip) override;
  void SetControlRect(CRect rect) override;
  void SetControlFocus(int focus) override;
  void SetControlVisible(int visible) override;
  int OnControlMouseMove(UINT flags, CPoint point) override;
  int OnControlLButtonDown(UINT flags, CPoint point) override;
  int OnControlLButtonUp(UINT flags, CPoint point) override;
  int OnControlRButtonUp(UINT flags, CPoint point) override;
  int OnControlScroll(int amount, UINT direction, CPoint point) override;
  int OnControlKeyDown(UINT vk, UINT repeat, UINT modifiers) override;
  // Typed characters (WM_CHAR) while the list keeps the editor's text itself.
  LRESULT OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

  // Public as the program sets it directly: 1 lets ShowEdit open the editor.
  int m_enableShowEdit = 0;

 protected:
  // The row under a window point, -1 off the rows or outside the list.
  int RowAt(CPoint point);
  // Recomputes the visible range and the row rectangles from the bar position.
  void Layout();
  void UpdateBar();
  // Moves the selection by key and reports it like a click; true when the key was used.
  bool SelectByKey(UINT vk);
  void DrawRow(cairo_t* cr, int index, const Item& item, CRect row);
  void OnEditorChanged();
  void CloseEditor(bool commit);

  std::vector<Item> m_items;
  std::recursive_mutex m_itemLock;
  Color m_hoverColor;
  Color m_selectColor;
  int m_hover = -1;
  int m_selected = -1;
  int m_first = -1;
  int m_last = -1;
  int m_iconWidth = 50;
  COLORREF m_editBackColor = 0x351806;
  int m_editIndex = -1;
  int m_innerOffset = 0;
  int m_rowHeight = 32;
  MImageList* m_imageList = nullptr;  // the caller's
  std::unique_ptr<MImage> m_rowIcon;  // the row icon strip, loaded by the list itself
  int m_rowIconCount = 0;
  std::unique_ptr<MImage> m_editImage;
  int m_editFrameWidth = 0;
  int m_editFrameHeight = 0;
  int m_wheelSteps = 10;
  // The in-place editor: a native entry on a display, else the text kept here.
  std::unique_ptr<NativeEntry> m_entry;
  bool m_entryTried = false;
  CString m_editText;
  CRect m_editRect;
  int m_editMaxChars = 10;
};

}  // namespace LumoUI
