// MComboBox: a drop-down selector that shows the selected row's text and opens a pop-up list.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "lumoui/MControlFont.h"

namespace LumoUI {

class CComboBoxWnd;

// Drawn from a 4-frame state strip (normal, hover, pressed/open, disabled) as a nine-grid with
// margins 10, 10, 36, 10, with the title (always the selected row's text) at the left. A release on
// the control opens the drop-down (CComboBoxWnd) below it, or above it near the bottom of the
// screen. Picking a row there selects it and reports NOTIFY_CLICK (wParam = the row) to the parent,
// also when it was already selected. With the focus, Up and Down select the previous or next row
// (reported the same way), and Enter, Space or F4 open the drop-down.
//
// Threads: window thread. The item lock guards the rows against the painter.
class MComboBox : public MControlFont {
 public:
  struct Item {
    CString text;
    long data = 0;
    CString icon;              // stored, not drawn
    Color colour{0xFF000000};  // stored, not drawn
  };

  MComboBox(const char* title, int visible, int enabled);
  ~MComboBox() override;

  // Appends a row; returns its index.
  int AddItem(const char* text, long data, const char* icon = nullptr, Color colour = Color(0xFF000000));
  // Inserts before `index` (-1 appends) without repainting. Returns the index of the last row, or -1
  // (nothing added) for an index outside -1 … count - 1.
  int InsertItem(int index, const char* text, long data, const char* icon, Color colour);
  // Selects a row (-1: none) and shows its text, without notifying. 0 for an index outside
  // -1 … count - 1, else 1.
  int SetCurSel(int index);
  int GetCurSel() const { return m_selected; }
  // The selected row's data; 0 without a selection.
  long GetCurData();
  // Selects the first row with this data: 1, or 0 with the selection unchanged.
  int SelectData(long data);
  // First row with this data, or -1.
  int FindData(long data);
  // Replaces a row's text (and the title when it is the selected row). 0 for an index out of range.
  int SetItemText(int index, const CString& text);
  CString GetItemText(int index);
  // 0 for an index out of range, else 1.
  int SetItemData(int index, long data);
  // The row's data; 0 for an index out of range.
  long GetItemData(int index);
  int GetItemCount();
  // Removes a row without touching the selection or repainting; 0 for an index out of range.
  int DeleteItem(int index);
  // Removes every row and the selection; 1.
  int DelAllItems();
  // Background of the drop-down: a skin file, or an application resource; drawn as a nine-grid.
  void SetBackImage(const char* file);
  void SetBackImage(UINT resourceId, const CString& type);
  // Scroll-bar resources of the drop-down's list.
  void SetScrollResID(UINT vertical, UINT horizontal);
  // Opens the drop-down now (a fresh one with the current rows). 0 without a window.
  int ShowDropDown();
  // Closes the drop-down when it is open.
  void CloseDropDown();
  int IsDropDownOpen() const { return m_open; }
  // The open drop-down window, null when closed.
  CComboBoxWnd* GetDropDown() const;
  int GetState() const { return m_state; }
  CRect GetTextRect() const { return m_textRect; }
  void ResetTextRect();

  // Overrides.
  void DrawControl(MCanvas& dc, CRect clip) override;
  void SetControlRect(CRect rect) override;
  void SetControlEnabled(int enabled) override;
  void SetControlVisible(int visible) override;
  void SetControlFocus(int focus) override;
  int OnControlMouseMove(UINT flags, CPoint point) override;
  int OnControlLButtonDown(UINT flags, CPoint point) override;
  int OnControlLButtonUp(UINT flags, CPoint point) override;
  int OnControlKeyDown(UINT vk, UINT repeat, UINT modifiers) override;
  // The drop-down's reports: a picked row (id 0, NOTIFY_CLICK, row, COMBO_LIST_MARK) and its end.
  LRESULT OnBaseMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) override;

 protected:
  void SetState(int state);
  // Selects `index`, reports it like a pick and closes nothing.
  void Pick(int index);

  std::vector<Item> m_items;
  std::recursive_mutex m_itemLock;
  std::unique_ptr<CComboBoxWnd> m_dropDown;
  int m_state = 0;  // 0 normal, 1 hover, 2 pressed, 3 disabled
  int m_selected = -1;
  CString m_backFile;
  UINT m_backResId = 0;
  CString m_backResType = "PNG";
  UINT m_scrollResV = 0;
  UINT m_scrollResH = 0;
  int m_open = 0;
  CRect m_textRect;
};

}  // namespace LumoUI
