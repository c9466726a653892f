// CComboBoxList: the scrolled list of rows inside a combo box's drop-down window.
#pragma once

#include <mutex>
#include <vector>

#include "lumoui/MPanel.h"

namespace LumoUI {

// Code and lParam with which the list reports a picked row to its window: code NOTIFY_CLICK,
// wParam = the row, lParam = COMBO_LIST_MARK.
constexpr LPARAM COMBO_LIST_MARK = 19;
// The control id of the list inside the drop-down window.
constexpr UINT COMBO_LIST_ID = 88;

// Rows of 30 pixels with hover and pressed highlights; a release after a press on a row picks it.
// Up, Down, Home and End move the highlight, Enter picks the highlighted row.
class CComboBoxList : public MPanel {
 public:
  struct Item {
    CString text;
    long data = 0;
    CString icon;  // stored, not drawn
    Color colour;  // stored, not drawn
    CRect rect;    // the row in window coordinates at the last layout
  };

  CComboBoxList();

  // Appends a row (the bar shows once the rows no longer fit); returns its index.
  int AddItem(const char* text, long data, const char* icon, Color colour);
  void DelAllItems();
  int GetItemCount();
  // Height of all rows: count x row height.
  int GetListHeight();
  void SetTextColor(Color colour) override;
  int GetHoverIndex() const { return m_hover; }
  // Highlights a row (-1: none) and scrolls it into view; an index out of range highlights none.
  void SetHoverIndex(int index);
  int GetPressedIndex() const { return m_pressed; }
  // Scrolls so that `index` is fully visible.
  void EnsureVisible(int index);

  void SetControlRect(CRect rect) override;
  void DrawControl(MCanvas& dc, CRect clip) override;
  int OnControlMouseMove(UINT flags, CPoint point) override;
  int OnControlLButtonDown(UINT flags, CPoint point) override;
  int OnControlLButtonUp(UINT flags, CPoint point) override;
  int OnControlScroll(int amount, UINT direction, CPoint point) override;
  int OnControlKeyDown(UINT vk, UINT repeat, UINT modifiers) override;

 protected:
  bool IsScrollable() const;
  void UpdateBar();
  void Layout();
  int RowAt(CPoint point);

  std::vector<Item> m_items;
  Color m_highlightColor{0xFFFFFFFF};
  Color m_hoverFill;
  Color m_pressedFill;
  int m_hover = -1;
  int m_pressed = -1;
  int m_rowHeight = 30;
  int m_first = -1;
  int m_last = -1;
  int m_innerOffset = 0;
  int m_wheelSteps = 2;
  std::recursive_mutex m_itemLock;
};

}  // namespace LumoUI
