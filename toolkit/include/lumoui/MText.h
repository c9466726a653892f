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
  // Highlights the first occurrence of `mark` in the title at or after byte `searchStart` in the
  // mark colour; an empty mark (or one not found) draws the title plainly.
  void SetMarkText(const char* mark, int searchStart = 0);
  // Sets the title and the mark together, with the mark's colour.
  void SetTitleMarkText(const char* title, const char* mark, Color markColour = Color(0xFFED801B));
  // Texts do not scroll: always 0.
  int GetVirtualHeight() const { return 0; }

 protected:
  int m_backFill = 0;
  Color m_backColor{0xFF008000};
  Color m_shadowColor{0xFF505050};
  int m_multiLine = 0;
  int m_vCenter = 0;
  int m_shadow = 0;
  CString m_mark;
  Color m_markColor{0xFFED801B};
  int m_markStart = 0;
};

}  // namespace LumoUI
