// MPicture: a passive picture drawn in one of six ways (placed, tiled, stretched, nine-grid, part).
#pragma once

#include "lumoui/MControlFont.h"

namespace LumoUI {

// How an MPicture draws frame 0 of its image.
enum enumShowMode {
  SHOW_MODE_NORMAL = 0,   // unscaled, placed by the alignment
  SHOW_MODE_TILE = 1,     // tiled from the top-left corner
  SHOW_MODE_STRETCH = 2,  // stretched over the control
  SHOW_MODE_FRAME = 3,    // nine-grid with one corner size
  SHOW_MODE_MID = 4,      // nine-grid with four margins
  SHOW_MODE_CUSTOM = 5,   // the custom source rectangle stretched over the control
};

class MPicture : public MControlFont {
 public:
  MPicture(const char* title, int visible, int enabled);

  void DrawControl(MCanvas& dc, CRect clip) override;

  // Selects the mode (and for SHOW_MODE_FRAME the corner); 0 when nothing changed, else 1.
  int SetShowMode(enumShowMode mode, int corner = 4);
  // Selects SHOW_MODE_MID with these margins.
  void SetShowModeMID(int left, int top, int right, int bottom);
  // The source rectangle of SHOW_MODE_CUSTOM, in image pixels.
  void SetCustomRect(CRect rect);
  enumShowMode GetShowMode() const { return m_showMode; }

 protected:
  // Draws frame `frame` of `info` in the current mode over (0, 0, w, h).
  void DrawPicture(cairo_t* cr, const ImgResInfo* info, int frame, int w, int h) const;

  enumShowMode m_showMode = SHOW_MODE_NORMAL;
  int m_corner = 4;
  int m_midLeft = 0;
  int m_midTop = 0;
  int m_midRight = 0;
  int m_midBottom = 0;
  CRect m_customRect;
};

}  // namespace LumoUI
