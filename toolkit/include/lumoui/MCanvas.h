// The drawing target handed to controls while a window paints: a cairo context on an ARGB32 surface.
#pragma once

#include <cairo.h>

#include "lumoui/Types.h"

namespace LumoUI {

// Coordinates are window client pixels; a panel that scrolls translates the context before its
// children draw. Not copyable; lives for one paint.
class MCanvas {
 public:
  // Draws on `target` (an image surface); the canvas keeps its own reference.
  explicit MCanvas(cairo_surface_t* target);
  ~MCanvas();
  MCanvas(const MCanvas&) = delete;
  MCanvas& operator=(const MCanvas&) = delete;

  cairo_t* Cr() const { return m_cr; }
  cairo_surface_t* Target() const { return m_target; }
  // Size in logical pixels (the target's device pixels over its scale).
  int Width() const;
  int Height() const;
  // The target's device scale (1, or the window's scale factor).
  int Scale() const;

 private:
  cairo_surface_t* m_target = nullptr;
  cairo_t* m_cr = nullptr;
};

}  // namespace LumoUI
