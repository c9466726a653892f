// KeyFuncControl: the grid of 122 buttons (18 special functions as icons, a 104-key keyboard as labels) from which a
// key's new function is picked.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "lumoui/MImage.h"
#include "lumoui/MPanel.h"

namespace LumoUI {

// One button of the grid; owned by the control.
struct KeyFuncItem {
  CString text;      // empty for icon items until SetItemDesc gives them a tooltip text
  int itemData = 0;  // the function code: a keyboard usage id, or 232..249 for special functions
  int value1 = 0;
  int value2 = 0;
  std::unique_ptr<MImage> icon;
  CRect rect;  // relative to the control's top-left corner
};

// One row of the fixed table: an icon file (special functions) or a label, the
// code and the rectangle.
struct KeyFuncSpec {
  const char* icon;
  const char* label;
  int code;
  CRect rect;
};

// The table InitItemInfo builds, in order (18 special functions, then 104 keys).
const std::vector<KeyFuncSpec>& KeyFuncTable();

// Codes above this one are special functions (they show their text as a tooltip).
constexpr int kLastKeyboardFuncCode = 231;

class KeyFuncControl : public MPanel {
 public:
  explicit KeyFuncControl(int visible = 1);
  ~KeyFuncControl() override;

  // Deletes every item and builds the fixed table; icons come from the skin folder
  // (one that cannot be loaded leaves its item without an icon).
  void InitItemInfo();
  void ClearItems();
  // Text of the first item with `code` (the tooltip of an icon item).
  void SetItemDesc(int code, const CString& text);
  // Marks the first item whose code and values all match (none for code 0) and
  // clears the selection; repaints.
  void SetItemCheckByItemData(int code, int value1, int value2);
  // The item pressed last: false when none; `reserved` is not written.
  bool GetCurItemData(int& reserved, int& code, int& value1, int& value2, CString& text);

  int GetItemCount();
  int GetHoverIndex() const { return m_hover; }
  int GetSelectedIndex() const { return m_selected; }
  int GetCheckedIndex() const { return m_checked; }
  // The state frame an item is drawn with: 2 checked or selected, 1 hovered, else 0.
  int ItemState(int index) const;
  // An item's rectangle in window client coordinates (scroll offset applied).
  CRect ItemScreenRect(int index);

  // Overrides.
  void DrawControl(MCanvas& dc, CRect clip) override;
  int OnControlMouseMove(UINT flags, CPoint point) override;
  int OnControlLButtonDown(UINT flags, CPoint point) override;
  int OnControlScroll(int amount, UINT direction, CPoint point) override;

 private:
  CRect ScreenRect(const KeyFuncItem& item);
  void Render(cairo_t* cr);

  std::vector<KeyFuncItem*> m_items;
  std::recursive_mutex m_itemLock;
  int m_tooltipIndex = -1;
  int m_hover = -1;
  int m_selected = -1;
  int m_checked = -1;
};

}  // namespace LumoUI
