// DemoSkin: writes a small skin (state strips, a background, an icon in a sub-folder) with cairo,
// so the demo, the tests and the benchmarks need no shipped images.
#pragma once

#include <string>

namespace LumoDemo {

// Colours of the four frames of "btn_demo.png" (ARGB), normal, hover, pressed, disabled.
constexpr unsigned kButtonFrameColors[4] = {0xFF2D6CDF, 0xFF4A8BFF, 0xFF1D4FA8, 0xFF606060};
// Frame size of "btn_demo.png": four frames of 40 x 32.
constexpr int kButtonFrameWidth = 40;
constexpr int kButtonFrameHeight = 32;

// "img_edit.png": four edit frames (normal, hover, editing, disabled) of 40 x 30.
constexpr int kEditFrameWidth = 40;
constexpr int kEditFrameHeight = 30;
// "img_circlepalette.png": the colour wheel, kWheelSize square, opaque within 70 pixels of its centre.
constexpr int kWheelSize = 150;

// Creates <root>/skins/theme1/ with:
//   btn_demo.png       4 frames of 40 x 32 in kButtonFrameColors, rounded corners
//   strip130.png       130 x 20: four 32-pixel frames (red, green, blue, white) and 2 magenta columns
//   bk_dialog.png      60 x 60 rounded background for nine-grid drawing
//   icon/dot.png       12 x 12 dot in a sub-folder
//   img_edit.png, img_circlepalette.png, img_palette_thumb.png (edits and colour pickers)
// Returns false when a file cannot be written.
bool WriteDemoSkin(const std::string& root);

// A fresh temporary folder (ends in '/'), removed with its contents when the process exits; empty
// on failure.
std::string MakeTempFolder(const char* prefix);

}  // namespace LumoDemo
