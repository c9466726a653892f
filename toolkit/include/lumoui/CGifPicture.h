// CGifPicture: an animated picture (GIF) that steps through its frames on the animation ticks.
#pragma once

#include "lumoui/MControlFont.h"

namespace LumoUI {

class CGifPicture : public MControlFont {
 public:
  CGifPicture(const char* title, int visible, int enabled);

  void InitControl(PaintManager* manager) override;
  void DrawControl(MCanvas& dc, CRect clip) override;
  int OnControlTimer() override;
  int OnControlMouseMove(UINT flags, CPoint point) override;

  using MControlFont::SetImage;
  // Loads the picture through the image cache and counts its time frames (1 for a still image).
  // Returns 0 and drops the picture when it cannot be decoded.
  int SetImage(const char* file, int count) override;
  // Shows `frame` (wrapped into range) and starts or stops the animation. Returns 1, or 0 (and
  // changes nothing) for a still image or none.
  int SetRunState(int run, int frame);
  // Starts the animation from frame 0 when the pointer enters and stops it at frame 0 when it leaves.
  void SetMouseMoveActive(bool active) { m_mouseMoveActive = active; }
  int GetFrameCount() const { return m_frameCount; }
  int GetCurrentFrame() const { return m_frame; }

 protected:
  int m_frameCount = 0;
  int m_frame = 0;
  int m_tick = 0;
  bool m_mouseMoveActive = false;
  bool m_pointerInside = false;
};

}  // namespace LumoUI
