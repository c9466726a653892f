// CRecordList: the steps of a macro as rows of step text, event kind and delay, with the delay edited in place.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "lumoui/MPanel.h"

namespace LumoUI {

class CEditWindow;
class MImageList;

// Step kinds shown in the second column.
constexpr int RECORD_KEY_DOWN = 2;
constexpr int RECORD_KEY_UP = 3;

struct RecordItem {
  CString text;
  int kind = 0;
  int data = 0;
  int delay = 0;
  CRect rect;  // the row in the list's visible area, from the last render
};

// The second column's text of a step kind: "Key Down", "Key Up", or empty.
const char* RecordKindText(int kind);

// Window thread only; the item lock guards the steps against the painter.
class CRecordList : public MPanel {
 public:
  explicit CRecordList(int visible = 1);
  ~CRecordList() override;

  // Appends a step, scrolls to the end and repaints; returns its index.
  int AddString(const CString& text, int kind, int data, int delay);
  // The delay of the last step; false for an empty list.
  bool UpdateDelayTime(int delay);
  // 1 when the step was deleted, 0 for an index out of range. Hover and selection are cleared.
  int DeleteItem(int index);
  int DeleteAllItems();
  // Exchanges two valid, different steps (no repaint).
  void SwapItem(int a, int b);
  // -1 .. count - 1 (1), else 0.
  int SetCurSel(int index);
  int GetCurSel() const { return m_selected; }
  int GetHoverItem() const { return m_hover; }
  std::vector<RecordItem*> GetRecordItems();
  int GetItemCount();
  // Opens the delay editor on the hovered step when it is also the selected one.
  void ShowEdit();
  // Closes the editor: unforced, only when the selection moved off the edited step.
  // A changed value is stored and reported with NOTIFY_EDITEND.
  void HideEdit(bool force);
  bool IsEditing() const;
  int GetEditIndex() const { return m_editIndex; }
  void SetItemHeight(int height) { m_rowHeight = height > 0 ? height : m_rowHeight; }
  int GetItemHeight() const { return m_rowHeight; }
  void SetImageList(MImageList* list) { m_imageList = list; }
  void EnableEdit(bool enable) { m_editEnabled = enable; }
  // First and last visible step (-1 without steps), from the scroll position.
  void GetVisibleRange(int& first, int& last);

  // Overrides.
  void DrawControl(MCanvas& dc, CRect clip) override;
  void DrawSubControls(MCanvas& dc, CRect clip) override;
  int OnMousePointChange(CPoint& point) override;
  int OnControlMouseMove(UINT flags, CPoint point) override;
  int OnControlLButtonDown(UINT flags, CPoint point) override;
  int OnControlRButtonUp(UINT flags, CPoint point) override;
  int OnControlScroll(int amount, UINT direction, CPoint point) override;
  void SetControlFocus(int focus) override;
  LRESULT OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnBaseMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) override;

  static constexpr int kDelayLeft = 300;
  static constexpr int kDelayRight = 420;

 private:
  void Recount();  // scroll bar range and visibility from the step count
  int ScrollOffset();
  CRect RowScreenRect(int index);
  void Render(cairo_t* cr, int width, int first, int last);

  std::vector<RecordItem*> m_items;
  std::recursive_mutex m_itemLock;
  Color m_hoverColour;
  Color m_selectColour;
  int m_hover = -1;
  int m_selected = -1;
  bool m_editEnabled = true;
  std::unique_ptr<CEditWindow> m_editor;
  int m_editIndex = -1;
  int m_rowHeight = 41;
  MImageList* m_imageList = nullptr;
};

}  // namespace LumoUI
