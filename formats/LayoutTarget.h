// The calls the layout loader makes on the keyboard views, the tab items and
// the settings controls; the toolkit's pages implement them.
#pragma once

#include <cstdint>
#include <string>

#include "model/Keyboard.h"

namespace keltrane {

// A rectangle as left, top, right, bottom (right and bottom exclusive).
struct LayoutRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  bool operator==(const LayoutRect&) const = default;
};

// One keyboard view (a picture of the keyboard with its keys on a page), in the
// order the loader calls it.
class LayoutKeyboardView {
 public:
  virtual ~LayoutKeyboardView() = default;
  // Deletes every key item.
  virtual void ClearItem() = 0;
  // Places the view on its page.
  virtual void SetRect(const LayoutRect& rect) = 0;
  // The picture file, relative to the skin folder ("keyboard/<image>").
  virtual void SetKeyboardImage(const std::string& file) = 0;
  // The picture's size.
  virtual void SetWidthAndHeight(int width, int height) = 0;
  // One key: its label, tip description, code, rectangle in the picture and icon file.
  virtual void AddKeyItem(const std::string& name, const std::string& description, std::uint32_t code,
                          const LayoutRect& rect, const std::string& icon) = 0;
};

// Tab items the feature bits show or hide.
inline constexpr int kTabItemCustomKeys = 1;
inline constexpr int kTabItemMacros = 2;
inline constexpr int kTabItemLighting = 3;

// The main window side of a layout load. Every call has an empty default, so a
// caller implements what it shows; all calls come on the loading thread.
class LayoutTarget {
 public:
  virtual ~LayoutTarget() = default;
  // The view selected by `featureBit` (kFeatureCustomKeys, kFeatureLighting,
  // kFeatureAlways); null when there is none.
  virtual LayoutKeyboardView* KeyboardView(int /*featureBit*/) { return nullptr; }
  // Shows or hides tab item `index`.
  virtual void SetTabItemVisible(int /*index*/, bool /*visible*/) {}
  // Shows or hides the firmware-update control of the settings page.
  virtual void ShowFirmwareUpdate(bool /*visible*/) {}
  // Maxima of the light page's brightness and speed sliders.
  virtual void SetBrightnessMax(int /*maximum*/) {}
  virtual void SetSpeedMax(int /*maximum*/) {}
};

}  // namespace keltrane
