// StateFrames: drawing the frames of a state strip side by side into a control's memory bitmap.
#pragma once

#include <cairo.h>

#include "lumoui/ImgResInfo.h"
#include "lumoui/PaintManager.h"

namespace LumoUI {

// Draws frame k of `strip` as a nine-grid with `corner` over (k × frameW, 0, frameW, frameH) for
// k = 0 … frames − 1 (a frame the strip lacks repeats its last one). Nothing without an image.
void DrawNineGridFrames(cairo_t* cr, PaintManager* manager, const ImgResInfo* strip, int frames, int frameW, int frameH,
                        int corner);

}  // namespace LumoUI
