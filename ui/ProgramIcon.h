// The program's icon in its window's title and in the tray, and the tray's menu.
#pragma once

#include <lumoui/LumoUI.h>

#include <string>

#include "ui/TrayIcon.h"

namespace keltrane::ui {

// Tray menu items, as WM_COMMAND wParam.
inline constexpr int kTrayItemExit = 100;
inline constexpr int kTrayItemCloseBehaviour = 200;

// The program's icon of `size` pixels: beside the data in a build folder, in the icon theme when installed; empty
// when neither has it.
std::string ProgramIconPath(int size);
// Gives `window` the program's 48-pixel icon; nothing when the icon is missing or unreadable.
void SetProgramWindowIcon(LumoUI::MWindow& window);
// The tray icon's identity and icon (its texts come from SetProgramTrayTexts).
TrayIconOptions ProgramTrayOptions();
// The tray's tooltip and menu (close behaviour, exit) in the current language.
void SetProgramTrayTexts(TrayIcon& tray);

}  // namespace keltrane::ui
