// Pages and dialogs as data: one row per control (id, class, rectangle, text key, image, look), and the one builder
// that creates them on a window or a panel.
#pragma once

#include <lumoui/LumoUI.h>

#include <functional>
#include <span>
#include <vector>

namespace keltrane::ui {

// How a row's control is made: an area is drawn below the controls and takes no input.
enum class Layer { kControl, kArea };

struct ControlSpec {
  LumoUI::UINT id = 0;
  const char* cls = "";
  Layer layer = Layer::kControl;
  LumoUI::CRect rect;
  int textKey = 0;                // language text of the title; 0: `literal`
  const char* literal = nullptr;  // title when there is no text key
  int tooltipKey = 0;             // language text of the tooltip; 0: none
  const char* image = nullptr;    // skin image of the state strip
  int imageCount = 0;
  int frameSize = -1;           // nine-grid corner of a button's image; -1 leaves it
  int fontSize = 0;             // pixels; 0 leaves the control's own
  int align = -1;               // hAlign | vAlign (ALIGN_*, VALIGN_*); -1 leaves it
  LumoUI::Color textColour{0};  // 0 (transparent) leaves it
  // Anything else the row needs (groups, ranges, flags), after the common settings.
  std::function<void(LumoUI::MControl&)> setup;
};

// A row with only its id, class, layer and rectangle; the caller sets the rest.
ControlSpec Row(LumoUI::UINT id, const char* cls, Layer layer, LumoUI::CRect rect);

// Where the rows go: a window (MDialog) or a panel (MPanel) and the text lookup.
struct ControlHost {
  std::function<LumoUI::MControl*(const ControlSpec&, const char* title)> create;
  std::function<std::string(int key)> text;
};

ControlHost HostOf(LumoUI::MDialog& dialog, std::function<std::string(int)> text);
ControlHost HostOf(LumoUI::MPanel& panel, std::function<std::string(int)> text);

// Creates every row in order and applies its settings. Returns the controls in
// row order; a row whose class the factory does not know gives null there.
std::vector<LumoUI::MControl*> BuildControls(const ControlHost& host, std::span<const ControlSpec> rows);

// Sets the title and tooltip of every row that takes them from the language texts again (after a change of
// language). `controlOf` finds a row's control by id; rows without one are skipped.
void ApplyTexts(std::span<const ControlSpec> rows, const std::function<std::string(int)>& text,
                const std::function<LumoUI::MControl*(LumoUI::UINT id)>& controlOf);

// The title a row shows: its language text, else its literal, else empty.
std::string TitleOf(const ControlSpec& row, const std::function<std::string(int)>& text);

}  // namespace keltrane::ui
