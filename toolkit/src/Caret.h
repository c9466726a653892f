// Caret: the text cursor of an edit control, a rectangle drawn over the controls while its
// blink phase is on.
#pragma once

#include <cairo.h>

#include "lumoui/Types.h"

namespace LumoUI {

class MControl;

class Caret {
 public:
  static constexpr UINT kBlinkMs = 530;

  // Window thread. The caret does not repaint: the caller invalidates Rect() and any rect a
  // call returns.
  void Create(MControl* owner, CRect rect, Color colour);
  // Moves the caret, its phase on; returns the rect it left.
  CRect Move(CRect rect);
  void Show(bool show) { m_shown = show; }
  // Removes the caret; returns the rect it covered.
  CRect Destroy();
  void Blink() { m_phase = !m_phase; }
  void Draw(cairo_t* cr) const;

  MControl* Owner() const { return m_owner; }
  const CRect& Rect() const { return m_rect; }

 private:
  MControl* m_owner = nullptr;
  CRect m_rect;
  Color m_colour{0xFFFFFFFF};
  bool m_phase = false;
  bool m_shown = false;
};

}  // namespace LumoUI
