// MEditEx: a rich edit with a drawn frame that lights up under the pointer and while typing.
#pragma once

#include "lumoui/MRichEdit.h"

namespace LumoUI {

class MEditEx : public MRichEdit {
 public:
  explicit MEditEx(int visible, int enabled = 1) : MRichEdit(visible, enabled) {}

  int OnControlMouseMove(UINT flags, CPoint point) override;
  // Frame colours (ARGB) for the normal, hover and editing looks.
  void SetFrameColors(Color normal, Color hover, Color editing);
  // 0 normal, 1 under the pointer, 2 editing.
  int GetLook() const;

 protected:
  void DrawFrame(cairo_t* cr, CRect rect) override;
  // Corner radius of the frame; 0 draws square corners.
  virtual double FrameRadius() const { return 0; }

  Color m_frame[3] = {Color(0xFF3A4150), Color(0xFF4A8BFF), Color(0xFF2D6CDF)};
};

}  // namespace LumoUI
