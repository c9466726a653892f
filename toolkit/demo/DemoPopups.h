// DemoPopups: the gallery section of menus, pop-ups and tips: buttons that open a context menu,
// a balloon tip, the key tip window and the loading window.
#pragma once

#include "DemoDialog.h"

namespace LumoDemo {

// Offsets of the section's control ids from its first id.
constexpr LumoUI::UINT kPopupsMenuButton = 0;
constexpr LumoUI::UINT kPopupsBalloonButton = 1;
constexpr LumoUI::UINT kPopupsKeyTipsButton = 2;
constexpr LumoUI::UINT kPopupsLoadingButton = 3;
constexpr LumoUI::UINT kPopupsStatus = 10;
constexpr LumoUI::UINT kPopupsCaption = 11;
// Ids of the demo menu's items.
constexpr LumoUI::UINT kMenuCopy = 1;
constexpr LumoUI::UINT kMenuPaste = 2;
constexpr LumoUI::UINT kMenuGrid = 3;
constexpr LumoUI::UINT kMenuDelete = 4;
constexpr LumoUI::UINT kMenuRename = 5;
// The message the demo menu posts to the dialog.
constexpr LumoUI::UINT kMsgPopupsMenu = LumoUI::WM_USER + 0x150;

// Adds the section's controls in `region` with ids from `firstId`.
void AddPopupsSection(DemoDialog& dlg, LumoUI::CRect region, LumoUI::UINT firstId);
// Handles a notification of one of the section's controls; false when it is not one of them.
bool OnPopupsMessage(DemoDialog& dlg, LumoUI::UINT id, LumoUI::UINT code);
// Opens the demo context menu with its top-left corner at `screen`; returns its window.
LumoUI::HWND OpenPopupsMenu(DemoDialog& dlg, LumoUI::CPoint screen);

}  // namespace LumoDemo
