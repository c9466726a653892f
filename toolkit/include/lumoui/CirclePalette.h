// CirclePalette: a colour wheel drawn from a skin picture with a small ring the user drags; the
// colour is the picture's pixel under the ring.
#pragma once

#include "lumoui/MControlFont.h"

namespace LumoUI {

class CirclePalette : public MControlFont {
 public:
  CirclePalette(int visible, int enabled);
  ~CirclePalette() override;

  void DrawControl(MCanvas& dc, CRect clip) override;
  void SetControlRect(CRect rect) override;
  int OnControlMouseMove(UINT flags, CPoint point) override;
  int OnControlLButtonDown(UINT flags, CPoint point) override;
  int OnControlLButtonUp(UINT flags, CPoint point) override;
  // Both load the wheel picture through the image cache; 0 without a manager or when it cannot
  // be loaded (the previous picture stays).
  int SetImage(UINT resourceId, const CString& resourceType, int count) override;
  int SetImage(const char* file, int count) override;

  // Moves the ring to `point` when it lies within the wheel's radius (65 pixels from the centre),
  // picks the colour there and sends NOTIFY_COLOR. Returns 1 when the ring moved, else 0.
  int MoveThumbPos(CPoint point);
  // Distance of `point` from the control's centre, truncated.
  int GetDistanse(CPoint point) const;
  // The picked colour (COLORREF).
  COLORREF GetSelectColor() const { return m_colour; }
  CRect GetThumbRect() const { return m_ring; }
  int GetRingState() const { return m_ringState; }

  static constexpr int kRadius = 65;

 private:
  CPoint Centre() const;
  // The colour the wheel picture shows at a window point, stretched over the control as drawn.
  COLORREF SampleAt(CPoint point);
  void DropSample();

  int m_ringState = 0;  // 0 idle, 1 pointer on the ring, 2 dragging
  CRect m_ring;
  CPoint m_last;
  COLORREF m_colour = 0x0000FF;
  cairo_surface_t* m_sample = nullptr;  // the wheel at the control's size, for picking
};

}  // namespace LumoUI
