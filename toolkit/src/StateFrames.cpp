// StateFrames: nine-grid state frames shared through the window's image cache.
#include "StateFrames.h"

#include <algorithm>

#include "lumoui/MRender.h"

namespace LumoUI {

void DrawNineGridFrames(cairo_t* cr, PaintManager* manager, const ImgResInfo* strip, int frames, int frameW, int frameH,
                        int corner) {
  if (!strip || !strip->image || strip->count <= 0 || frameW <= 0 || frameH <= 0) return;
  for (int k = 0; k < frames; ++k) {
    int f = std::min(k, strip->count - 1);
    CRect src(f * strip->frameWidth, 0, (f + 1) * strip->frameWidth, strip->height);
    CRect frame(k * frameW, 0, (k + 1) * frameW, frameH);
    cairo_surface_t* bg =
        manager ? manager->NineGridSurface(strip, src, corner, corner, corner, corner, frameW, frameH) : nullptr;
    if (bg) {
      cairo_set_source_surface(cr, bg, frame.left, frame.top);
      cairo_rectangle(cr, frame.left, frame.top, frameW, frameH);
      cairo_fill(cr);
    } else {
      MRender::DrawImageFrame(cr, strip->image.get(), frame, src.left, 0, strip->frameWidth, strip->height, corner);
    }
  }
}

}  // namespace LumoUI
