// CComboBoxWnd: the pop-up window of a combo box, holding its drop-down list.
#pragma once

#include "lumoui/MDialog.h"

namespace LumoUI {

class MComboBox;
class CComboBoxList;

// Code with which the drop-down tells its combo box that its window is gone.
constexpr UINT COMBO_WND_CLOSED = 22;

// A borderless, layered pop-up owned by the combo box's window. It reports a picked row to the
// combo box (OnBaseMessage id 0, NOTIFY_CLICK, row, COMBO_LIST_MARK) and closes; it also closes
// when it loses the activation or on Escape. When its window is destroyed it sends COMBO_WND_CLOSED.
class CComboBoxWnd : public MDialog {
 public:
  explicit CComboBoxWnd(MComboBox* combo);
  ~CComboBoxWnd() override;

  // Creates the list (id COMBO_LIST_ID) inset by 3 pixels left and right and 6 top and bottom.
  void InitUI(CRect client) override;
  LRESULT OnMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnDestroy() override;

  // The list, null before the window exists.
  CComboBoxList* GetList() const { return m_list; }
  // Forgets the combo box (it is being deleted); nothing is reported to it any more.
  void DetachCombo() { m_combo = nullptr; }

 private:
  MComboBox* m_combo;
  CComboBoxList* m_list = nullptr;
};

}  // namespace LumoUI
