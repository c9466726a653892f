// TipPaint: painting of the toolkit's own small windows (tips, balloons, the loading window, shadows)
// that draw themselves without a paint manager.
#pragma once

#include <cairo.h>

#include <functional>
#include <memory>

#include "lumoui/MImage.h"
#include "lumoui/Types.h"

namespace LumoUI {

// During WM_PAINT of `hwnd`: renders the whole client area with `draw` into a cleared ARGB
// surface and puts it on screen (cut to its opaque pixels when no compositor runs). Returns
// false when the window is gone or has no size.
bool PaintSelfDrawn(HWND hwnd, const std::function<void(cairo_t* cr, int width, int height)>& draw);
// The face of tips: the compiled-in Open Sans Semibold, else the default face; never empty.
CString TipFontFamily();
// Adds a rounded rectangle path of corner `radius` on the pixel grid of `box`.
void RoundedPath(cairo_t* cr, CRect box, double radius);
// Draws `image` as a nine-grid with `corner` over `box`, or when there is no image a rounded
// rectangle of `fill` with a 1-pixel `border`.
void DrawTipBackground(cairo_t* cr, const MImage* image, CRect box, int corner, Color fill, Color border);
// The skin image `file`; null when `file` is empty or cannot be read (the tip then draws its own shapes).
std::unique_ptr<MImage> LoadTipSkin(const CString& file);

}  // namespace LumoUI
