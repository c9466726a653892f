// CSpinButton: a one-line numeric rich edit with a range and up and down picture buttons.
#pragma once

#include "lumoui/MRichEdit.h"

namespace LumoUI {

class MButton;

class CSpinButton : public MRichEdit {
 public:
  explicit CSpinButton(int visible, int enabled = 1) : MRichEdit(visible, enabled) { m_multiLine = false; }

  void InitControl(PaintManager* manager) override;
  void SetControlRect(CRect rect) override;
  LRESULT OnBaseMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) override;
  int OnControlScroll(int amount, UINT direction, CPoint point) override;

  // Sets the range (swapped when given the wrong way round) and pulls the value into it.
  void SetRange(int low, int high);
  // Stores the value clamped to the range and shows it; no notification.
  void SetCurValue(int value);
  int GetCurValue() const { return m_value; }
  int GetMinValue() const { return m_min; }
  int GetMaxValue() const { return m_max; }

  static constexpr UINT kUpId = 11;
  static constexpr UINT kDownId = 12;

 protected:
  CRect TextArea() const override;

 private:
  // Stores a new value in range; sends NOTIFY_SPIN when it changed.
  void Change(int value);

  int m_min = 0;
  int m_max = 100;
  int m_value = 0;
  MButton* m_up = nullptr;  // children, owned through the controls list
  MButton* m_down = nullptr;
};

}  // namespace LumoUI
