// The context menus of the pages: one look, opened at the pointer, each choice posted to the owner window.
#pragma once

#include <lumoui/LumoUI.h>

#include <optional>
#include <string>
#include <vector>

namespace keltrane::ui {

struct PopupMenuItem {
  int id = 0;
  std::string text;
  bool enabled = true;
  bool checked = false;  // shown with a check mark
};

// Where the pointer is on the screen; `fallback` when the desktop does not say.
LumoUI::CPoint PointerPosition(LumoUI::CPoint fallback);

// Opens a menu with `items` at `point` (screen) over `owner`; the chosen item's id comes to the owner as `message`
// with lParam = the id. Returns false when the menu window could not be made. Window thread.
bool OpenPopupMenu(LumoUI::HWND owner, LumoUI::CPoint point, LumoUI::UINT message,
                   const std::vector<PopupMenuItem>& items);

}  // namespace keltrane::ui
