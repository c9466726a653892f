// MSpinButton: a number box with up and down arrows that keeps its value within a range.
#pragma once

#include "lumoui/MPanel.h"

namespace LumoUI {

class MButton;
class MEdit;

class MSpinButton : public MPanel {
 public:
  explicit MSpinButton(int visible);

  void InitControl(PaintManager* manager) override;
  void SetControlRect(CRect rect) override;
  // The parts report here; only NOTIFY_SPIN (and the edit's begin and end) go on to the parent.
  LRESULT OnBaseMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) override;
  int OnControlScroll(int amount, UINT direction, CPoint point) override;
  void SetTextColor(Color colour) override;
  int SetImage(const char* file, int count) override;

  // Sets the range (swapped when given the wrong way round) and pulls the value into it.
  void SetRange(int low, int high);
  // Stores the value clamped to the range and shows it; no notification.
  void SetCurValue(int value);
  int GetCurValue() const { return m_value; }
  int GetMinValue() const { return m_min; }
  int GetMaxValue() const { return m_max; }
  // Most digits the user can type.
  void SetLimitLength(int length);
  MEdit* GetEdit() const { return m_edit; }

  static constexpr UINT kEditId = 10;
  static constexpr UINT kUpId = 11;
  static constexpr UINT kDownId = 12;

 private:
  void Layout();
  // Stores a new value; sends NOTIFY_SPIN when it changed.
  void Change(int value);

  int m_min = 0;
  int m_max = 100;
  int m_value = 0;
  int m_limit = 3;
  MEdit* m_edit = nullptr;  // children, owned through the controls list
  MButton* m_up = nullptr;
  MButton* m_down = nullptr;
};

}  // namespace LumoUI
