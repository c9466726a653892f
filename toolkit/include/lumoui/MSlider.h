// MSlider: a horizontal value slider with a thumb, a two-row track image and an optional value text.
#pragma once

#include "lumoui/MControlFont.h"

namespace LumoUI {

class MSlider : public MControlFont {
 public:
  MSlider(const char* title, int visible, int enabled);

  void DrawControl(MCanvas& dc, CRect clip) override;
  void SetControlRect(CRect rect) override;
  int OnControlMouseMove(UINT flags, CPoint point) override;
  int OnControlLButtonDown(UINT flags, CPoint point) override;
  int OnControlLButtonUp(UINT flags, CPoint point) override;
  int OnControlScroll(int amount, UINT direction, CPoint point) override;

  // Stores `value` clamped to minimum … maximum without notifying; a negative value is ignored.
  // Returns the progress.
  int SetProgress(int value);
  int GetProgress() const { return m_progress; }
  void SetMinProgress(int minimum);
  void SetMaxProgress(int maximum);
  int GetMinProgress() const { return m_min; }
  int GetMaxProgress() const { return m_max; }
  // Loads the thumb strip (4 frames) through the image cache; its frame sets the thumb size.
  // Returns 0 when it cannot be loaded (the thumb keeps its size and is not drawn).
  int SetThumbImage(const char* file);
  // Moves the value to the one under window x `point.x`; reports NOTIFY_SCROLL when it changed.
  void MoveThumbPos(CPoint point);
  void SetShowText(int show);
  void SetScale(int scale) { m_scale = scale; }
  int GetScale() const { return m_scale; }
  CRect GetThumbRect() const { return m_thumbRect; }
  // 0 normal, 1 pointer on the thumb, 2 dragging.
  int GetState() const { return m_state; }

 protected:
  // Thumb offset from the left edge for the current value.
  int ThumbOffset() const;
  void PlaceThumb();
  void SetValue(int value);

  CRect m_thumbRect;
  const ImgResInfo* m_thumbImage = nullptr;  // owned by the manager's image cache
  int m_thumbFrameWidth = 0;
  int m_thumbFrameHeight = 0;
  CSize m_thumbSize{36, 36};
  int m_progress = 0;
  int m_min = 0;
  int m_max = 10;
  int m_showText = 1;
  int m_scale = 1;
  int m_state = 0;
};

}  // namespace LumoUI
