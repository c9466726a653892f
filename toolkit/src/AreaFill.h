// AreaFill: the fill of CArea and CTextArea (faded, framed or plain).
#pragma once

#include "lumoui/MCanvas.h"
#include "lumoui/Types.h"

namespace LumoUI {

// Fills (0, 0, w, h) of `canvas`: faded from `startPercent` to `endPercent` transparency when either
// is non-zero (vertically when `vertical`), else framed in `frameColour` when `frameWidth` > 0, else
// plain, all in the COLORREF `colour`.
void PaintAreaFill(MCanvas& canvas, int w, int h, COLORREF colour, int startPercent, int endPercent, int vertical,
                   int frameWidth, Color frameColour);

}  // namespace LumoUI
