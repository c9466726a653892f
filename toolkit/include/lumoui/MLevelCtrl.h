// MLevelCtrl: a row of level steps within a range; a click picks the level under the pointer.
#pragma once

#include "lumoui/MControlFont.h"

namespace LumoUI {

class MLevelCtrl : public MControlFont {
 public:
  explicit MLevelCtrl(const char* title = "", int visible = 1, int enabled = 1);

  // The range of levels; a maximum below the minimum is taken as the minimum.
  void SetRangeValue(int minimum, int maximum);
  // Clamped into the range; repaints when it changed.
  void SetLevelValue(int level);
  int GetLevelValue() const { return m_level; }
  // The level a point of the control stands for (the step under it).
  int LevelAt(CPoint point) const;

  void DrawControl(MCanvas& dc, CRect clip) override;
  int OnControlMouseMove(UINT flags, CPoint point) override;
  int OnControlLButtonUp(UINT flags, CPoint point) override;

 private:
  int m_min = 0;
  int m_max = 5;
  int m_level = 0;
};

}  // namespace LumoUI
