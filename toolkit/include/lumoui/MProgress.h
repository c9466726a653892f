// MProgress: a horizontal progress bar, filled in colours or from two images, that can run by itself.
#pragma once

#include "lumoui/MControlFont.h"

namespace LumoUI {

class MProgress : public MControlFont {
 public:
  MProgress(const char* title, int visible, int enabled);

  void DrawControl(MCanvas& dc, CRect clip) override;
  int OnControlTimer() override;

  // Stores `value` clamped to 0 … maximum and repaints when it changed; returns the progress.
  int SetProgress(int value);
  int GetProgress() const { return m_progress; }
  // Values below 1 are taken as 1; the progress is clamped to the new maximum.
  void SetMaxProgress(int maximum);
  int GetMaxProgress() const { return m_max; }
  // With `run` on, every third animation tick adds 1, wrapping to 0 at the maximum; starts at
  // `progress`. Needs the window's animation ticks.
  void SetRun(int run, int progress);
  // Shows the percentage in the middle of the bar.
  void EnableShowText(int show);
  // Images stretched over the whole bar (background) and over the filled part (foreground).
  // Each returns 0 and leaves the colour fill in place when the file cannot be loaded.
  int SetBackGroundImage(const char* file);
  int SetForeGroundImage(const char* file);
  // Width in pixels of the filled part.
  int GetBarWidth() const;

 protected:
  int m_progress = 0;
  int m_max = 100;
  int m_showText = 0;
  int m_tick = 0;
  int m_ticking = 0;  // registered with the window's animation ticks
  Color m_backColor{0x64050505};
  Color m_barColor{0xFFFFE100};
  const ImgResInfo* m_backImage = nullptr;  // owned by the manager's image cache
  const ImgResInfo* m_foreImage = nullptr;  // owned by the manager's image cache
};

}  // namespace LumoUI
