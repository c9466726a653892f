// DemoSkin: writes a small skin (state strips, a background, an icon in a sub-folder) with cairo,
// so the demo, the tests and the benchmarks need no shipped images.
#pragma once

#include <string>
#include <vector>

namespace LumoDemo {

// Colours of the four frames of "btn_demo.png" (ARGB), normal, hover, pressed, disabled.
constexpr unsigned kButtonFrameColors[4] = {0xFF2D6CDF, 0xFF4A8BFF, 0xFF1D4FA8, 0xFF606060};
// Frame size of "btn_demo.png": four frames of 40 x 32.
constexpr int kButtonFrameWidth = 40;
constexpr int kButtonFrameHeight = 32;

// Row icon frames of "list_icon.png" (square) and the combo box frames of "combo_demo.png".
constexpr int kListIconSize = 24;
constexpr int kComboFrameWidth = 60;
constexpr int kComboFrameHeight = 32;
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
//   and the images of the buttons section (see WriteButtonsSkin)
//   list_icon.png      row icon of the lists: 2 frames of kListIconSize (normal, selected)
//   list_edit.png      rename frame of DListBox: 4 frames of 20 x 20
//   combo_demo.png     combo box: 4 frames of kComboFrameWidth x kComboFrameHeight
//   combo_back.png     20 x 20 background of the combo box's drop-down
//   img_edit.png, img_circlepalette.png, img_palette_thumb.png (edits and colour pickers)
// Returns false when a file cannot be written.
bool WriteDemoSkin(const std::string& root);

// Writes the images of the buttons section into the skin folder `skin` (ends in '/'):
//   chk_demo.png, radio_demo.png  8 frames of 18 x 18 (normal, hover, pressed, disabled, then checked)
//   switch_on.png, switch_off.png 4 frames of 44 x 22
//   slider_track.png              120 x 12: filled track above, empty track below
//   slider_thumb.png              4 frames of 36 x 36
//   icon_demo.png                 4 frames of 24 x 24
//   help_demo.png                 20 x 20
//   pic_demo.png                  64 x 48 gradient; frame_demo.png 30 x 30 ring for nine-grid
//   anim_demo.gif                 24 x 24, 4 frames in kGifFrameColors
// Returns false when a file cannot be written.
bool WriteButtonsSkin(const std::string& skin);

// Colours (RGB) of the frames of "anim_demo.gif".
constexpr unsigned kGifFrameColors[4] = {0xE04040, 0x40C040, 0x4060E0, 0xE0C020};

// Writes a GIF of `colours.size()` frames (at most 4) of w x h, frame k filled with colours[k]
// (RGB), looping, 100 ms per frame. Returns false for bad sizes or when the file cannot be written.
bool WriteSolidGif(const std::string& path, int w, int h, const std::vector<unsigned>& colours);

// A fresh temporary folder (ends in '/'), removed with its contents when the process exits; empty
// on failure.
std::string MakeTempFolder(const char* prefix);

}  // namespace LumoDemo
