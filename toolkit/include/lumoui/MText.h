// MText: a passive text control (always created disabled), single- or multi-line.
#pragma once

#include "lumoui/MControlFont.h"

namespace LumoUI {

class MText : public MControlFont {
 public:
  MText(const char* title, int visible);

  void DrawControl(MCanvas& dc, CRect clip) override;

  void EnableTextBack(int enable, Color colour);
  void EnableMultiLine(int enable);
  void EnableVCenter(int enable);
  void EnableShadow(int enable);

 protected:
  int m_backFill = 0;
  Color m_backColor{0xFF008000};
  Color m_shadowColor{0xFF505050};
  int m_multiLine = 0;
  int m_vCenter = 0;
  int m_shadow = 0;
};

}  // namespace LumoUI
