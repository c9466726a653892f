// MScroll: the scroll bar base that panels own, with range, position, page and thumb.
#pragma once

#include "lumoui/MControlFont.h"

namespace LumoUI {

class MScroll : public MControlFont {
 public:
  explicit MScroll(bool vertical);

  void InitControl(PaintManager* manager) override;
  void DrawControl(MCanvas& dc, CRect clip) override;
  void SetControlRect(CRect rect) override;
  int OnControlMouseMove(UINT flags, CPoint point) override;
  int OnControlLButtonDown(UINT flags, CPoint point) override;
  int OnControlLButtonUp(UINT flags, CPoint point) override;

  void SetScrollInfo(int range, int pos, int page, int step);
  void SetScrollMaxRange(int range);
  void SetScrollSize(int page, int step);
  // Moves to `pos` clamped to 0 … range; repaints. No notification.
  void SetScrollCurrentPos(int pos);
  // The same, reporting NOTIFY_SCROLL when the position changed.
  void SetScrollCurrentPosEx(int pos);
  // Moves to the end.
  void SetScrollFinalPos();
  // Moves by `rows` steps clamped to 0 … range; true when the position changed.
  bool ScrollRow(int rows);
  int GetScrollMaxRange() const { return m_range; }
  int GetScrollCurrentPos() const { return m_pos; }
  int GetScrollStep() const { return m_step; }
  int IsChangeing() const { return m_changing; }
  int IsShown() const { return m_shown; }
  CRect GetThumbRect() const { return m_thumb; }

 protected:
  int Length() const { return m_vertical ? m_rect.Height() : m_rect.Width(); }
  int Start() const { return m_vertical ? m_rect.top : m_rect.left; }
  int Coord(CPoint p) const { return m_vertical ? p.y : p.x; }
  void Layout();
  // Moves the thumb by `delta` pixels and reports the new position.
  void MoveRange(int delta);

  bool m_vertical;
  int m_thumbState = 0;  // 0 normal, 1 hover, 2 dragging
  int m_pointerInside = 0;
  int m_shown = 0;
  int m_buttonSize = 0;
  int m_range = 1000;
  int m_pos = 0;
  int m_page = 0;
  int m_step = 10;
  CRect m_thumb;
  int m_autoPage = 0;
  int m_dragAnchor = -1;
  int m_changing = 0;
};

}  // namespace LumoUI
