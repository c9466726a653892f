// AreaFill: fade, frame or plain fill of an area.
#include "AreaFill.h"

#include "lumoui/MRender.h"

namespace LumoUI {

void PaintAreaFill(MCanvas& canvas, int w, int h, COLORREF colour, int startPercent, int endPercent, int vertical,
                   int frameWidth, Color frameColour) {
  CRect all(0, 0, w, h);
  if (startPercent != 0 || endPercent != 0) {
    cairo_surface_t* fill = MRender::CreateARGB32Bitmap(w, h, nullptr);
    if (!fill) return;
    cairo_t* fcr = cairo_create(fill);
    MRender::FillSolidRect(fcr, all, colour);
    cairo_destroy(fcr);
    if (vertical) {
      MRender::DrawVerticalTransition(canvas, fill, all, all, startPercent, endPercent);
    } else {
      MRender::DrawHorizontalTransition(canvas, fill, all, all, startPercent, endPercent);
    }
    cairo_surface_destroy(fill);
  } else if (frameWidth > 0) {
    MRender::DrawColor(canvas.Cr(), all, frameColour);
    CRect inner = all;
    inner.DeflateRect(1, 1);
    MRender::FillSolidRect(canvas.Cr(), inner, colour);
  } else {
    MRender::FillSolidRect(canvas.Cr(), all, colour);
  }
}

}  // namespace LumoUI
