// MTextLayout: a text shaped once in a font and a format, drawn as often as needed (controls
// that show one title in several states draw it without shaping it again).
#pragma once

#include <cairo.h>

#include "lumoui/MRender.h"

typedef struct _PangoLayout PangoLayout;

namespace LumoUI {

class MTextLayout {
 public:
  // Shapes `text`; `boxWidth` is the width it wraps (or is cut) at when the format asks for it.
  MTextLayout(const FontSpec& font, const CString& text, const TextFormat& format, int boxWidth);
  ~MTextLayout();
  MTextLayout(const MTextLayout&) = delete;
  MTextLayout& operator=(const MTextLayout&) = delete;

  // Logical size in pixels.
  CSize GetSize() const { return m_size; }
  // Draws in `box` with the format's alignment and clipping.
  void Draw(cairo_t* cr, Color colour, CRect box) const;

 private:
  PangoLayout* m_layout = nullptr;
  TextFormat m_format;
  CSize m_size;
  bool m_empty = true;
};

}  // namespace LumoUI
