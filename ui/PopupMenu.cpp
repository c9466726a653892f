// The pages' context menus on the toolkit's MenuWnd.
#include "ui/PopupMenu.h"

#include <gtk/gtk.h>

namespace keltrane::ui {

using namespace LumoUI;

namespace {
constexpr int kMenuItemHeight = 30;
constexpr int kMenuWidth = 200;
}  // namespace

CPoint PointerPosition(CPoint fallback) {
  if (GdkDisplay* display = gdk_display_get_default()) {
    if (GdkSeat* seat = gdk_display_get_default_seat(display)) {
      if (GdkDevice* pointer = gdk_seat_get_pointer(seat)) {
        int x = 0, y = 0;
        gdk_device_get_position(pointer, nullptr, &x, &y);
        return CPoint(x, y);
      }
    }
  }
  return fallback;
}

bool OpenPopupMenu(HWND owner, CPoint point, UINT message, const std::vector<PopupMenuItem>& items) {
  auto* menu = new MenuWnd();  // deletes itself once its window is gone
  if (!menu->Create(owner, point, message, "", 6, kMenuWidth, BACK_MODE_NORMAL)) {
    delete menu;
    return false;
  }
  menu->SetItemHeight(kMenuItemHeight);
  menu->SetTextIndent(20);
  menu->GetPaintManager().SetBackColor(RGB(0x2B, 0x2B, 0x2B), RGB(0x4A, 0x4A, 0x4A));
  menu->SetHoverColor(Color(0xFFC95100));
  for (const PopupMenuItem& item : items) {
    const UINT id = static_cast<UINT>(item.id);
    menu->AddMenu(item.text.c_str(), id);
    if (!item.enabled) menu->SetItemEnable(id, 0);
    if (item.checked) menu->SetItemCheck(id, 1);
  }
  menu->ShowModal(SW_SHOW);
  return true;
}

}  // namespace keltrane::ui
