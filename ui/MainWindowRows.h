// The main window's frame (borders, caption, caption buttons, the page tabs and their layouts) and its home page
// (connection message, the catalogue's keyboards, version and copyright) as control rows.
#pragma once

#include <lumoui/LumoUI.h>

#include <string>
#include <vector>

#include "model/LanguageKeys.h"
#include "ui/ControlTable.h"

namespace keltrane::ui {

// Control ids of the frame and the home page.
inline constexpr LumoUI::UINT kIdCaptionText = 38;
inline constexpr LumoUI::UINT kIdClose = 41;
inline constexpr LumoUI::UINT kIdMinimize = 42;
inline constexpr LumoUI::UINT kIdWebsite = 44;
inline constexpr LumoUI::UINT kIdStore = 45;
inline constexpr LumoUI::UINT kIdTabStrip = 48;
inline constexpr LumoUI::UINT kIdTabs = 49;
inline constexpr LumoUI::UINT kIdHomePage = 50;
inline constexpr LumoUI::UINT kIdConnectionText = 55;
inline constexpr LumoUI::UINT kIdKeyboards = 56;
inline constexpr LumoUI::UINT kIdCopyright = 57;
inline constexpr LumoUI::UINT kIdVersion = 58;

// One page tab: its item id, its text and its picture.
struct TabRow {
  LumoUI::UINT itemId;
  int textKey;
  const char* image;
};
// Index order of the tab items; the settings tab keeps its item id 5.
inline constexpr TabRow kTabRows[] = {
    {0, lang::kTabHome, "icon/tab_home.png"},       {1, lang::kTabCustomKeys, "icon/tab_customkey.png"},
    {2, lang::kTabMacros, "icon/tab_macro.png"},    {3, lang::kTabLighting, "icon/tab_light.png"},
    {5, lang::kTabSettings, "icon/tab_config.png"},
};

// The frame of a window `w` x `h` whose caption says `caption` (kept by the caller while the rows live).
std::vector<ControlSpec> FrameRows(int w, int h, const std::string& caption);
// The home page; `version` and `copyright` are kept by the caller while the rows live.
std::vector<ControlSpec> HomeRows(int w, int h, const std::string& version, const std::string& copyright);

}  // namespace keltrane::ui
